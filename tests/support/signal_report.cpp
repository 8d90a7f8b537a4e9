/*
 * Builds the commands that make a started process report its signal state, and reads those reports
 * back. The SigBlk and SigIgn hex masks are parsed out of /proc status text, and anything beyond
 * glibc's two internal ignored signals is reported as a difference.
 */
#include "support/signal_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

std::string SignalReportCommand(const std::string& path)
{
    // Writing to a .part file and renaming it means a reader of `path` never sees only some of the
    // lines.
    return "grep -E '^Sig(Blk|Ign):' /proc/self/status > '" + path + ".part' && mv '" + path + ".part' '" + path + "'";
}

std::vector<std::string> SignalReportCopy(const std::string& path)
{
    return {"/bin/cp", "/proc/self/status", path};
}

bool SignalReportIsWhole(const std::string& report)
{
    // The line after the two that are read.
    return report.find("\nSigCgt:") != std::string::npos;
}

namespace {

// The mask after `name` in `report`; false when the line is missing.
bool MaskOf(const std::string& report, const std::string& name, uint64_t& mask)
{
    const size_t at = report.find(name + ":\t");
    if (at == std::string::npos) return false;
    // Parses the hex digits after the name, colon and tab; strtoull stops at the line's newline.
    mask = std::strtoull(report.c_str() + at + name.size() + 2, nullptr, 16);
    return true;
}

}  // namespace

std::string SignalReportProblem(const std::string& report)
{
    uint64_t blocked = 0;
    uint64_t ignored = 0;
    if (!MaskOf(report, "SigBlk", blocked) || !MaskOf(report, "SigIgn", ignored)) return "no report: " + report;
    // Bit n-1 of a mask stands for signal n, so bits 31 and 32 are signals 32 and 33.
    const uint64_t glibcInternal = (uint64_t{1} << 31) | (uint64_t{1} << 32);
    if (blocked != 0 || (ignored & ~glibcInternal) != 0) {
        char masks[80];
        std::snprintf(masks, sizeof masks, "SigBlk %016llx SigIgn %016llx", static_cast<unsigned long long>(blocked),
                      static_cast<unsigned long long>(ignored));
        return std::string("signals not at their default: ") + masks;
    }
    return "";
}

}  // namespace testsupport
