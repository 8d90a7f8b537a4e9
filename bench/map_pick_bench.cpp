// What the maps cost a server: its start-up (of the in-process server, the part on the game's own
// thread), and the tick that carries a host's first pick of each map after the room's first one.
// Every room on the server waits for that tick, so its time is what a pick costs the matches in
// play. A fresh server each time: a pick is a first pick once.
#include <chrono>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "game/match_options.h"
#include "game/tuning.h"
#include "net/server.h"
#include "support/net/scripted_client.h"
#include "support/net/small_server_tuning.h"

namespace {

// The server's start-up and map lines would bury the benchmark's table.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        if (sink >= 0) {
            dup2(sink, STDOUT_FILENO);
            close(sink);
        }
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

double MapPickSeconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ServerStartUp(benchmark::State& state)
{
    const tune::Tuning tuning = testnet::SmallServerTuning();
    for (auto _ : state) {
        auto server = std::make_unique<net::Server>();
        QuietStdout quiet;
        const auto from = std::chrono::steady_clock::now();
        const bool started = server->Start(tuning);
        state.SetIterationTime(MapPickSeconds(from));
        if (!started) {
            state.SkipWithError("the server did not start");
            break;
        }
        server->Stop();
    }
}
BENCHMARK(BM_ServerStartUp)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a game that hosts waits for on its own thread, the one that draws its window: the in-process
// server's start until it runs on a thread of its own.
void BM_InProcessServerStartOnTheGamesThread(benchmark::State& state)
{
    const tune::Tuning tuning = testnet::SmallServerTuning();
    for (auto _ : state) {
        net::ServerHost host;
        QuietStdout quiet;
        const auto from = std::chrono::steady_clock::now();
        const bool started = net::LocalServer::Start(host, tuning);
        state.SetIterationTime(MapPickSeconds(from));
        if (!started) {
            state.SkipWithError("the server did not start");
            break;
        }
        net::LocalServer::Stop(host);
    }
}
BENCHMARK(BM_InProcessServerStartOnTheGamesThread)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The argument is the picked map's index; the room begins on map 0.
void BM_TickOfAHostsFirstPickOfAMap(benchmark::State& state)
{
    const int mapIndex = static_cast<int>(state.range(0));
    const tune::Tuning tuning = testnet::SmallServerTuning();
    for (auto _ : state) {
        auto server = std::make_unique<net::Server>();
        testnet::ScriptedClient host;
        double now = 1.0;
        const auto tick = [&] {
            now += 1.0 / tuning.loop.tickRate;
            server->Update(now);
            host.Poll();
        };
        {
            QuietStdout quiet;
            if (!server->Start(tuning) || !host.Open(server->socket.Port())) {
                state.SkipWithError("the server did not start");
                break;
            }
            host.profile.name = "HOST";
            host.SendConnect();
            for (int i = 0; i < 200 && !host.accepted; ++i) tick();
            host.SendLobby(net::LobbyAction::CreateRoom);
            for (int i = 0; i < 200 && host.lobby.roomId == 0; ++i) tick();
        }
        const int room = host.lobby.roomId != 0 ? server->FindRoomById(host.lobby.roomId) : -1;
        if (room < 0) {
            state.SkipWithError("the host has no room");
            break;
        }
        host.profile.settings.mapIndex = static_cast<uint8_t>(mapIndex);
        host.SendLobby(net::LobbyAction::ChangeRoomSettings);
        // Loopback delivers at once; the wait only makes sure the request is there for the tick.
        usleep(20000);
        double seconds = 0.0;
        {
            QuietStdout quiet;
            now += 1.0 / tuning.loop.tickRate;
            const auto from = std::chrono::steady_clock::now();
            server->Update(now);
            seconds = MapPickSeconds(from);
        }
        state.SetIterationTime(seconds);
        if (server->rooms[static_cast<size_t>(room)].settings.mapIndex != mapIndex) {
            state.SkipWithError("the pick did not arrive within the timed tick");
            break;
        }
        server->Stop();
    }
}
BENCHMARK(BM_TickOfAHostsFirstPickOfAMap)
    ->DenseRange(1, GetMapCount() - 1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
