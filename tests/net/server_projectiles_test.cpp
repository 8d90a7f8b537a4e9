// Rockets, grenades and flames on the server: explosion damage by distance, a grenade cooked off in
// the hand, ids that are never 0, flame particles that burn once per interval and set players alight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "net/flame_particles.h"
#include "net/server.h"
#include "net/world_messages.h"
#include "server_rules_rig.h"

namespace projectiletest {

using rulesrig::Rig;

// Drives a rig-built server straight through its rocket, grenade, flame and burn entry points,
// then checks slot health, burn fields, damage credits and the messages each slot's inbox
// received. Most tests place players with PlaceProjTestPlayer, call ClearAll and then act, so only
// the messages from the action under test are counted. Expected damage is built from the server's
// own DamageScale, so the checks hold whatever scale the rig sets. kProjTestDt is one 60 Hz step,
// used wherever projectiles or flames advance by a fixed step.
constexpr float kProjTestDt = 1.0f / 60.0f;

// Puts the slot's player at (x, 0, z) on the open greybox floor, facing -z, unprotected.
void PlaceProjTestPlayer(Rig& rig, int slot, float x, float z, uint16_t health = 1000)
{
    net::ClientSlot& client = rig.Slot(slot);
    client.state.position = glm::vec3(x, 0.0f, z);
    client.state.velocity = glm::vec3(0.0f);
    client.state.yaw = 0.0f;
    client.state.pitch = 0.0f;
    client.state.spawnProtectionTicks = 0;
    // The default of 1000 lets each test read damage taken as 1000 minus the remaining health.
    client.state.health = health;
}

// Rounds half up: DamageScale × 90 × falloff + 0.5, truncated; with a scale of 1.0 and falloff
// 0.25 that is 22.5 + 0.5 = 23.
int ExpectedBlast(const net::Server& server, int owner, float falloff)
{
    return static_cast<int>(std::trunc(server.DamageScale(owner) * 90.0f * falloff + 0.5f));
}

TEST(ServerProjectiles, BlastDamageFallsOffWithTheSquareOfTheDistance)
{
    // Owner 0 (red), victims 1 and 2 (blue), ally 3 (red) beside the blast.
    Rig rig(0, 3, {0, 1, 1, 0});
    // The owner stands 20 m from the blast point, so its untouched health at the end shows it
    // takes nothing from this blast.
    PlaceProjTestPlayer(rig, 0, 120.0f, 100.0f);
    PlaceProjTestPlayer(rig, 1, 100.0f, 100.0f);
    PlaceProjTestPlayer(rig, 2, 104.0f, 100.0f);
    PlaceProjTestPlayer(rig, 3, 101.0f, 100.0f);
    // Emptying the inboxes here leaves only the detonation's own messages to count below.
    rig.ClearAll();
    Projectile rocket;
    rocket.id = 7;
    rocket.owner = 0;
    rocket.team = 0;
    rocket.position = glm::vec3(100.0f, 0.9f, 100.0f);  // slot 1's centre; slot 2's is 4 m away
    rig.server->DetonateProjectile(0, rocket, 1);

    // Slot 1 sits at the blast centre and takes full falloff; slot 2, 4 m out, takes a quarter.
    EXPECT_EQ(1000 - rig.Slot(1).state.health, ExpectedBlast(*rig.server, 0, 1.0f));
    EXPECT_EQ(1000 - rig.Slot(2).state.health, ExpectedBlast(*rig.server, 0, 0.25f));
    EXPECT_EQ(rig.Slot(3).state.health, 1000);  // friendly fire is off
    EXPECT_EQ(rig.Slot(0).state.health, 1000);
    // The detonation is broadcast to a victim too, carrying the id set on the rocket.
    const auto detonated = rig.inboxes[1]->All<net::ProjectileDetonatedMessage>();
    ASSERT_EQ(detonated.size(), 1u);
    EXPECT_EQ(detonated[0].id, 7u);
    // Hit events go to the owner, one per damaged enemy, slot 1 before slot 2; the red ally beside
    // the blast adds none.
    const auto hits = rig.inboxes[0]->All<net::HitEventMessage>();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].victim, 1);
    EXPECT_EQ(hits[0].kind, 1);
    EXPECT_EQ(hits[1].victim, 2);
    // The far victim's first damage credit names the rocket's owner.
    EXPECT_EQ(rig.Slot(2).damageCredits[0].attacker, 0);
}

TEST(ServerProjectiles, ALaunchedRocketStrikesThePlayerInItsPath)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    // Slot 1 stands 10 m straight ahead, since yaw 0 faces -z.
    PlaceProjTestPlayer(rig, 1, 100.0f, 90.0f);
    rig.ClearAll();
    rig.server->LaunchRocket(0);
    const auto spawned = rig.inboxes[1]->All<net::ProjectileSpawnedMessage>();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 0);
    EXPECT_EQ(spawned[0].owner, 0);
    EXPECT_NEAR(glm::length(spawned[0].velocity), 42.0f, 0.01f);
    // Up to 60 steps, one second; at 42 m/s the 10 m gap takes about 0.24 s, roughly 15 steps, and
    // the loop stops early once the room's list empties.
    for (int step = 0; step < 60 && !rig.server->roomProjectiles[0].items.empty(); ++step) {
        rig.server->StepProjectiles(kProjTestDt);
    }
    // An empty list shows the rocket was removed after striking, not left in flight.
    EXPECT_TRUE(rig.server->roomProjectiles[0].items.empty());
    EXPECT_EQ(1000 - rig.Slot(1).state.health, ExpectedBlast(*rig.server, 0, 1.0f));
    EXPECT_EQ(rig.Slot(0).state.health, 1000);
}

TEST(ServerProjectiles, AGrenadeCookedOffGoesOffInTheHandAndSparesTheThrower)
{
    Rig rig(0, 3, {0, 1, 0});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    PlaceProjTestPlayer(rig, 1, 101.0f, 100.0f);
    PlaceProjTestPlayer(rig, 2, 99.0f, 100.0f);
    // With cookedOff set, ThrowGrenade detonates on the spot: no projectile stays in the room and
    // no spawn message goes out, only a detonation.
    rig.Slot(0).state.cookedOff = 1;
    rig.ClearAll();
    rig.server->ThrowGrenade(0);

    EXPECT_TRUE(rig.server->roomProjectiles[0].items.empty());
    EXPECT_EQ(rig.Slot(0).state.health, 1000);
    // Slot 2 is the thrower's teammate 1 m away and is spared; slot 1, an enemy 1 m away, is hurt.
    EXPECT_EQ(rig.Slot(2).state.health, 1000);
    EXPECT_GT(1000 - rig.Slot(1).state.health, 0);
    EXPECT_TRUE(rig.inboxes[1]->All<net::ProjectileSpawnedMessage>().empty());
    const auto detonated = rig.inboxes[1]->All<net::ProjectileDetonatedMessage>();
    ASSERT_EQ(detonated.size(), 1u);
    // Even a grenade that never flew gets a nonzero id in its detonation message.
    EXPECT_NE(detonated[0].id, 0u);
}

TEST(ServerProjectiles, AThrownGrenadeFliesAtItsCookedSpeed)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    // At a cookFraction of 255 the grenade leaves at 24 m/s, as checked below.
    rig.Slot(0).state.cookFraction = 255;
    rig.ClearAll();
    rig.server->ThrowGrenade(0);
    ASSERT_EQ(rig.server->roomProjectiles[0].items.size(), 1u);
    const Projectile& grenade = rig.server->roomProjectiles[0].items[0];
    EXPECT_EQ(grenade.kind, 1);
    EXPECT_NEAR(glm::length(grenade.velocity), 24.0f, 0.01f);
    // A positive restitution is set on the grenade.
    EXPECT_GT(grenade.restitution, 0.0f);
    const auto spawned = rig.inboxes[1]->All<net::ProjectileSpawnedMessage>();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].id, grenade.id);
}

TEST(ServerProjectiles, TheGrenadePowerThrowsAGrenade)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    rig.Slot(0).state.power = kPowerGrenade;
    // UsePower with kPowerGrenade puts a grenade (kind 1) in the room, owned by the caller.
    rig.server->UsePower(0);
    ASSERT_EQ(rig.server->roomProjectiles[0].items.size(), 1u);
    EXPECT_EQ(rig.server->roomProjectiles[0].items[0].kind, 1);
    EXPECT_EQ(rig.server->roomProjectiles[0].items[0].owner, 0u);
}

TEST(ServerProjectiles, IdsSkipZeroWhenTheyComeRound)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    // The first rocket takes id 0xFFFFFF; the next wraps past 0 and gets 1.
    rig.server->roomProjectiles[0].nextId = 0xFFFFFFu;
    rig.ClearAll();
    rig.server->LaunchRocket(0);
    rig.server->LaunchRocket(0);
    const auto spawned = rig.inboxes[1]->All<net::ProjectileSpawnedMessage>();
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].id, 0xFFFFFFu);
    EXPECT_EQ(spawned[1].id, 1u);
}

TEST(ServerProjectiles, ProjectilesOfAStoppedRoomAreDropped)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    rig.server->LaunchRocket(0);
    rig.server->EmitFlame(0);
    // Clearing started after the rocket and flame exist makes the next step of each drop them, not
    // move them.
    rig.RoomZero().started = 0;
    rig.server->StepProjectiles(kProjTestDt);
    rig.server->StepFlames(kProjTestDt, 2.0);
    EXPECT_TRUE(rig.server->roomProjectiles[0].items.empty());
    EXPECT_TRUE(rig.server->roomFlames[0].empty());
}

TEST(ServerFlames, FlamesHurtOncePerIntervalAndSetThePlayerAlight)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    PlaceProjTestPlayer(rig, 1, 100.0f, 98.0f);
    rig.ClearAll();
    net::Server& server = *rig.server;
    // Per-particle hit damage: 8 × DamageScale, rounded half up like ExpectedBlast.
    const int perHit = static_cast<int>(std::trunc(server.DamageScale(0) * 8.0f + 0.5f));
    // Several particles in flight at once, stepped at short intervals: one hit per 0.055 s at most.
    double time = 5.0;
    for (int i = 0; i < 3; ++i) {
        rig.Slot(0).state.shotsFired += 1;
        server.EmitFlame(0);
    }
    int steps = 0;
    // Each pass advances both the step (0.01 s) and the clock passed to StepFlames; 100 passes cap
    // the loop if particles never expire.
    while (!server.roomFlames[0].empty() && steps < 100) {
        time += 0.01;
        server.StepFlames(0.01f, time);
        ++steps;
    }
    EXPECT_LE(steps, 39);  // every particle is gone by its 0.38 s lifetime
    const int lost = 1000 - rig.Slot(1).state.health;
    EXPECT_GE(lost, perHit);
    // Damage comes only in whole per-hit amounts, so no hit is split or partly applied.
    EXPECT_EQ(lost % perHit, 0);
    // Caps hits by elapsed time: with 38 steps, 0.38 / 0.055 = 6.9 truncates to 6, plus 1 gives at
    // most 7 hits.
    EXPECT_LE(lost / perHit, static_cast<int>(steps * 0.01 / 0.055) + 1);
    // The emitting slot is recorded as the burner, and the burn lasts past the last flame step.
    EXPECT_EQ(rig.Slot(1).burner, 0);
    EXPECT_GT(rig.Slot(1).burningUntil, time);
    const auto hits = rig.inboxes[0]->All<net::HitEventMessage>();
    // One hit event reaches the emitter for each per-hit amount of damage.
    ASSERT_EQ(static_cast<int>(hits.size()), lost / perHit);
    EXPECT_EQ(hits[0].kind, 1);

    // The burn it set ticks on its own.
    const uint16_t before = rig.Slot(1).state.health;
    // Stepping burns at exactly the scheduled nextBurn time applies a tick.
    server.StepBurning(rig.Slot(1).nextBurn);
    EXPECT_LT(rig.Slot(1).state.health, before);
}

TEST(ServerFlames, SettingAlightAgainExtendsTheBurnWithoutResettingItsTicks)
{
    Rig rig(0, 3, {0, 1, 1});
    net::Server& server = *rig.server;
    // Arguments are victim, burner, time: at 10.0 the first tick is due at 10.5 and the burn ends
    // at 15.0.
    server.SetAlight(0, 1, 10.0);
    EXPECT_DOUBLE_EQ(rig.Slot(0).nextBurn, 10.5);
    EXPECT_DOUBLE_EQ(rig.Slot(0).burningUntil, 15.0);
    // A second ignition at 12.2 pushes the end to 12.2 + 5 = 17.2, keeps the pending tick at 10.5
    // and names the new burner.
    server.SetAlight(0, 2, 12.2);
    EXPECT_DOUBLE_EQ(rig.Slot(0).nextBurn, 10.5);
    EXPECT_DOUBLE_EQ(rig.Slot(0).burningUntil, 17.2);
    EXPECT_EQ(rig.Slot(0).burner, 2);
}

TEST(ServerFlames, SpreadStaysInsideTheConeAndRadiusGrowsWithAge)
{
    tune::FlameTuning flame;
    std::vector<net::FlameParticle> particles;
    const glm::vec3 forward(0.0f, 0.0f, -1.0f);
    // u1 sets how far out: 0 straight ahead, 1 on the cone's edge.
    for (const float u1 : {0.0f, 0.25f, 1.0f}) {
        particles.clear();
        // Each call here yields exactly one particle; u1 sets how far out it points, the 0.3 is
        // held fixed.
        net::ShotSpread(particles, 3, glm::vec3(1.0f), forward, flame, u1, 0.3f);
        ASSERT_EQ(particles.size(), 1u);
        const glm::vec3 direction = glm::normalize(particles[0].velocity);
        // The clamp keeps rounding from pushing the dot product outside acos's domain; 57.29578
        // converts radians to degrees.
        const float degrees = std::acos(std::clamp(glm::dot(direction, forward), -1.0f, 1.0f)) * 57.29578f;
        // The angle grows as the square root of u1: u1 = 0.25 lands at half the cone's half angle.
        EXPECT_NEAR(degrees, std::sqrt(u1) * flame.coneHalfAngle, 0.05f);
        EXPECT_NEAR(glm::length(particles[0].velocity), flame.particleSpeed, 1e-3f);
    }
    // Radius runs from 0.22 at birth to a cap of 1.3; 0.76 at 0.19 s is exactly halfway, matching
    // the 0.38 s lifetime noted above.
    EXPECT_FLOAT_EQ(net::FlameRadius(0.0f, flame), 0.22f);
    EXPECT_FLOAT_EQ(net::FlameRadius(0.19f, flame), 0.76f);
    EXPECT_FLOAT_EQ(net::FlameRadius(9.0f, flame), 1.3f);
    flame.particleLifetime = 0.0f;
    // With a zero lifetime the radius is already at its 1.3 cap at age 0.
    EXPECT_FLOAT_EQ(net::FlameRadius(0.0f, flame), 1.3f);
}

TEST(ServerProjectiles, AimTraceKeepsItsMinimumDistance)
{
    CollisionWorld world;
    world.BuildGreybox();
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    // start height, expected target height: far floor, near floor, nothing at all (upward)
    EXPECT_NEAR(net::TraceAimTarget(world, glm::vec3(200.0f, 10.0f, 200.0f), down, 50.0f, 3.0f).y, 0.0f, 1e-3f);
    // From 2 m up the floor is closer than 3 m, so the target is pushed to 3 m along the ray, y =
    // -1.
    EXPECT_NEAR(net::TraceAimTarget(world, glm::vec3(200.0f, 2.0f, 200.0f), down, 50.0f, 3.0f).y, -1.0f, 1e-3f);
    // Aiming up hits nothing, so the target is the full 50 m out: 2 + 50 = 52.
    EXPECT_NEAR(net::TraceAimTarget(world, glm::vec3(200.0f, 2.0f, 200.0f), -down, 50.0f, 3.0f).y, 52.0f, 1e-3f);
    const glm::vec3 fallback(1.0f, 0.0f, 0.0f);
    // Identical points give no direction, so the fallback is returned.
    EXPECT_EQ(net::DirectionToward(glm::vec3(1.0f), glm::vec3(1.0f), fallback), fallback);
    // A 5 m offset along +z normalises to the unit +z vector.
    EXPECT_EQ(net::DirectionToward(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 1.0f)),
              glm::vec3(0.0f, 0.0f, 1.0f));
}


// Firing through the tick: the movement's shot counter hands a rocket or a flame to the room, which
// hurts the player standing in front. Neither weapon is ever traced as a hitscan shot.
TEST(ServerProjectiles, RocketsAndFlamesFiredThroughTheTickReachTheRoom)
{
    for (const uint8_t weapon : {static_cast<uint8_t>(kWeaponRpg), static_cast<uint8_t>(kWeaponFlamer)}) {
        SCOPED_TRACE(static_cast<int>(weapon));
        Rig rig(0, 3, {0, 1});
        net::Server& server = *rig.server;
        // The slot is occupied already holding the weapon under test.
        baresrv::Occupy(server, 0, 0, 0, weapon);
        // The slot's address is set to its inbox's loopback port, so the tick's messages to slot 0
        // land there.
        rig.Slot(0).address = net::LoopbackAddress(rig.inboxes[0]->socket.Port());
        PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
        // The rocket's victim stands 10 m ahead, the flame's only 1.5 m, within the flames' short
        // reach.
        PlaceProjTestPlayer(rig, 1, 100.0f, weapon == kWeaponRpg ? 90.0f : 98.5f);
        for (int slot = 0; slot < 2; ++slot) {
            rig.Slot(slot).state.maxHealth = 1000;  // no overheal to decay over the second played
        }
        rig.ClearAll();

        bool projectileSeen = false;
        bool flameSeen = false;
        for (uint32_t t = 1; t <= 64; ++t) {
            InputCommand command;
            command.tick = t;
            // Fire is held for the first 8 ticks only; the other 56 leave time for the rocket to
            // fly and the flames to burn out.
            command.buttons = t <= 8 ? kButtonFire : 0;
            command.weapon = weapon;
            baresrv::Queue(rig.Slot(0), command);
            // Both slots' lastHeard is refreshed each tick, before now advances.
            rig.Slot(1).lastHeard = server.now;
            rig.Slot(0).lastHeard = server.now;
            server.now += 1.0 / 64.0;
            server.SimulateTick();
            // Neither weapon may leave a hitscan shot record on any tick.
            EXPECT_TRUE(server.shotRecords.empty()) << "tick " << t;
            projectileSeen = projectileSeen || !server.roomProjectiles[0].items.empty();
            flameSeen = flameSeen || !server.roomFlames[0].empty();
        }
        EXPECT_GT(rig.Slot(0).state.shotsFired, 0u);
        EXPECT_LT(rig.Slot(1).state.health, 1000);
        EXPECT_EQ(rig.Slot(0).state.health, 1000);
        if (weapon == kWeaponRpg) {
            EXPECT_TRUE(projectileSeen);
            EXPECT_FALSE(rig.inboxes[1]->All<net::ProjectileSpawnedMessage>().empty());
            EXPECT_FALSE(rig.inboxes[1]->All<net::ProjectileDetonatedMessage>().empty());
        } else {
            EXPECT_TRUE(flameSeen);
            EXPECT_EQ(rig.Slot(1).burner, 0);
        }
        EXPECT_FALSE(rig.inboxes[0]->All<net::HitEventMessage>().empty());
    }
}

// What a player threw or lit keeps the side it was made with after he left, and credits nobody:
// the slot's next occupant, here on the other side, neither owns it nor makes it hurt allies.
TEST(ServerProjectiles, WhatALeaverLeftBehindKeepsItsSideAndCreditsNobody)
{
    for (const bool flame : {false, true}) {
        SCOPED_TRACE(flame ? "flame" : "grenade");
        // Slots 0 and 1 are red, slot 2 blue; the thrower leaves and slot 0 is refilled on blue.
        Rig rig(0, 3, {0, 0, 1});
        PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
        PlaceProjTestPlayer(rig, 1, 100.0f, 101.0f);  // the thrower's ally beside him
        PlaceProjTestPlayer(rig, 2, 140.0f, 140.0f);
        // Stdout is captured to keep the connect and disconnect log lines out of the test output.
        testing::internal::CaptureStdout();
        if (flame) {
            rig.server->EmitFlame(0);
        } else {
            rig.server->ThrowGrenade(0);
        }
        rig.server->DisconnectClient(0, "client left");
        baresrv::Occupy(*rig.server, 0, 0, 1);
        PlaceProjTestPlayer(rig, 0, 140.0f, 100.0f);
        if (flame) {
            // After the leave the particle has no owner (-1) but keeps red.
            net::FlameParticle& particle = rig.server->roomFlames[0].back();
            EXPECT_EQ(particle.owner, -1);
            EXPECT_EQ(particle.team, 0);
            // The particle is moved onto the red ally; a zero-length step at time 5 checks overlap
            // without moving it.
            particle.position = glm::vec3(100.0f, 1.0f, 101.0f);
            rig.server->StepFlames(0.0f, 5.0);
        } else {
            ASSERT_EQ(rig.server->roomProjectiles[0].items.size(), 1u);
            Projectile grenade = rig.server->roomProjectiles[0].items[0];
            EXPECT_EQ(grenade.owner, net::kNoProjectileOwner);
            EXPECT_EQ(grenade.team, 0);
            grenade.position = glm::vec3(100.0f, 0.9f, 101.0f);
            // A copy of the grenade is detonated beside the red ally with -1 as the last argument.
            rig.server->DetonateProjectile(0, grenade, -1);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rig.Slot(1).state.health, 1000);  // friendly fire is off
        // The ally is neither credited with damage nor set alight by a leaver's weapon.
        EXPECT_EQ(rig.Slot(1).damageCredits[0].attacker, -1);
        EXPECT_EQ(rig.Slot(1).burner, -1);
    }
}

// A burn keeps going when its burner leaves, but names nobody.
TEST(ServerFlames, ABurnerWhoLeavesIsForgottenByHisVictims)
{
    Rig rig(0, 3, {0, 1});
    PlaceProjTestPlayer(rig, 1, 100.0f, 100.0f);
    testing::internal::CaptureStdout();
    // Slot 0 ignites and credits slot 1, then leaves; the burn's end time survives but both
    // references are cleared to -1.
    rig.server->SetAlight(1, 0, 1.0);
    rig.server->RecordDamageCredit(1, 0, 1.0);
    rig.server->DisconnectClient(0, "client left");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rig.Slot(1).burner, -1);
    EXPECT_GT(rig.Slot(1).burningUntil, 1.0);
    EXPECT_EQ(rig.Slot(1).damageCredits[0].attacker, -1);
}

// Log lines name a room by its id and a projectile by its kind.
TEST(ServerProjectiles, LogLinesNameTheRoomIdAndTheKind)
{
    Rig rig(0, 3, {0, 1});
    // The room's id, 9, differs from its index 0, so the log must use the id.
    rig.server->rooms[0].id = 9;
    PlaceProjTestPlayer(rig, 0, 100.0f, 100.0f);
    testing::internal::CaptureStdout();
    rig.server->ThrowGrenade(0);
    rig.server->LaunchRocket(0);
    // Grenade and rocket share one id counter: the grenade gets 1, the rocket 2.
    const Projectile grenade = rig.server->roomProjectiles[0].items[0];
    const Projectile rocket = rig.server->roomProjectiles[0].items[1];
    rig.server->DetonateProjectile(0, grenade, -1);
    rig.server->DetonateProjectile(0, rocket, -1);
    const std::string out = testing::internal::GetCapturedStdout();
    // The rocket's launch line ends right after its id, while the grenade's goes on with its
    // position.
    EXPECT_NE(out.find("[server] room 9: player 0 threw grenade 1 at "), std::string::npos) << out;
    EXPECT_NE(out.find("[server] room 9: player 0 launched rocket 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[server] grenade 1 detonated at "), std::string::npos) << out;
    EXPECT_NE(out.find("[server] rocket 2 detonated at "), std::string::npos) << out;
}

}  // namespace projectiletest
