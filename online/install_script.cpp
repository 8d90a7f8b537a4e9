#include "online/install_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace net {

extern const char kInstallScript[];
extern const size_t kInstallScriptSize;

std::string_view InstallScriptText()
{
    return std::string_view(kInstallScript, kInstallScriptSize);
}

std::vector<std::string> InstallScriptArguments(const std::string& scriptPath, const InstallScriptPaths& paths,
                                                int64_t awaitedPid)
{
    // The order is positional: the script path comes first as argv[0], and the awaited pid goes
    // last as decimal text.
    return {scriptPath, paths.archive, paths.staging, paths.installFolder, paths.log, paths.failureNote,
            std::to_string(awaitedPid)};
}

namespace {

bool WriteNewFile(const std::string& path, std::string_view text, mode_t mode)
{
    // Removing the old entry first lets O_EXCL succeed; O_EXCL with O_NOFOLLOW means a link put
    // back in between makes open fail rather than be written through.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes is reported as ENOSPC; errno is saved because close and unlink
            // may change it.
            const int failure = n == 0 ? ENOSPC : errno;
            close(fd);
            unlink(path.c_str());
            errno = failure;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // close can report a late write failure, so the half-trusted file is removed then too.
    if (close(fd) != 0) {
        const int failure = errno;
        unlink(path.c_str());
        errno = failure;
        return false;
    }
    return true;
}

}  // namespace

bool WriteInstallScript(const std::string& path, std::string_view text)
{
    return WriteNewFile(path, text, 0700);
}

std::string FailureNoteRoomPath(const std::string& failureNote)
{
    return failureNote + ".room";
}

bool SetAsideFailureNoteRoom(const std::string& failureNote)
{
    return WriteNewFile(FailureNoteRoomPath(failureNote), std::string(kFailureNoteRoomBytes, '\n'), 0600);
}

}  // namespace net
