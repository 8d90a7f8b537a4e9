// Bots shoot only along lines that reach their target: a player standing still where they can see
// him, on a walkway above them or on the floor, is hit, and no bot empties its magazines into the
// ledge under his feet. Driven on the bare server's tick, in server time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bots_at_still_player.h"

namespace {

// Server time the bots have to find and hit him: they come from their base across the map.
constexpr double kHitWithin = 60.0;

const stillplayer::LoadedMaps& Maps()
{
    static const stillplayer::LoadedMaps loaded = [] {
        testing::internal::CaptureStdout();
        stillplayer::LoadedMaps made = stillplayer::LoadMaps();
        testing::internal::GetCapturedStdout();
        return made;
    }();
    return loaded;
}

void ExpectHitWithin(const std::vector<stillplayer::Case>& cases, double seconds)
{
    ASSERT_TRUE(Maps().rig);
    double longest = 0.0;
    uint32_t mostShots = 0;
    for (const stillplayer::Case& c : cases) {
        testing::internal::CaptureStdout();
        const stillplayer::Outcome outcome = stillplayer::Play(Maps(), c, seconds, true);
        testing::internal::GetCapturedStdout();
        EXPECT_GE(outcome.firstHit, 0.0) << "map " << c.mapIndex << " (" << c.spot.x << ", " << c.spot.y << ", "
                                         << c.spot.z << ") row " << int(c.row) << ", " << c.bots
                                         << " bots added at tick " << c.tick << ": not hit in " << seconds
                                         << " s, " << outcome.shots << " rounds fired";
        longest = std::max(longest, outcome.firstHit < 0.0 ? seconds : outcome.firstHit);
        mostShots = std::max(mostShots, outcome.shotsBeforeHit);
    }
    std::printf("[ bots ] first hit at the latest after %.1f s, %u rounds before it at the most\n", longest,
                mostShots);
}

// A player on SUBLEVEL's walkway, 3.6 m above the hall, in plain sight of bots below: their shots
// leave from the view point behind their shoulder, whose line to his middle meets the ledge first.
TEST(ServerBotsAimTest, BotsBelowAWalkwayHitAStillPlayerOnIt)
{
    std::vector<stillplayer::Case> cases;
    for (const glm::vec3 spot : {glm::vec3(11.75f, 3.60f, -14.25f), glm::vec3(11.75f, 3.60f, 3.75f)}) {
        for (const uint8_t row : {uint8_t{kWeaponM4}, uint8_t{kWeaponLaser}}) {
            for (const int bots : {1, 2}) {
                for (const uint32_t tick : {11u, 22u, 33u}) {
                    cases.push_back({0, spot, row, bots, tick});
                }
            }
        }
    }
    ExpectHitWithin(cases, kHitWithin);
}

}  // namespace
