#pragma once
// A game started while an installer replaces the build loads nothing of it: it opens its window,
// says that an update is being installed, and waits; once the installer is done (it starts the game
// again by itself) the window closes. An installer stopped part way (killed outright, or the machine
// stopped) starts nothing: the waiting game then mends what it left and starts itself again from the
// installation, and the game so started says so on its first screen.
#include <string>

struct Options;

// The installation whose installer runs now, judged from the folder of this executable (the old
// build moved aside, "<install>.previous", belongs to the installation beside it); "" when no
// installer runs.
std::string InstallationBeingInstalled(const std::string& executableFolder);

// The window that waits; the exit code: 0 when it closed because the installer was done or the
// player quit, 1 when no window could be opened or the game could not be started again. `argv`
// starts the game again after an installer that stopped part way; returns then only on failure.
int RunInstallWaitScreen(const Options& options, const std::string& installFolder, char** argv);

// In the game started again by a waiting game: the sentence saying what happened; "" in any
// other start. Read once: the marker is removed from the environment.
std::string TakeMendedInstallNotice();
