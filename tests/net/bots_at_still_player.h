#pragma once
// Blue bots against one red player who stands still on a generated map, on the bare server's own
// tick: where he stands, the bots' weapon row (both of each bot's loadout weapons), how many bots and
// the tick they are added at (their seeds) are the case. The run says when he was first hit and
// what the bots fired. Nothing here prints or captures; the server's own lines go to stdout.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "game/shot_geometry.h"
#include "net/server.h"
#include "server_bare_setup.h"

namespace stillplayer {

constexpr int kPlayer = 0;

// The two shipped maps with their navigation graphs, and the combat rig, loaded once and copied
// into each run's server.
struct LoadedMaps {
    std::unique_ptr<net::Server> source;
    bool rig = false;
};

inline LoadedMaps LoadMaps()
{
    LoadedMaps loaded;
    loaded.source = baresrv::MakeBareServer(1);
    loaded.source->LoadRoomMap(0);
    loaded.source->LoadRoomMap(1);
    loaded.rig = net::Server::LoadCombatRig(loaded.source->combatRig, loaded.source->tuning);
    return loaded;
}

// The maps loaded once for the whole test program, their loading lines kept off its output.
inline const LoadedMaps& SharedMaps()
{
    static const LoadedMaps loaded = [] {
        testing::internal::CaptureStdout();
        LoadedMaps made = LoadMaps();
        testing::internal::GetCapturedStdout();
        return made;
    }();
    return loaded;
}

struct Spot {
    glm::vec3 at;
    bool raised;
    bool sloped = false;
};

// A standing point with another within 6 m across that lies 2 m or more below it: a walkway, a
// ledge or a mesa's top above the floor beside it.
inline bool Raised(const net::NavGraph& graph, int node)
{
    const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
    for (const net::NavNode& other : graph.nodes) {
        const float dx = other.x - n.x;
        const float dz = other.z - n.z;
        if (dx * dx + dz * dz < 36.0f && n.y - other.y >= 2.0f) {
            return true;
        }
    }
    return false;
}

// Level ground: every neighbour within a step.
inline bool Level(const net::NavGraph& graph, int node, float step)
{
    const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
    for (int i = 0; i < n.linkCount; ++i) {
        const net::NavNode& to = graph.nodes[static_cast<size_t>(graph.links[static_cast<size_t>(n.firstLink + i)].target)];
        if (std::abs(n.y - to.y) > step) {
            return false;
        }
    }
    return n.linkCount >= 8;
}

// On a slope: floor walkable all round, at least one neighbour more than a third of a step above or
// below and none further than a side-by-side walk allows (1.5 m across at the steepest walkable slope).
inline bool Sloped(const net::NavGraph& graph, int node, float step)
{
    const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
    float steepest = 0.0f;
    for (int i = 0; i < n.linkCount; ++i) {
        const int32_t target = graph.links[static_cast<size_t>(n.firstLink + i)].target;
        const net::NavNode& to = graph.nodes[static_cast<size_t>(target)];
        steepest = std::max(steepest, std::abs(n.y - to.y));
    }
    return n.linkCount >= 8 && steepest > step / 3.0f && steepest <= 1.55f;
}

// Up to `perKind` raised points, then as many low ones, spread evenly over the graph's node order,
// each reachable from the blue base; with `withSloped`, then as many on slopes that are neither.
inline std::vector<Spot> StandingPoints(net::Server& server, int mapIndex, int perKind, bool withSloped = false)
{
    net::NavGraph& graph = server.maps[static_cast<size_t>(mapIndex)].nav;
    const net::ServerMap& map = server.maps[static_cast<size_t>(mapIndex)];
    glm::vec3 base(0.0f);
    for (const SpawnPoint& spawn : map.geometry.spawns) {
        if (spawn.team == 1) {
            base = spawn.position;
            break;
        }
    }
    const int from = graph.Nearest(base);
    std::array<int32_t, net::kBotPathCapacity> path{};
    std::vector<int> raised;
    std::vector<int> low;
    std::vector<int> sloped;
    const float step = server.tuning.movement.stepHeight;
    for (int node = 0; node < graph.nodeCount; ++node) {
        if (node != from && graph.FindPath(from, node, path.data(), net::kBotPathCapacity) == 0) {
            continue;
        }
        if (Raised(graph, node)) {
            raised.push_back(node);
        } else if (Level(graph, node, step)) {
            low.push_back(node);
        } else if (Sloped(graph, node, step)) {
            sloped.push_back(node);
        }
    }
    std::vector<Spot> spots;
    for (int kind = 0; kind < (withSloped ? 3 : 2); ++kind) {
        const std::vector<int>& from = kind == 0 ? raised : kind == 1 ? low : sloped;
        const int count = std::min<int>(perKind, static_cast<int>(from.size()));
        for (int i = 0; i < count; ++i) {
            const int node = from[static_cast<size_t>((i * from.size()) / static_cast<size_t>(count))];
            const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
            spots.push_back({glm::vec3(n.x, n.y, n.z), kind == 0, kind == 2});
        }
    }
    return spots;
}

struct Case {
    int mapIndex = 0;
    glm::vec3 spot = glm::vec3(0.0f);  // his feet
    uint8_t row = kWeaponM4;
    int bots = 1;
    uint32_t tick = 11;  // the server's tick as the bots are added: their seeds
    uint8_t skill = 1;   // the room's bot skill
    bool crouching = false;
    bool placeBots = false;  // the bots start at `botsAt` (1.5 m apart along x) rather than at their base
    glm::vec3 botsAt = glm::vec3(0.0f);
};

struct Outcome {
    double firstHit = -1.0;          // seconds of server time from the start, -1 when never hit
    double firstSeen = -1.0;         // when a bot first had him in sight, -1 when none did
    uint32_t shotsBeforeHit = 0;     // rounds the bots fired before the first hit (or in all)
    uint32_t shots = 0;              // rounds fired in the whole run
    uint32_t hitTicks = 0;           // ticks on which he lost health
    uint32_t intoLevelBeforeHit = 0; // rounds whose line met the level well short of him, before the first hit
    uint32_t intoLevel = 0;          // the same in the whole run
    double seenSeconds = 0.0;        // bot-seconds with him in sight
};

// Whether the round a bot has just fired stopped in the level well short of him: its line from the
// bot's view point along its view meets a surface more than 0.75 m before it comes as far as his
// middle.
inline bool IntoTheLevel(const net::Server& server, const net::ClientSlot& bot, const PlayerState& player)
{
    const CollisionWorld& world = server.maps[static_cast<size_t>(server.rooms[0].settings.mapIndex)].world;
    const glm::vec3 origin = ViewOrigin(bot.state, server.tuning, world);
    const glm::vec3 middle = player.position + glm::vec3(0.0f, 0.8f * player.height, 0.0f);
    const glm::vec3 to = middle - origin;
    const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    const SweepHit wall = world.SweepSphere(origin, origin + AimDirection(bot.state) * distance, 0.0f);
    return wall.hit && wall.fraction * distance + 0.75f < distance;
}

// Plays up to `seconds` of server time. With `untilFirstHit` the run stops at the first hit;
// otherwise his health is restored after every hit and the run goes on, counting.
inline Outcome Play(const LoadedMaps& loaded, const Case& c, double seconds, bool untilFirstHit)
{
    Outcome outcome;
    auto server = baresrv::MakeBareServer(1 + c.bots + 2);
    server->maps[static_cast<size_t>(c.mapIndex)] = loaded.source->maps[static_cast<size_t>(c.mapIndex)];
    server->combatRig = loaded.source->combatRig;
    net::Room& room = baresrv::OpenRoom(*server, 0, false, 0, 1, static_cast<uint8_t>(c.mapIndex));
    room.host = kPlayer;
    baresrv::Occupy(*server, kPlayer, 0, 0);
    server->tick = c.tick;
    room.settings.botSkill = c.skill;
    for (int i = 0; i < c.bots; ++i) {
        server->AddBot(kPlayer, true);
        net::ClientSlot& bot = server->slots[static_cast<size_t>(1 + i)];
        bot.primaryWeapon = c.row;
        bot.secondaryWeapon = c.row;
    }
    server->StartMatch(kPlayer);
    net::ClientSlot& player = server->slots[kPlayer];
    player.state.position = c.spot;
    player.state.velocity = glm::vec3(0.0f);
    player.state.spawnProtectionTicks = 0;
    if (c.placeBots) {
        for (int i = 0; i < c.bots; ++i) {
            net::ClientSlot& bot = server->slots[static_cast<size_t>(1 + i)];
            bot.state.position = c.botsAt + glm::vec3(1.5f * static_cast<float>(i), 0.0f, 0.0f);
            bot.state.velocity = glm::vec3(0.0f);
        }
    }
    // Health no round takes whole, so he is never killed and the count goes on.
    player.state.maxHealth = 5000;
    player.state.health = 5000;
    const uint16_t full = player.state.health;
    auto shotsFired = [&] {
        uint32_t sum = 0;
        for (int i = 0; i < c.bots; ++i) {
            sum += server->slots[static_cast<size_t>(1 + i)].state.shotsFired;
        }
        return sum;
    };
    const double start = server->now;
    double now = start;
    const int ticks = static_cast<int>(seconds * 64.0);
    std::vector<uint32_t> fired(static_cast<size_t>(c.bots), 0);
    for (int t = 0; t < ticks; ++t) {
        now += 1.0 / 64.0;
        player.lastHeard = now;
        if (c.crouching) {
            InputCommand crouch;
            crouch.tick = static_cast<uint32_t>(t + 1);
            crouch.weapon = player.primaryWeapon;
            crouch.buttons = kButtonCrouch;
            baresrv::Queue(player, crouch);
        }
        server->Update(now);
        for (int i = 0; i < c.bots; ++i) {
            const net::ClientSlot& bot = server->slots[static_cast<size_t>(1 + i)];
            if (bot.state.shotsFired != fired[static_cast<size_t>(i)]) {
                fired[static_cast<size_t>(i)] = bot.state.shotsFired;
                if (IntoTheLevel(*server, bot, player.state)) {
                    ++outcome.intoLevel;
                    outcome.intoLevelBeforeHit += outcome.firstHit < 0.0 ? 1 : 0;
                }
            }
        }
        for (int i = 0; i < c.bots; ++i) {
            for (const net::BotTarget& target : server->botTargets[static_cast<size_t>(1 + i)]) {
                if (target.id == kPlayer && target.visible) {
                    outcome.firstSeen = outcome.firstSeen < 0.0 ? now - start : outcome.firstSeen;
                    outcome.seenSeconds += 1.0 / 64.0;
                }
            }
        }
        if (player.state.health < full) {
            ++outcome.hitTicks;
            if (outcome.firstHit < 0.0) {
                outcome.firstHit = now - start;
                outcome.shotsBeforeHit = shotsFired();
            }
            if (untilFirstHit) {
                break;
            }
            player.state.health = full;
        }
    }
    outcome.shots = shotsFired();
    if (outcome.firstHit < 0.0) {
        outcome.shotsBeforeHit = outcome.shots;
    }
    return outcome;
}

}  // namespace stillplayer
