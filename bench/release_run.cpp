// Players walked into the walls of each shipped map with the server's own tick and held there as
// play leaves them: from a spot a centimetre short of a wall (beside every standing point 2.5 m
// apart, along the four axes) the player presses into the wall for a few ticks, then his body ends
// a step 0.4 to 0.6 m into it (its centre past the wall's face, where no push-out frees it) and he
// lets go until the server releases him. Each case is run twice: as the server records where he
// last stood clear (never the end of the step that left him in the wall), and with that end set as
// the spot where he last stood clear, as the server once recorded it. Prints, per map and depth:
//   - bodies held, and of them how many were released beside the wall on the side they came from
//     (in sight of the spot short of the wall and within 1.5 m of it), elsewhere, or sent back to
//     the spawn spot (while a clear spot stood a centimetre from the wall);
//   - what the tick carrying one release cost (median and slowest, in the tick thread's own time),
//     and a tick carrying four releases together (four players of the room held in four walls),
//     beside an ordinary tick of the room;
//   - the first few that went wrong.
// The room holds 8 players; those not held stand at their spawn spots. Run from the folder that
// holds "assets" (the build's bin folder).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "game/asset_paths.h"
#include "game/collision_world.h"
#include "game/match_options.h"
#include "game/player_movement.h"
#include "game/spawn_spot.h"
#include "game/tuning.h"
#include "net/server.h"
#include "net/server_maps.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

namespace {

constexpr int kRoomPlayers = 8;
constexpr int kShown = 4;
constexpr float kShort = 0.01f;  // how far short of the wall the walk ends before the last step

struct Server {
    std::unique_ptr<net::Server> server;
    int mapIndex = 0;
};

Server MakeServer(int mapIndex)
{
    Server made;
    made.mapIndex = mapIndex;
    made.server = std::make_unique<net::Server>();
    net::Server& server = *made.server;
    server.tuning = tune::Tuning::CopyForServer(tune::Tuning{});
    server.slots.resize(kRoomPlayers);
    server.now = 1.0;
    const MapInfo& info = GetMapInfo(mapIndex);
    net::ServerMap& map = server.maps[static_cast<size_t>(mapIndex)];
    map.loaded = net::FillServerMap(map, mapIndex, info.displayName, AssetPath(info.mapFile), server.tuning);
    if (!map.loaded || !net::Server::LoadCombatRig(server.combatRig, server.tuning)) {
        made.server.reset();
        return made;
    }
    return made;
}

// A fresh room of 8, everyone spawned at his side's spot.
void FillRoom(net::Server& server, int mapIndex)
{
    net::Room& room = server.rooms[0];
    room = net::Room{};
    room.inUse = 1;
    room.id = 1;
    room.started = 1;
    room.settings.lives = 100;
    room.settings.mapIndex = static_cast<uint8_t>(mapIndex);
    for (int slot = 0; slot < kRoomPlayers; ++slot) {
        net::ClientSlot& client = server.slots[static_cast<size_t>(slot)];
        client = net::ClientSlot{};
        client.inUse = 1;
        client.room = 0;
        client.chosenTeam = static_cast<uint8_t>(slot % 2);
        client.primaryWeapon = 1;
        client.secondaryWeapon = 1;
        server.SpawnPlayer(slot);
    }
}

void Queue(net::ClientSlot& client, const InputCommand& command)
{
    const int at = (client.queueHead + client.queueCount) % net::kInputQueueCapacity;
    client.inputQueue[static_cast<size_t>(at)] = command;
    client.queueCount = std::min(client.queueCount + 1, net::kInputQueueCapacity);
    client.latestInputTick = command.tick;
}

// Forward along a horizontal way (yaw 0 looks along -z, 90 along -x).
InputCommand Into(const glm::vec3& way, uint32_t tick)
{
    InputCommand command;
    double turns = std::atan2(-way.x, -way.z) / 6.283185307179586;
    turns -= std::floor(turns);
    command.yaw = static_cast<uint16_t>(std::lround(turns * 65536.0) & 0xFFFF);
    command.forward = 127;
    command.weapon = 1;
    command.tick = tick;
    return command;
}

double ThreadMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The tick runs on this thread alone (the server has no worker pool), so the thread's own time is
// what the tick cost, whatever else the machine runs meanwhile.
double Tick(net::Server& server)
{
    server.now += 1.0 / 64.0;
    const double start = ThreadMillis();
    server.SimulateTick();
    return ThreadMillis() - start;
}

glm::vec3 Centre(const glm::vec3& feet, float height) { return feet + glm::vec3(0.0f, 0.5f * height, 0.0f); }

struct Held {
    BodyInLevel body;
    glm::vec3 approach{0.0f};
};

// Bodies whose spot short of the wall stands clear with ground under it.
std::vector<Held> HeldBodies(const GeneratedMap& map, const tune::Tuning& tuning, float depth)
{
    std::vector<Held> found;
    for (const BodyInLevel& body : BodiesInWalls(map, tuning, depth)) {
        const glm::vec3 approach = body.feet - body.inward * (body.depth + kShort);
        if (!StandsClear(map.world, approach, tuning.movement)) continue;
        found.push_back({body, approach});
    }
    return found;
}

enum class Outcome { kNotHeld, kBeside, kElsewhere, kSpawned };

struct Tally {
    int held = 0;
    int notHeld = 0;
    int beside = 0;
    int elsewhere = 0;
    int spawned = 0;
    std::vector<double> releaseMs;
    std::vector<double> ordinaryMs;
};

// Walks the players of `heldSlots` into their walls and holds them there; returns the cost of the
// tick that carried the releases (negative when not every one was held until it).
double HoldAndRelease(net::Server& server, int mapIndex, const std::vector<const Held*>& bodies, bool recordedInside,
                      Tally& tally, std::vector<Outcome>& outcomes)
{
    FillRoom(server, mapIndex);
    const int count = static_cast<int>(bodies.size());
    for (int i = 0; i < count; ++i) {
        net::ClientSlot& client = server.slots[static_cast<size_t>(i)];
        client.state.position = bodies[static_cast<size_t>(i)]->approach;
        client.state.velocity = glm::vec3(0.0f);
    }
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < count; ++i) {
            Queue(server.slots[static_cast<size_t>(i)], Into(bodies[static_cast<size_t>(i)]->body.inward, server.tick + 1));
        }
        tally.ordinaryMs.push_back(Tick(server));
    }
    // The step that ends inside the wall, and a player who lets go.
    for (int i = 0; i < count; ++i) {
        net::ClientSlot& client = server.slots[static_cast<size_t>(i)];
        client.state.position = bodies[static_cast<size_t>(i)]->body.feet;
        client.state.velocity = glm::vec3(0.0f);
        if (recordedInside) {
            client.lastClearSpot = client.state.position;
            client.hasClearSpot = 1;
        }
    }
    const int holdTicks = static_cast<int>(64.0f * net::kHeldInsideSeconds);
    outcomes.assign(static_cast<size_t>(count), Outcome::kNotHeld);
    double releaseMs = -1.0;
    std::vector<glm::vec3> spawnSpots(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float yaw = 0.0f;
        spawnSpots[static_cast<size_t>(i)] = server.ChooseSpawnSpot(i, server.slots[static_cast<size_t>(i)].chosenTeam, yaw);
    }
    for (int t = 0; t < holdTicks; ++t) {
        const double ms = Tick(server);
        bool allHeld = true;
        for (int i = 0; i < count; ++i) {
            const net::ClientSlot& client = server.slots[static_cast<size_t>(i)];
            if (t < holdTicks - 1 && client.pushOut != PushOut::kStuck) allHeld = false;
        }
        if (!allHeld) return -1.0;
        if (t == holdTicks - 1) {
            releaseMs = ms;
        } else if (t % 16 == 0) {
            tally.ordinaryMs.push_back(ms);
        }
    }
    const tune::MovementTuning& movement = server.tuning.movement;
    const CollisionWorld& world = server.maps[static_cast<size_t>(mapIndex)].world;
    for (int i = 0; i < count; ++i) {
        const net::ClientSlot& client = server.slots[static_cast<size_t>(i)];
        const Held& held = *bodies[static_cast<size_t>(i)];
        const glm::vec3 at = client.state.position;
        const glm::vec3 d = at - held.approach;
        const bool inSight = !world.SweepSphere(Centre(held.approach, movement.standingHeight),
                                                Centre(at, movement.standingHeight), 0.0f)
                                  .hit;
        const glm::vec3 s = at - spawnSpots[static_cast<size_t>(i)];
        if (at == held.body.feet) {
            outcomes[static_cast<size_t>(i)] = Outcome::kNotHeld;
        } else if (std::hypot(s.x, s.z) < 0.5f && std::fabs(s.y) < 0.5f &&
                   std::hypot(d.x, d.z) > 1.5f) {
            outcomes[static_cast<size_t>(i)] = Outcome::kSpawned;
        } else if (inSight && std::hypot(d.x, d.z) <= 1.5f && d.y > -6.5f && d.y < 0.5f) {
            outcomes[static_cast<size_t>(i)] = Outcome::kBeside;
        } else {
            outcomes[static_cast<size_t>(i)] = Outcome::kElsewhere;
        }
    }
    return releaseMs;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Slowest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const tune::Tuning tuning;
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        const MapInfo& info = GetMapInfo(mapIndex);
        const GeneratedMap map = LoadGeneratedMap(info.mapFile);
        Server made = MakeServer(mapIndex);
        if (!map.loaded || !made.server) {
            std::printf("%s: did not load\n", info.displayName);
            return 1;
        }
        net::Server& server = *made.server;
        for (const bool recordedInside : {false, true}) {
        const char* mode = recordedInside ? "its end recorded as a clear spot" : "a step that ends inside";
        std::printf("%s, %s:\n", info.displayName, mode);
        for (const float depth : {0.4f, 0.5f, 0.6f}) {
            const std::vector<Held> bodies = HeldBodies(map, tuning, depth);
            Tally one;
            std::vector<Outcome> outcomes;
            // The server's own lines of every hold and release go nowhere while the bodies run.
            std::fflush(stdout);
            const int saved = dup(STDOUT_FILENO);
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDOUT_FILENO);
            std::vector<std::string> notes;
            std::vector<const Held*> heldOnes;
            for (const Held& held : bodies) {
                const double ms = HoldAndRelease(server, mapIndex, {&held}, recordedInside, one, outcomes);
                if (ms < 0.0) {
                    ++one.notHeld;
                    continue;
                }
                ++one.held;
                heldOnes.push_back(&held);
                one.releaseMs.push_back(ms);
                switch (outcomes[0]) {
                case Outcome::kBeside: ++one.beside; break;
                case Outcome::kElsewhere: ++one.elsewhere; break;
                case Outcome::kSpawned: ++one.spawned; break;
                case Outcome::kNotHeld: break;
                }
                if (outcomes[0] == Outcome::kSpawned || outcomes[0] == Outcome::kElsewhere) {
                    char line[256];
                    const glm::vec3 at = server.slots[0].state.position;
                    std::snprintf(line, sizeof line,
                                  "%s depth %.2f: held at (%.3f, %.3f, %.3f) from (%.3f, %.3f, %.3f): %s (%.3f, "
                                  "%.3f, %.3f)",
                                  info.displayName, static_cast<double>(depth), double(held.body.feet.x),
                                  double(held.body.feet.y), double(held.body.feet.z), double(held.approach.x),
                                  double(held.approach.y), double(held.approach.z),
                                  outcomes[0] == Outcome::kSpawned ? "sent to the spawn spot" : "released elsewhere",
                                  double(at.x), double(at.y), double(at.z));
                    if (notes.size() < kShown) notes.push_back(line);
                }
            }
            // Four together: held bodies a quarter of the list apart, in four walls of the room.
            Tally four;
            const size_t quarter = heldOnes.size() / 4;
            for (size_t i = 0; quarter > 0 && i < quarter; ++i) {
                const std::vector<const Held*> group = {heldOnes[i], heldOnes[i + quarter], heldOnes[i + 2 * quarter],
                                                        heldOnes[i + 3 * quarter]};
                const double ms = HoldAndRelease(server, mapIndex, group, recordedInside, four, outcomes);
                if (ms < 0.0) continue;
                ++four.held;
                four.releaseMs.push_back(ms);
                for (const Outcome outcome : outcomes) {
                    if (outcome == Outcome::kSpawned) ++four.spawned;
                    if (outcome == Outcome::kBeside) ++four.beside;
                }
            }
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            close(nowhere);
            std::printf("%s depth %.2f m: %zu bodies, %d held (%d freed before the release); released beside the "
                        "wall on their side %d, elsewhere %d, sent to the spawn spot %d\n",
                        info.displayName, static_cast<double>(depth), bodies.size(), one.held, one.notHeld,
                        one.beside, one.elsewhere, one.spawned);
            std::printf("%s depth %.2f m: tick with one release: median %.3f ms, slowest %.3f ms; ordinary tick "
                        "median %.3f ms, slowest %.3f ms\n",
                        info.displayName, static_cast<double>(depth), Median(one.releaseMs), Slowest(one.releaseMs),
                        Median(one.ordinaryMs), Slowest(one.ordinaryMs));
            std::printf("%s depth %.2f m: %d ticks with four releases together (%d of them beside their wall, %d "
                        "sent to the spawn spot): median %.3f ms, slowest %.3f ms\n",
                        info.displayName, static_cast<double>(depth), four.held, four.beside, four.spawned,
                        Median(four.releaseMs), Slowest(four.releaseMs));
            for (const std::string& note : notes) std::printf("  %s\n", note.c_str());
        }
        }
    }
    return 0;
}
