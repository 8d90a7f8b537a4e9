// Starting the game beside an installer's work, as a player would: while an installer runs, and
// from the old build an installer left aside. The game runs from an installation of its own in a
// temporary folder: a copy of the test build's program, with the build's data folders linked in.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "net/protocol.h"
#include "support/account_double/account_double.h"
#include "support/account_double/account_service.h"
#include "support/account_double/service_routes.h"
#include "support/child_program.h"
#include "support/game_window.h"
#include "support/saved_frame.h"
#include "support/signal_report.h"
#include "support/temp_folder.h"

namespace installstarttest {

using testing::HasSubstr;
using testing::Not;
using testsupport::ChildProgram;
using testsupport::HaveDisplay;

namespace fs = std::filesystem;

constexpr double kStartSeconds = 120.0;  // generous: sanitizer builds start slowly

// An installation at `folder`: the game's program, and its data folders.
void MakeInstallation(const std::string& folder)
{
    fs::create_directories(folder);
    fs::copy_file(JoinPath(ExeDir(), "zellwar_with_test_hooks"), folder + "/zellwar");
    fs::permissions(folder + "/zellwar", fs::perms::owner_all);
    fs::create_directory_symlink(AssetsDir(), folder + "/assets");
    fs::create_directory_symlink(ShadersDir(), folder + "/shaders");
}

// The title of the game's window once it is open; "" when none opened in time.
std::string WaitForWindowTitle()
{
    std::string title;
    for (double deadline = testsupport::MonotonicSeconds() + kStartSeconds;
         title.empty() && testsupport::MonotonicSeconds() < deadline;) {
        title = testsupport::GameWindowTitle();
        if (title.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return title;
}

std::vector<std::string> GameEnvironment() { return {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}; }

TEST(InstallStart, AGameStartedDuringAnInstallLeavesItAloneSaysSoAndClosesWhenItIsDone)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    testsupport::TempFolder folder;
    const std::string install = folder.Path() + "/Zell War";
    MakeInstallation(install);
    // What an installer at work has beside the installation.
    testsupport::WriteTextFile(install + ".incoming/zellwar", "the new build, half copied");
    testsupport::WriteTextFile(install + ".previous/zellwar", "an old build the installer keeps");
    // The installer's lock, held as the install script holds it.
    const int lock = open((install + ".lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    ChildProgram game;
    ASSERT_TRUE(game.Launch(install + "/zellwar", {"--size", "1280x720", "--seconds", "600"}, GameEnvironment(),
                            folder.Path()));
    ASSERT_TRUE(game.WaitForOutput("is being installed; this game waits for the installer\n", kStartSeconds))
        << game.Out() << game.Err();
    EXPECT_THAT(game.Out(), HasSubstr("[updater] an update of " + install + " is being installed"));
    // The window says it in its title too, while the player waits.
    EXPECT_EQ(WaitForWindowTitle(), "Zell War -- an update is being installed");
    EXPECT_EQ(testsupport::ReadTextFile(install + ".incoming/zellwar"), "the new build, half copied");
    EXPECT_EQ(testsupport::ReadTextFile(install + ".previous/zellwar"), "an old build the installer keeps");

    // The installer ends (and starts the game itself): the waiting window closes.
    close(lock);
    EXPECT_TRUE(game.WaitForOutput("[updater] the installer is done", kStartSeconds)) << game.Out();
    EXPECT_EQ(game.WaitForExit(kStartSeconds), 0) << game.Out() << game.Err();
    EXPECT_THAT(game.Out(), Not(HasSubstr("[armor]")));
    EXPECT_TRUE(fs::exists(install + ".incoming/zellwar"));
    EXPECT_TRUE(fs::exists(install + ".previous/zellwar"));
}

// The "SigBlk:" mask of process `pid`'s main thread, as /proc shows it; "" when it cannot be read.
std::string BlockedSignals(pid_t pid)
{
    const std::string status = testsupport::ReadTextFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("SigBlk:\t");
    return at == std::string::npos ? std::string() : status.substr(at + 8, status.find('\n', at) - at - 8);
}

// Has the game save frames (its SIGUSR1 hook) until one, after a frame of screen `screen` was
// already saved, shows that screen with `shows` true of it, and returns the last frame read back:
// the frame in which a screen changes is drawn as the one before it, and a frame of a moment in
// between is asked for again.
template <typename Shows>
testsupport::SavedFrame FrameShowing(ChildProgram& game, const std::string& prefix, int screen, Shows shows)
{
    testsupport::SavedFrame frame;
    const double deadline = testsupport::MonotonicSeconds() + kStartSeconds;
    bool seen = false;
    for (int capture = 1; testsupport::MonotonicSeconds() < deadline; ++capture) {
        const std::string path = prefix + std::to_string(capture) + ".png";
        EXPECT_TRUE(game.Signal(SIGUSR1));
        if (!game.WaitForOutput(": wrote " + path + "\n", 60.0)) break;
        const bool showed =
            game.Out().find("[capture] screen " + std::to_string(screen) + ": wrote " + path + "\n") != std::string::npos;
        if (showed && seen) {
            EXPECT_TRUE(frame.Load(path)) << path;
            if (shows(frame)) return frame;
        }
        seen = showed;
    }
    ADD_FAILURE() << "no frame showed screen " << screen << " as it must\n" << game.Out();
    return frame;
}

// The installer a game waits for is killed outright (SIGKILL, or the machine stopping) while it puts
// the new build together: its lock is free, and nobody starts the game. The waiting game mends what
// it left at once and starts as a fresh start would, with no signal blocked. An update is still
// needed, so its first screen is the update screen, which never leads to the title: it says there
// what happened.
TEST(InstallStart, AGameWaitingForAnInstallerThatWasKilledMendsAndStarts)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    testsupport::TempFolder folder;
    const std::string install = folder.Path() + "/Zell War";
    MakeInstallation(install);
    testsupport::AccountService service;
    testsupport::AccountDouble updates;
    testsupport::AddServiceRoutes(updates, service);
    ASSERT_TRUE(updates.Start());
    service.PublishBuild(net::kBuildNumber + 1, "Zell-War.zip", 1000);
    testsupport::WriteTextFile(folder.Path() + "/config.txt", "account_host = 127.0.0.1\naccount_port = " +
                                                                  std::to_string(updates.Port()) +
                                                                  "\naccount_key = " + updates.Pin() + "\n");
    const std::string framePrefix = folder.Path() + "/frame";
    std::vector<std::string> environment = GameEnvironment();
    environment.push_back("LOCALAPPDATA=" + folder.Path() + "/data");
    environment.push_back("ZW_CAPTURE_ON_SIGNAL=" + framePrefix);
    const std::string starts = folder.Path() + "/starts.txt";
    environment.push_back("ZW_START_SIGNALS=" + starts);
    // The installer at work: the new build half put together, its lock held, and saying in it that
    // it has not finished.
    testsupport::WriteTextFile(install + ".incoming/zellwar", "the new build, half copied");
    const int lock = open((install + ".lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    ASSERT_EQ(write(lock, "installing\n", 11), 11);

    ChildProgram game;
    // Whatever left SIGPIPE blocked in the waiting game (here its launcher), the game it starts again
    // starts with nothing blocked.
    game.blockedAtStart = {SIGPIPE};
    ASSERT_TRUE(game.Launch(install + "/zellwar", {"--size", "1280x720", "--seconds", "600"}, environment,
                            folder.Path()));
    ASSERT_TRUE(game.WaitForOutput("is being installed; this game waits for the installer\n", kStartSeconds))
        << game.Out() << game.Err();
    EXPECT_EQ(BlockedSignals(game.Pid()), "0000000000001000");
    // The installer is killed: its lock goes with it.
    close(lock);

    EXPECT_TRUE(game.WaitForOutput("WASD move", kStartSeconds * 2)) << game.Out() << game.Err();
    const std::string out = game.Out();
    EXPECT_THAT(out, HasSubstr("[updater] the installer of " + install +
                               " stopped before it finished; this game mends what it left and starts\n"));
    EXPECT_THAT(out, HasSubstr("[updater] removed " + install + ".incoming, left by an installer that was stopped\n"));
    EXPECT_THAT(out, HasSubstr("[updater] An installer stopped before it finished an update; the game mended " +
                               install + " and started from there.\n"));
    EXPECT_THAT(out, Not(HasSubstr("the installer is done")));
    EXPECT_FALSE(fs::exists(install + ".incoming"));
    // The game started again is the same process, started with nothing blocked or ignored (what a
    // library blocks in its main thread afterwards, an audio server's client say, is not the start's).
    const std::string started = testsupport::ReadTextFile(starts);
    const size_t firstEnd = started.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << started;
    EXPECT_THAT(started.substr(0, firstEnd), HasSubstr("SigBlk:\t0000000000001000 ")) << "the waiting game's start";
    const std::string again = started.substr(firstEnd + 1);
    ASSERT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << started;
    EXPECT_EQ(testsupport::SignalReportProblem(again), "") << again;

    ASSERT_TRUE(game.WaitForOutput("[updater] the service offers build " + std::to_string(net::kBuildNumber + 1),
                                   kStartSeconds))
        << game.Out();
    // The notice's box near the window's foot (its top 72 pixels above the foot, raised by a line
    // for each line of a long sentence), filled dark red.
    const auto boxFill = [](int r, int g, int b) { return r > 40 && r < 80 && g < 40 && b < 40; };
    const auto showsTheBox = [&](const testsupport::SavedFrame& frame) {
        return frame.Share(240, 676, 1040, 686, boxFill) > 0.5;
    };
    const testsupport::SavedFrame update = FrameShowing(game, framePrefix, 0, showsTheBox);
    EXPECT_GT(update.Share(240, 676, 1040, 686, boxFill), 0.5);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kStartSeconds), 0) << game.Out() << game.Err();
}

TEST(InstallStart, AStartFromAStrandedOldBuildPutsItBackAndStartsFromThere)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    testsupport::TempFolder folder;
    const std::string install = folder.Path() + "/Zell War";
    MakeInstallation(install + ".previous");
    const std::string frame = folder.Path() + "/title.png";

    ChildProgram game;
    ASSERT_TRUE(game.Launch(install + ".previous/zellwar",
                            {"--size", "1280x720", "--seconds", "600", "--capture", frame, "--frames", "20"},
                            GameEnvironment(), folder.Path()));
    EXPECT_EQ(game.WaitForExit(kStartSeconds * 2), 0) << game.Out() << game.Err();
    const std::string out = game.Out();
    EXPECT_THAT(out, HasSubstr("[updater] the old build was put back at " + install + "; starting again from there\n"));
    // Everything the game loaded came from the restored folder.
    EXPECT_THAT(out, HasSubstr("[paths] assets  " + install + "/assets\n"));
    EXPECT_THAT(out, Not(HasSubstr("[paths] assets  " + install + ".previous")));
    EXPECT_THAT(out, HasSubstr("[updater] The game was started from " + install +
                               ".previous, the old build an installer had left aside; it was put back at " + install +
                               " and started from there.\n"));
    EXPECT_THAT(out, HasSubstr("[capture] wrote " + frame));
    EXPECT_TRUE(fs::exists(install + "/zellwar"));
    EXPECT_FALSE(fs::exists(install + ".previous"));
}

}  // namespace installstarttest
