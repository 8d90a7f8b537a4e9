// Death drops on the server: each lies untouchable for its first moments, then the nearest live
// player of the room takes it and everyone there hears who did; a stopped room keeps none.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/server.h"
#include "net/world_messages.h"
#include "server_rules_rig.h"

namespace dropstest {

using rulesrig::Rig;

constexpr float kTickSeconds = 1.0f / 64.0f;

// Three drops rolled at slot 0's feet, then laid at rest at his centre so that none rolls away.
Rig& DropAtSlotZero(Rig& rig)
{
    rig.server->tuning.match.drops.minCount = 3;
    rig.server->tuning.match.drops.maxCount = 3;
    rig.server->DropOnDeath(0, rig.Slot(0).state.position);
    for (DeathDrop& drop : rig.server->roomDrops[0].items) {
        drop.position = rig.Slot(0).state.position + glm::vec3(0.0f, 0.9f, 0.0f);
        drop.velocity = glm::vec3(0.0f);
        drop.resting = 1;
    }
    return rig;
}

TEST(ServerDrops, ALivePlayerTakesDropsOnceTheyMayBePickedUp)
{
    Rig rig(0, 3, {0, 1});
    rig.Slot(1).state.position = glm::vec3(40.0f, 0.0f, 40.0f);
    DropAtSlotZero(rig);
    const auto spawned = rig.inboxes[1]->All<net::DropSpawnedMessage>();
    ASSERT_EQ(spawned.size(), 1u);
    ASSERT_EQ(spawned[0].drops.size(), 3u);

    rig.server->StepDrops(0.3f);  // younger than the pickup age
    EXPECT_TRUE(rig.inboxes[1]->All<net::DropTakenMessage>().empty());
    rig.server->StepDrops(0.1f);
    for (const auto& inbox : rig.inboxes) {
        const auto taken = inbox->All<net::DropTakenMessage>();
        ASSERT_EQ(taken.size(), 3u);
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].slot, 0);
            EXPECT_EQ(taken[i].dropId, spawned[0].drops[i].id);
        }
    }
    // Taken drops float up briefly and are gone.
    for (int i = 0; i < 20; ++i) rig.server->StepDrops(kTickSeconds);
    EXPECT_TRUE(rig.server->roomDrops[0].items.empty());
}

TEST(ServerDrops, TheDeadTakeNothingAndAStoppedRoomKeepsNoDrops)
{
    Rig rig(0, 3, {0, 1});
    rig.Slot(1).state.position = glm::vec3(40.0f, 0.0f, 40.0f);
    DropAtSlotZero(rig);
    rig.Slot(0).state.health = 0;
    rig.server->StepDrops(0.5f);
    EXPECT_TRUE(rig.inboxes[0]->All<net::DropTakenMessage>().empty());
    EXPECT_EQ(rig.server->roomDrops[0].items.size(), 3u);

    rig.RoomZero().started = 0;
    rig.server->StepDrops(kTickSeconds);
    EXPECT_TRUE(rig.server->roomDrops[0].items.empty());
}

TEST(ServerDrops, EveryDeathRollsFromTheNextSeed)
{
    Rig rig(0, 3, {0});
    const uint32_t first = rig.server->dropSequence;
    EXPECT_EQ(first, 0x9E3779B9u);
    testing::internal::CaptureStdout();
    rig.server->tuning.match.drops.minCount = 0;
    rig.server->tuning.match.drops.maxCount = 0;
    rig.server->DropOnDeath(0, glm::vec3(0.0f));
    rig.server->DropOnDeath(-1, glm::vec3(0.0f));  // no such room: nothing, not even a seed
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[server] room 1: death drop rolled nothing\n");
    EXPECT_EQ(rig.server->dropSequence, first + 1);
}

// The counts of consecutive deaths, from the server's own sequence of seeds, fall as the drop table
// gives: every count from the least to the most, each as often as the others, and each no more
// likely after one count than after another. Each tally may stray six standard deviations from
// what it expects, which a fair roll exceeds about once in five hundred million; the sequence is
// fixed, so the outcome is too.
TEST(ServerDrops, ConsecutiveDeathsRollEveryCountAtItsOdds)
{
    Rig rig(0, 3, {0});
    const tune::DropTuning& table = rig.server->tuning.match.drops;
    ASSERT_LT(table.minCount, table.maxCount);
    const int span = table.maxCount - table.minCount + 1;
    constexpr int kDeaths = 2000;

    std::vector<int> counts;
    testing::internal::CaptureStdout();
    for (int death = 0; death < kDeaths; ++death) {
        rig.server->roomDrops[0].items.clear();
        rig.server->DropOnDeath(0, glm::vec3(0.0f));
        counts.push_back(static_cast<int>(rig.server->roomDrops[0].items.size()));
    }
    testing::internal::GetCapturedStdout();

    std::map<int, int> singles;
    std::map<std::pair<int, int>, int> pairs;
    for (size_t i = 0; i < counts.size(); ++i) {
        singles[counts[i]] += 1;
        if (i > 0) {
            pairs[{counts[i - 1], counts[i]}] += 1;
        }
    }
    const auto expectNearOdds = [](int tally, int trials, double odds, const std::string& what) {
        const double expected = trials * odds;
        const double tolerance = 6.0 * std::sqrt(trials * odds * (1.0 - odds));
        EXPECT_NEAR(tally, expected, tolerance) << what;
    };
    for (int count = table.minCount; count <= table.maxCount; ++count) {
        expectNearOdds(singles[count], kDeaths, 1.0 / span, "deaths dropping " + std::to_string(count));
        for (int next = table.minCount; next <= table.maxCount; ++next) {
            expectNearOdds(pairs[{count, next}], kDeaths - 1, 1.0 / (span * span),
                           "a death dropping " + std::to_string(count) + " followed by one dropping " +
                               std::to_string(next));
        }
    }
    EXPECT_EQ(singles.size(), static_cast<size_t>(span));  // nothing outside the table
}

}  // namespace dropstest
