// Deployables on the server: the room's shield and field limits, shield damage, sentry targeting
// and fire, healing pulses with their overheal, and the ids each kind hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/shot_geometry.h"
#include "net/server.h"
#include "net/world_messages.h"
#include "server_bare_setup.h"
#include "server_rules_rig.h"

namespace deployablestest {

using rulesrig::Rig;

// Mode values handed to Rig; the tests only compare how the server behaves under each.
constexpr uint8_t kTeamsMode = 0;
constexpr uint8_t kFreeForAllMode = 1;

// A player standing unprotected at a point of the greybox floor, with full health of 100.
void StandAt(Rig& rig, int slot, const glm::vec3& position, float yaw = 0.0f)
{
    // Velocity and spawn protection are zeroed so the player stays put and takes damage at once.
    // Health starts full at 100, the base of the damage and healing sums below.
    PlayerState& state = rig.Slot(slot).state;
    state.position = position;
    state.velocity = glm::vec3(0.0f);
    state.yaw = yaw;
    state.spawnProtectionTicks = 0;
    state.maxHealth = 100;
    state.health = 100;
}

Sentry& PlaceSentryOf(Rig& rig, int owner, const glm::vec3& position)
{
    // Puts the sentry straight into room 0's list with the owner's current team and yaw 0, so
    // UsePower and its floor check are bypassed. The returned reference points into that list.
    return SpawnSentry(rig.server->roomSentries[0], static_cast<uint32_t>(owner), rig.Slot(owner).state.team,
                       position, 0.0f, rig.server->tuning.sentry);
}

void StepSentriesFor(Rig& rig, float seconds)
{
    // 1/64 is exact in binary, so t adds up without error and two seconds give exactly 128 steps.
    // The server clock moves with each step, so StepSentries sees time pass.
    const float dt = 1.0f / 64.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
        rig.server->now += dt;
        rig.server->StepSentries(dt);
    }
}

TEST(ServerDeployables, TheTwentyFifthShieldIsRefusedAndUsePowerPlacesEachKind)
{
    Rig rig(kTeamsMode, 3, {0, 1});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    rig.Slot(0).state.power = 3;
    // Power 3 selects a shield and is not used up, so 25 calls try 25 shields; the room stops at
    // 24.
    for (int i = 0; i < 25; ++i) {
        rig.server->UsePower(0);
    }
    EXPECT_EQ(rig.server->roomShields[0].items.size(), 24u);
    const Shield& shield = rig.server->roomShields[0].items[0];
    // The player at z = −5 facing yaw 0 looks toward −z, and the shield stands 2 units ahead on
    // the floor, at −7.
    EXPECT_NEAR(shield.position.z, -7.0f, 0.01f);
    EXPECT_NEAR(shield.position.y, 0.0f, 0.01f);
    EXPECT_EQ(shield.team, 0);
    // Slot 1, on the other team, is told of the shields as well.
    ASSERT_FALSE(rig.inboxes[1]->All<net::ShieldStatesMessage>().empty());

    // Power 1 selects a sentry, planted 1.6 units ahead at z = −6.6.
    rig.Slot(0).state.power = 1;
    rig.server->UsePower(0);
    ASSERT_EQ(rig.server->roomSentries[0].items.size(), 1u);
    EXPECT_NEAR(rig.server->roomSentries[0].items[0].position.z, -6.6f, 0.01f);
    EXPECT_NEAR(rig.server->roomSentries[0].items[0].position.y, 0.0f, 0.01f);

    // Power 4 selects a healing field: nine tries leave eight, and each field that is kept is
    // announced once to slot 1.
    rig.Slot(0).state.power = 4;
    for (int i = 0; i < 9; ++i) {
        rig.server->UsePower(0);
    }
    EXPECT_EQ(rig.server->roomHealingFields[0].size(), 8u);
    EXPECT_EQ(rig.inboxes[1]->All<net::HealingFieldMessage>().size(), 8u);

    // Over no floor at all the sentry is not planted.
    rig.server->maps[0].world.hasFloor = false;
    rig.Slot(0).state.power = 1;
    rig.server->UsePower(0);
    EXPECT_EQ(rig.server->roomSentries[0].items.size(), 1u);

    // Outside a room nothing is placed.
    rig.Slot(1).room = -1;
    rig.Slot(1).state.power = 1;
    rig.server->UsePower(1);
    EXPECT_EQ(rig.server->roomSentries[0].items.size(), 1u);
}

TEST(ServerDeployables, ShieldsTakeDamageOnlyFromTheOtherSideAndBreakOnce)
{
    struct Case {
        uint8_t mode;
        int attacker;
        bool hurt;
    };
    // Slot 0 owns the shield; slot 1 is on its side, slot 2 on the other.
    const std::vector<Case> cases = {{kTeamsMode, 0, false}, {kTeamsMode, 1, false}, {kTeamsMode, 2, true},
                                     {kFreeForAllMode, 0, false}, {kFreeForAllMode, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attacker);
        Rig rig(c.mode, 3, {0, 0, 1});
        StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
        rig.server->PutUpShield(0);
        ASSERT_EQ(rig.server->roomShields[0].items.size(), 1u);
        const uint32_t id = rig.server->roomShields[0].items[0].id;
        // BreakShield returns true only for the hit that breaks the shield. 150 − 100 = 50
        // survives the first hit, the second breaks it, a third finds no shield, and room 40 finds
        // none either.
        EXPECT_FALSE(rig.server->BreakShield(0, id, 100, c.attacker));
        EXPECT_EQ(rig.server->roomShields[0].items[0].hitPoints, c.hurt ? 50 : 150);
        EXPECT_EQ(rig.server->BreakShield(0, id, 100, c.attacker), c.hurt);
        EXPECT_FALSE(rig.server->BreakShield(0, id, 100, c.attacker));
        EXPECT_FALSE(rig.server->BreakShield(40, id, 100, c.attacker));
    }
}

TEST(ServerDeployables, RadiusDamageFallsWithDistanceAndSparesTheExemptSide)
{
    Rig rig(kTeamsMode, 3, {0, 1});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    rig.server->PutUpShield(0);
    const Shield& shield = rig.server->roomShields[0].items[0];
    // d is the distance from the blast centre to the nearest point of the shield, which the damage
    // falloff is worked out from.
    const glm::vec3 nearest = ClosestPointOnShield(shield, rig.server->tuning.shield, glm::vec3(0.0f, 1.0f, -1.0f));
    const float d = glm::length(nearest - glm::vec3(0.0f, 1.0f, -1.0f));
    rig.ClearAll();
    rig.server->now += 1.0;
    // Attacker 0 owns the shield, so the blast leaves it at 150.
    rig.server->DamageShieldsInRadius(0, 0, glm::vec3(0.0f, 1.0f, -1.0f), 8.0f, 90.0f, 1);
    EXPECT_EQ(shield.hitPoints, 150);
    rig.server->DamageShieldsInRadius(0, 1, glm::vec3(0.0f, 1.0f, -1.0f), 8.0f, 90.0f, 1);
    // Damage falls linearly from 90 at the centre to 0 at the 8 m radius and is rounded half up.
    // At d = 2: 90 − 22.5 = 67.5, which gives 68.
    const int damage = static_cast<int>(std::trunc(90.0 - d * 90.0 / 8.0 + 0.5));
    EXPECT_EQ(shield.hitPoints, 150 - damage);
    // The owner, slot 0, is told of the one damaging blast; the owner's own blast sent no hit
    // event.
    const auto hits = rig.inboxes[0]->All<net::HitEventMessage>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].attacker, 1);
    EXPECT_EQ(hits[0].victim, 1);
    EXPECT_EQ(hits[0].kind, 1);
    EXPECT_EQ(hits[0].amount, damage);
    EXPECT_EQ(rig.inboxes[0]->All<net::ShieldStatesMessage>().size(), 1u);
}

TEST(ServerDeployables, ASentryFiresOnlyWithLineOfSight)
{
    Rig rig(kTeamsMode, 3, {0, 1});
    StandAt(rig, 0, glm::vec3(-3.0f, 0.0f, -8.0f));
    PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f));
    // Behind the wall that stands at x = 4.
    StandAt(rig, 1, glm::vec3(8.0f, 0.0f, 0.0f));
    StepSentriesFor(rig, 2.0f);
    const Sentry& sentry = rig.server->roomSentries[0].items[0];
    // With the wall in between, the sentry keeps no target, fires nothing and does not turn from
    // yaw 0.
    EXPECT_EQ(sentry.target, -1);
    EXPECT_EQ(sentry.shotCount, 0u);
    EXPECT_FLOAT_EQ(sentry.yaw, 0.0f);
    EXPECT_EQ(rig.Slot(1).state.health, 100);

    // In the open to the sentry's side: it turns, then fires every 60 / 260 s for 6 each.
    StandAt(rig, 1, glm::vec3(6.0f, 0.0f, -6.0f));
    // 60 / 260 s is about 0.23 s a shot, which leaves room for at least two shots in a second
    // after the turn.
    StepSentriesFor(rig, 1.0f);
    EXPECT_EQ(sentry.target, 1);
    EXPECT_GE(sentry.shotCount, 2u);
    // Every shot hits for 6, so the health left and the number of hit events both follow
    // shotCount.
    EXPECT_EQ(rig.Slot(1).state.health, 100 - 6 * static_cast<int>(sentry.shotCount));
    const auto hits = rig.inboxes[1]->All<net::HitEventMessage>();
    ASSERT_EQ(hits.size(), sentry.shotCount);
    EXPECT_EQ(hits[0].attacker, 0);
    EXPECT_EQ(hits[0].victim, 1);
    EXPECT_EQ(hits[0].kind, 0);
    EXPECT_EQ(hits[0].amount, 6);
    // The damage credit goes to the sentry's owner, slot 0.
    EXPECT_EQ(rig.Slot(1).damageCredits[0].attacker, 0);
}

TEST(ServerDeployables, ASentryTakesTheNearestEnemyAndSparesAlliesUnlessFriendlyFireIsOn)
{
    struct Case {
        uint8_t mode;
        uint8_t friendlyFire;
        int target;
    };
    // Slot 1 (the owner's side) stands nearer than slot 2 (the other side); the owner nearer still.
    const std::vector<Case> cases = {{kTeamsMode, 0, 2}, {kTeamsMode, 1, 1}, {kFreeForAllMode, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.friendlyFire);
        Rig rig(c.mode, 3, {0, 0, 1});
        rig.server->tuning.match.friendlyFire = c.friendlyFire;
        StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -2.0f));
        StandAt(rig, 1, glm::vec3(0.0f, 0.0f, -4.0f));
        StandAt(rig, 2, glm::vec3(0.0f, 0.0f, -8.0f));
        PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f));
        StepSentriesFor(rig, 1.0f);
        const Sentry& sentry = rig.server->roomSentries[0].items[0];
        EXPECT_EQ(sentry.target, c.target);
        EXPECT_GE(sentry.shotCount, 1u);
        EXPECT_EQ(rig.Slot(0).state.health, 100);
        EXPECT_EQ(rig.Slot(c.target).state.health, 100 - 6 * static_cast<int>(sentry.shotCount));
        // 3 − target is the other one of slots 1 and 2 (3 − 2 = 1, 3 − 1 = 2), and that player is
        // never hit.
        EXPECT_EQ(rig.Slot(3 - c.target).state.health, 100);
    }
}

TEST(ServerDeployables, ASentryShotIntoAnEnemyShieldDamagesTheShield)
{
    Rig rig(kTeamsMode, 3, {0, 1});
    StandAt(rig, 0, glm::vec3(-3.0f, 0.0f, -8.0f));
    PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f));
    // The enemy stands behind its own shield, which faces the sentry.
    StandAt(rig, 1, glm::vec3(0.0f, 0.0f, -2.5f), 180.0f);
    rig.server->PutUpShield(1);
    // The shield stays where it went up while its owner steps back along −z, behind it.
    StandAt(rig, 1, glm::vec3(0.0f, 0.0f, -7.0f));
    ASSERT_EQ(rig.server->roomShields[0].items.size(), 1u);
    StepSentriesFor(rig, 1.0f);
    const Sentry& sentry = rig.server->roomSentries[0].items[0];
    ASSERT_GE(sentry.shotCount, 1u);
    EXPECT_EQ(rig.Slot(1).state.health, 100);
    // Each shot ends in the shield for 6, and the player keeps full health.
    EXPECT_EQ(rig.server->roomShields[0].items[0].hitPoints, 150 - 6 * static_cast<int>(sentry.shotCount));
    const auto hits = rig.inboxes[1]->All<net::HitEventMessage>();
    ASSERT_FALSE(hits.empty());
    // The hit event goes to the shield's owner, slot 1, with kind 1, as in the radius case.
    EXPECT_EQ(hits[0].victim, 0);
    EXPECT_EQ(hits[0].kind, 1);
}

TEST(ServerDeployables, SentriesLoseHealthToEnemiesOnlyAndExpire)
{
    Rig rig(kTeamsMode, 3, {0, 0, 1});
    const uint32_t id = PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f)).id;
    // DestroySentry returns true only when the sentry is destroyed. 100 from the owner or from a
    // teammate does nothing; the enemy's first 50 leaves it standing, and the second 50 destroys
    // it.
    EXPECT_FALSE(rig.server->DestroySentry(0, id, 100, 0));
    EXPECT_FALSE(rig.server->DestroySentry(0, id, 100, 1));
    EXPECT_FALSE(rig.server->DestroySentry(0, id, 50, 2));
    EXPECT_TRUE(rig.server->DestroySentry(0, id, 50, 2));
    // The destroyed sentry leaves the list only on the next step.
    rig.server->StepSentries(0.01f);
    EXPECT_TRUE(rig.server->roomSentries[0].items.empty());

    PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f));
    // The sentry's life runs out between 44.9 s and 45.1 s.
    rig.server->StepSentries(44.9f);
    EXPECT_EQ(rig.server->roomSentries[0].items.size(), 1u);
    rig.server->StepSentries(0.2f);
    EXPECT_TRUE(rig.server->roomSentries[0].items.empty());
}

TEST(ServerDeployables, AHealingFieldOverhealsItsSideThenTheSurplusDecays)
{
    Rig rig(kTeamsMode, 3, {0, 0, 1});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    StandAt(rig, 1, glm::vec3(1.0f, 0.0f, -5.0f));
    StandAt(rig, 2, glm::vec3(-1.0f, 0.0f, -5.0f));
    rig.Slot(0).state.power = 4;
    rig.server->UsePower(0);
    ASSERT_EQ(rig.server->roomHealingFields[0].size(), 1u);
    // Loop counts are seconds times the configured tick rate, so the timings hold whatever the
    // rate is.
    const int tickRate = rig.server->tuning.loop.tickRate;
    // The field's whole life: 30% of the maximum on top, and the hold keeps it.
    for (int i = 0; i < 7 * tickRate; ++i) {
        rig.server->SimulateTick();
    }
    EXPECT_TRUE(rig.server->roomHealingFields[0].empty());
    // Both team-0 players reach 100 plus 30% of 100, which is 130; slot 2, on the other team,
    // stays at 100.
    EXPECT_EQ(rig.Slot(0).state.health, 130);
    EXPECT_EQ(rig.Slot(1).state.health, 130);
    EXPECT_EQ(rig.Slot(2).state.health, 100);
    for (int i = 0; i < 13 * tickRate; ++i) {
        rig.server->SimulateTick();
    }
    // Thirteen seconds later the surplus is still held.
    EXPECT_EQ(rig.Slot(0).state.health, 130);
    // Past the hold the surplus goes at 12 a second, never below the maximum.
    for (int i = 0; i < 3 * tickRate; ++i) {
        rig.server->SimulateTick();
    }
    EXPECT_LT(rig.Slot(0).state.health, 130);
    EXPECT_GE(rig.Slot(0).state.health, 100);
    // A full surplus of 30 at 12 a second takes 2.5 s to drain, and these four more seconds leave
    // room for that.
    for (int i = 0; i < 4 * tickRate; ++i) {
        rig.server->SimulateTick();
    }
    EXPECT_EQ(rig.Slot(0).state.health, 100);

    // Slot 2 is not healed but is still told of the healing events, flagged as healing and in the
    // owner's name.
    const auto hits = rig.inboxes[2]->All<net::HitEventMessage>();
    ASSERT_FALSE(hits.empty());
    EXPECT_TRUE(hits[0].healing);
    EXPECT_EQ(hits[0].attacker, 0);
    EXPECT_EQ(hits[0].kind, 1);
}

TEST(ServerDeployables, InAFreeForAllRoomAFieldHealsOnlyItsOwner)
{
    Rig rig(kFreeForAllMode, 3, {0, 0});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    StandAt(rig, 1, glm::vec3(1.0f, 0.0f, -5.0f));
    rig.Slot(0).state.health = 50;
    rig.Slot(1).state.health = 50;
    rig.Slot(0).state.power = 4;
    rig.server->UsePower(0);
    // 64 ticks: slot 1 stands a metre from the field but, in a room without sides, is not healed.
    for (int i = 0; i < 64; ++i) {
        rig.server->SimulateTick();
    }
    EXPECT_GT(rig.Slot(0).state.health, 50);
    EXPECT_EQ(rig.Slot(1).state.health, 50);
}

TEST(ServerDeployables, HealingFieldIdsWrapInSixteenBitsSkippingZeroAndLiveIds)
{
    Rig rig(kTeamsMode, 3, {0});
    // The counter starts at the top of 16 bits. The first field takes 0xFFFF, the counter then
    // wraps to 0, which is skipped, so the next id is 1.
    rig.server->nextHealingFieldId[0] = 0xFFFFu;
    std::vector<uint32_t> ids;
    ids.push_back(rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f))->id);
    ids.push_back(rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f))->id);
    // A field still holding 3 when the counter comes round to it again.
    rig.server->roomHealingFields[0][1].id = 3;
    rig.server->nextHealingFieldId[0] = 3;
    ids.push_back(rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f))->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0xFFFFu, 1u, 4u}));
    // Five more fields bring the room to eight, the most one room holds, so the ninth spawn
    // returns nullptr.
    for (int i = 3; i < 8; ++i) {
        const net::HealingField* field = rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f));
        ASSERT_NE(field, nullptr);
        EXPECT_NE(field->id, 0u);
    }
    EXPECT_EQ(rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f)), nullptr);
    // Room 32 is refused with nullptr as well.
    EXPECT_EQ(rig.server->SpawnHealingField(32, 0, 0, glm::vec3(0.0f)), nullptr);
}

TEST(ServerDeployables, ListsOfARoomThatStoppedRunningAreEmptied)
{
    Rig rig(kTeamsMode, 3, {0});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    rig.server->PutUpShield(0);
    PlaceSentryOf(rig, 0, glm::vec3(0.0f));
    rig.server->SpawnHealingField(0, 0, 0, glm::vec3(0.0f));
    // Once the room is marked as not started, each step call empties its list instead of advancing
    // it.
    rig.RoomZero().started = 0;
    rig.server->StepShields(0.01f);
    rig.server->StepSentries(0.01f);
    rig.server->StepHealingFields();
    EXPECT_TRUE(rig.server->roomShields[0].items.empty());
    EXPECT_TRUE(rig.server->roomSentries[0].items.empty());
    EXPECT_TRUE(rig.server->roomHealingFields[0].empty());
}

// A red M4 shooter at the origin aims at a blue target 10 m ahead; a shield stands halfway,
// put up by the target's side (it stops the shot) or by the shooter's (it lets the shot through).
TEST(ServerDeployables, AShieldStopsAnEnemysShotAndLetsItsOwnSidesThrough)
{
    for (const uint8_t shieldSide : {kTeamBlue, kTeamRed}) {
        SCOPED_TRACE(static_cast<int>(shieldSide));
        Rig rig(kTeamsMode, 3, {kTeamRed, kTeamBlue, shieldSide});
        net::Server& server = *rig.server;
        // The map's geometry is cleared and the combat rig is loaded, so only the players and the
        // deployables stand on the shot's line.
        server.maps[0].world.Clear();
        ASSERT_TRUE(net::Server::LoadCombatRig(server.combatRig, server.tuning));
        for (int slot = 0; slot < 3; ++slot) {
            rig.Slot(slot).primaryWeapon = kWeaponM4;
            server.SpawnPlayer(slot);
        }
        // Slot 2 puts the shield up 2 units ahead of z = −3, at −5, halfway to the target at −10,
        // then moves off to (20, 0, 20), out of the line.
        StandAt(rig, 2, glm::vec3(0.0f, 0.0f, -3.0f));
        server.PutUpShield(2);
        ASSERT_EQ(server.roomShields[0].items.size(), 1u);
        StandAt(rig, 2, glm::vec3(20.0f, 0.0f, 20.0f));
        StandAt(rig, 0, glm::vec3(0.0f));
        StandAt(rig, 1, glm::vec3(0.0f, 0.0f, -10.0f));
        for (int i = 0; i < 8; ++i) {
            server.now += 1.0 / 64.0;
            server.SimulateTick();
        }
        PlayerState& shooter = rig.Slot(0).state;
        const glm::vec3 chest = rig.Slot(1).state.position + glm::vec3(0.0f, 1.2f, 0.0f);
        // ViewOrigin reads the shooter's state, which holds the yaw and pitch being set, so the
        // aim is worked out again twelve times so that it settles. Dividing radians by π/180 gives
        // degrees, and yaw 0 looks along −z: d = (0, 0, −1) gives atan2(0, 1) = 0.
        for (int round = 0; round < 12; ++round) {
            const glm::vec3 d = glm::normalize(chest - ViewOrigin(shooter, server.tuning, server.maps[0].world));
            shooter.yaw = std::atan2(-d.x, -d.z) / 0.017453292f;
            shooter.pitch = std::asin(d.y) / 0.017453292f;
        }
        rig.ClearAll();
        const uint16_t before = rig.Slot(1).state.health;
        net::ShotTrace record;
        // TraceShot records what each pellet meets and ResolveShot applies the record; both are
        // called directly, outside a tick.
        server.TraceShot(0, record);
        server.ResolveShot(record);
        ASSERT_TRUE(record.valid);
        const Shield& shield = server.roomShields[0].items[0];
        const auto hits = rig.inboxes[1]->All<net::HitEventMessage>();
        ASSERT_EQ(hits.size(), 1u);
        // Blue's shield stands on the target's side and stops the shot: the target keeps his
        // health, the shield loses the hit's amount, and the event is a shield hit.
        if (shieldSide == kTeamBlue) {
            EXPECT_EQ(record.pellets[0].shieldId, shield.id);
            EXPECT_EQ(rig.Slot(1).state.health, before);
            EXPECT_EQ(shield.hitPoints, 150 - hits[0].amount);
            EXPECT_EQ(hits[0].victim, 0);
            EXPECT_EQ(hits[0].kind, net::kHitKindShield);
        } else {
            EXPECT_EQ(record.pellets[0].slot, 1);
            EXPECT_EQ(record.pellets[0].shieldId, 0u);
            EXPECT_EQ(shield.hitPoints, 150);
            EXPECT_EQ(rig.Slot(1).state.health, before - hits[0].amount);
            EXPECT_EQ(hits[0].victim, 1);
        }
        EXPECT_GT(hits[0].amount, 0);
    }
}

// The same shot past a sentry lifted into its line: an enemy's sentry takes it, with friendly fire
// off the shooter's own side's does not.
TEST(ServerDeployables, AnEnemySentryInTheLineOfFireTakesTheShot)
{
    for (const uint8_t sentrySide : {kTeamBlue, kTeamRed}) {
        SCOPED_TRACE(static_cast<int>(sentrySide));
        Rig rig(kTeamsMode, 3, {kTeamRed, kTeamBlue, sentrySide});
        net::Server& server = *rig.server;
        server.maps[0].world.Clear();
        ASSERT_TRUE(net::Server::LoadCombatRig(server.combatRig, server.tuning));
        for (int slot = 0; slot < 3; ++slot) {
            rig.Slot(slot).primaryWeapon = kWeaponM4;
            server.SpawnPlayer(slot);
        }
        StandAt(rig, 2, glm::vec3(20.0f, 0.0f, 20.0f));
        StandAt(rig, 0, glm::vec3(0.0f));
        StandAt(rig, 1, glm::vec3(0.0f, 0.0f, -10.0f));
        for (int i = 0; i < 8; ++i) {
            server.now += 1.0 / 64.0;
            server.SimulateTick();
        }
        PlayerState& shooter = rig.Slot(0).state;
        const glm::vec3 chest = rig.Slot(1).state.position + glm::vec3(0.0f, 1.2f, 0.0f);
        for (int round = 0; round < 12; ++round) {
            const glm::vec3 d = glm::normalize(chest - ViewOrigin(shooter, server.tuning, server.maps[0].world));
            shooter.yaw = std::atan2(-d.x, -d.z) / 0.017453292f;
            shooter.pitch = std::asin(d.y) / 0.017453292f;
        }
        // Lifted so that its box spans the line from the view to the chest where it stands.
        const glm::vec3 view = ViewOrigin(shooter, server.tuning, server.maps[0].world);
        const glm::vec3 across = view + (chest - view) * 0.5f;
        const Sentry& sentry = PlaceSentryOf(rig, 2, glm::vec3(across.x, across.y - 0.44f, across.z));
        const uint32_t id = sentry.id;
        rig.ClearAll();
        const uint16_t before = rig.Slot(1).state.health;
        net::ShotTrace record;
        server.TraceShot(0, record);
        server.ResolveShot(record);
        ASSERT_TRUE(record.valid);
        const auto hits = rig.inboxes[1]->All<net::HitEventMessage>();
        ASSERT_EQ(hits.size(), 1u);
        // FindSentry shows that the sentry survives the one shot in either case.
        const Sentry* after = FindSentry(server.roomSentries[0], id);
        ASSERT_NE(after, nullptr);
        if (sentrySide == kTeamBlue) {
            EXPECT_EQ(record.pellets[0].sentryId, id);
            EXPECT_EQ(rig.Slot(1).state.health, before);
            // The enemy sentry, starting from 75 hit points, takes the whole hit, and the target
            // is untouched.
            EXPECT_EQ(after->hitPoints, 75 - hits[0].amount);
            EXPECT_EQ(hits[0].victim, 0);
            EXPECT_EQ(hits[0].kind, net::kHitKindSentry);
        } else {
            // A sentry of the shooter's own side keeps its full 75 and lets the shot reach slot 1.
            EXPECT_EQ(record.pellets[0].slot, 1);
            EXPECT_EQ(after->hitPoints, 75);
            EXPECT_EQ(rig.Slot(1).state.health, before - hits[0].amount);
        }
        EXPECT_GT(hits[0].amount, 0);
    }
}

// Slot 0's player leaves the server and a newcomer takes his slot, on `team`, standing where the
// leaver stood; the server's lines of the leave stay out of the test's output.
net::ClientSlot& ReplaceOccupant(Rig& rig, uint8_t team)
{
    // The leaver's position is read before the disconnect, so the newcomer can be stood on the
    // same spot.
    const glm::vec3 position = rig.Slot(0).state.position;
    testing::internal::CaptureStdout();
    rig.server->DisconnectClient(0, "client left");
    testing::internal::GetCapturedStdout();
    // Occupy fills slot 0 again, in room 0, on the given team. The address is set to the slot's
    // inbox socket so the newcomer receives what the server sends to that slot.
    net::ClientSlot& newcomer = baresrv::Occupy(*rig.server, 0, 0, team);
    newcomer.address = net::LoopbackAddress(rig.inboxes[0]->socket.Port());
    StandAt(rig, 0, position);
    return newcomer;
}

// A sentry outlives its owner, but its kills are nobody's: not those of whoever takes the owner's
// slot next. The owner's slot still travels with the sentry, for drawing.
TEST(ServerDeployables, ASentryKillAfterItsOwnerLeftCreditsNobody)
{
    // Slot 2 keeps the owner's side standing, out of the sentry's way.
    Rig rig(kTeamsMode, 3, {0, 1, 0});
    StandAt(rig, 0, glm::vec3(-3.0f, 0.0f, -8.0f));
    StandAt(rig, 2, glm::vec3(-4.0f, 0.0f, -8.0f));
    PlaceSentryOf(rig, 0, glm::vec3(0.0f, 0.0f, 0.0f));
    const net::ClientSlot& newcomer = ReplaceOccupant(rig, 0);
    StandAt(rig, 1, glm::vec3(6.0f, 0.0f, -6.0f));
    // Health 6 equals one sentry shot of 6, so the first hit is lethal.
    rig.Slot(1).state.health = 6;  // one shot
    rig.ClearAll();

    testing::internal::CaptureStdout();
    StepSentriesFor(rig, 2.0f);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(rig.server->roomSentries[0].items.size(), 1u);
    const Sentry& sentry = rig.server->roomSentries[0].items[0];
    ASSERT_GE(sentry.shotCount, 1u);
    EXPECT_EQ(rig.Slot(1).state.health, 0);
    EXPECT_EQ(rig.Slot(1).deaths, 1);
    // The newcomer in the owner's slot gets neither the kill nor any points, and no log line names
    // a killer of player 1.
    EXPECT_EQ(newcomer.kills, 0);
    EXPECT_EQ(newcomer.points, 0u);
    EXPECT_EQ(newcomer.pointsEarned, 0u);
    EXPECT_EQ(log.find(" killed player 1 "), std::string::npos) << log;
    // The victim is told of each hit, in nobody's name.
    const auto hits = rig.inboxes[1]->All<net::HitEventMessage>();
    ASSERT_FALSE(hits.empty());
    for (const net::HitEventMessage& hit : hits) {
        // Every hit is sent as kNoAttacker's. The last one is lethal, and a single kill event
        // follows.
        EXPECT_EQ(hit.attacker, net::kNoAttacker);
        EXPECT_EQ(hit.victim, 1);
    }
    EXPECT_TRUE(hits.back().lethal);
    EXPECT_EQ(rig.inboxes[1]->All<net::KillEventMessage>().size(), 1u);

    rig.server->now += 1.0;
    rig.server->SendSentryStates(0);
    const auto states = rig.inboxes[1]->All<net::SentryStatesMessage>();
    ASSERT_FALSE(states.empty());
    ASSERT_EQ(states.back().sentries.size(), 1u);
    // The sentry states still give slot 0 as the owner, though a different player now holds that
    // slot.
    EXPECT_EQ(states.back().sentries[0].owner, 0);
}

// The shield of a player who left is told as nobody's, so that the next occupant of his slot sees
// it stop his shots as the server does.
TEST(ServerDeployables, AShieldWhoseOwnerLeftIsSentAsNobodys)
{
    Rig rig(kFreeForAllMode, 3, {0, 0, 0});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    StandAt(rig, 1, glm::vec3(0.0f, 0.0f, 5.0f));
    rig.server->PutUpShield(0);
    rig.server->PutUpShield(1);
    ASSERT_EQ(rig.server->roomShields[0].items.size(), 2u);
    ReplaceOccupant(rig, 0);
    rig.ClearAll();
    rig.server->now += 1.0;
    rig.server->SendShieldStates(0);
    const auto states = rig.inboxes[2]->All<net::ShieldStatesMessage>();
    ASSERT_FALSE(states.empty());
    ASSERT_EQ(states.back().shields.size(), 2u);
    for (const net::ShieldStateEntry& shield : states.back().shields) {
        // ownerLeft is set only on the shield of slot 0, whose player left; slot 1's shield keeps
        // it false.
        EXPECT_EQ(shield.ownerLeft, shield.owner == 0) << shield.owner;
    }
}

// A shield and a healing field whose owner left in a room without sides belong to nobody: the
// newcomer in the owner's slot may break the shield, his shots do not pass it, and the field does
// not heal him.
TEST(ServerDeployables, AShieldAndAFieldWhoseOwnerLeftAreNotTheNextOccupantsOfHisSlot)
{
    Rig rig(kFreeForAllMode, 3, {0, 0});
    StandAt(rig, 0, glm::vec3(0.0f, 0.0f, -5.0f));
    rig.server->PutUpShield(0);
    rig.Slot(0).state.power = 4;  // the healing field
    rig.server->UsePower(0);
    ASSERT_EQ(rig.server->roomShields[0].items.size(), 1u);
    ASSERT_EQ(rig.server->roomHealingFields[0].size(), 1u);
    const Shield& shield = rig.server->roomShields[0].items[0];
    const uint32_t id = shield.id;
    const glm::vec3 before = shield.position + glm::vec3(0.0f, 1.0f, 4.0f);
    const glm::vec3 behind = shield.position + glm::vec3(0.0f, 1.0f, -4.0f);
    // TraceShields returns the id of a shield that stops the line, or 0. While slot 0's owner is
    // still there, his own line from in front to behind passes, giving 0.
    ASSERT_EQ(TraceShields(rig.server->roomShields[0], kTeamNone, 0, before, behind, rig.server->tuning.shield), 0u);

    net::ClientSlot& newcomer = ReplaceOccupant(rig, 0);
    // After the swap, the same line from slot 0 is stopped by the shield, which returns its id.
    EXPECT_EQ(TraceShields(rig.server->roomShields[0], kTeamNone, 0, before, behind, rig.server->tuning.shield), id);
    // The newcomer's 100 damage now counts: 150 − 100 leaves 50, not yet broken.
    EXPECT_FALSE(rig.server->BreakShield(0, id, 100, 0));
    EXPECT_EQ(shield.hitPoints, 50);

    newcomer.state.health = 50;
    rig.ClearAll();
    for (int i = 0; i < 64; ++i) {
        rig.server->SimulateTick();
    }
    // A second of ticks brings the newcomer no healing and no hit event.
    EXPECT_EQ(newcomer.state.health, 50);
    EXPECT_TRUE(rig.inboxes[0]->All<net::HitEventMessage>().empty());
}

}  // namespace deployablestest
