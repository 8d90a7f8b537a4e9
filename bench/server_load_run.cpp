// A bounded load run of the match server over loopback: scripted clients connect, fill a few
// rooms, start their matches and stream inputs at the tick rate while the server runs in this
// process. Prints tick-time figures and snapshot traffic at the end.
//
//   zw_server_load [--clients N] [--rooms R] [--seconds S] [--workers W] [--bots B]
//
// With --bots, each room's host adds its share of B server-side bots before the start.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "game/tuning.h"
#include "net/server.h"
#include "platform/clock.h"
#include "support/net/scripted_client.h"

namespace {

// Run settings; ParseLoadOptions clamps every field except workers, so later code can index
// clients and rooms without further range checks.
struct LoadOptions {
    int clients = 128;
    int rooms = 4;
    double seconds = 60.0;
    // Passed to tuning.loop.workerThreads as given, with no clamp.
    int workers = 0;
    int bots = 0;
};

// Printed to stdout for --help or -h, after which main returns 0.
constexpr const char* kUsage =
    "usage: zw_server_load [--clients N] [--rooms R] [--seconds S] [--workers W] [--bots B]\n"
    "  scripted clients fill R rooms of an in-process server over loopback and play for S seconds;\n"
    "  defaults: 128 clients, 4 rooms, 60 s, workers from the CPUs, no bots (at most 128);\n"
    "  more rooms are used when R would put more than 32 members, bots included, in one\n";

enum class Parse { Run, Help, Refused };

// Returns Help at the first --help or -h. Returns Refused on an unknown name, or on a known name
// that is the last argument. atoi turns a non-number into 0 before the clamps, so "--clients x"
// gives 1 client. Seconds go through an int, so "--seconds 2.5" runs 2 s.
Parse ParseLoadOptions(int argc, char** argv, LoadOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
            return Parse::Help;
        }
        const bool known = std::strcmp(name, "--clients") == 0 || std::strcmp(name, "--rooms") == 0 ||
                           std::strcmp(name, "--seconds") == 0 || std::strcmp(name, "--workers") == 0 ||
                           std::strcmp(name, "--bots") == 0;
        if (!known) {
            std::fprintf(stderr, "[load] unknown argument %s (try --help)\n", name);
            return Parse::Refused;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "[load] %s needs a value (try --help)\n", name);
            return Parse::Refused;
        }
        const int value = std::atoi(argv[++i]);
        if (std::strcmp(name, "--clients") == 0) options.clients = std::clamp(value, 1, 256);
        else if (std::strcmp(name, "--rooms") == 0) options.rooms = std::clamp(value, 1, 32);
        else if (std::strcmp(name, "--seconds") == 0) options.seconds = std::clamp(value, 1, 3600);
        else if (std::strcmp(name, "--workers") == 0) options.workers = value;
        else options.bots = std::clamp(value, 0, 128);  // bots hold at most half of the slots
    }
    // A room holds 32 members, bots included: enough rooms for everybody.
    const auto fits = [&](int rooms) {
        // Members per room, rounded up, for clients and for bots, summed against the 32-member
        // limit. For 256 clients and 128 bots, 12 rooms give 22 + 11 = 33, so the loop stops at 13
        // rooms, which give 20 + 10 = 30.
        return (options.clients + rooms - 1) / rooms + (options.bots + rooms - 1) / rooms <= 32;
    };
    while (options.rooms < 32 && !fits(options.rooms)) {
        ++options.rooms;
    }
    // Keeps at least one client per room, so that each room can have a host client.
    options.rooms = std::min(options.rooms, options.clients);
    return Parse::Run;
}

// when is an absolute time on the SecondsSinceStart clock; if it has already passed, this returns
// at once.
void SleepUntil(double when)
{
    const double wait = when - SecondsSinceStart();
    if (wait > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    LoadOptions options;
    const Parse parse = ParseLoadOptions(argc, argv, options);
    if (parse == Parse::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parse == Parse::Refused) {
        return 2;
    }
    // Port 0 is written here, and the port is then read back from the server's socket.
    tune::Tuning tuning = tune::Tuning::CopyForServer(tune::g_tuning);
    tuning.network.port = 0;
    // Slots for every client and bot, and at least twice the bots, capped at 256. With 10 clients
    // and 20 bots this is max(30, 40) = 40.
    tuning.network.maxClients = std::min(std::max(options.clients + options.bots, 2 * options.bots), 256);
    tuning.loop.workerThreads = options.workers;
    tuning.network.serverStatistics = 1;

    auto server = std::make_unique<net::Server>();
    if (!server->Start(tuning)) {
        std::fprintf(stderr, "[load] the server did not start\n");
        return 1;
    }
    const uint16_t port = server->socket.Port();
    // Seconds per tick, used both by the set-up frames and by the match loop.
    const double step = 1.0 / tuning.loop.tickRate;
    double now = SecondsSinceStart();
    // Set-up frames run at the tick rate too: the lobby's timers read the server's clock.
    double nextSetupFrame = now;
    // The schedule moves by a fixed step from the previous target, not from the current time, so a
    // late frame shortens the next sleep.
    auto tickServer = [&] {
        nextSetupFrame += step;
        SleepUntil(nextSetupFrame);
        now = SecondsSinceStart();
        server->Update(now);
    };

    std::vector<std::unique_ptr<testnet::ScriptedClient>> clients;
    std::vector<testnet::ScriptedClient*> all;
    for (int i = 0; i < options.clients; ++i) {
        auto client = std::make_unique<testnet::ScriptedClient>();
        if (!client->Open(port)) {
            std::fprintf(stderr, "[load] client %d could not open a socket\n", i);
            return 1;
        }
        client->profile.name = "load" + std::to_string(i);
        client->profile.primaryWeapon = 1;
        client->profile.secondaryWeapon = 8;
        all.push_back(client.get());
        clients.push_back(std::move(client));
    }

    // Connect in groups of 4: the server takes at most 4 Connect messages a frame that take a slot.
    // Each client echoes the value of the server's first reply; those whose echo came after the
    // frame's four repeat their Connect, 4 a frame, as a game client repeats it.
    for (size_t i = 0; i < clients.size(); ++i) {
        clients[i]->SendConnect();
        // One server frame after every fourth Connect, matching the four-per-frame limit.
        if (i % 4 == 3) tickServer();
    }
    size_t nextRetry = 0;
    // Sends at most 4 retries per call. It walks round-robin from where the last call stopped, and
    // skips accepted clients and those with a zero cookie, which have nothing to echo yet.
    const auto retryAndTick = [&] {
        int sent = 0;
        for (size_t tried = 0; tried < clients.size() && sent < 4; ++tried) {
            testnet::ScriptedClient& client = *clients[nextRetry];
            nextRetry = (nextRetry + 1) % clients.size();
            if (!client.accepted && client.cookie != 0) {
                client.SendConnect();
                ++sent;
            }
        }
        tickServer();
    };
    // If the clients are not all accepted within the poll limit, the run exits with 1 before any
    // room exists.
    const bool connected = testnet::PollUntil(
        all, [&] { return std::all_of(all.begin(), all.end(), [](auto* c) { return c->accepted; }); },
        retryAndTick, 400);
    if (!connected) {
        std::fprintf(stderr, "[load] not every client was accepted\n");
        return 1;
    }

    // The first client of each group creates a room, the others join it.
    const int perRoom = (options.clients + options.rooms - 1) / options.rooms;
    for (int r = 0; r < options.rooms; ++r) {
        clients[r * perRoom]->SendLobby(net::LobbyAction::CreateRoom);
    }
    tickServer();
    const bool roomsMade = testnet::PollUntil(
        all,
        [&] {
            for (int r = 0; r < options.rooms; ++r) {
                // The loop keeps polling while any host still reads a room id of 0.
                if (clients[r * perRoom]->lobby.roomId == 0) return false;
            }
            return true;
        },
        tickServer, 400);
    if (!roomsMade) {
        std::fprintf(stderr, "[load] the rooms were not created\n");
        return 1;
    }
    for (int i = 0; i < options.clients; ++i) {
        // Rounds down to the group's first index, for example i = 70 with perRoom 32 gives host
        // 64.
        const int host = (i / perRoom) * perRoom;
        if (i != host) {
            clients[i]->SendLobby(net::LobbyAction::JoinRoom, clients[host]->lobby.roomId);
            // One server frame after every third client index, which spreads the join requests
            // over several frames.
            if (i % 3 == 2) tickServer();
        }
    }
    // The result is not checked; the run goes on to bots and the start even if some clients never
    // reached the room lobby.
    testnet::PollUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.end(),
                               [](auto* c) { return c->lobby.place == net::LobbyPlace::RoomLobby; });
        },
        tickServer, 400);
    // Bots one request a frame per host: the server takes a few messages per client and tick.
    for (int b = 0; b < options.bots; ++b) {
        // Hosts take the bots in turn by room, and the third argument alternates 0 and 1. With 6
        // bots in 4 rooms, the hosts of rooms 0, 1, 2, 3, 0 and 1 ask. Two frames pass per
        // request.
        clients[(b % options.rooms) * perRoom]->SendLobby(net::LobbyAction::AddBot, 0, static_cast<uint8_t>(b % 2));
        tickServer();
        tickServer();
    }
    for (int r = 0; r < options.rooms; ++r) {
        // All start requests go out before any frame, and one poll then waits for every client to
        // report Match.
        clients[r * perRoom]->SendLobby(net::LobbyAction::StartMatch);
    }
    testnet::PollUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.end(),
                               [](auto* c) { return c->lobby.place == net::LobbyPlace::Match; });
        },
        tickServer, 400);
    // Zeroing here makes the final snapshot figures cover only the timed match. Turning
    // keepSnapshots off leaves just the counters.
    for (auto* client : all) {
        client->keepSnapshots = false;
        client->snapshotBytes = 0;
        client->largestSnapshotBytes = 0;
    }
    int bots = 0;
    // Counts the bots that the server actually holds, which can be fewer than requested.
    for (const net::ClientSlot& slot : server->slots) {
        bots += slot.inUse && slot.bot ? 1 : 0;
    }
    std::printf("[load] %d clients and %d bots in %d rooms, %d worker thread(s); running %.0f s\n", options.clients,
                bots, options.rooms, server->workers ? server->workers->ThreadCount() : 0, options.seconds);

    // The match: every client runs in a circle and fires now and then.
    std::vector<double> tickTimes;
    // One entry per expected tick plus slack, so that push_back does not reallocate during timing.
    tickTimes.reserve(static_cast<size_t>(options.seconds / step) + 16);
    const double start = SecondsSinceStart();
    double next = start;
    int tickCount = 0;
    while (SecondsSinceStart() - start < options.seconds) {
        SleepUntil(next);
        next += step;
        // More than 0.25 s behind schedule resets the target to now, so the loop does not run a
        // burst of back-to-back catch-up ticks.
        if (SecondsSinceStart() > next + 0.25) next = SecondsSinceStart();
        for (size_t i = 0; i < clients.size(); ++i) {
            InputCommand& command = clients[i]->NextCommand();
            command.forward = 127;
            // (x % 3) * 60 - 60 gives -60, 0 or 60. The value moves on every 64 ticks, and each
            // client starts at its own offset.
            command.side = static_cast<int8_t>((tickCount / 64 + static_cast<int>(i)) % 3 * 60 - 60);
            // 180 per tick wraps in uint16_t, so the view keeps turning. The 977 per client
            // spreads the starting headings.
            command.yaw = static_cast<uint16_t>(tickCount * 180 + static_cast<int>(i) * 977);
            // Fire is held for 6 of every 48 ticks, staggered by client index.
            command.buttons = (tickCount + static_cast<int>(i)) % 48 < 6 ? kButtonFire : 0;
            // Reports the newest snapshot tick that this client has received.
            command.claimedViewTick = clients[i]->newestSnapshotTick;
            clients[i]->SendInput();
        }
        const double before = SecondsSinceStart();
        // Only server->Update is timed; building and sending the inputs, and the client polls,
        // fall outside tickTimes.
        server->Update(before);
        tickTimes.push_back((SecondsSinceStart() - before) * 1000.0);
        ++tickCount;
        for (auto* client : all) client->Poll();
    }
    const double elapsed = SecondsSinceStart() - start;

    std::vector<double> sorted = tickTimes;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (const double t : sorted) sum += t;
    const double mean = sorted.empty() ? 0.0 : sum / static_cast<double>(sorted.size());
    // Index size * 99 / 100, for example 2970 of 3000 ticks; the min keeps it in range for small
    // counts.
    const double p99 = sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    const double worst = sorted.empty() ? 0.0 : sorted.back();
    uint64_t snapshotBytes = 0;
    int largest = 0;
    int undecodable = 0;
    for (auto* client : all) {
        snapshotBytes += client->snapshotBytes;
        largest = std::max(largest, client->largestSnapshotBytes);
        undecodable += client->undecodable;
    }
    std::printf("[load] %.1f ticks/s over %.1f s | tick mean %.3f ms  p99 %.3f ms  worst %.3f ms\n",
                tickCount / elapsed, elapsed, mean, p99, worst);
    std::printf("[load] snapshots %.0f bytes/s per client | largest %d bytes | %d undecodable\n",
                static_cast<double>(snapshotBytes) / elapsed / options.clients, largest, undecodable);
    server->Stop();
    // Exits with 1 if any snapshot exceeded net::kDatagramBytes or any failed to decode, so that a
    // script can detect either.
    return largest > net::kDatagramBytes || undecodable > 0 ? 1 : 0;
}
