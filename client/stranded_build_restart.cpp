/*
 * Finds out whether the game runs from a "<install>.previous" folder, has the install repair put
 * that folder back, and re-executes the game from the restored folder. An environment variable
 * carries the old folder across the exec, and TakePutBackNotice reads it once and removes it.
 */
#include "client/stranded_build_restart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/asset_paths.h"
#include "online/install_repair.h"
#include "platform/executable_path.h"
#include "platform/fresh_exec.h"

namespace {

constexpr const char* kPutBackVariable = "ZELLWAR_PUT_BACK_FROM";
constexpr std::string_view kPrevious = ".previous";

}  // namespace

void RestartFromPutBackBuild(char** argv)
{
    const std::string folder = ExeDir();
    // Only a folder ending in ".previous" is treated as a stranded build.
    if (!std::string_view(folder).ends_with(kPrevious)) return;
    const std::string restored = net::RepairInterruptedInstall(folder);
    // A result equal to the current folder is taken to mean nothing was moved.
    if (restored == folder) return;
    const std::string executable = ExecutablePath();
    // Keeps the executable's own file name: "/games/zw.previous/zw" with "/games/zw" restored
    // gives "/games/zw/zw".
    const std::string program = restored + executable.substr(executable.rfind('/'));
    std::printf("[updater] the old build was put back at %s; starting again from there\n", restored.c_str());
    // Flushed first, because the exec replaces the process and would drop buffered output.
    std::fflush(stdout);
    setenv(kPutBackVariable, folder.c_str(), 1);
    const int failure = ExecFresh(program.c_str(), argv);
    std::printf("[updater] could not start %s: %s\n", program.c_str(), std::strerror(failure));
    // Reached only when the exec failed, so this process does not report a put-back itself.
    unsetenv(kPutBackVariable);
}

std::string TakePutBackNotice()
{
    const char* from = std::getenv(kPutBackVariable);
    if (from == nullptr) return {};
    const std::string previous = from;
    // Removed before any check, so nothing this game starts inherits the marker.
    unsetenv(kPutBackVariable);
    if (!std::string_view(previous).ends_with(kPrevious)) return {};
    // Strips the suffix: "/games/zw.previous" names the install "/games/zw".
    const std::string install = previous.substr(0, previous.size() - kPrevious.size());
    return "The game was started from " + previous + ", the old build an installer had left aside; it was put back at " +
           install + " and started from there.";
}
