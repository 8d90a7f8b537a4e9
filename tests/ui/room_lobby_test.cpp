// The room lobby: what a guest and the host may touch, sides, bots and members, the map and mode,
// the password, the summary line, and the ADVANCED page's rows, scrolling and typed values.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lobby_fixtures.h"
#include "screen_driver.h"
#include "ui/hud_drawing.h"
#include "ui/label_contrast.h"
#include "ui/menu_palette.h"
#include "ui/room_lobby.h"

namespace roomlobbytest {

using lobbytest::Member;
using uitest::ScreenDriver;

constexpr uint8_t kAny = 255;

class RoomLobby : public ::testing::Test {
protected:
    ScreenDriver d;
    GameSession session;
    std::vector<SheetIcon> portraits;
    std::vector<SheetIcon> previews;

    void SetUp() override { menu::RoomLobbyScreenState() = {}; }

    auto Draw()
    {
        return [this] { menu::DrawRoomLobby(d.ctx, session, portraits, previews); };
    }

    void Idle() { d.Idle(Draw()); }
    void ClickText(const char* label, size_t index = 0) { d.ClickText(label, Draw(), index); }
    void Click(float x, float y) { d.Click(x, y, Draw()); }

    void OpenAdvanced()
    {
        Idle();
        ClickText("ADVANCED");
        Idle();
        ASSERT_EQ(menu::RoomLobbyScreenState().page, menu::kLobbyPageAdvanced);
    }

    // The panel's corner on the current page.
    float Px() { return d.Panel().x; }
    float Py() { return d.Panel().y; }

    // The middle of the text field of the ADVANCED page's `row`th visible row.
    void ClickRowField(int row) { Click(Px() + 64.0f + 752.0f - 168.0f + 49.0f, Py() + 164.0f + 76.0f * row + 19.0f); }

    void TypeAndEnter(const std::string& text)
    {
        d.Type(std::string(1, ui::kEraseEdit), Draw());
        d.Type(text, Draw());
        d.PressKey(&ui::Input::enter, Draw());
    }

    bool Pending(net::LobbyAction action) const { return session.pendingAction == action; }

    // One case of a table: the session connected to `server`, with no password and nothing
    // pending, the screen as first opened, and a pause that makes no click a double-click.
    void StartAfresh(sessiontest::StandInServer& server)
    {
        sessiontest::ConnectAs(server, session, 1, 1.0);
        session.SetRoomPassword("");
        session.pendingAction = session.followingAction = net::LobbyAction::KeepAlive;
        menu::RoomLobbyScreenState() = {};
        d.Pause(1.0);
    }
};

TEST(RoomLobbyBots, CountAndLastBotBySide)
{
    net::LobbyStateMessage lobby;
    lobby.members = {Member(1, 0), Member(5, 0, true), Member(6, 1, true), Member(9, 0, true), Member(2, 1)};
    const struct {
        uint8_t side;
        int count;
        int last;
    } cases[] = {{0, 2, 9}, {1, 1, 6}, {kAny, 3, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(menu::CountLobbyBots(lobby, c.side), c.count) << int(c.side);
        EXPECT_EQ(menu::LastLobbyBot(lobby, c.side), c.last) << int(c.side);
    }
    lobby.members = {Member(1, 0)};
    EXPECT_EQ(menu::CountLobbyBots(lobby, kAny), 0);
    EXPECT_EQ(menu::LastLobbyBot(lobby, kAny), -1);
}

TEST_F(RoomLobby, AGuestSeesEveryControlDisabledAndValuesInBoxes)
{
    net::RoomSettings settings;
    settings.metalOn = 1;
    lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(2, 1, false, "guest")}, settings);
    session.lobby.ownSlot = 2;
    session.lobby.isHost = false;

    Idle();
    for (const char* label : {"<", ">", "+ BOT", "-", "START MATCH"}) {
        EXPECT_TRUE(d.AllLabels(label, false)) << label;
    }
    EXPECT_TRUE(d.AllLabels("LEAVE", true));
    EXPECT_TRUE(d.Has("waiting for the host to start"));
    EXPECT_TRUE(d.Has("open to anybody"));
    EXPECT_FALSE(d.Has("X"));

    OpenAdvanced();
    for (const char* label : {"<", ">", "UNTIL IT STARTS", "START MATCH"}) {
        EXPECT_TRUE(d.AllLabels(label, false)) << label;
    }
    EXPECT_EQ(d.Count("1x"), 3u);  // DAMAGE, SPEED and HEALTH in their boxes
    EXPECT_TRUE(d.Has("3"));
    for (const uitest::SolidRect& rect : d.Rects()) {
        EXPECT_FALSE(rect.w == 98.0f && rect.h == 38.0f) << "a text field is drawn";
    }
    ui::Input wheel = ScreenDriver::Away();
    wheel.wheel = -1.0f;
    d.Frame(wheel, Draw());
    d.Frame(wheel, Draw());
    EXPECT_TRUE(d.AllLabels("ON", false));
    EXPECT_TRUE(d.Has("METAL RATE"));
    EXPECT_TRUE(d.AllLabels(">", false));

    // Clicking where the host's field would be does not focus anything.
    ClickRowField(4);
    EXPECT_EQ(d.ctx.focusedId, 0u);
    ClickText("START MATCH");
    EXPECT_TRUE(Pending(net::LobbyAction::KeepAlive));
}

TEST_F(RoomLobby, HostStartsAndLeavesOnlyWhileNothingIsPending)
{
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    Idle();
    EXPECT_TRUE(d.Has("you are the host - set the room up, then start"));
    EXPECT_TRUE(d.AllLabels("START MATCH", true));
    ClickText("START MATCH");
    EXPECT_TRUE(Pending(net::LobbyAction::StartMatch));
    EXPECT_EQ(session.pendingRoomId, 0);

    Idle();
    EXPECT_TRUE(d.AllLabels("START MATCH", false));
    EXPECT_TRUE(d.AllLabels("LEAVE", false));

    session.pendingAction = net::LobbyAction::KeepAlive;
    Idle();
    ClickText("LEAVE");
    EXPECT_TRUE(Pending(net::LobbyAction::LeaveRoom));
    EXPECT_EQ(session.pendingRoomId, 0);
}

TEST_F(RoomLobby, APlayerMayOnlyMoveToTheSmallerSide)
{
    const struct {
        int red, blue;
        uint8_t ownSide;
        const char* underRed;
        const char* underBlue;
    } cases[] = {
        // The button says why the move is closed: the sides are even, or that side is bigger.
        {2, 2, 0, "YOUR TEAM", "SIDES ARE EVEN"},
        {2, 2, 1, "SIDES ARE EVEN", "YOUR TEAM"},
        {1, 1, 0, "YOUR TEAM", "SIDES ARE EVEN"},
        {3, 2, 0, "YOUR TEAM", "JOIN"},
        {2, 3, 1, "JOIN", "YOUR TEAM"},
        {3, 2, 1, "SIDE IS BIGGER", "YOUR TEAM"},
        {2, 1, kAny, "JOIN", "JOIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.red) + " against " + std::to_string(c.blue) + ", own side " +
                     std::to_string(c.ownSide));
        menu::RoomLobbyScreenState() = {};
        std::vector<net::LobbyMember> members;
        uint8_t slot = 1;
        for (int i = 0; i < c.red; ++i) {
            members.push_back(Member(slot++, 0));
        }
        for (int i = 0; i < c.blue; ++i) {
            members.push_back(Member(slot++, 1));
        }
        members.push_back(Member(50, c.ownSide));
        if (c.ownSide == 0) {
            members.erase(members.begin());
        } else if (c.ownSide == 1) {
            members.erase(members.begin() + c.red);
        }
        lobbytest::PutInRoom(session, 50, members);
        session.pendingAction = net::LobbyAction::KeepAlive;
        Idle();

        const float middle = Px() + 384.0f + 236.0f;  // between the two side buttons
        EXPECT_FALSE(d.Has("TEAM FULL"));
        for (const std::string label : {"YOUR TEAM", "JOIN", "SIDES ARE EVEN", "SIDE IS BIGGER"}) {
            const bool closed = label == "SIDES ARE EVEN" || label == "SIDE IS BIGGER";
            for (size_t i = 0; i < d.Count(label); ++i) {
                const auto run = d.Find(label, i);
                const bool underRed = run->x + run->Width() / 2.0f < middle;
                EXPECT_EQ(label, underRed ? c.underRed : c.underBlue);
                if (label == "YOUR TEAM") {
                    // On the side's own colour, in a label that reads on it.
                    EXPECT_GE(ui::ContrastRatio(run->colour, hud::TeamColour(underRed ? 0 : 1)), ui::kMinLabelContrast);
                } else {
                    EXPECT_EQ(run->colour, closed ? ui::kDisabledText : ui::kLabelText);
                }
            }
        }
        EXPECT_TRUE(d.Has(c.underRed));
        EXPECT_TRUE(d.Has(c.underBlue));
        if (std::string(c.underBlue) == "JOIN") {
            ClickText("JOIN", d.Count("JOIN") - 1);
            EXPECT_TRUE(Pending(net::LobbyAction::SwitchSide));
            EXPECT_EQ(session.wantedSide, 1);
        }
    }
}

TEST_F(RoomLobby, HostAddsAndRemovesBotsAndMembers)
{
    sessiontest::StandInServer server;
    sessiontest::ConnectAs(server, session, 1, 1.0);
    const struct {
        uint8_t mode;
        const char* label;
        size_t index;
        net::LobbyAction action;
        uint8_t argument;
    } cases[] = {
        {0, "+ BOT", 0, net::LobbyAction::AddBot, 0},
        {0, "+ BOT", 1, net::LobbyAction::AddBot, 1},
        {0, "-", 0, net::LobbyAction::RemoveBot, 9},   // the red side's last bot
        {0, "-", 1, net::LobbyAction::RemoveBot, 6},
        {1, "+ BOT", 0, net::LobbyAction::AddBot, 0},
        {1, "-", 0, net::LobbyAction::RemoveBot, 9},   // the last bot of any side
        {0, "X", 0, net::LobbyAction::RemoveMember, 5},
        {1, "X", 3, net::LobbyAction::RemoveMember, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.index) + " in mode " + std::to_string(c.mode));
        net::RoomSettings settings;
        settings.gameMode = c.mode;
        lobbytest::PutInRoom(session, 1,
                             {Member(1, 0), Member(5, 0, true), Member(6, 1, true), Member(9, 0, true), Member(2, 1)},
                             settings);
        Idle();
        ClickText(c.label, c.index);
        const std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.action);
        EXPECT_EQ(sent[0].argument, c.argument);
        EXPECT_EQ(sent[0].roomId, 7);
    }

    // No bot on a side: its "-" is off.
    lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(6, 1, true)});
    Idle();
    EXPECT_EQ(d.Find("-", 0)->colour, ui::kDisabledText);
    EXPECT_EQ(d.Find("-", 1)->colour, ui::kLabelText);
}

TEST_F(RoomLobby, MembersListShowsHostRolesAndScrollsPastTheBlocksFoot)
{
    net::RoomSettings freeForAll;
    freeForAll.gameMode = 1;
    std::vector<net::LobbyMember> members;
    for (uint8_t slot = 1; slot <= 7; ++slot) {
        members.push_back(Member(slot, kAny, false, slot == 4 ? "" : "ann"));
    }
    members[2].role = 1;
    lobbytest::PutInRoom(session, 3, members, freeForAll);
    Idle();

    EXPECT_TRUE(d.Has("PLAYERS  7"));
    EXPECT_EQ(d.Count("ann") + d.Count("player"), 5u);
    EXPECT_TRUE(d.Has("v"));  // the other two are a scroll away
    EXPECT_TRUE(d.Has("HOST"));  // a guest sees who hosts
    const auto tag = d.Find("MOD");
    ASSERT_TRUE(tag);
    // The name starts 6 pixels after the tag's plate, which is its text and 10 pixels wide.
    const float nameX = Px() + 384.0f + 35.0f + (24.0f + 10.0f) + 6.0f;
    bool nameAfterTag = false;
    for (const uitest::TextRun& run : d.Texts()) {
        const bool placed = std::fabs(run.x - nameX) < 0.51f && run.y == tag->y - 2.0f;
        nameAfterTag = nameAfterTag || (run.text == "ann" && placed);
    }
    EXPECT_TRUE(nameAfterTag);

    // The own row is the brighter one.
    size_t ownRows = 0;
    for (const uitest::SolidRect& rect : d.Rects()) {
        ownRows += rect.colour == 0x28ffffff ? 1 : 0;
    }
    EXPECT_EQ(ownRows, 1u);

    // The host sees X beside everybody else, and HOST on the own row.
    session.lobby.ownSlot = 1;
    session.lobby.isHost = true;
    Idle();
    EXPECT_EQ(d.Count("X"), 4u);
    EXPECT_EQ(d.Count("HOST"), 1u);
}

TEST_F(RoomLobby, MapPreviewOrItsNameAndTheStepsWrapAround)
{
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    Idle();
    EXPECT_TRUE(d.Has("SUBLEVEL"));
    EXPECT_TRUE(d.Has("no preview"));
    EXPECT_TRUE(d.Has("SUBLEVEL   1 of 2"));
    EXPECT_EQ(d.spriteVertices, 0u);

    ClickText(">", 0);
    EXPECT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
    EXPECT_EQ(session.requestedSettings.mapIndex, 1);

    session.pendingAction = net::LobbyAction::KeepAlive;
    session.lobby.settings.mapIndex = 1;
    Idle();
    EXPECT_TRUE(d.Has("MESA   2 of 2"));
    ClickText(">", 0);
    EXPECT_EQ(session.requestedSettings.mapIndex, 0);

    // An index past the list reads as the first map; a usable preview and portrait are drawn.
    session.lobby.settings.mapIndex = 9;
    session.lobby.members[0].armour = 2;
    previews = {SheetIcon{5, 1, 2, 256, 256, 0, 1}};
    portraits = {SheetIcon{}, SheetIcon{}, SheetIcon{6, 5, 1, 320, 64, 2, 0}};
    Idle();
    EXPECT_TRUE(d.Has("SUBLEVEL   1 of 2"));
    EXPECT_FALSE(d.Has("no preview"));
    EXPECT_EQ(d.spriteVertices, 12u);
}

TEST_F(RoomLobby, ModeAndBotSkillStepAndStrayValuesReadAsDefaults)
{
    const struct {
        uint8_t storedMode;
        uint8_t storedSkill;
        const char* modeName;
        const char* skillName;
        const char* label;
        size_t index;  // among the page's labels: MODE's arrows are the second pair, the skill's the third
        uint8_t mode;
        uint8_t skill;
    } cases[] = {
        {0, 1, "TEAM DEATHMATCH", "BOTS: REGULAR", "<", 1, 1, 1},
        {1, 1, "FREE FOR ALL", "BOTS: REGULAR", ">", 1, 0, 1},
        {2, 1, "TEAM DEATHMATCH", "BOTS: REGULAR", ">", 1, 1, 1},
        {0, 3, "TEAM DEATHMATCH", "BOTS: REGULAR", "<", 2, 0, 0},
        {0, 2, "TEAM DEATHMATCH", "BOTS: VETERAN", ">", 2, 0, 0},
        {0, 0, "TEAM DEATHMATCH", "BOTS: RECRUIT", "<", 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modeName) + ", " + c.skillName);
        net::RoomSettings settings;
        settings.gameMode = c.storedMode;
        settings.botSkill = c.storedSkill;
        lobbytest::PutInRoom(session, 1, {Member(1, 0)}, settings);
        session.pendingAction = net::LobbyAction::KeepAlive;
        Idle();
        EXPECT_TRUE(d.Has(c.modeName));
        EXPECT_TRUE(d.Has(c.skillName));
        ClickText(c.label, c.index);
        EXPECT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
        EXPECT_EQ(session.requestedSettings.gameMode, c.mode);
        EXPECT_EQ(session.requestedSettings.botSkill, c.skill);
    }
}

// The room's password changes only when the host clicks its field, types and presses Enter. Tab
// with nothing focused gives the field nothing, and a draft left without Enter (a click elsewhere,
// Tab out of it) is dropped: the room stays as it was and the field shows what is in force.
TEST_F(RoomLobby, OnlyEnterInTheClickedFieldSetsTheHostsPassword)
{
    const std::string tab(1, ui::kTabEdit);
    const struct {
        const char* name;
        bool clickField;
        std::string typed;
        bool enter;
        const char* sent;  // null: nothing is sent
    } cases[] = {
        {"Tab, letters, a click elsewhere", false, tab + "wasd", false, nullptr},
        {"Tab and F held", false, tab + "f" + tab + "ffff", false, nullptr},
        {"Tab, letters, Enter", false, tab + "wasd", true, nullptr},
        {"a click in the field, letters, a click elsewhere", true, "wasd", false, nullptr},
        {"a click in the field, letters, Tab, a click elsewhere", true, "wasd" + tab, false, nullptr},
        {"a click in the field, letters, Enter", true, "wasd", true, "wasd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sessiontest::StandInServer server;
        StartAfresh(server);
        lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(2, 1, false, "guest")});
        Idle();
        if (c.clickField) {
            ClickText("anybody can join");
            ASSERT_NE(d.ctx.focusedId, 0u);
        }
        for (const char key : c.typed) {
            d.Type(std::string(1, key), Draw());
        }
        EXPECT_EQ(session.roomPassword, "") << "typing alone sends nothing";
        if (c.enter) {
            d.PressKey(&ui::Input::enter, Draw());
        } else {
            Click(Px() + 12.0f, Py() + 530.0f);  // an empty part of the panel
        }
        EXPECT_EQ(d.ctx.focusedId, 0u);
        session.PumpLobbyAction(2.0);
        const std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
        Idle();
        if (c.sent == nullptr) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(session.roomPassword, "");
            EXPECT_TRUE(d.Has("anybody can join")) << "the field shows the open room again";
            EXPECT_FALSE(d.Has("wasd"));
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].action, net::LobbyAction::ChangeRoomSettings);
            EXPECT_EQ(sent[0].password, c.sent);
            EXPECT_EQ(sent[0].settings, session.lobby.settings);
            EXPECT_EQ(session.roomPassword, c.sent);
            EXPECT_TRUE(d.Has(c.sent));
        }
    }
}

// With no field focused, Tab and what follows it change no setting on either page: on ADVANCED the
// first field drawn is DAMAGE's, which a digit typed after Tab would set.
TEST_F(RoomLobby, TabAndKeysWithNoFieldFocusedChangeNoSetting)
{
    for (const int32_t page : {menu::kLobbyPageRoom, menu::kLobbyPageAdvanced}) {
        SCOPED_TRACE(page);
        sessiontest::StandInServer server;
        StartAfresh(server);
        lobbytest::PutInRoom(session, 1, {Member(1, 0)});
        menu::RoomLobbyScreenState().page = page;
        for (const char* keys : {"\t2", "5f", "\t", "0", "\t3"}) {
            d.Type(keys, Draw());
            EXPECT_EQ(d.ctx.focusedId, 0u) << keys;
        }
        d.PressKey(&ui::Input::enter, Draw());
        Click(Px() + 12.0f, Py() + 530.0f);  // an empty part of the panel
        session.PumpLobbyAction(2.0);
        EXPECT_TRUE(lobbytest::SentRequests(server).empty());
        EXPECT_EQ(session.roomPassword, "");
    }
}

// The host sees what Enter will do while typing, and the room's lock in plain words under the
// field; a guest sees it in the field's place.
TEST_F(RoomLobby, TheLockIsSaidPlainlyUnderThePassword)
{
    lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(2, 1, false, "guest")});
    const auto lineUnderField = [&]() -> std::optional<uitest::TextRun> {
        for (const uitest::TextRun& run : d.Texts()) {
            if (std::fabs(run.y - (Py() + 510.0f)) < 0.5f && run.x < Px() + 360.0f) return run;
        }
        return std::nullopt;
    };
    Idle();
    EXPECT_FALSE(lineUnderField()) << "an open room left alone needs no line";
    ClickText("anybody can join");
    ASSERT_TRUE(lineUnderField());
    EXPECT_EQ(lineUnderField()->text, "TYPE A PASSWORD, THEN PRESS ENTER");
    d.Type("abc", Draw());
    EXPECT_EQ(lineUnderField()->text, "PRESS ENTER TO LOCK THE ROOM");
    d.PressKey(&ui::Input::enter, Draw());

    session.lobby.hasPassword = true;  // the room's next state
    session.pendingAction = net::LobbyAction::KeepAlive;
    Idle();
    ASSERT_TRUE(lineUnderField());
    EXPECT_EQ(lineUnderField()->text, "LOCKED - JOINING TAKES THE PASSWORD");
    EXPECT_EQ(lineUnderField()->colour, menu::kAmber);
    EXPECT_LE(lineUnderField()->Width(), 330.0f) << "within the field's column";
    EXPECT_TRUE(d.Has("abc"));

    // In a locked room Enter changes the password, or with the field cleared opens the room.
    ClickText("abc");
    d.Type("d", Draw());
    EXPECT_EQ(lineUnderField()->text, "PRESS ENTER TO CHANGE THE PASSWORD");
    d.Type(std::string(4, ui::kEraseEdit), Draw());
    EXPECT_EQ(lineUnderField()->text, "PRESS ENTER TO OPEN THE ROOM");

    // A locked room whose password this host never typed.
    session.SetRoomPassword("");
    Click(5.0f, 5.0f);
    EXPECT_TRUE(d.Has("(set)"));
    EXPECT_EQ(lineUnderField()->text, "LOCKED - JOINING TAKES THE PASSWORD");
    ClickText("(set)");
    EXPECT_EQ(lineUnderField()->text, "TYPE A PASSWORD, THEN PRESS ENTER");
    d.Type("x" + std::string(1, ui::kEraseEdit), Draw());
    EXPECT_EQ(lineUnderField()->text, "PRESS ENTER TO OPEN THE ROOM");
    d.Type("xyz", Draw());
    EXPECT_EQ(lineUnderField()->text, "PRESS ENTER TO CHANGE THE PASSWORD");
    EXPECT_LE(lineUnderField()->Width(), 330.0f) << "within the field's column";
    Click(5.0f, 5.0f);
    EXPECT_EQ(lineUnderField()->text, "LOCKED - JOINING TAKES THE PASSWORD");

    session.lobby.ownSlot = 2;
    session.lobby.isHost = false;
    Idle();
    EXPECT_TRUE(d.Has("this room is locked"));
    session.lobby.hasPassword = false;
    Idle();
    EXPECT_TRUE(d.Has("open to anybody"));
}

// A player who joined a locked room with its password and became its host may find another in
// force by then: his field shows none, an Enter in it untouched changes nothing, and what he types
// there, even all erased again (the room opened), is what goes.
TEST_F(RoomLobby, ANewHostsFieldSendsOnlyWhatHeTypedInIt)
{
    const std::string erase(1, ui::kEraseEdit);
    const struct {
        const char* name;
        std::string typed;
        const char* sent;  // null: nothing is sent
    } cases[] = {
        {"nothing typed", "", nullptr},
        {"typed and erased", "x" + erase, ""},
        {"typed", "new", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sessiontest::StandInServer server;
        StartAfresh(server);
        session.SetRoomPassword("lock");  // what he joined with
        lobbytest::PutInRoom(session, 2, {Member(1, 0), Member(2, 1, false, "guest")});
        session.lobby.hasPassword = true;
        Idle();
        lobbytest::PutInRoom(session, 2, {Member(2, 1, false, "guest")});  // the host left
        session.lobby.hasPassword = true;
        Idle();
        EXPECT_FALSE(d.Has("lock"));
        EXPECT_TRUE(d.Has("(set)"));
        Click(Px() + 189.0f, Py() + 483.0f);
        ASSERT_NE(d.ctx.focusedId, 0u);
        d.Type(c.typed, Draw());
        d.PressKey(&ui::Input::enter, Draw());
        session.PumpLobbyAction(2.0);
        const std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
        if (c.sent == nullptr) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(Pending(net::LobbyAction::KeepAlive));
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, net::LobbyAction::ChangeRoomSettings);
        EXPECT_TRUE(sent[0].setsPassword);
        EXPECT_EQ(sent[0].password, c.sent);
    }
}

// A host's new password may never reach his room: with all its copies lost the room keeps the old
// one, while his field shows the new one under LOCKED. An Enter in his field on a password he typed
// for this room sends it again, in as many copies, whether he touched it first or not. (On one he
// did not type, a new host's "(set)", an Enter sends nothing: ANewHostsFieldSendsOnlyWhatHeTypedInIt.)
TEST_F(RoomLobby, EnterInTheHostsFieldSendsThePasswordHeTypedForTheRoomAgain)
{
    const std::string erase(1, ui::kEraseEdit);
    const struct {
        const char* name;
        std::string first;  // typed in the field for the change that was lost
        const char* given;  // the password that change gave
        const char* shown;  // what the field shows afterwards
        std::string again;  // typed in the field before the second Enter
        const char* note;   // under the field before the second Enter
    } cases[] = {
        {"a new password, Enter on it untouched", "bolt", "bolt", "bolt", "", "PRESS ENTER TO SEND IT AGAIN"},
        {"a new password, erased in part and typed again", "bolt", "bolt", "bolt", erase + erase + "lt",
         "PRESS ENTER TO SEND IT AGAIN"},
        {"the room opened, Enter on the empty field", "x" + erase, "", "(set)", "", "PRESS ENTER TO OPEN THE ROOM"},
    };
    const auto copiesSent = [&](sessiontest::StandInServer& server, double from) {
        for (int i = 0; i < 3; ++i) session.PumpLobbyAction(from + 0.25 * i);
        std::vector<std::string> copies;
        for (const net::LobbyRequestMessage& request : lobbytest::SentRequests(server)) {
            copies.push_back(request.action == net::LobbyAction::ChangeRoomSettings && request.setsPassword
                                 ? "'" + request.password + "'"
                                 : "another request");
        }
        return copies;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sessiontest::StandInServer server;
        StartAfresh(server);
        lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(2, 1, false, "guest")});
        session.lobby.hasPassword = true;  // locked already, with a password given before
        Idle();
        ClickText("(set)");
        d.Type(c.first, Draw());
        d.PressKey(&ui::Input::enter, Draw());
        const std::string copy = "'" + std::string(c.given) + "'";
        EXPECT_EQ(copiesSent(server, 2.0), std::vector<std::string>(3, copy));
        // Every copy lost: the room, still locked, has its old password, and the change ran out.
        session.pendingAction = net::LobbyAction::KeepAlive;
        Idle();
        EXPECT_TRUE(d.Has("LOCKED - JOINING TAKES THE PASSWORD"));
        ClickText(c.shown);
        ASSERT_NE(d.ctx.focusedId, 0u);
        d.Type(c.again, Draw());
        const std::optional<uitest::TextRun> note = d.Find(c.note);
        EXPECT_TRUE(note.has_value()) << "the line under the field says what Enter does";
        EXPECT_LE(note.value_or(uitest::TextRun{}).Width(), 330.0f) << "within the field's column";
        d.PressKey(&ui::Input::enter, Draw());
        EXPECT_EQ(copiesSent(server, 4.0), std::vector<std::string>(3, copy));
        EXPECT_EQ(session.roomPassword, c.given);
    }
}

// A password typed in the room list to try a locked room is not the password of the open room the
// player went into: when he hosts it, his first change of a setting leaves the room open, on the
// page he last used in any room as on the ROOM page.
TEST_F(RoomLobby, APasswordTypedForAnotherRoomDoesNotLockTheOneHosted)
{
    const struct {
        int32_t page;
        const char* change;  // a button that changes a setting on that page
        size_t index;
    } cases[] = {
        {menu::kLobbyPageRoom, ">", 1},      // the other mode
        {menu::kLobbyPageAdvanced, ">", 0},  // more damage
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        sessiontest::StandInServer server;
        StartAfresh(server);
        menu::RoomLobbyScreenState().page = c.page;
        session.SetRoomPassword("other");
        lobbytest::PutInRoom(session, 2, {Member(1, 0), Member(2, 1, false, "guest")});
        session.lobby.ownSlot = 2;
        session.lobby.isHost = false;
        Idle();
        lobbytest::PutInRoom(session, 2, {Member(2, 1, false, "guest")});  // the host left
        Idle();
        if (c.page == menu::kLobbyPageRoom) {
            EXPECT_TRUE(d.Has("anybody can join"));
        }
        ClickText(c.change, c.index);
        session.PumpLobbyAction(2.0);
        const std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, net::LobbyAction::ChangeRoomSettings);
        EXPECT_NE(sent[0].settings, session.lobby.settings);
        EXPECT_EQ(sent[0].password, "");
        EXPECT_FALSE(sent[0].setsPassword);
    }
}

// The click on START MATCH straight after Enter in the password field both sends the password and
// starts the match: the settings reach the room first, then the start goes. Without Enter, what was
// typed is dropped and the match starts at once.
TEST_F(RoomLobby, StartMatchPressedStraightAfterTypingInAFieldStartsTheMatch)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter pressed" : "no Enter");
        sessiontest::StandInServer server;
        StartAfresh(server);
        lobbytest::PutInRoom(session, 1, {Member(1, 0)});
        Idle();
        ClickText("anybody can join");
        d.Type("abc", Draw());
        if (enter) d.PressKey(&ui::Input::enter, Draw());
        ClickText("START MATCH");
        EXPECT_EQ(d.ctx.focusedId, 0u);

        session.PumpLobbyAction(2.0);
        std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
        ASSERT_EQ(sent.size(), 1u);
        if (!enter) {
            EXPECT_EQ(sent[0].action, net::LobbyAction::StartMatch);
            EXPECT_EQ(sent[0].password, "");
            continue;
        }
        EXPECT_EQ(sent[0].action, net::LobbyAction::ChangeRoomSettings);
        EXPECT_EQ(sent[0].password, "abc");
        Idle();
        EXPECT_TRUE(d.AllLabels("START MATCH", false)) << "the start waits for the settings";

        net::LobbyStateMessage shown = session.lobby;
        shown.hasPassword = true;  // the room's next state shows the change
        server.SendTo(session, shown);
        session.PollNetwork(2.02, nullptr);
        // The password goes out three times before the change is done.
        for (int step = 1; step <= 8; ++step) session.PumpLobbyAction(2.0 + 0.05 * step);
        sent = lobbytest::SentRequests(server);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().action, net::LobbyAction::StartMatch);
        EXPECT_TRUE(Pending(net::LobbyAction::StartMatch));
    }
}

// On the ADVANCED page too: a value typed into a row and START MATCH clicked at once.
TEST_F(RoomLobby, StartMatchStraightAfterTypingAValueSendsItThenStarts)
{
    sessiontest::StandInServer server;
    sessiontest::ConnectAs(server, session, 1, 1.0);
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    OpenAdvanced();
    ClickRowField(1);  // SPEED
    d.Type(std::string(3, ui::kEraseEdit) + "2", Draw());
    ClickText("START MATCH");
    session.PumpLobbyAction(2.0);
    std::vector<net::LobbyRequestMessage> sent = lobbytest::SentRequests(server);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, net::LobbyAction::ChangeRoomSettings);
    EXPECT_EQ(sent[0].settings.speedPercent, 200);
    session.lobby.settings = session.requestedSettings;
    session.PumpLobbyAction(2.05);
    session.PumpLobbyAction(2.1);
    sent = lobbytest::SentRequests(server);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().action, net::LobbyAction::StartMatch);
}

// A toggle row reads otherwise once the room shows the change: the host's quick second click on
// it, where it stayed, turns it back.
TEST_F(RoomLobby, TwoQuickClicksOnAToggleRowTurnItTwice)
{
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    OpenAdvanced();
    d.Pause(ui::kDoubleClickSeconds);
    const std::optional<uitest::TextRun> off = d.Find("UNTIL IT STARTS");
    ASSERT_TRUE(off);
    const float x = off->x + off->Width() / 2.0f, y = off->y + 4.0f * off->scale;
    Click(x, y);
    ASSERT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
    EXPECT_EQ(session.requestedSettings.joiningAllowed, 1);
    session.lobby.settings = session.requestedSettings;  // the room's next state
    session.pendingAction = net::LobbyAction::KeepAlive;
    Idle();
    ASSERT_TRUE(d.Has("ANY TIME"));
    d.Pause(0.2);
    Click(x, y);
    EXPECT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
    EXPECT_EQ(session.requestedSettings.joiningAllowed, 0);
}

TEST_F(RoomLobby, SummaryNamesWhatDiffersFromAPlainMatch)
{
    const struct {
        uint16_t damage, speed;
        uint8_t mode, lives, joining;
        bool locked;
        const char* line;  // null: no line
    } cases[] = {
        {100, 100, 0, 3, 0, false, nullptr},
        {200, 150, 0, 3, 0, false, "2x damage   -   1.5x speed"},
        {100, 100, 0, 5, 1, true, "5 lives   -   join any time   -   locked"},
        {100, 100, 0, 100, 0, false, "\x01 lives"},
        {100, 100, 1, 5, 0, false, nullptr},  // lives do not run out in a free-for-all
        {0, 100, 1, 3, 0, false, "0x damage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "none");
        net::RoomSettings settings;
        settings.damagePercent = c.damage;
        settings.speedPercent = c.speed;
        settings.gameMode = c.mode;
        settings.lives = c.lives;
        settings.joiningAllowed = c.joining;
        lobbytest::PutInRoom(session, 1, {Member(1, 0)}, settings);
        session.lobby.hasPassword = c.locked;
        Idle();
        // Amber, across the panel above its bottom buttons (the lock's own line stands in the left
        // column, under the password).
        size_t amberLines = 0;
        for (const uitest::TextRun& run : d.Texts()) {
            if (run.colour == menu::kAmber && std::fabs(run.scale - 1.15f) < 1e-3f && run.y > Py() + 520.0f) {
                ++amberLines;
                EXPECT_EQ(run.text, c.line != nullptr ? c.line : "");
                EXPECT_NEAR(run.y, Py() + 680.0f - 104.0f, 0.5f);
            }
        }
        EXPECT_EQ(amberLines, c.line != nullptr ? 1u : 0u);
    }
}

TEST_F(RoomLobby, AdvancedRowsScrollAndHideWhatTheModeMakesMeaningless)
{
    const struct {
        uint8_t mode;
        uint8_t metal;
        std::vector<const char*> rows;
    } cases[] = {
        {0, 1, {"DAMAGE", "SPEED", "HEALTH", "LIVES", "JOINING", "METAL", "METAL RATE"}},
        {0, 0, {"DAMAGE", "SPEED", "HEALTH", "LIVES", "JOINING", "METAL"}},
        {1, 0, {"DAMAGE", "SPEED", "HEALTH", "JOINING", "METAL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.size());
        menu::RoomLobbyScreenState() = {};
        net::RoomSettings settings;
        settings.gameMode = c.mode;
        settings.metalOn = c.metal;
        lobbytest::PutInRoom(session, 1, {Member(1, 0)}, settings);
        OpenAdvanced();

        const int hidden = static_cast<int>(c.rows.size()) - 5;
        // Scrolling down as far as it goes, and one wheel step more.
        for (int scroll = 0; scroll <= std::max(hidden, 0) + 1; ++scroll) {
            const int shownFrom = std::min(scroll, std::max(hidden, 0));
            for (size_t i = 0; i < c.rows.size(); ++i) {
                const bool shown = static_cast<int>(i) >= shownFrom && static_cast<int>(i) < shownFrom + 5;
                EXPECT_EQ(d.Has(c.rows[i]), shown) << c.rows[i] << " at scroll " << scroll;
            }
            if (hidden <= 0) {
                for (const uitest::TextRun& run : d.Texts()) {
                    EXPECT_EQ(run.text.find("scroll"), std::string::npos) << run.text;
                }
            } else if (shownFrom < hidden) {
                EXPECT_TRUE(d.Has(std::to_string(hidden - shownFrom) + " more below  --  scroll"));
            } else {
                EXPECT_TRUE(d.Has(std::to_string(hidden) + " more above  --  scroll"));
            }
            ui::Input wheel = ScreenDriver::Away();
            wheel.wheel = -1.0f;
            d.Frame(wheel, Draw());
        }
        ui::Input up = ScreenDriver::Away();
        up.wheel = 2.5f;
        d.Frame(up, Draw());
        EXPECT_EQ(menu::RoomLobbyScreenState().scroll, std::max(hidden - 1, 0));
    }
}

TEST_F(RoomLobby, DamageZeroSaysNobodyCanBeHurt)
{
    const struct {
        uint16_t damage;
        const char* line;
    } cases[] = {{0, "nobody can hurt anybody in this room"},
                 {5, "set damage to 0x for a room where nobody can be hurt"}};
    for (const auto& c : cases) {
        net::RoomSettings settings;
        settings.damagePercent = c.damage;
        lobbytest::PutInRoom(session, 1, {Member(1, 0)}, settings);
        OpenAdvanced();
        EXPECT_TRUE(d.Has(c.line)) << c.damage;
    }
}

TEST_F(RoomLobby, TypedMultipliersApplyOnEnterOrTabAndJunkKeepsTheValue)
{
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    OpenAdvanced();

    ClickRowField(1);  // SPEED
    TypeAndEnter("2.5");
    EXPECT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
    EXPECT_EQ(session.requestedSettings.speedPercent, 250);
    EXPECT_EQ(session.requestedSettings.damagePercent, 100);

    // The server has not confirmed yet: the field shows the room's value again once left.
    session.pendingAction = net::LobbyAction::KeepAlive;
    TypeAndEnter("abc");
    EXPECT_TRUE(Pending(net::LobbyAction::KeepAlive));
    EXPECT_EQ(menu::RoomLobbyScreenState().speed.text, "1");
    Idle();
    EXPECT_EQ(d.Count("1"), 3u);

    // Tab leaves the field for the next one and applies what was typed, as Enter does.
    ClickRowField(0);  // DAMAGE
    d.Type(std::string(1, ui::kEraseEdit), Draw());
    d.Type("0", Draw());
    d.Type(std::string(1, ui::kTabEdit), Draw());
    EXPECT_TRUE(Pending(net::LobbyAction::ChangeRoomSettings));
    EXPECT_EQ(session.requestedSettings.damagePercent, 0);
    EXPECT_EQ(d.ctx.focusedId, 322u);  // SPEED's field
}

// A settings row's field that is full, or refused a character, says so next to itself and clear
// of everything else in its row: not over the arrow and the "x" right of it.
TEST_F(RoomLobby, ASettingFieldsNoteStandsClearOfTheRowsArrows)
{
    const struct {
        const char* note;
        bool refused;
    } cases[] = {{"FULL: 8 CHARACTERS", false}, {"ONLY LETTERS A-Z, DIGITS AND SYMBOLS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        menu::RoomLobbyScreenState() = {};
        lobbytest::PutInRoom(session, 1, {Member(1, 0)});
        OpenAdvanced();
        ClickRowField(0);  // DAMAGE, "1"
        ui::Input typing = ScreenDriver::Away();
        typing.text = c.refused ? "2" : "2345678";
        typing.unshown = c.refused ? 1 : 0;
        d.Frame(typing, Draw());
        const std::optional<uitest::TextRun> note = d.Find(c.note);
        ASSERT_TRUE(note);
        const float rowX = Px() + 64.0f;
        const float rowY = Py() + 164.0f;
        const float fieldX = rowX + 752.0f - 168.0f;
        struct Box {
            const char* what;
            float x, y, w, h;
        };
        const Box noteBox{"note", note->x - 4.0f, note->y - 4.0f, note->Width() + 8.0f, 16.0f};
        std::vector<Box> others = {
            {"<", rowX + 752.0f - 216.0f, rowY, 38.0f, 38.0f},
            {">", rowX + 752.0f - 38.0f, rowY, 38.0f, 38.0f},
            {"field", fieldX, rowY, 98.0f, 38.0f},
            {"bar", rowX, rowY + 59.0f, 752.0f, 3.0f},
        };
        for (const uitest::TextRun& run : d.Texts()) {
            if (run.text != c.note) others.push_back({"a text", run.x, run.y, run.Width(), 8.0f * run.scale});
        }
        for (const Box& other : others) {
            const bool apart = noteBox.x + noteBox.w <= other.x || other.x + other.w <= noteBox.x ||
                               noteBox.y + noteBox.h <= other.y || other.y + other.h <= noteBox.y;
            EXPECT_TRUE(apart) << "over " << other.what << " at " << other.x << "," << other.y;
        }
        // Next to the field, within the row.
        EXPECT_GE(noteBox.x, rowX);
        EXPECT_LE(noteBox.x + noteBox.w, rowX + 752.0f);
        EXPECT_LE(std::fabs(noteBox.y - rowY), 60.0f);
        d.Type(std::string(1, ui::kTabEdit), Draw());
    }
}

TEST_F(RoomLobby, UnlimitedLivesShowTheSign)
{
    const struct {
        bool host;
        uint8_t lives;
        bool sign;
    } cases[] = {{true, 100, true}, {false, 100, true}, {true, 99, false}, {false, 99, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + (c.host ? " host" : " guest"));
        menu::RoomLobbyScreenState() = {};
        net::RoomSettings settings;
        settings.lives = c.lives;
        lobbytest::PutInRoom(session, 1, {Member(1, 0), Member(2, 0)}, settings);
        session.lobby.ownSlot = c.host ? 1 : 2;
        session.lobby.isHost = c.host;
        OpenAdvanced();
        EXPECT_EQ(d.Has("\x01"), c.sign);
        EXPECT_EQ(d.Has("99"), !c.sign);
    }

    // Typing a number above 0 takes it, capped at unlimited; 0 is refused.
    menu::RoomLobbyScreenState() = {};
    lobbytest::PutInRoom(session, 1, {Member(1, 0)});
    OpenAdvanced();
    ClickRowField(3);
    TypeAndEnter("0");
    EXPECT_TRUE(Pending(net::LobbyAction::KeepAlive));
    TypeAndEnter("250");
    EXPECT_EQ(session.requestedSettings.lives, 100);
}

}  // namespace roomlobbytest
