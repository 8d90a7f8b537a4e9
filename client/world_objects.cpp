/*
 * Turns the session's per-frame world messages into the client's kept world objects, with their
 * sounds and effects, and then steps those objects. TakeWorldEvents runs first. It compares each
 * listed sentry and shield with last frame's list, swapped through scratch vectors, and takes the
 * projectile, drop and healing-field events. StepWorldObjects then advances projectiles and drops
 * in fixed ticks of the server's tick rate and ages the healing fields. DrawnDropPosition blends
 * each drop between its last two steps, while PresentGains and TakeCoinGrant turn the economy's
 * counters into flashes, sounds and coin grants.
 */
#include "client/world_objects.h"

#include <algorithm>
#include <limits>

#include "client/audio_system.h"
#include "client/explosion_effects.h"
#include "client/frame_steps.h"
#include "client/game_session.h"
#include "client/match_frame.h"
#include "client/rand01.h"
#include "client/startup_sounds.h"
#include "client/tracer_style.h"
#include "game/collision_world.h"
#include "game/sentry.h"
#include "render/effects.h"

namespace {

// Projectile kinds and drop kinds are separate fields; each of these equal constants is compared
// only with its own field.
constexpr uint8_t kGrenadeKind = 1;
constexpr uint8_t kStardustKind = 1;
// Limits the projectile steps in one frame; the leftover time is kept unless it grows beyond four
// ticks.
constexpr int kMaxProjectileSteps = 5;
// Sentries fire rifle rounds: they show and sound like the M4 row.
constexpr int kSentryWeaponRow = kWeaponM4;

const SentryMemory* FindMemory(const std::vector<SentryMemory>& memories, uint32_t id)
{
    // A linear search; null means the id was not listed last frame.
    for (const SentryMemory& memory : memories) {
        if (memory.id == id) {
            return &memory;
        }
    }
    return nullptr;
}

// A sentry's shot: a ray of its range from the muzzle along the barrel, stopped by the level, drawn
// and heard like another player's shot.
void ShowSentryShot(const net::SentryStateEntry& entry, const MatchFrame& frame)
{
    // TakeWorldEvents has already checked frame.tuning, the only caller path shown.
    const tune::Tuning& tuning = *frame.tuning;
    // A Sentry rebuilt from the listed pose, so that the game's muzzle and aim functions can be
    // used on it.
    Sentry sentry;
    sentry.position = entry.position;
    sentry.baseYaw = entry.baseYaw;
    sentry.yaw = entry.yaw;
    sentry.pitch = entry.pitch;
    const glm::vec3 muzzle = SentryMuzzle(sentry, tuning.sentry);
    const glm::vec3 direction = SentryAimDirection(sentry);
    // The ray spans the full target range and is cut at the first level hit. A radius of 0 makes
    // the sweep a plain ray.
    glm::vec3 end = muzzle + direction * tuning.sentry.targetRange;
    if (frame.world != nullptr) {
        const SweepHit hit = frame.world->SweepSphere(muzzle, end, 0.0f);
        if (hit.hit) {
            end = hit.point;
        }
    }
    if (frame.effects != nullptr) {
        const TracerStyle style = TracerStyleOf(tuning, kSentryWeaponRow);
        frame.effects->SpawnTracer(muzzle, end, style.colour, style.intensity, style.width, style.lifetime,
                                   style.speed, style.tail);
        const tune::ShotFeedbackTuning& feedback = tuning.shotFeedback;
        // The flash sits 6 cm ahead of the muzzle along the barrel.
        frame.effects->SpawnFlash(muzzle + direction * 0.06f,
                                  glm::vec3(feedback.muzzleFlashColour[0], feedback.muzzleFlashColour[1],
                                            feedback.muzzleFlashColour[2]),
                                  feedback.muzzleFlashFirst, feedback.muzzleFlashSecond, feedback.muzzleFlashLifetime);
    }
    if (frame.audio != nullptr && frame.sounds != nullptr) {
        const tune::WeaponTuning& row = tuning.Weapon(kSentryWeaponRow);
        float pitch = row.firePitch;
        if (row.firePitchVariation > 0.0f) {
            // The pitch falls uniformly in firePitch ± variation; for example, 1.0 with 0.05 gives
            // 0.95 to 1.05.
            pitch += (2.0f * Rand01() - 1.0f) * row.firePitchVariation;
        }
        frame.audio->PlayAt(frame.sounds->weaponFire[kSentryWeaponRow], muzzle, tuning.sound.fireSoundNear,
                            tuning.sound.fireSoundFar, row.fireVolume, pitch);
    }
}

void TakeSentries(WorldObjects& objects, const MatchFrame& frame)
{
    const tune::Tuning& tuning = *frame.tuning;
    const tune::SoundTuning& sound = tuning.sound;
    std::vector<SentryMemory>& previous = objects.sentryScratch;
    // After the swap, previous holds last frame's list and objects.sentries is refilled. Both
    // vectors keep their capacity from frame to frame.
    previous.swap(objects.sentries);
    objects.sentries.clear();
    for (const net::SentryStateEntry& entry : frame.game->sentries) {
        const SentryMemory* seen = FindMemory(previous, entry.id);
        // A sentry seen for the first time gets the placement sound at its position.
        if (seen == nullptr && frame.audio != nullptr && frame.sounds != nullptr) {
            frame.audio->PlayAt(frame.sounds->placeSentry, entry.position, sound.eventSoundNear, sound.eventSoundFar,
                                sound.placeSentryGain, 1.0f);
        }
        // A sentry seen for the first time counts as having had no target.
        const int lastTarget = seen != nullptr ? seen->target : -1;
        // The beep sounds when a live sentry gains a target or changes it, including on first
        // sight with a target. Losing a target is silent.
        if (entry.target >= 0 && entry.target != lastTarget && entry.hitPoints > 0 && frame.audio != nullptr &&
            frame.sounds != nullptr) {
            frame.audio->PlayAt(frame.sounds->beep, entry.position, sound.eventSoundNear, sound.eventSoundFar,
                                sound.beepGain, 1.0f);
        }
        // The first sight only records the counter.
        if (seen != nullptr && seen->shotsFired != entry.shotsFired) {
            // Any change of the counter shows exactly one shot, however many were fired between
            // two listings.
            ShowSentryShot(entry, frame);
        }
        objects.sentries.push_back({entry.id, entry.target, entry.shotsFired});
    }
}

void TakeShields(WorldObjects& objects, const MatchFrame& frame)
{
    const tune::Tuning& tuning = *frame.tuning;
    std::vector<uint32_t>& previous = objects.shieldScratch;
    previous.swap(objects.shieldIds);
    objects.shieldIds.clear();
    for (const net::ShieldStateEntry& entry : frame.game->shields) {
        // A linear search of last frame's ids.
        const bool seen = std::find(previous.begin(), previous.end(), entry.id) != previous.end();
        // Only a shield listed alive on first sight sounds. A shield first listed at 0 hit points
        // is still recorded, so it stays silent later.
        if (!seen && entry.hitPoints > 0 && frame.audio != nullptr && frame.sounds != nullptr) {
            frame.audio->PlayAt(frame.sounds->placeShield, entry.position, tuning.sound.eventSoundNear,
                                tuning.sound.eventSoundFar, tuning.shield.placeSoundVolume, 1.0f);
        }
        objects.shieldIds.push_back(entry.id);
    }
}

void TakeProjectiles(WorldObjects& objects, const MatchFrame& frame)
{
    const tune::Tuning& tuning = *frame.tuning;
    for (const net::ProjectileSpawnedMessage& message : frame.game->TakeProjectilesSpawned()) {
        // The same flight the server gives it, so that both see the same arc.
        Projectile projectile;
        projectile.id = message.id;
        projectile.owner = static_cast<uint32_t>(message.owner);
        projectile.position = message.position;
        projectile.velocity = message.velocity;
        projectile.kind = message.kind;
        // A grenade takes the grenade tuning, bounce and rest included.
        if (message.kind == kGrenadeKind) {
            projectile.gravity = tuning.grenade.gravity;
            projectile.radius = tuning.grenade.radius;
            projectile.fuse = tuning.grenade.fuseTime;
            projectile.bounces = 1;
            projectile.restitution = tuning.grenade.restitution;
            projectile.friction = tuning.grenade.bounceFriction;
            projectile.restSpeed = tuning.grenade.restSpeed;
        } else {
            projectile.gravity = tuning.match.rocket.gravity;
            projectile.radius = tuning.match.rocket.radius;
            projectile.fuse = tuning.match.rocket.fuseTime;
        }
        AddProjectileIfMissing(objects.projectiles, projectile);
    }
    for (const net::ProjectileDetonatedMessage& message : frame.game->TakeProjectileDetonations()) {
        // The explosion and its sound are shown at the server's position, whether or not the
        // client held that projectile.
        RemoveProjectile(objects.projectiles, message.id);
        if (frame.effects != nullptr) {
            SpawnExplosion(*frame.effects, message.position, tuning);
        }
        if (frame.audio != nullptr && frame.sounds != nullptr) {
            frame.audio->PlayAt(frame.sounds->explosion, message.position, tuning.sound.explosionSoundNear,
                                tuning.sound.explosionSoundFar, tuning.match.explosion.soundVolume, 1.0f);
        }
    }
}

void TakeDrops(WorldObjects& objects, const MatchFrame& frame)
{
    const tune::Tuning& tuning = *frame.tuning;
    for (const net::DropSpawnEntry& entry : frame.game->TakeDropsSpawned()) {
        // A drop reported taken before it was announced is dropped here. Its id is removed from
        // the list, so only its first announcement is ignored.
        auto early = std::find(objects.takenUnseenDrops.begin(), objects.takenUnseenDrops.end(), entry.id);
        if (early != objects.takenUnseenDrops.end()) {
            objects.takenUnseenDrops.erase(early);
            continue;
        }
        DeathDrop drop;
        drop.id = entry.id;
        drop.kind = entry.kind;
        drop.position = entry.position;
        drop.velocity = entry.velocity;
        drop.spin = entry.spin;
        if (FindById(objects.drops, drop.id) == nullptr) {
            // An id counts round: a new drop is not drawn from where one gone under its id last stepped.
            std::erase_if(objects.dropStepStarts, [&drop](const DropStepStart& start) { return start.id == drop.id; });
        }
        AddDropIfMissing(objects.drops, drop);
    }
    const tune::PickupTuning& pickups = tuning.match.pickups;
    for (const net::DropTakenMessage& message : frame.game->TakeDropsTaken()) {
        const DeathDrop* drop = FindById(objects.drops, message.dropId);
        if (drop == nullptr) {
            // Announced out of order: remember it so that its late announcement shows nothing.
            if (objects.takenUnseenDrops.size() >= kMaxRememberedTakenDrops) {
                // The list holds at most kMaxRememberedTakenDrops (64) ids; the oldest is
                // forgotten first.
                objects.takenUnseenDrops.erase(objects.takenUnseenDrops.begin());
            }
            objects.takenUnseenDrops.push_back(message.dropId);
            continue;
        }
        // The sound and the coin grant come only from the first taken message of a drop; repeats
        // are still marked below.
        if (drop->taken == 0) {
            if (frame.audio != nullptr && frame.sounds != nullptr) {
                if (drop->kind == kStardustKind) {
                    frame.audio->PlayAt(frame.sounds->stardustPickup, drop->position, tuning.sound.pickupSoundNear,
                                        tuning.sound.pickupSoundFar, pickups.stardustVolume, 1.0f);
                } else {
                    // The coin pitch falls uniformly in 1 ± coinPitchSpread.
                    const float pitch = 1.0f + (2.0f * Rand01() - 1.0f) * pickups.coinPitchSpread;
                    frame.audio->PlayAt(frame.sounds->coinPickup, drop->position, tuning.sound.pickupSoundNear,
                                        tuning.sound.pickupSoundFar, pickups.coinVolume, pitch);
                }
            }
            // Only a coin picked up by the own slot is counted; TakeCoinGrant hands the count out.
            if (drop->kind != kStardustKind && frame.ownId >= 0 && static_cast<int>(message.slot) == frame.ownId) {
                ++objects.pendingCoinGrant;
            }
        }
        MarkDropTaken(objects.drops, message.dropId);
    }
}

void TakeHealingFields(WorldObjects& objects, const MatchFrame& frame)
{
    for (const net::HealingFieldMessage& message : frame.game->TakeHealingFields()) {
        // Past kMaxHealingFields, the oldest field is removed before the new one is added.
        if (objects.healingFields.size() >= kMaxHealingFields) {
            objects.healingFields.erase(objects.healingFields.begin());  // the oldest
        }
        // A new field starts at age 0.
        objects.healingFields.push_back({message.id, message.position, 0.0f});
    }
}

}  // namespace

void TakeWorldEvents(WorldObjects& objects, const MatchFrame& frame)
{
    // Every step below uses the session's lists, and most dereference the tuning.
    if (frame.game == nullptr || frame.tuning == nullptr) {
        return;
    }
    TakeSentries(objects, frame);
    TakeShields(objects, frame);
    TakeProjectiles(objects, frame);
    TakeDrops(objects, frame);
    TakeHealingFields(objects, frame);
}

void StepWorldObjects(WorldObjects& objects, const MatchFrame& frame, double& projectileAccumulator)
{
    // Outside play, all drops, projectiles, fields, pending taken ids and both accumulators are
    // reset. The sentry and shield memories are kept.
    if (!frame.playing || frame.tuning == nullptr) {
        objects.drops.items.clear();
        objects.dropAccumulator = 0.0;
        objects.dropStepStarts.clear();
        objects.dropBlend = 0.0f;
        objects.projectiles.items.clear();
        objects.healingFields.clear();
        objects.takenUnseenDrops.clear();
        projectileAccumulator = 0.0;
        return;
    }
    const tune::Tuning& tuning = *frame.tuning;
    if (frame.world != nullptr) {
        // The tick length comes from the tick rate, clamped to at least 1 per second.
        const double step = 1.0 / static_cast<double>(std::max(tuning.loop.tickRate, 1));
        projectileAccumulator += static_cast<double>(frame.dt);
        int steps = 0;
        // At 64 ticks a second a step is 0.015625 s. A frame of 0.1 s runs 5 steps and leaves
        // 0.021875 s for the next frame.
        while (projectileAccumulator >= step && steps < kMaxProjectileSteps) {
            // Impacts the client finds are collected and thrown away; only the server's detonation
            // messages explode.
            objects.impactScratch.clear();
            AdvanceProjectiles(objects.projectiles, static_cast<float>(step), *frame.world, objects.impactScratch);
            projectileAccumulator -= step;
            ++steps;
        }
        // A backlog beyond four ticks is dropped entirely. The 0.021875 s in the example is kept,
        // since four ticks are 0.0625 s.
        if (projectileAccumulator > step * 4.0) {
            projectileAccumulator = 0.0;
        }
        // Drops bounce and rest by the length of their step: only the server's step, to the bit,
        // puts them where the server's lie. The frame time is capped, so no backlog is dropped.
        const float dropStep = 1.0f / static_cast<float>(std::max(tuning.loop.tickRate, 1));
        const double tick = static_cast<double>(dropStep);
        // A zero or negative frame time adds nothing.
        if (frame.dt > 0.0f) {
            objects.dropAccumulator += static_cast<double>(frame.dt);
        }
        // The ticks of the longest frame and of the fraction carried into it.
        const int maxDropSteps = static_cast<int>(static_cast<double>(kMaxFrameTime) / tick) + 2;
        int dropSteps = 0;
        while (objects.dropAccumulator >= tick && dropSteps < maxDropSteps) {
            // Refilled before each step, so the list holds each drop's position before the latest
            // step only.
            objects.dropStepStarts.clear();
            for (const DeathDrop& drop : objects.drops.items) {
                objects.dropStepStarts.push_back({drop.id, drop.position});
            }
            // The client never sees the level's kill height; a drop that falls out of the world
            // simply expires.
            AdvanceDrops(objects.drops, dropStep, *frame.world, tuning.match.drops,
                         std::numeric_limits<float>::lowest());
            objects.dropAccumulator -= tick;
            ++dropSteps;
        }
        // When the cap is reached, the leftover is cut to one tick. That keeps the blend at most 1
        // and stops the backlog from growing.
        if (dropSteps == maxDropSteps) {
            objects.dropAccumulator = std::min(objects.dropAccumulator, tick);
        }
        // The blend is how far into the next tick the frame is; half a tick left over gives 0.5.
        objects.dropBlend = static_cast<float>(std::min(objects.dropAccumulator / tick, 1.0));
    }
    const float lifetime = tuning.healingField.lifetime;
    for (HealingField& field : objects.healingFields) {
        field.age += frame.dt;
    }
    // Fields are removed once their age reaches the lifetime, so a lifetime of 0 removes each
    // field at its first step.
    std::erase_if(objects.healingFields, [lifetime](const HealingField& field) { return field.age >= lifetime; });
}

glm::vec3 DrawnDropPosition(const WorldObjects& objects, const DeathDrop& drop)
{
    for (const DropStepStart& start : objects.dropStepStarts) {
        if (start.id == drop.id) {
            // For example, a start height of 1, a current height of 0 and a blend of 0.25 give
            // 0.75.
            return start.position + (drop.position - start.position) * objects.dropBlend;
        }
    }
    return drop.position;  // not stepped yet: where it was rolled
}

void PresentGains(WorldObjects& objects, const MatchFrame& frame)
{
    if (frame.game == nullptr) {
        return;
    }
    const EconomyView& economy = frame.game->economy;
    // The gain is negative when the sums restart, and then nothing is shown.
    const int64_t gained = economy.metalEarnedSum - objects.lastMetalEarnedSum;
    // A new connection starts its sums again from 0: that is no gain.
    objects.lastMetalEarnedSum = economy.metalEarnedSum;
    if (gained > 0 && frame.currencyGains != nullptr) {
        // Gains beyond the int32 range are shown at the int32 maximum.
        const int64_t shown = std::min<int64_t>(gained, std::numeric_limits<int32_t>::max());
        hud::AddFlash(*frame.currencyGains, static_cast<int32_t>(shown));
    }
    if (gained > 0 && frame.audio != nullptr && frame.sounds != nullptr) {
        frame.audio->Play(frame.sounds->metalGain, 0.85f, 1.0f);
    }
    // Only a rise counts; a fall just resets the counter below.
    if (economy.metalSpent > objects.lastUpgradeCounter) {
        objects.upgradeHint = true;
        if (frame.audio != nullptr && frame.sounds != nullptr) frame.audio->Play(frame.sounds->upgrade, 0.9f, 1.0f);
    }
    objects.lastUpgradeCounter = economy.metalSpent;
    // Both popup lists are aged here once a frame, whether or not anything was gained.
    if (frame.damageNumbers != nullptr) hud::AgePopups(*frame.damageNumbers, frame.dt);
    if (frame.currencyGains != nullptr) hud::AgePopupsB(*frame.currencyGains, frame.dt);
}

int TakeCoinGrant(WorldObjects& objects)
{
    // The count is read and reset, so each pick-up is granted once.
    const int coins = objects.pendingCoinGrant;
    objects.pendingCoinGrant = 0;
    return coins;
}
