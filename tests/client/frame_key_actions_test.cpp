// The weapon keys, Escape by what is open, and the switches of the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>

#include "client/client_app.h"
#include "client/frame_key_actions.h"
#include "client/frame_loop.h"
#include "client/front_end_pass.h"
#include "client/input_sampler.h"
#include "client/screen_focus.h"
#include "game/input_command.h"
#include "net/chat_messages.h"
#include "app_in_match.h"
#include "gl_window_fixture.h"
#include "session_test_server.h"
#include "ui/vault_screen.h"

namespace framekeyactionstest {

using testing::HasSubstr;

TEST(FrameKeys, WeaponKeysPickRowsAndSwapReturnsFromUnarmed)
{
    ClientLoadout loadout;
    loadout.primary = 2;
    loadout.secondary = 8;
    struct Step {
        WeaponKey key;
        uint8_t weapon;
        uint8_t slot;
    };
    // From the primary: swap to the secondary and back; unarmed keeps the slot, and swap then
    // takes that same slot up again.
    const Step steps[] = {
        {WeaponKey::Swap, 8, 1},    {WeaponKey::Swap, 2, 0},    {WeaponKey::Secondary, 8, 1},
        {WeaponKey::None, 0, 1},    {WeaponKey::Swap, 8, 1},    {WeaponKey::Primary, 2, 0},
        {WeaponKey::None, 0, 0},    {WeaponKey::Swap, 2, 0},    {WeaponKey::Primary, 2, 0},
    };
    FrameLoopState loop;
    loop.selectedWeapon = 2;
    loop.selectedSlot = 0;
    int index = 0;
    for (const Step& step : steps) {
        SelectWeapon(loop, loadout, step.key);
        EXPECT_EQ(loop.selectedWeapon, step.weapon) << "step " << index;
        EXPECT_EQ(loop.selectedSlot, step.slot) << "step " << index;
        ++index;
    }
}

TEST(FrameKeys, SwitchesFlipTheirSettingAndSaySo)
{
    tune::Tuning tuning;
    testing::internal::CaptureStdout();
    ToggleLightingMode(tuning);
    ToggleTracerMode(tuning);
    ToggleLightingMode(tuning);
    ToggleTracerMode(tuning);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[light] fast\n[tracers] instant\n[light] rendered\n[tracers] travelling\n");
    EXPECT_EQ(tuning.lighting.lit, 1);
    EXPECT_EQ(tuning.shotFeedback.tracerTravelling, 1);
}

// A dialog or text field of the front end closes first; only the next Escape goes on down the order.
TEST(FrameKeys, EscapeClosesAnOpenDialogBeforeTheScreenBehindIt)
{
    enum class Open { Nothing, Store, Confirmation, Field };
    struct Case {
        const char* name;
        Screen screen;
        net::LobbyPlace place;
        Open open;
        Screen screenAfter;
        net::LobbyAction queued;
    };
    const Case cases[] = {
        {"store over the loadout", Screen::Loadout, net::LobbyPlace::NoRoom, Open::Store, Screen::Loadout,
         net::LobbyAction::KeepAlive},
        {"loadout alone", Screen::Loadout, net::LobbyPlace::NoRoom, Open::Nothing, Screen::Title,
         net::LobbyAction::KeepAlive},
        {"vault confirmation", Screen::Shop, net::LobbyPlace::NoRoom, Open::Confirmation, Screen::Shop,
         net::LobbyAction::KeepAlive},
        {"room password field", Screen::Joined, net::LobbyPlace::RoomLobby, Open::Field, Screen::Joined,
         net::LobbyAction::KeepAlive},
        {"room lobby alone", Screen::Joined, net::LobbyPlace::RoomLobby, Open::Nothing, Screen::Joined,
         net::LobbyAction::LeaveRoom},
        {"field in the room list", Screen::Joined, net::LobbyPlace::NoRoom, Open::Field, Screen::Joined,
         net::LobbyAction::KeepAlive},
        {"room list alone", Screen::Joined, net::LobbyPlace::NoRoom, Open::Nothing, Screen::Title,
         net::LobbyAction::KeepAlive},
    };
    for (const Case& c : cases) {
        const auto app = std::make_unique<ClientApp>();
        app->join.screen = c.screen;
        app->session.hasLobbyView = true;
        app->session.lobby.place = c.place;
        app->store.open = c.open == Open::Store;
        if (c.open == Open::Confirmation) app->vaultConfirmation = menu::kConfirmDestroyAll;
        app->loop.shownScreen = CurrentShownScreen(*app);  // the field belongs to the screen shown
        if (c.open == Open::Field) app->ui.focusedId = 308;
        app->sampler.keys.push_back(KeyStroke{tune::g_tuning.keyBindings[tune::kKeyMenu], 0});
        TakeFrameKeyActions(*app);
        EXPECT_FALSE(app->store.open) << c.name;
        EXPECT_EQ(app->vaultConfirmation, menu::kConfirmNone) << c.name;
        EXPECT_EQ(app->ui.focusedId, 0u) << c.name;
        EXPECT_EQ(app->join.screen, c.screenAfter) << c.name;
        EXPECT_EQ(app->session.pendingAction, c.queued) << c.name;
    }
}

// On a front-end screen the keys that type characters are letters: Z does not turn the world to
// wireframe behind the sign-in screen, nor do 1, 2, 3 and Q pick weapons; in a match they do.
TEST(FrameKeys, OnTheFrontEndLettersAreNeverGameKeys)
{
    const tune::Tuning& tuning = tune::g_tuning;
    const tune::KeyBinding keys[] = {tune::kKeyWireframe, tune::kKeyWeaponNone, tune::kKeyPrimary,
                                     tune::kKeySecondary, tune::kKeySwap};
    for (const tune::KeyBinding key : keys) ASSERT_TRUE(TypesCharacter(tuning.keyBindings[key])) << key;
    EXPECT_FALSE(TypesCharacter(296)) << "F7";
    EXPECT_FALSE(TypesCharacter(256)) << "Escape";

    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "in a match" : "on the sign-in screen");
        const auto app = std::make_unique<ClientApp>();
        app->join.screen = playing ? Screen::Joined : Screen::SignIn;
        app->loop.playing = playing;
        app->loop.shownScreen = CurrentShownScreen(*app);
        app->loadout.primary = 2;
        app->loadout.secondary = 8;
        app->loop.selectedWeapon = 8;
        app->loop.selectedSlot = 1;
        app->sampler.keys.push_back(KeyStroke{tuning.keyBindings[tune::kKeyWireframe], 0});
        app->sampler.keys.push_back(KeyStroke{tuning.keyBindings[tune::kKeyPrimary], 0});
        TakeFrameKeyActions(*app);
        EXPECT_EQ(app->loop.wireframe, playing);
        EXPECT_EQ(app->loop.selectedWeapon, playing ? 2 : 8);
    }
}

std::unique_ptr<ClientApp> AppPlayingAMatchWithMetal()
{
    auto app = std::make_unique<ClientApp>();
    app->join.screen = Screen::Joined;
    app->session.hasLobbyView = true;
    app->session.lobby.place = net::LobbyPlace::Match;
    app->session.lobby.settings.metalOn = 1;
    app->loop.playing = true;
    return app;
}

// In a match the upgrades panel is a dialog too: Escape closes it and gives the view back, the
// match goes on; only a later Escape releases the cursor, and the one after that leaves.
TEST(FrameKeys, EscapeClosesTheUpgradesPanelBeforeTheMatchIsLeft)
{
    const auto app = AppPlayingAMatchWithMetal();
    app->window.cursorCaptured = true;
    const int escape = tune::g_tuning.keyBindings[tune::kKeyMenu];
    const int upgrades = tune::g_tuning.keyBindings[tune::kKeyUpgrades];

    app->sampler.keys.push_back(KeyStroke{upgrades, 0});
    TakeFrameKeyActions(*app);
    app->sampler.keys.clear();
    ASSERT_TRUE(app->loop.upgradesOpen);
    EXPECT_FALSE(app->window.cursorCaptured);

    app->sampler.keys.push_back(KeyStroke{escape, 0});
    TakeFrameKeyActions(*app);
    EXPECT_FALSE(app->loop.upgradesOpen);
    EXPECT_TRUE(app->window.cursorCaptured);
    EXPECT_EQ(app->session.pendingAction, net::LobbyAction::KeepAlive) << "the match is not left";

    TakeFrameKeyActions(*app);
    EXPECT_FALSE(app->window.cursorCaptured);
    EXPECT_EQ(app->session.pendingAction, net::LobbyAction::KeepAlive);
    TakeFrameKeyActions(*app);
    EXPECT_EQ(app->session.pendingAction, net::LobbyAction::LeaveRoom);
}

// Once the match is decided the final score takes the screen: the panel closes and F opens it no more.
TEST(FrameKeys, TheUpgradesPanelClosesWhenTheMatchEnds)
{
    const auto app = AppPlayingAMatchWithMetal();
    app->loop.upgradesOpen = true;
    TakeFrameKeyActions(*app);
    ASSERT_TRUE(app->loop.upgradesOpen) << "open while the match runs";

    app->session.lobby.winningSide = 0;
    TakeFrameKeyActions(*app);
    EXPECT_FALSE(app->loop.upgradesOpen);
    app->sampler.keys.push_back(KeyStroke{tune::g_tuning.keyBindings[tune::kKeyUpgrades], 0});
    TakeFrameKeyActions(*app);
    EXPECT_FALSE(app->loop.upgradesOpen);
}

// A field keeps the focus while its screen shows; once another screen is shown nothing holds the
// typing, so in a match the weapon keys are the player's again.
TEST(FrameKeys, LeavingAScreenTakesTheFocusFromItsFields)
{
    struct Case {
        const char* name;
        Screen screen;
        net::LobbyPlace place;
        bool playing;
    };
    const Case cases[] = {
        {"the room's settings, then the match", Screen::Joined, net::LobbyPlace::Match, true},
        {"the room list's password, then a room", Screen::Joined, net::LobbyPlace::RoomLobby, false},
        {"the room list's password, then the title", Screen::Title, net::LobbyPlace::NoRoom, false},
        {"a sign-in field, then the title", Screen::Title, net::LobbyPlace::NoRoom, false},
    };
    const Case before[] = {
        {"", Screen::Joined, net::LobbyPlace::RoomLobby, false},
        {"", Screen::Joined, net::LobbyPlace::NoRoom, false},
        {"", Screen::Joined, net::LobbyPlace::NoRoom, false},
        {"", Screen::SignIn, net::LobbyPlace::NoRoom, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto app = std::make_unique<ClientApp>();
        app->loadout.primary = 2;
        app->loadout.secondary = 8;
        app->loop.selectedWeapon = 2;
        app->session.hasLobbyView = true;
        app->join.screen = before[i].screen;
        app->session.lobby.place = before[i].place;
        app->session.lobby.settings.metalOn = 1;
        app->loop.playing = before[i].playing;
        ForgetFocusOfLeftScreen(*app);  // the screen with the field shows
        app->ui.focusedId = 308;
        TakeFrameKeyActions(*app);
        EXPECT_EQ(app->ui.focusedId, 308u) << c.name << ": kept while its screen shows";

        app->join.screen = c.screen;
        app->session.lobby.place = c.place;
        app->loop.playing = c.playing;
        // Bound to F3: a key that types no character, so that it may act on the front end too.
        int32_t& secondary = tune::g_tuning.keyBindings[tune::kKeySecondary];
        const int32_t typed = secondary;
        secondary = 292;
        app->sampler.keys.push_back(KeyStroke{secondary, 0});
        TakeFrameKeyActions(*app);
        secondary = typed;
        EXPECT_EQ(app->ui.focusedId, 0u) << c.name;
        EXPECT_EQ(app->loop.selectedWeapon, 8) << c.name << ": the weapon key acts";
    }
}

// One key as the window hears it: pressed, typed (Enter types nothing), let go.
void StrikeKey(Window& window, char key)
{
    const int code = key == '\n' ? GLFW_KEY_ENTER : std::toupper(static_cast<unsigned char>(key));
    window.OnKey(code, GLFW_PRESS);
    if (key != '\n') window.OnChar(static_cast<unsigned char>(key));
    window.OnKey(code, GLFW_RELEASE);
}

// The chat opens with its Enter: what is typed after it reaches the line whole at any frame rate,
// also the keys of the frame in which it opened, as on a slow frame; the keys of the match struck
// before the Enter in that frame do not.
TEST(FrameKeys, EveryLetterTypedAfterTheEnterThatOpensTheChatReachesTheLine)
{
    const std::string line = "another fast line";
    const std::string strokes = "wd\n" + line;
    // Each frame takes the next `keysPerFrame` strokes, the first one `first` of them: the Enter
    // with the movement keys before it, or with some of the line after it.
    for (size_t keysPerFrame = 1; keysPerFrame <= strokes.size(); ++keysPerFrame) {
        for (size_t first = 1; first <= keysPerFrame; ++first) {
            SCOPED_TRACE(std::to_string(first) + " keys, then " + std::to_string(keysPerFrame) + " a frame");
            const auto app = AppPlayingAMatchWithMetal();
            app->sampler.Bind(app->window);
            for (size_t next = 0; next < strokes.size();) {
                const size_t end = std::min(next + (next == 0 ? first : keysPerFrame), strokes.size());
                for (; next < end; ++next) StrikeKey(app->window, strokes[next]);
                SampleMouseLook(app->sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
                TakeFrameKeyActions(*app);
            }
            EXPECT_TRUE(app->loop.chatOpen);
            EXPECT_EQ(app->loop.chatText, line);
        }
    }
}

// The button keys struck for the match reach the commands of the fixed steps, each once: also those
// struck before the Enter that opens the chat, in its frame or an earlier one, and when the frame
// that held them ran no step (a frame drawn faster than the steps); the letters of the line never.
TEST(FrameKeys, ButtonKeysStruckBeforeTheChatOpensReachOneCommand)
{
    struct Case {
        const char* name;
        std::vector<std::string> frames;  // the strokes of each frame
        std::vector<int> steps;           // the fixed steps run after each frame
        std::vector<uint8_t> buttons;     // the buttons of each command, in order
    };
    const uint8_t power = kButtonPower;
    const uint8_t reloadJump = kButtonReload | kButtonJump;
    const Case cases[] = {
        {"power, then the chat, one frame", {"e\nok"}, {2}, {power, 0}},
        {"reload and jump, then the chat, one frame", {"r \nok"}, {2}, {reloadJump, 0}},
        {"power in a frame without a step", {"e", "\nok"}, {0, 2}, {power, 0}},
        {"power and Enter in a frame without a step", {"e\n", "ok"}, {0, 2}, {power, 0}},
        {"the letters of the line", {"\nre ok"}, {2}, {0, 0}},
        {"the line sent, then power", {"\nok\ne"}, {2}, {power, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto app = AppPlayingAMatchWithMetal();
        app->sampler.Bind(app->window);
        std::vector<uint8_t> buttons;
        uint32_t tick = 0;
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            for (const char key : c.frames[frame]) StrikeKey(app->window, key);
            SampleMouseLook(app->sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
            TakeFrameKeyActions(*app);
            for (int step = 0; step < c.steps[frame]; ++step) {
                buttons.push_back(BuildStepCommand(*app, false, ++tick, 1.0f / 60.0f).buttons);
            }
        }
        EXPECT_EQ(buttons, c.buttons);
    }
}

}  // namespace framekeyactionstest

namespace framekeystream {

using FrameKeyStream = clienttest::GlWindowTest;

// One key as the window hears it: pressed, then the character it types, then let go. '\n' is
// Enter, '\t' Tab, '\b' Backspace and '\x1b' Escape, which type nothing.
void Strike(Window& window, char key)
{
    int code = std::toupper(static_cast<unsigned char>(key));
    bool types = true;
    switch (key) {
    case '\n': code = GLFW_KEY_ENTER; types = false; break;
    case '\t': code = GLFW_KEY_TAB; types = false; break;
    case '\b': code = GLFW_KEY_BACKSPACE; types = false; break;
    case '\x1b': code = GLFW_KEY_ESCAPE; types = false; break;
    default: break;
    }
    window.OnKey(code, GLFW_PRESS);
    if (types) window.OnChar(static_cast<unsigned char>(key));
    window.OnKey(code, GLFW_RELEASE);
}

// Every way frames can cut `count` strokes: bit i of a cut set ends a frame after stroke i.
std::vector<std::vector<size_t>> EveryCut(size_t count)
{
    std::vector<std::vector<size_t>> cuts;
    const uint32_t ways = count > 1 ? 1u << (count - 1) : 1u;
    for (uint32_t bits = 0; bits < ways; ++bits) {
        std::vector<size_t> frames(1, 0);
        for (size_t i = 0; i < count; ++i) {
            ++frames.back();
            if (i + 1 < count && (bits >> i & 1u) != 0) frames.push_back(0);
        }
        cuts.push_back(frames);
    }
    return cuts;
}

std::string Shown(const std::string& strokes)
{
    std::string shown;
    for (const char c : strokes) {
        if (c == '\n') shown += "<Enter>";
        else if (c == '\t') shown += "<Tab>";
        else if (c == '\b') shown += "<Backspace>";
        else if (c == '\x1b') shown += "<Escape>";
        else shown += c;
    }
    return shown;
}

std::string ShownCut(const std::vector<size_t>& frames)
{
    std::string shown;
    for (const size_t n : frames) shown += (shown.empty() ? "" : "+") + std::to_string(n);
    return shown;
}

// A player in a team match with metal on (so F opens the upgrades), connected to a stand-in server
// that reads back what the game sends.
struct MatchOnAServer {
    sessiontest::StandInServer server;
    std::unique_ptr<ClientApp> app = std::make_unique<ClientApp>();

    MatchOnAServer()
    {
        sessiontest::ConnectAs(server, app->session, 0, 1.0);
        clienttest::PutInAMatch(*app);
        app->loadout.primary = 2;
        app->loadout.secondary = 8;
        app->window.framebufferWidth = 1280;
        app->window.framebufferHeight = 720;
        app->loop.shownScreen = CurrentShownScreen(*app);
        app->sampler.Bind(app->window);
    }

    // The room's place as the server's lobby state moves the player, and what the frame loop does
    // when playing changes with it.
    void MoveTo(net::LobbyPlace place)
    {
        app->session.lobby.place = place;
        app->loop.playing = place == net::LobbyPlace::Match;
        if (app->loop.playing != app->loop.wasPlaying) OnPlayingChanged(*app, tune::g_tuning);
        app->loop.wasPlaying = app->loop.playing;
    }

    // The chat lines and commands the game sent since the last call.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        for (const auto& received : server.Drain()) {
            net::BitReader reader = received.Reader();
            if (received.type == net::MessageType::Chat) {
                net::ChatMessage message;
                if (net::ReadMessage(reader, message)) sent.push_back(message.text);
            } else if (received.type == net::MessageType::Command) {
                net::CommandMessage message;
                if (net::ReadMessage(reader, message)) sent.push_back(message.line);
            }
        }
        return sent;
    }

    // The strokes in frames of the given sizes, each frame sampled, its keys acted on and its
    // front end drawn, as the frame loop does.
    void Play(const std::string& strokes, const std::vector<size_t>& frames)
    {
        size_t next = 0;
        double now = 10.0;
        for (const size_t count : frames) {
            for (size_t i = 0; i < count; ++i) Strike(app->window, strokes[next++]);
            SampleMouseLook(app->sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
            TakeFrameKeyActions(*app);
            RunFrontEndPass(*app, now, 0.25f);
            now += 0.25;
        }
    }
};

struct ChatCase {
    const char* strokes;
    std::vector<std::string> sent;  // the lines the server gets, in order
    bool upgradesOpen = false;
    uint8_t weapon = 8;  // the player starts holding the secondary (slot 1)
    uint8_t taps = 0;    // button keys that reach the next command
    bool chatOpen = false;
    bool hidden = false;  // /hidechat ran
};

// Lines that begin with each key that has a match action, keys of the match before the Enter that
// opens the chat, and keys after the Enter that sends: at every cut of the frames, the line is what
// was typed between the two Enters, the keys before the first act on the match, and those after
// the second are the match's again.
TEST_F(FrameKeyStream, EveryCutOfTheFramesSendsTheLineAsTypedAndLeavesTheRestToTheMatch)
{
    const std::vector<ChatCase> cases = {
        {"\nfun\n", {"fun"}},
        {"\n1 a\n", {"1 a"}},
        {"\n2 a\n", {"2 a"}},
        {"\n3 a\n", {"3 a"}},
        {"\nqua\n", {"qua"}},
        {"\nzap\n", {"zap"}},
        {"\neat\n", {"eat"}},
        {"\nrun\n", {"run"}},
        {"\n\tab\n", {"ab"}},
        {"\nx\bok\n", {"ok"}},
        {"\n/hidec\t\n", {}, false, 8, 0, false, true},
        {"f1e\nok\n", {"ok"}, true, 0, kButtonPower},
        {"\nab\nwasd", {"ab"}},
        {"\nab\nf", {"ab"}, true},
        {"\nab\n\ncd\n", {"ab", "cd"}},
        {"\nab\x1bq", {}, false, 2},
        {"\nab\nre", {"ab"}, false, 8, kButtonReload | kButtonPower},
        {"\nab\n\nx", {"ab"}, false, 8, 0, true},
    };
    MatchOnAServer match;
    ClientApp& app = *match.app;
    ASSERT_TRUE(app.ui.batch.Init());
    for (const ChatCase& c : cases) {
        const std::string strokes = c.strokes;
        for (const std::vector<size_t>& frames : EveryCut(strokes.size())) {
            SCOPED_TRACE(Shown(strokes) + " in frames of " + ShownCut(frames));
            app.loop.chatOpen = false;
            app.loop.chatText.clear();
            app.loop.upgradesOpen = false;
            app.loop.hideChat = false;
            app.loop.selectedWeapon = 8;
            app.loop.selectedSlot = 1;
            BuildStepCommand(app, false, 0, 1.0f / 60.0f);  // a step spends the buttons struck before
            match.Play(strokes, frames);
            EXPECT_EQ(match.Sent(), c.sent);
            EXPECT_EQ(app.loop.upgradesOpen, c.upgradesOpen);
            EXPECT_EQ(app.loop.selectedWeapon, c.weapon);
            EXPECT_EQ(app.sampler.latchedButtons, c.taps);
            EXPECT_EQ(app.loop.chatOpen, c.chatOpen);
            EXPECT_EQ(app.loop.hideChat, c.hidden);
        }
    }
    app.ui.batch.Shutdown();
}

// A player typing when his match ends ("gg"), whatever else is open, or striking a key for the
// match: the line goes with the match. In the room's lobby one Escape leaves the room; in the next
// match the chat starts closed, the keys move the player and open a new line, the draft is never
// sent, and neither the keys struck in the lobby nor the last match's scope act on the new match.
TEST_F(FrameKeyStream, ALineBeingTypedWhenTheMatchEndsGoesWithIt)
{
    const struct {
        const char* strokes;
        bool chatOpen;
    } atTheEnd[] = {{"\ngg", true}, {"f\ngg", true}, {"e\ngg", true}, {"\n/hi\t", true}, {"e", false}};
    MatchOnAServer match;
    ClientApp& app = *match.app;
    ASSERT_TRUE(app.ui.batch.Init());
    for (const auto& end : atTheEnd) {
        for (const bool nextMatch : {false, true}) {
            SCOPED_TRACE(Shown(end.strokes) + (nextMatch ? ", then the next match" : ", then Escape in the lobby"));
            match.MoveTo(net::LobbyPlace::Match);
            app.loop.chatOpen = false;
            app.loop.chatText.clear();
            app.loop.upgradesOpen = false;
            app.session.pendingAction = net::LobbyAction::KeepAlive;
            match.Play(end.strokes, {std::string(end.strokes).size()});
            ASSERT_EQ(app.loop.chatOpen, end.chatOpen);
            app.camera.scopeBlend = 1.0f;  // the sniper's scope held to the end

            match.MoveTo(net::LobbyPlace::RoomLobby);
            EXPECT_FALSE(app.loop.chatOpen);
            EXPECT_EQ(app.loop.chatText, "");
            if (!nextMatch) {
                match.Play("\x1b", {1});
                EXPECT_EQ(app.session.pendingAction, net::LobbyAction::LeaveRoom) << "one Escape leaves the room";
                EXPECT_EQ(match.Sent(), std::vector<std::string>{});
                continue;
            }
            match.Play("re ", {3});  // keys struck in the lobby, where no field has the typing
            match.MoveTo(net::LobbyPlace::Match);
            EXPECT_FALSE(app.loop.chatOpen);
            EXPECT_EQ(app.camera.scopeBlend, 0.0f);
            EXPECT_EQ(BuildStepCommand(app, false, 1, 1.0f / 60.0f).buttons, 0) << "no lobby key reaches the match";
            match.Play("wd\n", {3});
            EXPECT_TRUE(app.loop.chatOpen);
            EXPECT_EQ(app.loop.chatText, "") << "the movement keys typed nothing";
            match.Play("hi\n", {3});
            EXPECT_EQ(match.Sent(), std::vector<std::string>{"hi"}) << "only the new line is sent";
            EXPECT_EQ(app.session.pendingAction, net::LobbyAction::KeepAlive);
        }
    }
    app.ui.batch.Shutdown();
}

// The fields Enter submits in a server's rooms, typed into in their clicked field with W A S D
// right after the Enter: at every cut of the frames the submission carries what came before the
// Enter, and the letters after it change nothing of it. In the room list Enter joins the picked
// room (here the only locked one); in the host's room it locks the room.
TEST_F(FrameKeyStream, EnterInARoomsPasswordSubmitsWhatCameBeforeIt)
{
    struct FieldCase {
        const char* name;
        net::LobbyPlace place;
        uint32_t field;
        net::LobbyAction queued;
        uint16_t roomId;
    };
    const FieldCase cases[] = {
        {"the room list's password", net::LobbyPlace::NoRoom, 6, net::LobbyAction::JoinRoom, 7},
        {"the host's password", net::LobbyPlace::RoomLobby, 308, net::LobbyAction::ChangeRoomSettings, 0},
    };
    const std::string strokes = "pw\nwasd";
    sessiontest::StandInServer server;
    const std::unique_ptr<ClientApp> owned = std::make_unique<ClientApp>();
    ClientApp& app = *owned;
    ASSERT_TRUE(app.ui.batch.Init());
    sessiontest::ConnectAs(server, app.session, 0, 1.0);
    app.join.screen = Screen::Joined;
    app.session.hasLobbyView = true;
    net::LobbyRoomEntry open;
    open.id = 3;
    open.name = "open room";
    open.open = true;
    net::LobbyRoomEntry locked = open;
    locked.id = 7;
    locked.name = "locked room";
    locked.hasPassword = true;
    app.session.lobby.rooms = {open, locked};
    app.session.lobby.isHost = true;
    app.session.lobby.roomName = "mine";
    app.window.framebufferWidth = 1280;
    app.window.framebufferHeight = 720;
    app.sampler.Bind(app.window);
    for (const FieldCase& c : cases) {
        app.session.lobby.place = c.place;
        app.loop.shownScreen = CurrentShownScreen(app);
        for (const std::vector<size_t>& frames : EveryCut(strokes.size())) {
            SCOPED_TRACE(std::string(c.name) + ": " + Shown(strokes) + " in frames of " + ShownCut(frames));
            app.session.SetRoomPassword("");
            app.session.pendingAction = net::LobbyAction::KeepAlive;
            app.session.pendingRoomId = 0;
            app.ui.focusedId = 0;
            double now = 10.0;
            RunFrontEndPass(app, now, 0.25f);  // the field shows the password in force
            app.ui.focusedId = c.field;        // and is clicked
            size_t next = 0;
            for (const size_t count : frames) {
                for (size_t i = 0; i < count; ++i) Strike(app.window, strokes[next++]);
                SampleMouseLook(app.sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
                TakeFrameKeyActions(app);
                RunFrontEndPass(app, now, 0.25f);
                now += 0.25;
            }
            SampleMouseLook(app.sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
            RunFrontEndPass(app, now, 0.25f);  // a frame more, for what was held back
            EXPECT_EQ(app.session.roomPassword, "pw");
            EXPECT_EQ(app.session.pendingAction, c.queued);
            EXPECT_EQ(app.session.pendingRoomId, c.roomId);
        }
    }
    app.ui.batch.Shutdown();
}

}  // namespace framekeystream
