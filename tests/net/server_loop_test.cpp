// The server object around the intake: start-up, the frame loop on its own thread, the in-process
// host, the dedicated run with its time limit and stop signal, and the statistics line.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/tuning.h"
#include "net/server.h"
#include "platform/stop_signal.h"
#include "support/net/scripted_client.h"
#include "support/net/small_server_tuning.h"

namespace {

// Sends Connect until an Accept comes back from a server that runs on another thread (or
// process); gives up after about a minute.
bool LoopTestConnect(testnet::ScriptedClient& client)
{
    for (int attempt = 0; attempt < 12000 && !client.accepted; ++attempt) {
        client.SendConnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client.Poll();
    }
    return client.accepted;
}

// A port that was free a moment ago.
uint16_t LoopTestFreePort()
{
    net::UdpSocket probe;
    return probe.Open(0) ? probe.Port() : 0;
}

TEST(ServerStart, ClampsTheSlotsAndSizesTheGrid)
{
    const struct {
        int slots;
        float radius;
        size_t expectedSlots;
        float cellSize;
        int cellsPerSide;
    } cases[] = {
        {0, 140.0f, 1, 140.0f, 15},
        {-5, 4.0f, 1, 8.0f, 257},
        {1, 1000.0f, 1, 1000.0f, 3},
        {3, 140.0f, 3, 140.0f, 15},
        {256, 140.0f, 256, 140.0f, 15},
        {300, 140.0f, 256, 140.0f, 15},
    };
    for (const auto& c : cases) {
        tune::Tuning tuning = testnet::SmallServerTuning();
        tuning.network.maxClients = c.slots;
        tuning.network.interestRadius = c.radius;
        auto server = std::make_unique<net::Server>();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(server->Start(tuning)) << c.slots;
        const std::string log = testing::internal::GetCapturedStdout();

        EXPECT_EQ(server->slots.size(), c.expectedSlots) << c.slots;
        EXPECT_EQ(server->gridCellSize, c.cellSize) << c.radius;
        EXPECT_EQ(server->gridCellsPerSide, c.cellsPerSide) << c.radius;
        EXPECT_EQ(server->gridCells.size(), static_cast<size_t>(c.cellsPerSide * c.cellsPerSide));
        EXPECT_EQ(server->gridNext.size(), c.expectedSlots);
        EXPECT_TRUE(server->running.load());
        for (const net::HistoryEntry& entry : server->history) {
            EXPECT_EQ(entry.tick, net::kNoTick);
        }
        const std::string listening = "[server] listening on port " + std::to_string(server->socket.Port()) + ", " +
                                      std::to_string(c.expectedSlots) + " slots, tick 64 Hz, snapshots 30 Hz, " +
                                      "receive queue " + std::to_string(server->socket.ReceiveQueueBytes() / 1024) +
                                      " KiB\n";
        EXPECT_NE(server->socket.Port(), 0);
        EXPECT_NE(log.find(listening), std::string::npos) << log;
        EXPECT_NE(log.find("[server] 0 worker thread(s) for the tick\n"), std::string::npos) << log;
        server->Stop();
        EXPECT_FALSE(server->running.load());
        EXPECT_FALSE(server->socket.IsOpen());
    }
}

// The server asks for a receive queue past the system's usual limit where it may (as root) and
// says what it got; the queue a plain request gets holds a few milliseconds of a flood.
TEST(ServerStart, AsksForALargerReceiveQueueAndSaysWhatItGot)
{
    net::UdpSocket plain;
    ASSERT_TRUE(plain.Open(0));
    const int usual = plain.ReceiveQueueBytes();
    auto server = std::make_unique<net::Server>();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    const std::string log = testing::internal::GetCapturedStdout();
    const int got = server->socket.ReceiveQueueBytes();
    EXPECT_GE(got, usual);
    if (geteuid() == 0) {
        EXPECT_GE(got, net::kServerReceiveQueueBytes);
        EXPECT_GT(got, usual);
    }
    EXPECT_NE(log.find(", receive queue " + std::to_string(got / 1024) + " KiB\n"), std::string::npos) << log;
    server->Stop();
}

// With identity off, as on every server the game runs, ranks can never take effect: the host is told
// so at start-up, beside the list.
TEST(ServerStart, RanksWithoutIdentityAreSaidToTakeNoEffect)
{
    char folder[] = "/tmp/zw_mods_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string list = std::string(folder) + "/moderators.txt";
    FILE* file = std::fopen(list.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("falcon\nzell wren\n", file);
    std::fclose(file);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    for (const bool identity : {false, true}) {
        tune::Tuning tuning = testnet::SmallServerTuning();
        tuning.account.enabled = identity ? 1 : 0;
        auto server = std::make_unique<net::Server>();
        testing::internal::CaptureStdout();
        const bool started = server->Start(tuning);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started);
        const std::string listed = "[mod] 2 ranked account(s) loaded\n[mod]   MOD   falcon\n[mod]   ZELL  wren\n";
        const std::string note = "[mod] ranks take effect only for players the server can identify, which this "
                                 "server does not do (no account service): nobody here holds a rank\n";
        EXPECT_NE(log.find(identity ? listed : listed + note), std::string::npos) << log;
        EXPECT_EQ(log.find(note) != std::string::npos, !identity) << log;
        server->Stop();
    }
    ASSERT_EQ(chdir(previous), 0);
    std::remove(list.c_str());
    rmdir(folder);
}

TEST(ServerStart, APortInUseFailsStartUp)
{
    net::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    tune::Tuning tuning = testnet::SmallServerTuning();
    tuning.network.port = holder.Port();
    auto server = std::make_unique<net::Server>();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(server->Start(tuning));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(server->running.load());
    // Said in words, and before anything was loaded.
    const std::string port = std::to_string(holder.Port());
    EXPECT_EQ(err, "[net] bind(" + port + ") failed: port " + port + " is in use by another program\n");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(server->maps[0].loaded);
}

TEST(ServerObject, MapOfRoomFallsBackToMapZero)
{
    auto server = std::make_unique<net::Server>();
    server->rooms[1].inUse = 1;
    server->rooms[1].settings.mapIndex = 3;
    server->rooms[2].inUse = 1;
    server->rooms[2].settings.mapIndex = 16;
    server->rooms[4].settings.mapIndex = 5;  // not in use
    const struct {
        int room;
        int map;
    } cases[] = {{-1, 0}, {0, 0}, {1, 3}, {2, 0}, {4, 0}, {32, 0}, {1000, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(&server->MapOfRoom(c.room), &server->maps[static_cast<size_t>(c.map)]) << c.room;
    }
}

TEST(ServerObject, CountClientsLeavesBotsOut)
{
    auto server = std::make_unique<net::Server>();
    server->slots.resize(5);
    server->slots[0].inUse = 1;
    server->slots[2].inUse = 1;
    server->slots[3].inUse = 1;
    server->slots[3].bot = 1;
    server->slots[4].bot = 1;  // a free slot
    EXPECT_EQ(server->CountClients(), 2);
}

TEST(ServerObject, SendDatagramCountsTheBytesThatWentOut)
{
    auto server = std::make_unique<net::Server>();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    net::UdpSocket peer;
    ASSERT_TRUE(peer.Open(0));
    const uint32_t words[3] = {1, 2, 3};
    const uint64_t before = server->statsBytesSent;
    ASSERT_TRUE(server->SendDatagram(net::LoopbackAddress(peer.Port()), 0, words, 12));
    EXPECT_EQ(server->statsBytesSent, before + 12);
    EXPECT_EQ(server->statsDatagramsSent, 1u);

    server->Stop();
    EXPECT_FALSE(server->SendDatagram(net::LoopbackAddress(peer.Port()), 0, words, 12));
    EXPECT_EQ(server->statsBytesSent, before + 12);
}

TEST(ServerObject, UpdateStoresItsTimeAndCountsTheTick)
{
    auto server = std::make_unique<net::Server>();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    server->Update(42.5);
    EXPECT_EQ(server->now, 42.5);
    EXPECT_EQ(server->statsTicks, 1);
    server->Update(43.0);
    EXPECT_EQ(server->now, 43.0);
    EXPECT_EQ(server->statsTicks, 2);
    server->Stop();
}

// ---- the statistics line ----

TEST(ServerStatistics, LineEveryIntervalWithBehindWhenTicksFallShort)
{
    const struct {
        double spacing;
        int updates;
        const char* figures;
    } cases[] = {
        {1.0, 3, "1.5/64 ticks/s BEHIND"},  // 3 ticks in 2 s
        {1.0 / 64.0, 129, "64.5/64 ticks/s"},  // 129 ticks in 2 s
    };
    for (const auto& c : cases) {
        tune::Tuning tuning = testnet::SmallServerTuning();
        tuning.network.serverStatistics = 1;
        tuning.network.statisticsInterval = 2.0f;
        auto server = std::make_unique<net::Server>();
        ASSERT_TRUE(server->Start(tuning));
        testnet::ScriptedClient client;
        ASSERT_TRUE(client.Open(server->socket.Port()));
        client.SendConnect();

        testing::internal::CaptureStdout();
        for (int i = 0; i < c.updates; ++i) {
            server->Update(10.0 + i * c.spacing);
            if (i == 0) {
                client.Poll();  // echoes the Accept's value; the next update takes the slot
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();

        // Exactly one line; its timing figures come from the real clock, so only their form is
        // checked.
        const std::string prefix = "[server] tick " + std::to_string(server->tick) + " | 1 players | " + c.figures + " | out ";
        const size_t at = log.find(prefix);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("[server] tick "), at) << log;
        EXPECT_EQ(log.find("[server] tick ", at + 1), std::string::npos) << log;
        const std::string rest = log.substr(at + prefix.size(), log.find('\n', at) + 1 - at - prefix.size());
        double out = -1.0;
        double each = -1.0;
        double sim = -1.0;
        double snap = -1.0;
        int consumed = 0;
        ASSERT_EQ(std::sscanf(rest.c_str(), "%lf KB/s (%lf KB/s each) | sim %lf ms snap %lf ms per tick\n%n", &out,
                              &each, &sim, &snap, &consumed),
                  4)
            << rest;
        EXPECT_EQ(static_cast<size_t>(consumed), rest.size()) << rest;
        EXPECT_GE(out, 0.0);
        EXPECT_NEAR(each, out, 0.06);  // one player
        EXPECT_GE(sim, 0.0);
        EXPECT_GE(snap, 0.0);
        // The window starts again at the line's time with empty counters.
        EXPECT_EQ(server->statsWindowStart, 12.0);
        EXPECT_EQ(server->statsTicks, 0);
        EXPECT_EQ(server->statsBytesSent, 0u);
        EXPECT_EQ(server->statsSimulateSeconds, 0.0);
        server->Stop();
    }
}

TEST(ServerStatistics, BotsAreCountedBesideThePlayers)
{
    auto server = std::make_unique<net::Server>();
    server->tuning = testnet::SmallServerTuning();
    server->tuning.network.serverStatistics = 1;
    server->tuning.network.statisticsInterval = 2.0f;
    server->slots.resize(6);
    for (int slot = 0; slot < 4; ++slot) {
        server->slots[static_cast<size_t>(slot)].inUse = 1;
        server->slots[static_cast<size_t>(slot)].bot = slot > 0 ? 1 : 0;
    }
    server->statsWindowStart = 10.0;
    testing::internal::CaptureStdout();
    server->PrintTickStats(12.0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(" | 1 players + 3 bots | "), std::string::npos) << log;
}

TEST(ServerStatistics, SwitchedOffPrintsNothingAndTheCountersGrow)
{
    auto server = std::make_unique<net::Server>();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(server->socket.Port()));
    client.SendConnect();
    testing::internal::CaptureStdout();
    for (int i = 0; i <= 300; ++i) {
        server->Update(10.0 + i * 0.1);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("[server] tick"), std::string::npos) << log;
    EXPECT_EQ(server->statsTicks, 301);
    EXPECT_GT(server->statsBytesSent, 0u);  // at least the Accept
    server->Stop();
}

// ---- loops on their own threads ----

TEST(ServerLoopThreaded, RunServesUntilTheRunningFlagIsCleared)
{
    auto server = std::make_unique<net::Server>();
    ASSERT_TRUE(server->Start(testnet::SmallServerTuning()));
    const uint16_t port = server->socket.Port();
    std::thread loop([&server] { server->Run(); });

    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(port));
    EXPECT_TRUE(LoopTestConnect(client));
    server->running.exchange(false);
    loop.join();
    server->Stop();
}

// Bytes waiting in the receive queue of the socket bound to `port` on this network, from the
// kernel's own table; -1 when no such socket is listed.
long LoopTestReceiveQueueBytes(uint16_t port)
{
    FILE* table = std::fopen("/proc/net/udp", "r");
    if (table == nullptr) {
        return -1;
    }
    char line[512];
    long queued = -1;
    std::fgets(line, sizeof line, table);  // the heading
    while (std::fgets(line, sizeof line, table) != nullptr) {
        unsigned localIp = 0;
        unsigned localPort = 0;
        unsigned long txQueue = 0;
        unsigned long rxQueue = 0;
        if (std::sscanf(line, " %*d: %x:%x %*x:%*x %*x %lx:%lx", &localIp, &localPort, &txQueue, &rxQueue) == 4 &&
            localPort == port) {
            queued = static_cast<long>(rxQueue);
            break;
        }
    }
    std::fclose(table);
    return queued;
}

// Between two ticks a flood brings more than the socket holds; the loop reads it while it waits,
// so a player's request that arrives behind it is still there for the next tick.
TEST(ServerLoopThreaded, APlayersDatagramSurvivesABurstLargerThanTheSocketBetweenTicks)
{
    tune::Tuning tuning = testnet::SmallServerTuning();
    tuning.loop.tickRate = 1;  // a long wait between two ticks
    net::ServerHost host;
    testnet::ScriptedClient player;
    {
        auto server = std::make_unique<net::Server>();
        ASSERT_TRUE(server->Start(tuning));
        ASSERT_TRUE(player.Open(server->socket.Port()));
        player.SendConnect();
        for (int i = 0; i < 4 && !player.accepted; ++i) {
            server->Update(net::Server::Clock());
            player.Poll();
        }
        ASSERT_TRUE(player.accepted);
        host.server = std::move(server);
        host.port = host.server->socket.Port();
        net::Server* running = host.server.get();
        host.thread = std::thread([running] { running->Run(); });
    }
    const uint16_t port = host.port;

    // A tick has just been made when a lobby state arrives: the wait for the next one begins.
    const int statesBefore = player.lobbyStates;
    for (int i = 0; i < 2000 && player.lobbyStates == statesBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        player.Poll();
    }
    ASSERT_GT(player.lobbyStates, statesBefore);

    // Three times what the socket can hold, in steps the server can keep up with: each step waits
    // until the queue is back under half of it (or for a while, when nobody reads it).
    net::UdpSocket flood;
    ASSERT_TRUE(flood.Open(0));
    const std::vector<uint8_t> junk(1200, 0xA5);
    const long capacity = 2L * 1048576L;
    long sentBytes = 0;
    while (sentBytes < 3 * capacity) {
        for (int i = 0; i < 200; ++i) {
            flood.SendTo(net::LoopbackAddress(port), junk.data(), static_cast<int>(junk.size()));
            sentBytes += static_cast<long>(junk.size()) + 1100;  // with what the kernel adds to each
        }
        for (int wait = 0; wait < 20 && LoopTestReceiveQueueBytes(port) > capacity / 2; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(player.SendLobby(net::LobbyAction::CreateRoom));

    bool inRoom = false;
    for (int i = 0; i < 2000 && !inRoom; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        player.Poll();
        inRoom = player.lobby.place != net::LobbyPlace::NoRoom;
    }
    EXPECT_TRUE(inRoom);
    net::LocalServer::Stop(host);
}

TEST(ServerLoopThreaded, LocalServerStartsOnceAndStops)
{
    net::ServerHost host;
    net::LocalServer::Stop(host);  // nothing runs: nothing happens
    ASSERT_TRUE(net::LocalServer::Start(host, testnet::SmallServerTuning()));
    ASSERT_NE(host.port, 0);
    EXPECT_TRUE(host.thread.joinable());
    const net::Server* first = host.server.get();
    const uint16_t port = host.port;
    EXPECT_TRUE(net::LocalServer::Start(host, testnet::SmallServerTuning()));  // already runs
    EXPECT_EQ(host.server.get(), first);
    EXPECT_EQ(host.port, port);

    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(port));
    EXPECT_TRUE(LoopTestConnect(client));

    net::LocalServer::Stop(host);
    EXPECT_EQ(host.port, 0);
    EXPECT_FALSE(host.thread.joinable());
    EXPECT_FALSE(host.server->running.load());
    EXPECT_FALSE(host.server->socket.IsOpen());
    net::LocalServer::Stop(host);
}

TEST(ServerLoopThreaded, LocalServerOnAPortInUseDoesNotStart)
{
    net::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    tune::Tuning tuning = testnet::SmallServerTuning();
    tuning.network.port = holder.Port();
    net::ServerHost host;
    EXPECT_FALSE(net::LocalServer::Start(host, tuning));
    EXPECT_FALSE(host.thread.joinable());
    EXPECT_EQ(host.port, 0);
}

// ---- the dedicated server ----

TEST(DedicatedServer, RunsForItsSecondsAndReturnsZero)
{
    EXPECT_EQ(net::RunDedicatedServer(testnet::SmallServerTuning(), 0.05), 0);
}

TEST(DedicatedServer, ASecondServerOnTheSamePortReturnsOne)
{
    net::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    tune::Tuning tuning = testnet::SmallServerTuning();
    tuning.network.port = holder.Port();
    EXPECT_EQ(net::RunDedicatedServer(tuning, 0.05), 1);
}

TEST(DedicatedServerThreaded, StopSignalEndsARunningServerWithExitZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: once the server answers, SIGTERM arrives from another thread. The run
    // has no time limit, so only the signal can end it; it must end cleanly with code 0.
    EXPECT_EXIT(
        {
            InstallStopSignalHandlers();
            tune::Tuning tuning = testnet::SmallServerTuning();
            tuning.network.port = LoopTestFreePort();
            std::thread([port = tuning.network.port] {
                testnet::ScriptedClient client;
                if (!client.Open(port) || !LoopTestConnect(client)) {
                    std::_Exit(3);  // never answered: end the child instead of hanging
                }
                kill(getpid(), SIGTERM);
            }).detach();
            std::exit(net::RunDedicatedServer(tuning, 0.0));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DedicatedServerThreaded, AStopOnASignalIsSaidBeforeTheServerEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int signal;
        const char* line;
    } cases[] = {{SIGTERM, "\\[server\\] stopping on SIGTERM\n$"}, {SIGINT, "\\[server\\] stopping on SIGINT\n$"}};
    for (const auto& c : cases) {
        // The child's standard output goes where the death test reads: its last line must be it.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                InstallStopSignalHandlers();
                tune::Tuning tuning = testnet::SmallServerTuning();
                tuning.network.port = LoopTestFreePort();
                std::thread([port = tuning.network.port, signal = c.signal] {
                    testnet::ScriptedClient client;
                    if (!client.Open(port) || !LoopTestConnect(client)) {
                        std::_Exit(3);
                    }
                    kill(getpid(), signal);
                }).detach();
                std::exit(net::RunDedicatedServer(tuning, 0.0));
            },
            ::testing::ExitedWithCode(0), c.line);
    }
}

// In a child process: a client that the server knows as a player (it receives the lobby) asks for
// the stop signal and must then hear the kicked message with the reason, before its time-out, and
// the server must end with code 0 after saying it stops. Signals that come while the stop is under
// way (the first has arrived: the request is set), as from a launcher that signals the program and
// then its group, are that stop: the first is the one named.
TEST(DedicatedServerThreaded, AStopSignalTellsTheClientsWhyBeforeTheServerEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::vector<int> signals;
        const char* line;
    } cases[] = {
        {{SIGTERM}, "\\[server\\] stopping on SIGTERM\n$"},
        {{SIGTERM, SIGTERM}, "\\[server\\] stopping on SIGTERM\n$"},
        {{SIGINT, SIGTERM, SIGINT}, "\\[server\\] stopping on SIGINT\n$"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                InstallStopSignalHandlers();
                tune::Tuning tuning = testnet::SmallServerTuning();
                tuning.network.port = LoopTestFreePort();
                std::atomic<int> heard{3};
                std::thread player([port = tuning.network.port, &heard, signals = c.signals] {
                    testnet::ScriptedClient client;
                    if (!client.Open(port) || !LoopTestConnect(client)) {
                        std::_Exit(3);
                    }
                    for (int i = 0; i < 12000 && client.lobbyStates == 0; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        client.Poll();
                    }
                    for (size_t i = 0; i < signals.size(); ++i) {
                        for (int wait = 0; i > 0 && wait < 12000 && !StopSignalReceived(); ++wait) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                        kill(getpid(), signals[i]);
                    }
                    for (int i = 0; i < 12000 && client.kickedReasons.empty(); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        client.Poll();
                    }
                    heard = !client.kickedReasons.empty() && client.kickedReasons[0] == "the server is shutting down"
                                ? 0
                                : 4;
                });
                const int code = net::RunDedicatedServer(tuning, 0.0);
                player.join();
                std::exit(code != 0 ? code : heard.load());
            },
            ::testing::ExitedWithCode(0), c.line)
            << c.signals.size() << " signals";
    }
}

}  // namespace
