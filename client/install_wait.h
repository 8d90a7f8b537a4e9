#pragma once
// A game started while an installer replaces the build loads nothing of it: it opens its window,
// says that an update is being installed, and waits; once the installer is done (it starts the game
// again by itself) the window closes.
#include <string>

struct Options;

// The installation whose installer runs now, judged from the folder of this executable (the old
// build moved aside, "<install>.previous", belongs to the installation beside it); "" when no
// installer runs.
std::string InstallationBeingInstalled(const std::string& executableFolder);

// The window that waits; the exit code: 0 when it closed because the installer was done or the
// player quit, 1 when no window could be opened.
int RunInstallWaitScreen(const Options& options, const std::string& installFolder);
