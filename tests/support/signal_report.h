#pragma once
// What a started process says of its signals, read from /proc/<pid>/status by a shell command the
// process runs, and checked against a fresh process's.
#include <string>

namespace testsupport {

// A /bin/sh command that writes the "SigBlk:" and "SigIgn:" lines of its own shell to `path`
// (whole, by rename).
std::string SignalReportCommand(const std::string& path);

// "" when `report` shows no blocked signal and none ignored, else what differs. glibc's posix_spawn
// leaves its two internal signals (32 and 33) ignored in every child it starts; they are not a
// program's to use, so they are not counted.
std::string SignalReportProblem(const std::string& report);

}  // namespace testsupport
