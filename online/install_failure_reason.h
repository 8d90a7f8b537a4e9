#pragma once
// What the player reads when an update could not be installed: the install script leaves a note
// with the step that failed on its first line and the tools' own messages after it. When those
// messages give the cause (a full disk, a file the installer may not touch), the cause is said;
// otherwise the step is.
#include <string>

namespace net {

// `note` is the script's note as written. Empty note: "The installer stopped.".
std::string InstallFailureReason(const std::string& note);

}  // namespace net
