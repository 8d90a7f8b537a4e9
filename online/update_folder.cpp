/*
 * Makes and vets the updater's per-user folder under the temporary directory, and filters the
 * service's archive name so it can only name a plain file inside that folder. PrepareUpdateFolder
 * only creates the folder; the path it returns always comes from ExistingUpdateFolder, so a path
 * is handed out only after those checks pass.
 */
#include "online/update_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace net {

std::string PrepareUpdateFolder(const std::string& tempFolder)
{
    if (tempFolder.empty()) {
        std::printf("[updater] no temporary folder to download to\n");
        return std::string();
    }
    const std::string folder = tempFolder + "/ZellWarUpdate-" + std::to_string(getuid());
    // EEXIST is not an error here: an existing entry, whoever made it, is judged by
    // ExistingUpdateFolder below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        std::printf("[updater] could not make %s: %s\n", folder.c_str(), std::strerror(errno));
        return std::string();
    }
    return ExistingUpdateFolder(tempFolder);
}

std::string ExistingUpdateFolder(const std::string& tempFolder)
{
    if (tempFolder.empty()) {
        return std::string();
    }
    const std::string folder = tempFolder + "/ZellWarUpdate-" + std::to_string(getuid());
    // Another user could have made the name first, as a link or a folder of theirs, to have the
    // archive and the install script written where they can change them.
    struct stat info {};
    // A missing folder is the usual case before the first download, so it returns empty without
    // printing.
    if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT) {
        return std::string();
    }
    if (lstat(folder.c_str(), &info) != 0) {
        std::printf("[updater] could not look at %s: %s\n", folder.c_str(), std::strerror(errno));
        return std::string();
    }
    // lstat does not follow links, so a symbolic link at the name shows up as a link here and is
    // refused.
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        std::printf("[updater] refused %s: it is not a folder of its own\n", folder.c_str());
        return std::string();
    }
    if (info.st_uid != getuid()) {
        std::printf("[updater] refused %s: it belongs to another user\n", folder.c_str());
        return std::string();
    }
    // The mask keeps the permission, setuid, setgid and sticky bits, so a folder with mode 0755 or
    // 01700 is narrowed to exactly 0700.
    if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        std::printf("[updater] could not make %s private: %s\n", folder.c_str(), std::strerror(errno));
        return std::string();
    }
    return folder;
}

std::string SafeArchiveName(const std::string& name)
{
    std::string kept;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // Characters past the 128th kept one are dropped while the loop goes on; for example
        // "../my game.zip" becomes "..mygame.zip".
        if ((letter || digit || c == '.' || c == '_' || c == '-') && kept.size() < 128) {
            kept.push_back(c);
        }
    }
    // An empty result also counts as only dots, since find_first_not_of on an empty string gives
    // npos.
    const bool onlyDots = kept.find_first_not_of('.') == std::string::npos;
    if (onlyDots || kept == "install.sh" || kept == "install.log" || kept == "staged" || kept == kInstallFailureNote ||
        kept == std::string(kInstallFailureNote) + ".messages" || kept == std::string(kInstallFailureNote) + ".room") {
        return "Zell-War.zip";
    }
    return kept;
}

}  // namespace net
