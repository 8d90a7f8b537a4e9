#include "online/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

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
    while ((locked = flock(fd_, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        installerRuns = errno == EWOULDBLOCK;
        close(fd_);
        fd_ = -1;
    }
}

InstallLockHold::~InstallLockHold()
{
    if (fd_ >= 0) close(fd_);
}

bool InstallInProgress(const std::string& installFolder)
{
    return InstallLockHold(installFolder).installerRuns;
}

}  // namespace net
