// The account screens of the game window against the account-service double: the sign-in screen
// a first start shows, and, signed in through a kept session, the loadout's locker and skins and
// the stardust store over them. The game runs in a folder of its own holding the "config.txt" that
// points it at the double, and saves a frame whenever the test sends it SIGUSR1 (a test hook of
// the game), so each capture shows what the clicks before it did however slowly the frames come.
// All positions are window pixels at 1280 x 720.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "support/account_double/account_double.h"
#include "support/account_double/account_service.h"
#include "support/account_double/service_routes.h"
#include "support/child_program.h"
#include "support/game_window.h"
#include "support/saved_frame.h"
#include "support/temp_folder.h"
#include "ui/text_fit.h"

namespace accountscreenstest {

using testing::HasSubstr;
using testing::Not;
using testsupport::ChildProgram;
using testsupport::ClickAt;
using testsupport::HaveDisplay;
using testsupport::MoveTo;
using testsupport::PressKey;
using testsupport::SavedFrame;

constexpr double kStartSeconds = 120.0;  // generous: sanitizer builds start slowly

// The colours looked for, as drawn (over a dimmed scene where they are not opaque).
bool Near(int value, int wanted, int tolerance) { return std::abs(value - wanted) <= tolerance; }
// The panel's fill lets a little of the scene behind through.
const auto kPanelFill = [](int r, int g, int b) { return Near(r, 26, 22) && Near(g, 30, 20) && Near(b, 40, 16); };
const auto kWhiteText = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
const auto kGreen = [](int r, int g, int b) { return g > r + 100 && g > b + 80; };
const auto kLockedRed = [](int r, int g, int b) { return r > g + 40 && r > b + 40; };
const auto kStardustPurple = [](int r, int g, int b) { return b > r + 35 && b > g + 50 && b < 170; };
const auto kStardustCross = [](int r, int g, int b) { return b > 230 && g > 180 && r > 140 && r < 210; };
const auto kStoreOutline = [](int r, int g, int b) { return b > 220 && Near(r, 150, 35) && Near(g, 120, 35); };
const auto kCardFill = [](int r, int g, int b) { return Near(r, 32, 12) && Near(g, 30, 12) && Near(b, 50, 12); };

// The double serving the account service, and a folder the game runs in, with the "config.txt"
// that points it at the double and its own per-user data folder for the session file.
struct AccountWorld {
    testsupport::AccountService service;
    testsupport::AccountDouble server;
    testsupport::TempFolder folder;
    std::string dataFolder;
    std::string framePrefix;
    int captures = 0;  // the frames the game has been asked for

    bool Start()
    {
        testsupport::AddServiceRoutes(server, service);
        if (!server.Start()) return false;
        UseConfig("account_host = 127.0.0.1\naccount_port = " + std::to_string(server.Port()) +
                  "\naccount_key = " + server.Pin() + "\n");
        return true;
    }

    // The game's folder with `config` as its "config.txt", for a service found elsewhere.
    void UseConfig(const std::string& config)
    {
        const std::filesystem::path root = folder.Path();
        testsupport::WriteTextFile((root / "config.txt").string(), config);
        dataFolder = (root / "data").string();
        framePrefix = (root / "frame").string();
    }

    // The account "demo", password "demo-password-1", screen name "Demo"; false when it cannot be made.
    bool SeedDemo()
    {
        testsupport::SeededAccount demo;
        demo.username = "demo";
        demo.password = "demo-password-1";
        demo.email = "demo@example.com";
        demo.screenName = "Demo";
        return !service.Seed(demo).empty();
    }

    // The session a sign-in as `username` would have kept; false when there is no such account.
    bool KeepSession(const std::string& username)
    {
        const std::string token = service.StartSession(username);
        if (token.empty()) return false;
        testsupport::WriteTextFile(dataFolder + "/ZellWar/session", token);
        return true;
    }

    bool Launch(ChildProgram& game, const std::vector<std::string>& arguments)
    {
        // The game's own stop is a guard only (it counts from the start, loading included): each test
        // closes the game itself.
        std::vector<std::string> words = {"--size", "1280x720", "--seconds", "600"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return game.Launch(JoinPath(ExeDir(), "zellwar_with_test_hooks"), words,
                           {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
                            "LOCALAPPDATA=" + dataFolder, "ZW_CAPTURE_ON_SIGNAL=" + framePrefix,
                            "ZELLWAR_BROWSER=/bin/true"},
                           folder.Path());
    }

    bool Served(const std::string& method, const std::string& path, const std::string& bodyPart = "") const
    {
        for (const testsupport::LoggedRequest& request : server.Requests()) {
            if (request.method == method && request.path == path && request.body.find(bodyPart) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Has the game save its next frame and reads it back, once the game says two frames in a row showed
// `shown`: "screen <n>", and " under the store" while the store is open. A slow machine may still
// draw the screen before the last step's for a while, and the frame in which the screen changes is
// drawn as the one before it, so the frame read is the one after.
SavedFrame Snapshot(ChildProgram& game, AccountWorld& world, const std::string& shown)
{
    SavedFrame frame;
    const double deadline = testsupport::MonotonicSeconds() + 120.0;
    bool seen = false;
    for (;;) {
        const std::string path = world.framePrefix + std::to_string(++world.captures) + ".png";
        EXPECT_TRUE(game.Signal(SIGUSR1));
        if (!game.WaitForOutput(": wrote " + path + "\n", 60.0)) {
            ADD_FAILURE() << "no frame " << world.captures << "\n" << game.Out() << game.Err();
            return frame;
        }
        const bool showed = game.Out().find("[capture] " + shown + ": wrote " + path + "\n") != std::string::npos;
        if (showed && seen) {
            EXPECT_TRUE(frame.Load(path)) << path;
            EXPECT_EQ(frame.width, 1280);
            EXPECT_EQ(frame.height, 720);
            return frame;
        }
        seen = showed;
        if (testsupport::MonotonicSeconds() > deadline) {
            ADD_FAILURE() << "no frame showed " << shown << "\n" << game.Out();
            return frame;
        }
        if (!showed) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// Has the game save frames of `shown`, as Snapshot does, until one shows what `needs` looks for
// (`what` names it), and returns that frame: a step goes on only once the frame shows what the step
// before it did, since a click or a key that comes before it is drawn meets the screen before.
template <typename Needs>
SavedFrame SnapshotShowing(ChildProgram& game, AccountWorld& world, const std::string& shown, const char* what,
                           Needs needs)
{
    const double deadline = testsupport::MonotonicSeconds() + 120.0;
    for (;;) {
        SavedFrame frame = Snapshot(game, world, shown);
        if (frame.rgb.empty() || needs(frame)) return frame;
        if (testsupport::MonotonicSeconds() > deadline) {
            ADD_FAILURE() << "no frame showed " << what << "\n" << game.Out();
            return frame;
        }
    }
}

// The rest of the first line of `program`'s output that starts with `start`, once that line's end
// has come (a line is never read before the whole of it is written); nullopt when none comes
// within `seconds`.
std::optional<std::string> LineAfter(ChildProgram& program, const std::string& start, double seconds)
{
    if (!program.WaitForOutput(start, seconds)) return std::nullopt;
    size_t at = program.Out().find(start);
    while (at != 0 && program.Out()[at - 1] != '\n') {
        at = program.Out().find(start, at + 1);
        if (at == std::string::npos) return std::nullopt;
    }
    const int linesBefore = int(std::count(program.Out().begin(), program.Out().begin() + long(at), '\n'));
    if (!program.WaitForOutput("\n", seconds, linesBefore + 1)) return std::nullopt;
    const size_t end = program.Out().find('\n', at);
    return program.Out().substr(at + start.size(), end - at - start.size());
}

// Waits, up to `seconds`, for `state` to hold.
template <typename State>
bool WaitUntil(State state, double seconds)
{
    const double deadline = testsupport::MonotonicSeconds() + seconds;
    while (!state()) {
        if (testsupport::MonotonicSeconds() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// A text field of the account screens (412 x 40 from x 434, its top at `y`) holding `length`
// characters: 16 pixels a glyph from x 442 on the line 12 below the field's top, the last one
// drawn in white and none after it (the caret there is green).
bool FieldHolds(const SavedFrame& frame, int y, size_t length)
{
    const int last = 442 + 16 * int(length - 1);
    return frame.Share(last, y + 12, last + 15, y + 27, kWhiteText) > 0.05 &&
           frame.Share(last + 16, y + 12, last + 31, y + 27, kWhiteText) < 0.01;
}

// The field's outline is lit green while it has the typing: its top edge.
bool FieldFocused(const SavedFrame& frame, int y)
{
    return frame.Share(440, y, 840, y + 1, kGreen) > 0.5;
}

// A first start with the service configured and no session kept: the update check finds nothing
// newer and the sign-in screen (state 3) follows, its panel of 460 x 450 pixels centred, from
// (410, 135), "SIGN IN" in white at scale 2 across (584..696, 161..177).
TEST(AccountScreens, AFirstStartAsksToSignIn)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    AccountWorld world;
    ASSERT_TRUE(world.Start());
    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[updater] the service offers build 0\n", 60.0)) << game.Out() << game.Err();
    const SavedFrame signIn = Snapshot(game, world, "screen 3");
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();
    EXPECT_TRUE(world.Served("GET", "/api/build/latest"));
    EXPECT_FALSE(world.Served("GET", "/api/auth/me"));

    // The panel's own fill in its margin left of the fields, from top to bottom; beside the panel
    // the scene shows.
    EXPECT_GT(signIn.Share(413, 140, 432, 580, kPanelFill), 0.9);
    EXPECT_LT(signIn.Share(380, 140, 405, 580, kPanelFill), 0.5);
    // The title's white letters.
    EXPECT_GT(signIn.Share(584, 161, 696, 177, kWhiteText), 0.2);
    // No white under the title where the letters end.
    EXPECT_LT(signIn.Share(413, 181, 432, 195, kWhiteText), 0.01);
}

const auto kAmber = [](int r, int g, int b) { return r > 200 && g > 150 && g < 220 && b < 130; };

// Types `text` into the game's window as a player's keyboard would.
bool TypeText(const std::string& text)
{
    const std::string command =
        "xdotool search --sync --limit 1 --name '^Zell War' windowfocus --sync type --delay 150 '" + text +
        "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A start with a kept session while the account server is away: the update screen cannot check,
// PLAY ANYWAY goes straight to the title (not to the sign-in form), the session file stays, and
// the title's notice box (red-edged, across the foot from y 648 to 688) says in white that the
// account server could not be reached and will be tried again.
TEST(AccountScreens, AStartWithTheServiceAwayKeepsTheSessionAndSaysSoOnTheTitle)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    AccountWorld world;
    ASSERT_TRUE(world.SeedDemo());
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.KeepSession("demo"));
    const std::string session = world.dataFolder + "/ZellWar/session";
    const std::string token = testsupport::ReadTextFile(session);
    world.server.Stop();

    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[account] could not check the saved sign-in", 60.0)) << game.Out() << game.Err();
    // PLAY ANYWAY is there once the update check has failed: until then the screen says it checks.
    ASSERT_TRUE(game.WaitForOutput("[updater] check failed: ", 60.0)) << game.Out() << game.Err();
    Snapshot(game, world, "screen 0");  // CANNOT CHECK
    ASSERT_TRUE(ClickAt(640, 385));     // PLAY ANYWAY
    const SavedFrame title = Snapshot(game, world, "screen 1");
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();

    EXPECT_EQ(testsupport::ReadTextFile(session), token);
    EXPECT_GT(title.Share(60, 660, 1220, 676, kWhiteText), 0.05) << "the notice's sentence";
}

// A kept session the service is busy for at start (503), and refuses when the game asks again 30 s
// later (401): the title first says the game plays offline (one line in the notice box, across x
// 124..1156), then that the sign-in has ended (a shorter line, across x 262..1018), and the
// session file is gone.
TEST(AccountScreens, ASignInEndedLaterInTheRunIsSaidOnTheTitle)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    AccountWorld world;
    ASSERT_TRUE(world.SeedDemo());
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.KeepSession("demo"));
    std::atomic<int> asked{0};
    world.server.Handle("GET", "/api/auth/me", [&asked](const testsupport::LoggedRequest&) {
        return ++asked == 1 ? testsupport::JsonReply(R"({"error":"busy"})", 503)
                            : testsupport::JsonReply(R"({"error":"unauthorized"})", 401);
    });

    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[account] could not check the saved sign-in", 60.0)) << game.Out() << game.Err();
    const SavedFrame offline = Snapshot(game, world, "screen 1");
    ASSERT_TRUE(game.WaitForOutput("[account] the saved sign-in has ended during this run", 120.0))
        << game.Out() << game.Err();
    const SavedFrame ended = Snapshot(game, world, "screen 1");
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();

    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(std::filesystem::exists(world.dataFolder + "/ZellWar/session"));
    EXPECT_GT(offline.Share(130, 660, 250, 676, kWhiteText), 0.05) << "the offline sentence's start";
    EXPECT_GT(ended.Share(270, 660, 1010, 676, kWhiteText), 0.05) << "the ended sentence";
    EXPECT_LT(ended.Share(130, 660, 250, 676, kWhiteText), 0.01) << "nothing left of the longer sentence";
}

// A first start signs in by the form into a computer that cannot keep the session (a leftover
// "session.new" that is a folder). The signed-in panel (centred, 460 wide, 260 high plus 18 for
// each line of the sentence and 8) says so, naming the folder in the way, in amber lines from 156
// below its top, 18 apart, SIGNED IN in green from 26 below it and SIGN OUT centred 237 below it
// plus the sentence's height; SIGN OUT
// then meets a service that does not answer, and the panel (260 high from y 230) says "SIGNING
// OUT" in amber across (552..728, 256..272).
TEST(AccountScreens, ASessionNotKeptIsSaidAndASignOutThatWaitsSaysSo)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    AccountWorld world;
    ASSERT_TRUE(world.SeedDemo());
    ASSERT_TRUE(world.Start());
    std::filesystem::create_directories(world.dataFolder + "/ZellWar/session.new");

    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[updater] the service offers build 0\n", 60.0)) << game.Out() << game.Err();
    // Each field is clicked once the form is up and the next one once the frame shows the whole of
    // the typing: the fields from y 215 (USERNAME OR EMAIL) and 291 (PASSWORD).
    SnapshotShowing(game, world, "screen 3", "the sign-in form", [](const SavedFrame& frame) {
        return frame.Share(584, 161, 696, 177, kWhiteText) > 0.2;
    });
    const struct {
        int y;
        const char* text;
    } fields[] = {{215, "demo"}, {291, "demo-password-1"}};
    for (const auto& field : fields) {
        ASSERT_TRUE(ClickAt(540, field.y + 20));
        ASSERT_TRUE(TypeText(field.text));
        SnapshotShowing(game, world, "screen 3", field.text, [&](const SavedFrame& frame) {
            return FieldHolds(frame, field.y, std::string(field.text).size());
        });
    }
    ASSERT_TRUE(PressKey("Return"));
    ASSERT_TRUE(game.WaitForOutput("[account] could not save the session", 60.0)) << game.Out() << game.Err();
    const std::string sentence = "Signed in, but the session could not be saved: " + world.dataFolder +
                                 "/ZellWar/session.new is in the way (Is a directory). The next start will ask you "
                                 "to sign in again.";
    const int lines = int(menu::WrapText(sentence, 1.5f, 412.0f).size());
    const int extra = lines * 18 + 8;
    const int top = 360 - (260 + extra) / 2;
    const SavedFrame unsaved = SnapshotShowing(game, world, "screen 3", "the signed-in panel", [&](const SavedFrame& frame) {
        return frame.Share(584, top + 26, 696, top + 42, kGreen) > 0.2;
    });

    testsupport::DoubleFaults stall;
    stall.stall = true;
    world.server.SetFaults(stall);
    ASSERT_TRUE(ClickAt(640, top + 237 + extra));  // SIGN OUT
    ASSERT_TRUE(WaitUntil([&] { return world.Served("POST", "/api/auth/logout"); }, 60.0));
    const SavedFrame signingOut = SnapshotShowing(game, world, "screen 3", "the panel signing out",
                                                  [](const SavedFrame& frame) {
                                                      return frame.Share(552, 256, 728, 272, kAmber) > 0.2;
                                                  });
    world.server.ClearFaults();
    // The answer comes, and the sign-in form follows ("SIGN IN" in white, as on a first start).
    SnapshotShowing(game, world, "screen 3", "the sign-in form after the sign-out", [](const SavedFrame& frame) {
        return frame.Share(584, 161, 696, 177, kWhiteText) > 0.2;
    });
    // A click in the panel's margin: no field has the typing, so Escape is the screen's (QUIT).
    ASSERT_TRUE(ClickAt(415, 300));
    SnapshotShowing(game, world, "screen 3", "no field with the typing", [](const SavedFrame& frame) {
        return !FieldFocused(frame, 215) && !FieldFocused(frame, 291);
    });
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();
    EXPECT_FALSE(std::filesystem::exists(world.dataFolder + "/ZellWar/session"));

    // The sentence's lines in amber inside the panel, none beside it; the panel's top edge.
    const int lastLine = top + 156 + lines * 18 - 6;
    EXPECT_GT(unsaved.Share(434, top + 156, 846, lastLine, kAmber), 0.04);
    EXPECT_LT(unsaved.Share(300, top + 156, 405, lastLine, kAmber), 0.001);
    EXPECT_GT(unsaved.Share(584, top + 26, 696, top + 42, kGreen), 0.2) << "SIGNED IN";
    // Signing out: the amber title where "SIGNED IN" stood in green, and no sentence any more.
    EXPECT_GT(signingOut.Share(552, 256, 728, 272, kAmber), 0.2);
    EXPECT_LT(signingOut.Share(552, 256, 728, 272, kGreen), 0.01);
    EXPECT_LT(signingOut.Share(434, 385, 846, 403, kAmber), 0.001);
}

// Signed in through the kept session of an account that owns a top hat, a halo and a jetpack and
// no skin, with the store pricing "gold" alone, on the loadout screen from the start:
// 1. The skins panel at the left (rows 222 wide from (36, 144), 54 apart: STANDARD, GOLD,
//    NIGHT OPS) tags gold with its price (a purple tag from (180, 209) with a pale cross) and
//    night ops, not for sale, LOCKED (a red tag across (180..252, 265..285)).
// 2. The ACCESSORIES tab (centre (1160, 164)); the panel from (696, 222) is 512 wide, its tiles
//    47.6 square and 51.6 apart: HEAD's row from y 252 (top hat, halo), BACK's from 345.6
//    (jetpack). Clicking the top hat and the jetpack wears them: green outlines; the halo has none;
//    and the account's first loadout is saved with them.
// 3. Clicking gold offers it in the store; ALL BUNDLES (centre (762, 507)) turns to the bundle
//    face: a 960 x 520 panel from (160, 100) outlined in the store's colour, three cards 170 wide
//    from x 371, 184 apart, from y 204, each with its purple price button (y 444..488).
// 4. The first price button starts a checkout, the payment page goes to the "browser", and the
//    store waits: a 640 x 300 panel from (320, 210) saying "FINISH PAYING IN YOUR BROWSER".
TEST(AccountScreens, SignedInTheLoadoutShowsTheLockerAndSkinsAndTheStoreItsBundles)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    AccountWorld world;
    testsupport::StoreCatalogue catalogue = testsupport::DemoCatalogue();
    catalogue.skins.erase(std::remove_if(catalogue.skins.begin(), catalogue.skins.end(),
                                         [](const testsupport::StoreSkin& skin) { return skin.id != "gold"; }),
                          catalogue.skins.end());
    world.service.SetCatalogue(catalogue);
    testsupport::SeededAccount pilot;
    pilot.username = "pilot";
    pilot.password = "correct-horse-battery";
    pilot.email = "pilot@example.com";
    pilot.screenName = "Pilot";
    pilot.itemDefs = {"top_hat", "halo", "jetpack"};
    ASSERT_FALSE(world.service.Seed(pilot).empty());
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.KeepSession("pilot"));

    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {"--loadout"}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[locker] 3 item(s), playing loadout 1\n", 60.0)) << game.Out() << game.Err();
    const SavedFrame skins = SnapshotShowing(game, world, "screen 2", "gold's price tag", [](const SavedFrame& frame) {
        return frame.Share(182, 210, 248, 233, kStardustPurple) > 0.4;
    });

    // Each click waits for the frame that shows what the one before it did.
    const auto outlineTop = [](const SavedFrame& frame, int x, int y) {
        return frame.Share(x + 4, y - 1, x + 44, y + 3, kGreen);
    };
    ASSERT_TRUE(ClickAt(1160, 164));  // ACCESSORIES
    SnapshotShowing(game, world, "screen 2", "the ACCESSORIES tab's green bar", [](const SavedFrame& frame) {
        return frame.Share(1130, 182, 1190, 185, kGreen) > 0.8;
    });
    ASSERT_TRUE(ClickAt(720, 276));  // the top hat
    SnapshotShowing(game, world, "screen 2", "the top hat worn",
                    [&](const SavedFrame& frame) { return outlineTop(frame, 696, 252) > 0.4; });
    ASSERT_TRUE(ClickAt(720, 369));  // the jetpack
    const SavedFrame locker = SnapshotShowing(game, world, "screen 2", "the jetpack worn",
                                              [&](const SavedFrame& frame) { return outlineTop(frame, 696, 346) > 0.4; });

    ASSERT_TRUE(ClickAt(147, 221));  // GOLD, priced
    Snapshot(game, world, "screen 2 under the store");
    ASSERT_TRUE(ClickAt(762, 507));  // ALL BUNDLES
    ASSERT_TRUE(MoveTo(20, 700));    // off the cards, which light up under the mouse
    const auto priceButton = [](const SavedFrame& frame, int card) {
        const int x = 371 + 184 * card;
        return frame.Share(x + 14, 446, x + 156, 486, kStardustPurple);
    };
    const SavedFrame bundles = SnapshotShowing(game, world, "screen 2 under the store", "the bundles' prices",
                                               [&](const SavedFrame& frame) { return priceButton(frame, 0) > 0.5; });

    ASSERT_TRUE(ClickAt(456, 466));  // the first bundle's price
    ASSERT_TRUE(WaitUntil([&] { return world.Served("POST", "/api/store/checkout"); }, 60.0));
    const SavedFrame waiting =
        SnapshotShowing(game, world, "screen 2 under the store", "the store waiting for the payment",
                        [&](const SavedFrame& frame) {
                            return frame.Share(340, 209, 940, 213, kStoreOutline) > 0.4 && priceButton(frame, 0) < 0.05;
                        });

    // What was worn is saved to the account as the first loadout, in the background: the game is
    // closed once the service holds it.
    const auto wornSaved = [&world] {
        const std::optional<testsupport::ServiceAccount> account = world.service.FindAccount("pilot");
        if (!account.has_value() || !account->loadouts[0].has_value()) return false;
        const testsupport::ServiceLoadout& saved = *account->loadouts[0];
        bool hat = false;
        bool jetpack = false;
        for (const testsupport::ServiceItem& item : account->items) {
            hat = hat || (item.def == "top_hat" && saved.head.value_or("") == item.id);
            jetpack = jetpack || (item.def == "jetpack" && saved.back.value_or("") == item.id);
        }
        return hat && jetpack;
    };
    EXPECT_TRUE(WaitUntil(wornSaved, 60.0)) << game.Out();

    // Escape closes the store first, then leaves the loadout for the title, then closes the game;
    // each press waits for the frame that shows what the last one did.
    ASSERT_TRUE(PressKey("Escape"));
    Snapshot(game, world, "screen 2");
    ASSERT_TRUE(PressKey("Escape"));
    Snapshot(game, world, "screen 1");
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();
    EXPECT_TRUE(world.Served("GET", "/api/auth/me"));
    EXPECT_TRUE(world.Served("POST", "/api/store/checkout", "stardust_500"));
    EXPECT_THAT(game.Err(), Not(HasSubstr("[browser]")));
    // What was worn went to the account as the first loadout.
    const std::optional<testsupport::ServiceAccount> account = world.service.FindAccount("pilot");
    ASSERT_TRUE(account.has_value());
    std::string hat;
    std::string jetpack;
    for (const testsupport::ServiceItem& item : account->items) {
        if (item.def == "top_hat") hat = item.id;
        if (item.def == "jetpack") jetpack = item.id;
    }
    ASSERT_FALSE(hat.empty());
    ASSERT_FALSE(jetpack.empty());
    ASSERT_TRUE(account->loadouts[0].has_value());
    EXPECT_EQ(account->loadouts[0]->head.value_or(""), hat);
    EXPECT_EQ(account->loadouts[0]->back.value_or(""), jetpack);

    // 1. The price tag of gold (row 1, y 198) and its stardust cross; night ops (row 2, y 252) locked.
    EXPECT_GT(skins.Share(182, 210, 248, 233, kStardustPurple), 0.4);
    EXPECT_GT(skins.Share(191, 215, 197, 227, kStardustCross), 0.8);
    EXPECT_GT(skins.Share(182, 266, 250, 284, kLockedRed), 0.4);
    EXPECT_GT(skins.Share(186, 270, 246, 280, kWhiteText), 0.1);
    EXPECT_LT(skins.Share(182, 266, 250, 284, kStardustPurple), 0.01);
    EXPECT_LT(skins.Share(182, 210, 248, 233, kLockedRed), 0.01);

    // 2. The worn tiles' green outlines: the top edges of the top hat and the jetpack, and the
    // left edge of the top hat; the halo beside it has none.
    EXPECT_GT(outlineTop(locker, 696, 252), 0.4);
    EXPECT_GT(outlineTop(locker, 696, 346), 0.4);
    EXPECT_GT(locker.Share(695, 256, 699, 296, kGreen), 0.4);
    EXPECT_LT(outlineTop(locker, 748, 252), 0.05);

    // 3. The store's outline along the panel's top and left edges, the cards' fill left of their
    // heaps and the three purple price buttons.
    EXPECT_GT(bundles.Share(200, 99, 1080, 103, kStoreOutline), 0.4);
    EXPECT_GT(bundles.Share(159, 140, 163, 580, kStoreOutline), 0.4);
    for (int card = 0; card < 3; ++card) {
        const int x = 371 + 184 * card;
        EXPECT_GT(bundles.Share(x + 4, 210, x + 24, 400, kCardFill), 0.7) << "card " << card;
        EXPECT_GT(bundles.Share(x + 14, 446, x + 156, 486, kStardustPurple), 0.5) << "card " << card;
    }

    // 4. The waiting face: its outline, the white line across its top, and no price buttons.
    EXPECT_GT(waiting.Share(340, 209, 940, 213, kStoreOutline), 0.4);
    EXPECT_GT(waiting.Share(350, 240, 930, 260, kWhiteText), 0.1);
    for (int card = 0; card < 3; ++card) {
        const int x = 371 + 184 * card;
        EXPECT_LT(waiting.Share(x + 14, 446, x + 156, 486, kStardustPurple), 0.05) << "card " << card;
    }
}

// The README's way of trying accounts on one machine: the account-service stand-in started as a
// program, the "config.txt" lines it prints put in the game's folder, an account created on the
// sign-in screen's creation form (panel from (410, 90), fields 412 x 40 from x 434: e-mail from
// y 170, username 246, screen name 322 of the longest allowed, 24 characters, password 398) and
// confirmed on the code screen (field from y 330) with the code it prints, typed in small letters:
// the game is signed in as the new account, keeps its session, shows the signed-in panel and, after
// CONTINUE (centred at (640, 415)), goes on to the title.
TEST(AccountScreens, TheStandInsPrintedCodeFinishesANewAccount)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display for the game window";
    ChildProgram standIn;
    ASSERT_TRUE(standIn.Launch(JoinPath(ExeDir(), "zw_account_double"), {}));
    // The lines for "config.txt", up to the end of the key's line.
    ASSERT_TRUE(LineAfter(standIn, "account_key = ", 60.0).has_value()) << standIn.Out() << standIn.Err();
    const std::string printed = standIn.Out();
    const size_t config = printed.find("# config.txt\n");
    ASSERT_NE(config, std::string::npos) << printed;
    const size_t end = printed.find('\n', printed.find("\naccount_key = ", config) + 1);
    AccountWorld world;
    world.UseConfig(printed.substr(config, end + 1 - config));

    ChildProgram game;
    ASSERT_TRUE(world.Launch(game, {}));
    ASSERT_TRUE(game.WaitForOutput("click to recapture\n", kStartSeconds)) << game.Out() << game.Err();
    ASSERT_TRUE(game.WaitForOutput("[updater] the service offers build ", 60.0)) << game.Out() << game.Err();
    // Each step waits for the frame that shows what the one before it did: the form that the next
    // click needs, the whole of the text typed before the next field is clicked.
    SnapshotShowing(game, world, "screen 3", "the sign-in form", [](const SavedFrame& frame) {
        return frame.Share(584, 161, 696, 177, kWhiteText) > 0.2;
    });
    ASSERT_TRUE(ClickAt(556, 489));  // CREATE ACCOUNT
    SnapshotShowing(game, world, "screen 3", "the creation form", [](const SavedFrame& frame) {
        return frame.Share(508, 118, 772, 130, kWhiteText) > 0.2 && frame.Share(584, 161, 696, 177, kWhiteText) < 0.05;
    });
    // The whole of what was typed into the field from (434, y), and no more.
    const auto typedInto = [&](int y, size_t length, const char* what) {
        SnapshotShowing(game, world, "screen 3", what,
                        [&](const SavedFrame& frame) { return FieldHolds(frame, y, length); });
    };
    const struct {
        int y;
        const char* text;
    } fields[] = {
        {170, "grace@example.com"},
        {246, "grace"},
        {322, "Grace_Brewster_Hopper_06"},
        {398, "hopper-1906"},  // shown as one "*" a letter
    };
    for (const auto& field : fields) {
        ASSERT_TRUE(ClickAt(640, field.y + 20));
        ASSERT_TRUE(TypeText(field.text));
        typedInto(field.y, std::string(field.text).size(), field.text);
    }
    ASSERT_TRUE(PressKey("Return"));

    // The code is read once the whole of its line has come.
    const std::optional<std::string> mailed =
        LineAfter(standIn, "[double] mail to grace@example.com: verification code ", 60.0);
    ASSERT_TRUE(mailed.has_value()) << standIn.Out() << game.Out();
    const std::string code = *mailed;
    std::string typed;
    for (const char c : code) typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // CHECK YOUR EMAIL, in white across (512..768, 226..242), over the code's field from y 330.
    SnapshotShowing(game, world, "screen 3", "the code screen", [](const SavedFrame& frame) {
        return frame.Share(512, 226, 768, 242, kWhiteText) > 0.2;
    });
    ASSERT_TRUE(ClickAt(640, 350));
    ASSERT_TRUE(TypeText(typed));
    typedInto(330, typed.size(), "the code");
    ASSERT_TRUE(PressKey("Return"));

    const std::string session = world.dataFolder + "/ZellWar/session";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(session); }, 60.0)) << standIn.Out() << game.Out();
    const SavedFrame signedIn = SnapshotShowing(game, world, "screen 3", "the signed-in panel",
                                                [](const SavedFrame& frame) {
                                                    return frame.Share(584, 256, 696, 272, kGreen) > 0.2;
                                                });
    ASSERT_TRUE(ClickAt(640, 415));     // CONTINUE
    Snapshot(game, world, "screen 1");  // the start goes on to the title
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(game.WaitForExit(60.0), 0) << game.Out() << game.Err();
    ASSERT_TRUE(standIn.Signal(SIGINT));
    EXPECT_EQ(standIn.WaitForExit(30.0), 0);

    // The signed-in panel (260 high from y 230): SIGNED IN in green, and the screen name of 24
    // characters in white at scale 3 across (352..928, 296..320).
    EXPECT_GT(signedIn.Share(584, 256, 696, 272, kGreen), 0.2);
    EXPECT_GT(signedIn.Share(356, 298, 924, 318, kWhiteText), 0.1);
    EXPECT_EQ(code.size(), 11u) << code;
    EXPECT_THAT(standIn.Out(), HasSubstr("POST /api/auth/verify-code -> 200"));
    EXPECT_THAT(standIn.Out(), HasSubstr("POST /api/auth/login -> 200"));
    EXPECT_THAT(standIn.Out(), HasSubstr("GET /api/build/latest -> 200"));
}

}  // namespace accountscreenstest
