/*
 * Tests for opening sign-in addresses in the browser named by ZELLWAR_BROWSER: which addresses
 * count as openable, that the program receives the address as a single argument, that a missing
 * program is reported as a failure, and that none of the game's descriptors reach the browser. The
 * fixture sets the program and a log path in the environment, the browser writes what it received
 * to that log, and the tests poll the log until it holds a whole line.
 */
#include "online/open_in_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "net/udp_socket.h"
#include "online/sign_in_listener.h"
#include "platform/executable_path.h"
#include "support/child_program.h"
#include "support/temp_folder.h"

namespace {

TEST(OpenInBrowser, OnlyPlainHttpsAddressesAreOpenable)
{
    struct Case {
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"https://accounts.example/o/auth?state=a%20b&x=1", true},
        {"https://", true},
        {"https://b\xC3\xA4r.example/", true},  // bytes above 127 are not control characters
        {"http://accounts.example/", false},
        {"HTTPS://accounts.example/", false},
        {"Https://accounts.example/", false},
        {"https:/", false},
        {"", false},
        {"https://accounts.example/a b", false},
        {"https://accounts.example/\"", false},
        {"https://accounts.example/\t", false},
        {"https://accounts.example/\n--new-window", false},
        {std::string("https://accounts.example/\0x", 27), false},
        {"https://accounts.example/\x7F", true},
        {" https://accounts.example/", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::IsOpenableUrl(c.url), c.openable) << c.url;
    }
}

// Points ZELLWAR_BROWSER at the stand-in browser for one test, which records the addresses it is
// given in a log file.
class StandInBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = ExecutablePath().substr(0, ExecutablePath().rfind('/'));
        logPath_ = temp_.Path() + "/browser.log";
        setenv("ZELLWAR_BROWSER", (folder + "/zw_stand_in_browser").c_str(), 1);
        setenv("ZELLWAR_BROWSER_LOG", logPath_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZELLWAR_BROWSER");
        unsetenv("ZELLWAR_BROWSER_LOG");
    }

    // The log once it holds a whole line, or what it holds after a minute.
    std::string WaitForLog() const
    {
        // Polls every 20 ms for up to a minute; a trailing newline means the browser has finished
        // writing, and on timeout the partial log is returned so the failed comparison shows it.
        const double giveUp = testsupport::MonotonicSeconds() + 60.0;
        std::string log;
        while (testsupport::MonotonicSeconds() < giveUp) {
            log = std::filesystem::exists(logPath_) ? testsupport::ReadTextFile(logPath_) : std::string();
            if (!log.empty() && log.back() == '\n') {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return log;
    }

    testsupport::TempFolder temp_;
    std::string logPath_;
};

TEST_F(StandInBrowser, ReceivesTheAddressAsItsOneArgument)
{
    // Port 1 on the local machine refuses at once, so the stand-in ends quickly.
    const std::string url = "https://127.0.0.1:1/authorize?redirect_uri=http%3A%2F%2F127.0.0.1&state=a'b;$(x)|&y=*";

    // The address holds quotes, ;, $( ), | and *, so the log matches it exactly only if no shell
    // splits or expands it.
    EXPECT_TRUE(net::OpenInBrowser(url));

    EXPECT_EQ(WaitForLog(), url + "\n");
}

TEST_F(StandInBrowser, AMissingProgramIsAFailure)
{
    // Pointing ZELLWAR_BROWSER at a program that does not exist must make OpenInBrowser return
    // false.
    setenv("ZELLWAR_BROWSER", (temp_.Path() + "/no-such-browser").c_str(), 1);

    EXPECT_FALSE(net::OpenInBrowser("https://127.0.0.1:1/"));
}

// What each of this process's descriptors refers to ("socket:[1234]", a path, ...).
std::set<std::string> OpenDescriptorTargets()
{
    // Descriptors whose link cannot be read are skipped through the error code instead of
    // throwing.
    std::set<std::string> targets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), failed);
        if (!failed) {
            targets.insert(target.string());
        }
    }
    return targets;
}

TEST_F(StandInBrowser, TheBrowserHoldsNoneOfTheGamesDescriptors)
{
    // The descriptors opened after this snapshot are the game's socket and the sign-in listener,
    // which is why at least two new targets are required.
    const std::set<std::string> before = OpenDescriptorTargets();
    net::UdpSocket game;
    ASSERT_TRUE(game.Open(0));
    net::SignInListener listener;
    ASSERT_TRUE(net::OpenSignInListener(listener));
    std::set<std::string> opened;
    for (const std::string& target : OpenDescriptorTargets()) {
        if (before.count(target) == 0) {
            opened.insert(target);
        }
    }
    ASSERT_GE(opened.size(), 2u);

    // A browser that lists what its descriptors refer to, written whole in one rename.
    const std::string browser = temp_.Path() + "/list-descriptors";
    // The listing is written to .part and then renamed, so WaitForLog, which stops at the first
    // newline, never reads a partial listing.
    testsupport::WriteTextFile(browser, "#!/bin/sh\n"
                                        "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$ZELLWAR_BROWSER_LOG.part\"\n"
                                        "mv \"$ZELLWAR_BROWSER_LOG.part\" \"$ZELLWAR_BROWSER_LOG\"\n");
    chmod(browser.c_str(), 0700);
    setenv("ZELLWAR_BROWSER", browser.c_str(), 1);

    ASSERT_TRUE(net::OpenInBrowser("https://127.0.0.1:1/"));
    const std::string listing = WaitForLog();
    net::CloseSignInListener(listener);

    ASSERT_FALSE(listing.empty());
    // Each descriptor the game opened must be missing from the browser's list of its own
    // descriptors.
    for (const std::string& target : opened) {
        EXPECT_EQ(listing.find(target + "\n"), std::string::npos) << target << " reached the browser:\n" << listing;
    }
}

}  // namespace
