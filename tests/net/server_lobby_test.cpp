// The lobby over a real loopback socket: lobby requests are fed to the handler as the intake
// would after the header, and the lobby states the server sends are read back with the codec.
// The server is never started; time moves only through the `now` handed to it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/accessory_catalogue.h"
#include "game/asset_paths.h"
#include "game/skin_catalogue.h"
#include "game/tuning.h"
#include "net/economy_messages.h"
#include "net/lobby_messages.h"
#include "net/server.h"
#include "net/udp_socket.h"

namespace {

// Fixture holding one server with twelve slots and one client socket on loopback. Every human made
// by LobbyHuman points at that socket, so whatever the server sends to any slot is read back from
// one place.
class ServerLobbyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Socket start-up must succeed before either Open below, or the test stops here.
        ASSERT_TRUE(net::StartupSockets());
        server = std::make_unique<net::Server>();
        // Tests later change fields of server->tuning after this assignment, such as
        // account.enabled, to pick the behaviour they check.
        server->tuning = tune::Tuning::CopyForServer(tune::g_tuning);
        // Twelve slots cover every index these tests use except in the last one, which grows the
        // vector to 80 itself.
        server->slots.resize(12);
        // Port 0 lets the system choose a free port, so the two sockets and parallel test runs
        // never ask for the same one.
        ASSERT_TRUE(server->socket.Open(0));
        ASSERT_TRUE(client.Open(0));
        // Each human slot gets this address, so every slot's datagrams land on the client socket.
        address = net::LoopbackAddress(client.Port());
    }

    // A connected human whose datagrams all arrive at the one test socket.
    net::ClientSlot& LobbyHuman(int slot, const std::string& name)
    {
        // Only inUse, name and address are set; no connect handshake runs, so every other field of
        // the slot keeps its default.
        net::ClientSlot& human = server->slots[static_cast<size_t>(slot)];
        human.inUse = 1;
        human.name = name;
        human.address = address;
        return human;
    }

    // Feeds one request to the handler exactly as the intake would: the reader after the header.
    void Request(int slot, const net::LobbyRequestMessage& request)
    {
        std::array<uint32_t, net::kDatagramWords> words{};
        net::BitWriter writer(words.data(), static_cast<int>(words.size()));
        // The opened reader ends up just past the header, which is where HandleLobbyRequest starts
        // reading.
        ASSERT_TRUE(net::WriteMessage(writer, request));
        // Flushed before the length is taken, so the datagram handed on holds every written bit.
        writer.Flush();
        // An overflowed writer means the request did not fit one datagram; the test stops rather
        // than feed a cut message.
        ASSERT_FALSE(writer.Overflowed());
        net::OpenedDatagram opened;
        ASSERT_TRUE(net::OpenServerDatagram(words.data(), writer.ByteLength(), opened));
        // Called directly, without the receive and sender lookup; `slot` stands for the sender.
        server->HandleLobbyRequest(slot, opened.reader);
    }

    // Every lobby state waiting on the test socket, in arrival order; other messages are counted.
    std::vector<net::LobbyStateMessage> LobbyStates()
    {
        std::vector<net::LobbyStateMessage> states;
        std::array<uint32_t, net::kDatagramWords> words{};
        net::Address from;
        int length = 0;
        // The loop ends at the first receive that returns no bytes, so one call drains everything
        // queued so far.
        while ((length = client.ReceiveFrom(from, words.data(), net::kDatagramBytes)) > 0) {
            net::OpenedDatagram opened;
            // These are datagrams from the server to a client, so the client-side opener is used.
            EXPECT_TRUE(net::OpenClientDatagram(words.data(), length, opened));
            if (opened.type == net::MessageType::LobbyState) {
                net::LobbyStateMessage state;
                EXPECT_TRUE(net::ReadMessage(opened.reader, state));
                states.push_back(state);
            } else if (opened.type == net::MessageType::Economy) {
                net::EconomyMessage economy;
                EXPECT_TRUE(net::ReadMessage(opened.reader, economy));
                economies.push_back(economy);
            }
        }
        return states;
    }

    // The state sent to one slot by one broadcast at `time`.
    net::LobbyStateMessage StateFor(int slot, double time)
    {
        // `now` and the broadcast's argument are both set to `time`, so either clock the lobby
        // code reads agrees.
        server->now = time;
        server->BroadcastLobbyState(time);
        // LobbyStates drains the socket, so the states meant for other slots in this broadcast are
        // thrown away; the first one for `slot` is returned.
        for (const net::LobbyStateMessage& state : LobbyStates()) {
            if (state.ownSlot == slot) return state;
        }
        // An empty state is returned after the failure is recorded, so the caller's checks fail
        // instead of reading garbage.
        ADD_FAILURE() << "no lobby state for slot " << slot << " at " << time;
        return {};
    }

    std::unique_ptr<net::Server> server;
    net::UdpSocket client;
    net::Address address;
    std::vector<net::EconomyMessage> economies;
};

TEST_F(ServerLobbyTest, EveryHumanGetsOneLobbyStateEachFifthOfASecond)
{
    LobbyHuman(1, "Ann");
    LobbyHuman(4, "Bob");
    // A bot slot holding the test address: if bots were sent states, a third one would show up at
    // each send.
    server->slots[6].inUse = 1;
    server->slots[6].bot = 1;
    server->slots[6].address = address;  // a bot is never sent anything, whatever it holds

    // Sends are at least 0.2 s apart. 0.0 sends; 0.1 and 0.19 are too soon; 0.2 sends; 0.35 is
    // only 0.15 after that; 0.45 is 0.25 after 0.2 and sends. After the long gap to 5.0 each human
    // still gets just one state.
    const std::vector<std::pair<double, int>> schedule = {
        {0.0, 2}, {0.1, 0}, {0.19, 0}, {0.2, 2}, {0.35, 0}, {0.45, 2}, {5.0, 2}};
    for (const auto& [time, expected] : schedule) {
        SCOPED_TRACE(time);
        server->BroadcastLobbyState(time);
        const std::vector<net::LobbyStateMessage> states = LobbyStates();
        ASSERT_EQ(static_cast<int>(states.size()), expected);
        if (expected == 2) {
            // Slots 1 and 4 add up to 5, which shows the two states went to the two humans, in
            // either order.
            EXPECT_EQ(states[0].ownSlot + states[1].ownSlot, 5);
            EXPECT_EQ(states[0].place, net::LobbyPlace::NoRoom);
        }
    }
}

TEST_F(ServerLobbyTest, OutsideARoomTheStateListsTheRoomsInUse)
{
    LobbyHuman(0, "Ann");
    LobbyHuman(2, "Bob");
    LobbyHuman(3, "Cid");
    LobbyHuman(5, "Dee");
    // CreateRoom returns the room's index, 0 and then 1, while the listed ids below are 1 and 2:
    // index and id are not the same number.
    ASSERT_EQ(server->CreateRoom(0), 0);
    ASSERT_EQ(server->CreateRoom(2), 1);
    // Cid joins with an empty password while the room still has none; started, password and mode
    // are set afterwards.
    ASSERT_TRUE(server->JoinRoom(3, server->rooms[1].id, ""));
    server->rooms[1].started = 1;
    server->rooms[1].password = "pw";
    server->rooms[1].settings.gameMode = 1;

    // Dee, in slot 5, is in no room, so her state carries the room list.
    const net::LobbyStateMessage state = StateFor(5, 1.0);
    EXPECT_EQ(state.place, net::LobbyPlace::NoRoom);
    EXPECT_EQ(state.winningSide, net::kSideNone);
    EXPECT_TRUE(state.notice.empty());
    ASSERT_EQ(state.rooms.size(), 2u);
    EXPECT_EQ(state.rooms[0].id, 1);
    EXPECT_EQ(state.rooms[0].name, "Ann's Room");
    EXPECT_EQ(state.rooms[0].memberCount, 1);
    EXPECT_FALSE(state.rooms[0].started);
    EXPECT_FALSE(state.rooms[0].hasPassword);
    EXPECT_TRUE(state.rooms[0].open);
    EXPECT_EQ(state.rooms[1].id, 2);
    EXPECT_EQ(state.rooms[1].memberCount, 2);
    EXPECT_TRUE(state.rooms[1].started);
    EXPECT_TRUE(state.rooms[1].hasPassword);
    EXPECT_EQ(state.rooms[1].gameMode, 1);
    // Room 1 is both started and passworded; this test does not tell which of the two makes it not
    // open.
    EXPECT_FALSE(state.rooms[1].open);
}

TEST_F(ServerLobbyTest, InARoomTheStateDescribesItAndItsMembersInSlotOrder)
{
    // Accounts are off, so nothing is checked against ownership here, unlike the next test.
    server->tuning.account.enabled = 0;
    LoadAccessoryCatalogue(server->accessoryCatalogue, AssetsDir());
    ScanSkins(server->skinCatalogue, AssetsDir());
    // FindAccessory's index is shifted by one because 0 in an accessories array means an empty
    // place; a name that is not found becomes 0 and fails the checks below.
    const int halo = FindAccessory(server->accessoryCatalogue, "halo") + 1;
    const int banner = FindAccessory(server->accessoryCatalogue, "banner") + 1;
    const int topHat = FindAccessory(server->accessoryCatalogue, "top_hat") + 1;
    ASSERT_GT(halo, 0);
    ASSERT_GT(banner, 0);
    ASSERT_GT(topHat, 0);
    ASSERT_GE(server->skinCatalogue.names.size(), 1u);

    // Empty names, so the names shown come from the requests ("Host", "Guest").
    LobbyHuman(7, "");
    LobbyHuman(2, "");
    net::LobbyRequestMessage create;
    create.action = net::LobbyAction::CreateRoom;
    create.name = "Host";
    create.armour = 3;
    create.primaryWeapon = 6;
    create.secondaryWeapon = 9;
    create.power = 4;
    // The same head piece twice, and a head piece where the waist goes: both are dropped.
    create.accessories = {static_cast<uint8_t>(halo), static_cast<uint8_t>(halo), static_cast<uint8_t>(banner),
                          static_cast<uint8_t>(topHat)};
    create.skin = 1;
    Request(7, create);
    // The creator's slot now points at room index 0.
    ASSERT_EQ(server->slots[7].room, 0);

    net::LobbyRequestMessage join;
    join.action = net::LobbyAction::JoinRoom;
    join.roomId = server->rooms[0].id;
    join.name = "Guest";
    join.skin = 200;  // no such skin
    Request(2, join);
    ASSERT_EQ(server->slots[2].room, 0);
    // A bot is placed by hand in room 0 on team 0, to show that bots are listed and flagged.
    server->slots[9].inUse = 1;
    server->slots[9].bot = 1;
    server->slots[9].room = 0;
    server->slots[9].chosenTeam = 0;
    server->slots[9].name = "Bot";
    // 300 kills are sent as 255: the count is capped where a byte ends.
    server->slots[7].kills = 300;
    server->slots[7].role = 2;

    const net::LobbyStateMessage host = StateFor(7, 1.0);
    EXPECT_EQ(host.place, net::LobbyPlace::RoomLobby);
    EXPECT_EQ(host.ownSlot, 7);
    EXPECT_EQ(host.roomId, server->rooms[0].id);
    EXPECT_EQ(host.roomName, "Host's Room");
    EXPECT_TRUE(host.isHost);
    EXPECT_EQ(host.settings, server->rooms[0].settings);
    EXPECT_FALSE(host.hasPassword);
    ASSERT_EQ(host.members.size(), 3u);
    // Members come in slot order (2, 7, 9), not in the order they joined, where the host came
    // first.
    EXPECT_EQ(host.members[0].slot, 2);
    EXPECT_EQ(host.members[0].name, "Guest");
    EXPECT_FALSE(host.members[0].isHost);
    // The guest was put on side 1 while the host holds side 0.
    EXPECT_EQ(host.members[0].side, 1);
    // The skin asked for (200) does not exist, so the member shows skin 0.
    EXPECT_EQ(host.members[0].skin, 0);
    EXPECT_EQ(host.members[1].slot, 7);
    EXPECT_TRUE(host.members[1].isHost);
    EXPECT_EQ(host.members[1].side, 0);
    EXPECT_EQ(host.members[1].armour, 3);
    EXPECT_EQ(host.members[1].kills, 255);
    EXPECT_EQ(host.members[1].role, 2);
    EXPECT_EQ(host.members[1].skin, 1);
    // A dropped accessory becomes 0 in its own place, so the banner stays at index 2.
    const std::array<uint8_t, 4> cleaned = {static_cast<uint8_t>(halo), 0, static_cast<uint8_t>(banner), 0};
    EXPECT_EQ(host.members[1].accessories, cleaned);
    EXPECT_EQ(host.members[2].slot, 9);
    EXPECT_TRUE(host.members[2].isBot);

    // A later time (2.0), because a broadcast only 0.2 s or less after the last one could send
    // nothing.
    const net::LobbyStateMessage guest = StateFor(2, 2.0);
    EXPECT_FALSE(guest.isHost);
    EXPECT_EQ(guest.place, net::LobbyPlace::RoomLobby);

    // The loadout as asked for.
    EXPECT_EQ(server->slots[7].armour, 3);
    EXPECT_EQ(server->slots[7].primaryWeapon, 6);
    EXPECT_EQ(server->slots[7].secondaryWeapon, 9);
    EXPECT_EQ(server->slots[7].power, 4);
}

TEST_F(ServerLobbyTest, OwnershipIsEnforcedWhenTheAccountServiceIsOn)
{
    server->tuning.account.enabled = 1;
    LoadAccessoryCatalogue(server->accessoryCatalogue, AssetsDir());
    ScanSkins(server->skinCatalogue, AssetsDir());
    const uint8_t halo = static_cast<uint8_t>(FindAccessory(server->accessoryCatalogue, "halo") + 1);
    const uint8_t topHat = static_cast<uint8_t>(FindAccessory(server->accessoryCatalogue, "top_hat") + 1);
    net::ClientSlot& human = LobbyHuman(1, "Ann");
    human.ownedAccessories = {halo};
    // An owned skin packs the skin number in the high byte and the armour in the low byte: 2 << 8
    // | 1 is 513, skin 2 with armour 1.
    human.ownedSkins = {static_cast<uint16_t>(2 << 8 | 1)};  // skin 2 for armour 1 only
    ASSERT_GE(server->skinCatalogue.names.size(), 2u);

    net::LobbyRequestMessage request;
    // The top hat is not owned and becomes 0; the owned halo keeps its place.
    request.accessories = {topHat, halo, 0, 0};
    request.armour = 1;
    request.skin = 2;
    Request(1, request);
    const std::array<uint8_t, 4> owned = {0, halo, 0, 0};
    EXPECT_EQ(human.accessories, owned);
    // requestedAccessories keeps the request as sent, while accessories holds only what passed the
    // ownership check.
    EXPECT_EQ(human.requestedAccessories, request.accessories);
    EXPECT_EQ(human.skin, 2);

    // Skin 2 is owned only for armour 1, so with armour 2 the worn skin falls to 0, while
    // requestedSkin still remembers 2.
    request.armour = 2;
    Request(1, request);
    EXPECT_EQ(human.skin, 0);
    EXPECT_EQ(human.requestedSkin, 2);
}

TEST_F(ServerLobbyTest, ARunningMatchKeepsItsLoadoutAndMalformedRequestsChangeNothing)
{
    net::ClientSlot& human = LobbyHuman(3, "Ann");
    net::LobbyRequestMessage request;
    request.action = net::LobbyAction::CreateRoom;
    request.name = "Ann";
    request.primaryWeapon = 2;
    Request(3, request);
    ASSERT_EQ(human.room, 0);
    // Marked started by hand, so the update below arrives during a running match.
    server->rooms[0].started = 1;

    request.action = net::LobbyAction::UpdateProfile;
    request.primaryWeapon = 7;
    request.armour = 4;
    request.name = "Annie";
    // During the match the weapon and armour stay as they were, but the new name is taken.
    Request(3, request);
    EXPECT_EQ(human.primaryWeapon, 2);
    EXPECT_EQ(human.armour, 0);
    EXPECT_EQ(human.name, "Annie");

    // A request cut short changes nothing.
    std::array<uint32_t, net::kDatagramWords> words{};
    net::BitWriter writer(words.data(), static_cast<int>(words.size()));
    // Only the header and the action's four bits are written. With the rest missing the request is
    // dropped whole, LeaveRoom included.
    net::WriteHeader(writer, net::MessageType::LobbyRequest);
    writer.Write(static_cast<uint32_t>(net::LobbyAction::LeaveRoom), 4);
    writer.Flush();
    net::OpenedDatagram opened;
    ASSERT_TRUE(net::OpenServerDatagram(words.data(), writer.ByteLength(), opened));
    server->HandleLobbyRequest(3, opened.reader);
    EXPECT_EQ(human.room, 0);
    EXPECT_EQ(human.name, "Annie");

    // Back in the lobby the host adds a bot; leaving as the last human takes it along.
    server->rooms[0].started = 0;
    request.action = net::LobbyAction::AddBot;
    Request(3, request);
    // Two members: the host and the bot.
    EXPECT_EQ(server->MemberCount(0), 2);
    EXPECT_TRUE(server->hasBots);

    request.action = net::LobbyAction::LeaveRoom;
    // The last human leaves: the room is freed and its bot goes with it, which also clears
    // hasBots.
    Request(3, request);
    EXPECT_EQ(human.room, -1);
    EXPECT_FALSE(server->rooms[0].inUse);
    EXPECT_FALSE(server->hasBots);
}

TEST_F(ServerLobbyTest, ANoticeIsCarriedForSixSecondsThenTheStateCarriesNone)
{
    LobbyHuman(1, "Ann");
    // The notice is stamped with this time, 10.0.
    server->now = 10.0;
    net::LobbyRequestMessage join;
    join.action = net::LobbyAction::JoinRoom;
    // No room uses this id, so the join is refused with a notice.
    join.roomId = 4242;
    Request(1, join);

    EXPECT_EQ(StateFor(1, 10.0).notice, "that room is gone");
    // 15.5 is 5.5 s after the stamp, so the notice is still carried; at 16.0, exactly six seconds,
    // it is gone.
    EXPECT_EQ(StateFor(1, 15.5).notice, "that room is gone");
    EXPECT_EQ(StateFor(1, 16.0).notice, "");

    // A newer refusal replaces the text and restarts the six seconds.
    server->now = 20.0;
    // An 80-character notice is cut to 64, set at 20.0 and still carried at 25.0.
    server->SetLobbyNotice(1, std::string(80, 'x'));
    EXPECT_EQ(StateFor(1, 25.0).notice, std::string(64, 'x'));
    // An empty notice clears the old one at once, well inside its six seconds.
    server->SetLobbyNotice(1, "");
    EXPECT_EQ(StateFor(1, 25.5).notice, "");
}

TEST_F(ServerLobbyTest, TheHostsRoomActionsArriveThroughRequestsAndTheMatchStartSendsTheEconomy)
{
    // Bob's bounty of 5 is set beforehand so the zero bounties after the start show that they do
    // not carry into the match.
    LobbyHuman(0, "Ann").points = 77;
    LobbyHuman(1, "Bob").bounty = 5;
    net::LobbyRequestMessage request;
    request.action = net::LobbyAction::CreateRoom;
    Request(0, request);
    const uint16_t id = server->rooms[0].id;

    request.action = net::LobbyAction::ChangeRoomSettings;
    request.settings.lives = 7;
    request.setsPassword = true;
    request.password = "pw";
    Request(0, request);
    EXPECT_EQ(server->rooms[0].settings.lives, 7);
    EXPECT_EQ(server->rooms[0].password, "pw");
    // Settings alone leave the password as it is, whatever password the request carries.
    request.setsPassword = false;
    for (const char* carried : {"", "other"}) {
        request.password = carried;
        request.settings.lives = 8;
        Request(0, request);
        EXPECT_EQ(server->rooms[0].settings.lives, 8);
        EXPECT_EQ(server->rooms[0].password, "pw");
    }

    // The request is reset so the settings and password flags from above do not ride along with
    // the join.
    request = {};
    request.action = net::LobbyAction::JoinRoom;
    request.roomId = id;
    request.password = "pw";
    Request(1, request);
    ASSERT_EQ(server->slots[1].room, 0);
    // The joiner lands on side 1; the host holds side 0.
    EXPECT_EQ(server->slots[1].chosenTeam, 1);

    request.action = net::LobbyAction::SwitchSide;
    request.wantedSide = 0;  // 1 against 1: refused
    Request(1, request);
    EXPECT_EQ(server->slots[1].chosenTeam, 1);

    request.action = net::LobbyAction::RemoveMember;
    // Bob, who is not the host, asks to remove slot 0, and the host stays.
    request.argument = 0;  // not the host
    Request(1, request);
    EXPECT_EQ(server->slots[0].room, 0);

    // This drain also collects any economy sent so far; the total of two afterwards shows none
    // came before the start.
    LobbyStates();
    request.action = net::LobbyAction::StartMatch;
    Request(1, request);  // not the host
    EXPECT_FALSE(server->rooms[0].started);
    Request(0, request);
    EXPECT_TRUE(server->rooms[0].started);
    LobbyStates();
    // One economy per member: Ann and Bob.
    ASSERT_EQ(economies.size(), 2u);
    for (const net::EconomyMessage& economy : economies) {
        EXPECT_EQ(economy.metal, 0);
        EXPECT_EQ(economy.metalSpent, 0);
        EXPECT_EQ(economy.metalEarned, 0);
        EXPECT_EQ(economy.bounty, 0);
        EXPECT_TRUE(economy.bounties.empty());
    }
    const net::LobbyStateMessage state = StateFor(1, 3.0);
    EXPECT_EQ(state.place, net::LobbyPlace::Match);
    EXPECT_EQ(state.matchSeed, server->rooms[0].matchSeed);
    // The password flag is still sent once the match is running.
    EXPECT_TRUE(state.hasPassword);
}

// A room holds 32 members, bots included, as every screen is laid out for: the 33rd is refused
// with a notice, whether the host adds a bot or a player joins, and every member (the receiver
// among them) is listed.
TEST_F(ServerLobbyTest, ARoomHoldsThirtyTwoMembersAndListsThemAll)
{
    server->slots.resize(80);  // bots may hold half the slots: 40
    LobbyHuman(0, "Host");
    LobbyHuman(60, "Late");
    net::LobbyRequestMessage request;
    request.action = net::LobbyAction::CreateRoom;
    Request(0, request);
    const uint16_t id = server->rooms[0].id;
    request.action = net::LobbyAction::AddBot;
    // 31 bots plus the host make 32 members.
    for (int i = 0; i < 31; ++i) {
        Request(0, request);
    }
    ASSERT_EQ(server->MemberCount(0), 32);
    Request(0, request);
    EXPECT_EQ(server->MemberCount(0), 32);
    EXPECT_EQ(server->slots[0].notice, "the room is full");

    request = {};
    request.action = net::LobbyAction::JoinRoom;
    request.roomId = id;
    Request(60, request);
    EXPECT_EQ(server->slots[60].room, -1);
    EXPECT_EQ(server->slots[60].notice, "that room is full");

    request.action = net::LobbyAction::RemoveBot;
    // After this one RemoveBot the room holds 31, so Late's join fits and brings it back to 32.
    request.argument = 255;
    Request(0, request);
    request.action = net::LobbyAction::JoinRoom;
    Request(60, request);
    ASSERT_EQ(server->slots[60].room, 0);
    for (const int slot : {0, 60}) {
        // Times 10 and 70 lie far apart, so each broadcast sends.
        const net::LobbyStateMessage state = StateFor(slot, 10.0 + slot);
        ASSERT_EQ(state.members.size(), 32u) << slot;
        // FindLobbyMember gives null when a slot is not listed, so both the receiver and Late must
        // be in the list.
        EXPECT_NE(net::FindLobbyMember(state, slot), nullptr) << slot;
        EXPECT_NE(net::FindLobbyMember(state, 60), nullptr) << slot;
    }
}

// The installation's value rides on every request: it is what tells players behind one address
// apart when they come back to a match.
TEST_F(ServerLobbyTest, EveryRequestCarriesTheInstallationsValue)
{
    LobbyHuman(0, "Ann");
    net::LobbyRequestMessage request;
    // A 64-bit value with no zero byte, so any byte lost on the way would show.
    request.installation = 0x0123456789ABCDEFull;
    Request(0, request);
    EXPECT_EQ(server->slots[0].installation, 0x0123456789ABCDEFull);
    EXPECT_EQ(server->KeyOf(0).installation, 0x0123456789ABCDEFull);
    // Once an account name is set, KeyOf carries 0 instead of the installation.
    server->slots[0].accountName = "ann@example";
    EXPECT_EQ(server->KeyOf(0).installation, 0u);  // an account says who he is by itself
}

}  // namespace
