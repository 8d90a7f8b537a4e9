// The room browser: rows and their lines, the overflow line, buttons while a lobby action is
// pending, the password field and what the buttons queue.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lobby_fixtures.h"
#include "screen_driver.h"
#include "ui/menu_palette.h"
#include "ui/room_browser.h"

namespace roombrowsertest {

using uitest::ScreenDriver;

auto DrawBrowser(ScreenDriver& d, GameSession& session)
{
    return [&d, &session] { return menu::DrawRoomBrowser(d.ctx, session, false); };
}

size_t RowBoxes(const ScreenDriver& d)
{
    size_t rows = 0;
    for (const uitest::SolidRect& rect : d.Rects()) {
        rows += rect.colour == 0xff322722 && rect.w == 612.0f ? 1 : 0;
    }
    return rows;
}

TEST(RoomBrowser, TwelveRoomsShowEightRowsAndAScrollBarForTheRest)
{
    const struct {
        int rooms;
        size_t rows;
        bool bar;
        float panelHeight;
    } cases[] = {
        {0, 0, false, 334.0f},
        {1, 1, false, 334.0f},
        {8, 8, false, 698.0f},
        {12, 8, true, 698.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rooms);
        GameSession session;
        std::vector<net::LobbyRoomEntry> rooms;
        for (int i = 0; i < c.rooms; ++i) {
            rooms.push_back(lobbytest::Room(static_cast<uint16_t>(10 + i), "room", 2));
        }
        lobbytest::PutInLobby(session, rooms);
        menu::RoomBrowserFirstRow() = 0;
        ScreenDriver d;
        d.Idle(DrawBrowser(d, session));
        EXPECT_EQ(RowBoxes(d), c.rows);
        EXPECT_EQ(d.Panel().h, c.panelHeight);
        EXPECT_EQ(d.Has("no rooms yet"), c.rooms == 0);
        EXPECT_EQ(d.Has("^") && d.Has("v"), c.bar);
        if (c.bar) {
            // The down arrow brings the ninth room into the last row.
            d.ClickText("v", DrawBrowser(d, session));
            EXPECT_EQ(menu::RoomBrowserFirstRow(), 1);
            EXPECT_EQ(RowBoxes(d), 8u);
        }
    }
}

TEST(RoomBrowser, RowLineNamesPlayersModeAndState)
{
    const struct {
        int members;
        uint8_t mode;
        bool started;
        bool locked;
        const char* line;
    } cases[] = {
        {1, 0, false, false, "1 player  -  TEAM DEATHMATCH"},
        {3, 1, false, false, "3 players  -  FREE FOR ALL"},
        {0, 0, true, true, "0 players  -  TEAM DEATHMATCH  -  in progress  -  LOCKED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GameSession session;
        net::LobbyRoomEntry room = lobbytest::Room(3, "den", c.members);
        room.gameMode = c.mode;
        room.started = c.started;
        room.hasPassword = c.locked;
        lobbytest::PutInLobby(session, {room});
        ScreenDriver d;
        d.Idle(DrawBrowser(d, session));
        const auto line = d.Find(c.line);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->colour, c.locked ? menu::kAmber : menu::kGrey);
    }
}

TEST(RoomBrowser, JoinAndCreateQueueTheirActionsAndArePausedWhileOneIsPending)
{
    GameSession session;
    lobbytest::PutInLobby(session, {lobbytest::Room(21, "open", 2), lobbytest::Room(22, "running", 4, false)});
    session.SetRoomPassword("secret");
    ScreenDriver d;
    const auto draw = DrawBrowser(d, session);
    d.Idle(draw);
    EXPECT_TRUE(d.AllLabels("JOIN", true));
    EXPECT_TRUE(d.AllLabels("IN GAME", false));

    d.ClickText("JOIN", draw);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
    EXPECT_EQ(session.pendingRoomId, 21);
    EXPECT_EQ(session.roomPassword, "secret");

    d.Idle(draw);
    EXPECT_TRUE(d.AllLabels("CREATE ROOM", false));
    EXPECT_TRUE(d.AllLabels("JOIN", false));
    d.ClickText("CREATE ROOM", draw);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);

    session.pendingAction = net::LobbyAction::KeepAlive;
    d.Idle(draw);
    d.ClickText("CREATE ROOM", draw);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::CreateRoom);
    EXPECT_EQ(session.pendingRoomId, 0);
    EXPECT_EQ(session.roomPassword, "");
}

TEST(RoomBrowser, PasswordFieldKeepsTwentyFourBytesAndCanBeCleared)
{
    GameSession session;
    lobbytest::PutInLobby(session, {});
    ScreenDriver d;
    const auto draw = DrawBrowser(d, session);
    d.Idle(draw);
    ASSERT_TRUE(d.Has("none"));
    d.ClickText("none", draw);
    d.Type(std::string(30, 'k'), draw);
    EXPECT_EQ(session.roomPassword, std::string(24, 'k'));
    for (const uitest::TextRun& run : d.Texts()) {
        EXPECT_EQ(run.text.find("kk"), std::string::npos) << "the password shows";
    }

    for (int i = 0; i < 24; ++i) {
        d.Type(std::string(1, ui::kEraseEdit), draw);
    }
    EXPECT_EQ(session.roomPassword, "");
}

// The field takes typing once clicked: a Tab (the scores' key) with letters after it reaches it not.
TEST(RoomBrowser, ThePasswordFieldTakesTypingOnceClickedNotOnTab)
{
    GameSession session;
    lobbytest::PutInLobby(session, {});
    ScreenDriver d;
    const auto draw = DrawBrowser(d, session);
    d.Idle(draw);
    d.Type(std::string(1, ui::kTabEdit) + "wasd", draw);
    EXPECT_EQ(d.ctx.focusedId, 0u);
    EXPECT_EQ(session.roomPassword, "");
    d.ClickText("none", draw);
    d.Type("wasd", draw);
    EXPECT_EQ(session.roomPassword, "wasd");
}

// JOIN on a locked room with no password typed asks nothing of the server: the line over the field
// says to click it and type the room's password, and once one is typed JOIN goes. An open room is
// joined at once.
TEST(RoomBrowser, JoinOnALockedRoomWithNoPasswordSaysToTypeItInTheField)
{
    const char* kAsk = "that room is locked - click the field below and type its password";
    GameSession session;
    net::LobbyRoomEntry locked = lobbytest::Room(31, "den", 2);
    locked.hasPassword = true;
    lobbytest::PutInLobby(session, {locked, lobbytest::Room(32, "open", 1)});
    menu::RoomBrowserFirstRow() = 0;
    menu::RoomBrowserLockedRoomAsked() = -1;
    ScreenDriver d;
    const auto draw = DrawBrowser(d, session);
    d.Idle(draw);
    EXPECT_TRUE(d.Has("password, for a locked room"));
    EXPECT_FALSE(d.Has(kAsk));

    d.ClickText("JOIN", draw, 0);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::KeepAlive) << "no join that must fail";
    d.Idle(draw);
    const auto ask = d.Find(kAsk);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->colour, menu::kAmber);
    EXPECT_LE(ask->Width(), 612.0f) << "within the panel";
    EXPECT_FALSE(d.Has("password, for a locked room"));

    d.ClickText("none", draw);
    d.Type("secret", draw);
    EXPECT_FALSE(d.Has(kAsk));
    d.ClickText("JOIN", draw, 0);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
    EXPECT_EQ(session.pendingRoomId, 31);
    EXPECT_EQ(session.roomPassword, "secret");

    session.pendingAction = net::LobbyAction::KeepAlive;
    session.SetRoomPassword("");
    d.Idle(draw);
    EXPECT_FALSE(d.Has(kAsk)) << "asked once, for that one JOIN";
    d.ClickText("JOIN", draw, 1);
    EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
    EXPECT_EQ(session.pendingRoomId, 32);
}

net::LobbyRoomEntry LockedRoom(uint16_t id)
{
    net::LobbyRoomEntry room = lobbytest::Room(id, "den", 2);
    room.hasPassword = true;
    return room;
}

// Twelve locked rooms numbered from `first`: more than the list shows at once.
std::vector<net::LobbyRoomEntry> TwelveLockedRooms(uint16_t first)
{
    std::vector<net::LobbyRoomEntry> rooms;
    for (uint16_t i = 0; i < 12; ++i) rooms.push_back(LockedRoom(uint16_t(first + i)));
    return rooms;
}

constexpr const char* kOpenedSince = "that room has opened - press Enter or its JOIN to go in";

// Enter in the password field joins a locked room whose JOIN the player pressed on the list as it
// is shown now, though its host may have opened it since, or else the only locked room listed, and
// nothing else: not a room picked before the player was last in a room, not one picked and since
// closed (its number may come back), not an open one he never saw locked. When it joins nothing
// the line over the field says what to do, and the typing ends there: keys struck next do not
// lengthen the password. A picked room opened since is said over the field.
TEST(RoomBrowser, EnterInThePasswordFieldJoinsOnlyALockedRoomPickedOnTheListShownOrTheOnlyOne)
{
    using Steps = std::function<void(ScreenDriver&, GameSession&, const std::function<bool()>&)>;
    // A JOIN that went to the server, and its answer: the player in that room.
    const auto joinedAndAnswered = [](GameSession& s) {
        ASSERT_EQ(s.pendingAction, net::LobbyAction::JoinRoom);
        s.pendingAction = net::LobbyAction::KeepAlive;
        lobbytest::ShowInRoom(s, s.pendingRoomId);
    };
    const struct {
        const char* name;
        std::vector<net::LobbyRoomEntry> rooms;
        Steps before;     // what the player did before he typed the password and pressed Enter
        uint16_t joined;  // the room Enter asks to join; 0 for none
        const char* over = nullptr;  // the line over the field before the password is typed, if named
    } cases[] = {
        {"JOIN on the open room, in it, LEAVE: the only locked room",
         {lobbytest::Room(21, "open", 1), LockedRoom(22)},
         [&](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);
             joinedAndAnswered(s);
             lobbytest::ShowRoomList(s, {lobbytest::Room(21, "open", 2), LockedRoom(22)});
         },
         22},
        {"JOIN on a locked room, which then closed: not the other locked room",
         {LockedRoom(31), LockedRoom(32)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);  // no password typed: it is asked for
             lobbytest::ShowRoomList(s, {LockedRoom(32)});
         },
         0},
        {"JOIN on a locked room, which closed, and its number came back", {LockedRoom(33)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);
             lobbytest::ShowRoomList(s, {});
             d.Idle(draw);
             lobbytest::ShowRoomList(s, {lobbytest::Room(34, "open", 1), LockedRoom(33)});
         },
         0},
        {"two locked rooms, no JOIN pressed", {LockedRoom(41), LockedRoom(42)},
         [](ScreenDriver&, GameSession&, const auto&) {}, 0},
        {"JOIN on a locked room before the player was last in a room",
         {LockedRoom(51), LockedRoom(52)},
         [&](ScreenDriver& d, GameSession& s, const auto& draw) {
             s.SetRoomPassword("old");
             d.ClickText("JOIN", draw, 1);
             joinedAndAnswered(s);
             lobbytest::ShowRoomList(s, {LockedRoom(51), LockedRoom(52)});
         },
         0},
        {"JOIN on a locked room refused for a wrong password, the list still shown",
         {LockedRoom(61), LockedRoom(62)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             s.SetRoomPassword("bad");
             d.ClickText("JOIN", draw, 1);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {LockedRoom(61), LockedRoom(62)}, "wrong password");
         },
         62},
        {"JOIN on a locked room with no password typed", {LockedRoom(71), LockedRoom(72)},
         [](ScreenDriver& d, GameSession&, const auto& draw) { d.ClickText("JOIN", draw, 1); }, 72},
        {"JOIN on a locked room, then the server left and joined again", {LockedRoom(91), LockedRoom(92)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 1);
             s.Disconnect();
             ASSERT_TRUE(s.Connect(tune::Tuning{}, net::LoopbackAddress(9)));
             s.state = GameSession::State::Connected;  // accepted; its first lobby state follows
             lobbytest::ShowRoomList(s, {LockedRoom(91), LockedRoom(92)});
         },
         0},
        {"no JOIN pressed, one of the two rooms locked", {lobbytest::Room(81, "open", 1), LockedRoom(82)},
         [](ScreenDriver&, GameSession&, const auto&) {}, 82},
        {"JOIN on the open room refused as full, the list still shown: the only locked room",
         {lobbytest::Room(101, "open", 1), LockedRoom(102)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {lobbytest::Room(101, "open", 1), LockedRoom(102)}, "the room is full");
         },
         102},
        {"JOIN on a locked room with no password typed, which its host then opened: that room",
         {LockedRoom(111), LockedRoom(112)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 1);
             lobbytest::ShowRoomList(s, {LockedRoom(111), lobbytest::Room(112, "open", 2)});
         },
         112, kOpenedSince},
        {"JOIN on a locked room refused for a wrong password, which its host then opened: that room",
         {LockedRoom(121), LockedRoom(122)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             s.SetRoomPassword("bad");
             d.ClickText("JOIN", draw, 0);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {lobbytest::Room(121, "open", 2), LockedRoom(122)}, "wrong password");
         },
         121, kOpenedSince},
        {"JOIN on a locked room far down the list, which its host then opened, the list scrolled back",
         TwelveLockedRooms(130),
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             menu::RoomBrowserFirstRow() = 4;
             d.Idle(draw);
             d.ClickText("JOIN", draw, 7);
             std::vector<net::LobbyRoomEntry> rooms = TwelveLockedRooms(130);
             rooms.back().hasPassword = false;
             lobbytest::ShowRoomList(s, rooms);
             menu::RoomBrowserFirstRow() = 0;
         },
         141},
        {"JOIN on a locked room, which its host opened and which then closed: none",
         {LockedRoom(151), LockedRoom(152)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 1);
             lobbytest::ShowRoomList(s, {LockedRoom(151), lobbytest::Room(152, "open", 2)});
             d.Idle(draw);
             lobbytest::ShowRoomList(s, {LockedRoom(151)});
         },
         0},
        {"JOIN on the open room refused as full, which its host then locked and opened again: that room",
         {lobbytest::Room(161, "open", 1), LockedRoom(162)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {LockedRoom(161), LockedRoom(162)}, "the room is full");
             d.Idle(draw);
             lobbytest::ShowRoomList(s, {lobbytest::Room(161, "open", 1), LockedRoom(162)});
         },
         161, kOpenedSince},
        {"JOIN on a locked room, which its host opened, Enter refused as full: that room still",
         {LockedRoom(171), LockedRoom(172)},
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 0);
             lobbytest::ShowRoomList(s, {lobbytest::Room(171, "open", 2), LockedRoom(172)});
             d.Idle(draw);
             d.ClickText("none", draw);
             d.PressKey(&ui::Input::enter, draw);
             ASSERT_EQ(s.pendingAction, net::LobbyAction::JoinRoom);
             ASSERT_EQ(s.pendingRoomId, 171);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {lobbytest::Room(171, "open", 2), LockedRoom(172)}, "the room is full");
         },
         171, kOpenedSince},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu::RoomBrowserScreenState() = {};
        GameSession session;
        lobbytest::MarkConnected(session);
        lobbytest::ShowRoomList(session, c.rooms);
        ScreenDriver d;
        const std::function<bool()> draw = DrawBrowser(d, session);
        d.Idle(draw);
        c.before(d, session, draw);
        session.SetRoomPassword("");
        d.Idle(draw);
        if (c.over != nullptr) {
            const std::optional<uitest::TextRun> over = d.Find(c.over);
            EXPECT_TRUE(over.has_value()) << "the line over the field says what to do";
            EXPECT_EQ(over.value_or(uitest::TextRun{}).colour, menu::kAmber);
            EXPECT_LE(over.value_or(uitest::TextRun{}).Width(), 612.0f) << "within the panel";
        }
        d.ClickText("none", draw);
        d.Type("pw", draw);
        d.PressKey(&ui::Input::enter, draw);
        EXPECT_EQ(d.ctx.focusedId, 0u) << "the typing ends with Enter";
        d.Type("xyz", draw);
        EXPECT_EQ(session.roomPassword, "pw");
        if (c.joined != 0) {
            EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
            EXPECT_EQ(session.pendingRoomId, c.joined);
            continue;
        }
        EXPECT_EQ(session.pendingAction, net::LobbyAction::KeepAlive)
            << "asked to join room " << session.pendingRoomId;
        // The line over the field: no longer what the field is for, but what to do.
        EXPECT_FALSE(d.Has("password, for a locked room"));
        std::vector<std::string> said;
        for (const uitest::TextRun& run : d.Texts()) {
            if (run.colour == menu::kAmber && std::fabs(run.scale - 1.15f) < 0.01f) said.push_back(run.text);
        }
        EXPECT_EQ(said.size(), 1u) << testing::PrintToString(said);
        for (const std::string& line : said) {
            EXPECT_NE(line.find("JOIN"), std::string::npos) << line;
            EXPECT_LE(render::UiRenderer::MeasureText(line.c_str(), 1.15f), 612.0f) << line;
        }
    }
}

// A line over the field that says to press Enter stands where the field has no typing: the field's
// own Enter ended it, or JOIN's click left it. An Enter then, in any of the forms a frame's input
// holds one, does what Enter in the field would. An Enter the field took is
// read once, and an Enter under any other line does nothing.
TEST(RoomBrowser, AnEnterWithTheFieldLeftDoesWhatTheLineOverItSays)
{
    using Steps = std::function<void(ScreenDriver&, GameSession&, const std::function<bool()>&)>;
    const auto enterInTheField = [](ScreenDriver& d, const std::function<bool()>& draw, const std::string& typed) {
        d.ClickText("none", draw);
        d.Type(typed, draw);
        d.PressKey(&ui::Input::enter, draw);
    };
    const struct {
        const char* name;
        Steps before;      // what brought the line over the field
        const char* over;  // the line then
        uint16_t joined;   // the room a bare Enter asks to join; 0 for none
    } cases[] = {
        {"JOIN on a locked room with no password typed, which its host then opened",
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             d.ClickText("JOIN", draw, 1);
             lobbytest::ShowRoomList(s, {LockedRoom(11), lobbytest::Room(12, "open", 2)});
         },
         kOpenedSince, 12},
        {"Enter in the field with no password typed, the only locked room, which its host then opened",
         [&](ScreenDriver& d, GameSession& s, const auto& draw) {
             lobbytest::ShowRoomList(s, {lobbytest::Room(11, "open", 1), LockedRoom(12)});
             d.Idle(draw);
             enterInTheField(d, draw, "");
             ASSERT_EQ(s.pendingAction, net::LobbyAction::KeepAlive) << "no join that must fail";
             lobbytest::ShowRoomList(s, {lobbytest::Room(11, "open", 1), lobbytest::Room(12, "open", 2)});
         },
         kOpenedSince, 12},
        {"JOIN on a locked room refused for a wrong password, which its host then opened",
         [](ScreenDriver& d, GameSession& s, const auto& draw) {
             s.SetRoomPassword("bad");
             d.ClickText("JOIN", draw, 0);
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {lobbytest::Room(11, "open", 2), LockedRoom(12)}, "wrong password");
         },
         kOpenedSince, 11},
        {"Enter in the field while a request waits for its answer, which then came",
         [&](ScreenDriver& d, GameSession& s, const auto& draw) {
             lobbytest::ShowRoomList(s, {LockedRoom(11), lobbytest::Room(12, "open", 1)});
             d.Idle(draw);
             s.pendingAction = net::LobbyAction::CreateRoom;
             enterInTheField(d, draw, "pw");
             s.pendingAction = net::LobbyAction::KeepAlive;
             lobbytest::ShowRoomList(s, {LockedRoom(11), lobbytest::Room(12, "open", 1)}, "the room is full");
         },
         "wait for the server's answer, then press Enter again", 11},
        {"JOIN on a locked room with no password typed: the line says to click the field",
         [](ScreenDriver& d, GameSession&, const auto& draw) { d.ClickText("JOIN", draw, 1); },
         "that room is locked - click the field below and type its password", 0},
        {"Enter in the field with two rooms locked",
         [&](ScreenDriver& d, GameSession& s, const auto& draw) {
             lobbytest::ShowRoomList(s, {LockedRoom(11), LockedRoom(12), LockedRoom(13)});
             d.Idle(draw);
             enterInTheField(d, draw, "pw");
         },
         "several rooms are locked - press JOIN on yours", 0},
        {"no JOIN pressed, two rooms locked", [](ScreenDriver&, GameSession&, const auto&) {},
         "password, for a locked room", 0},
    };
    // An Enter held over from the frame before comes as its edit alone.
    const struct {
        const char* name;
        std::string edits;
        uint8_t flag;
    } enters[] = {{"the key's edit and its flag", std::string(1, ui::kEnterEdit), 1},
                  {"the flag alone", "", 1},
                  {"the key's edit alone", std::string(1, ui::kEnterEdit), 0}};
    for (const auto& c : cases) {
        for (const auto& enter : enters) {
            SCOPED_TRACE(std::string(c.name) + ", " + enter.name);
            menu::RoomBrowserScreenState() = {};
            GameSession session;
            lobbytest::MarkConnected(session);
            lobbytest::ShowRoomList(session, {LockedRoom(11), LockedRoom(12)});
            ScreenDriver d;
            const std::function<bool()> draw = DrawBrowser(d, session);
            d.Idle(draw);
            c.before(d, session, draw);
            d.Idle(draw);
            ASSERT_TRUE(d.Has(c.over)) << "the line over the field";
            ASSERT_EQ(session.pendingAction, net::LobbyAction::KeepAlive);
            ASSERT_EQ(d.ctx.focusedId, 0u) << "the field has no typing";

            ui::Input key = ScreenDriver::Away();
            key.text = enter.edits;
            key.enter = enter.flag;
            d.Frame(key, draw);
            if (c.joined == 0) {
                EXPECT_EQ(session.pendingAction, net::LobbyAction::KeepAlive)
                    << "asked to join room " << session.pendingRoomId;
                EXPECT_TRUE(d.Has(c.over)) << "the line stands";
                continue;
            }
            EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
            EXPECT_EQ(session.pendingRoomId, c.joined);
            d.Idle(draw);
            EXPECT_FALSE(d.Has("wait for the server's answer, then press Enter again")) << "the Enter read once";
        }
    }
}

// The field's own Enter under the line that says to press it is read once: it joins, and no second
// reading of it says to wait for the answer to the first; after a Tab it waits for the field the
// Tab passes the typing to (the same one, the list's only field) and is read there.
TEST(RoomBrowser, AnEnterTheFieldTookUnderTheOpenedLineJoinsOnce)
{
    for (const char* edits : {"\r", "\t\r"}) {
        SCOPED_TRACE(testing::PrintToString(edits));
        menu::RoomBrowserScreenState() = {};
        GameSession session;
        lobbytest::MarkConnected(session);
        lobbytest::ShowRoomList(session, {LockedRoom(11), LockedRoom(12)});
        ScreenDriver d;
        const std::function<bool()> draw = DrawBrowser(d, session);
        d.Idle(draw);
        d.ClickText("JOIN", draw, 0);
        lobbytest::ShowRoomList(session, {lobbytest::Room(11, "open", 2), LockedRoom(12)});
        d.Idle(draw);
        ASSERT_TRUE(d.Has(kOpenedSince));
        d.ClickText("none", draw);
        ui::Input key = ScreenDriver::Away();
        key.text = edits;
        key.enter = 1;
        d.Frame(key, draw);
        d.Idle(draw);
        EXPECT_EQ(session.pendingAction, net::LobbyAction::JoinRoom);
        EXPECT_EQ(session.pendingRoomId, 11);
        EXPECT_EQ(session.lobbyActionsAsked, 1u);
        EXPECT_FALSE(d.Has("wait for the server's answer, then press Enter again"));
    }
}

TEST(RoomBrowser, MainMenuIsTheResult)
{
    GameSession session;
    lobbytest::PutInLobby(session, {});
    ScreenDriver d;
    const auto draw = DrawBrowser(d, session);
    EXPECT_FALSE(d.Idle(draw));
    EXPECT_TRUE(d.ClickText("MAIN MENU", draw));
}

}  // namespace roombrowsertest
