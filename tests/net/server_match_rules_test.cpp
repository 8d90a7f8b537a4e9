// Kills and what follows them, as the players receive it: rewards, assists and bounties, lives,
// the death drop, the kill line and the win; and who counts as an ally.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/match_options.h"
#include "net/chat_messages.h"
#include "net/economy_messages.h"
#include "net/server.h"
#include "net/world_messages.h"
#include "server_rules_rig.h"

namespace matchrulestest {

using rulesrig::Rig;

// Team values as the Rig's team list takes them; the win checks compare winningSide with them
// directly, so a side is named by its team value.
constexpr uint8_t kRed = 0;
constexpr uint8_t kBlue = 1;

TEST(ServerMatchRules, AKillRewardsTheKillerAndTheAssistersAndDropsAndIsAnnounced)
{
    // Killer 0 (also holding credit: kill reward only), assisters 2 and 3, a stale credit of 4.
    Rig rig(0, 3, {kRed, kBlue, kRed, kRed, kRed});
    // With minCount and maxCount both 2 the drop roll has one outcome, so exactly 2 coins can be
    // expected in the log, in each inbox and in roomDrops.
    rig.server->tuning.match.drops.minCount = 2;
    rig.server->tuning.match.drops.maxCount = 2;
    const double now = 20.0;
    // The bounty is paid on top of the killer's reward (300 + 40 = 340 below), and the victim's
    // own bounty is then reset to 0.
    rig.Slot(1).bounty = 40;
    // Credits are aged against now = 20: slot 0 at 1 s, slot 2 at 8 s, slot 3 at 0.5 s and slot 4
    // at 8.5 s; the expected points show that 8 s still earns an assist and 8.5 s does not.
    rig.server->RecordDamageCredit(1, 0, now - 1.0);
    rig.server->RecordDamageCredit(1, 2, now - 8.0);
    rig.server->RecordDamageCredit(1, 3, now - 0.5);
    rig.server->RecordDamageCredit(1, 4, now - 8.5);
    // Called before the kill so the inbox counts below cover the kill alone.
    rig.ClearAll();

    testing::internal::CaptureStdout();
    rig.server->KillPlayer(1, now, 0);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("[server] room 1: dropped 2 iron coin(s)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[server] player 0 killed player 1 (BLUE, 2 lives left)\n"), std::string::npos) << out;
    const net::ClientSlot& victim = rig.Slot(1);
    EXPECT_EQ(victim.state.health, 0);
    EXPECT_EQ(victim.state.lives, 2);
    EXPECT_EQ(victim.deaths, 1);
    EXPECT_EQ(victim.bounty, 0u);
    EXPECT_EQ(victim.state.respawnTicks, 192);  // 3 s at 64 Hz
    EXPECT_EQ(rig.Slot(0).kills, 1);
    // Every credit entry is emptied (attacker -1) once the kill is paid, so damage after the
    // respawn starts a fresh tally.
    for (const net::DamageCredit& credit : victim.damageCredits) EXPECT_EQ(credit.attacker, -1);

    // slot, points after the kill: 300 + the bounty; 150 shared by two; nothing for stale damage.
    const std::vector<std::pair<int, uint32_t>> points = {{0, 340}, {1, 0}, {2, 75}, {3, 75}, {4, 0}};
    for (const auto& [slot, expected] : points) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(rig.Slot(slot).points, expected);
        EXPECT_EQ(rig.Slot(slot).pointsEarned, expected);
        const auto economy = rig.inboxes[static_cast<size_t>(slot)]->All<net::EconomyMessage>();
        // Slot 4, whose damage was stale, gets no economy message at all, while the victim gets
        // one even though his points are 0.
        EXPECT_EQ(economy.size(), slot == 4 ? 0u : 1u);
        if (!economy.empty()) {
            EXPECT_EQ(economy.back().metal, expected);
        }
        const auto kills = rig.inboxes[static_cast<size_t>(slot)]->All<net::KillEventMessage>();
        // Every player in the room, the victim and the stale attacker included, receives the kill
        // event and the drop message exactly once.
        ASSERT_EQ(kills.size(), 1u);
        EXPECT_EQ(kills[0].victim, 1);
        const auto drops = rig.inboxes[static_cast<size_t>(slot)]->All<net::DropSpawnedMessage>();
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].drops.size(), 2u);
    }
    EXPECT_EQ(rig.server->roomDrops[0].items.size(), 2u);

    // A dead player cannot die again.
    rig.server->KillPlayer(1, now, 2);
    // Deaths stay 1 and slot 2 gets no kill: a player already at health 0 is not killed again.
    EXPECT_EQ(rig.Slot(1).deaths, 1);
    EXPECT_EQ(rig.Slot(2).kills, 0);
}

TEST(ServerMatchRules, ThreeAssistersShareByIntegerDivisionAtTheRoomRate)
{
    struct Case {
        uint16_t ratePercent;
        uint32_t share;
    };
    // The pool of 150 at 100% split three ways is 50 each; at 50% each gets 25; at 0% nothing.
    for (const Case& c : {Case{100, 50}, Case{50, 25}, Case{0, 0}}) {
        SCOPED_TRACE(c.ratePercent);
        Rig rig(0, 3, {kRed, kBlue, kRed, kRed, kRed});
        rig.RoomZero().settings.metalRatePercent = c.ratePercent;
        for (int assister = 2; assister <= 4; ++assister) rig.server->RecordDamageCredit(1, assister, 5.0);
        rig.server->KillPlayer(1, 6.0, 0);
        for (int assister = 2; assister <= 4; ++assister) EXPECT_EQ(rig.Slot(assister).points, c.share);
    }
}

TEST(ServerMatchRules, CreditGoesOnlyToEnemiesAndTheOldestEntryMakesRoom)
{
    Rig rig(0, 3, {kRed, kBlue, kRed});
    rig.server->RecordDamageCredit(0, 2, 1.0);  // an ally
    rig.server->RecordDamageCredit(0, 0, 1.0);  // himself
    rig.server->RecordDamageCredit(0, 9, 1.0);  // no such slot
    // None of the three takes an entry: an ally, the victim himself and an out-of-range slot are
    // all refused.
    for (const net::DamageCredit& credit : rig.Slot(0).damageCredits) EXPECT_EQ(credit.attacker, -1);

    net::ClientSlot& victim = rig.Slot(0);
    for (int i = 0; i < net::kDamageCreditCount; ++i) {
        // Fills every entry with distinct attackers 100, 101 and so on at times 10, 11 and so on,
        // so a new attacker must evict one.
        victim.damageCredits[static_cast<size_t>(i)] = {100 + i, 10.0 + i};
    }
    victim.damageCredits[3].time = 2.0;  // the oldest
    rig.server->RecordDamageCredit(0, 1, 30.0);
    // Attacker 1 takes the entry with the smallest time, index 3, not the first or the last.
    EXPECT_EQ(victim.damageCredits[3].attacker, 1);
    EXPECT_EQ(victim.damageCredits[3].time, 30.0);
    rig.server->RecordDamageCredit(0, 1, 31.0);  // the same attacker refreshes his entry
    EXPECT_EQ(victim.damageCredits[3].time, 31.0);
    // Entry 0 is untouched, so the refresh did not evict a second entry.
    EXPECT_EQ(victim.damageCredits[0].attacker, 100);
}

TEST(ServerMatchRules, LivesFallOnlyWhereTheRoomCountsThem)
{
    struct Case {
        uint8_t mode;
        uint8_t livesSetting;
        uint8_t livesBefore;
        uint8_t livesAfter;
    };
    // Cases: 3 lives fall to 2; 0 stays 0 rather than wrapping the uint8_t; a lives setting of 100
    // in mode 0, and mode 1 with setting 3, both leave the count at 4.
    for (const Case& c : {Case{0, 3, 3, 2}, Case{0, 3, 0, 0}, Case{0, 100, 4, 4}, Case{1, 3, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.livesSetting));
        Rig rig(c.mode, c.livesSetting, {kRed, kBlue, kBlue});
        rig.Slot(0).state.lives = c.livesBefore;
        testing::internal::CaptureStdout();
        // Killer -1 is a death with nobody credited: deaths rise but no kill line is printed.
        rig.server->KillPlayer(0, 3.0, -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rig.Slot(0).state.lives, c.livesAfter);
        EXPECT_EQ(rig.Slot(0).deaths, 1);
        EXPECT_EQ(out.find("killed"), std::string::npos) << "no kill line without a killer";
    }
}

// The kill line of a room whose lives are unlimited says so, not "0 lives left": players there
// carry no count at all. One life left is "1 life left".
TEST(ServerMatchRules, TheKillLineSaysTheLivesLeftOrThatTheyAreUnlimited)
{
    struct Case {
        uint8_t mode;
        uint8_t livesSetting;
        uint8_t livesBefore;
        const char* line;
    };
    // Lives of 3, 2 and 1 before the kill give 2, 1 and 0 left, with the singular only for 1;
    // setting 100 in mode 0 and setting 3 in mode 1 print unlimited instead.
    for (const Case& c : {Case{0, 100, 0, "[server] player 1 killed player 0 (RED, unlimited lives)\n"},
                          Case{1, 3, 0, "[server] player 1 killed player 0 (RED, unlimited lives)\n"},
                          Case{0, 3, 3, "[server] player 1 killed player 0 (RED, 2 lives left)\n"},
                          Case{0, 3, 2, "[server] player 1 killed player 0 (RED, 1 life left)\n"},
                          Case{0, 3, 1, "[server] player 1 killed player 0 (RED, 0 lives left)\n"}}) {
        SCOPED_TRACE(c.line);
        Rig rig(c.mode, c.livesSetting, {kRed, kBlue, kBlue});
        rig.Slot(0).state.lives = c.livesBefore;
        testing::internal::CaptureStdout();
        rig.server->KillPlayer(0, 3.0, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // In the unlimited rooms the phrase "lives left" must not appear at all, not even with 0.
        if (LivesUnlimited(c.mode, c.livesSetting)) {
            EXPECT_EQ(out.find("lives left"), std::string::npos) << out;
        }
    }
}

TEST(ServerMatchRules, AWipedTeamLosesAndTheRoomReturnsToItsLobbyAfterTheDelay)
{
    // One life each: a single kill takes a player out for good, so killing both blues leaves red
    // the only side standing.
    Rig rig(0, 1, {kRed, kBlue, kBlue});
    testing::internal::CaptureStdout();
    rig.server->KillPlayer(1, 10.0, 0);  // one blue left standing
    // Blue still has a member standing after the first kill, so no winner yet.
    EXPECT_EQ(rig.RoomZero().winningSide, net::kSideNone);
    rig.server->KillPlayer(2, 11.0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[server] room 1: RED wins\n"), std::string::npos) << out;
    EXPECT_EQ(rig.RoomZero().winningSide, kRed);
    EXPECT_EQ(rig.RoomZero().wonAt, 11.0);

    // Half a second before the post-match delay ends the room is still started; at exactly wonAt
    // plus the delay the tick returns it to its lobby.
    rig.server->now = 11.0 + rig.server->tuning.match.postMatchDelay - 0.5;
    rig.server->SimulateTick();
    EXPECT_EQ(rig.RoomZero().started, 1);
    rig.server->now = 11.0 + rig.server->tuning.match.postMatchDelay;
    rig.server->SimulateTick();
    EXPECT_EQ(rig.RoomZero().started, 0);
}

// A player who has left the level falls only as far as the map's kill height: there he dies as
// anyone dies, except that nobody is credited (neither a kill nor an assist) and his body rolls no
// drop, as it would fall out of the level at once. The match goes on to its winner.
TEST(ServerMatchRules, APlayerBelowTheKillHeightDiesCreditingNobodyAndTheMatchEnds)
{
    Rig rig(0, 1, {kRed, kBlue, kBlue});
    // Gives the room a generated map, so the faller has real geometry, bounds and a kill height to
    // fall to.
    ASSERT_TRUE(baresrv::UseGeneratedMap(*rig.server, 0));
    for (int slot = 0; slot < 3; ++slot) {
        rig.server->SpawnPlayer(slot);  // onto the map's own spawn points
    }
    const net::ServerMap& map = rig.server->maps[0];
    // The kill height lies below the level's lowest point, so only a player who has left the level
    // can reach it.
    ASSERT_LT(map.floorHeight, map.geometry.bounds.min.y);
    // Red kills one blue first, so red has one kill and some points to compare with after the
    // fall.
    rig.server->KillPlayer(2, rig.server->now, 0);  // one blue left standing
    ASSERT_EQ(rig.RoomZero().winningSide, net::kSideNone);
    const uint32_t redPoints = rig.Slot(0).points;
    ASSERT_GT(redPoints, 0u);
    // A fresh credit from red on the faller: had the fall paid an assist, red's points would rise
    // above redPoints.
    rig.server->RecordDamageCredit(1, 0, rig.server->now);
    rig.server->roomDrops[0].items.clear();  // what the first kill dropped
    rig.ClearAll();

    // Off the edge of the level, with nothing under him.
    const Aabb& bounds = map.geometry.bounds;
    net::ClientSlot& faller = rig.Slot(1);
    // Placed 10 units beyond the level's max x and z corner at its lowest height: outside the
    // bounds, with nothing to land on.
    faller.state.position = glm::vec3(bounds.max.x + 10.0f, bounds.min.y, bounds.max.z + 10.0f);
    // Cleared so spawn protection cannot keep him alive as he passes the kill height.
    faller.state.spawnProtectionTicks = 0;
    testing::internal::CaptureStdout();
    float lowest = faller.state.position.y;
    // At most a minute of 64 Hz ticks; the loop stops on the tick his health reaches 0.
    for (int t = 0; t < 64 * 60 && faller.state.health > 0; ++t) {
        lowest = std::min(lowest, faller.state.position.y);
        rig.server->now += 1.0 / 64.0;
        rig.server->SimulateTick();
    }
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(faller.state.health, 0);
    // Allows 2 units below the kill height for the last tick's fall before the check catches him.
    EXPECT_GE(lowest, map.floorHeight - 2.0f) << "he dies as he passes the kill height";
    EXPECT_EQ(faller.deaths, 1);
    // The room allows one life, so the fall takes his last and the line reads 0 lives left.
    EXPECT_EQ(faller.state.lives, 0);
    EXPECT_EQ(faller.state.respawnTicks, 192);
    EXPECT_NE(out.find("[server] player 1 fell out of the level (BLUE, 0 lives left)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("killed"), std::string::npos) << out;
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
    // Red keeps only his first kill and its points: the fall credited him nothing.
    EXPECT_EQ(rig.Slot(0).kills, 1);
    EXPECT_EQ(rig.Slot(0).points, redPoints);
    EXPECT_TRUE(rig.server->roomDrops[0].items.empty());
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const auto kills = rig.inboxes[static_cast<size_t>(slot)]->All<net::KillEventMessage>();
        ASSERT_EQ(kills.size(), 1u);
        EXPECT_EQ(kills[0].victim, 1);
        EXPECT_TRUE(rig.inboxes[static_cast<size_t>(slot)]->All<net::DropSpawnedMessage>().empty());
    }
    EXPECT_NE(out.find("[server] room 1: RED wins\n"), std::string::npos) << out;
    EXPECT_EQ(rig.RoomZero().winningSide, kRed);
}

TEST(ServerMatchRules, NoWinnerWhenBothTeamsFallTogetherOrWhereLivesAreUnlimited)
{
    {
        Rig rig(0, 1, {kRed, kBlue});
        // Blue is already dead, out of lives and waiting to respawn when red dies too, so no side
        // is left and no winner is named.
        rig.Slot(1).state.lives = 0;
        rig.Slot(1).state.health = 0;
        rig.Slot(1).state.respawnTicks = 1;  // out of lives, waiting
        rig.server->KillPlayer(0, 4.0, -1);
        EXPECT_EQ(rig.RoomZero().winningSide, net::kSideNone);
    }
    {
        // A lives setting of 100 is unlimited in mode 0, so a kill can never wipe out a side.
        Rig rig(0, 100, {kRed, kBlue});
        rig.server->KillPlayer(0, 4.0, 1);
        EXPECT_EQ(rig.RoomZero().winningSide, net::kSideNone);
    }
    // A room with no blue member counts 0 of that team.
    EXPECT_EQ(Rig(0, 1, {kRed}).server->CountTeamMembers(0, kBlue), 0);
}

TEST(ServerMatchRules, InAFreeForAllRoomNobodyIsAnAlly)
{
    struct Case {
        uint8_t mode;
        bool allies;
    };
    // Modes 0 and 7 have teams; mode 1 has none, so two red players are allies only outside it.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{7, true}}) {
        SCOPED_TRACE(int(c.mode));
        Rig rig(c.mode, 3, {kRed, kRed});
        rig.Slot(0).state.team = kRed;
        rig.Slot(1).state.team = kRed;
        EXPECT_EQ(rig.server->SameTeam(0, 1), c.allies);
        // In each mode a player is his own ally and his own deployables are friendly; slot 9,
        // which holds no player, is not friendly.
        EXPECT_TRUE(rig.server->SameTeam(0, 0));
        EXPECT_EQ(rig.server->IsFriendlyDeployable(0, 1, kRed, 0), c.allies);
        EXPECT_TRUE(rig.server->IsFriendlyDeployable(0, 0, kRed, 0));
        EXPECT_FALSE(rig.server->IsFriendlyDeployable(0, 9, kRed, 0));
        EXPECT_EQ(rig.server->HasTeams(0), c.allies);
    }
}

TEST(ServerMatchRules, DamageScaleAndRewardsFollowTheRoomSettings)
{
    Rig rig(0, 3, {kRed});
    rig.RoomZero().settings.damagePercent = 50;
    // Half damage gives a scale of 0.5; slot 5, which holds nobody, gets the neutral 1.0.
    EXPECT_FLOAT_EQ(rig.server->DamageScale(0), 0.5f);
    EXPECT_EQ(rig.server->DamageScale(5), 1.0f);  // a free slot
    rig.RoomZero().settings.metalRatePercent = 1;
    // A reward of 10 at 1% is 0.1, raised to the least reward of 1; a base of 0 stays 0.
    EXPECT_EQ(rig.server->ScaledReward(0, 10), 1);  // 0.1 rounds up to the least reward
    EXPECT_EQ(rig.server->ScaledReward(0, 0), 0);
    rig.RoomZero().settings.metalOn = 0;
    // With metal turned off for the room every reward is 0, whatever the rate.
    EXPECT_EQ(rig.server->ScaledReward(0, 300), 0);
}

TEST(ServerMatchRules, ARoomNoticeReachesEveryHumanOfTheRoomAsAServerText)
{
    Rig rig(0, 3, {kRed, kBlue, kRed});
    // Slot 2 is taken out of the room, so it must receive no line.
    rig.Slot(2).room = -1;
    rig.server->SendRoomNotice(0, std::string(120, 'x'));
    for (int slot = 0; slot < 3; ++slot) {
        const auto lines = rig.inboxes[static_cast<size_t>(slot)]->All<net::ChatLineMessage>();
        ASSERT_EQ(lines.size(), slot == 2 ? 0u : 1u);
        if (slot != 2) {
            EXPECT_TRUE(lines[0].fromServer);
            EXPECT_EQ(lines[0].sender, slot);
            // The 120-character notice arrives cut to 96 characters, and each line names the
            // receiving slot as its sender.
            EXPECT_EQ(lines[0].text.size(), 96u);
        }
    }
}

}  // namespace matchrulestest
