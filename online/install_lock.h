#pragma once
// The lock an install script holds for its whole run, on "<install>.lock" beside the installation:
// while it is held, the folders beside the installation are the installer's, and a game started
// meanwhile waits for it instead of starting from a build that is being replaced.
#include <string>

namespace net {

std::string InstallLockPath(const std::string& installFolder);

// True while an installer holds the lock of `installFolder`. A lock file that an installer left
// behind when it ended (or crashed) is no lock: only a running installer holds it.
bool InstallInProgress(const std::string& installFolder);

// True when no installer holds the lock and the lock file still says "installing": the last
// installer was stopped part way (killed outright, or the machine stopped) and started no game.
// An installer writes "done" in it as it starts the game.
bool InstallLeftUnfinished(const std::string& installFolder);

// The lock taken by the game that starts an installer, so that it is held from that moment on: the
// lock file is made when missing and locked exclusively, without waiting. The descriptor (closed on
// exec unless handed over on purpose), or -1 when the file cannot be made or another installer
// holds the lock.
int TakeInstallLock(const std::string& installFolder);

// The lock taken for a moment by the game itself (shared, so that it never waits on another game),
// so that no installer starts while the game mends what a stopped one left. Not held when the file
// is missing (no installer has run, so none runs now) or when an installer holds it.
struct InstallLockHold {
    explicit InstallLockHold(const std::string& installFolder);
    ~InstallLockHold();
    InstallLockHold(const InstallLockHold&) = delete;
    InstallLockHold& operator=(const InstallLockHold&) = delete;
    bool installerRuns = false;
    bool leftUnfinished = false;  // held here, and the lock file says "installing"

private:
    int fd_ = -1;
};

}  // namespace net
