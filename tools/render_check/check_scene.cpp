/*
 * Holds a stand-alone scene for the render check and draws it. LoadLevel, LoadArmours and
 * LoadProps fill the map geometry, the drawn level, the lights and the models. ArrangeCheck then
 * places characters, props and the camera around the map's first spawn. Pose moves each animator
 * on and rebuilds joint and model matrices, and UploadCharacters hands those joints to the
 * renderer. Draw runs the frame in six timed phases: sky, level and debug mesh; characters; props;
 * effects and fields; sprites; crosshair. AddCharacter and Draw read armours by index, so
 * LoadArmours must come first, and Destroy frees what the loads created.
 */
#include "tools/render_check/check_scene.h"

#include <glad/gl.h>

#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "game/asset_paths.h"
#include "game/match_options.h"

namespace {

// Degrees to radians, pi over 180. Spawn facings, yaws and the field of view are kept in degrees
// and converted where they are used.
constexpr float kDegToRad = 0.017453292f;

}  // namespace

glm::mat4 CheckViewProjection(const CheckCamera& camera, float aspect, bool reversedDepth) {
    const float fov = camera.fieldOfView * kDegToRad;
    const glm::mat4 projection = reversedDepth ? glm::perspectiveRH_ZO(fov, aspect, camera.farPlane, camera.nearPlane)
                                               : glm::perspectiveRH_NO(fov, aspect, camera.nearPlane, camera.farPlane);
    // The projection times the view: lookAt moves points into camera space first, with world +y as
    // the up direction.
    return projection * glm::lookAt(camera.eye, camera.target, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 CheckCameraRight(const CheckCamera& camera) {
    const glm::vec3 view = camera.target - camera.eye;
    // Turns the view's horizontal part a quarter turn about y. For example, a view along -z, (0,
    // 0, -1), gives right (1, 0, 0).
    const glm::vec3 right(-view.z, 0.0f, view.x);
    const float length = std::sqrt(right.x * right.x + right.z * right.z);
    // When the camera looks straight up or down the horizontal part vanishes, so +x is used
    // instead of dividing by about zero.
    return length > 1e-6f ? right / length : glm::vec3(1.0f, 0.0f, 0.0f);
}

CheckScene::~CheckScene() = default;

bool CheckScene::LoadLevel(const std::string& relativeMapPath) {
    // Stored before loading, so after a failure it still names the map that was asked for.
    mapPath = relativeMapPath;
    const std::string path = AssetPath(relativeMapPath);
    // Collision geometry first, then the drawn model from the same file. hasLevel is set only when
    // both load.
    if (!LoadMapGeometry(map, path, MapScale(tuning))) return false;
    if (!level.Load(path.c_str(), render::LevelModelOptions(tuning))) return false;
    hasLevel = true;
    // Reset to 0 and taken from the map list entry whose file matches exactly. A map missing from
    // the list keeps preset 0, and a later duplicate entry would win.
    skyPreset = 0;
    uint32_t count = 0;
    const MapInfo* maps = GetMapList(&count);
    for (uint32_t i = 0; i < count; ++i) {
        if (relativeMapPath == maps[i].mapFile) skyPreset = maps[i].skyPreset;
    }
    // Cleared so that a second LoadLevel replaces the lights instead of adding to them.
    lights.Clear();
    for (const AreaLight& area : map.lights) {
        render::PointLight light;
        light.position = area.position;
        light.colour = area.colour;
        // Radius grows with the square root of energy and intensity grows linearly. Negative
        // energy gets radius 0 but keeps its negative intensity. For example, energy 4 with a
        // radius factor of 2 gives radius 4.
        light.radius = std::sqrt(std::max(area.energy, 0.0f)) * tuning.lighting.mapLightRadiusFactor;
        light.intensity = area.energy * tuning.lighting.mapLightIntensityFactor;
        lights.Add(light);
    }
    // Only reports the count; a note is added when the list is longer than the renderer's
    // per-block light limit.
    std::printf("[light] %zu from the map%s\n", lights.lights.size(),
                lights.lights.size() > size_t(render::kMaxBlockLights) ? " (nearest 32 used per frame)" : "");
    return true;
}

bool CheckScene::LoadArmours() {
    for (int i = 0; i < tune::Tuning::kArmorCount; ++i) {
        // Stops at the first armour that fails. Earlier armours stay loaded and armoursLoaded
        // stays false.
        if (!armours[size_t(i)].Load(AssetPath(tuning.armors[i].model).c_str())) {
            std::fprintf(stderr, "[armor] %s model missing\n", tuning.armors[i].displayName);
            return false;
        }
    }
    armoursLoaded = true;
    return true;
}

bool CheckScene::LoadProps() {
    std::vector<std::string> files;
    // Starts at weapon 1, so weapon 0 of the table gets no prop.
    for (int w = 1; w < tune::Tuning::kWeaponCount; ++w) files.push_back(tuning.weapons[w].model);
    files.push_back(tuning.grenade.model);
    files.push_back(tuning.sentry.model);
    files.push_back(tuning.shield.model);
    // propNames stays parallel to propModels by index; the effect scenes find models by comparing
    // file names against it. A model is kept only after it loads, and on a failure the earlier
    // ones remain.
    for (const std::string& file : files) {
        auto model = std::make_unique<render::StaticModel>();
        if (!model->Load(AssetPath(file).c_str(), render::StaticModelOptions{})) {
            std::fprintf(stderr, "[weapon] %s could not be loaded\n", file.c_str());
            return false;
        }
        propModels.push_back(std::move(model));
        propNames.push_back(file);
    }
    return true;
}

float CheckScene::FloorAt(float x, float z, float above, float fallback) const {
    // Searches down at most 200 from `above`. A negative result means no floor was found. For
    // example, above 10 with a drop of 3 gives a floor at 7.
    const float drop = map.DistanceToFloor(glm::vec3(x, above, z), 200.0f);
    return drop < 0.0f ? fallback : above - drop;
}

CheckCharacter& CheckScene::AddCharacter(int armour, CheckMotion motion, const glm::vec3& feet, float yaw) {
    // The returned reference points into the characters vector, so it is valid only until the next
    // AddCharacter grows it.
    characters.emplace_back();
    CheckCharacter& character = characters.back();
    character.armour = armour;
    character.motion = motion;
    character.feet = feet;
    character.yaw = yaw;
    const render::SkinnedModel& model = armours[size_t(armour)];
    // Binds the animator to this armour's skeleton and clips. Dying characters start with the dead
    // flag set, so they play the death pose.
    character.animator.Reset(&model.skeleton, &model.clips, tuning.rig, tuning.movement.pose);
    character.animator.SetHoldStyle(0);
    character.animator.dead = motion == CheckMotion::Dying ? 1 : 0;
    return character;
}

bool CheckScene::ArrangeCheck() {
    // Needs a spawn to build around. Characters and props are appended, so a second call doubles
    // them.
    if (map.spawns.empty()) return false;
    const SpawnPoint& spawn = map.spawns.front();
    const float facing = spawn.facing * kDegToRad;
    // Facing 0 gives a forward of (0, 0, -1), which matches the character yaw convention, and
    // right is forward turned a quarter turn.
    const glm::vec3 forward(-std::sin(facing), 0.0f, -std::cos(facing));
    const glm::vec3 right(-forward.z, 0.0f, forward.x);
    const glm::vec3 base = spawn.position;
    // The floor is searched from 3 above the spawn; the spawn's own height is the fallback.
    const float above = base.y + 3.0f;
    auto onFloor = [&](glm::vec3 p) {
        p.y = FloorAt(p.x, p.z, above, base.y);
        return p;
    };
    const CheckMotion motions[5] = {CheckMotion::Idle, CheckMotion::Run, CheckMotion::Dying, CheckMotion::Idle,
                                    CheckMotion::Idle};
    for (int i = 0; i < 5; ++i) {
        // Five feet positions 5 ahead of the spawn, at -3.4, -1.7, 0, 1.7 and 3.4 along right.
        const glm::vec3 feet = onFloor(base + forward * 5.0f + right * (float(i) - 2.0f) * 1.7f);
        // Each faces the camera, turned a little so that its side shows.
        CheckCharacter& character = AddCharacter(i, motions[i], feet, spawn.facing + 180.0f - 20.0f + 10.0f * float(i));
        // Staggers the animation clocks so the idle characters are not in step. Pose adds this
        // offset once, on the first frame.
        character.clockOffset = 0.37f * float(i);
        if (i == 3) character.opacity = 0.45f;
        if (i == 4) character.hitFlash = 1.0f;
    }
    for (size_t p = 0; p < propModels.size(); ++p) {
        // Centres the props on the row, 0.75 apart. With four props the offsets are -1.125,
        // -0.375, 0.375 and 1.125.
        const float across = (float(p) - float(propModels.size() - 1) * 0.5f) * 0.75f;
        const glm::vec3 at = onFloor(base + forward * 2.8f + right * across);
        const render::StaticModel& model = *propModels[p];
        // Lying on the floor: the model's lowest point on it.
        glm::mat4 matrix = glm::translate(glm::mat4(1.0f), glm::vec3(at.x, at.y - model.boundsMin.y + 0.01f, at.z));
        // Each prop is turned 25 degrees more than the one before, so their shapes read
        // differently.
        matrix = glm::rotate(matrix, (spawn.facing + 90.0f + 25.0f * float(p)) * kDegToRad, glm::vec3(0, 1, 0));
        props.push_back({int(p), matrix});
    }
    // From 1.5 behind the spawn and 2.3 up, the camera looks at the row at a height of 1.4.
    camera.eye = base + glm::vec3(0.0f, 2.3f, 0.0f) - forward * 1.5f;
    camera.target = base + forward * 5.0f + glm::vec3(0.0f, 1.4f, 0.0f);
    return true;
}

void CheckScene::Pose(float dt) {
    time += dt;
    const tune::ModelPoseTuning& pose = tuning.movement.pose;
    for (CheckCharacter& character : characters) {
        anim::Animator& animator = character.animator;
        // time equals dt only on the first call after time starts at zero, so each clockOffset is
        // added once. For example, character 2 first steps 0.74 + dt.
        const float step = dt + (time == dt ? character.clockOffset : 0.0f);
        // Only running characters get a ground speed, which drives the running clip. The others
        // advance in place.
        const float speed = character.motion == CheckMotion::Run ? 5.2f : 0.0f;
        animator.Advance(step, speed, true);
        animator.ComputeJointMatrices(0.0f, 0.0f, character.skin);
        // One value per joint, all equal to the character's hitFlash, sent along with the joints.
        character.values.assign(character.skin.size(), character.hitFlash);
        // The feet are raised by the pose's height offset and by the animator's root bob in model
        // scale.
        const glm::vec3 origin(character.feet.x, character.feet.y + pose.modelHeightOffset + pose.modelScale * animator.rootBob,
                               character.feet.z);
        glm::mat4 model = glm::translate(glm::mat4(1.0f), origin);
        model = glm::rotate(model, (character.yaw + pose.modelYawOffset) * kDegToRad, glm::vec3(0.0f, 1.0f, 0.0f));
        // Translate, rotate, then scale, so vertices are scaled first and positioned last.
        character.modelMatrix = glm::scale(model, glm::vec3(pose.modelScale));
    }
}

void CheckScene::UploadCharacters(render::Renderer& renderer) {
    // Cleared first so that offsets start over. Each boneOffset marks where that character's
    // joints begin and is passed to DrawCharacterFaded. This must follow Pose in the same frame.
    renderer.ClearInstances();
    for (CheckCharacter& character : characters) {
        character.boneOffset = renderer.AddInstances(character.skin, &character.values);
    }
    renderer.UploadInstances();
}

void CheckScene::Draw(render::Renderer& renderer, int width, int height, const CheckDrawOptions& options) {
    FrameProfiler unused;
    // A local profiler stands in when none is set, so the phase calls need no checks.
    FrameProfiler& timing = profiler ? *profiler : unused;
    // The light buffer is created on the first Draw, not at load.
    if (lights.buffer == 0) lights.CreateBuffer();
    timing.BeginPhase(0);
    renderer.BeginFrame(width, height, tuning);
    const glm::mat4 viewProj =
        CheckViewProjection(camera, float(width) / float(std::max(height, 1)), renderer.reversedDepth != 0);
    const tune::SkyTuning& sky = GetSkyPreset(skyPreset);
    // This frame's lighting combines the tuning with the map's sky preset and the scene's sun
    // angles.
    const tune::LightingTuning lighting = BuildFrameLighting(tuning.lighting, sky, sun);
    renderer.SetupLights(lights, lighting, camera.eye);
    renderer.outlineEnabled = tuning.renderer.outline.enabled;
    renderer.outlineWidth = tuning.renderer.outline.width;
    for (int c = 0; c < 3; ++c) renderer.outlineColour[c] = tuning.renderer.outline.colour[c];
    if (options.sky) renderer.DrawSky(sky, sun, viewProj, camera.eye, time);
    levelChunksDrawn = 0;
    levelChunksTotal = 0;
    if (options.level && hasLevel) {
        // Per-submesh light lists are switched on for the level only and off again before
        // characters and props.
        renderer.perSubmeshLightLists = 1;
        // With the prepass, depth is written first, the level is shaded against it, and the depth
        // state is restored for the later draws.
        if (options.depthPrepass) {
            renderer.DrawDepthPrepass(level, glm::mat4(1.0f), viewProj);
            renderer.DrawStatic(level, glm::mat4(1.0f), viewProj, lighting, nullptr, false, 1.0f);
            renderer.RestoreDepthState();
        } else {
            renderer.DrawStatic(level, glm::mat4(1.0f), viewProj, lighting, nullptr, false, 1.0f);
        }
        renderer.perSubmeshLightLists = 0;
        // Read straight after the level draw, because the prop draws overwrite the renderer's
        // counts.
        levelChunksDrawn = renderer.submeshesDrawn;
        levelChunksTotal = renderer.submeshesTotal;
    }
    if (debugMesh) renderer.DrawDebugMesh(*debugMesh, viewProj);
    timing.EndPhase();
    timing.BeginPhase(1);
    if (options.characters && !characters.empty()) {
        // When the caller has already uploaded this frame, the stored boneOffsets are reused as
        // they are.
        if (options.uploadCharacters) UploadCharacters(renderer);
        const render::HitFlash flash = render::HitFlashOf(tuning.shotFeedback);
        for (const CheckCharacter& character : characters) {
            renderer.DrawCharacterFaded(armours[size_t(character.armour)], character.boneOffset, character.modelMatrix,
                                        viewProj, lighting, flash, character.opacity);
        }
    }
    timing.EndPhase();
    timing.BeginPhase(2);
    if (options.props) {
        for (const CheckProp& prop : props) {
            renderer.DrawStatic(*propModels[size_t(prop.model)], prop.matrix, viewProj, lighting, nullptr, prop.outline,
                                1.0f);
        }
    }
    timing.EndPhase();
    // Billboards for effects and sprites turn about the camera's horizontal right and world up.
    const glm::vec3 right = CheckCameraRight(camera);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    timing.BeginPhase(3);
    if (effects) effects->Draw(viewProj, camera.eye, right, up);
    if (fields) fields->Draw(viewProj, camera.eye);
    timing.EndPhase();
    timing.BeginPhase(4);
    if (sprites) sprites->Draw(viewProj, right, up);
    timing.EndPhase();
    timing.BeginPhase(5);
    if (options.crosshair) renderer.DrawCrosshair(width, height, tuning.renderer.crosshair, 0.0f);
    timing.EndPhase();
}

void CheckScene::Destroy() {
    level.Destroy();
    for (render::SkinnedModel& model : armours) model.Destroy();
    // Prop models are freed and dropped; the level, armours and light buffer are freed in place.
    for (auto& model : propModels) model->Destroy();
    propModels.clear();
    lights.Destroy();
}

// Loads every listed map's collision geometry and keeps the one with the most triangles. Maps that
// fail to load are skipped, and a tie keeps the earlier map. An empty string results when no map
// loads or all have zero triangles.
std::string LargerGeneratedMapPath(const tune::Tuning& tuning) {
    std::string best;
    size_t bestTriangles = 0;
    uint32_t count = 0;
    const MapInfo* maps = GetMapList(&count);
    for (uint32_t i = 0; i < count; ++i) {
        MapGeometry geometry;
        if (!LoadMapGeometry(geometry, AssetPath(maps[i].mapFile), MapScale(tuning))) continue;
        if (geometry.triangles.size() > bestTriangles) {
            bestTriangles = geometry.triangles.size();
            best = maps[i].mapFile;
        }
    }
    return best;
}
