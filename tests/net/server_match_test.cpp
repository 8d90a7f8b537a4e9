// A real server on 127.0.0.1 driven through Update(now) with scripted clients that speak the
// project's own codec: the lobby, a running match, snapshots checked against a local replay of the
// shared movement step, and hostile traffic while a player plays.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/match_options.h"
#include "game/player_movement.h"
#include "game/ticks.h"
#include "game/tuning.h"
#include "net/bit_stream.h"
#include "net/player_state_codec.h"
#include "net/server.h"
#include "support/net/scripted_client.h"
#include "wire_test_util.h"

namespace {

using testnet::ScriptedClient;

class ServerMatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tuning = tune::Tuning::CopyForServer(tune::g_tuning);
        tuning.network.port = 0;
        tuning.network.serverStatistics = 0;
        tuning.loop.workerThreads = 2;
        server = std::make_unique<net::Server>();
        ASSERT_TRUE(server->Start(tuning));
        port = server->socket.Port();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        if (server) server->Stop();
    }

    // One server frame 1/64 s after the previous one.
    void Tick()
    {
        now += 1.0 / tuning.loop.tickRate;
        server->Update(now);
    }
    void Ticks(int count, const std::vector<ScriptedClient*>& clients = {})
    {
        for (int i = 0; i < count; ++i) {
            Tick();
            for (ScriptedClient* client : clients) client->Poll();
        }
    }

    // `localIp`: the loop-back address the client sends from (0: 127.0.0.1).
    std::unique_ptr<ScriptedClient> Connect(const char* name, uint8_t weapon = 1, uint32_t localIp = 0)
    {
        auto client = std::make_unique<ScriptedClient>();
        EXPECT_TRUE(client->Open(port));
        client->localIp = localIp;
        client->profile.name = name;
        client->profile.primaryWeapon = weapon;
        client->profile.secondaryWeapon = 8;
        client->SendConnect();
        Ticks(2, {client.get()});
        EXPECT_TRUE(client->accepted) << name;
        return client;
    }

    // Lobby request, then frames until the next lobby state has arrived.
    void Lobby(ScriptedClient& client, net::LobbyAction action, uint16_t roomId = 0, uint8_t argument = 0,
               const std::vector<ScriptedClient*>& others = {})
    {
        client.SendLobby(action, roomId, argument);
        std::vector<ScriptedClient*> everyone = others;
        everyone.push_back(&client);
        const int before = client.lobbyStates;
        for (int i = 0; i < 40 && client.lobbyStates < before + 2; ++i) Ticks(1, everyone);
    }

    // Creates a room with the first client, lets the others join, and starts the match.
    void PlayMatch(const std::vector<ScriptedClient*>& clients)
    {
        Lobby(*clients[0], net::LobbyAction::CreateRoom, 0, 0, clients);
        const uint16_t room = clients[0]->lobby.roomId;
        ASSERT_NE(room, 0);
        for (size_t i = 1; i < clients.size(); ++i) Lobby(*clients[i], net::LobbyAction::JoinRoom, room, 0, clients);
        Lobby(*clients[0], net::LobbyAction::StartMatch, 0, 0, clients);
        for (ScriptedClient* client : clients) ASSERT_EQ(client->lobby.place, net::LobbyPlace::Match);
    }

    // Creates a room with the first client, set to `lives` and open to joining in a match, lets the
    // others join and starts the match; returns the room's id.
    uint16_t PlayJoinableMatch(const std::vector<ScriptedClient*>& clients, uint8_t lives)
    {
        ScriptedClient& host = *clients[0];
        Lobby(host, net::LobbyAction::CreateRoom, 0, 0, clients);
        host.profile.settings.lives = lives;
        host.profile.settings.joiningAllowed = 1;
        Lobby(host, net::LobbyAction::ChangeRoomSettings, 0, 0, clients);
        const uint16_t room = host.lobby.roomId;
        for (size_t i = 1; i < clients.size(); ++i) Lobby(*clients[i], net::LobbyAction::JoinRoom, room, 0, clients);
        Lobby(host, net::LobbyAction::StartMatch, 0, 0, clients);
        return room;
    }

    // Each client makes its next command (from `script`) and sends it, then the server ticks.
    template <class Script>
    void Play(const std::vector<ScriptedClient*>& clients, int ticks, Script script)
    {
        for (int t = 0; t < ticks; ++t) {
            for (size_t i = 0; i < clients.size(); ++i) {
                InputCommand& command = clients[i]->NextCommand();
                script(static_cast<int>(i), t, command);
                command.claimedViewTick = clients[i]->newestSnapshotTick;
                clients[i]->SendInput();
            }
            Ticks(1, clients);
        }
    }

    tune::Tuning tuning{};
    std::unique_ptr<net::Server> server;
    uint16_t port = 0;
    double now = 1.0;
};

std::vector<uint32_t> StateBits(const PlayerState& state)
{
    std::vector<uint32_t> words(64, 0);
    net::BitWriter writer(words.data(), static_cast<int>(words.size()));
    WritePlayerState(writer, state, false);
    writer.Flush();
    return words;
}

const net::LobbyMember* FindMember(const net::LobbyStateMessage& lobby, uint8_t slot)
{
    for (const net::LobbyMember& member : lobby.members) {
        if (member.slot == slot) return &member;
    }
    return nullptr;
}

TEST_F(ServerMatchTest, LobbyFromConnectToHostHandOver)
{
    auto first = Connect("first");
    auto second = Connect("second");
    auto third = Connect("third");
    const std::vector<ScriptedClient*> all = {first.get(), second.get(), third.get()};
    EXPECT_EQ(first->accept.build, net::kBuildNumber);
    EXPECT_NE(first->accept.slot, second->accept.slot);

    // Lobby states come five times a second of server time.
    const int before = first->lobbyStates;
    Ticks(64, all);
    EXPECT_GE(first->lobbyStates - before, 4);
    EXPECT_LE(first->lobbyStates - before, 6);
    EXPECT_EQ(first->lobby.place, net::LobbyPlace::NoRoom);

    Lobby(*first, net::LobbyAction::CreateRoom, 0, 0, all);
    ASSERT_EQ(first->lobby.place, net::LobbyPlace::RoomLobby);
    const uint16_t room = first->lobby.roomId;
    EXPECT_TRUE(first->lobby.isHost);
    Ticks(14, all);
    ASSERT_FALSE(second->lobby.rooms.empty());
    EXPECT_EQ(second->lobby.rooms[0].id, room);

    Lobby(*second, net::LobbyAction::JoinRoom, room, 0, all);
    Lobby(*third, net::LobbyAction::JoinRoom, room, 0, all);
    ASSERT_EQ(third->lobby.place, net::LobbyPlace::RoomLobby);
    EXPECT_EQ(third->lobby.members.size(), 3u);

    // The host changes the settings; only the host may.
    first->profile.settings.lives = 5;
    first->profile.settings.speedPercent = 150;
    Lobby(*first, net::LobbyAction::ChangeRoomSettings, 0, 0, all);
    second->profile.settings.lives = 9;
    Lobby(*second, net::LobbyAction::ChangeRoomSettings, 0, 0, all);
    EXPECT_EQ(third->lobby.settings.lives, 5);
    EXPECT_EQ(third->lobby.settings.speedPercent, 150);

    // Sides: the first on 0, the second on 1 (the smaller side), the third on 0; the third may move
    // to the smaller side, after which the first may not join the larger one.
    const net::LobbyMember* thirdMember = FindMember(third->lobby, third->accept.slot);
    ASSERT_NE(thirdMember, nullptr);
    EXPECT_EQ(thirdMember->side, 0);
    third->profile.wantedSide = 1;
    Lobby(*third, net::LobbyAction::SwitchSide, 0, 0, all);
    EXPECT_EQ(FindMember(third->lobby, third->accept.slot)->side, 1);
    first->profile.wantedSide = 1;
    Lobby(*first, net::LobbyAction::SwitchSide, 0, 0, all);
    EXPECT_EQ(FindMember(first->lobby, first->accept.slot)->side, 0);

    Lobby(*first, net::LobbyAction::StartMatch, 0, 0, all);
    EXPECT_EQ(second->lobby.place, net::LobbyPlace::Match);

    // The host leaves: the human with the lowest slot takes the room over.
    first->Send(net::LeaveMessage{});
    Ticks(20, all);
    EXPECT_EQ(server->CountClients(), 2);
    const uint8_t newHost = std::min(second->accept.slot, third->accept.slot);
    ScriptedClient* hostClient = newHost == second->accept.slot ? second.get() : third.get();
    EXPECT_TRUE(hostClient->lobby.isHost);
    EXPECT_EQ(hostClient->lobby.members.size(), 2u);
}

// A locked room keeps its lock when its host leaves, however its next host came in: before the
// lock, with the password, or with an old one. His change of a setting leaves the password as it
// is; only a password he gives as the room's new one changes or clears it.
TEST_F(ServerMatchTest, ALockedRoomKeepsItsPasswordUnderItsNextHost)
{
    struct Case {
        const char* name;
        const char* joinedWith;  // the password the next host joined with (and sends after)
        bool lockedBeforeJoining;
        bool changedAfterJoining;  // the first host gave the room another password afterwards
    };
    const Case cases[] = {
        {"joined before the lock", "", false, false},
        {"joined with the password", "lock", true, false},
        {"joined with a password changed since", "lock", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = Connect("first");
        auto second = Connect("second");
        auto third = Connect("third");
        const std::vector<ScriptedClient*> all = {first.get(), second.get(), third.get()};
        const auto lock = [&](const char* password) {
            first->profile.password = password;
            first->profile.setsPassword = true;
            Lobby(*first, net::LobbyAction::ChangeRoomSettings, 0, 0, all);
            first->profile.setsPassword = false;
        };

        Lobby(*first, net::LobbyAction::CreateRoom, 0, 0, all);
        const uint16_t room = first->lobby.roomId;
        ASSERT_NE(room, 0);
        if (c.lockedBeforeJoining) lock("lock");
        second->profile.password = c.joinedWith;
        Lobby(*second, net::LobbyAction::JoinRoom, room, 0, all);
        ASSERT_EQ(second->lobby.place, net::LobbyPlace::RoomLobby);
        if (!c.lockedBeforeJoining) lock("lock");
        if (c.changedAfterJoining) lock("bolt");
        const std::string password = c.changedAfterJoining ? "bolt" : "lock";
        ASSERT_TRUE(second->lobby.hasPassword);

        Lobby(*first, net::LobbyAction::LeaveRoom, 0, 0, all);
        Ticks(14, all);
        ASSERT_TRUE(second->lobby.isHost);
        EXPECT_TRUE(second->lobby.hasPassword);

        // The new host turns the map over and sets more lives.
        second->profile.settings = second->lobby.settings;
        second->profile.settings.mapIndex = static_cast<uint8_t>((second->lobby.settings.mapIndex + 1) % GetMapCount());
        second->profile.settings.lives = 7;
        Lobby(*second, net::LobbyAction::ChangeRoomSettings, 0, 0, all);
        ASSERT_EQ(second->lobby.settings.lives, 7);
        EXPECT_TRUE(second->lobby.hasPassword) << "the lobby shows the room open";

        third->profile.password = "";
        Lobby(*third, net::LobbyAction::JoinRoom, room, 0, all);
        EXPECT_EQ(third->lobby.place, net::LobbyPlace::NoRoom) << "a player without the password walked in";
        EXPECT_EQ(third->lobby.notice, "wrong password");
        third->profile.password = password;
        Lobby(*third, net::LobbyAction::JoinRoom, room, 0, all);
        EXPECT_EQ(third->lobby.place, net::LobbyPlace::RoomLobby) << "the room's password no longer lets in";

        for (ScriptedClient* client : all) client->Send(net::LeaveMessage{});
        Ticks(4, all);
    }
}

// A bot counts against the network address that added it for as long as it stays. A host who
// fills a room, hands it to a player at another address and opens a new one gets nothing more for
// it, and that player's neighbour at his address, who added no bot, keeps the whole share; bots
// removed, and a room closing with its bots, give the address its share back.
TEST_F(ServerMatchTest, BotsAreChargedToTheAddressThatAddedThem)
{
    constexpr uint32_t kAddressA = 0x7F000002u;
    constexpr uint32_t kAddressC = 0x7F000003u;
    constexpr const char* kShareNotice = "your network address has its share of the server's bots";
    auto a = Connect("a", 1, kAddressA);
    auto c = Connect("c", 1, kAddressC);
    auto d = Connect("d", 1, kAddressC);  // C's neighbour behind the same address
    const std::vector<ScriptedClient*> all = {a.get(), c.get(), d.get()};
    ASSERT_GE(server->BotSlotLimit(), 62);  // only the per-address share bounds what follows

    // One request a tick, then the lobby state that follows the last.
    const auto ask = [&](ScriptedClient& host, net::LobbyAction action, int count) {
        for (int i = 0; i < count; ++i) {
            host.SendLobby(action, 0, action == net::LobbyAction::RemoveBot ? 255 : 0);
            Ticks(1, all);
        }
        Lobby(host, net::LobbyAction::KeepAlive, 0, 0, all);
    };
    const auto botsOf = [](const ScriptedClient& client) {
        int count = 0;
        for (const net::LobbyMember& member : client.lobby.members) count += member.isBot ? 1 : 0;
        return count;
    };

    Lobby(*a, net::LobbyAction::CreateRoom, 0, 0, all);
    const uint16_t first = a->lobby.roomId;
    ask(*a, net::LobbyAction::AddBot, 30);
    ASSERT_EQ(botsOf(*a), 30);
    Lobby(*c, net::LobbyAction::JoinRoom, first, 0, all);
    ASSERT_EQ(c->lobby.members.size(), 32u);
    Lobby(*a, net::LobbyAction::LeaveRoom, 0, 0, all);
    Ticks(30, all);
    ASSERT_TRUE(c->lobby.isHost);
    ASSERT_EQ(botsOf(*c), 30);

    Lobby(*a, net::LobbyAction::CreateRoom, 0, 0, all);
    ASSERT_NE(a->lobby.roomId, first);
    ask(*a, net::LobbyAction::AddBot, 31);
    EXPECT_EQ(botsOf(*a), 1) << "A's address keeps the 30 it added in the room it handed on";
    EXPECT_EQ(a->lobby.notice, kShareNotice);

    Lobby(*d, net::LobbyAction::CreateRoom, 0, 0, all);
    ask(*d, net::LobbyAction::AddBot, 31);
    EXPECT_EQ(botsOf(*d), 31) << "C hosts A's bots; his address added none";
    EXPECT_EQ(d->lobby.notice, "");

    // C, who hosts them now, removes five of A's bots: A may add five again.
    ask(*c, net::LobbyAction::RemoveBot, 5);
    ASSERT_EQ(botsOf(*c), 25);
    ask(*a, net::LobbyAction::AddBot, 6);
    EXPECT_EQ(botsOf(*a), 6);
    EXPECT_EQ(a->lobby.notice, kShareNotice);

    // The last human leaves the first room: it closes with A's 25 bots, and A may fill his own.
    Lobby(*c, net::LobbyAction::LeaveRoom, 0, 0, all);
    ask(*a, net::LobbyAction::AddBot, 25);
    EXPECT_EQ(botsOf(*a), 31);
    EXPECT_EQ(server->CountBots(), 62);
}

TEST_F(ServerMatchTest, ThreadedPlayFollowsTheLocalReplayBitForBit)
{
    auto runner = Connect("runner");
    auto stander = Connect("stander");
    const std::vector<ScriptedClient*> both = {runner.get(), stander.get()};
    PlayMatch(both);
    std::vector<size_t> before;
    for (ScriptedClient* client : both) before.push_back(client->snapshots.size());

    const int ticks = 192;
    Play(both, ticks, [](int client, int t, InputCommand& command) {
        if (client == 0) {
            command.forward = 127;
            command.side = static_cast<int8_t>(t % 96 < 48 ? 40 : -40);
            command.yaw = static_cast<uint16_t>(t * 300);
            command.buttons = t % 40 == 10 ? kButtonJump : 0;
        }
    });

    // A snapshot every second tick, each decodable against the baseline it names.
    for (size_t i = 0; i < both.size(); ++i) {
        EXPECT_EQ(both[i]->undecodable, 0);
        EXPECT_NEAR(static_cast<int>(both[i]->snapshots.size() - before[i]), ticks / 2, 1);
    }

    // Wherever the server ran one real command a tick between two snapshots, replaying those
    // commands from the first snapshot's own state gives the second's, bit for bit.
    const net::ServerMap& map = server->MapOfRoom(server->slots[runner->accept.slot].room);
    const float dt = 1.0f / static_cast<float>(tuning.loop.tickRate);
    int compared = 0;
    const auto& received = runner->snapshots;
    for (size_t i = 1; i < received.size(); ++i) {
        const net::SnapshotHeader& a = received[i - 1].header;
        const net::SnapshotHeader& b = received[i].header;
        const uint32_t commands = b.lastInputTick - a.lastInputTick;
        if (a.lastInputTick == 0 || commands == 0 || commands != b.serverTick - a.serverTick) continue;
        PlayerState state = received[i - 1].body.own;
        for (uint32_t tick = a.lastInputTick + 1; tick <= b.lastInputTick; ++tick) {
            MovePlayer(state, runner->commands[tick - 1], dt, server->tuning, map.world);
        }
        const PlayerState& authoritative = received[i].body.own;
        state.health = authoritative.health;
        state.team = authoritative.team;
        state.lives = authoritative.lives;
        state.respawnTicks = authoritative.respawnTicks;
        state.spawnProtectionTicks = authoritative.spawnProtectionTicks;
        state.overhealHoldTicks = authoritative.overhealHoldTicks;
        ASSERT_EQ(StateBits(state), StateBits(authoritative)) << "snapshot at tick " << b.serverTick;
        ++compared;
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(received.back().body.own.position.x * received.back().body.own.position.x +
                  received.back().body.own.position.z * received.back().body.own.position.z,
              0.0f);

    // The stander is seen by the runner; once acknowledged a player who stands still costs nothing,
    // so the runner's snapshots coded against a baseline are smaller than its first full one.
    ASSERT_EQ(received.front().header.baselineTick, net::kNoTick);
    int withBaseline = 0;
    for (size_t i = received.size() / 2; i < received.size(); ++i) {
        if (received[i].header.baselineTick != net::kNoTick) {
            ++withBaseline;
            EXPECT_LT(received[i].bytes, received.front().bytes);
        }
    }
    EXPECT_GT(withBaseline, 40);
    EXPECT_TRUE(received.back().body.view.present.test(stander->accept.slot));
    const auto& seen = stander->snapshots;
    ASSERT_FALSE(seen.empty());
    const uint8_t runnerSlot = runner->accept.slot;
    EXPECT_TRUE(seen.back().body.view.present.test(runnerSlot));
}

TEST_F(ServerMatchTest, StaleAcknowledgementsGiveSnapshotsWithoutBaseline)
{
    auto player = Connect("player");
    PlayMatch({player.get()});
    Play({player.get()}, 64, [](int, int, InputCommand&) {});
    ASSERT_FALSE(player->snapshots.empty());
    EXPECT_NE(player->snapshots.back().header.baselineTick, net::kNoTick);

    // Acknowledge one old snapshot only: once it is 32 ticks old the server codes against nothing.
    player->acknowledgeOverride = true;
    player->acknowledgedTickOverride = player->newestSnapshotTick;
    Play({player.get()}, 48, [](int, int, InputCommand&) {});
    player->snapshots.clear();
    Play({player.get()}, 8, [](int, int, InputCommand&) {});
    ASSERT_FALSE(player->snapshots.empty());
    for (const auto& snapshot : player->snapshots) EXPECT_EQ(snapshot.header.baselineTick, net::kNoTick);
}

TEST_F(ServerMatchTest, SilentClientTimesOutAfterTenSeconds)
{
    auto quiet = Connect("quiet");
    const int slot = quiet->accept.slot;
    testing::internal::CaptureStdout();
    Ticks(64 * 9);
    const bool stillThereAfterNine = server->slots[slot].inUse != 0;
    Ticks(64 * 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stillThereAfterNine);
    EXPECT_EQ(server->slots[slot].inUse, 0);
    EXPECT_NE(out.find("[server] client " + std::to_string(slot) + " disconnected (timeout)"), std::string::npos);
}

TEST_F(ServerMatchTest, HostileTrafficDoesNotDisturbAPlayingClient)
{
    auto player = Connect("player");
    PlayMatch({player.get()});
    ScriptedClient intruder;
    ASSERT_TRUE(intruder.Open(port));
    std::mt19937 random(1234);

    // Datagrams that must change nothing: random bytes, cut-short copies of real messages,
    // messages from an address that holds no slot, and inputs that break the rules.
    net::InputMessage valid;
    valid.acknowledgedTick = net::kNoTick;
    valid.count = 1;
    valid.commands[0].tick = 5;
    const std::vector<uint8_t> validInput = wiretest::Encode(valid);

    const int slot = player->accept.slot;
    player->snapshots.clear();
    for (int t = 0; t < 256; ++t) {
        InputCommand& command = player->NextCommand();
        command.forward = 127;
        command.yaw = static_cast<uint16_t>(t * 100);
        player->SendInput();

        std::vector<uint8_t> noise(1 + random() % 1300);
        for (auto& byte : noise) byte = static_cast<uint8_t>(random());
        if (t % 3 == 0 && noise.size() >= 4) {
            noise[0] = 0x47;  // the magic, so the noise reaches the dispatch
            noise[1] = 0x54;
            noise[2] = static_cast<uint8_t>(random() % 28);
        }
        intruder.SendBytes(noise.data(), static_cast<int>(noise.size()));
        intruder.SendBytes(validInput.data(), static_cast<int>(validInput.size() - 4 * (t % 2)));
        intruder.Send(net::LeaveMessage{});

        // The player's own malformed extra: a tick far ahead, a weapon outside the loadout, an
        // out-of-range count or a name too long for its field.
        switch (t % 4) {
        case 0: {
            net::InputMessage ahead;
            ahead.count = 1;
            ahead.commands[0] = command;
            ahead.commands[0].tick += 100000;
            player->Send(ahead);
            break;
        }
        case 1: {
            net::InputMessage stolen;
            stolen.count = 2;
            stolen.commands[0] = command;
            stolen.commands[1] = command;  // ticks that do not increase: refused whole
            stolen.commands[1].weapon = 6;
            player->Send(stolen);
            break;
        }
        case 2:
            player->SendBytes(wiretest::Raw(net::MessageType::Input).Bits(net::kNoTick, 32).Bits(15, 4).Bytes().data(), 8);
            break;
        default: {
            const auto request = wiretest::Raw(net::MessageType::LobbyRequest).Bits(0, 4).Bits(0, 16).Bytes();
            player->SendBytes(request.data(), static_cast<int>(request.size()));
            break;
        }
        }
        Tick();
        player->Poll();
        intruder.Poll();
    }
    EXPECT_EQ(server->slots[slot].inUse, 1);
    EXPECT_EQ(server->CountClients(), 1);
    EXPECT_NEAR(static_cast<int>(player->snapshots.size()), 128, 2);
    EXPECT_EQ(player->undecodable, 0);
    EXPECT_FALSE(intruder.accepted);
    EXPECT_EQ(intruder.snapshots.size(), 0u);
    // The player moved on its real commands and holds a weapon of its loadout.
    const PlayerState& own = player->snapshots.back().body.own;
    EXPECT_TRUE(own.weapon == 1 || own.weapon == 8 || own.weapon == 0);
    EXPECT_GT(server->slots[slot].lastCommandTick, 200u);
}

// A two-sided match with lives to lose ends when one side has nobody left, whichever way its
// last member went; the other side's player hears the result in its lobby state.
TEST_F(ServerMatchTest, TeamMatchGoesToRedWhenItsLastBlueIsGone)
{
    enum class Route { LeaveRoom, LeaveServer, Timeout };
    for (const Route route : {Route::LeaveRoom, Route::LeaveServer, Route::Timeout}) {
        SCOPED_TRACE(static_cast<int>(route));
        auto red = Connect("red");
        auto blue = Connect("blue");
        const std::vector<ScriptedClient*> both = {red.get(), blue.get()};
        PlayMatch(both);
        ASSERT_EQ(FindMember(blue->lobby, blue->accept.slot)->side, 1);
        ASSERT_EQ(red->lobby.winningSide, net::kSideNone);

        switch (route) {
        case Route::LeaveRoom: Lobby(*blue, net::LobbyAction::LeaveRoom, 0, 0, both); break;
        case Route::LeaveServer: blue->Send(net::LeaveMessage{}); break;
        case Route::Timeout:
            // Only the red player keeps talking.
            for (int second = 0; second < 11; ++second) {
                red->SendLobby(net::LobbyAction::KeepAlive);
                Ticks(64, both);
            }
            break;
        }
        Ticks(20, both);
        EXPECT_EQ(red->lobby.place, net::LobbyPlace::Match);
        EXPECT_EQ(red->lobby.winningSide, 0);

        Lobby(*red, net::LobbyAction::LeaveRoom, 0, 0, both);
        red->Send(net::LeaveMessage{});
        blue->Send(net::LeaveMessage{});
        Ticks(4, both);
    }
}

// A player out of lives who leaves and joins the same match again is still out of lives.
TEST_F(ServerMatchTest, RejoiningTheMatchDoesNotGiveBackLostLives)
{
    auto host = Connect("host");
    auto leaver = Connect("leaver");
    auto third = Connect("third");
    auto fourth = Connect("fourth");
    const std::vector<ScriptedClient*> all = {host.get(), leaver.get(), third.get(), fourth.get()};
    const uint16_t room = PlayJoinableMatch(all, 1);
    ASSERT_EQ(leaver->lobby.place, net::LobbyPlace::Match);
    // Blue keeps a standing member, so the match runs on after the leaver's only life.
    ASSERT_EQ(FindMember(leaver->lobby, leaver->accept.slot)->side, 1);
    ASSERT_EQ(FindMember(leaver->lobby, fourth->accept.slot)->side, 1);

    server->KillPlayer(leaver->accept.slot, now, host->accept.slot);
    Ticks(64 * 4, all);
    ASSERT_FALSE(leaver->snapshots.empty());
    ASSERT_EQ(leaver->snapshots.back().body.own.health, 0);

    Lobby(*leaver, net::LobbyAction::LeaveRoom, 0, 0, all);
    ASSERT_EQ(leaver->lobby.place, net::LobbyPlace::NoRoom);
    Lobby(*leaver, net::LobbyAction::JoinRoom, room, 0, all);
    ASSERT_EQ(leaver->lobby.place, net::LobbyPlace::Match);
    const size_t before = leaver->snapshots.size();
    Ticks(64 * 4, all);
    ASSERT_GT(leaver->snapshots.size(), before);
    EXPECT_EQ(leaver->snapshots.back().body.own.health, 0);
    EXPECT_EQ(leaver->snapshots.back().body.own.lives, 0);
    EXPECT_EQ(host->lobby.winningSide, net::kSideNone);
}

// A player who leaves the server and comes back on a new connection to the same running match
// takes back the lives he had there, whatever slot he gets now: 49 of 50 stay 49, and a player
// out of lives stays out.
TEST_F(ServerMatchTest, ReconnectingToTheSameMatchKeepsTheLivesLeft)
{
    const struct {
        uint8_t lives;
        uint8_t left;
    } cases[] = {{50, 49}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lives));
        auto host = Connect("host");
        auto leaver = Connect("leaver");
        auto third = Connect("third");
        auto fourth = Connect("fourth");
        const std::vector<ScriptedClient*> all = {host.get(), leaver.get(), third.get(), fourth.get()};
        const uint16_t room = PlayJoinableMatch(all, c.lives);
        ASSERT_EQ(leaver->lobby.place, net::LobbyPlace::Match);
        // Blue keeps a member while the leaver is away, so the match runs on.
        ASSERT_EQ(FindMember(leaver->lobby, leaver->accept.slot)->side, 1);
        ASSERT_EQ(FindMember(leaver->lobby, fourth->accept.slot)->side, 1);

        const int leaverSlot = leaver->accept.slot;
        server->KillPlayer(leaverSlot, now, host->accept.slot);
        Ticks(64 * 4, all);
        ASSERT_FALSE(leaver->snapshots.empty());
        ASSERT_EQ(leaver->snapshots.back().body.own.lives, c.left);

        leaver->Send(net::LeaveMessage{});
        const std::vector<ScriptedClient*> stayed = {host.get(), third.get(), fourth.get()};
        Ticks(4, stayed);
        ASSERT_FALSE(server->slots[static_cast<size_t>(leaverSlot)].inUse);
        // Somebody else takes the freed slot first, so he comes back in another one.
        auto other = Connect("other");
        ASSERT_EQ(other->accept.slot, leaverSlot);
        auto back = Connect("leaver");
        ASSERT_NE(back->accept.slot, leaverSlot);
        const std::vector<ScriptedClient*> present = {host.get(), third.get(), fourth.get(), other.get(), back.get()};
        Lobby(*back, net::LobbyAction::JoinRoom, room, 0, present);
        ASSERT_EQ(back->lobby.place, net::LobbyPlace::Match);
        EXPECT_EQ(FindMember(back->lobby, back->accept.slot)->side, 1);
        Ticks(64 * 4, present);
        ASSERT_FALSE(back->snapshots.empty());
        const PlayerState& own = back->snapshots.back().body.own;
        EXPECT_EQ(own.lives, c.left);
        EXPECT_EQ(own.health > 0, c.left > 0);
        const net::LobbyMember* member = FindMember(host->lobby, back->accept.slot);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->deaths, 1);
        if (c.left > 0) {
            testing::internal::CaptureStdout();
            server->KillPlayer(back->accept.slot, now, host->accept.slot);
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_NE(log.find(" killed player " + std::to_string(back->accept.slot) + " (BLUE, " +
                               std::to_string(c.left - 1) + " lives left)"),
                      std::string::npos)
                << log;
        }
        EXPECT_EQ(host->lobby.winningSide, net::kSideNone);

        for (ScriptedClient* client : present) client->Send(net::LeaveMessage{});
        Ticks(4);
    }
}

// A burn outlives the player who lit it, but its kill is nobody's: not the credit of whoever
// takes the burner's slot next.
TEST_F(ServerMatchTest, ABurnLitByAPlayerWhoLeftCreditsNobody)
{
    auto host = Connect("host");
    auto burner = Connect("burner");
    auto victim = Connect("victim");
    Lobby(*host, net::LobbyAction::CreateRoom, 0, 0, {host.get(), burner.get(), victim.get()});
    host->profile.settings.gameMode = 1;
    host->profile.settings.joiningAllowed = 1;
    Lobby(*host, net::LobbyAction::ChangeRoomSettings, 0, 0, {host.get(), burner.get(), victim.get()});
    const uint16_t room = host->lobby.roomId;
    Lobby(*burner, net::LobbyAction::JoinRoom, room, 0, {host.get(), burner.get(), victim.get()});
    Lobby(*victim, net::LobbyAction::JoinRoom, room, 0, {host.get(), burner.get(), victim.get()});
    Lobby(*host, net::LobbyAction::StartMatch, 0, 0, {host.get(), burner.get(), victim.get()});
    ASSERT_EQ(victim->lobby.place, net::LobbyPlace::Match);

    const int burnerSlot = burner->accept.slot;
    const int victimSlot = victim->accept.slot;
    net::ClientSlot& burning = server->slots[static_cast<size_t>(victimSlot)];
    burning.state.spawnProtectionTicks = 0;
    burning.state.health = 4;
    server->SetAlight(victimSlot, burnerSlot, now);
    burner->Send(net::LeaveMessage{});
    Ticks(4, {host.get(), victim.get()});

    auto newcomer = Connect("newcomer");
    ASSERT_EQ(newcomer->accept.slot, burnerSlot);
    const std::vector<ScriptedClient*> present = {host.get(), victim.get(), newcomer.get()};
    Lobby(*newcomer, net::LobbyAction::JoinRoom, room, 0, present);
    ASSERT_EQ(newcomer->lobby.place, net::LobbyPlace::Match);
    Ticks(64 * 2, present);

    const net::LobbyMember* dead = FindMember(host->lobby, static_cast<uint8_t>(victimSlot));
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->deaths, 1);
    const net::LobbyMember* fresh = FindMember(host->lobby, static_cast<uint8_t>(burnerSlot));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->kills, 0);
}

// Two players who both call themselves GUEST are told apart in their room's lobby state.
TEST_F(ServerMatchTest, TwoGuestsInARoomGetDifferentNames)
{
    auto first = Connect("GUEST");
    auto second = Connect("GUEST");
    auto third = Connect("guest");
    const std::vector<ScriptedClient*> all = {first.get(), second.get(), third.get()};
    Lobby(*first, net::LobbyAction::CreateRoom, 0, 0, all);
    const uint16_t room = first->lobby.roomId;
    Lobby(*second, net::LobbyAction::JoinRoom, room, 0, all);
    Lobby(*third, net::LobbyAction::JoinRoom, room, 0, all);
    // Every request carries the name again; the names stay as they were given out.
    Lobby(*first, net::LobbyAction::KeepAlive, 0, 0, all);
    Lobby(*second, net::LobbyAction::KeepAlive, 0, 0, all);
    Ticks(20, all);

    ASSERT_EQ(first->lobby.members.size(), 3u);
    EXPECT_EQ(FindMember(first->lobby, first->accept.slot)->name, "GUEST");
    EXPECT_EQ(FindMember(first->lobby, second->accept.slot)->name, "GUEST2");
    EXPECT_EQ(FindMember(first->lobby, third->accept.slot)->name, "guest3");
    EXPECT_EQ(server->FindPlayerByName(server->slots[first->accept.slot].room, "guest2"), second->accept.slot);
}

// A pistol burst cut short by a switch to the sniper: over the wire, the server fires the sniper,
// one round of the pistol, and the sniper again only when its own cooldown has run out. A reload
// started during a burst ends it too: nothing more fires when the reload is over. A cut burst
// costs the pistol its burst cooldown all the same.
TEST_F(ServerMatchTest, ASwitchOrAReloadEndsABurstOnTheServer)
{
    auto shooter = Connect("shooter", kWeaponSniper);
    shooter->profile.secondaryWeapon = kWeaponPistol;
    auto target = Connect("target");
    const std::vector<ScriptedClient*> clients = {shooter.get(), target.get()};
    PlayMatch(clients);
    const net::ClientSlot& slot = server->slots[static_cast<size_t>(shooter->accept.slot)];
    for (int i = 0; i < 64 * 20 && (slot.state.respawnTicks != 0 || slot.state.health == 0); ++i) {
        Play(clients, 1, [](int, int, InputCommand& command) { command.weapon = kWeaponSniper; });
    }
    ASSERT_NE(slot.state.health, 0);

    struct Shot {
        int tick;
        uint8_t weapon;
    };
    std::vector<Shot> shots;
    auto record = [&](int tick, uint32_t before) {
        for (uint32_t n = before; n != slot.state.shotsFired; ++n) shots.push_back({tick, slot.state.weapon});
    };
    // The sniper, two ticks of the pistol's burst button, then the sniper pressed every other tick.
    const int sniperCooldown = TicksFromSeconds(60.0f / tuning.Weapon(kWeaponSniper).rateOfFire, 1.0f / 64.0f);
    for (int t = 0; t < sniperCooldown + 20; ++t) {
        const uint32_t before = slot.state.shotsFired;
        Play(clients, 1, [t](int client, int, InputCommand& command) {
            command.weapon = kWeaponSniper;
            if (client != 0) return;
            if (t == 0) command.buttons = kButtonFire;
            if (t == 1 || t == 2) {
                command.weapon = kWeaponPistol;
                command.buttons = kButtonSecondary;
            }
            if (t > 2 && t % 2 == 1) command.buttons = kButtonFire;
        });
        record(t, before);
    }
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(shots[0].weapon, kWeaponSniper);
    EXPECT_EQ(shots[1].weapon, kWeaponPistol);
    EXPECT_EQ(shots[2].weapon, kWeaponSniper);
    EXPECT_GE(shots[2].tick - shots[0].tick, sniperCooldown) << "the sniper fired again before its cooldown";

    // A burst of the pistol, with the reload pressed on its second tick.
    shots.clear();
    const int reloadTicks = 64 * 6;
    for (int t = 0; t < reloadTicks; ++t) {
        const uint32_t before = slot.state.shotsFired;
        Play(clients, 1, [t](int client, int, InputCommand& command) {
            command.weapon = kWeaponPistol;
            if (client != 0) return;
            if (t == 0) command.buttons = kButtonSecondary;
            if (t == 1) command.buttons = kButtonReload;
        });
        record(t, before);
    }
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.size(), 1u) << "rounds of the burst fired after the reload";
    EXPECT_EQ(slot.state.ammo, tuning.Weapon(kWeaponPistol).magazineSize);

    // A key macro for a second: the burst button, the sniper for a tick, the pistol again, the burst
    // button again. Each cut burst costs the pistol its burst cooldown (39 ticks): two rounds, not
    // the whole magazine.
    shots.clear();
    for (int t = 0; t < 64; ++t) {
        const uint32_t before = slot.state.shotsFired;
        Play(clients, 1, [t](int client, int, InputCommand& command) {
            command.weapon = kWeaponPistol;
            if (client != 0) return;
            if (t % 3 == 0) command.buttons = kButtonSecondary;
            if (t % 3 == 1) command.weapon = kWeaponSniper;
        });
        record(t, before);
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].tick, 0);
    EXPECT_GE(shots[1].tick, 40);
}

}  // namespace
