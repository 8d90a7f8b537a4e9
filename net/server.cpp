#include "net/server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "game/asset_paths.h"
#include "game/match_options.h"
#include "net/chat_messages.h"
#include "platform/stop_signal.h"

namespace net {
namespace {

std::string LowerCase(const char* text)
{
    std::string out = text != nullptr ? text : "";
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

Server::Server() = default;
Server::~Server() = default;

bool Server::Start(const tune::Tuning& settings)
{
    return Open(settings) && FinishStart();
}

bool Server::Open(const tune::Tuning& settings)
{
    tuning = settings;

    // The port first: a server that cannot listen says so before it spends time loading.
    if (!StartupSockets()) {
        std::fprintf(stderr, "[server] socket init failed\n");
        return false;
    }
    if (!socket.Open(tuning.network.port)) {
        return false;
    }

    moderators = LoadModerators(AssetPath("../moderators.txt"));
    if (moderators.empty()) {
        moderators = LoadModerators("moderators.txt");
    }
    std::printf("[mod] %zu ranked account(s) loaded\n", moderators.size());
    for (const RankedAccount& entry : moderators) {
        std::printf("[mod]   %-5s %s\n", RoleTag(entry.role), entry.account.c_str());
    }
    if (!moderators.empty() && tuning.account.enabled == 0) {
        // A rank belongs to an account, and only the account service tells who a player is.
        std::printf("[mod] ranks take effect only for players the server can identify, which this server does "
                    "not do (no account service): nobody here holds a rank\n");
    }

    workers = std::make_unique<WorkerPool>(tuning.loop.workerThreads);
    std::printf("[server] %d worker thread(s) for the tick\n", workers->ThreadCount());

    LoadAccessoryCatalogue(accessoryCatalogue, AssetsDir());
    std::printf("[server] %d skin(s)\n", static_cast<int>(ScanSkins(skinCatalogue, AssetsDir())));

    armourNames.clear();
    for (int row = 0; row < tune::Tuning::kArmorCount; ++row) {
        armourNames.push_back(LowerCase(tuning.armors[row].displayName));
    }
    const int accessories = static_cast<int>(accessoryCatalogue.size());
    std::printf("[server] %d accessor%s in the catalog\n", accessories, accessories == 1 ? "y" : "ies");

    if (!LoadCombatRig(combatRig, tuning)) {
        std::fprintf(stderr, "[server] cannot load authoritative combat rig\n");
        socket.Close();
        return false;
    }

    const int slotCount = std::clamp(tuning.network.maxClients, 1, kMaxPlayers);
    slots.clear();
    slots.resize(static_cast<size_t>(slotCount));

    // The grid covers -1024..+1024 on both horizontal axes; a NaN radius falls back to the floor.
    const float radius = tuning.network.interestRadius;
    gridCellSize = radius > 8.0f ? radius : 8.0f;
    gridOrigin = -1024.0f;
    gridCellsPerSide = 1 - static_cast<int32_t>(-2048.0 / static_cast<double>(gridCellSize));
    gridCells.assign(static_cast<size_t>(gridCellsPerSide) * static_cast<size_t>(gridCellsPerSide), -1);
    gridNext.assign(static_cast<size_t>(slotCount), -1);

    for (HistoryEntry& entry : history) {
        entry.tick = kNoTick;
        entry.alive.reset();
    }

    // A flood fills the kernel's queue while the loop is off the processor (other work on the
    // machine); the queue the usual limit allows holds a few milliseconds of one.
    socket.RequestReceiveQueue(kServerReceiveQueueBytes);

    running.exchange(true);
    return true;
}

bool Server::FinishStart()
{
    // A map and its graph take a good part of a second on a busy machine; a stop asked for meanwhile
    // is not kept waiting for the rest.
    const auto stopAsked = [this] { return !running.load() || StopSignalReceived(); };
    for (int index = 0; index < std::min(GetMapCount(), kMaxMaps) && !stopAsked(); ++index) {
        LoadRoomMap(index);
    }
    if (stopAsked()) {
        return false;
    }
    std::printf("[server] listening on port %u, %d slots, tick %d Hz, snapshots %d Hz, receive queue %d KiB\n",
                static_cast<unsigned>(socket.Port()), static_cast<int>(slots.size()), tuning.loop.tickRate,
                tuning.network.snapshotRate, socket.ReceiveQueueBytes() / 1024);
    return true;
}

void Server::Run()
{
    const double step = 1.0 / static_cast<double>(std::max(tuning.loop.tickRate, 1));
    double next = Clock();
    while (running.load() && !StopSignalReceived()) {
        const double time = Clock();
        if (time >= next) {
            Update(time);
            next += step;
            // A loop that fell far behind resumes from the present rather than running the
            // missed ticks back to back.
            const double after = Clock();
            if (after > next + 0.25) {
                next = after;
            }
        } else {
            // The wait reads the socket, so that a flood never fills it between two ticks.
            WaitForTraffic(next - time);
        }
    }
}

void Server::Update(double time)
{
    now = time;
    ReceivePackets(now);

    const double t0 = Clock();
    SimulateTick();
    RecordHistory();
    const double t1 = Clock();
    BuildSnapshot(now);
    BroadcastLobbyState(now);
    const double t2 = Clock();

    statsTicks += 1;
    statsSimulateSeconds += t1 - t0;
    statsSendSeconds += t2 - t1;

    const double timeout = tuning.network.connectionTimeout;
    for (size_t i = 0; i < slots.size(); ++i) {
        const ClientSlot& slot = slots[i];
        if (slot.inUse && !slot.bot && now - slot.lastHeard > timeout) {
            DisconnectClient(static_cast<int>(i), "timeout");
        }
    }

    EconomyStep(now);
    PrintIntakeSummary(now);
    PrintRoomLineSummary(now);
    PrintTickStats(now);
}

void Server::Stop()
{
    running.exchange(false);
    // Without this every client would wait out its time-out before it learnt why it hears nothing.
    if (socket.IsOpen()) {
        NotifyClientsOfShutdown(kShutdownReason);
    }
    socket.Close();
    CleanupSockets();
}

void Server::PrintTickStats(double time)
{
    if (!tuning.network.serverStatistics) {
        return;
    }
    if (statsWindowStart == 0.0) {
        statsWindowStart = time;
    }
    const double elapsed = time - statsWindowStart;
    if (!(elapsed >= static_cast<double>(tuning.network.statisticsInterval))) {
        return;
    }
    const int players = CountClients();
    int bots = 0;
    for (const ClientSlot& slot : slots) {
        bots += slot.inUse && slot.bot ? 1 : 0;
    }
    const double out = elapsed > 0.0 ? static_cast<double>(statsBytesSent) / elapsed / 1024.0 : 0.0;
    const double each = players >= 1 ? out / players : 0.0;
    const double simMs = statsTicks > 0 ? statsSimulateSeconds / statsTicks * 1000.0 : 0.0;
    const double snapMs = statsTicks > 0 ? statsSendSeconds / statsTicks * 1000.0 : 0.0;
    const double ticksPerSecond = elapsed > 0.0 ? statsTicks / elapsed : 0.0;
    const int tickRate = tuning.loop.tickRate;
    // Bots are counted apart: they cost simulation but receive nothing.
    const std::string botCount = bots > 0 ? " + " + std::to_string(bots) + " bots" : std::string();
    std::printf("[server] tick %u | %d players%s | %.1f/%.0f ticks/s%s | out %.1f KB/s (%.2f KB/s each) | "
                "sim %.3f ms snap %.3f ms per tick\n",
                static_cast<unsigned>(tick), players, botCount.c_str(), ticksPerSecond, static_cast<double>(tickRate),
                tickRate * 0.97 > ticksPerSecond ? " BEHIND" : "", out, each, simMs, snapMs);
    statsBytesSent = 0;
    statsDatagramsSent = 0;
    statsSimulateSeconds = 0.0;
    statsSendSeconds = 0.0;
    statsTicks = 0;
    statsWindowStart = time;
}

double Server::Clock()
{
    using SteadyClock = std::chrono::steady_clock;
    static const SteadyClock::time_point start = SteadyClock::now();  // thread-safe, once
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - start);
    return static_cast<double>(elapsed.count()) * 1e-9;
}

int Server::CountClients() const
{
    int count = 0;
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && !slot.bot) {
            ++count;
        }
    }
    return count;
}

int Server::RoomOfPlayer(int slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return -1;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const int room = client.room;
    if (!client.inUse || room < 0 || room >= kMaxRooms || !rooms[static_cast<size_t>(room)].inUse) {
        return -1;
    }
    return room;
}

ServerMap& Server::MapOfRoom(int room)
{
    if (room < 0 || room >= kMaxRooms || !rooms[static_cast<size_t>(room)].inUse) {
        return maps[0];
    }
    const int map = rooms[static_cast<size_t>(room)].settings.mapIndex;
    return map < kMaxMaps ? maps[static_cast<size_t>(map)] : maps[0];
}

bool Server::SendDatagram(const Address& to, uint32_t localIp, const void* bytes, int length)
{
    if (!socket.SendTo(to, bytes, length, localIp)) {
        return false;
    }
    statsBytesSent += static_cast<uint64_t>(length);
    statsDatagramsSent += 1;
    return true;
}

}  // namespace net
