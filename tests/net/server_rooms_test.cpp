// Rooms on a server that was never started: slots are marked in use by hand and the room
// handlers are called directly, so each rule is seen without the network in between.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/match_options.h"
#include "game/tuning.h"
#include "net/server.h"
#include "net/server_maps.h"
#include "support/temp_folder.h"

namespace {

// Fixture for a server that is never started. SetUp gives it a tuning, 40 slots and a clock, and
// the helpers below write slot fields directly. Each test can then call the room handlers with no
// socket or tick in between.
class ServerRoomsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh server for each test, so room records, ids, notices and the bot flag never carry
        // over from another test.
        server = std::make_unique<net::Server>();
        server->tuning = tune::Tuning::CopyForServer(tune::g_tuning);
        // Forty slots hold the kMaxRooms creators of the room-limit test plus the extra slots 35
        // and 36 it uses; no test indexes a slot past 39.
        server->slots.resize(40);
        // The clock starts at 100 s. Notice deadlines are checked as this value plus the notice
        // length, so a test moves the clock itself when it needs a fresh deadline.
        server->now = 100.0;
    }

    // Marks a slot in use as a connected human with no room yet. An empty name becomes "P" plus
    // the slot number, so Human(7) is named "P7". The slot is returned so a test can set more
    // fields, such as address or installation.
    net::ClientSlot& Human(int slot, const std::string& name = "")
    {
        net::ClientSlot& client = server->slots[static_cast<size_t>(slot)];
        client.inUse = 1;
        client.name = name.empty() ? "P" + std::to_string(slot) : name;
        return client;
    }

    // A bot put into a room by hand, as the bot code will.
    void RoomsBot(int slot, int room, uint8_t side)
    {
        // Unlike a joined member, the bot's room and side are written straight into the slot, so
        // no join log, notice or spawn happens. A room of -1 leaves the bot in no room.
        net::ClientSlot& bot = server->slots[static_cast<size_t>(slot)];
        bot.inUse = 1;
        bot.bot = 1;
        bot.room = room;
        bot.chosenTeam = side;
        // hasBots is set by hand too, because later tests check that closing a room or removing a
        // bot clears it only once no bot slot is left.
        server->hasBots = 1;
    }

    net::Room& RoomOf(int slot) { return server->rooms[static_cast<size_t>(server->slots[static_cast<size_t>(slot)].room)]; }

    // Counts occupied room records, the figure the tests compare with kMaxRooms, or with 0 after
    // every room has closed.
    int RoomsInUse() const
    {
        int count = 0;
        for (const net::Room& room : server->rooms) count += room.inUse ? 1 : 0;
        return count;
    }

    // Made in SetUp and held by pointer, so each test gets its own unstarted server.
    std::unique_ptr<net::Server> server;
};

// The first creation takes record 0 with id 1 and moves nextRoomId to 2. It makes the creator host
// on side 0, loads map 0 and spawns the creator in the lobby.
TEST_F(ServerRoomsTest, CreatingARoomMakesTheCreatorItsHostAndTwiceGivesTheSameRoom)
{
    Human(3, "Ann");
    // stdout is captured around the call so the log line can be checked; it carries the room id
    // and the default name built from the creator's name.
    testing::internal::CaptureStdout();
    const int room = server->CreateRoom(3);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(room, 0);
    EXPECT_NE(log.find("[server] client 3 created room 1 'Ann's Room'\n"), std::string::npos) << log;

    const net::Room& record = server->rooms[0];
    EXPECT_TRUE(record.inUse);
    EXPECT_EQ(record.id, 1);
    EXPECT_EQ(record.host, 3);
    EXPECT_FALSE(record.started);
    EXPECT_EQ(record.winningSide, net::kSideNone);
    EXPECT_TRUE(record.password.empty());
    // The room's lives start from the tuning's starting lives passed through ClampLives, not from
    // a fixed number.
    EXPECT_EQ(record.settings.lives, ClampLives(server->tuning.match.startingLives));
    EXPECT_TRUE(server->maps[0].loaded);
    EXPECT_EQ(server->slots[3].room, 0);
    EXPECT_EQ(server->slots[3].chosenTeam, 0);
    EXPECT_GT(server->slots[3].state.health, 0);  // spawned into the room's lobby

    // A creator already in a room gets its own room index back. No id is used up, so nextRoomId
    // stays 2 and only one record is in use.
    EXPECT_EQ(server->CreateRoom(3), 0);
    EXPECT_EQ(RoomsInUse(), 1);
    EXPECT_EQ(server->nextRoomId, 2);

    // Without a name the room is named after the slot.
    Human(7).name.clear();
    // Slot 7 takes the next record, index 1. With its name cleared, the default room name uses
    // "Player 7", not the "P7" that Human would give.
    ASSERT_EQ(server->CreateRoom(7), 1);
    EXPECT_EQ(server->rooms[1].name, "Player 7's Room");
}

// The 33rd room is refused with a notice, whether its creator stands in a room or in none.
TEST_F(ServerRoomsTest, TheThirtyThirdRoomIsRefusedWithANoticeAndItsCreatorStaysWhereItIs)
{
    // Slots 0 to 31 each create a room, and the assertion expects creator n to get record n,
    // filling every record.
    for (int slot = 0; slot < net::kMaxRooms; ++slot) {
        Human(slot);
        ASSERT_EQ(server->CreateRoom(slot), slot);
    }
    Human(35);
    Human(36);
    // Slot 35 joins room 4 first, so a refused creator who already stands in a room can be checked
    // to stay there.
    ASSERT_TRUE(server->JoinRoom(35, server->rooms[4].id, ""));
    // Each case gives a refused creator and the room it must still be in afterwards: 35 stays in
    // record 4, and 36 stays in no room (-1).
    const struct {
        int slot;
        int room;
    } cases[] = {{35, 4}, {36, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // The refusal is -1, and it comes with a notice on the creator lasting kLobbyNoticeSeconds
        // from now.
        EXPECT_EQ(server->CreateRoom(c.slot), -1);
        const net::ClientSlot& creator = server->slots[static_cast<size_t>(c.slot)];
        EXPECT_EQ(creator.room, c.room);
        EXPECT_EQ(creator.notice, "the server has no free room");
        EXPECT_DOUBLE_EQ(creator.noticeUntil, server->now + net::kLobbyNoticeSeconds);
    }
    // Room 4 still holds its creator and slot 35, so the refused CreateRoom did not take 35 out of
    // its room.
    EXPECT_EQ(server->MemberCount(4), 2);
    EXPECT_EQ(RoomsInUse(), net::kMaxRooms);
}

// Ids wrap from 65535 to 1, never 0, and an id still held is passed over. Trace: the first room
// takes 65535, the second 1. Reset to 65535, the third finds 65535 and 1 held and takes 2.
TEST_F(ServerRoomsTest, RoomIdsRunTo65535ThenStartAgainAt1PassingOverIdsInUse)
{
    Human(1);
    Human(2);
    Human(3);
    server->nextRoomId = 65535;
    ASSERT_EQ(server->CreateRoom(1), 0);
    ASSERT_EQ(server->CreateRoom(2), 1);
    EXPECT_EQ(server->rooms[0].id, 65535);
    EXPECT_EQ(server->rooms[1].id, 1);

    server->nextRoomId = 65535;  // both 65535 and 1 are still held
    ASSERT_EQ(server->CreateRoom(3), 2);
    EXPECT_EQ(server->rooms[2].id, 2);
    // FindRoomById maps an id to its record index, or -1 for an id no record holds, such as 0 or
    // the unused 3.
    EXPECT_EQ(server->FindRoomById(2), 2);
    EXPECT_EQ(server->FindRoomById(0), -1);
    EXPECT_EQ(server->FindRoomById(3), -1);
}

// Each refusal makes JoinRoom return false, keeps the joiner out of any room, and sets a notice
// whose deadline is 6 s after now.
TEST_F(ServerRoomsTest, JoinRefusalsBecomeNoticesThatLastSixSeconds)
{
    Human(0, "Host");
    Human(1);
    Human(2);
    Human(3);
    ASSERT_EQ(server->CreateRoom(0), 0);
    const uint16_t id = server->rooms[0].id;

    // arrange sets the one condition a case tests, after the loop has reset the conditions left by
    // earlier cases.
    struct Case {
        const char* what;
        uint16_t id;
        std::string password;
        void (*arrange)(net::Server&);
        const char* notice;
    };
    const std::vector<Case> cases = {
        {"unknown id", static_cast<uint16_t>(id + 1), "", [](net::Server&) {}, "that room is gone"},
        {"started, joining off", id, "",
         [](net::Server& s) {
             // A started room refuses joins only while joiningAllowed is 0; the end of this test
             // shows it admits them when it is 1.
             s.rooms[0].started = 1;
             s.rooms[0].settings.joiningAllowed = 0;
         },
         "that match has already started"},
        {"full", id, "", [](net::Server& s) { s.tuning.network.maxClients = 1; }, "that room is full"},
        {"wrong password", id, "guess", [](net::Server& s) { s.rooms[0].password = "secret"; }, "wrong password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::Server& s = *server;
        // Reset what a previous case may have left: not started, no password, room for 128 clients
        // and no notice. Only the current case's arrange is then in force.
        s.rooms[0].started = 0;
        s.rooms[0].password.clear();
        s.tuning.network.maxClients = 128;
        s.slots[1].notice.clear();
        c.arrange(s);
        // The clock moves 1 s per case, so each deadline is checked against a new now and not one
        // left from the previous case.
        s.now += 1.0;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(s.JoinRoom(1, c.id, c.password));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.slots[1].room, -1);
        EXPECT_EQ(s.slots[1].notice, c.notice);
        EXPECT_DOUBLE_EQ(s.slots[1].noticeUntil, s.now + 6.0);
        // Only the password refusal writes a log line; the other three refusals must leave the log
        // without it.
        EXPECT_EQ(log.find("failed the password") != std::string::npos, std::string(c.notice) == "wrong password")
            << log;
    }

    // Joining a started match is allowed when the host allows it.
    server->rooms[0].started = 1;
    // With joiningAllowed set, a started room takes a new member; client 2 becomes the second
    // member.
    server->rooms[0].settings.joiningAllowed = 1;
    server->rooms[0].password.clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(server->JoinRoom(2, id, ""));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[server] client 2 joined room 1 (2 players)\n"),
              std::string::npos);
    // The host holds side 0, so the joiner is put on side 1.
    EXPECT_EQ(server->slots[2].chosenTeam, 1);
    // Joining the room one is in already succeeds and changes nothing.
    EXPECT_TRUE(server->JoinRoom(2, id, "anything"));
    // The repeated join passes with a wrong password, so a member already inside is not checked
    // again, and the member count stays 2.
    EXPECT_EQ(server->MemberCount(0), 2);
}

// A password is cut to 24 characters when set, and a join compares only the first 24 characters
// given. 23 fail, while 24 plus any tail pass.
TEST_F(ServerRoomsTest, APasswordOfThirtyCharactersIsComparedOnItsFirst24)
{
    Human(0);
    Human(1);
    Human(2);
    ASSERT_EQ(server->CreateRoom(0), 0);
    // Thirty characters, so storing the password drops its last six.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    net::RoomSettings settings = server->rooms[0].settings;
    // The room's own settings are passed back unchanged, so only the password part of the call
    // changes anything.
    server->ChangeRoomSettings(0, settings, thirty);
    EXPECT_EQ(server->rooms[0].password, thirty.substr(0, 24));

    const uint16_t id = server->rooms[0].id;
    // Twenty-three characters fall one short of the stored 24 and are refused.
    EXPECT_FALSE(server->JoinRoom(1, id, thirty.substr(0, 23)));
    EXPECT_TRUE(server->JoinRoom(1, id, thirty.substr(0, 24) + "######"));
    EXPECT_TRUE(server->JoinRoom(2, id, thirty));

    // No password given takes the password away.
    server->ChangeRoomSettings(0, settings, "");
    // An empty password argument clears the stored one, so any settings call made without a
    // password opens the room.
    EXPECT_TRUE(server->rooms[0].password.empty());
}

// On leave, host passes to the lowest human slot still in the room. With 9 and 7 left, 7 wins, and
// the bot in slot 2 is passed over though its slot is lower.
TEST_F(ServerRoomsTest, WhenTheHostLeavesTheLowestHumanSlotBecomesHost)
{
    Human(5);
    Human(9);
    Human(7);
    ASSERT_EQ(server->CreateRoom(5), 0);
    const uint16_t id = server->rooms[0].id;
    ASSERT_TRUE(server->JoinRoom(9, id, ""));
    ASSERT_TRUE(server->JoinRoom(7, id, ""));
    RoomsBot(2, 0, 0);  // a lower slot, but a bot never hosts

    testing::internal::CaptureStdout();
    server->LeaveRoom(5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server->rooms[0].host, 7);
    EXPECT_NE(log.find("[server] room 1 host -> client 7\n"), std::string::npos) << log;
    EXPECT_EQ(server->slots[5].room, -1);
    // Leaving clears the side to kSideNone as well as the room.
    EXPECT_EQ(server->slots[5].chosenTeam, net::kSideNone);

    // A member who is not the host leaves without a hand-over.
    testing::internal::CaptureStdout();
    // Slot 9 is not host, so no hand-over line is printed and 7 stays host.
    server->LeaveRoom(9);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("host ->"), std::string::npos);
    EXPECT_EQ(server->rooms[0].host, 7);
}

// A room closes when its last human leaves, even with bots still in it. Its bots' slots are freed,
// and the record goes back to unused with id 0.
TEST_F(ServerRoomsTest, WhenTheLastHumanLeavesTheRoomClosesAndItsBotsAreFreed)
{
    Human(4);
    Human(6);
    ASSERT_EQ(server->CreateRoom(4), 0);
    ASSERT_EQ(server->CreateRoom(6), 1);
    // Two bots go in room 0 and one in room 1. The close line should therefore count 2, and
    // hasBots must stay set for the bot left in room 1.
    RoomsBot(1, 0, 0);
    RoomsBot(2, 0, 1);
    RoomsBot(3, 1, 0);  // in the other room: stays

    testing::internal::CaptureStdout();
    server->LeaveRoom(4);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[server] room 1 closed (empty, 2 bot(s) removed)\n"), std::string::npos) << log;
    EXPECT_FALSE(server->rooms[0].inUse);
    EXPECT_EQ(server->rooms[0].id, 0);
    EXPECT_FALSE(server->slots[1].inUse);
    // The freed bot slot also loses its bot flag and room, not only inUse.
    EXPECT_FALSE(server->slots[2].bot);
    EXPECT_EQ(server->slots[2].room, -1);
    EXPECT_TRUE(server->slots[3].inUse);
    // Slot 3 is still a bot, so the flag holds. Once room 2 closes and frees it, no bot is left
    // and the flag turns false.
    EXPECT_TRUE(server->hasBots);

    testing::internal::CaptureStdout();
    server->LeaveRoom(6);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[server] room 2 closed (empty, 1 bot(s) removed)\n"),
              std::string::npos);
    EXPECT_FALSE(server->hasBots);
    EXPECT_EQ(RoomsInUse(), 0);

    // Leaving when in no room changes nothing and prints nothing.
    testing::internal::CaptureStdout();
    // Slot 4 is already in no room, so the call must print nothing at all.
    server->LeaveRoom(4);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
}

// A switch happens only before the start, only to side 0 or 1, and only from a side with more
// members than the target. Equal sides block every move, and a member without a side may take
// either.
TEST_F(ServerRoomsTest, SidesMayBeSwitchedOnlyTowardTheSmallerSideBeforeTheStart)
{
    // 2 against 2: nobody may switch.
    for (int slot = 0; slot < 5; ++slot) Human(slot);
    ASSERT_EQ(server->CreateRoom(0), 0);
    const uint16_t id = server->rooms[0].id;
    // After these joins the sides are 2 against 2, with host 0 on side 0 and slot 1 on side 1.
    for (int slot = 1; slot < 4; ++slot) ASSERT_TRUE(server->JoinRoom(slot, id, ""));
    EXPECT_EQ(server->SideCount(0, 0), 2);
    EXPECT_EQ(server->SideCount(0, 1), 2);
    EXPECT_EQ(server->slots[0].chosenTeam, 0);
    EXPECT_EQ(server->slots[1].chosenTeam, 1);
    server->SwitchSide(0, 1);
    server->SwitchSide(1, 0);
    EXPECT_EQ(server->slots[0].chosenTeam, 0);
    EXPECT_EQ(server->slots[1].chosenTeam, 1);

    // 3 against 2: the side with 3 may move, the side with 2 may not.
    ASSERT_TRUE(server->JoinRoom(4, id, ""));
    // At 2 against 2 the newcomer goes to side 0, which makes it 3 against 2.
    ASSERT_EQ(server->slots[4].chosenTeam, 0);
    server->SwitchSide(1, 0);
    EXPECT_EQ(server->slots[1].chosenTeam, 1);
    // Slot 4 leaves the side of 3 for the side of 2, making it 2 against 3, and its live state's
    // team follows chosenTeam.
    server->SwitchSide(4, 1);
    EXPECT_EQ(server->slots[4].chosenTeam, 1);
    EXPECT_EQ(server->slots[4].state.team, 1);

    // Nothing for a side other than 0 or 1, nor once the match runs.
    server->SwitchSide(0, 2);
    EXPECT_EQ(server->slots[0].chosenTeam, 0);
    server->rooms[0].started = 1;
    server->SwitchSide(0, 1);
    EXPECT_EQ(server->slots[0].chosenTeam, 0);

    // A member without a side may take either.
    server->rooms[0].started = 0;
    // With kSideNone there is no side to leave, so the balance rule does not hold this member
    // back.
    server->slots[2].chosenTeam = net::kSideNone;
    server->SwitchSide(2, 0);
    EXPECT_EQ(server->slots[2].chosenTeam, 0);
}

// Only the host's call before the start changes settings and password, and the values are clamped.
// Lives 0 becomes 1 and 200 becomes 100, damage 20000 and health 10001 become 10000, and bot skill
// 3 becomes 1. A newly chosen map is loaded.
TEST_F(ServerRoomsTest, SettingsChangeOnlyByTheHostBeforeTheStartAndAreClamped)
{
    Human(0);
    Human(1);
    ASSERT_EQ(server->CreateRoom(0), 0);
    ASSERT_TRUE(server->JoinRoom(1, server->rooms[0].id, ""));
    const net::RoomSettings before = server->rooms[0].settings;

    net::RoomSettings wanted;
    wanted.gameMode = 1;
    wanted.mapIndex = 1;
    wanted.lives = 0;
    wanted.joiningAllowed = 1;
    wanted.damagePercent = 20000;
    wanted.speedPercent = 150;
    wanted.healthPercent = 10001;
    wanted.botSkill = 3;
    wanted.metalOn = 0;
    wanted.metalRatePercent = 250;

    // Each case breaks one condition. Each must leave the settings equal to before and the
    // password empty, even though "pw" is passed.
    struct Refused {
        const char* what;
        int slot;
        net::RoomSettings settings;
        bool started;
    };
    net::RoomSettings badMap = wanted;
    // GetMapCount() is one past the last map index, so this map is refused.
    badMap.mapIndex = static_cast<uint8_t>(GetMapCount());
    net::RoomSettings badMode = wanted;
    // Mode 2 is refused, while mode 1 is accepted further down.
    badMode.gameMode = 2;
    for (const Refused& r : std::vector<Refused>{{"not the host", 1, wanted, false},
                                                 {"map beyond the list", 0, badMap, false},
                                                 {"unknown mode", 0, badMode, false},
                                                 {"after the start", 0, wanted, true}}) {
        SCOPED_TRACE(r.what);
        server->rooms[0].started = r.started ? 1 : 0;
        server->ChangeRoomSettings(r.slot, r.settings, "pw");
        EXPECT_EQ(server->rooms[0].settings, before);
        EXPECT_TRUE(server->rooms[0].password.empty());
    }
    server->rooms[0].started = 0;
    // Map 1 is not loaded before the accepted change, so the check after it shows that accepting
    // the settings loads the chosen map.
    EXPECT_FALSE(server->maps[1].loaded);

    testing::internal::CaptureStdout();
    server->ChangeRoomSettings(0, wanted, "pw");
    // The log is drained and not checked.
    testing::internal::GetCapturedStdout();
    const net::RoomSettings& now = server->rooms[0].settings;
    EXPECT_EQ(now.gameMode, 1);
    EXPECT_EQ(now.mapIndex, 1);
    EXPECT_EQ(now.lives, 1);
    EXPECT_EQ(now.joiningAllowed, 1);
    EXPECT_EQ(now.damagePercent, 10000);
    EXPECT_EQ(now.speedPercent, 150);
    EXPECT_EQ(now.healthPercent, 10000);
    EXPECT_EQ(now.botSkill, 1);
    EXPECT_EQ(now.metalOn, 0);
    EXPECT_EQ(now.metalRatePercent, 250);
    EXPECT_EQ(server->rooms[0].password, "pw");
    EXPECT_TRUE(server->maps[1].loaded);

    // Lives above the cap are cut to 100, and the empty password clears "pw".
    wanted.lives = 200;
    server->ChangeRoomSettings(0, wanted, "");
    EXPECT_EQ(server->rooms[0].settings.lives, 100);
}

// A start by a non-host does nothing. The host's start marks the room started, clears the last
// result, spawn rotation and team spawn lists, and gives bots the room's bot skill. It also resets
// each member's score and upgrades and respawns each on the chosen side with the room's lives.
TEST_F(ServerRoomsTest, StartingAMatchResetsTheMembersAndDerivesTheMatchSeed)
{
    Human(2);
    Human(8);
    ASSERT_EQ(server->CreateRoom(2), 0);
    ASSERT_TRUE(server->JoinRoom(8, server->rooms[0].id, ""));
    RoomsBot(5, 0, 0);
    net::Room& room = server->rooms[0];
    room.settings.botSkill = 2;
    room.winningSide = 1;
    room.wonAt = 55.0;
    room.spawnRotation = 9;
    room.teamSpawns[0].resize(3);
    // Stale values from an earlier match are set on both humans and the bot; the start must reset
    // every one of them.
    for (const int slot : {2, 5, 8}) {
        net::ClientSlot& member = server->slots[static_cast<size_t>(slot)];
        member.points = 10;
        member.pointsSpent = 20;
        member.pointsEarned = 30;
        member.bounty = 40;
        member.kills = 3;
        member.deaths = 4;
        // damageCredits[2] gets an attacker and an amount; after the start its attacker must read
        // -1.
        member.damageCredits[2] = {1, 90.0};
        member.state.upgradeLevels[kTrackDamage] = 5;
        member.state.team = 1;
        member.state.lives = 1;
    }

    server->StartMatch(8);  // not the host
    EXPECT_FALSE(room.started);

    // The seed depends on the tick, so the tick is fixed here to make the expected value
    // computable.
    server->tick = 123456;
    testing::internal::CaptureStdout();
    server->StartMatch(2);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(room.started);
    EXPECT_NE(log.find("[server] room 1 started with 3 players on 'SUBLEVEL'\n"), std::string::npos) << log;
    // The expected seed is recomputed here. Room id 1 and tick 123456 are mixed in 32-bit unsigned
    // arithmetic, which wraps, and bits 8 to 23 of the result become the 16-bit seed.
    const uint32_t mixed = 1u * 40503u - 123456u * 1640531535u;
    EXPECT_EQ(room.matchSeed, static_cast<uint16_t>(mixed >> 8));
    EXPECT_EQ(room.winningSide, net::kSideNone);
    EXPECT_EQ(room.wonAt, 0.0);
    EXPECT_EQ(room.spawnRotation, 0u);
    EXPECT_TRUE(room.teamSpawns[0].empty());
    EXPECT_EQ(server->slots[5].botSkill, 2);
    for (const int slot : {2, 5, 8}) {
        SCOPED_TRACE(slot);
        const net::ClientSlot& member = server->slots[static_cast<size_t>(slot)];
        EXPECT_EQ(member.points, 0u);
        EXPECT_EQ(member.pointsSpent, 0u);
        EXPECT_EQ(member.pointsEarned, 0u);
        EXPECT_EQ(member.bounty, 0u);
        EXPECT_EQ(member.kills, 0);
        EXPECT_EQ(member.deaths, 0);
        EXPECT_EQ(member.damageCredits[2].attacker, -1);
        EXPECT_EQ(member.state.upgradeLevels[kTrackDamage], 0);
        // Everyone starts the match afresh on the side chosen in the lobby, with every life.
        EXPECT_EQ(member.state.team, member.chosenTeam);
        EXPECT_EQ(member.state.lives, room.settings.lives);
        EXPECT_GT(member.state.health, 0);
    }

    // A running match is started once; a second start changes nothing.
    const uint16_t seed = room.matchSeed;
    server->tick += 1000;
    // The tick has moved by 1000, yet a second start of a running room must keep the seed it drew.
    server->StartMatch(2);
    EXPECT_EQ(room.matchSeed, seed);
}

// RemoveMember needs the caller to be host, the room not started and the target not the caller. A
// removed human gets a 6 s notice, and a removed bot's slot is freed.
TEST_F(ServerRoomsTest, TheHostRemovesMembersOnlyBeforeTheStart)
{
    Human(0);
    Human(1);
    Human(2);
    ASSERT_EQ(server->CreateRoom(0), 0);
    ASSERT_TRUE(server->JoinRoom(1, server->rooms[0].id, ""));
    ASSERT_TRUE(server->JoinRoom(2, server->rooms[0].id, ""));
    RoomsBot(3, 0, 1);

    server->RemoveMember(1, 2);  // not the host
    EXPECT_EQ(server->slots[2].room, 0);
    server->rooms[0].started = 1;
    server->RemoveMember(0, 2);
    EXPECT_EQ(server->slots[2].room, 0);
    server->rooms[0].started = 0;
    server->RemoveMember(0, 0);  // not oneself
    EXPECT_EQ(server->slots[0].room, 0);

    testing::internal::CaptureStdout();
    server->RemoveMember(0, 2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[server] client 0 removed client 2 from room 1\n"),
              std::string::npos);
    EXPECT_EQ(server->slots[2].room, -1);
    EXPECT_EQ(server->slots[2].notice, "the host removed you from that room");
    EXPECT_DOUBLE_EQ(server->slots[2].noticeUntil, server->now + 6.0);

    // A bot taken out of the room gives its slot back.
    testing::internal::CaptureStdout();
    // Slot 3 is the only bot on the server, so freeing its slot turns hasBots off.
    server->RemoveMember(0, 3);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(server->slots[3].inUse);
    EXPECT_FALSE(server->hasBots);
}

TEST_F(ServerRoomsTest, SmallQueriesOutsideAndInsideARoom)
{
    // Room queries take a record index and must cope with -1, an index past the records and a free
    // record. Counts read 0, TeamMode 0, MetalOn false and MetalRate 1.
    EXPECT_EQ(server->MemberCount(-1), 0);
    EXPECT_EQ(server->MemberCount(32), 0);
    EXPECT_EQ(server->TeamMode(-1), 0);
    EXPECT_EQ(server->TeamMode(40), 0);
    EXPECT_FALSE(server->MetalOn(-1));
    EXPECT_FLOAT_EQ(server->MetalRate(-1), 1.0f);
    EXPECT_FALSE(server->MetalOn(3));  // a free room

    Human(0);
    ASSERT_EQ(server->CreateRoom(0), 0);
    net::Room& room = server->rooms[0];
    // A new room has metal on, and its rate is metalRatePercent over 100, so 150 gives 1.5.
    EXPECT_TRUE(server->MetalOn(0));
    room.settings.metalRatePercent = 150;
    EXPECT_FLOAT_EQ(server->MetalRate(0), 1.5f);
    room.settings.gameMode = 1;
    EXPECT_EQ(server->TeamMode(0), 1);
    // An unknown mode 5 reads as TeamMode 0, so only mode 1 reports 1.
    room.settings.gameMode = 5;
    EXPECT_EQ(server->TeamMode(0), 0);
    EXPECT_EQ(server->MemberCount(0), 1);
    // With the host alone on side 0, a newcomer is offered side 1.
    EXPECT_EQ(server->SideForNewcomer(0), 1);

    // A bot in no room still counts. The flag is cleared by hand so that RefreshHasBots must work
    // it out again from the slots.
    RoomsBot(9, -1, net::kSideNone);
    server->hasBots = 0;
    server->RefreshHasBots();
    EXPECT_TRUE(server->hasBots);
    // A default ClientSlot takes the bot away, so the recomputed flag is false.
    server->slots[9] = net::ClientSlot{};
    server->RefreshHasBots();
    EXPECT_FALSE(server->hasBots);
}

// The first LoadRoomMap for an index fills the record and logs it: geometry, collision triangles,
// floor height, and per-side spawn spots for a full room. Later calls for a loaded index, and
// indexes outside the 16 records, return a record with no log.
TEST_F(ServerRoomsTest, LoadRoomMapLoadsTheGeneratedMapOnceAndSharesIt)
{
    testing::internal::CaptureStdout();
    net::ServerMap& map = server->LoadRoomMap(0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[server] map 0 'SUBLEVEL' ready\n"), std::string::npos) << log;
    ASSERT_TRUE(map.loaded);
    EXPECT_FALSE(map.geometry.triangles.empty());
    EXPECT_FALSE(map.geometry.spawns.empty());
    EXPECT_EQ(map.world.triangles.size(), map.geometry.triangles.size());
    EXPECT_TRUE(map.world.boxes.empty());
    // The floor height lies killFloorDepth below the lowest point of the map's bounds.
    EXPECT_FLOAT_EQ(map.floorHeight, map.geometry.bounds.min.y - server->tuning.match.killFloorDepth);
    // Where each member of a full room spawns is worked out with the map, before anyone spawns.
    for (const std::vector<glm::vec3>& spots : map.sideSpawnSpots) {
        EXPECT_EQ(spots.size(), static_cast<size_t>(net::kMaxRoomMembers));
    }

    // An index past the 16 records is map 0; a loaded record is not loaded again.
    testing::internal::CaptureStdout();
    // 16 and -3 fall outside the records and come back as map 0's record without a second load, so
    // nothing is printed.
    EXPECT_EQ(&server->LoadRoomMap(16), &map);
    EXPECT_EQ(&server->LoadRoomMap(-3), &map);
    EXPECT_EQ(&server->LoadRoomMap(0), &map);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());

    testing::internal::CaptureStdout();
    net::ServerMap& mesa = server->LoadRoomMap(1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[server] map 1 'MESA' ready\n"), std::string::npos);
    // Map 1 gets a record of its own, apart from map 0's.
    EXPECT_NE(&mesa, &map);
    EXPECT_FALSE(mesa.world.triangles.empty());
}

// FillServerMap returns false for a file that cannot be read and logs to stderr. It leaves a level
// built of boxes, with no triangles, no spawns, and a floor at -1000.
TEST_F(ServerRoomsTest, AMapFileThatCannotBeReadGivesTheGreyboxLevel)
{
    testsupport::TempFolder folder;
    auto map = std::make_unique<net::ServerMap>();
    // Both streams are captured: the failure line is read from stderr, and stdout is dropped.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net::FillServerMap(*map, 3, "NOWHERE", folder.Path() + "/missing.glb", server->tuning));
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("[server] map 3 'NOWHERE' did not load; greybox instead\n"), std::string::npos) << errors;
    EXPECT_FALSE(map->world.boxes.empty());
    EXPECT_TRUE(map->world.triangles.empty());
    EXPECT_TRUE(map->geometry.spawns.empty());
    EXPECT_FLOAT_EQ(map->floorHeight, -1000.0f);
}

// Lives, levels, score and the match's currency belong to the match: another room starts a player
// from its own defaults, and coming back to a match he left gives him back what he had in it, even
// after a match elsewhere in between.
TEST_F(ServerRoomsTest, MatchStandingStaysWithTheMatch)
{
    // Six humans and two rooms: room 0, created by slot 0, has 4 lives and room 1, created by slot
    // 2, has 2. Both allow joins after the start.
    for (const int slot : {0, 1, 2, 3, 4, 5}) Human(slot);
    testing::internal::CaptureStdout();
    ASSERT_EQ(server->CreateRoom(0), 0);
    ASSERT_EQ(server->CreateRoom(2), 1);
    net::Room& first = server->rooms[0];
    net::Room& second = server->rooms[1];
    first.settings.lives = 4;
    second.settings.lives = 2;
    first.settings.joiningAllowed = 1;
    second.settings.joiningAllowed = 1;
    for (const int slot : {1, 4, 5}) ASSERT_TRUE(server->JoinRoom(slot, first.id, ""));
    ASSERT_TRUE(server->JoinRoom(3, second.id, ""));
    server->StartMatch(0);
    server->StartMatch(2);
    // Writes a standing into slot 1 that can be recognised later: lives, a damage level, kills and
    // deaths derived from that level, and points with spent and earned one and two above them.
    const auto give = [&](int lives, uint8_t level, uint32_t points) {
        net::ClientSlot& player = server->slots[1];
        player.state.lives = static_cast<uint8_t>(lives);
        player.state.upgradeLevels[kTrackDamage] = level;
        player.kills = static_cast<uint16_t>(level + 10);
        player.deaths = static_cast<uint16_t>(level + 20);
        player.points = points;
        player.pointsSpent = points + 1;
        player.pointsEarned = points + 2;
    };
    // Points of 0 stand for a fresh standing, in which kills, deaths, spent and earned must all be
    // 0, whatever level is passed.
    const auto expect = [&](int lives, uint8_t level, uint32_t points) {
        const net::ClientSlot& player = server->slots[1];
        EXPECT_EQ(player.state.lives, lives);
        EXPECT_EQ(player.state.upgradeLevels[kTrackDamage], level);
        EXPECT_EQ(player.kills, points == 0 ? 0 : level + 10);
        EXPECT_EQ(player.deaths, points == 0 ? 0 : level + 20);
        EXPECT_EQ(player.points, points);
        EXPECT_EQ(player.pointsSpent, points == 0 ? 0u : points + 1);
        EXPECT_EQ(player.pointsEarned, points == 0 ? 0u : points + 2);
    };
    const uint8_t side = server->slots[1].chosenTeam;

    // Trace: in room 0 slot 1 holds 3 lives, level 5 and 700 points. Moving to room 1 gives a
    // fresh standing with that room's 2 lives. Room 1's 1/4/90 comes back on returning there, and
    // room 0's 3/5/700 likewise.
    give(3, 5, 700);
    ASSERT_TRUE(server->JoinRoom(1, second.id, ""));
    expect(2, 0, 0);
    give(1, 4, 90);
    ASSERT_TRUE(server->JoinRoom(1, first.id, ""));  // a detour through another match buys nothing
    expect(3, 5, 700);
    ASSERT_TRUE(server->JoinRoom(1, second.id, ""));
    expect(1, 4, 90);
    ASSERT_TRUE(server->JoinRoom(1, first.id, ""));
    give(3, 2, 50);
    // Leaving into no room and rejoining also brings back the match's standing, and with it the
    // side and a live body.
    server->LeaveRoom(1);
    ASSERT_TRUE(server->JoinRoom(1, first.id, ""));
    expect(3, 2, 50);
    EXPECT_EQ(server->slots[1].chosenTeam, side);
    EXPECT_GT(server->slots[1].state.health, 0);
    // The log of all these joins and starts is drained unchecked.
    testing::internal::GetCapturedStdout();
}

// Two people behind one address (a house, a LAN party, a carrier's shared address) each keep
// their own standing: without an account, the installation's value tells them apart, and only the
// same address with the same value takes a standing back.
TEST_F(ServerRoomsTest, PlayersBehindOneAddressKeepTheirOwnStandings)
{
    // One address shared by the first two players; the third has another address but the first
    // player's installation value.
    constexpr uint32_t kHouse = 0x0A000005;
    struct Player {
        int slot;
        uint32_t ip;
        uint64_t installation;
        uint16_t deaths;
        uint32_t points;
    };
    // Each entry gives a slot, an address, an installation value, and the deaths and points stored
    // before that player leaves.
    const Player first{1, kHouse, 0x1111222233334444ull, 2, 70};
    const Player second{2, kHouse, 0x5555666677778888ull, 12, 428};
    const Player elsewhere{3, 0x0A000009, first.installation, 0, 0};
    Human(0);
    for (const Player& p : {first, second, elsewhere}) {
        net::ClientSlot& client = Human(p.slot);
        client.address.ip = p.ip;
        client.address.port = static_cast<uint16_t>(40000 + p.slot);
        client.installation = p.installation;
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(server->CreateRoom(0), 0);
    net::Room& room = server->rooms[0];
    room.settings.lives = 6;
    room.settings.joiningAllowed = 1;
    // The match starts before the others join, so every join below is into a running match, whose
    // standings stay with it.
    server->StartMatch(0);

    // The first plays, dies twice, earns 70 and leaves.
    ASSERT_TRUE(server->JoinRoom(first.slot, room.id, ""));
    server->slots[first.slot].deaths = first.deaths;
    server->slots[first.slot].points = first.points;
    server->slots[first.slot].state.lives = 4;
    // The first player leaves with 2 deaths, 70 points and 4 of the room's 6 lives.
    server->LeaveRoom(first.slot);

    // Another installation behind the same address starts afresh, as does the first's value from
    // another address.
    for (const Player& p : {second, elsewhere}) {
        // Neither the same address with another installation nor the same installation from
        // another address takes the first player's standing: both start with 0 deaths, 0 points
        // and all 6 lives.
        ASSERT_TRUE(server->JoinRoom(p.slot, room.id, ""));
        EXPECT_EQ(server->slots[p.slot].deaths, 0) << p.slot;
        EXPECT_EQ(server->slots[p.slot].points, 0u) << p.slot;
        EXPECT_EQ(server->slots[p.slot].state.lives, 6) << p.slot;
    }
    server->LeaveRoom(elsewhere.slot);
    server->slots[second.slot].deaths = second.deaths;
    server->slots[second.slot].points = second.points;
    server->slots[second.slot].state.lives = 1;
    server->LeaveRoom(second.slot);

    // Each comes back, in a new connection, to what he had.
    for (const Player& p : {first, second}) {
        // A new port stands for a new connection. The standing still comes back, since only
        // address and installation are matched.
        server->slots[p.slot].address.port = static_cast<uint16_t>(50000 + p.slot);
        ASSERT_TRUE(server->JoinRoom(p.slot, room.id, ""));
        EXPECT_EQ(server->slots[p.slot].deaths, p.deaths) << p.slot;
        EXPECT_EQ(server->slots[p.slot].points, p.points) << p.slot;
    }
    EXPECT_EQ(server->slots[first.slot].state.lives, 4);
    EXPECT_EQ(server->slots[second.slot].state.lives, 1);
    testing::internal::GetCapturedStdout();
}

// A client creating and leaving rooms as fast as it can does not write the log full: past 5 a
// second, the created and closed lines are counted into a once-a-second summary.
TEST_F(ServerRoomsTest, RoomLinesPastFiveASecondAreSummarised)
{
    // Counts occurrences of a text in the log, stepping one character past each find so that
    // adjacent ones are all counted.
    const auto count = [](const std::string& log, const std::string& what) {
        size_t found = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++found;
        return found;
    };
    Human(0);
    testing::internal::CaptureStdout();
    server->PrintRoomLineSummary(100.0);
    // Two rounds of 20 create-and-leave pairs fall within one second each. Per round, 5 created
    // and 5 closed lines are printed one by one. The other 15 of each are counted into one summary
    // line, printed at the round's whole second, which gives 10, 10 and 2 in all.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_GE(server->CreateRoom(0), 0);
            server->LeaveRoom(0);
        }
        server->PrintRoomLineSummary(100.5 + round);  // within the second: nothing yet
        server->PrintRoomLineSummary(101.0 + round);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(log, "[server] client 0 created room "), 10u) << log;
    EXPECT_EQ(count(log, " closed (empty, 0 bot(s) removed)\n"), 10u) << log;
    EXPECT_EQ(count(log, "[server] 15 more rooms created and 15 more closed in the last second than are listed one "
                         "by one\n"),
              2u)
        << log;
}

// UniqueName compares names within one room, ignoring case. On a clash it appends the lowest free
// number from 2, cutting the name to keep 14 characters. The asking slot's own name and other
// rooms' names never clash.
TEST_F(ServerRoomsTest, ATakenNameGetsTheLowestFreeNumberWithinFourteenCharacters)
{
    Human(0, "ABCDEFGHIJKLMN");
    Human(1, "abcdefghijklm2");
    Human(2, "Rook");
    // The room is made by hand: three members are put into record 3, and the record is marked in
    // use without CreateRoom.
    for (const int slot : {0, 1, 2}) server->slots[static_cast<size_t>(slot)].room = 3;
    server->rooms[3].inUse = 1;
    // The name is cut to 13 characters plus a digit. Suffix 2 gives ABCDEFGHIJKLM2, which clashes
    // with slot 1's name when case is ignored, so 3 is taken.
    EXPECT_EQ(server->UniqueName(3, 5, "ABCDEFGHIJKLMN"), "ABCDEFGHIJKLM3");
    EXPECT_EQ(server->UniqueName(3, 5, "rook"), "rook2");
    EXPECT_EQ(server->UniqueName(3, 2, "Rook"), "Rook");  // a player never clashes with himself
    EXPECT_EQ(server->UniqueName(3, 5, "Rooky"), "Rooky");
    EXPECT_EQ(server->UniqueName(4, 5, "Rook"), "Rook");  // another room's names are free
}

}  // namespace
