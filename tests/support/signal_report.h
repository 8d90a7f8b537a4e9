#pragma once
// What a started process says of its signals, read from /proc/<pid>/status by a shell command the
// process runs, and checked against a fresh process's.
#include <string>

namespace testsupport {

// A /bin/sh command that writes to `path` (whole, by rename) the "SigBlk:" and "SigIgn:" lines of
// the program it starts, which has the shell's signals as the shell started it: the shell's own
// status is no witness, since the shell blocks every signal for a moment while it waits for a child.
std::string SignalReportCommand(const std::string& path);

// "" when `report` shows no blocked signal and none ignored, else what differs. glibc's posix_spawn
// leaves its two internal signals (32 and 33) ignored in every child it starts; they are not a
// program's to use, so they are not counted.
std::string SignalReportProblem(const std::string& report);

}  // namespace testsupport
