#pragma once
// What a started process says of its signals, read from /proc/<pid>/status, and checked against a
// fresh process's.
#include <string>
#include <vector>

namespace testsupport {

// A /bin/sh command that writes to `path` (whole, by rename) the "SigBlk:" and "SigIgn:" lines of
// the program it starts, which has the shell's ignored signals as the shell started with them. It
// is no witness of blocked signals: the shell unblocks every signal when it starts.
std::string SignalReportCommand(const std::string& path);

// A program and its arguments that copy their own status to `path`: cp reads /proc/self/status as
// the very process that was started, with no shell between that would change its signals. The
// copy is whole once SignalReportIsWhole says so.
std::vector<std::string> SignalReportCopy(const std::string& path);
bool SignalReportIsWhole(const std::string& report);

// "" when `report` shows no blocked signal and none ignored, else what differs. glibc's posix_spawn
// leaves its two internal signals (32 and 33) ignored in every child it starts; they are not a
// program's to use, so they are not counted.
std::string SignalReportProblem(const std::string& report);

}  // namespace testsupport
