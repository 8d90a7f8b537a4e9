/*
 * Checks the wire form of world messages: each test fills message structs, encodes them with
 * wiretest::Encode, sometimes compares the bytes with a layout built field by field through
 * wiretest::Raw, then decodes and checks which values come back whole, clamped or cut to their low
 * bits. The cases cover per-message entry limits (8 drops, 24 sentries or shields, 32 pellets) and
 * the reader's refusal of counts past them. They also check that the writer yields no bytes for
 * values that cannot travel and that the reader returns false on bad counts, weapons or non-finite
 * floats. Ids handed out by IdList spawning are checked against the width of their wire fields.
 */
#include "net/world_messages.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/id_list.h"
#include "game/projectile.h"
#include "game/sentry.h"
#include "game/shield.h"
#include "game/tuning.h"
#include "wire_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The expected layout is attacker 8 bits, victim 8, kind 3, amount 12, three flag bits, then three
// full 32-bit floats; an amount of -5000 is expected on the wire as 4095, the largest 12-bit
// value, and reads back as 4095.
TEST(HitEvent, FollowsTheFieldTableAndRoundTrips)
{
    net::HitEventMessage m;
    m.attacker = 255;
    m.victim = 200;
    m.kind = 7;
    m.amount = -5000;
    m.lethal = true;
    m.healing = false;
    m.position = {1.5f, -2.25f, 1e9f};
    // 255 and 7 are the largest values of their 8-bit and 3-bit fields, and 1e9 checks that
    // positions travel as raw floats rather than scaled integers.
    const Bytes bytes = wiretest::Encode(m);
    // Flags in the order lethal, attacker named, healing.
    const Bytes expected = wiretest::Raw(net::MessageType::HitEvent)
                               .Bits(255, 8).Bits(200, 8).Bits(7, 3).Bits(4095, 12)
                               .Bits(1, 1).Bits(1, 1).Bits(0, 1)
                               .Float(1.5f).Float(-2.25f).Float(1e9f).Bytes();
    // A byte-for-byte comparison pins the field order and widths, so any change to the layout
    // shows up here before it shows up as a decode mismatch.
    EXPECT_EQ(bytes, expected);
    net::HitEventMessage back;
    ASSERT_TRUE(wiretest::Decode(bytes, back));
    EXPECT_EQ(back.attacker, 255);
    EXPECT_EQ(back.victim, 200);
    EXPECT_EQ(back.kind, 7);
    EXPECT_EQ(back.amount, 4095);
    EXPECT_TRUE(back.lethal);
    EXPECT_FALSE(back.healing);
    EXPECT_EQ(back.position, m.position);

    // The second round flips both boolean flags and uses 4095 as given, checking that lethal and
    // healing are separate bits and that the 12-bit maximum is kept exactly.
    m.amount = 4095;
    m.healing = true;
    m.lethal = false;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(m), back));
    EXPECT_EQ(back.amount, 4095);
    EXPECT_TRUE(back.healing);
    EXPECT_FALSE(back.lethal);
}

// What a player who left made (his sentry, rocket, flame, field or fire) hits in nobody's name:
// slot 0 with the attacker flag clear, read back as no attacker.
TEST(HitEvent, AHitOfNobodysTravelsWithTheAttackerFlagClear)
{
    // Position is left at its default, which the expected layout below shows as three zero floats.
    net::HitEventMessage m;
    m.attacker = net::kNoAttacker;
    m.victim = 4;
    m.kind = 0;
    m.amount = 6;
    m.lethal = true;
    const Bytes bytes = wiretest::Encode(m);
    // The attacker byte is 0 and only the clear second flag bit tells it apart from slot 0.
    const Bytes expected = wiretest::Raw(net::MessageType::HitEvent)
                               .Bits(0, 8).Bits(4, 8).Bits(0, 3).Bits(6, 12)
                               .Bits(1, 1).Bits(0, 1).Bits(0, 1)
                               .Float(0.0f).Float(0.0f).Float(0.0f).Bytes();
    EXPECT_EQ(bytes, expected);
    net::HitEventMessage back;
    ASSERT_TRUE(wiretest::Decode(bytes, back));
    EXPECT_EQ(back.attacker, net::kNoAttacker);
    EXPECT_EQ(back.victim, 4);
    EXPECT_TRUE(back.lethal);

    // Same message with slot 0 named: the flag is now set, so the reader returns 0 and not
    // kNoAttacker.
    m.attacker = 0;  // slot 0 is somebody
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(m), back));
    EXPECT_EQ(back.attacker, 0);
}

// Builds a drop whose kind alternates with the parity of its id and whose x position equals the
// id, so drops are told apart after decoding.
net::DropSpawnEntry WireDrop(uint32_t id)
{
    net::DropSpawnEntry drop;
    drop.id = id;
    drop.kind = static_cast<uint8_t>(id % 2);
    drop.position = {static_cast<float>(id), 2.0f, -3.0f};
    drop.velocity = {0.5f, 9.0f, -0.25f};
    drop.spin = 720.0f;
    return drop;
}

TEST(DropSpawned, EightDropsRoundTripAndANinthWaitsForTheNextMessage)
{
    net::DropSpawnedMessage m;
    for (uint32_t id = 0; id < 11; ++id) {
        // Ids from 0xFFFFFFF0 to 0xFFFFFFFA check that drop ids travel with all 32 bits.
        m.drops.push_back(WireDrop(0xFFFFFFF0u + id));
    }
    const Bytes bytes = wiretest::Encode(m);
    ASSERT_FALSE(bytes.empty());
    // MessageCapacityWords counts 4-byte words, so multiplying by 4 gives the byte budget the
    // encoded message must stay within.
    EXPECT_LE(bytes.size(), static_cast<size_t>(net::MessageCapacityWords(net::MessageType::DropSpawned) * 4));
    net::DropSpawnedMessage back;
    ASSERT_TRUE(wiretest::Decode(bytes, back));
    // Eight of the eleven drops fit in one message; the caller is expected to send the other three
    // in a second one, as done below.
    ASSERT_EQ(back.drops.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back.drops[i].id, m.drops[i].id);
        EXPECT_EQ(back.drops[i].kind, m.drops[i].kind);
        EXPECT_EQ(back.drops[i].position, m.drops[i].position);
        EXPECT_EQ(back.drops[i].velocity, m.drops[i].velocity);
        EXPECT_EQ(back.drops[i].spin, m.drops[i].spin);
    }
    net::DropSpawnedMessage rest;
    rest.drops.assign(m.drops.begin() + 8, m.drops.end());
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(rest), back));
    EXPECT_EQ(back.drops.size(), 3u);
    // A message with no drops encodes to nothing rather than to a zero count.
    EXPECT_TRUE(wiretest::Encode(net::DropSpawnedMessage{}).empty());
}

TEST(DropSpawned, ReaderRefusesCountsZeroAndNineAndKeepsWholeDropsBeforeAnOverrun)
{
    net::DropSpawnedMessage back;
    // The drop count is a 4-bit field; 0 and 9 both fit in it, so the reader has to reject them by
    // value.
    EXPECT_FALSE(wiretest::Decode(wiretest::Raw(net::MessageType::DropSpawned).Bits(0, 4).Bytes(), back));
    EXPECT_FALSE(wiretest::Decode(wiretest::Raw(net::MessageType::DropSpawned).Bits(9, 4).Bytes(), back));

    net::DropSpawnedMessage three;
    three.drops = {WireDrop(1), WireDrop(2), WireDrop(3)};
    Bytes bytes = wiretest::Encode(three);
    // Trimming the last 12 bytes cuts into the third drop; the reader reports failure yet leaves
    // the two complete drops it already read in back.
    bytes.erase(bytes.end() - 12, bytes.end());
    EXPECT_FALSE(wiretest::Decode(bytes, back));
    ASSERT_EQ(back.drops.size(), 2u);
    EXPECT_EQ(back.drops[1].id, 2u);
}

TEST(SmallEvents, RoundTripAtTheirFieldLimits)
{
    net::DropTakenMessage taken;
    taken.dropId = 0xFFFFFFFF;
    taken.slot = 255;
    net::DropTakenMessage takenBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(taken), takenBack));
    EXPECT_EQ(takenBack.dropId, 0xFFFFFFFFu);
    EXPECT_EQ(takenBack.slot, 255);

    net::ProjectileSpawnedMessage spawned;
    spawned.id = 0x1FFFFFF;  // 25 bits: the 24 low ones travel
    spawned.kind = 1;
    spawned.owner = 0;
    spawned.position = {1, 2, 3};
    spawned.velocity = {-4, 5, -6};
    net::ProjectileSpawnedMessage spawnedBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(spawned), spawnedBack));
    EXPECT_EQ(spawnedBack.id, 0xFFFFFFu);
    EXPECT_EQ(spawnedBack.kind, 1);
    EXPECT_EQ(spawnedBack.owner, 0);
    EXPECT_EQ(spawnedBack.position, spawned.position);
    EXPECT_EQ(spawnedBack.velocity, spawned.velocity);

    net::ProjectileDetonatedMessage detonated;
    detonated.id = 0xFFFFFF;
    // Negative zero and 1e-30 check that the float bits go through untouched, sign included.
    detonated.position = {-0.0f, 1e-30f, 7};
    net::ProjectileDetonatedMessage detonatedBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(detonated), detonatedBack));
    EXPECT_EQ(detonatedBack.id, 0xFFFFFFu);
    EXPECT_TRUE(std::signbit(detonatedBack.position.x));
    EXPECT_EQ(detonatedBack.position.y, 1e-30f);

    // Yaw near -180 and exactly 180 come back unchanged, so angles are not wrapped or quantised.
    net::KillEventMessage kill;
    kill.victim = 255;
    kill.armour = 4;
    kill.position = {10, 20, 30};
    kill.yaw = -179.5f;
    kill.bodyYaw = 180.0f;
    net::KillEventMessage killBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(kill), killBack));
    EXPECT_EQ(killBack.victim, 255);
    EXPECT_EQ(killBack.armour, 4);
    EXPECT_EQ(killBack.position, kill.position);
    EXPECT_EQ(killBack.yaw, kill.yaw);
    EXPECT_EQ(killBack.bodyYaw, kill.bodyYaw);

    net::HealingFieldMessage field;
    field.id = 65535;
    field.owner = 255;
    // Team 9 is no known team and is expected to read back as kTeamNone.
    field.team = 9;
    field.position = {4, 5, 6};
    net::HealingFieldMessage fieldBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(field), fieldBack));
    EXPECT_EQ(fieldBack.id, 65535);
    EXPECT_EQ(fieldBack.owner, 255);
    EXPECT_EQ(fieldBack.team, kTeamNone);
    EXPECT_EQ(fieldBack.position, field.position);
}

// i selects edge cases: team cycles 0, 1, 255; sentry 0 has 5000 hit points to test the clamp;
// target alternates between -1 and 250; shotsFired grows with i to test its narrow field.
net::SentryStateEntry WireSentry(int i)
{
    net::SentryStateEntry sentry;
    sentry.id = 0x1001u + static_cast<uint32_t>(i);  // only the low 12 bits travel
    sentry.owner = i;
    sentry.team = static_cast<uint8_t>(i % 3 == 2 ? 255 : i % 3);
    sentry.position = {static_cast<float>(i), 1, 2};
    sentry.baseYaw = 90;
    sentry.yaw = 91.5f;
    sentry.pitch = -10;
    sentry.hitPoints = i == 0 ? 5000 : i;
    sentry.shotsFired = 9 + static_cast<uint32_t>(i);
    sentry.target = i % 2 == 0 ? -1 : 250;
    return sentry;
}

TEST(SentryStates, ThirtySentriesSendTheFirstTwentyFour)
{
    net::SentryStatesMessage m;
    for (int i = 0; i < 30; ++i) {
        m.sentries.push_back(WireSentry(i));
    }
    const Bytes bytes = wiretest::Encode(m);
    // Twenty-four sentries are the most one message carries, and the result must fit in 1200
    // bytes.
    EXPECT_LE(bytes.size(), 1200u);
    net::SentryStatesMessage back;
    ASSERT_TRUE(wiretest::Decode(bytes, back));
    ASSERT_EQ(back.sentries.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const net::SentryStateEntry& s = back.sentries[static_cast<size_t>(i)];
        // 0x1001 + i keeps only its low 12 bits, so sentry i reads back with id 1 + i.
        EXPECT_EQ(s.id, 1u + static_cast<uint32_t>(i));
        EXPECT_EQ(s.owner, i);
        EXPECT_EQ(s.team, m.sentries[static_cast<size_t>(i)].team);
        EXPECT_EQ(s.position, m.sentries[static_cast<size_t>(i)].position);
        EXPECT_EQ(s.yaw, 91.5f);
        // Hit points are clamped to 1023, so sentry 0's 5000 comes back as 1023.
        EXPECT_EQ(s.hitPoints, i == 0 ? 1023 : i);
        // Only the shot count modulo 8 travels; for i = 0, 9 reads back as 1.
        EXPECT_EQ(s.shotsFired, (9u + static_cast<uint32_t>(i)) % 8u);
        EXPECT_EQ(s.target, i % 2 == 0 ? -1 : 250);
    }
    net::SentryStatesMessage none;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(none), back));
    EXPECT_TRUE(back.sentries.empty());
    // The sentry count is 5 bits; 25 fits in the field but is past the limit of 24, so the reader
    // refuses it.
    EXPECT_FALSE(wiretest::Decode(wiretest::Raw(net::MessageType::SentryStates).Bits(25, 5).Bytes(), back));
}

TEST(ShieldStates, TwentyFiveShieldsSendTheFirstTwentyFour)
{
    net::ShieldStatesMessage m;
    for (int i = 0; i < 25; ++i) {
        net::ShieldStateEntry shield;
        // Ids 4095 downward use the full 12-bit id field without being cut.
        shield.id = static_cast<uint32_t>(4095 - i);
        shield.owner = i;
        shield.team = static_cast<uint8_t>(i % 2);
        shield.position = {1, static_cast<float>(i), 3};
        shield.yaw = -45;
        // Shield 3's -7 hit points read back as 0 and 1023 is kept, so the value is clamped into
        // 0..1023.
        shield.hitPoints = i == 3 ? -7 : 1023;
        shield.age = 0.125f * static_cast<float>(i);
        shield.ownerLeft = i % 3 == 1;
        m.shields.push_back(shield);
    }
    net::ShieldStatesMessage back;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(m), back));
    ASSERT_EQ(back.shields.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(back.shields[i].id, m.shields[i].id);
        EXPECT_EQ(back.shields[i].owner, m.shields[i].owner);
        EXPECT_EQ(back.shields[i].team, m.shields[i].team);
        EXPECT_EQ(back.shields[i].position, m.shields[i].position);
        EXPECT_EQ(back.shields[i].yaw, -45.0f);
        EXPECT_EQ(back.shields[i].hitPoints, i == 3 ? 0 : 1023);
        EXPECT_EQ(back.shields[i].age, m.shields[i].age);
        EXPECT_EQ(back.shields[i].ownerLeft, m.shields[i].ownerLeft);
    }
    // 31 is the largest 5-bit count and is refused like any count past 24.
    EXPECT_FALSE(wiretest::Decode(wiretest::Raw(net::MessageType::ShieldStates).Bits(31, 5).Bytes(), back));
}

// Every 8-bit value is a real slot, so an attacker or owner that is no slot (negative, or past the
// last slot) cannot travel: the message is not sent at all rather than blame slot 0 or a wrapped one.
// A hit's attacker is the exception for a negative value, which travels as no attacker.
TEST(WorldMessages, AnAttackerOrOwnerThatIsNoSlotIsNotSent)
{
    // -1 and -4 are below the first slot, 256 and 1000 past the last one an 8-bit field holds.
    for (const int slot : {-1, -4, 256, 1000}) {
        net::HitEventMessage hit;
        hit.attacker = slot;
        net::HitEventMessage hitBack;
        // Only a hit's negative attacker maps to no attacker; 256 and 1000 still stop the hit from
        // being sent.
        if (slot < 0) {
            ASSERT_TRUE(wiretest::Decode(wiretest::Encode(hit), hitBack)) << slot;
            EXPECT_EQ(hitBack.attacker, net::kNoAttacker) << slot;
        } else {
            EXPECT_TRUE(wiretest::Encode(hit).empty()) << slot;
        }
        net::ProjectileSpawnedMessage projectile;
        projectile.id = 1;
        projectile.owner = slot;
        EXPECT_TRUE(wiretest::Encode(projectile).empty()) << slot;
        net::HealingFieldMessage field;
        field.owner = slot;
        EXPECT_TRUE(wiretest::Encode(field).empty()) << slot;
        net::SentryStatesMessage sentries;
        sentries.sentries = {WireSentry(1), WireSentry(2)};
        // One bad owner among several entries is enough to drop the whole sentry message.
        sentries.sentries[1].owner = slot;
        EXPECT_TRUE(wiretest::Encode(sentries).empty()) << slot;
        net::ShieldStatesMessage shields;
        shields.shields.resize(2);
        shields.shields[0].owner = slot;
        EXPECT_TRUE(wiretest::Encode(shields).empty()) << slot;
    }
    // 0 and 255 are the two ends of the slot range and must travel as themselves.
    for (const int slot : {0, 255}) {
        net::HitEventMessage hit;
        hit.attacker = slot;
        net::HitEventMessage hitBack;
        ASSERT_TRUE(wiretest::Decode(wiretest::Encode(hit), hitBack)) << slot;
        EXPECT_EQ(hitBack.attacker, slot);
        net::ShieldStatesMessage shields;
        shields.shields.resize(1);
        shields.shields[0].owner = slot;
        net::ShieldStatesMessage shieldsBack;
        ASSERT_TRUE(wiretest::Decode(wiretest::Encode(shields), shieldsBack)) << slot;
        EXPECT_EQ(shieldsBack.shields[0].owner, slot);
    }
}

// A room that runs for long hands out more ids than the field holds; every id it hands out still
// reads back as itself and never as the "no id" 0.
TEST(WorldMessages, IdsOfALongRunningRoomReadBackAsThemselves)
{
    // 9000 spawns outrun the 4096 values of the 12-bit sentry and shield id fields, so ids have to
    // wrap while skipping 0 and ids still in use.
    const tune::Tuning tuning;
    IdList<Sentry> sentries;
    IdList<Shield> shields;
    const Sentry& keptSentry = SpawnSentry(sentries, 1, 0, glm::vec3(0), 0.0f, tuning.sentry);
    // Only this id is compared later; the kept sentry stays in the list for the whole loop, so its
    // id stays taken.
    const uint32_t keptId = keptSentry.id;
    for (int i = 0; i < 9000; ++i) {
        const Sentry& sentry = SpawnSentry(sentries, 2, 0, glm::vec3(0), 0.0f, tuning.sentry);
        ASSERT_NE(sentry.id, keptId);  // still alive, so not handed out again
        net::SentryStatesMessage m;
        m.sentries.resize(1);
        m.sentries[0].id = sentry.id;
        net::SentryStatesMessage back;
        ASSERT_TRUE(wiretest::Decode(wiretest::Encode(m), back));
        ASSERT_EQ(back.sentries[0].id, sentry.id) << i;
        ASSERT_NE(back.sentries[0].id, 0u) << i;
        // Removing each sentry right after checking it frees its id for reuse, which is what makes
        // the ids wrap.
        RemoveById(sentries, sentry.id);

        const Shield& shield = SpawnShield(shields, 2, 0, glm::vec3(0), 0.0f, tuning.shield);
        net::ShieldStatesMessage shieldMessage;
        shieldMessage.shields.resize(1);
        shieldMessage.shields[0].id = shield.id;
        net::ShieldStatesMessage shieldBack;
        ASSERT_TRUE(wiretest::Decode(wiretest::Encode(shieldMessage), shieldBack));
        ASSERT_EQ(shieldBack.shields[0].id, shield.id) << i;
        ASSERT_NE(shieldBack.shields[0].id, 0u) << i;
        RemoveById(shields, shield.id);
    }

    IdList<Projectile> projectiles;
    // Starting two below the top of the 24-bit projectile id range makes the third spawn wrap, and
    // the expected list shows it goes to 1, never 0.
    projectiles.nextId = 0xFFFFFEu;
    for (uint32_t expected : {0xFFFFFEu, 0xFFFFFFu, 1u, 2u}) {
        const Projectile& projectile = SpawnProjectile(projectiles, 0, glm::vec3(0), glm::vec3(0), 0, 0, 0.1f, 1);
        EXPECT_EQ(projectile.id, expected);
        net::ProjectileDetonatedMessage m;
        m.id = projectile.id;
        net::ProjectileDetonatedMessage back;
        ASSERT_TRUE(wiretest::Decode(wiretest::Encode(m), back));
        EXPECT_EQ(back.id, expected);
    }
}

// Builds a shot with shooter 17, weapon 9 and pellets whose x equals their index, so pellet order
// is checked on decode.
net::ShotEventMessage WireShot(int pellets)
{
    net::ShotEventMessage m;
    m.shooter = 17;
    m.shot.weapon = 9;
    m.shot.origin = {1, 2, 3};
    for (int i = 0; i < pellets; ++i) {
        m.shot.pelletEnds.push_back({static_cast<float>(i), -1, 100});
    }
    return m;
}

TEST(ShotEvent, ThirtyTwoPelletsRoundTripWithinTheDatagram)
{
    const net::ShotEventMessage m = WireShot(32);
    const Bytes bytes = wiretest::Encode(m);
    ASSERT_FALSE(bytes.empty());
    // Thirty-two pellets, the most a shot may carry, must still fit in 1200 bytes.
    EXPECT_LE(bytes.size(), 1200u);
    net::ShotEventMessage back;
    ASSERT_TRUE(wiretest::Decode(bytes, back));
    EXPECT_EQ(back.shooter, 17);
    EXPECT_EQ(back.shot.weapon, 9);
    EXPECT_EQ(back.shot.origin, m.shot.origin);
    EXPECT_EQ(back.shot.pelletEnds, m.shot.pelletEnds);
}

TEST(ShotEvent, InvalidShotsAreNeitherSentNorAccepted)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<net::ShotEventMessage> bad;
    // Each message breaks one rule: 33 pellets, no pellets, weapon 0, weapon 10, a NaN origin, an
    // infinite pellet end; the writer yields no bytes for each one.
    bad.push_back(WireShot(33));
    bad.push_back(WireShot(0));
    bad.push_back(WireShot(1));
    bad.back().shot.weapon = 0;
    bad.push_back(WireShot(1));
    bad.back().shot.weapon = 10;
    bad.push_back(WireShot(2));
    bad.back().shot.origin.y = nan;
    bad.push_back(WireShot(2));
    bad.back().shot.pelletEnds[1].z = -inf;
    for (const net::ShotEventMessage& m : bad) {
        EXPECT_TRUE(wiretest::Encode(m).empty());
    }

    net::ShotEventMessage back;
    wiretest::Raw thirtyThree(net::MessageType::ShotEvent);
    // Shooter 8 bits, weapon 4 bits, pellet count 6 bits; 33 fits in 6 bits, so the reader must
    // reject it by value, and the 3 origin floats plus 33 times 3 pellet floats make the message
    // otherwise complete.
    thirtyThree.Bits(1, 8).Bits(2, 4).Bits(33, 6);
    for (int i = 0; i < 3 + 33 * 3; ++i) {
        thirtyThree.Float(1.0f);
    }
    EXPECT_FALSE(wiretest::Decode(thirtyThree.Bytes(), back));
    const Bytes weaponZero = wiretest::Raw(net::MessageType::ShotEvent)
                                 .Bits(1, 8).Bits(0, 4).Bits(1, 6)
                                 .Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Bytes();
    // Weapon 0 is refused on read as well as on write.
    EXPECT_FALSE(wiretest::Decode(weaponZero, back));
    const Bytes infinite = wiretest::Raw(net::MessageType::ShotEvent)
                               .Bits(1, 8).Bits(3, 4).Bits(1, 6)
                               .Float(0).Float(0).Float(0).Float(0).Float(inf).Float(0).Bytes();
    // The fifth float is the first pellet's y; being infinite, it makes the reader refuse the
    // shot.
    EXPECT_FALSE(wiretest::Decode(infinite, back));
    const Bytes fine = wiretest::Raw(net::MessageType::ShotEvent)
                           .Bits(1, 8).Bits(3, 4).Bits(1, 6)
                           .Float(0).Float(0).Float(0).Float(0).Float(5).Float(0).Bytes();
    // The same layout with a finite 5 in that place is accepted, so the infinity alone caused the
    // refusal above.
    EXPECT_TRUE(wiretest::Decode(fine, back));
}

}  // namespace
