#include "online/install_failure_reason.h"

#include <string_view>

namespace net {
namespace {

// Printable bytes only: the note is a file anyone with the player's rights could have written.
std::string Printable(std::string_view text)
{
    std::string kept;
    for (const char c : text) {
        if (c >= 32 && c <= 126) kept.push_back(c);
    }
    return kept;
}

// The first name a tool quoted in `line` ("cp: cannot open '/a/b' for reading: ..."); empty when
// it quoted none.
std::string QuotedName(std::string_view line)
{
    const size_t open = line.find('\'');
    if (open == std::string_view::npos) return {};
    const size_t close = line.find('\'', open + 1);
    if (close == std::string_view::npos) return {};
    return Printable(line.substr(open + 1, close - open - 1));
}

}  // namespace

std::string InstallFailureReason(const std::string& note)
{
    const size_t firstEnd = note.find('\n');
    const std::string step = Printable(std::string_view(note).substr(0, firstEnd));
    const std::string_view messages =
        firstEnd == std::string::npos ? std::string_view() : std::string_view(note).substr(firstEnd + 1);

    // The first message that names a cause the player can act on decides.
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        if (end == std::string_view::npos) end = messages.size();
        const std::string_view line = messages.substr(start, end - start);
        start = end + 1;
        // unzip says "write error (disk full?)" where the other tools name the system's error.
        if (line.find("No space left on device") != std::string_view::npos ||
            line.find("Disk quota exceeded") != std::string_view::npos ||
            line.find("write error (disk full?)") != std::string_view::npos) {
            return "There is no space left on the disk.";
        }
        if (line.find("Read-only file system") != std::string_view::npos) {
            return "The disk the game is on cannot be written to.";
        }
        if (line.find("Permission denied") != std::string_view::npos ||
            line.find("Operation not permitted") != std::string_view::npos) {
            const std::string name = QuotedName(line);
            return name.empty() ? "Permission was denied." : "Permission was denied on " + name + ".";
        }
    }
    return step.empty() ? "The installer stopped." : step;
}

}  // namespace net
