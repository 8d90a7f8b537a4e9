// Bots shoot only along lines that reach their target: a player standing still where they can see
// him, on a walkway above them or on the floor, is hit, and no bot empties its magazines into the
// ledge under his feet. Driven on the bare server's tick, in server time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <vector>

#include "bots_at_still_player.h"

namespace {

// Server time the bots have to find and hit him on the walkway: they come from their base.
constexpr double kHitWithin = 60.0;
// Anywhere on both maps: within two minutes, as far as the bots may have to come.
constexpr double kRunSeconds = 120.0;
constexpr uint32_t kIntoLevelAtMost = 3;

// Every case is hit within `seconds` of the start, and within `afterSight` of a bot's first sight of
// him; he is seen in every case; and before the first hit no bot spends more than a few rounds into
// the level (a round fired as he steps into a line the bot judged a tick before may still be).
void ExpectHitWithin(const std::vector<stillplayer::Case>& cases, double seconds, double afterSight,
                     const stillplayer::LoadedMaps& maps = stillplayer::SharedMaps())
{
    ASSERT_TRUE(maps.rig);
    double longest = 0.0;
    double longestAfterSight = 0.0;
    uint32_t mostShots = 0;
    uint32_t mostIntoLevel = 0;
    for (const stillplayer::Case& c : cases) {
        testing::internal::CaptureStdout();
        const stillplayer::Outcome outcome = stillplayer::Play(maps, c, seconds, true);
        testing::internal::GetCapturedStdout();
        const double hit = outcome.firstHit < 0.0 ? seconds : outcome.firstHit;
        EXPECT_TRUE(outcome.firstSeen >= 0.0 && outcome.firstHit >= 0.0 && hit - outcome.firstSeen <= afterSight)
            << "map " << c.mapIndex << " (" << c.spot.x << ", " << c.spot.y << ", " << c.spot.z << ") row "
            << int(c.row) << ", " << c.bots << " bots added at tick " << c.tick << ": first seen at "
            << outcome.firstSeen << " s, first hit at " << outcome.firstHit << " s (of " << seconds << "), "
            << outcome.shotsBeforeHit << " rounds fired before, " << outcome.seenSeconds
            << " bot-seconds of sight, skill " << int(c.skill) << (c.crouching ? ", crouching" : "")
            << (c.placeBots ? ", bots from z " : "") << (c.placeBots ? c.botsAt.z : 0.0f);
        EXPECT_LE(outcome.intoLevelBeforeHit, kIntoLevelAtMost)
            << "map " << c.mapIndex << " (" << c.spot.x << ", " << c.spot.y << ", " << c.spot.z << ") row "
            << int(c.row) << ", " << c.bots << " bots added at tick " << c.tick << ": "
            << outcome.intoLevelBeforeHit << " of " << outcome.shotsBeforeHit << " rounds into the level";
        mostIntoLevel = std::max(mostIntoLevel, outcome.intoLevelBeforeHit);
        longest = std::max(longest, hit);
        longestAfterSight = std::max(longestAfterSight, hit - std::max(outcome.firstSeen, 0.0));
        mostShots = std::max(mostShots, outcome.shotsBeforeHit);
    }
    std::printf("[ bots ] first hit at the latest after %.1f s, %.1f s after he was first seen; %u rounds before "
                "it at the most, %u of them into the level\n",
                longest, longestAfterSight, mostShots, mostIntoLevel);
}

// A player on SUBLEVEL's walkway, 3.6 m above the hall, in plain sight of bots below: their shots
// leave from the view point behind their shoulder, whose line to his middle meets the ledge first.
// Bots whose weapon reaches only a few metres (the flamer, the shotgun) cannot reach him from under
// the walkway at all and have to come up to it.
TEST(ServerBotsAimTest, BotsBelowAWalkwayHitAStillPlayerOnIt)
{
    struct Walkway {
        glm::vec3 spot;
        std::vector<uint8_t> rows;
    };
    const Walkway walkways[] = {
        {glm::vec3(11.75f, 3.60f, -14.25f), {kWeaponM4, kWeaponLaser, kWeaponFlamer}},
        {glm::vec3(11.75f, 3.60f, 3.75f), {kWeaponM4, kWeaponLaser, kWeaponFlamer}},
        {glm::vec3(14.75f, 3.60f, -0.75f), {kWeaponShotgun}},
    };
    std::vector<stillplayer::Case> cases;
    for (const Walkway& walkway : walkways) {
        for (const uint8_t row : walkway.rows) {
            for (const int bots : {1, 2}) {
                for (const uint32_t tick : {11u, 22u, 33u}) {
                    cases.push_back({0, walkway.spot, row, bots, tick});
                }
            }
        }
    }
    ExpectHitWithin(cases, kHitWithin, kHitWithin);
}

// A player standing still on both maps, at points above the floor beside them (walkways, ledges,
// mesa tops) and on level ground, against one or two bots of each automatic row whose shots are
// traced from the view point (M4, laser, LMG, SMG) and the flamer, whose flames reach a few metres:
// he is seen and hit within the bound. Two points of each kind a map, the bots' number and seeds
// turning with the cases.
TEST(ServerBotsAimTest, BotsHitAStillPlayerAboveThemOrLevelWithThemOnBothMaps)
{
    const uint8_t rows[] = {kWeaponM4, kWeaponLaser, kWeaponFlamer, kWeaponLmg, kWeaponSmg};
    std::vector<stillplayer::Case> cases;
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        const std::vector<stillplayer::Spot> spots =
            stillplayer::StandingPoints(*stillplayer::SharedMaps().source, mapIndex, 2);
        ASSERT_EQ(spots.size(), 4u) << mapIndex;
        for (size_t s = 0; s < spots.size(); ++s) {
            for (size_t r = 0; r < std::size(rows); ++r) {
                const size_t turn = s * std::size(rows) + r;
                cases.push_back({mapIndex, spots[s].at, rows[r], 1 + static_cast<int>(turn % 2),
                                 11u + 11u * static_cast<uint32_t>(turn % 3)});
            }
        }
    }
    ExpectHitWithin(cases, kRunSeconds, kRunSeconds);
}

// A player crouching on MESA at a point that sniper-row bots see from up to 90 m as they come: they
// have clear lines to his knees, his chest and his head, but their lowered aim at that range passes
// under his feet into the ground in front of him. One bot and two, their seeds turning with the
// tick they are added at.
TEST(ServerBotsAimTest, SnipersHitAPlayerCrouchingWhereTheirLoweredAimMeetsTheGroundBeforeHim)
{
    constexpr double kAfterSight = 40.0;
    std::vector<stillplayer::Case> cases;
    for (const int bots : {1, 2}) {
        for (uint32_t tick = 1; tick <= 24; ++tick) {
            stillplayer::Case c{1, glm::vec3(-21.75f, 1.42f, -53.25f), kWeaponSniper, bots, tick};
            c.crouching = true;
            cases.push_back(c);
        }
    }
    ExpectHitWithin(cases, kRunSeconds, kAfterSight);
}

// The greybox's endless floor, far from its blocks, with the bots' and his feet on it; with
// `roofed`, a roof over the player (at (100, 0, 60)), 1.6 m up and reaching 20 m out toward the bots
// (+z): their eyes see his chest under its edge, but from the view point behind and above their
// shoulder only the lower part of him is in a clear line.
stillplayer::LoadedMaps OpenFloor(bool roofed)
{
    stillplayer::LoadedMaps made;
    made.source = baresrv::MakeBareServer(1);
    baresrv::UseGreybox(*made.source, {SpawnPoint{glm::vec3(200.0f, 0.0f, 200.0f), 0.0f, 0},
                                       SpawnPoint{glm::vec3(200.0f, 0.0f, 100.0f), 0.0f, 1}});
    if (roofed) {
        made.source->maps[0].world.AddBox(glm::vec3(100.0f, 1.8f, 69.5f), glm::vec3(10.0f, 0.2f, 10.5f));
    }
    made.rig = stillplayer::SharedMaps().rig;
    made.source->combatRig = stillplayer::SharedMaps().source->combatRig;
    return made;
}

// A RECRUIT sniper on flat open ground, 40 to 120 m from a player standing still: its aim error at
// that range puts its lowered line in the ground in front of him.
TEST(ServerBotsAimTest, ARecruitSniperOnFlatGroundHitsAStillPlayerFarOff)
{
    std::vector<stillplayer::Case> cases;
    for (const float distance : {40.0f, 60.0f, 80.0f, 100.0f, 120.0f}) {
        for (uint32_t tick = 1; tick <= 8; ++tick) {
            stillplayer::Case c{0, glm::vec3(100.0f, 0.0f, 100.0f - distance), kWeaponSniper, 1, tick};
            c.skill = 0;
            c.placeBots = true;
            c.botsAt = glm::vec3(100.0f, 0.0f, 100.0f);
            cases.push_back(c);
        }
    }
    ExpectHitWithin(cases, kRunSeconds, kRunSeconds, OpenFloor(false));
}

// Bots of every skill, with the M4 and the sniper rifle, 30 to 50 m from a player standing under a
// roof that hides his chest from their shots: their aim is taken at the middle of the part of him
// their shots can reach, not at his chest, nor at the middle of what lies between the lowest part
// they reach and the top of his head.
TEST(ServerBotsAimTest, BotsHitAPlayerUnderARoofWhoseChestTheirShotsCannotReach)
{
    std::vector<stillplayer::Case> cases;
    for (const float distance : {30.0f, 40.0f, 50.0f}) {
        for (const uint8_t row : {kWeaponM4, kWeaponSniper}) {
            for (uint8_t skill = 0; skill < 3; ++skill) {
                for (uint32_t tick = 1; tick <= 2; ++tick) {
                    stillplayer::Case c{0, glm::vec3(100.0f, 0.0f, 60.0f), row, 1, tick};
                    c.skill = skill;
                    c.placeBots = true;
                    c.botsAt = glm::vec3(100.0f, 0.0f, 60.0f + distance);
                    cases.push_back(c);
                }
            }
        }
    }
    ExpectHitWithin(cases, kRunSeconds, kRunSeconds, OpenFloor(true));
}

}  // namespace
