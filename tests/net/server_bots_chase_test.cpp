// Bots go toward a player they see: one they cannot walk straight to (on MESA's slopes, higher up
// than a floor's height, or too far to search a whole path to) is followed over the graph, not
// left behind for a wander path that leads elsewhere. Driven on the bare server's tick, in server
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bots_at_still_player.h"
#include "game/collision_world.h"
#include "net/bot_brain.h"

namespace {

// Server time from a bot's first sight of the player until it has him in sight within its row's
// reach, or -1 when it never does within `seconds` (or never sees him).
struct Approach {
    double firstSeen = -1.0;
    double inReach = -1.0;
};

Approach PlayApproach(const stillplayer::Case& c, double seconds)
{
    Approach approach;
    auto server = baresrv::MakeBareServer(3);
    const stillplayer::LoadedMaps& maps = stillplayer::SharedMaps();
    server->maps[static_cast<size_t>(c.mapIndex)] = maps.source->maps[static_cast<size_t>(c.mapIndex)];
    server->combatRig = maps.source->combatRig;
    net::Room& room = baresrv::OpenRoom(*server, 0, false, 0, 1, static_cast<uint8_t>(c.mapIndex));
    room.host = stillplayer::kPlayer;
    baresrv::Occupy(*server, stillplayer::kPlayer, 0, 0);
    server->tick = c.tick;
    server->AddBot(stillplayer::kPlayer, true);
    server->slots[1].primaryWeapon = c.row;
    server->slots[1].secondaryWeapon = c.row;
    server->StartMatch(stillplayer::kPlayer);
    net::ClientSlot& player = server->slots[stillplayer::kPlayer];
    player.state.position = c.spot;
    player.state.velocity = glm::vec3(0.0f);
    player.state.maxHealth = 5000;
    const float reach = net::Bot::PreferredRange(c.row).maximum;
    const double start = server->now;
    double now = start;
    for (int t = 0; t < static_cast<int>(seconds * 64.0) && approach.inReach < 0.0; ++t) {
        now += 1.0 / 64.0;
        player.lastHeard = now;
        player.state.health = player.state.maxHealth;  // never killed: his place stays
        server->Update(now);
        for (const net::BotTarget& target : server->botTargets[1]) {
            if (target.id == stillplayer::kPlayer && target.visible) {
                approach.firstSeen = approach.firstSeen < 0.0 ? now - start : approach.firstSeen;
                if (target.distance <= reach) {
                    approach.inReach = now - start;
                }
            }
        }
    }
    return approach;
}

// A still player on MESA at two points a slope's height above the ground the bots come over, seen
// from far off, and one bot of a row that reaches only nearer (the M4, the shotgun and the laser at
// the first point, the SMG at the second), added at six ticks: the bot comes within its reach of him,
// with him in sight, within a bound after it first saw him.
TEST(ServerBotsChaseTest, ABotThatSeesAPlayerItCannotWalkStraightToComesToHimOverTheGraph)
{
    constexpr double kRunSeconds = 120.0;
    constexpr double kAfterSight = 60.0;
    ASSERT_TRUE(stillplayer::SharedMaps().rig);
    struct Point {
        glm::vec3 at;
        std::vector<uint8_t> rows;
    };
    const Point points[] = {
        {glm::vec3(-59.25f, 1.60f, 51.75f), {kWeaponM4, kWeaponShotgun, kWeaponLaser}},
        {glm::vec3(-62.25f, 3.92f, -60.75f), {kWeaponSmg}},
    };
    double longest = 0.0;
    for (const Point& point : points) {
        for (const uint8_t row : point.rows) {
            for (uint32_t tick = 11; tick <= 66; tick += 11) {
                testing::internal::CaptureStdout();
                const Approach approach = PlayApproach({1, point.at, row, 1, tick}, kRunSeconds);
                testing::internal::GetCapturedStdout();
                const double reached = approach.inReach < 0.0 ? kRunSeconds : approach.inReach;
                const double afterSight = reached - approach.firstSeen;
                EXPECT_TRUE(approach.firstSeen >= 0.0 && approach.inReach >= 0.0 && afterSight <= kAfterSight)
                    << "(" << point.at.x << ", " << point.at.y << ", " << point.at.z << ") row " << int(row)
                    << ", added at tick " << tick << ": first seen at " << approach.firstSeen
                    << " s, in sight within reach at " << approach.inReach << " s";
                longest = std::max(longest, afterSight);
            }
        }
    }
    std::printf("[ bots ] in sight within reach at the latest %.1f s after he was first seen\n", longest);
}

// A platform 3 m high, its edge along z = 20, over a floor; the bot stands 1 m from the edge with a
// player too near in front of it, toward the platform's middle: backing away from him to its
// weapon's distance would take it off the edge. It stands instead (and fires), at every seed.
TEST(ServerBotsChaseTest, ABotBackingAwayFromAPlayerTooNearKeepsToTheLedgeItStandsOn)
{
    std::vector<Triangle> triangles;
    const auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        triangles.push_back({{a, b, c}});
        triangles.push_back({{a, c, d}});
    };
    quad({0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0});    // the floor, facing up
    quad({0, 3, 0}, {0, 3, 20}, {40, 3, 20}, {40, 3, 0});    // the platform's top
    quad({0, 0, 20}, {40, 0, 20}, {40, 3, 20}, {0, 3, 20});  // its edge's wall, facing +z
    for (uint32_t tick = 11; tick <= 66; tick += 11) {
        SCOPED_TRACE(testing::Message() << "added at tick " << tick);
        auto server = baresrv::MakeBareServer(3);
        net::ServerMap& map = server->maps[0];
        ASSERT_TRUE(map.world.SetTriangles(std::vector<Triangle>(triangles)));
        map.geometry.Clear();
        map.geometry.spawns = {SpawnPoint{}};
        map.sideSpawnSpots = {};
        map.spawnSpotOrders = 0;
        map.spawnSpotsFrom.clear();
        map.loaded = true;
        map.nav.Build(map.world, server->tuning, {});
        ASSERT_GT(map.nav.nodeCount, 0);
        ASSERT_TRUE(net::Server::LoadCombatRig(server->combatRig, server->tuning));
        net::Room& room = baresrv::OpenRoom(*server, 0, false, 0, 100, 0);
        room.host = stillplayer::kPlayer;
        baresrv::Occupy(*server, stillplayer::kPlayer, 0, 0);
        server->tick = tick;
        testing::internal::CaptureStdout();
        server->AddBot(stillplayer::kPlayer, true);
        net::ClientSlot& bot = server->slots[1];
        bot.primaryWeapon = kWeaponShotgun;
        bot.secondaryWeapon = kWeaponShotgun;
        bot.power = kPowerInvisible;  // only below 45 health
        server->StartMatch(stillplayer::kPlayer);
        net::ClientSlot& player = server->slots[stillplayer::kPlayer];
        player.state.maxHealth = 5000;
        bot.state.position = glm::vec3(20.0f, 3.0f, 19.0f);
        bot.state.velocity = glm::vec3(0.0f);
        float lowest = bot.state.position.y;
        double now = server->now;
        for (int t = 0; t < 10 * 64; ++t) {
            now += 1.0 / 64.0;
            player.lastHeard = now;
            player.state.position = glm::vec3(20.0f, 3.0f, 17.5f);
            player.state.velocity = glm::vec3(0.0f);
            player.state.health = player.state.maxHealth;
            server->Update(now);
            lowest = std::min(lowest, bot.state.position.y);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_GT(bot.state.shotsFired, 0u);
        EXPECT_GT(lowest, 2.5f) << "the bot came down to " << lowest << " m";
    }
}

}  // namespace
