/*
 * Stages named test scenes for the render check into a CheckScene: effects, health-bomb fields,
 * resource sprites, a greybox overlay, and grenade, sentry and shield props posed by game code.
 * Init prepares the effect system, the field volumes, the drop sprite sheet and the greybox mesh
 * once. Stage then clears them through Reset, points the scene's effect, field, sprite and
 * debug-mesh pointers at this object's members as the named scene needs, and fills them. Most
 * placements come from FrameOf, a flat frame taken from the scene's camera, so the camera must be
 * set before staging; Random01 supplies the variety. The heavy scene is meant to be refilled each
 * frame with StepHeavy.
 */
#include "tools/render_check/effect_scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/asset_paths.h"
#include "game/grenade_pose.h"
#include "game/id_list.h"
#include "game/projectile.h"
#include "game/shield.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/geometric.hpp>

namespace {

constexpr float kDegToRad = 0.017453292f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Reads a three-float colour from the tuning arrays.
glm::vec3 Colour3(const float c[3]) { return glm::vec3(c[0], c[1], c[2]); }

// A grenade thrown from `from` at `velocity`, stepped by the game's own projectile step and posed by
// the game's own functions, as the client's frame draws it: `seconds` into its flight, or when
// `seconds` is negative once it rests and has settled. False when it found no rest in 20 s.
bool ThrowGrenadeProp(const CheckScene& scene, const CollisionWorld& world, int model, const glm::vec3& from,
                      const glm::vec3& velocity, float seconds, CheckProp& prop, Projectile& shown) {
    const tune::GrenadeTuning& grenade = scene.tuning.grenade;
    // A one-projectile list local to this call; game code steps it here without any match around
    // it.
    IdList<Projectile> list;
    SpawnProjectile(list, 0, from, velocity, kGrenadeProjectileKind, grenade.gravity, grenade.radius, 60.0f);
    SetProjectileBounce(list, grenade.restitution, grenade.bounceFriction, grenade.restSpeed);
    std::vector<GrenadeTumble> tumbles;
    std::vector<Projectile> detonated;
    // Steps 64 times a second, so the loop cap of 64 * 20 steps is the 20 seconds in the
    // description. The loop also ends if the projectile leaves the list.
    const float tick = 1.0f / 64.0f;
    // The time to turn half a turn at the spin rate; the rate is clamped to at least 1 so zero
    // cannot divide. For example, a spin rate of 360 gives 0.5 s.
    const float settle = 180.0f / std::max(grenade.spinRate, 1.0f);
    float restAge = -1.0f;
    for (int n = 0; n < 64 * 20 && !list.items.empty(); ++n) {
        const Projectile& p = list.items[0];
        // Checked before stepping, so `seconds` 0 poses the grenade at launch. A negative value
        // waits for the first resting step and then `settle` seconds more, so the tumble finishes.
        if (seconds >= 0.0f ? p.age >= seconds : restAge >= 0.0f && p.age >= restAge + settle) {
            shown = p;
            const render::StaticModel& drawn = *scene.propModels[size_t(model)];
            prop.model = model;
            prop.matrix = GrenadeModelMatrix(p, FindGrenadeTumble(tumbles, p), &world, drawn.boundsMin, drawn.boundsMax,
                                             GrenadeDrawScale(scene.tuning));
            prop.outline = true;
            return true;
        }
        AdvanceProjectiles(list, tick, world, detonated);
        StepGrenadeTumbles(tumbles, list, tick, grenade.spinRate);
        // Only the first step that finds it resting sets restAge.
        if (!list.items.empty() && list.items[0].resting != 0 && restAge < 0.0f) restAge = list.items[0].age;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& EffectScenes::Names() {
    // The scenes chosen by name in turn. heavy, grenade_slope and props are accepted by IsScene
    // and Stage but left out of this list.
    static const std::vector<std::string> names = {"tracers", "blast", "flames", "beams", "fields", "drops", "greybox"};
    return names;
}

bool EffectScenes::IsScene(const std::string& name) {
    if (name == "heavy" || name == "grenade_slope" || name == "props") return true;
    for (const std::string& known : Names()) {
        if (known == name) return true;
    }
    return false;
}

float EffectScenes::Random01() {
    // One xorshift step with shifts 13, 17 and 5. The state is shifted right by 8 and divided by
    // 2^24, which for a 32-bit state gives a value in [0, 1) that never reaches 1.
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return float(random >> 8) / 16777216.0f;
}

bool EffectScenes::Init(const tune::Tuning& tuning) {
    // Only the effect system is required. A failed field shader or sprite sheet is just flagged,
    // and the scenes that need it then return false from Stage.
    if (!effects.Init()) {
        std::fprintf(stderr, "effects init failed\n");
        return false;
    }
    fieldsReady = fields.Init();
    if (!fieldsReady) std::fprintf(stderr, "[healthbomb] volume shader failed; fields will be invisible\n");
    // The sheet's metadata lets QueueDrops find the coin and stardust rows by name before falling
    // back to the tuned row numbers.
    dropsMetadata = LoadSheetMetadata(AssetPath("sprites/resources.json"));
    const tune::DropTuning& grid = tuning.match.drops;
    dropsReady = drops.Load(AssetPath("sprites/resources.png"), grid.sheetColumns, grid.sheetRows);
    if (!dropsReady) std::printf("[resources] sprite sheet unavailable; drops will not be drawn\n");
    greybox.BuildGreybox();
    // The greybox collision is built first and its debug mesh made from it; the result of that
    // build is what Init returns.
    return BuildLevelDebugMesh(greyboxMesh, greybox, tuning.renderer);
}

void EffectScenes::Destroy() {
    effects.Destroy();
    fields.Destroy();
    drops.Destroy();
    greyboxMesh.Destroy();
}

EffectScenes::Frame EffectScenes::FrameOf(const CheckScene& scene) {
    Frame frame;
    glm::vec3 view = scene.camera.target - scene.camera.eye;
    view.y = 0.0f;
    const float length = std::sqrt(view.x * view.x + view.z * view.z);
    // The view direction flattened onto the ground and normalised. When the camera looks straight
    // up or down, -z is used.
    frame.forward = length > 1e-6f ? view / length : glm::vec3(0.0f, 0.0f, -1.0f);
    frame.right = CheckCameraRight(scene.camera);
    frame.focus = scene.camera.target;
    // Where a third-person player's weapon would be, ahead of the camera.
    frame.muzzle = scene.camera.eye + frame.right * 0.55f - kUp * 0.7f + frame.forward * 2.5f;
    return frame;
}

void EffectScenes::Reset(CheckScene& scene) {
    effects.Clear();
    fields.Clear();
    drops.Clear();
    // Only the drops scene sets an outline, so it is cleared here to stop it carrying into the
    // next scene.
    drops.outline = 0.0f;
    // All scene pointers are cleared, so a staged scene draws only what it attaches itself.
    scene.effects = nullptr;
    scene.fields = nullptr;
    scene.sprites = nullptr;
    scene.debugMesh = nullptr;
}

bool EffectScenes::Stage(const std::string& name, CheckScene& scene) {
    Reset(scene);
    // Effects are attached for every name, including names that then fail and return false.
    scene.effects = &effects;
    if (name == "tracers") StageTracers(scene);
    else if (name == "blast") StageBlast(scene);
    else if (name == "flames") StageFlames(scene);
    else if (name == "beams") StageBeams(scene);
    else if (name == "fields") return StageFields(scene);
    else if (name == "drops") return StageDrops(scene);
    else if (name == "greybox") StageGreybox(scene);
    else if (name == "grenade_slope") return StageGrenadeSlope(scene);
    else if (name == "props") return StageProps(scene);
    else if (name == "heavy") {
        // heavy attaches fields and drops only when they loaded. StepHeavy with dt 0 fills the
        // pools without ageing anything.
        scene.fields = fieldsReady ? &fields : nullptr;
        scene.sprites = dropsReady ? &drops : nullptr;
        StepHeavy(scene, 0.0f);
    } else {
        return false;
    }
    return true;
}

void EffectScenes::StageTracers(CheckScene& scene) {
    const Frame f = FrameOf(scene);
    const tune::ShotFeedbackTuning& shot = scene.tuning.shotFeedback;
    const glm::vec3 colour = Colour3(shot.tracerColour);
    // Standing tracers of a few shots, fading; then a burst of travelling rounds, one every 15 ms,
    // so that the streaks are caught at every stage of their flight (a round crosses the 40 m in
    // about a fifth of a second: a burst aged any longer has landed); and the laser's blue line.
    for (int i = 0; i < 4; ++i) {
        // Impacts 4 to 7 ahead of the focus, spread from -1.35 to 1.35 across and 0.6 below.
        const glm::vec3 impact = f.focus + f.forward * (4.0f + float(i)) + f.right * (float(i) - 1.5f) * 0.9f - kUp * 0.6f;
        effects.SpawnTracer(f.muzzle, impact, colour, shot.tracerIntensity, shot.tracerWidth * 1.5f, 0.45f, 0.0f, 0.0f);
        effects.SpawnFlash(impact, Colour3(shot.hitFlashColour), 0.9f, 0.35f, 0.4f);
        // Aged after each spawn, so the four standing tracers fade by different amounts.
        effects.Update(0.04f);
    }
    for (int i = 0; i < 10; ++i) {
        // Ten targets 40 ahead, 1.6 apart across, at heights of -1, 0 or +1 in turn.
        const glm::vec3 impact = f.focus + f.forward * 40.0f + f.right * (float(i) - 4.5f) * 1.6f + kUp * (float(i % 3) - 1.0f);
        effects.SpawnTracer(f.muzzle, impact, colour, shot.tracerIntensity, shot.tracerWidth * 2.0f, shot.tracerLifetime,
                            shot.tracerSpeed, shot.tracerTail);
        effects.Update(0.015f);
    }
    const tune::WeaponTuning& laser = scene.tuning.weapons[3];
    effects.SpawnTracer(f.muzzle - f.right * 0.9f, f.focus + f.forward * 12.0f - f.right * 3.0f, Colour3(laser.tracerColour),
                        laser.tracerIntensity, laser.tracerWidth, laser.tracerLifetime, 0.0f, 0.0f);
}

void EffectScenes::StageBlast(CheckScene& scene) {
    const Frame f = FrameOf(scene);
    const tune::ExplosionTuning& blast = scene.tuning.match.explosion;
    const glm::vec3 centre = f.focus + f.forward * 2.0f - kUp * 0.4f;
    // Reach is the rocket's explosion radius scaled by the fragment distance scale. Puff spread,
    // speed and size all follow it.
    const float reach = scene.tuning.match.rocket.explosionRadius * blast.fragmentDistanceScale;
    // A fireball of puffs swelling out from the white-hot core, then the fragments thrown from it.
    for (int i = 0; i < 24; ++i) {
        // x and z lie in [-1, 1) and y in [-0.6, 1), so the fireball leans upward.
        const glm::vec3 offset(Random01() * 2.0f - 1.0f, Random01() * 1.6f - 0.6f, Random01() * 2.0f - 1.0f);
        // One draw picks both the colour between flash and fragment and a lifetime 0.7 to 1.2
        // times the tuned one.
        const float heat = Random01();
        effects.Spawn(centre + offset * reach * 0.25f, offset * reach * 0.8f,
                      glm::mix(Colour3(blast.flashColour), Colour3(blast.fragmentColour), heat), 0.28f,
                      blast.flashSecond * (0.6f + 0.6f * Random01()), reach * 1.5f, 5.0f, blast.lifetime * (0.7f + 0.5f * heat));
    }
    effects.SpawnFlash(centre, glm::vec3(1.0f, 0.95f, 0.85f), 0.7f, blast.flashSecond, blast.lifetime * 0.5f);
    // Twice the tuned fragment count, for a denser check picture.
    const int fragments = int(blast.fragmentCount) * 2;
    for (int i = 0; i < fragments; ++i) {
        const float yaw = Random01() * 6.2831853f;
        // Pitch from -0.1 to 0.7 of a right angle, that is -9 to 63 degrees, so most fragments fly
        // upward.
        const float pitch = (Random01() * 0.8f - 0.1f) * 1.5707963f;
        const glm::vec3 direction(std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch));
        // The speed is about reach divided by lifetime, scaled by 0.6 to 1.4, so fragments cover
        // roughly the reach over their life.
        const float speed = reach / blast.lifetime * (0.6f + 0.8f * Random01());
        effects.Spawn(centre, direction * speed, Colour3(blast.fragmentColour), 0.9f, 0.12f, 0.3f, 3.0f,
                      blast.lifetime * (0.8f + 0.6f * Random01()));
    }
    // The scene is aged 0.07 s, so the puffs have begun to spread.
    effects.Update(0.07f);
}

void EffectScenes::StageFlames(CheckScene& scene) {
    const Frame f = FrameOf(scene);
    const tune::FlameTuning& flame = scene.tuning.match.flame;
    const float startSize = 2.0f * flame.startRadius;
    // Size grows linearly from the nozzle diameter to the flame's end diameter over one lifetime.
    // For example, radii 0.1 and 0.5 over 1 s give a start size of 0.2 and a growth of 0.8 per
    // second.
    const float growth = (2.0f * flame.endRadius - startSize) / flame.particleLifetime;
    // The aim tilts slightly down from the flat forward.
    const glm::vec3 aim = glm::normalize(f.forward - kUp * 0.06f);
    const glm::vec3 side = f.right;
    // Side and lift span the plane across the aim, where each puff's cone offset is placed.
    const glm::vec3 lift = glm::cross(side, aim);
    // Half a second of firing: a burst a frame, each puff thrown into the cone and slowed by drag,
    // swelling from the nozzle's size to the flame's and cooling from yellow to deep orange.
    for (int step = 0; step < 30; ++step) {
        for (int k = 0; k < int(flame.burstCount); ++k) {
            // The square root of a uniform number spreads the directions evenly over the cone's
            // disc instead of bunching them at its axis.
            const float angle = flame.burstConeAngle * kDegToRad * std::sqrt(Random01());
            const float around = Random01() * 6.2831853f;
            // An offset of length tan(angle) across the aim turns the direction by `angle` from
            // it, around the cone at `around`.
            const glm::vec3 direction = glm::normalize(aim + (side * std::cos(around) + lift * std::sin(around)) * std::tan(angle));
            const float speed = flame.particleSpeed * (1.0f + flame.burstSpeedSpread * (Random01() * 2.0f - 1.0f));
            // From 35% to all of the way toward the cool colour.
            const glm::vec3 colour = glm::mix(Colour3(flame.hotColour), Colour3(flame.coolColour), 0.35f + 0.65f * Random01());
            effects.Spawn(f.muzzle, direction * speed, colour, 0.1f, startSize, growth, flame.dragRate,
                          flame.particleLifetime * (0.8f + 0.4f * Random01()));
        }
        // Thirty steps of a sixtieth of a second each make the half second in the description.
        effects.Update(1.0f / 60.0f);
    }
}

void EffectScenes::StageBeams(CheckScene& scene) {
    const Frame f = FrameOf(scene);
    // The laser from the hand, a healing beam from the left and a hot beam crossing high.
    effects.SpawnBeam(f.muzzle, f.focus + f.forward * 10.0f + f.right * 1.5f, glm::vec3(0.35f, 0.7f, 1.0f), 1.6f, 0.14f,
                      0.05f, 0.5f);
    effects.SpawnBeam(f.focus - f.right * 5.0f + kUp * 0.5f, f.focus + f.forward * 3.0f + f.right * 0.5f,
                      glm::vec3(0.3f, 1.0f, 0.45f), 1.2f, 0.3f, 0.15f, 0.6f);
    effects.SpawnBeam(f.focus + f.right * 6.0f + kUp * 3.0f, f.focus - f.right * 4.0f + f.forward * 6.0f + kUp * 2.0f,
                      glm::vec3(1.0f, 0.45f, 0.12f), 1.4f, 0.5f, 0.2f, 0.6f);
    // Aged 0.08 s so the beams show a little way into their life.
    effects.Update(0.08f);
}

bool EffectScenes::StageFields(CheckScene& scene) {
    // Nothing is attached when the volume shader failed, and the scene reports failure.
    if (!fieldsReady) return false;
    scene.fields = &fields;
    const Frame f = FrameOf(scene);
    const tune::HealingFieldTuning& field = scene.tuning.healingField;
    const glm::vec3 colour = Colour3(field.colour);
    // One seen from outside, a little way off; one the camera stands in.
    fields.AddField(f.focus + f.right * 2.5f + f.forward * 2.0f - kUp * 0.8f, field.radius * 0.4f, colour, field.faceAlpha,
                    field.rimAlpha, field.rimPower);
    fields.AddField(scene.camera.eye + f.forward * 1.5f - kUp * 1.2f, field.radius, colour, field.faceAlpha,
                    field.rimAlpha, field.rimPower);
    return true;
}

void EffectScenes::QueueDrops(CheckScene& scene, int count, float spread) {
    const Frame f = FrameOf(scene);
    const tune::DropTuning& grid = scene.tuning.match.drops;
    int coinRow = dropsMetadata.FindRow("coins");
    int stardustRow = dropsMetadata.FindRow("stardust");
    if (coinRow < 0) coinRow = grid.coinRow;
    if (stardustRow < 0) stardustRow = grid.stardustRow;
    const float above = scene.camera.eye.y + 2.0f;
    // Columns are the floor of the square root of count, at least 1. For example, 12 drops give 3
    // columns in 4 rows.
    const int across = std::max(1, int(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
        // Odd rows are shifted by half a spacing, so the drops lie staggered. For example, with 3
        // columns drop 4 is in row 1, column 1, at u = 0.5 * spread.
        const float u = (float(i % across) - float(across - 1) * 0.5f + 0.5f * float((i / across) % 2)) * spread;
        const float v = float(i / across) * spread;
        glm::vec3 at = f.focus + f.right * u + f.forward * (v - 1.5f);
        // The floor is searched from 2 above the eye, falling back to 1.4 below the focus. The
        // drop is raised by half its size plus its bob height.
        at.y = scene.FloorAt(at.x, at.z, above, f.focus.y - 1.4f) + grid.spriteSize * 0.5f + grid.bobHeight;
        // Two coins for every stardust. Frames cycle by index, with the frame count clamped to at
        // least 1.
        const bool coin = i % 3 != 2;
        if (coin) {
            drops.Queue(at, grid.spriteSize, i % std::max(grid.coinFrames, 1), coinRow, glm::vec3(1.0f, 0.82f, 0.32f), 1.0f);
        } else {
            drops.Queue(at, grid.spriteSize, i % std::max(grid.stardustFrames, 1), stardustRow, glm::vec3(0.5f, 0.75f, 1.0f),
                        1.0f);
        }
    }
}

bool EffectScenes::StageDrops(CheckScene& scene) {
    if (!dropsReady) return false;
    scene.sprites = &drops;
    // The outline is set for this scene only; Reset sets it back to 0.
    drops.outline = 1.5f;
    QueueDrops(scene, 12, 1.5f);
    return true;
}

void EffectScenes::StageGreybox(CheckScene& scene) {
    scene.debugMesh = &greyboxMesh;
    // A fixed camera overlooks the greybox from above one corner, independent of the loaded map.
    scene.camera.eye = glm::vec3(11.0f, 8.0f, 15.0f);
    scene.camera.target = glm::vec3(-1.0f, 0.0f, -2.0f);
    // A few shots across the blocks, so that effects show against the overlay too.
    effects.SpawnTracer(glm::vec3(-4.0f, 1.2f, 8.0f), glm::vec3(4.0f, 1.2f, -1.0f), Colour3(scene.tuning.shotFeedback.tracerColour),
                        1.2f, 0.06f, 0.3f, 0.0f, 0.0f);
}

void EffectScenes::StepHeavy(CheckScene& scene, float dt) {
    // Existing effects are aged first; the loops then top each pool back up. The counts therefore
    // stay at 5000 tracers, 2000 particles and 50 beams as old ones expire.
    effects.Update(dt);
    const Frame f = FrameOf(scene);
    const tune::ShotFeedbackTuning& shot = scene.tuning.shotFeedback;
    auto around = [&](float radius, float height) {
        return f.focus + f.forward * (Random01() * radius * 1.5f) + f.right * ((Random01() * 2.0f - 1.0f) * radius) +
               kUp * (Random01() * height - 1.0f);
    };
    while (effects.tracers.size() < 5000) {
        const glm::vec3 from = around(20.0f, 4.0f);
        // The tracer runs through a second random point, out to twice the distance to it.
        effects.SpawnTracer(from, from + (around(20.0f, 4.0f) - from) * 2.0f, Colour3(shot.tracerColour), shot.tracerIntensity,
                            shot.tracerWidth * 2.0f, shot.tracerLifetime, shot.tracerSpeed, shot.tracerTail);
        // A new tracer with a lifetime under 0.05 is taken out again, and the loop draws another.
        if (effects.tracers.back().lifetime < 0.05f) effects.tracers.pop_back();
    }
    while (effects.particles.size() < 2000) {
        const glm::vec3 velocity((Random01() * 2.0f - 1.0f) * 6.0f, Random01() * 5.0f, (Random01() * 2.0f - 1.0f) * 6.0f);
        effects.Spawn(around(15.0f, 3.0f), velocity, glm::vec3(1.0f, 0.5f + 0.4f * Random01(), 0.15f), 0.4f,
                      0.15f + 0.3f * Random01(), 0.4f, 2.5f, 0.3f + 0.5f * Random01());
    }
    while (effects.beams.size() < 50) {
        effects.SpawnBeam(around(12.0f, 3.0f), around(12.0f, 3.0f), glm::vec3(0.35f, 0.7f, 1.0f), 1.2f, 0.12f, 0.05f,
                          0.3f + 0.4f * Random01());
    }
    // Fields and drops are cleared and rebuilt on every step instead of being aged.
    if (fieldsReady) {
        fields.Clear();
        StageFields(scene);
    }
    if (dropsReady) {
        drops.Clear();
        QueueDrops(scene, 2000, 0.55f);
    }
}

bool EffectScenes::StageGrenadeSlope(CheckScene& scene) {
    int grenadeModel = -1;
    for (size_t p = 0; p < scene.propNames.size(); ++p) {
        // Finds the grenade model by file name. The last match wins, and there is none when
        // LoadProps has not run.
        if (scene.propNames[p] == scene.tuning.grenade.model) grenadeModel = int(p);
    }
    if (grenadeModel < 0) return false;
    CollisionWorld world;
    // The collision world is built from a copy, so the scene's map triangles stay as they are.
    std::vector<Triangle> triangles = scene.map.triangles;
    if (!world.SetTriangles(std::move(triangles))) return false;
    // The largest slope of the level between 15 and 40 degrees that faces the sky.
    const Triangle* slope = nullptr;
    float largest = 0.0f;
    glm::vec3 normal(0.0f, 1.0f, 0.0f);
    for (const Triangle& t : world.triangles) {
        const glm::vec3 n = glm::cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
        // The length of the cross product is twice the triangle's area, which orders triangles the
        // same way as the area does.
        const float area = glm::length(n);
        // Written this way so that zero and NaN lengths are both skipped.
        if (!(area > 0.0f)) continue;
        glm::vec3 unit = n / area;
        if (unit.y < 0.0f) unit = -unit;
        // unit.y between cos 40 and cos 15 degrees keeps slopes of 15 to 40 degrees. Triangles no
        // larger than the best so far are skipped before the sky test.
        if (unit.y < std::cos(40.0f * kDegToRad) || unit.y > std::cos(15.0f * kDegToRad) || area <= largest) continue;
        const glm::vec3 centre = (t.v[0] + t.v[1] + t.v[2]) / 3.0f;
        // Open sky above it.
        if (world.SweepSphere(centre + unit * 0.05f, centre + glm::vec3(0.0f, 20.0f, 0.0f), 0.0f).hit) continue;
        largest = area;
        slope = &t;
        normal = unit;
    }
    if (slope == nullptr) return false;
    const glm::vec3 centre = (slope->v[0] + slope->v[1] + slope->v[2]) / 3.0f;
    // Dropped from a metre above with the game's own step, come to rest and posed as the game does.
    CheckProp prop;
    Projectile grenade;
    // A negative time waits for rest and settling, so the grenade is shown as the game poses it
    // once still.
    if (!ThrowGrenadeProp(scene, world, grenadeModel, centre + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), -1.0f, prop,
                          grenade)) {
        return false;
    }
    const glm::vec3 rest = grenade.position;
    // Casts a ray 5 down from the resting centre to find the surface under it.
    const SweepHit below = world.SweepSphere(rest, rest - glm::vec3(0.0f, 5.0f, 0.0f), 0.0f);
    float lowest = 0.0f;
    const render::StaticModel& model = *scene.propModels[size_t(grenadeModel)];
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of `corner` pick max or min for x, y and z, walking all eight corners of
        // the model's box.
        const glm::vec3 c((corner & 1) ? model.boundsMax.x : model.boundsMin.x,
                          (corner & 2) ? model.boundsMax.y : model.boundsMin.y,
                          (corner & 4) ? model.boundsMax.z : model.boundsMin.z);
        // The signed distance of each transformed corner from the surface point, along the slope
        // normal. The smallest is how far the lowest corner sits above the surface, and negative
        // means sunk into it.
        const float along = glm::dot(normal, glm::vec3(prop.matrix * glm::vec4(c, 1.0f)) - below.point);
        lowest = corner == 0 ? along : std::min(lowest, along);
    }
    std::printf("[render] grenade resting at %.2f %.2f %.2f on a %.0f-degree slope, its centre %.3f m above the "
                "surface below it, its model's lowest point %.3f m from the surface along its normal\n",
                double(rest.x), double(rest.y), double(rest.z), double(std::acos(normal.y) / kDegToRad),
                below.hit ? double(rest.y - below.point.y) : -1.0, below.hit ? double(lowest) : -1.0);
    // The scene's props are replaced by the one grenade.
    scene.props.clear();
    scene.props.push_back(prop);
    // Looking across the slope from a little above, a metre and a half away.
    glm::vec3 across(-normal.z, 0.0f, normal.x);
    if (glm::length(across) < 1e-4f) across = glm::vec3(1.0f, 0.0f, 0.0f);
    across = glm::normalize(across);
    scene.camera.eye = rest + across * 0.9f + glm::vec3(0.0f, 0.12f, 0.0f);
    scene.camera.target = rest;
    // A narrower view, so the small grenade fills more of the picture.
    scene.camera.fieldOfView = 40.0f;
    return true;
}

bool EffectScenes::StageProps(CheckScene& scene) {
    const tune::Tuning& tuning = scene.tuning;
    auto find = [&scene](const std::string& file) {
        for (size_t p = 0; p < scene.propNames.size(); ++p) {
            if (scene.propNames[p] == file) return int(p);
        }
        return -1;
    };
    const int grenade = find(tuning.grenade.model), sentry = find(tuning.sentry.model),
              shield = find(tuning.shield.model), pistol = find(tuning.weapons[tune::Tuning::kWeaponCount - 1].model);
    if (grenade < 0 || sentry < 0 || shield < 0 || pistol < 0 || scene.map.spawns.empty()) return false;
    const SpawnPoint& spawn = scene.map.spawns.front();
    const float facing = spawn.facing * kDegToRad;
    const glm::vec3 forward(-std::sin(facing), 0.0f, -std::cos(facing));
    const glm::vec3 right(-forward.z, 0.0f, forward.x);
    const glm::vec3 base = spawn.position;
    // Its lowest point on the floor.
    auto onFloor = [&](const glm::vec3& p, int model, float scale) {
        const float floor = scene.FloorAt(p.x, p.z, base.y + 3.0f, base.y);
        // Raises the point by the model's scaled lowest bound, so that bound rests on the floor.
        return glm::vec3(p.x, floor - scene.propModels[size_t(model)]->boundsMin.y * scale, p.z);
    };
    // Translate, rotate, then scale, so the model is scaled about its own origin.
    auto turned = [](const glm::vec3& at, float yawDegrees, float scale) {
        const glm::mat4 placed = glm::rotate(glm::translate(glm::mat4(1.0f), at), yawDegrees * kDegToRad, kUp);
        return glm::scale(placed, glm::vec3(scale));
    };
    CollisionWorld world;
    std::vector<Triangle> triangles = scene.map.triangles;
    if (!world.SetTriangles(std::move(triangles))) return false;
    // Thrown with the game's own step and posed as the game draws them: one come to rest on the
    // floor, one a tenth of a second into a throw across the view.
    CheckProp resting;
    CheckProp flying;
    // Only the props are needed from the throws; the projectile state is discarded.
    Projectile unused;
    if (!ThrowGrenadeProp(scene, world, grenade, base + forward * 1.6f - right * 0.45f + kUp * 0.4f, forward * 0.3f,
                          -1.0f, resting, unused) ||
        !ThrowGrenadeProp(scene, world, grenade, base + forward * 1.6f + kUp * 1.0f, right * 1.5f + kUp * 0.5f, 0.1f,
                          flying, unused)) {
        return false;
    }
    // The scene's props are replaced by these five.
    scene.props.clear();
    scene.props.push_back(resting);
    scene.props.push_back(flying);
    // The pistol is scaled by the character pose's model scale, and the sentry by its own tuned
    // scale.
    const float held = tuning.movement.pose.modelScale;
    scene.props.push_back({pistol, turned(onFloor(base + forward * 1.7f + right * 0.55f, pistol, held),
                                          spawn.facing + 80.0f, held)});
    const float sentryScale = tuning.sentry.modelScale;
    scene.props.push_back({sentry, turned(onFloor(base + forward * 3.4f + right * 1.4f, sentry, sentryScale),
                                          spawn.facing + 200.0f, sentryScale)});
    Shield wall;
    wall.position = base + forward * 6.5f - right * 2.2f;
    wall.position.y = scene.FloorAt(wall.position.x, wall.position.z, base.y + 3.0f, base.y);
    wall.yaw = spawn.facing + 20.0f;
    // The shield gets its matrix from the game's own ShieldModelMatrix at floor height, and is
    // drawn without an outline.
    scene.props.push_back({shield, ShieldModelMatrix(wall, tuning.shield), false});
    // The camera stands 1.5 up and slightly behind the spawn, looking 3 ahead and low, so all the
    // props are in view.
    scene.camera.eye = base + kUp * 1.5f - forward * 0.4f;
    scene.camera.target = base + forward * 3.0f + kUp * 0.4f;
    return true;
}
