// The server's command-line tools answer --help with their usage and refuse what they do not know.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "support/child_program.h"

namespace {

using testing::HasSubstr;

// Runs each tool found next to the test binary with five argument lists and checks its exit code,
// stdout and stderr. Help, long or short, exits 0 with the usage line on stdout and nothing on
// stderr. An unknown flag, an extra word after a valid pair, or a flag missing its value exits 2
// with exactly one tagged line on stderr and nothing on stdout.
TEST(ServerTools, HelpPrintsTheUsageAndAnUnknownArgumentIsRefused)
{
    const struct {
        const char* program;
        const char* tag;
    } tools[] = {{"zw_udp_relay", "[relay]"}, {"zw_server_load", "[load]"}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.program);
        const std::string path = JoinPath(ExeDir(), tool.program);
        // A tool that is missing is skipped, not failed.
        if (!std::filesystem::exists(path)) {
            continue;  // the load run is left out of builds without benchmarks
        }
        const struct {
            std::vector<std::string> arguments;
            int exitCode;
            std::string out;
            std::string err;
        } cases[] = {
            {{"--help"}, 0, std::string("usage: ") + tool.program + " ", ""},
            {{"-h"}, 0, std::string("usage: ") + tool.program + " ", ""},
            {{"--bogus"}, 2, "", std::string(tool.tag) + " unknown argument --bogus (try --help)\n"},
            {{"--seconds", "1", "extra"}, 2, "", std::string(tool.tag) + " unknown argument extra (try --help)\n"},
            {{"--seconds"}, 2, "", std::string(tool.tag) + " --seconds needs a value (try --help)\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.arguments.front());
            testsupport::ChildProgram child;
            ASSERT_TRUE(child.Launch(path, c.arguments));
            // The child gets 30 seconds to exit, and both of its outputs are shown on a mismatch.
            EXPECT_EQ(child.WaitForExit(30.0), c.exitCode) << child.Out() << child.Err();
            if (c.out.empty()) {
                EXPECT_EQ(child.Out(), "");
            } else {
                // Help output is matched only on "usage: <program> ", so the rest of the usage
                // text may change freely.
                EXPECT_THAT(child.Out(), HasSubstr(c.out));
            }
            EXPECT_EQ(child.Err(), c.err);
        }
    }
}

}  // namespace
