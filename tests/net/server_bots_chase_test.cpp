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
#include "net/bot_brain.h"

namespace {

const stillplayer::LoadedMaps& ChaseMaps()
{
    static const stillplayer::LoadedMaps loaded = [] {
        testing::internal::CaptureStdout();
        stillplayer::LoadedMaps made = stillplayer::LoadMaps();
        testing::internal::GetCapturedStdout();
        return made;
    }();
    return loaded;
}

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
    server->maps[static_cast<size_t>(c.mapIndex)] = ChaseMaps().source->maps[static_cast<size_t>(c.mapIndex)];
    server->combatRig = ChaseMaps().source->combatRig;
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
    ASSERT_TRUE(ChaseMaps().rig);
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
                const double afterSight = (approach.inReach < 0.0 ? kRunSeconds : approach.inReach) - approach.firstSeen;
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

}  // namespace
