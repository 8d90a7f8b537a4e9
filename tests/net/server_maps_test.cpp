// The map worlds of a started server: every map a room can pick is loaded before the server takes
// a player, so that a host's pick never holds up the tick of every room; the in-process server
// loads them on its own thread.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/match_options.h"
#include "game/tuning.h"
#include "net/server.h"
#include "support/net/scripted_client.h"
#include "support/net/small_server_tuning.h"

namespace {

std::string MapReadyLine(int index)
{
    return "[server] map " + std::to_string(index) + " '" + GetMapInfo(index).displayName + "' ready\n";
}

std::string MapNavLine(int index, const net::ServerMap& map)
{
    return "[server] map " + std::to_string(index) + " nav: " + std::to_string(map.nav.nodeCount) + " nodes, " +
           std::to_string(map.nav.linkCount) + " links, ";
}

// Asks the in-process server for a place until it gives one, which it does once its maps are
// loaded (a minute at most).
void ConnectOnceLoaded(testnet::ScriptedClient& client, bool started, uint16_t port)
{
    const bool opened = started && client.Open(port);
    for (int attempt = 0; opened && attempt < 12000 && !client.accepted; ++attempt) {
        client.SendConnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client.Poll();
    }
}

TEST(ServerMaps, StartLoadsEveryMapARoomCanPickBeforeItSaysItListens)
{
    auto server = std::make_unique<net::Server>();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    const std::string log = testing::internal::GetCapturedStdout();
    const size_t listening = log.find("[server] listening on port ");
    ASSERT_NE(listening, std::string::npos) << log;
    ASSERT_GE(GetMapCount(), 2);
    for (int index = 0; index < GetMapCount(); ++index) {
        const net::ServerMap& map = server->maps[static_cast<size_t>(index)];
        EXPECT_TRUE(map.loaded) << index;
        EXPECT_FALSE(map.world.triangles.empty()) << index;
        EXPECT_GT(map.nav.nodeCount, 0) << index;
        const size_t ready = log.find(MapReadyLine(index));
        const size_t nav = log.find(MapNavLine(index, map));
        EXPECT_LT(ready, listening) << log;
        EXPECT_LT(nav, listening) << log;
        EXPECT_LT(ready, nav) << log;
    }
    for (int index = GetMapCount(); index < net::kMaxMaps; ++index) {
        EXPECT_FALSE(server->maps[static_cast<size_t>(index)].loaded) << index;
    }
    server->Stop();
}

// Through the tick, as a host picks: every map, each picked for the first time, and the room's
// first one again; no tick loads a map or prints a line of one.
TEST(ServerMaps, AHostsFirstPickOfEachMapLoadsNothingOnTheTick)
{
    const tune::Tuning tuning = testnet::SmallServerTuning();
    auto server = std::make_unique<net::Server>();
    testing::internal::CaptureStdout();
    const bool started = server->Start(tuning);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);

    double now = 1.0;
    const auto tick = [&] {
        now += 1.0 / tuning.loop.tickRate;
        server->Update(now);
    };
    testnet::ScriptedClient host;
    ASSERT_TRUE(host.Open(server->socket.Port()));
    host.profile.name = "HOST";
    host.SendConnect();
    ASSERT_TRUE(testnet::PollUntil({&host}, [&] { return host.accepted; }, tick));
    host.SendLobby(net::LobbyAction::CreateRoom);
    ASSERT_TRUE(testnet::PollUntil({&host}, [&] { return host.lobby.roomId != 0; }, tick));
    ASSERT_EQ(host.lobby.settings.mapIndex, 0);

    std::vector<int> picks;
    for (int index = 1; index < GetMapCount(); ++index) {
        picks.push_back(index);
    }
    picks.push_back(0);
    for (const int index : picks) {
        host.profile.settings.mapIndex = static_cast<uint8_t>(index);
        host.SendLobby(net::LobbyAction::ChangeRoomSettings);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool picked = testnet::PollUntil({&host}, [&] { return host.lobby.settings.mapIndex == index; }, tick);
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_TRUE(picked) << index;
        EXPECT_EQ(log.find("[server] map "), std::string::npos) << index << "\n" << log;
        EXPECT_EQ(log.find("[map] "), std::string::npos) << index << "\n" << log;
    }
    server->Stop();
}

// The game's thread, which must go on drawing, runs only the part of the start-up that loads no
// map; the server's thread loads them all before its loop takes the first player.
TEST(ServerMapsThreaded, TheInProcessServerLoadsItsMapsOnItsOwnThreadBeforeItTakesAPlayer)
{
    const tune::Tuning tuning = testnet::SmallServerTuning();
    {
        auto opened = std::make_unique<net::Server>();
        testing::internal::CaptureStdout();
        const bool open = opened->Open(tuning);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(open);
        EXPECT_TRUE(opened->running.load());
        for (int index = 0; index < GetMapCount(); ++index) {
            EXPECT_FALSE(opened->maps[static_cast<size_t>(index)].loaded) << index;
        }
        EXPECT_EQ(log.find("[server] map "), std::string::npos) << log;
        EXPECT_EQ(log.find("[server] listening"), std::string::npos) << log;
        opened->Stop();
    }

    net::ServerHost host;
    testing::internal::CaptureStdout();
    const bool started = net::LocalServer::Start(host, tuning);
    testnet::ScriptedClient client;
    ConnectOnceLoaded(client, started, host.port);
    net::LocalServer::Stop(host);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    ASSERT_TRUE(client.accepted);
    const size_t listening = log.find("[server] listening on port ");
    ASSERT_NE(listening, std::string::npos) << log;
    for (int index = 0; index < GetMapCount(); ++index) {
        EXPECT_TRUE(host.server->maps[static_cast<size_t>(index)].loaded) << index;
        EXPECT_LT(log.find(MapReadyLine(index)), listening) << log;
    }
}

// The game's thread goes on as soon as the in-process server is started, before any map is loaded.
// Seen without a race: the test's thread holds the console while it starts the server and writes a
// line of its own, and the server's thread, which reports each map it loads, waits for the console
// meanwhile; had the thread that starts the server loaded the maps itself, their lines would come
// before the test's.
TEST(ServerMapsThreaded, StartingTheInProcessServerReturnsBeforeItsMapsLoad)
{
    const char* const goesOn = "[test] the game's thread goes on\n";
    net::ServerHost host;
    testing::internal::CaptureStdout();
    flockfile(stdout);
    const bool started = net::LocalServer::Start(host, testnet::SmallServerTuning());
    std::fputs(goesOn, stdout);
    funlockfile(stdout);
    testnet::ScriptedClient client;
    ConnectOnceLoaded(client, started, host.port);
    net::LocalServer::Stop(host);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    ASSERT_TRUE(client.accepted);
    const size_t firstMap = log.find("[server] map ");
    ASSERT_NE(firstMap, std::string::npos) << log;
    EXPECT_LT(log.find(goesOn), firstMap) << log;
}

// A server stopped while it starts, as a host who leaves at once stops his, loads no more maps:
// leaving waits for the server's thread.
TEST(ServerMaps, AServerStoppedBeforeItsMapsLoadLoadsNone)
{
    auto server = std::make_unique<net::Server>();
    testing::internal::CaptureStdout();
    const bool open = server->Open(testnet::SmallServerTuning());
    server->running.exchange(false);
    EXPECT_FALSE(server->FinishStart());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(open);
    for (int index = 0; index < GetMapCount(); ++index) {
        EXPECT_FALSE(server->maps[static_cast<size_t>(index)].loaded) << index;
    }
    EXPECT_EQ(log.find("[server] map "), std::string::npos) << log;
    EXPECT_EQ(log.find("[server] listening"), std::string::npos) << log;
    server->Stop();
}

}  // namespace
