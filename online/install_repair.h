#pragma once
// Mending what an install script stopped part way (killed, or the machine went down) left
// beside the installation: "<install>.previous", the old build moved aside for the swap, and
// "<install>.incoming", the new build being put together.
#include <string>

namespace net {

// Run at start-up, before anything looks at the installation. When the installation folder is
// missing and "<install>.previous" is a folder of this user's, it is moved back (the game may
// itself be running from it). A "<install>.incoming" beside a whole installation is removed.
// Nothing is touched while an installer runs (it holds the lock beside the installation).
// One "[updater] ..." line for each thing done. Returns the installation folder to use from now
// on: `installFolder`, or the folder put back when the game ran from "<install>.previous".
std::string RepairInterruptedInstall(const std::string& installFolder);

}  // namespace net
