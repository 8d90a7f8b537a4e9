/*
 * Spawns the match's per-frame world effects: the player's own footsteps, thrown grenades drawn
 * with their tumble and a spark trail, and embers rising over burning characters.
 * SpawnWorldEffects drives all of it and does nothing without frame.tuning. Spark and ember counts
 * come from per-second rates accumulated in WorldObjects, so fractional rates carry over to later
 * frames. The audio, effects, game and models pointers are each checked before they are used.
 */
#include "client/world_effects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "client/audio_system.h"
#include "client/character_view.h"
#include "client/game_session.h"
#include "client/match_frame.h"
#include "client/rand01.h"
#include "client/rising_sparks.h"
#include "client/startup_sounds.h"
#include "client/world_models.h"
#include "client/world_objects.h"
#include "game/grenade_pose.h"
#include "render/effects.h"
#include "render/renderer.h"

namespace {

constexpr float kEmberHeight = 1.8f;

// One of the four footstep sounds at the feet, a little louder or softer and higher or lower each time.
void PlayFootstep(const MatchFrame& frame, const glm::vec3& feet)
{
    const tune::SoundTuning& sound = frame.tuning->sound;
    const int which = std::min(3, static_cast<int>(4.0f * Rand01()));
    const float volume = sound.footstepVolume * (1.0f + (2.0f * Rand01() - 1.0f) * sound.footstepVolumeSpread);
    const float pitch = 1.0f + (2.0f * Rand01() - 1.0f) * sound.footstepVolumeSpread;
    frame.audio->PlayAt(frame.sounds->footsteps[which], feet, sound.soundNear, sound.soundFar, volume, pitch);
}

void StepOwnFootsteps(WorldObjects& objects, const MatchFrame& frame)
{
    // Outside a match the stride tracker is reset, so a partial stride does not carry into the
    // next match.
    if (!frame.playing) {
        objects.ownSteps.Reset();
        return;
    }
    RemotePlayerView own;
    own.position = frame.display.position;
    own.onGround = frame.display.onGround != 0;
    // Only the stride is wanted; the other fields stay as they were so that no edge fires.
    own.shotCount = objects.ownSteps.shotCount;
    own.weapon = objects.ownSteps.weapon;
    // The tracker is advanced before the audio check, so strides are still counted when no sound
    // can be played.
    const RemoteSoundEvents events = objects.ownSteps.Update(own, frame.tuning->sound.footstepStride);
    if (frame.audio == nullptr || frame.sounds == nullptr) {
        return;
    }
    for (int i = 0; i < events.footsteps; ++i) {
        PlayFootstep(frame, frame.display.position);
    }
}

// Sparks behind the grenade where it is drawn.
void SpawnGrenadeTrail(const Projectile& projectile, const glm::vec3& drawnAt, const MatchFrame& frame, int sparks)
{
    const tune::Tuning& tuning = *frame.tuning;
    const tune::GrenadeTuning& grenade = tuning.grenade;
    const tune::ExplosionTuning& explosion = tuning.match.explosion;
    const glm::vec3 colour(explosion.fragmentColour[0], explosion.fragmentColour[1], explosion.fragmentColour[2]);
    const glm::vec3& v = projectile.velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // back is the unit direction opposite the flight. A grenade slower than 0.001 gets no offset,
    // so its sparks land on drawnAt plus jitter.
    const glm::vec3 back = speed > 0.001f ? -v / speed : glm::vec3(0.0f);
    for (int i = 0; i < sparks; ++i) {
        const float r1 = Rand01();
        const float r2 = Rand01();
        const float r3 = Rand01();
        const float r4 = Rand01();
        const glm::vec3 jitter((r1 - 0.5f) * grenade.trailJitter, (r2 - 0.5f) * grenade.trailJitter,
                               (r3 - 0.5f) * grenade.trailJitter);
        // Each spark lands up to one frame's travel behind the grenade. At speed 20 and dt 0.016
        // that is up to 0.32 units, plus up to half of trailJitter on each axis.
        const glm::vec3 position = drawnAt + back * (r4 * speed * frame.dt) + jitter;
        frame.effects->SpawnFlash(position, colour, explosion.flashFirst * explosion.fragmentDistanceScale,
                                  grenade.trailSecondFlash, grenade.trailLifetime);
    }
}

// Whole counts from an accumulator that carries its fraction to the next frame.
int TakeWhole(float& accumulator)
{
    if (!std::isfinite(accumulator) || accumulator < 0.0f) {
        accumulator = 0.0f;
        return 0;
    }
    const int whole = static_cast<int>(std::min(accumulator, 64.0f));
    accumulator -= std::floor(accumulator);
    return whole;
}

}  // namespace

// Without models the bounds stay zero, so a matrix is still built and the trail can follow the
// grenade even when it is not drawn.
glm::mat4 ThrownGrenadeMatrix(const Projectile& projectile, const std::vector<GrenadeTumble>& tumbles,
                              const MatchFrame& frame)
{
    glm::vec3 boundsMin(0.0f);
    glm::vec3 boundsMax(0.0f);
    if (frame.models != nullptr) {
        boundsMin = frame.models->grenade.boundsMin;
        boundsMax = frame.models->grenade.boundsMax;
    }
    return GrenadeModelMatrix(projectile, FindGrenadeTumble(tumbles, projectile), frame.world, boundsMin, boundsMax,
                              GrenadeDrawScale(*frame.tuning));
}

void SpawnWorldEffects(WorldObjects& objects, const MatchFrame& frame, const CharacterFrame& characters,
                       render::Renderer& renderer)
{
    if (frame.tuning == nullptr) {
        return;
    }
    const tune::Tuning& tuning = *frame.tuning;
    StepOwnFootsteps(objects, frame);

    objects.trailAccumulator += tuning.grenade.trailSparksPerSecond * frame.dt;
    // One count per frame, shared by every grenade, so each grenade gets the same number of trail
    // sparks.
    const int trailSparks = TakeWhole(objects.trailAccumulator);
    const bool drawGrenades = frame.models != nullptr && frame.models->grenadeLoaded;
    // Tumbles are stepped before the matrices are built, so each grenade is drawn at this frame's
    // spin.
    StepGrenadeTumbles(objects.grenadeTumbles, objects.projectiles, frame.dt, tuning.grenade.spinRate);
    for (const Projectile& projectile : objects.projectiles.items) {
        if (projectile.kind != kGrenadeProjectileKind) {
            continue;
        }
        const glm::mat4 matrix = ThrownGrenadeMatrix(projectile, objects.grenadeTumbles, frame);
        if (drawGrenades) {
            renderer.DrawStatic(frame.models->grenade, matrix, frame.viewProj, frame.lighting, nullptr, true, 1.0f);
        }
        if (frame.effects != nullptr) {
            // The translation column of the drawn matrix, so the trail starts where the grenade is
            // actually drawn.
            SpawnGrenadeTrail(projectile, glm::vec3(matrix[3]), frame, trailSparks);
        }
    }

    const RisingSparkLook ember = EmberLook(tuning.match.flame);
    objects.emberAccumulator += tuning.match.flame.tailValues[0] * frame.dt;
    const int embers = TakeWhole(objects.emberAccumulator);
    // The ember accumulator has already advanced by this point, so frames that spawn nothing still
    // keep their fraction.
    if (frame.effects == nullptr || embers == 0) {
        return;
    }
    // While the own power is active the own embers are hidden, just as an invisible remote's are.
    const bool ownInvisible = frame.display.powerActive != 0;
    if (frame.playing && frame.game != nullptr && frame.game->ownBurning && !ownInvisible) {
        SpawnRisingSparks(*frame.effects, frame.display.position, kEmberHeight, ember, embers);
    }
    for (const RemoteCharacterView& view : characters.remotes) {
        if (view.ember && !view.invisible) {
            SpawnRisingSparks(*frame.effects, view.position, kEmberHeight, ember, embers);
        }
    }
}
