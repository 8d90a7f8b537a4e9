// The game window as a player runs it: hosting a match from the command line, joining a server
// that already holds the port, the keys that leave, and start-up without its data. Each window
// opens on the test's display (CI gives it a virtual one) and every sound goes to OpenAL Soft's
// null output.
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "game/match_options.h"
#include "game/tuning.h"
#include "support/child_program.h"
#include "support/game_window.h"
#include "support/saved_frame.h"
#include "support/temp_folder.h"
#include "support/x_hand.h"
#include "ui/ui_context.h"

namespace windowedclienttest {

using testing::HasSubstr;
using testing::Not;
using testsupport::ChildProgram;
using testsupport::ClickAt;
using testsupport::GameWindowTitle;
using testsupport::HaveDisplay;
using testsupport::MonotonicSeconds;
using testsupport::PressKey;
using testsupport::SavedFrame;

constexpr double kStartSeconds = 120.0;  // generous: sanitizer builds start slowly
// The game's own stop (--seconds counts from its start, loading included), a guard only: every
// test ends its game itself once it has seen what it waits for, or the game ends on its cue.
const std::string kGuardSeconds = "600";
// A game that saves a frame on its cue and closes: its start, and room for the way to the cue on a
// machine that draws a frame or two a second.
constexpr double kCueSeconds = kStartSeconds + 180.0;
// Two bots on a machine that draws a frame or two a second find a player who stands in their way
// and shoot him within a minute; four times that.
constexpr double kMeetSeconds = 240.0;

std::string ProgramPath()
{
    return JoinPath(ExeDir(), "zellwar");
}

// The client's test build: the same game, which also reads the ZW_* variables that save frames on
// cue and aim for the player.
std::string TestBuildPath()
{
    return JoinPath(ExeDir(), "zellwar_with_test_hooks");
}

// Two rasteriser threads leave the other cores to the in-process server and the tests beside the
// window. The GL driver keeps allocations until its display closes and is unloaded before the
// leak check of a sanitizer build runs, so its leaks are nameless there and cannot be told from
// ours: that check is left to the suites that keep the driver loaded.
const std::vector<std::string> kWindowEnvironment = {"LP_NUM_THREADS=2",
                                                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};

// Asks for frames until one shows `screen`; false when none did within the time.
bool ReachesScreen(ChildProgram& game, const std::string& prefix, int& frames, int screen, double seconds);

#define SKIP_WITHOUT_DISPLAY()                                             \
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window"

TEST(WindowedClient, HostsAMatchWithBotsPlaysItAndStopsItsServer)
{
    SKIP_WITHOUT_DISPLAY();
    ChildProgram client;
    ASSERT_TRUE(client.Launch(ProgramPath(), {"--autohost", "--add-bots", "3", "--demo", "--profile", "--seconds",
                                              kGuardSeconds, "--size", "640x360"}, kWindowEnvironment));
    ASSERT_TRUE(client.WaitForOutput(" started with 4 players ", kStartSeconds)) << client.Out() << client.Err();
    // The joined title, refreshed twice a second while the match runs.
    std::string title;
    const double deadline = MonotonicSeconds() + 60.0;
    while (MonotonicSeconds() < deadline && title.find("| online | 4 players |") == std::string::npos) {
        title = GameWindowTitle();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    EXPECT_THAT(title, HasSubstr("| online | 4 players |"));
    // The profile's report of a second of the match, with the level drawn; then the game is stopped
    // as a closed window stops it.
    EXPECT_TRUE(client.WaitForOutput("  level: ", 60.0)) << client.Out();
    ASSERT_TRUE(client.Signal(SIGTERM));
    // An exit code of 0 also says the in-process server's thread was stopped and joined: a thread
    // still running at exit ends the program abnormally.
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();

    const std::string& out = client.Out();
    for (const char* line : {"GL 4.", "[armor] BLUE     models/characters/character_blue.glb, 100 hp",
                             "[accessories] ", "[weapon] M4 ", "[grenade] ", "[hit] 15 hitboxes from ",
                             "  WASD move | Space jump | Shift sprint | Ctrl crouch\n",
                             "  RMB aim   | 1 unarmed  | 2 primary | 3 secondary | Q swap\n",
                             "  Esc releases the mouse, click to recapture\n", "[client] connected as player 0\n",
                             "[frame] ", " fps, ", "  level: ", "[menuart] loaded 8 layers, ",
                             "[portraits] character: 5 of 5 named across 5 rows\n", "[portraits] weapon: ",
                             "[portraits] power: 5 of 5 named", "[portraits] stat: ", " icon(s) baked\n"}) {
        EXPECT_THAT(out, HasSubstr(line));
    }
    EXPECT_THAT(client.Err(), Not(HasSubstr("[GL] type=")));
    // Mesa's rasteriser on the CPU gives up multisampling to keep its frame rate.
    if (out.find("llvmpipe") != std::string::npos) {
        EXPECT_THAT(out, HasSubstr("; drawing without multisampling\n"));
    }
}

TEST(WindowedClient, HostingJoinsTheServerThatHoldsThePort)
{
    SKIP_WITHOUT_DISPLAY();
    ChildProgram server;
    ASSERT_TRUE(server.Launch(ProgramPath(), {"--server", "--seconds", kGuardSeconds}));
    ASSERT_TRUE(server.WaitForOutput("[server] listening on port ", kStartSeconds)) << server.Out() << server.Err();

    ChildProgram client;
    ASSERT_TRUE(client.Launch(ProgramPath(), {"--autohost", "--add-bots", "1", "--demo", "--seconds", kGuardSeconds,
                                              "--size", "640x360"}, kWindowEnvironment));
    EXPECT_TRUE(client.WaitForOutput("[client] connected as player 0\n", kStartSeconds)) << client.Out() << client.Err();
    EXPECT_TRUE(server.WaitForOutput(" started with 2 players ", 60.0)) << server.Out();
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();
    EXPECT_THAT(client.Out(), HasSubstr("[client] port 27015 already in use, joining the local server\n"));
    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitForExit(60.0), 0);
}

// A stop signal ends the client as closing its window does: the server hears the player leave
// (rather than dropping it after its time-out) and the client exits with 0.
TEST(WindowedClient, SigtermLeavesTheServerAndExitsAsAClosedWindowDoes)
{
    SKIP_WITHOUT_DISPLAY();
    ChildProgram server;
    ASSERT_TRUE(server.Launch(ProgramPath(), {"--server", "--seconds", kGuardSeconds}));
    ASSERT_TRUE(server.WaitForOutput("[server] listening on port ", kStartSeconds)) << server.Out() << server.Err();

    ChildProgram client;
    ASSERT_TRUE(client.Launch(ProgramPath(), {"--connect", "127.0.0.1", "--size", "640x360", "--seconds", kGuardSeconds},
                              kWindowEnvironment));
    ASSERT_TRUE(client.WaitForOutput("[client] connected as player 0\n", kStartSeconds)) << client.Out() << client.Err();
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();
    EXPECT_THAT(client.Out(), HasSubstr("[client] stop signal received; closing\n"));
    EXPECT_TRUE(server.WaitForOutput("[server] client 0 disconnected (client left)\n", 20.0)) << server.Out();
    EXPECT_THAT(server.Out(), Not(HasSubstr("(timeout)")));
    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitForExit(60.0), 0);
}

TEST(WindowedClient, EscapeClosesTheTitleAndTakesTwoPressesToLeaveAMatch)
{
    SKIP_WITHOUT_DISPLAY();
    {
        // The key once the title is drawn (the test build saves a frame on SIGUSR1 and says which
        // screen it shows).
        testsupport::TempFolder folder;
        const std::string prefix = (std::filesystem::path(folder.Path()) / "title").string();
        ChildProgram title;
        ASSERT_TRUE(title.Launch(TestBuildPath(), {"--size", "640x360", "--seconds", kGuardSeconds},
                                 {kWindowEnvironment[0], kWindowEnvironment[1], "ZW_CAPTURE_ON_SIGNAL=" + prefix}));
        ASSERT_TRUE(title.WaitForOutput("click to recapture\n", kStartSeconds)) << title.Out() << title.Err();
        int frames = 0;
        ASSERT_TRUE(ReachesScreen(title, prefix, frames, 1, 60.0)) << title.Out();
        ASSERT_TRUE(PressKey("Escape"));
        // Closed by the key, long before the game's own stop.
        const double start = MonotonicSeconds();
        EXPECT_EQ(title.WaitForExit(120.0), 0) << title.Out() << title.Err();
        EXPECT_LT(MonotonicSeconds() - start, 120.0);
    }
    // The test build reports the upgrades panel opening and closing, so each key is pressed once the
    // game has taken the one before, however slowly its frames come.
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_PRINT_UPGRADES=1");
    ChildProgram match;
    ASSERT_TRUE(match.Launch(TestBuildPath(), {"--autohost", "--add-bots", "1", "--demo", "--size", "640x360",
                                               "--seconds", kGuardSeconds}, environment));
    ASSERT_TRUE(match.WaitForOutput(" started with 2 players ", kStartSeconds)) << match.Out() << match.Err();
    // With the upgrades panel open (F), Escape closes the panel and the match goes on.
    ASSERT_TRUE(match.WaitForOutput("[upgrades] the panel is closed\n", 60.0)) << match.Out();
    ASSERT_TRUE(PressKey("f"));
    ASSERT_TRUE(match.WaitForOutput("[upgrades] the panel is open\n", 60.0)) << match.Out();
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(match.WaitForOutput("[upgrades] the panel is closed\n", 60.0, 2)) << match.Out();
    EXPECT_FALSE(match.WaitForOutput("[server] room 1 closed", 3.0)) << match.Out();
    // The next press only frees the mouse: the room stays.
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_FALSE(match.WaitForOutput("[server] room 1 closed", 3.0)) << match.Out();
    // The second leaves it, and the room, left with its bot alone, closes.
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(match.WaitForOutput("[server] room 1 closed (empty, 1 bot(s) removed)", 60.0)) << match.Out();
    // --autohost has done its part: leaving reaches the room list, and no new room is made.
    EXPECT_FALSE(match.WaitForOutput("[server] client 0 created room 2", 5.0)) << match.Out();
    match.Signal(SIGTERM);
}

// At a few frames a second each frame holds several keys: the Enter that opens the chat with the
// first letters of the line, the Enter that sends it with the keys after it. Typed fast into the
// window of a match with fifteen bots (about 4 frames a second without a GPU), every line reaches
// the server exactly as typed: those with F (the upgrades key) first or second, and those followed
// at once by W A S D.
TEST(WindowedClient, ChatLinesTypedFastOnSlowFramesReachTheServerAsTyped)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_PRINT_UPGRADES=1");
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--autohost", "--add-bots", "15", "--size", "1280x720", "--seconds",
                                                kGuardSeconds}, environment));
    ASSERT_TRUE(client.WaitForOutput(" started with 16 players ", kStartSeconds)) << client.Out() << client.Err();
    ASSERT_TRUE(client.WaitForOutput("[upgrades] the panel is closed\n", 60.0)) << client.Out();
    struct Line {
        const char* text;
        int letterGapMs;
        const char* keysAfter;  // struck at the same pace right after the Enter that sends the line
    };
    // Three lines: the server's chat allowance holds three at once, however fast they come.
    const Line lines[] = {{"fifty ms apart", 50, ""}, {"line1", 30, "w a s d"}, {"after lunch", 40, "w a s d"}};
    for (const Line& line : lines) {
        const std::string gap = std::to_string(line.letterGapMs);
        // One `key` command for all of it: xdotool's `type` would take the rest as its text.
        std::string commands = "key --delay " + gap + " Return";
        for (const char* c = line.text; *c != '\0'; ++c) {
            commands += *c == ' ' ? std::string(" space") : std::string(" ") + *c;
        }
        commands += std::string(" Return ") + line.keysAfter;
        std::printf("[test] typing \"%s\" at %s ms a key; the window says: %s\n", line.text, gap.c_str(),
                    GameWindowTitle().c_str());
        ASSERT_TRUE(testsupport::TypeIn(commands));
        EXPECT_TRUE(client.WaitForOutput(std::string("[chat] GUEST: ") + line.text + "\n", 60.0)) << client.Out();
    }
    // F typed into the chat is a letter of the line, never the upgrades key.
    EXPECT_THAT(client.Out(), Not(HasSubstr("[upgrades] the panel is open")));
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();
}

// From the title to a match by the mouse alone: MULTIPLAYER hosts a server here and joins it,
// CREATE ROOM opens a room, and its host's START MATCH starts it. At 1280 x 720 the three buttons'
// centres are (640, 343) on the title, (640, 309) in the empty room list and (508, 648) in the room.
TEST(WindowedClient, TheMenusTakeAPlayerFromTheTitleIntoAMatch)
{
    SKIP_WITHOUT_DISPLAY();
    // The test build says which room screen it drew, so that each click waits for the screen it is for.
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_PRINT_ROOM=1");
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--size", "1280x720", "--seconds", kGuardSeconds}, environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    ASSERT_TRUE(ClickAt(640, 343));
    ASSERT_TRUE(client.WaitForOutput("[client] connected as player 0\n", kStartSeconds)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[room] the room list\n", kStartSeconds)) << client.Out();
    ASSERT_TRUE(ClickAt(640, 309));
    ASSERT_TRUE(client.WaitForOutput("[server] client 0 created room 1 ", 60.0)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[room] room 1 on the ROOM page, lives 3\n", 60.0)) << client.Out();
    ASSERT_TRUE(ClickAt(508, 648));
    EXPECT_TRUE(client.WaitForOutput("[server] room 1 started with 1 players ", 60.0)) << client.Out();
    client.Signal(SIGTERM);
}

TEST(WindowedClient, StartUpWithoutTheCharacterRigEndsWithItsLine)
{
    SKIP_WITHOUT_DISPLAY();
    const std::string program = ProgramPath();
    testsupport::TempFolder folder;
    const std::filesystem::path root = folder.Path();
    const std::string copy = (root / "zellwar").string();
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(program, copy, error)) << error.message();
    std::filesystem::copy(JoinPath(ExeDir(), "shaders"), root / "shaders", std::filesystem::copy_options::recursive,
                          error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy(AssetsDir(), root / "assets", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::string rig = tune::Tuning{}.Armor(0).model;
    ASSERT_TRUE(std::filesystem::remove(root / "assets" / rig, error)) << error.message();

    ChildProgram client;
    ASSERT_TRUE(client.Launch(copy, {"--size", "320x180", "--seconds", "20"}, kWindowEnvironment));
    EXPECT_EQ(client.WaitForExit(kStartSeconds), 1) << client.Out() << client.Err();
    EXPECT_THAT(client.Err(), HasSubstr("[armor] BLUE: no model at " + rig + "\n"));
    EXPECT_THAT(client.Err(), HasSubstr("failed to load " + rig + "\n"));
    EXPECT_THAT(client.Out(), Not(HasSubstr("WASD move")));
}


// A capture that cannot be written is a failure, said and reported in the exit code; the window
// still closes on its frame.
TEST(WindowedClient, ACaptureThatCannotBeWrittenExitsWithOne)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string path = (std::filesystem::path(folder.Path()) / "no_such_folder" / "frame.png").string();
    ChildProgram client;
    ASSERT_TRUE(client.Launch(ProgramPath(), {"--size", "1280x720", "--capture", path, "--frames", "2", "--seconds",
                                              kGuardSeconds}, kWindowEnvironment));
    EXPECT_EQ(client.WaitForExit(kStartSeconds), 1) << client.Out() << client.Err();
    EXPECT_THAT(client.Err(), HasSubstr("[capture] failed to write " + path + ": No such file or directory\n"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A saved frame, read back as RGB.

// The captures count the match's frames alone (a hook of the game for tests), so the 30th frame of
// the match is saved however long the way into it took, and early enough that the player still
// stands where it spawned.
const std::vector<std::string> kMatchCaptureEnvironment = {kWindowEnvironment[0], kWindowEnvironment[1],
                                                           "ZW_CAPTURE_IN_MATCH=1"};

TEST(WindowedClient, CapturesShowTheMatchFromBehindThePlayerAndTheGreyboxWithoutItsMap)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string frame = (std::filesystem::path(folder.Path()) / "match.png").string();
    {
        ChildProgram client;
        ASSERT_TRUE(client.Launch(TestBuildPath(),
                                  {"--autohost", "--add-bots", "3", "--autohost-delay", "1", "--map", "1", "--demo",
                                   "--size", "640x360", "--capture", frame, "--frames", "30", "--seconds", kGuardSeconds},
                                  kMatchCaptureEnvironment));
        EXPECT_EQ(client.WaitForExit(kCueSeconds), 0) << client.Out() << client.Err();
        // Asked for less than the smallest window, the game opens that and says so.
        EXPECT_THAT(client.Out(), HasSubstr("[window] --size 640x360: width 640 raised to 1280 (the smallest "
                                            "window), height 360 raised to 720 (the smallest window); opening "
                                            "1280x720\n"));
        EXPECT_THAT(client.Out(), HasSubstr("[capture] wrote " + frame + " (1280x720)\n"));
        EXPECT_THAT(client.Out(), HasSubstr(" started with 4 players on 'MESA'"));
    }
    SavedFrame match;
    ASSERT_TRUE(match.Load(frame));
    ASSERT_EQ(match.width, 1280);
    // The map's sky covers the top band wherever no wall rises into it: none of the cleared
    // background shows there. The band's left third, clear of the HUD's panels, is read.
    const tune::Tuning defaults;
    const float* clear = defaults.renderer.clearColour;
    const auto near = [](int value, float linear) {
        const int stored = int(std::lround(255.0 * linear));
        const int encoded = int(std::lround(255.0 * std::pow(double(linear), 1.0 / 2.2)));
        return std::abs(value - stored) < 10 || std::abs(value - encoded) < 10;
    };
    EXPECT_EQ(match.ShareOfFraction(0.0, 0.0, 0.35, 0.08, [&](int r, int g, int b) {
        return near(r, clear[0]) && near(g, clear[1]) && near(b, clear[2]);
    }), 0.0);
    EXPECT_GT(match.ShareOfFraction(0.0, 0.0, 0.35, 0.08, [](int r, int g, int b) { return r + g + b > 150; }), 0.3);
    // The player, in blue armour (dark under this sky), in the lower middle, the camera over its
    // shoulder; the desert around is red and orange.
    EXPECT_GT(match.ShareOfFraction(0.15, 0.4, 0.65, 1.0, [](int r, int g, int b) { return b > r + 15 && b > g + 8; }), 0.02);
    // The green crosshair at the centre: it keeps its size in pixels, so the box is the 38 x 36
    // pixels round the centre it was when this frame was 640 x 360.
    EXPECT_GT(match.ShareOfFraction(0.485, 0.475, 0.515, 0.525, [](int r, int g, int b) { return g > r + 60 && g > b + 60; }), 0.02);

    // The same match without its map file: the greybox under its debug overlay.
    const std::filesystem::path root = folder.Path();
    std::error_code error;
    std::filesystem::copy_file(TestBuildPath(), root / "zellwar", error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy(JoinPath(ExeDir(), "shaders"), root / "shaders", std::filesystem::copy_options::recursive,
                          error);
    std::filesystem::copy(AssetsDir(), root / "assets", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const MapInfo& mesa = GetMapInfo(1);
    ASSERT_TRUE(std::filesystem::remove(root / "assets" / mesa.mapFile, error));
    const std::string greyFrame = (root / "greybox.png").string();
    {
        ChildProgram client;
        ASSERT_TRUE(client.Launch((root / "zellwar").string(),
                                  {"--autohost", "--add-bots", "1", "--map", "1", "--demo", "--size", "640x360",
                                   "--capture", greyFrame, "--frames", "30", "--seconds", kGuardSeconds},
                                  kMatchCaptureEnvironment));
        EXPECT_EQ(client.WaitForExit(kCueSeconds), 0) << client.Out() << client.Err();
        EXPECT_THAT(client.Err(), HasSubstr("[map] falling back to the greybox test level\n"));
    }
    SavedFrame greybox;
    ASSERT_TRUE(greybox.Load(greyFrame));
    // Grey surfaces: most of the frame has no colour of its own, unlike the desert it replaces.
    const auto grey = [](int r, int g, int b) { return std::abs(r - g) < 24 && std::abs(g - b) < 24; };
    EXPECT_GT(greybox.ShareOfFraction(0.0, 0.0, 1.0, 1.0, grey), 0.4);
    EXPECT_LT(match.ShareOfFraction(0.0, 0.0, 1.0, 1.0, grey), greybox.ShareOfFraction(0.0, 0.0, 1.0, 1.0, grey));
}

// The HUD over the 10th frame of a match at 1280 x 720 (still under spawn protection, the power
// not used yet however slow the build), and with Tab held from the start the scoreboard over it.
// Where each element stands follows from the window's size: the health bar at (112, 682), the
// rounds ending at x 1176 on the ammunition panel's line at y 68, the power slot's box from
// (604, 624), the coin at (563, 19) on the metal panel.
TEST(WindowedClient, TheHudShowsHealthRoundsPowerAndMetalAndTabTheScoreboard)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const auto capture = [&](const std::string& name, bool holdTab) {
        const std::string frame = (std::filesystem::path(folder.Path()) / name).string();
        ChildProgram client;
        EXPECT_TRUE(client.Launch(TestBuildPath(),
                                  {"--autohost", "--add-bots", "3", "--autohost-delay", "1", "--map", "1", "--demo",
                                   "--size", "1280x720", "--capture", frame, "--frames", "10", "--seconds",
                                   kGuardSeconds},
                                  kMatchCaptureEnvironment));
        if (holdTab) {
            EXPECT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out();
            EXPECT_EQ(std::system("xdotool search --sync --limit 1 --name '^Zell War' windowfocus --sync keydown Tab"
                                  " >/dev/null 2>&1"),
                      0);
        }
        EXPECT_EQ(client.WaitForExit(kCueSeconds), 0) << client.Out() << client.Err();
        if (holdTab) std::system("xdotool keyup Tab >/dev/null 2>&1");
        SavedFrame picture;
        EXPECT_TRUE(picture.Load(frame)) << client.Out();
        return picture;
    };
    const SavedFrame hud = capture("hud.png", false);
    ASSERT_EQ(hud.width, 1280);
    ASSERT_EQ(hud.height, 720);
    const auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    // Full health at the start: a green bar.
    EXPECT_GT(hud.Share(114, 683, 300, 687, green), 0.9);
    // The rounds, right of the weapon's picture: white, amber or red as the magazine empties (a slow
    // build's thirty frames can fire most of it).
    EXPECT_GT(hud.Share(1080, 68, 1180, 96, [](int r, int g, int b) { return r > 200 && r + g + b > 350; }), 0.05);
    // The grenade ready: the power slot's box outlined green.
    EXPECT_GT(hud.Share(606, 624, 674, 626, green), 0.9);
    // The coin of the metal panel (metal is on by default).
    EXPECT_GT(hud.Share(563, 19, 593, 49, [](int r, int g, int b) { return r > 170 && g > 120 && b < 110; }), 0.2);
    // The crosshair.
    EXPECT_GT(hud.Share(624, 344, 656, 376, green), 0.02);

    // With Tab held the scoreboard's dark panel and rows cover the upper middle of the desert.
    const SavedFrame board = capture("scoreboard.png", true);
    const auto dark = [](int r, int g, int b) { return std::max({r, g, b}) < 110; };
    EXPECT_GT(board.Share(360, 210, 920, 340, dark), 0.6);
    EXPECT_LT(hud.Share(360, 210, 920, 340, dark), board.Share(360, 210, 920, 340, dark));
}

// The loadout screen at 1600 x 900: its panel from x 992 holds the PRIMARY tab's grid of four
// columns of 120.5 x 104 cells, 130.5 and 114 apart, from (1016, 236); the first cell is the
// chosen M4. The preview character stands left of the panel, in its blue armour, with the hat.
TEST(WindowedClient, TheLoadoutScreenShowsTheWeaponsAndThePreviewCharacter)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string frame = (std::filesystem::path(folder.Path()) / "loadout.png").string();
    ChildProgram client;
    ASSERT_TRUE(client.Launch(ProgramPath(), {"--loadout", "--hat", "top_hat", "--size", "1600x900", "--capture",
                                              frame, "--frames", "20", "--seconds", kGuardSeconds},
                              kWindowEnvironment));
    EXPECT_EQ(client.WaitForExit(kCueSeconds), 0) << client.Out() << client.Err();
    EXPECT_THAT(client.Out() + client.Err(), Not(HasSubstr("no such accessory")));
    SavedFrame picture;
    ASSERT_TRUE(picture.Load(frame));
    ASSERT_EQ(picture.width, 1600);
    // The chosen cell's green frame.
    EXPECT_GT(picture.Share(1020, 236, 1130, 238, [](int r, int g, int b) { return g > r + 60 && g > b + 60; }), 0.9);
    // A weapon's picture in each of the other eight cells: pixels unlike the cell's own fill.
    const auto picturePixel = [](int r, int g, int b) {
        return std::abs(r - 44) + std::abs(g - 50) + std::abs(b - 64) > 40;
    };
    for (int i = 1; i < 9; ++i) {
        const double x = 1016.0 + (i % 4) * 130.5;
        const double y = 236.0 + (i / 4) * 114.0;
        EXPECT_GT(picture.Share(x + 17, y, x + 103, y + 86, picturePixel), 0.05) << "cell " << i;
    }
    // The preview character: its blue armour left of the panel.
    EXPECT_GT(picture.Share(500, 100, 980, 800, [](int r, int g, int b) { return b > r + 60 && b > g + 30; }), 0.1);
}

// A room set up by the mouse alone at 1280 x 720: one life each on the ADVANCED page (its LIVES
// row's "<" at (819, 431), pressed twice from 3), two bots on the blue side, START MATCH. The player,
// led by the game's test hook, walks to meet the bots and stands in their sight without firing, so
// the match ends as soon as they have shot it, however slowly the frames come; blue wins, and the
// first frame after the end shows the banner ("BLUE TEAM WINS" in the blue team colour over the
// dimmed match) and DEFEAT under it.
TEST(WindowedClient, ARoomOfOneLifeSetUpByTheMouseEndsWithTheWinnersBanner)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string frame = (std::filesystem::path(folder.Path()) / "end.png").string();
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_CAPTURE_MATCH_END=" + frame);
    environment.push_back("ZW_MEET_ENEMIES=1");
    environment.push_back("ZW_PRINT_ROOM=1");
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--size", "1280x720", "--seconds", kGuardSeconds}, environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    // Each click waits for a frame that shows what the one before it did.
    const auto press = [&client](int x, int y, const std::string& shown, int occurrence = 1) {
        return ClickAt(x, y) && client.WaitForOutput(shown, kStartSeconds, occurrence);
    };
    ASSERT_TRUE(press(640, 343, "[room] the room list\n")) << client.Out();  // MULTIPLAYER
    ASSERT_TRUE(press(640, 309, "[room] room 1 on the ROOM page, lives 3\n")) << client.Out();  // CREATE ROOM
    ASSERT_TRUE(press(740, 125, "[room] room 1 on the ADVANCED page, lives 3\n")) << client.Out();
    ASSERT_TRUE(press(819, 431, "[room] room 1 on the ADVANCED page, lives 2\n")) << client.Out();  // LIVES <
    ASSERT_TRUE(press(819, 431, "[room] room 1 on the ADVANCED page, lives 1\n")) << client.Out();
    ASSERT_TRUE(press(540, 125, "[room] room 1 on the ROOM page, lives 1\n")) << client.Out();  // where ADVANCED was
    ASSERT_TRUE(press(923, 413, " added to room 1 on blue\n")) << client.Out();  // + BOT on blue
    ASSERT_TRUE(press(923, 413, " added to room 1 on blue\n", 2)) << client.Out();
    ASSERT_TRUE(press(508, 648, "[server] room 1 started with 3 players ")) << client.Out();  // START MATCH
    // What the hook brings about: the bots find the player, hit him, and with his one life the
    // match is theirs.
    ASSERT_TRUE(client.WaitForOutput("[aim] first hit taken: ", kMeetSeconds)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("(RED, 0 lives left)\n", kMeetSeconds)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[server] room 1: BLUE wins\n", 60.0)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[capture] the match's end\n", 60.0)) << client.Out();
    client.Signal(SIGTERM);

    SavedFrame end;
    ASSERT_TRUE(end.Load(frame));
    // The banner's blue words centred near the top, under the metal panel and above the scoreboard:
    // "BLUE TEAM WINS" at scale 3.
    const auto blue = [](int r, int g, int b) { return b > 180 && b > r + 80 && g > r; };
    EXPECT_GT(end.ShareOfFraction(0.37, 0.145, 0.63, 0.175, blue), 0.05);
    // DEFEAT in red under it.
    const auto red = [](int r, int g, int b) { return r > 150 && r > g + 60 && r > b + 60; };
    EXPECT_GT(end.ShareOfFraction(0.465, 0.195, 0.535, 0.214, red), 0.05);
}

// A fill of the interface (0xAABBGGRR, sRGB bytes) blended in linear light over whatever lies behind
// it: each channel of every pixel lies between the fill over black and the fill over white.
std::function<bool(int, int, int)> OverAnyWorld(uint32_t fill)
{
    const auto linear = [](double byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto encoded = [](double c) {
        return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
    };
    const double alpha = double(fill >> 24) / 255.0;
    std::array<double, 3> low{};
    std::array<double, 3> high{};
    for (int channel = 0; channel < 3; ++channel) {
        const double own = alpha * linear(double((fill >> (8 * channel)) & 0xffu));
        low[size_t(channel)] = encoded(own) - 4.0;
        high[size_t(channel)] = encoded(own + (1.0 - alpha)) + 4.0;
    }
    return [low, high](int r, int g, int b) {
        const int rgb[3] = {r, g, b};
        for (size_t channel = 0; channel < 3; ++channel) {
            if (rgb[channel] < low[channel] || rgb[channel] > high[channel]) return false;
        }
        return true;
    };
}

// The shop's demonstration vault with one omega item bought at once, a second after it landed: the
// room in its green frame on the left, the shop panel with its BUY buttons on the right, the item
// counted and its purple beam still over it on the floor.
TEST(WindowedClient, TheShopShowsTheVaultWithItsPanelAndAnItemThatArrived)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string frame = (std::filesystem::path(folder.Path()) / "vault.png").string();
    ChildProgram client;
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_CAPTURE_VAULT_LANDING=" + frame);
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--shop-buy", "3", "--size", "1280x720", "--seconds", kGuardSeconds},
                              environment));
    EXPECT_EQ(client.WaitForExit(kCueSeconds), 0) << client.Out() << client.Err();
    EXPECT_THAT(client.Out(), HasSubstr("[capture] a vault item at rest"));
    SavedFrame picture;
    ASSERT_TRUE(picture.Load(frame));
    ASSERT_EQ(picture.width, 1280);
    const auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 40; };
    EXPECT_GT(picture.Share(22, 100, 24, 600, green), 0.9) << "the room's frame";
    EXPECT_GT(picture.Share(1090, 258, 1218, 298, green), 0.5) << "the first offer's BUY button";
    // The panel's see-through slate fill, with the title's world moving behind it: where that world
    // has got to depends on the frame rate, so each pixel is read for what the fill makes of any world.
    EXPECT_GT(picture.Share(900, 560, 1200, 620, OverAnyWorld(ui::kPanelFill)), 0.9) << "the panel's slate fill";
    // The mystery hat is a top hat or a halo, wherever it lands; its omega beam stands on the floor
    // over it, and the room's header counts it.
    const auto purple = [](int r, int g, int b) { return b > g + 40 && r > g + 20; };
    EXPECT_GT(picture.Share(40, 230, 780, 330, purple), 0.003) << "the omega item's beam down to the floor";
    EXPECT_GT(picture.Share(660, 35, 790, 55, [](int r, int g, int b) { return std::min({r, g, b}) > 130; }), 0.05)
        << "the item count";
}

// The screen the game draws now, as it reports it when asked for its `number`th frame by SIGUSR1
// (1 title, 5 shop); -1 when no frame came.
int ScreenShown(ChildProgram& game, const std::string& prefix, int number)
{
    const std::string wrote = ": wrote " + prefix + std::to_string(number) + ".png\n";
    if (!game.Signal(SIGUSR1) || !game.WaitForOutput(wrote, 60.0)) return -1;
    const size_t at = game.Out().find(wrote);
    const size_t screen = game.Out().rfind("screen ", at);
    return screen == std::string::npos ? -1 : std::atoi(game.Out().c_str() + screen + 7);
}

// Asks for frames until one shows `screen`; false when none did within the time.
bool ReachesScreen(ChildProgram& game, const std::string& prefix, int& frames, int screen, double seconds)
{
    const double end = MonotonicSeconds() + seconds;
    while (MonotonicSeconds() < end) {
        const int shown = ScreenShown(game, prefix, ++frames);
        if (shown == screen) return true;
        if (shown < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

// The demonstration vault opens again from the title after Escape left it, without an account:
// the classic title's SHOP (its centre at (717, 424) at 1280 x 720) is not dimmed.
TEST(WindowedClient, TheDemonstrationVaultOpensAgainFromTheTitle)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string prefix = (std::filesystem::path(folder.Path()) / "frame").string();
    ChildProgram client;
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_CAPTURE_ON_SIGNAL=" + prefix);
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--shop-demo", "--size", "1280x720", "--seconds", kGuardSeconds}, environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    int frames = 0;
    ASSERT_TRUE(ReachesScreen(client, prefix, frames, 5, 60.0)) << client.Out();
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(ReachesScreen(client, prefix, frames, 1, 30.0)) << client.Out();
    ASSERT_TRUE(ClickAt(717, 424));
    EXPECT_TRUE(ReachesScreen(client, prefix, frames, 5, 30.0)) << client.Out();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();
}

// A click on the title acts where it was made, however far the pointer went before the frame read
// it: with the frames held (a hook of the test build), LOADOUT is pressed and let go and the pointer
// moved onto QUIT, and the one frame that reads it all opens the loadout. The classic title at
// 1280 x 720: LOADOUT from (490, 403), 145 x 44; QUIT from (490, 481), 300 x 44.
TEST(WindowedClient, AClickOnTheTitleActsWhereItWasMadeThoughThePointerMovedOnInItsFrame)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string prefix = (std::filesystem::path(folder.Path()) / "frame").string();
    const std::string hold = (std::filesystem::path(folder.Path()) / "hold").string();
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_CAPTURE_ON_SIGNAL=" + prefix);
    environment.push_back("ZW_HOLD_FRAMES=" + hold);
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--size", "1280x720", "--seconds", kGuardSeconds}, environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    int frames = 0;
    ASSERT_TRUE(ReachesScreen(client, prefix, frames, 1, 60.0)) << client.Out();
    testsupport::XHand hand;
    ASSERT_TRUE(hand.Open());
    const unsigned long window = testsupport::GameWindowId();
    ASSERT_NE(window, 0ul);

    std::FILE* holding = std::fopen(hold.c_str(), "w");
    ASSERT_NE(holding, nullptr);
    std::fclose(holding);
    ASSERT_TRUE(client.WaitForOutput("[hold] frames held\n", 60.0)) << client.Out();
    hand.MoveTo(window, 562, 425);
    hand.Press();
    hand.Release();
    hand.MoveTo(window, 640, 503);
    hand.Sync();
    std::filesystem::remove(hold);
    ASSERT_TRUE(client.WaitForOutput("[hold] frames let go\n", 60.0)) << client.Out();
    hand.Close();

    EXPECT_TRUE(ReachesScreen(client, prefix, frames, 2, 60.0)) << client.Out();
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(60.0), 0) << client.Out() << client.Err();
}

// A team match at 1280 x 720 (recruit bots, three against two, with unlimited lives: the match must
// still run when a slow machine's player first meets an enemy) in which the own player is led by
// the game's test hooks: first turned to the nearest team-mate and walked near it until the frame
// with its name tag (near enough to be drawn at full strength, well inside the window) is saved;
// then turned to fire at the nearest enemy in sight, walking toward one while none is, until the
// frame of the first own hit that stands well inside the window of the frame that shows it is
// saved (on a slow machine the view may have followed a moving target past an earlier one). Once a
// level is affordable (the metal comes in while the player lives), F opens the upgrades panel and
// the HEALTH line's BUY button (its centre at (895, 265)) buys a level, which the hook reports from
// the server's word.
TEST(WindowedClient, AMatchShowsNameTagsAndTheFirstHitsNumberAndBuysALevel)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string hitFrame = (std::filesystem::path(folder.Path()) / "hit.png").string();
    const std::string tagFrame = (std::filesystem::path(folder.Path()) / "tag.png").string();
    std::vector<std::string> environment = kWindowEnvironment;
    environment.insert(environment.end(), {"ZW_AIM_AT_ENEMIES=1", "ZW_PRINT_UPGRADES=1", "ZW_AUTOHOST_LIVES=100",
                                           "ZW_CAPTURE_FIRST_HIT=" + hitFrame, "ZW_CAPTURE_NAME_TAG=" + tagFrame});
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--autohost", "--add-bots", "4", "--bot-skill", "0", "--autohost-delay",
                                              "1", "--map", "1", "--size", "1280x720", "--seconds", kGuardSeconds},
                              environment));
    ASSERT_TRUE(client.WaitForOutput("[client] connected as player ", kStartSeconds)) << client.Out() << client.Err();
    ASSERT_TRUE(client.WaitForOutput("[capture] a team-mate's name tag: ", 300.0)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[capture] first own hit: ", 300.0)) << client.Out();
    ASSERT_TRUE(client.WaitForOutput("[upgrades] a level is affordable", 300.0)) << client.Out();
    EXPECT_THAT(client.Out(), Not(HasSubstr("[upgrades] own levels ")));
    ASSERT_TRUE(PressKey("f"));
    ASSERT_TRUE(client.WaitForOutput("[upgrades] the panel is open\n", 60.0)) << client.Out();
    // The hook reports the panel in the frame that opens it, before drawing it: the click is taken in
    // a later frame, after the panel was drawn.
    ASSERT_TRUE(ClickAt(895, 265));
    EXPECT_TRUE(client.WaitForOutput("[upgrades] own levels 1 0 0 0 0\n", 60.0)) << client.Out();
    client.Signal(SIGTERM);
    const std::string out = client.Out();

    // The first hit: where it landed, and the number of its damage over that point. The frame that
    // shows it comes some frames after the shot (a slow machine draws few a second): the view has
    // followed the moving target since, and the number has risen and drifted for that long, so both
    // are read where the frame itself puts them.
    int muzzleX = 0;
    int muzzleY = 0;
    int hitX = 0;
    int hitY = 0;
    int numberX = 0;
    int numberY = 0;
    int amount = 0;
    const size_t hitLine = out.find("[capture] first own hit: ");
    ASSERT_EQ(std::sscanf(out.c_str() + hitLine,
                          "[capture] first own hit: muzzle at %d %d, hit at %d %d, its number at %d %d, %d", &muzzleX,
                          &muzzleY, &hitX, &hitY, &numberX, &numberY, &amount),
              7);
    ASSERT_GT(amount, 0);
    SavedFrame hit;
    ASSERT_TRUE(hit.Load(hitFrame));
    ASSERT_EQ(hit.width, 1280);
    // The hit is in sight, and its number stands over it: risen, never below it, and moved sideways
    // by at most its largest jitter (0.65 of 34 pixels).
    EXPECT_THAT(hitX, testing::AllOf(testing::Ge(0), testing::Lt(1280)));
    EXPECT_THAT(hitY, testing::AllOf(testing::Ge(0), testing::Lt(720)));
    EXPECT_NEAR(numberX, hitX, 23);
    EXPECT_LE(numberY, hitY + 1);
    const tune::ShotFeedbackTuning& feedback = tune::Tuning{}.shotFeedback;
    const auto shade = [](const float (&rgb)[3]) {
        return [=](int r, int g, int b) {
            return std::abs(r - int(255.0f * rgb[0])) < 24 && std::abs(g - int(255.0f * rgb[1])) < 24 &&
                   std::abs(b - int(255.0f * rgb[2])) < 24;
        };
    };
    const auto number = shade(feedback.damageNumberColour);
    const auto headshotNumber = shade(feedback.headshotNumberColour);
    const auto numberPixel = [&](int r, int g, int b) { return number(r, g, b) || headshotNumber(r, g, b); };
    // A hit on a limb may be worth one digit, a body shot two: each digit covers about a fortieth of
    // the box.
    const int digits = static_cast<int>(std::to_string(amount).size());
    EXPECT_GT(hit.Share(numberX - 40, numberY - 12, numberX + 40, numberY + 30, numberPixel), 0.025 * digits) << out;

    // The name tag: the name in its team's colour around the printed point.
    int tagX = 0;
    int tagY = 0;
    const size_t tagLine = out.find("[capture] a team-mate's name tag: ");
    const size_t at = out.find("' at ", tagLine);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + at, "' at %d %d", &tagX, &tagY), 2);
    SavedFrame tag;
    ASSERT_TRUE(tag.Load(tagFrame));
    const auto teamText = [](int r, int g, int b) {
        const bool red = std::abs(r - 0xe2) < 40 && std::abs(g - 0x56) < 30 && std::abs(b - 0x4e) < 30;
        const bool blue = std::abs(r - 0x4e) < 30 && std::abs(g - 0x94) < 30 && std::abs(b - 0xe8) < 40;
        return red || blue;
    };
    EXPECT_GT(tag.Share(tagX - 40, tagY - 8, tagX + 40, tagY + 16, teamText), 0.03) << out;
}

// The loadout screen at 1600 x 900 after a click on its ARMOUR tab (the third of five 96-wide tabs
// from x 1016, 104 apart, at y 182 to 218): the five suits' portraits in the grid's cells from
// (1016, 236), four in the first row and one in the second, the chosen first suit framed in green.
TEST(WindowedClient, TheLoadoutScreensArmourTabShowsTheSuitsPortraits)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const std::string frame = (std::filesystem::path(folder.Path()) / "armour.png").string();
    const std::string prefix = (std::filesystem::path(folder.Path()) / "shown").string();
    std::vector<std::string> environment = kWindowEnvironment;
    environment.push_back("ZW_CAPTURE_AFTER_CLICK=1");
    environment.push_back("ZW_CAPTURE_ON_SIGNAL=" + prefix);
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--loadout", "--size", "1600x900", "--capture", frame, "--frames", "10",
                                              "--seconds", kGuardSeconds},
                              environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    // The click once the loadout screen is drawn.
    int frames = 0;
    ASSERT_TRUE(ReachesScreen(client, prefix, frames, 2, 60.0)) << client.Out();
    ASSERT_TRUE(ClickAt(1272, 200));
    EXPECT_EQ(client.WaitForExit(180.0), 0) << client.Out() << client.Err();
    SavedFrame picture;
    ASSERT_TRUE(picture.Load(frame));
    ASSERT_EQ(picture.width, 1600);
    const auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    // The ARMOUR tab is the current one: green, with its green underline.
    EXPECT_GT(picture.Share(1230, 219, 1314, 220, green), 0.9);
    EXPECT_LT(picture.Share(1022, 219, 1106, 220, green), 0.1) << "the PRIMARY tab's underline";
    EXPECT_GT(picture.Share(1020, 236, 1130, 238, green), 0.9) << "the chosen suit's frame";
    // Each suit's portrait in its own colour: BLUE, GREEN, ORANGE, PINK and WHITE.
    const std::vector<bool (*)(int, int, int)> suitColours = {
        [](int r, int g, int b) { return b > r + 60 && b > g + 30; },
        [](int r, int g, int b) { return g > r + 50 && g > b + 50; },
        [](int r, int g, int b) { return r > 180 && g > 90 && g < 190 && b < 80; },
        [](int r, int g, int b) { return r > 180 && b > 120 && g < r - 60; },
        [](int r, int g, int b) { return std::min({r, g, b}) > 200; },
    };
    for (int i = 0; i < 5; ++i) {
        const double x = 1016.0 + (i % 4) * 130.5;
        const double y = 236.0 + (i / 4) * 114.0;
        EXPECT_GT(picture.Share(x + 17, y + 4, x + 103, y + 86, suitColours[size_t(i)]), 0.05) << "suit " << i;
    }
}

// Frames saved on SIGUSR1 (a hook of the test build): the next one, once the game says it wrote it.
struct SignalCaptures {
    std::string prefix;
    int taken = 0;

    std::vector<std::string> Environment() const
    {
        return {kWindowEnvironment[0], kWindowEnvironment[1], "ZW_CAPTURE_ON_SIGNAL=" + prefix};
    }

    bool Take(ChildProgram& client, SavedFrame& frame)
    {
        const std::string path = prefix + std::to_string(++taken) + ".png";
        if (!client.Signal(SIGUSR1)) return false;
        if (!client.WaitForOutput("wrote " + path + "\n", 60.0)) return false;
        return frame.Load(path);
    }
};

// The leftmost and rightmost column holding a pixel `test` accepts; {-1, -1} for none.
template <class Test>
std::pair<int, int> ColumnsWith(const SavedFrame& frame, Test test)
{
    std::pair<int, int> columns{-1, -1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
            if (!test(p[0], p[1], p[2])) continue;
            if (columns.first < 0 || x < columns.first) columns.first = x;
            columns.second = std::max(columns.second, x);
        }
    }
    return columns;
}

// The title's red QUIT button, 300 wide where the front end is drawn at its own size.
bool QuitRed(int r, int g, int b)
{
    return r > 180 && g < 120 && b < 120;
}

// A window made smaller than the smallest size anyway (here with no window manager to refuse it)
// shows the front end whole, drawn at a scale that fits: at 900 x 500 everything is 500/720 of its
// size, the QUIT button 208 pixels wide.
TEST(WindowedClient, AWindowBelowTheSmallestSizeShowsTheFrontEndScaledDownWhole)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    SignalCaptures captures{(std::filesystem::path(folder.Path()) / "small").string()};
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(), {"--size", "1024x576", "--seconds", kGuardSeconds}, captures.Environment()));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    EXPECT_THAT(client.Out(), HasSubstr("[window] --size 1024x576: width 1024 raised to 1280 (the smallest "
                                        "window), height 576 raised to 720 (the smallest window); opening "
                                        "1280x720\n"));
    SavedFrame frame;
    ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
    EXPECT_EQ(frame.width, 1280);
    EXPECT_EQ(frame.height, 720);
    const std::pair<int, int> full = ColumnsWith(frame, QuitRed);
    EXPECT_NEAR(full.second - full.first + 1, 300, 4);

    ASSERT_EQ(std::system("xdotool search --sync --limit 1 --name '^Zell War' windowsize %1 900 500 >/dev/null 2>&1"),
              0);
    bool resized = false;
    for (int attempt = 0; attempt < 30 && !resized; ++attempt) {
        ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
        resized = frame.width == 900 && frame.height == 500;
    }
    ASSERT_TRUE(resized) << frame.width << "x" << frame.height;
    const std::pair<int, int> small = ColumnsWith(frame, QuitRed);
    EXPECT_NEAR(small.second - small.first + 1, 300.0 * 500.0 / 720.0, 4.0);
    EXPECT_NEAR((small.first + small.second) / 2.0, 450.0, 4.0) << "centred";
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(60.0), 0);
}

// What went wrong with a server is said on the title, not only on standard error: a name that does
// not resolve, and a server that shut down (not a kick). Frames at 1280 x 720 and 1600 x 900 are
// kept in ZW_SCREENSHOT_DIR when it is set.
TEST(WindowedClient, TheTitleSaysWhenAServerCannotBeFoundOrClosed)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
    const std::string dir = keep != nullptr && keep[0] != '\0' ? std::string(keep) : folder.Path();
    // The notice's box: red outline near the foot of the window, centred.
    const auto noticeShown = [](const SavedFrame& frame) {
        return frame.Share(frame.width * 0.3, frame.height - 72.0, frame.width * 0.7, frame.height - 32.0,
                           [](int r, int g, int b) { return r > 150 && g < 110 && b < 110; }) > 0.005;
    };
    for (const char* size : {"1280x720", "1600x900"}) {
        SCOPED_TRACE(size);
        {
            SignalCaptures captures{dir + "/title-connect-failed-" + size + "-"};
            // The names are answered from the test's own file, which knows none: nothing is asked
            // of the machine's name service.
            const std::string hosts = folder.Path() + "/hosts";
            testsupport::WriteTextFile(hosts, "");
            std::vector<std::string> environment = captures.Environment();
            environment.push_back("ZW_HOSTS=" + hosts);
            ChildProgram client;
            ASSERT_TRUE(client.Launch(TestBuildPath(), {"--connect", "nowhere.test", "--size", size, "--seconds", kGuardSeconds},
                                      environment));
            ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
            // The answer comes on the lookup's thread: frames until the title shows.
            bool onTitle = false;
            SavedFrame frame;
            for (int attempt = 0; attempt < 20 && !onTitle; ++attempt) {
                ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
                onTitle = client.Out().find("[capture] screen 1: wrote " + captures.prefix +
                                            std::to_string(captures.taken) + ".png") != std::string::npos;
            }
            ASSERT_TRUE(onTitle) << client.Out();
            EXPECT_THAT(client.Err(), HasSubstr("[net] cannot find the server 'nowhere.test'"));
            EXPECT_TRUE(noticeShown(frame));
            client.Signal(SIGTERM);
            EXPECT_EQ(client.WaitForExit(60.0), 0);
        }
        {
            ChildProgram server;
            ASSERT_TRUE(server.Launch(ProgramPath(), {"--server", "--seconds", kGuardSeconds}));
            ASSERT_TRUE(server.WaitForOutput("[server] listening on port ", kStartSeconds)) << server.Err();
            SignalCaptures captures{dir + "/title-server-closed-" + size + "-"};
            ChildProgram client;
            ASSERT_TRUE(client.Launch(TestBuildPath(), {"--connect", "127.0.0.1", "--size", size, "--seconds", kGuardSeconds},
                                      captures.Environment()));
            ASSERT_TRUE(client.WaitForOutput("[client] connected as player 0\n", kStartSeconds)) << client.Out();
            // The server counts the client as a player once it heard from it after its acceptance.
            ASSERT_TRUE(server.WaitForOutput("[server] client 0 connected from ", 30.0)) << server.Out();
            ASSERT_TRUE(server.Signal(SIGTERM));
            EXPECT_EQ(server.WaitForExit(60.0), 0);
            ASSERT_TRUE(client.WaitForOutput("[client] the server closed: the server is shutting down\n", 30.0))
                << client.Out();
            // On the title: the notice at its foot, no kick box over the panel.
            bool onTitle = false;
            SavedFrame frame;
            for (int attempt = 0; attempt < 20 && !onTitle; ++attempt) {
                ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
                onTitle = client.Out().find("[capture] screen 1: wrote " + captures.prefix +
                                            std::to_string(captures.taken) + ".png") != std::string::npos;
            }
            ASSERT_TRUE(onTitle) << client.Out();
            EXPECT_TRUE(noticeShown(frame));
            // The kick box would stand above the panel, in the window's upper middle.
            EXPECT_LT(frame.ShareOfFraction(0.35, 0.0, 0.65, 0.3,
                                            [](int r, int g, int b) { return r > 150 && g < 110 && b < 110; }),
                      0.002);
            client.Signal(SIGTERM);
            EXPECT_EQ(client.WaitForExit(60.0), 0);
        }
    }
}

// A name server that never answers: the window goes on drawing the joined screen, which says the
// server is being looked up, and BACK gives the lookup up and returns to the title; the game then
// closes at once although the lookup's thread is still blocked. The frame at 1280 x 720 is kept in
// ZW_SCREENSHOT_DIR when it is set.
TEST(WindowedClient, AStalledLookupKeepsTheWindowDrawingAndBackGivesItUp)
{
    SKIP_WITHOUT_DISPLAY();
    testsupport::TempFolder folder;
    const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
    const std::string dir = keep != nullptr && keep[0] != '\0' ? std::string(keep) : folder.Path();
    const std::string hosts = folder.Path() + "/hosts";
    testsupport::WriteTextFile(hosts, "stall stalled.server.test\n");
    SignalCaptures captures{dir + "/lookup-stalled-1280x720-"};
    std::vector<std::string> environment = captures.Environment();
    environment.push_back("ZW_HOSTS=" + hosts);
    ChildProgram client;
    ASSERT_TRUE(client.Launch(TestBuildPath(),
                              {"--connect", "stalled.server.test", "--size", "1280x720", "--seconds", kGuardSeconds},
                              environment));
    ASSERT_TRUE(client.WaitForOutput("click to recapture\n", kStartSeconds)) << client.Out() << client.Err();
    EXPECT_THAT(client.Out(), HasSubstr("[client] looking up stalled.server.test\n"));
    // Frame after frame is drawn while the lookup waits: each capture is a frame of its own.
    SavedFrame frame;
    for (int capture = 0; capture < 3; ++capture) {
        ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
        EXPECT_THAT(client.Out(), HasSubstr("[capture] screen 4: wrote " + captures.prefix +
                                            std::to_string(captures.taken) + ".png"));
    }
    ASSERT_EQ(frame.width, 1280);
    // The panel's BACK button, centred 419 px down (the 190-px panel centred, the button 56 px above
    // its foot): pressed, held for a frame, released.
    ASSERT_EQ(std::system("xdotool search --sync --limit 1 --name '^Zell War' mousemove --window %1 640 419 "
                          "mousedown 1 >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
    ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
    ASSERT_EQ(std::system("xdotool mouseup 1 >/dev/null 2>&1"), 0);
    ASSERT_TRUE(client.WaitForOutput("[client] stopped looking up stalled.server.test\n", 60.0)) << client.Out();
    bool onTitle = false;
    for (int attempt = 0; attempt < 20 && !onTitle; ++attempt) {
        ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
        onTitle = client.Out().find("[capture] screen 1: wrote " + captures.prefix + std::to_string(captures.taken) +
                                    ".png") != std::string::npos;
    }
    ASSERT_TRUE(onTitle) << client.Out();
    // The frame that took the release was drawn before the screen changed; the next shows the title
    // with its red QUIT button.
    ASSERT_TRUE(captures.Take(client, frame)) << client.Out();
    EXPECT_THAT(client.Out(), HasSubstr("[capture] screen 1: wrote " + captures.prefix +
                                        std::to_string(captures.taken) + ".png"));
    const std::pair<int, int> quit = ColumnsWith(frame, QuitRed);
    EXPECT_NEAR(quit.second - quit.first + 1, 300, 4);
    EXPECT_THAT(client.Out(), testing::Not(HasSubstr("[client] joining")));
    // The blocked lookup holds nothing the shutdown waits for.
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(60.0), 0);
}

}  // namespace windowedclienttest
