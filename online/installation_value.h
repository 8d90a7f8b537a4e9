#pragma once
// A random 64-bit value made once per installation of the game and kept beside the session file.
// A client sends it with its lobby requests, so that a server that knows no accounts can tell two
// players behind one address apart. It is not a secret: it only has to differ between players.
#include <cstdint>
#include <string>

namespace net {

// "installation" in the game's data folder; empty when no data folder is known.
std::string InstallationValuePath();
// A fresh random value, never 0.
uint64_t NewInstallationValue();
// The kept value; without one (or with a file that does not hold one) a fresh value, kept for the
// next run when the data folder can be written. Reading makes no folder; only keeping a new value
// does.
uint64_t LoadInstallationValue();

}  // namespace net
