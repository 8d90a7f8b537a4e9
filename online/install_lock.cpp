/*
 * Keeps the install lock file through flock. TakeInstallLock locks it exclusively for an
 * installer. InstallLockHold locks it shared for the game and reads whether the file still begins
 * with "installing". InstallInProgress and InstallLeftUnfinished each take and drop a hold just to
 * read one result.
 */
#include "online/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace net {

std::string InstallLockPath(const std::string& installFolder)
{
    return installFolder + ".lock";
}

InstallLockHold::InstallLockHold(const std::string& installFolder)
{
    if (installFolder.empty()) return;
    fd_ = open(InstallLockPath(installFolder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return;
    int locked = -1;
    // Retried only when a signal interrupted the call. LOCK_NB means a held lock fails at once
    // instead of waiting.
    while ((locked = flock(fd_, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        // EWOULDBLOCK means another holder has it exclusively; any other error counts as no
        // installer.
        installerRuns = errno == EWOULDBLOCK;
        close(fd_);
        fd_ = -1;
        return;
    }
    constexpr std::string_view kInstalling = "installing";
    char said[16] = {};
    // Reads from offset 0 and matches the prefix only, so "installing\n" counts too.
    const ssize_t got = pread(fd_, said, sizeof said, 0);
    leftUnfinished = got >= static_cast<ssize_t>(kInstalling.size()) &&
                     std::string_view(said, kInstalling.size()) == kInstalling;
}

InstallLockHold::~InstallLockHold()
{
    if (fd_ >= 0) close(fd_);
}

bool InstallInProgress(const std::string& installFolder)
{
    return InstallLockHold(installFolder).installerRuns;
}

bool InstallLeftUnfinished(const std::string& installFolder)
{
    return InstallLockHold(installFolder).leftUnfinished;
}

int TakeInstallLock(const std::string& installFolder)
{
    if (installFolder.empty()) return -1;
    // Write-only with O_APPEND, so opening never truncates what the file says. O_NOFOLLOW refuses
    // a link left in its place.
    const int fd = open(InstallLockPath(installFolder).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    if (fd < 0) return -1;
    int locked = -1;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace net
