/*
 * Mends what an installer stopped part way left beside the installation. It first settles the
 * installation path, also when the game was started from the "<install>.previous" copy. It then
 * does nothing while the installer lock reports a running installer. Otherwise it moves the old
 * build back when the installation is missing, and deletes "<install>.incoming" when it sits
 * beside a whole installation. Folders are acted on only when lstat shows a real directory owned
 * by the effective user, so links are never followed.
 */
#include "online/install_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "online/install_lock.h"

namespace net {
namespace {

constexpr std::string_view kPrevious = ".previous";

// lstat rather than stat: a symbolic link to a folder fails S_ISDIR, and the owner must be the
// effective user.
bool IsOwnFolder(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// Only ENOENT counts as missing; a permission error or any other lstat failure does not, so
// nothing is renamed onto a path that may exist.
bool Missing(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

std::string RepairInterruptedInstall(const std::string& installFolder)
{
    if (installFolder.empty()) return installFolder;
    // Started from the old build the installer had moved aside: its own folder is the one to mend.
    std::string install = installFolder;
    // Example: started as "/g/zw.previous" with "/g/zw" absent, install becomes "/g/zw"; if
    // "/g/zw" exists, the name stays as given.
    if (std::string_view(install).ends_with(kPrevious) && Missing(install.substr(0, install.size() - kPrevious.size()))) {
        install.resize(install.size() - kPrevious.size());
    }
    const std::string previous = install + std::string(kPrevious);
    const std::string incoming = install + ".incoming";
    // A running installer owns both folders: the old build it moved aside and the new one it is
    // putting together.
    const InstallLockHold lock(install);
    if (lock.installerRuns) {
        std::printf("[updater] an update is being installed; %s and %s are left to the installer\n",
                    previous.c_str(), incoming.c_str());
        // Returns the caller's path, not the trimmed one.
        return installFolder;
    }

    // Putting the old build back comes first, so a folder restored here lets the ".incoming" check
    // below run in the same call.
    if (Missing(install) && IsOwnFolder(previous)) {
        if (rename(previous.c_str(), install.c_str()) == 0) {
            std::printf("[updater] put the old build back from %s: an installer was stopped part way\n",
                        previous.c_str());
        } else {
            std::printf("[updater] could not put the old build back from %s: %s\n", previous.c_str(),
                        std::strerror(errno));
            return installFolder;
        }
    }
    if (IsOwnFolder(install) && IsOwnFolder(incoming)) {
        std::error_code failed;
        std::filesystem::remove_all(incoming, failed);
        if (failed) {
            std::printf("[updater] could not remove %s, left by a stopped installer: %s\n", incoming.c_str(),
                        failed.message().c_str());
        } else {
            std::printf("[updater] removed %s, left by an installer that was stopped\n", incoming.c_str());
        }
    }
    // The trimmed path is returned only once it is an own folder again; otherwise the caller's
    // path.
    return IsOwnFolder(install) ? install : installFolder;
}

}  // namespace net
