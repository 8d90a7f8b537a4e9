/*
 * Vets an update archive's zip central directory before anything is unpacked. ArchiveEntryProblem
 * opens the file without following a link and passes it to CheckEntries. CheckEntries finds the
 * end record in the file's tail, reads the whole directory with ReadAt and walks each entry. Every
 * name must pass StaysInside, and a Unix-made entry must be untyped, a regular file or a folder.
 * The first refusal comes back as a sentence built with Printable, and an empty string lets the
 * archive through.
 */
#include "online/archive_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace net {

namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kEntryBytes = 46;
constexpr size_t kLongestComment = 65535;
constexpr uint32_t kUnixHost = 3;

// Zip fields are little-endian, so the bytes 0x34 0x12 read as 0x1234.
uint32_t Read16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }

uint32_t Read32(const uint8_t* at) { return Read16(at) | Read16(at + 2) << 16; }

// Fills exactly `count` bytes from `offset`, looping over short preads; an error or end of file
// before that gives false.
bool ReadAt(int fd, uint64_t offset, size_t count, std::vector<uint8_t>& bytes)
{
    bytes.assign(count, 0);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, bytes.data() + done, count - done, off_t(offset + done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

// A path unpacked below the staging folder stays there: relative, and no ".." among its parts.
// A backslash is refused too, since an unpacker may read it as a separator.
bool StaysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // Walks each slash-separated part, including an empty last part after a trailing slash. Only a
    // part that is exactly two dots fails, so "a/..b" passes while "a/../b" does not.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string Printable(const std::string& name)
{
    std::string shown;
    // Any byte outside printable ASCII shows as '?', and a longer result is cut to 80 characters
    // plus "...".
    for (const char c : name) shown.push_back(c >= 32 && c <= 126 ? c : '?');
    return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

std::string CheckEntries(int fd)
{
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size < off_t(kEndRecordBytes)) return std::string();
    // The end record may be followed by a comment of up to 65535 bytes, so at most the last 22 +
    // 65535 bytes are searched.
    const uint64_t tailBytes = std::min<uint64_t>(uint64_t(size), kEndRecordBytes + kLongestComment);
    std::vector<uint8_t> tail;
    if (!ReadAt(fd, uint64_t(size) - tailBytes, size_t(tailBytes), tail)) return "The archive could not be read.";
    // Scans backward from the last offset where a whole 22-byte record fits. In a 100-byte file
    // that is offset 78, then 77, down to 0, so the signature nearest the end wins.
    size_t end = tail.size() - kEndRecordBytes + 1;
    bool found = false;
    while (end-- > 0) {
        if (Read32(&tail[end]) == kEndOfDirectory) {
            found = true;
            break;
        }
    }
    // Not a zip at all: nothing in it can be unpacked, and the unpacker says so itself.
    if (!found) return std::string();
    const uint32_t entries = Read16(&tail[end + 10]);
    const uint32_t directoryBytes = Read32(&tail[end + 12]);
    const uint32_t directoryOffset = Read32(&tail[end + 16]);
    // All-ones counts or offsets mean the real figures are kept in a record this check does not
    // read, so such an archive is refused rather than let through.
    if (entries == 0xFFFF || directoryOffset == 0xFFFFFFFF || directoryBytes == 0xFFFFFFFF)
        return "The archive is too large to be checked.";
    if (uint64_t(directoryOffset) + directoryBytes > uint64_t(size)) return "The archive is damaged.";
    std::vector<uint8_t> directory;
    if (!ReadAt(fd, directoryOffset, directoryBytes, directory)) return "The archive could not be read.";

    size_t at = 0;
    // Each entry is a fixed 46-byte header followed by its name, extra field and comment, and `at`
    // moves past all four. A header or name running past the directory's end counts as damage.
    for (uint32_t entry = 0; entry < entries; ++entry) {
        if (at + kEntryBytes > directory.size() || Read32(&directory[at]) != kDirectoryEntry)
            return "The archive is damaged.";
        const uint32_t madeBy = Read16(&directory[at + 4]) >> 8;
        const size_t nameBytes = Read16(&directory[at + 28]);
        const size_t extraBytes = Read16(&directory[at + 30]);
        const size_t commentBytes = Read16(&directory[at + 32]);
        const uint32_t attributes = Read32(&directory[at + 38]);
        if (at + kEntryBytes + nameBytes > directory.size()) return "The archive is damaged.";
        const std::string name(reinterpret_cast<const char*>(&directory[at + kEntryBytes]), nameBytes);
        at += kEntryBytes + nameBytes + extraBytes + commentBytes;

        if (!StaysInside(name)) return "The archive holds " + Printable(name) + ", which leaves the install folder.";
        // Only an archive made on a Unix system carries file types; others hold files and folders.
        if (madeBy != kUnixHost) continue;
        // The upper 16 bits of the attributes hold the Unix mode, and the mask keeps only its type
        // bits.
        const uint32_t type = (attributes >> 16) & 0170000;
        if (type == 0 || type == 0100000 || type == 0040000) continue;
        if (type == 0120000) return "The archive holds a link, " + Printable(name) + ".";
        return "The archive holds a device or other special file, " + Printable(name) + ".";
    }
    return std::string();
}

}  // namespace

std::string ArchiveEntryProblem(const std::string& archivePath)
{
    const int fd = open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return "The archive could not be read.";
    const std::string problem = CheckEntries(fd);
    close(fd);
    return problem;
}

}  // namespace net
