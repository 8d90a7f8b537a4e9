#pragma once
// The shell script that installs a downloaded build once the game has closed (online/install.sh,
// carried inside the game as it stands in the source tree): it takes the lock beside the
// installation, waits for the game's process to end, unpacks the archive into a staging folder,
// puts the new build together beside the installation (a copy of it with the archive's "Zell-War"
// files over it), checks the whole new folder, and swaps the two folders by rename, keeping the old
// build until the swap is done and putting it back when a step fails. Whatever happens it starts a
// game again: the new one, or the old one after a failure, which finds the reason in the failure
// note. Each step goes as one line into the log file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct InstallScriptPaths {
    std::string archive;
    std::string staging;        // emptied and refilled by the script
    std::string installFolder;  // where "zellwar" lives
    std::string log;
    std::string failureNote;  // written with one line saying why when the update failed
};

// The descriptor on which the script finds the lock already held for it.
constexpr int kHandedLockDescriptor = 9;

// The script's text, byte for byte as online/install.sh holds it.
std::string_view InstallScriptText();

// The arguments that run the script at `scriptPath` on `paths`; with an `awaitedPid` of 0 it waits
// for nothing.
std::vector<std::string> InstallScriptArguments(const std::string& scriptPath, const InstallScriptPaths& paths,
                                                int64_t awaitedPid);

// Writes `text` as a new file of mode 0700 at `path` (an old file there is replaced; a link there
// is removed, never followed). False when it could not be written whole, with errno saying why;
// nothing is left at `path` then.
bool WriteInstallScript(const std::string& path, std::string_view text);

// The room the script keeps for its failure note: "<note>.room", empty lines that the note is
// written over, so that writing the note takes no more of the disk.
constexpr size_t kFailureNoteRoomBytes = 4096;
std::string FailureNoteRoomPath(const std::string& failureNote);

// Sets the note's room aside before the script is started, so that a disk that is full by the time
// the script runs still takes the note. False, as for the script, when it could not be written.
bool SetAsideFailureNoteRoom(const std::string& failureNote);

}  // namespace net
