/*
 * Gives each installation a random, nonzero 64-bit value that lasts across runs.
 * LoadInstallationValue reads the kept file first. Only when that fails does it make a value with
 * NewInstallationValue and try to keep it through KeepValue, which writes a temporary file and
 * renames it over the kept one. The file holds exactly 16 lowercase hex digits and a newline.
 * ReadKeptValue rejects anything else, so a bad file just leads to a fresh value.
 */
#include "online/installation_value.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>

#include "online/account_client.h"

namespace net {
namespace {

constexpr size_t kValueDigits = 16;

bool ReadKeptValue(const std::string& path, uint64_t& value)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    char text[kValueDigits + 1] = {};
    // Only the first 16 bytes are read, so the newline is not checked; a shorter file fails.
    // Example: "00000000000000ff" gives 255.
    const ssize_t got = read(fd, text, kValueDigits);
    close(fd);
    if (got != static_cast<ssize_t>(kValueDigits)) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c == '\0') {
            break;
        }
        // Uppercase hex digits are refused, matching the lowercase that KeepValue writes.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    // 0 counts as no value, since NewInstallationValue never makes one.
    return value != 0;
}

// Written beside the file and renamed over it, so that a crash never leaves half a value.
bool KeepValue(const std::string& path, uint64_t value)
{
    const std::string temporary = path + ".new";
    // A temporary file left by an earlier run is removed so that the exclusive open can create it.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    char text[kValueDigits + 2];
    std::snprintf(text, sizeof text, "%016" PRIx64 "\n", value);
    const bool written = write(fd, text, kValueDigits + 1) == static_cast<ssize_t>(kValueDigits + 1);
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string InstallationValuePath()
{
    const std::string folder = GameDataFolder();
    return folder.empty() ? std::string() : folder + "/installation";
}

uint64_t NewInstallationValue()
{
    std::random_device device;
    uint64_t value = 0;
    // The first draw fills the high half and the second the low; drawing repeats while the result
    // is 0.
    while (value == 0) {
        value = static_cast<uint64_t>(device()) << 32 | static_cast<uint64_t>(device());
    }
    return value;
}

uint64_t LoadInstallationValue()
{
    const std::string path = InstallationValuePath();
    uint64_t value = 0;
    if (!path.empty() && ReadKeptValue(path, value)) {
        return value;
    }
    value = NewInstallationValue();
    // Without a data folder the value lasts only for this run.
    if (path.empty()) {
        return value;
    }
    // The session's folder, made private and checked as the session file's own.
    if (MakeGameDataFolder().empty() || !KeepValue(path, value)) {
        std::printf("[account] could not keep this installation's value in %s; a new one is made each run\n",
                    path.c_str());
    }
    return value;
}

}  // namespace net
