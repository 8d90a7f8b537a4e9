// The session kept across runs: the bearer token's raw bytes in a file only the player can read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "online/account_client.h"

namespace net {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The per-user data folder: LOCALAPPDATA (the Windows layout), else XDG_DATA_HOME, else
// ~/.local/share; empty when none can be told.
std::string UserDataFolder() {
    std::string folder = EnvironmentValue("LOCALAPPDATA");
    if (!folder.empty()) return folder;
    folder = EnvironmentValue("XDG_DATA_HOME");
    if (!folder.empty()) return folder;
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) return {};
    return home + "/.local/share";
}

constexpr size_t kMaxSessionBytes = 1023;

// Makes every missing folder of `folder`, private, as a fresh account may have no ~/.local yet.
// Folders already there are left as they are (a linked ~/.local is the player's own choice).
void MakeMissingFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    mkdir(folder.c_str(), 0700);
}

// The session file's path in `path` (empty when no data folder is known, and then nothing is kept).
// False, with one line and `why`, when the folder is not the player's own: a link, or a folder
// another user made, could steer the token somewhere they can read it. Missing folders are made
// only when `create` is set (for a save); a read or removal leaves the disk as it is.
bool FindSessionPath(std::string& path, bool create, std::string* why = nullptr) {
    path.clear();
    std::string base = UserDataFolder();
    if (base.empty()) return true;
    std::string folder = base + "/ZellWar";
    const auto refuse = [&](const std::string& reason) {
        std::printf("[account] refused the session folder %s\n", reason.c_str());
        if (why != nullptr) *why = reason;
        return false;
    };
    if (create) {
        // An existing folder is fine; whatever else stands there is looked at below.
        MakeMissingFolders(base);
        mkdir(folder.c_str(), 0700);
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        // Nothing there yet: nothing to read or remove.
        if (!create && errno == ENOENT) {
            path = folder + "/session";
            return true;
        }
        return refuse(folder + " cannot be used (" + std::strerror(errno) + ")");
    }
    if (S_ISLNK(info.st_mode)) return refuse(folder + " is a link, which could take the sign-in elsewhere");
    if (!S_ISDIR(info.st_mode)) return refuse(folder + " is not a folder");
    if (info.st_uid != geteuid()) return refuse(folder + " belongs to another user");
    if (create && (info.st_mode & 07777) != 0700) chmod(folder.c_str(), 0700);
    path = folder + "/session";
    return true;
}

// A removal or rename is only kept across a power loss once the folder itself is written out.
void SyncFolderOf(const std::string& path) {
    int fd = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::string SessionNotSavedMessage(const std::string& why) {
    return "Signed in, but the session could not be saved: " + why + ". The next start will ask you to sign in again.";
}

std::string SessionFilePath() {
    std::string path;
    FindSessionPath(path, false);
    return path;
}

std::string GameDataFolder() {
    const std::string base = UserDataFolder();
    return base.empty() ? std::string() : base + "/ZellWar";
}

std::string MakeGameDataFolder() {
    std::string path;
    if (!FindSessionPath(path, true) || path.empty()) return {};
    return path.substr(0, path.rfind('/'));
}

std::string AccountClient::LoadSession() const {
    std::string path = SessionFilePath();
    if (path.empty()) return {};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    std::string token(kMaxSessionBytes, '\0');
    size_t filled = 0;
    while (filled < kMaxSessionBytes) {
        ssize_t got = read(fd, token.data() + filled, kMaxSessionBytes - filled);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    token.resize(filled);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' '))
        token.pop_back();
    return token;
}

bool AccountClient::SaveSession(const std::string& token, std::string* why) const {
    std::string path;
    if (!FindSessionPath(path, true, why)) return false;
    const auto fail = [why](const std::string& reason) {
        std::printf("[account] could not save the session: %s\n", reason.c_str());
        if (why != nullptr) *why = reason;
        return false;
    };
    if (path.empty()) return true;
    // Written beside the file and renamed over it, so a crash never leaves half a token, and
    // created 0600 from the start, so the token is never readable by others even for a moment.
    // A temporary file left by an earlier run is replaced, never written through.
    std::string temporary = path + ".new";
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        return fail(temporary + " is in the way (" + std::strerror(errno) + ")");
    }
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return fail(temporary + " could not be made (" + std::strerror(errno) + ")");
    }
    fchmod(fd, 0600);
    size_t written = 0;
    while (written < token.size()) {
        ssize_t put = write(fd, token.data() + written, token.size() - written);
        if (put <= 0) break;
        written += static_cast<size_t>(put);
    }
    bool whole = written == token.size() && fsync(fd) == 0;
    close(fd);
    if (!whole || rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = path + " could not be written (" + std::strerror(errno) + ")";
        unlink(temporary.c_str());
        return fail(reason);
    }
    SyncFolderOf(path);
    return true;
}

bool AccountClient::DeleteSession() const {
    std::string path = SessionFilePath();
    if (path.empty()) return true;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        std::printf("[account] could not remove the session %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    SyncFolderOf(path);
    return true;
}

}  // namespace net
