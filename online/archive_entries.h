#pragma once
// What an update archive would create when unpacked, read from its zip central directory before
// anything is unpacked: only plain files and folders inside the staging folder are let through.
#include <string>

namespace net {

// Empty when every entry is a plain file or folder whose path stays inside the folder it is
// unpacked into; otherwise one sentence naming the first entry refused and why (a link, a device
// or other special file, a path that leaves the folder), or why the archive could not be read.
// A file that is no zip at all is let through: the unpacker refuses it with its own words.
std::string ArchiveEntryProblem(const std::string& archivePath);

}  // namespace net
