// The character passes on a real GL context (Xvfb in CI): the accessory models with their lines,
// one match frame's characters, held weapons, worn accessories, sentry and shield drawn from the
// generated data tree, a shot's frame read back pixel by pixel, and thrown grenades as the world
// effects draw them.
#include <glad/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/accessory_models.h"
#include "client/character_drawing.h"
#include "client/character_instances.h"
#include "client/game_session.h"
#include "client/shot_presentation.h"
#include "client/weapons_pass.h"
#include "client/world_effects.h"
#include "client/world_objects.h"
#include "game/collision_world.h"
#include "game/asset_paths.h"
#include "game/shot_geometry.h"
#include "gl_window_fixture.h"
#include "render/effects.h"
#include "render/light_list.h"
#include "render/renderer.h"
#include "support/sloped_plane.h"
#include <stb/stb_image_write.h>

namespace characterpassesgltest {

using testing::HasSubstr;

class CharacterPassesGl : public clienttest::GlWindowTest {
protected:
    void SetUp() override
    {
        clienttest::GlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        armoursLoaded = LoadArmourModels(armours, tuning);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(armoursLoaded);
    }
    void TearDown() override
    {
        if (armoursLoaded) {
            DestroyArmourModels(armours);
        }
        clienttest::GlWindowTest::TearDown();
    }
    tune::Tuning tuning;
    ArmourModels armours;
    bool armoursLoaded = false;
};

// Everything a match frame draws its characters with, loaded from the generated data tree.
class MatchFrameGl : public CharacterPassesGl {
protected:
    void SetUp() override
    {
        CharacterPassesGl::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(renderer.Init(tuning));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LoadSkinModels(skins, armours, tuning);
        LoadWeaponModels(models, tuning, armours.models[0].skeleton);
        LoadPowerModels(models, tuning);
        LoadAccessoryModels(accessories, armours.models[0].skeleton, tuning, AssetsDir());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        BuildHitboxes(hitboxes, armours.models[0].skeleton);
        assets.tuning = &tuning;
        assets.armours = &armours;
        assets.skins = &skins;
        assets.models = &models;
        assets.accessories = &accessories;
        assets.hitboxes = &hitboxes;
        assets.handJoint = FindJointByName(armours.models[0].skeleton, "hand.r");
        ASSERT_TRUE(lights.CreateBuffer());
        loaded = true;
    }
    void TearDown() override
    {
        if (loaded) {
            lights.Destroy();
            DestroyAccessoryModels(accessories);
            DestroyWorldModels(models);
            DestroySkinModels(skins);
            renderer.Destroy();
        }
        CharacterPassesGl::TearDown();
    }

    // The own character standing at the origin, looking down -z, one animation step in.
    void PoseOwn()
    {
        const render::SkinnedModel& rig = armours.models[0];
        own.Reset(&rig.skeleton, &rig.clips, tuning.rig, tuning.movement.pose);
        std::vector<glm::mat4> skin;
        own.Advance(0.1f, 0.0f, true);
        own.ComputeJointMatrices(0.0f, 0.0f, skin);
    }

    // A frame of a match being played, drawn with the loaded models, in full health.
    MatchFrame PlayingFrame(GameSession& game) const
    {
        MatchFrame frame;
        frame.tuning = &tuning;
        frame.game = &game;
        frame.models = &models;
        frame.hitboxes = &hitboxes;
        frame.joined = true;
        frame.playing = true;
        frame.screen = 4;
        frame.now = 1.0;
        frame.display.health = 100;
        frame.camera.eyeToPivot = 3.0f;
        frame.lighting = tuning.lighting;
        return frame;
    }

    // The frame's pixels as drawn so far, rows from the bottom.
    std::vector<uint8_t> ReadFrame() const
    {
        std::vector<uint8_t> pixels(size_t(windowWidth) * size_t(windowHeight) * 3);
        glFinish();
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The pixel, from the bottom left, where a point of the world is drawn.
    glm::ivec2 PixelOf(const glm::mat4& viewProj, const glm::vec3& point) const
    {
        const glm::vec4 clip = viewProj * glm::vec4(point, 1.0f);
        return glm::ivec2(int((clip.x / clip.w + 1.0f) * 0.5f * float(windowWidth)),
                          int((clip.y / clip.w + 1.0f) * 0.5f * float(windowHeight)));
    }

    // How many pixels within `radius` of `centre` pass `changed(before, after)`.
    template <typename Changed>
    int CountPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, glm::ivec2 centre,
                    int radius, Changed changed) const
    {
        int n = 0;
        for (int y = std::max(centre.y - radius, 0); y <= std::min(centre.y + radius, windowHeight - 1); ++y) {
            for (int x = std::max(centre.x - radius, 0); x <= std::min(centre.x + radius, windowWidth - 1); ++x) {
                const size_t i = (size_t(y) * size_t(windowWidth) + size_t(x)) * 3;
                n += changed(glm::ivec3(before[i], before[i + 1], before[i + 2]),
                             glm::ivec3(after[i], after[i + 1], after[i + 2]))
                         ? 1
                         : 0;
            }
        }
        return n;
    }

    render::Renderer renderer;
    SkinModels skins;
    WorldModels models;
    AccessoryModels accessories;
    HitboxSet hitboxes;
    CharacterAssets assets;
    render::LightList lights;
    anim::Animator own;
    bool loaded = false;
};

TEST_F(CharacterPassesGl, AccessoriesLoadOnTheirBonesAndABoneTheRigLacksIsSaid)
{
    AccessoryModels accessories;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int count = LoadAccessoryModels(accessories, armours.models[0].skeleton, tuning, AssetsDir());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GT(count, 0);
    EXPECT_THAT(out, HasSubstr("[accessories] " + std::to_string(count) + " loaded\n"));
    EXPECT_EQ(err, "");
    ASSERT_EQ(accessories.records.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < accessories.records.size(); ++i) {
        EXPECT_TRUE(accessories.records[i].loaded) << accessories.catalogue[i].id;
        EXPECT_GE(accessories.records[i].joint, 0) << accessories.catalogue[i].id;
        EXPECT_EQ(accessories.records[i].attachment, AccessoryAttachmentMatrix(accessories.catalogue[i]));
    }

    const anim::Skeleton bare;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LoadAccessoryModels(accessories, bare, tuning, AssetsDir());
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("[accessories] " + accessories.catalogue[0].id + ": no '" + accessories.catalogue[0].bone +
                          "' bone on the rig; it will not be drawn\n"));
    EXPECT_EQ(accessories.records[0].joint, -1);
    DestroyAccessoryModels(accessories);
}

TEST_F(MatchFrameGl, AMatchFrameDrawsItsCharactersAndWhatTheyHoldWithoutAnError)
{
    auto game = std::make_unique<GameSession>();
    game->ownSlot = 0;
    game->hasLobbyView = true;
    net::LobbyMember member;
    member.slot = 1;
    member.skin = 1;
    member.accessories = {1, 0, 0, 0};
    game->lobby.members.push_back(member);
    RemotePlayerView remote;
    remote.id = 1;
    remote.position = glm::vec3(0.8f, 0.0f, -2.0f);
    remote.onGround = true;
    remote.weapon = kWeaponM4;
    game->remotePlayers.push_back(remote);
    game->economy.bountyBySlot[1] = 800;
    net::SentryStateEntry sentry;
    sentry.position = glm::vec3(-1.0f, 0.0f, -2.5f);
    sentry.hitPoints = 50;
    game->sentries.push_back(sentry);
    net::ShieldStateEntry shield;
    shield.position = glm::vec3(0.0f, 0.0f, -5.0f);
    shield.hitPoints = 100;
    game->shields.push_back(shield);

    auto characters = std::make_unique<CharacterFrame>();
    auto presentation = std::make_unique<CharacterPresentation>();
    characters->throwTimes.fill(-1.0f);
    characters->hitFlashes[1].Trigger(kRegionTorso, 0.22f);
    PoseOwn();

    MatchFrame frame = PlayingFrame(*game);
    frame.dt = 0.1f;
    frame.display.weapon = kWeaponLaser;
    frame.display.position = glm::vec3(-0.8f, 0.0f, -2.0f);
    const glm::vec3 eye(0.0f, 1.6f, 2.0f);
    frame.viewProj = glm::perspectiveRH_ZO(1.2f, 1.0f, 2000.0f, 0.05f) *
                     glm::lookAt(eye, glm::vec3(0.0f, 1.0f, -2.0f), glm::vec3(0.0f, 1.0f, 0.0f));

    renderer.BeginFrame(64, 64, tuning);
    renderer.SetupLights(lights, frame.lighting, eye);
    const std::vector<uint8_t> clear = ReadFrame();

    PoseCharacters(*presentation, *characters, frame, assets, own, renderer, render::ExtractFrustum(frame.viewProj));
    UploadCharacterInstances(*characters, assets, renderer);
    DrawCharacters(*characters, frame, assets, renderer);
    DrawWeaponsPass(*presentation, *characters, frame, assets, renderer);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_EQ(characters->remotes.size(), 1u);
    EXPECT_GE(characters->remotes[0].firstBone, 0);
    EXPECT_TRUE(characters->own.weaponPlaced);
    // Own weapon, the remote's weapon and hat, the shield and the sentry's three parts.
    EXPECT_EQ(presentation->draws.size(), 7u);
    // The bounty's outline is taken off again after its character.
    EXPECT_EQ(renderer.outlineWidth, tuning.renderer.outline.width);
    EXPECT_EQ(renderer.outlineColour[0], tuning.renderer.outline.colour[0]);

    const std::vector<uint8_t> drawn = ReadFrame();
    int changed = 0;
    for (size_t i = 0; i < drawn.size(); i += 3) {
        changed += drawn[i] != clear[i] || drawn[i + 1] != clear[i + 1] || drawn[i + 2] != clear[i + 2] ? 1 : 0;
    }
    EXPECT_GT(changed, 64 * 64 / 10);
}

// One frame of an own shot that hit, seen from the side on a 256 x 256 window: the rifle in the
// own hand, the shot's tracer leaving its muzzle, and the spark of the hit the server reported,
// each read as the pixels its own pass changed.
class ShotFrameGl : public MatchFrameGl {
protected:
    ShotFrameGl()
    {
        windowWidth = 256;
        windowHeight = 256;
    }
};

TEST_F(ShotFrameGl, TheRifleIsInTheHandTheTracerLeavesItsMuzzleAndTheHitSparks)
{
    Effects effects;
    testing::internal::CaptureStdout();
    const bool effectsReady = effects.Init();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(effectsReady);
    CollisionWorld world;
    world.Clear();
    auto game = std::make_unique<GameSession>();
    game->ownSlot = 0;
    auto characters = std::make_unique<CharacterFrame>();
    auto presentation = std::make_unique<CharacterPresentation>();
    characters->throwTimes.fill(-1.0f);
    PoseOwn();

    MatchFrame frame = PlayingFrame(*game);
    frame.world = &world;
    frame.effects = &effects;
    frame.ownId = 0;
    frame.dt = 1.0f / 60.0f;
    frame.display.weapon = kWeaponM4;
    frame.camera.eye = glm::vec3(0.4f, 1.6f, 3.0f);  // behind the right shoulder, as in play
    frame.camera.forward = glm::vec3(0.0f, 0.0f, -1.0f);
    // The picture is taken from the player's right, level with the weapon: the shot goes right.
    const glm::vec3 eye(4.0f, 1.2f, -2.5f);
    const glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f, 1.2f, -2.5f), glm::vec3(0.0f, 1.0f, 0.0f));
    frame.viewProj = glm::perspectiveRH_ZO(1.4f, 1.0f, 2000.0f, 0.05f) * view;
    const auto pixel = [&](const glm::vec3& point) { return PixelOf(frame.viewProj, point); };
    const auto count = [&](const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, glm::ivec2 centre,
                           int radius, auto changed) { return CountPixels(before, after, centre, radius, changed); };
    const auto differs = [](glm::ivec3 before, glm::ivec3 after) { return before != after; };

    renderer.BeginFrame(windowWidth, windowHeight, tuning);
    renderer.SetupLights(lights, frame.lighting, eye);
    PoseCharacters(*presentation, *characters, frame, assets, own, renderer, render::ExtractFrustum(frame.viewProj));
    UploadCharacterInstances(*characters, assets, renderer);
    DrawCharacters(*characters, frame, assets, renderer);
    const std::vector<uint8_t> body = ReadFrame();
    DrawWeaponsPass(*presentation, *characters, frame, assets, renderer);
    const std::vector<uint8_t> armed = ReadFrame();

    // The rifle is held in the right hand and reaches from it to its muzzle, ahead of the body.
    ASSERT_TRUE(characters->own.weaponPlaced);
    const int handJoint = FindJointByName(armours.models[0].skeleton, "hand.r");
    ASSERT_GE(handJoint, 0);
    const glm::vec3 hand(characters->own.model * own.JointMatrix(handJoint)[3]);
    EXPECT_LT(glm::distance(glm::vec3(characters->own.weapon[3]), hand), 0.15f);  // the grip, in the palm
    const glm::vec3 muzzle = characters->own.muzzle;
    EXPECT_GT(glm::distance(hand, muzzle), 0.4f);
    EXPECT_LT(muzzle.z, hand.z);
    for (const float along : {0.3f, 0.6f, 0.9f}) {
        EXPECT_GE(count(body, armed, pixel(glm::mix(hand, muzzle, along)), 3, differs), 3) << "at " << along;
    }
    EXPECT_EQ(count(body, armed, pixel(muzzle + glm::vec3(0.0f, 0.0f, -0.6f)), 6, differs), 0);

    // The shot the prediction just fired and the server's word of its hit, half a metre above
    // the line of fire, drawn after one frame's ageing as the frame loop does.
    frame.display.shotsFired = 1;
    ShotPresentation shots;
    PresentOwnShots(shots, frame, *characters);
    ASSERT_EQ(effects.tracers.size(), 1u);
    EXPECT_EQ(effects.tracers[0].from, muzzle);
    net::HitEventMessage hit;
    hit.attacker = 0;
    hit.victim = 1;
    hit.kind = kRegionTorso;
    hit.amount = 20;
    hit.position = muzzle + glm::vec3(0.0f, 0.5f, -2.0f);
    PresentHits(frame, *characters, {hit});
    effects.Update(frame.dt);
    effects.Draw(frame.viewProj, eye, glm::vec3(view[0][0], view[1][0], view[2][0]),
                 glm::vec3(view[0][1], view[1][1], view[2][1]));
    const std::vector<uint8_t> shot = ReadFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The tracer's warm yellow along the first metres of its flight.
    const auto tracerLight = [](glm::ivec3 before, glm::ivec3 after) {
        const glm::ivec3 added = after - before;
        return added.r > 40 && added.g > 30 && added.r > added.b + 15;
    };
    const glm::vec3 flight = glm::normalize(effects.tracers[0].to - muzzle);
    for (const float metres : {1.0f, 2.0f, 3.0f}) {
        EXPECT_GE(count(armed, shot, pixel(muzzle + flight * metres), 2, tracerLight), 2) << metres << " m out";
    }
    // Nothing of it past where it has flown in one frame.
    EXPECT_EQ(count(armed, shot, pixel(muzzle + flight * 4.5f), 3, differs), 0);
    // The spark: the hit-flash red added at the point, away from the line of fire.
    const auto sparkLight = [](glm::ivec3 before, glm::ivec3 after) {
        const glm::ivec3 added = after - before;
        return added.r > 60 && added.r > added.g + 30 && added.r > added.b + 30;
    };
    EXPECT_GE(count(armed, shot, pixel(hit.position), 3, sparkLight), 4);
    effects.Destroy();
}

// A grenade thrown in a match as the client has it: announced by the server, stepped by the
// client's own projectile step over a plane, and drawn by the world effects of each frame, seen
// from the side level with the ground on a 256 x 256 window.
class GrenadeFrameGl : public MatchFrameGl {
protected:
    GrenadeFrameGl()
    {
        windowWidth = 256;
        windowHeight = 256;
    }

    // One frame of the loop's world objects: the events taken, the projectiles stepped, the
    // world effects drawn on a cleared frame; its pixels.
    std::vector<uint8_t> DrawFrame(WorldObjects& objects, const MatchFrame& frame, const CharacterFrame& characters,
                                   double& accumulator, const glm::vec3& eye)
    {
        TakeWorldEvents(objects, frame);
        StepWorldObjects(objects, frame, accumulator);
        renderer.BeginFrame(windowWidth, windowHeight, tuning);
        renderer.outlineEnabled = tuning.renderer.outline.enabled;
        renderer.outlineWidth = tuning.renderer.outline.width;
        for (int c = 0; c < 3; ++c) {
            renderer.outlineColour[c] = tuning.renderer.outline.colour[c];
        }
        renderer.SetupLights(lights, frame.lighting, eye);
        SpawnWorldEffects(objects, frame, characters, renderer);
        return ReadFrame();
    }

    // Kept in ZW_SCREENSHOT_DIR when it is set.
    void SavePicture(const std::vector<uint8_t>& pixels, const char* name) const
    {
        const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
        if (keep == nullptr || keep[0] == '\0') {
            return;
        }
        stbi_flip_vertically_on_write(1);
        const std::string path = std::string(keep) + "/" + name;
        stbi_write_png(path.c_str(), windowWidth, windowHeight, 3, pixels.data(), windowWidth * 3);
        stbi_flip_vertically_on_write(0);  // the writer's setting is shared with the frame capture
    }
};

// Thrown onto level ground and onto a 22-degree slope, the grenade comes to rest with the lowest
// pixel of its body on the ground line, outlined as the other props are, and then lies still:
// two frames at different ages of its fuse are the same picture.
TEST_F(GrenadeFrameGl, AGrenadeAtRestLiesOnTheGroundStillAndOutlined)
{
    for (const float degrees : {0.0f, 22.0f}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        CollisionWorld world;
        ASSERT_TRUE(BuildSlopedPlane(world, degrees));
        auto game = std::make_unique<GameSession>();
        game->ownSlot = 0;
        auto characters = std::make_unique<CharacterFrame>();
        characters->throwTimes.fill(-1.0f);
        WorldObjects objects;
        double accumulator = 0.0;
        MatchFrame frame = PlayingFrame(*game);
        frame.world = &world;
        frame.dt = 1.0f / 60.0f;
        net::ProjectileSpawnedMessage thrown;
        thrown.id = 7;
        thrown.kind = 1;
        thrown.owner = 1;
        thrown.position = glm::vec3(0.0f, 0.45f, 0.0f);
        thrown.velocity = glm::vec3(0.6f, 1.0f, 0.0f);
        game->projectilesSpawned.push_back(thrown);
        // Looking along -z from 1.2 m, level with the ground under the grenade's landing.
        const glm::vec3 eye(0.1f, 0.1f + 0.1f * std::tan(glm::radians(degrees)), 1.2f);
        frame.viewProj = glm::perspectiveRH_ZO(0.4f, 1.0f, 2000.0f, 0.05f) *
                         glm::lookAt(eye, eye - glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        const auto row = [&](float x) {  // the ground line's pixel row (from the bottom) at world x
            const glm::vec4 clip = frame.viewProj * glm::vec4(x, x * std::tan(glm::radians(degrees)), 0.0f, 1.0f);
            return (clip.y / clip.w + 1.0f) * 0.5f * float(windowHeight);
        };
        const auto column = [&](float x) {
            const glm::vec4 clip = frame.viewProj * glm::vec4(x, 0.0f, 0.0f, 1.0f);
            return (clip.x / clip.w + 1.0f) * 0.5f * float(windowWidth);
        };
        // The ground row of each pixel column: the projected line through two of its points.
        const float x0 = -0.5f;
        const float x1 = 0.5f;
        const float slope = (row(x1) - row(x0)) / (column(x1) - column(x0));
        const auto groundRow = [&](int x) { return row(x0) + (float(x) - column(x0)) * slope; };

        std::vector<uint8_t> first;
        std::vector<uint8_t> later;
        float restAge = -1.0f;
        for (int n = 0; n < 100 && later.empty(); ++n) {
            const std::vector<uint8_t> pixels = DrawFrame(objects, frame, *characters, accumulator, eye);
            ASSERT_EQ(objects.projectiles.items.size(), 1u) << "frame " << n;
            const Projectile& grenade = objects.projectiles.items[0];
            if (grenade.resting != 0 && restAge < 0.0f) {
                restAge = grenade.age;
            }
            if (restAge >= 0.0f && first.empty() && grenade.age > restAge + 0.3f) {
                first = pixels;
            } else if (!first.empty() && grenade.age > restAge + 0.9f) {
                later = pixels;
            }
        }
        ASSERT_FALSE(later.empty()) << "the grenade never came to rest";
        SavePicture(first, degrees == 0.0f ? "grenade_at_rest_level.png" : "grenade_at_rest_slope_22.png");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        int drawn = 0;
        int outline = 0;
        float lowestBody = 1e9f;
        float lowestAny = 1e9f;
        for (int y = 0; y < windowHeight; ++y) {
            for (int x = 0; x < windowWidth; ++x) {
                const uint8_t* p = &first[(size_t(y) * size_t(windowWidth) + size_t(x)) * 3];
                const uint8_t* background = &first[0];
                if (p[0] == background[0] && p[1] == background[1] && p[2] == background[2]) {
                    continue;
                }
                ++drawn;
                const bool dark = std::max({p[0], p[1], p[2]}) <= 12;
                outline += dark ? 1 : 0;
                const float above = float(y) - groundRow(x);
                lowestAny = std::min(lowestAny, above);
                if (!dark) {
                    lowestBody = std::min(lowestBody, above);
                }
            }
        }
        ASSERT_GT(drawn, 200);
        EXPECT_GT(outline, drawn / 20) << "outline pixels of " << drawn << " drawn";
        EXPECT_NEAR(lowestBody, 0.0f, 2.5f) << "pixels from the ground line to the lowest of the body";
        EXPECT_GE(lowestAny, -4.0f) << "the outline reaches below the ground";
        int differing = 0;
        for (size_t i = 0; i < first.size(); ++i) {
            differing += first[i] != later[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "channels that changed between 0.3 s and 0.9 s at rest";
    }
}

// The pictures of a grenade as a player sees it, from the side at play distance (3.5 m) and at
// 1.6 m, and from before the character's hand: in the own character's hand, a tenth of a second
// into a throw, and come to rest on the floor, every one drawn by the match frame's own passes.
// Kept in ZW_SCREENSHOT_DIR when it is set.
class GrenadePicturesGl : public GrenadeFrameGl {
protected:
    GrenadePicturesGl()
    {
        windowWidth = 960;
        windowHeight = 540;
    }
    void SetUp() override
    {
        GrenadeFrameGl::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(BuildSlopedPlane(world, 0.0f));
        std::vector<render::PartVertex> corners(4);
        const float reach[4][2] = {{-20.0f, -20.0f}, {-20.0f, 20.0f}, {20.0f, 20.0f}, {20.0f, -20.0f}};
        for (int i = 0; i < 4; ++i) {
            corners[size_t(i)].position = glm::vec3(reach[i][0], 0.0f, reach[i][1]);
        }
        render::ModelPart ground;
        ground.indices = {0, 1, 2, 0, 2, 3};
        ground.baseColour = glm::vec4(0.45f, 0.4f, 0.33f, 1.0f);
        ASSERT_TRUE(floor.BuildFromParts(corners, {ground}, "floor"));
        floorBuilt = true;
        game->ownSlot = 0;
        characters->throwTimes.fill(-1.0f);
    }
    void TearDown() override
    {
        if (floorBuilt) {
            floor.Destroy();
        }
        GrenadeFrameGl::TearDown();
    }

    // A cleared frame with the lights and the outline of a match, and the floor drawn.
    void BeginFloorFrame(const MatchFrame& frame, const glm::vec3& eye)
    {
        renderer.BeginFrame(windowWidth, windowHeight, tuning);
        renderer.outlineEnabled = tuning.renderer.outline.enabled;
        renderer.outlineWidth = tuning.renderer.outline.width;
        renderer.SetupLights(lights, frame.lighting, eye);
        renderer.DrawStatic(floor, glm::mat4(1.0f), frame.viewProj, frame.lighting, nullptr, false, 1.0f);
    }

    // The floor, the characters and the weapons pass, as the match frame draws them.
    void DrawHeldFrame(CharacterPresentation& presentation, CharacterFrame& characters, const MatchFrame& frame,
                       const glm::vec3& eye)
    {
        BeginFloorFrame(frame, eye);
        PoseCharacters(presentation, characters, frame, assets, own, renderer, render::ExtractFrustum(frame.viewProj));
        UploadCharacterInstances(characters, assets, renderer);
        DrawCharacters(characters, frame, assets, renderer);
        DrawWeaponsPass(presentation, characters, frame, assets, renderer);
    }

    CollisionWorld world;
    render::StaticModel floor;
    bool floorBuilt = false;
    std::unique_ptr<GameSession> game = std::make_unique<GameSession>();
    std::unique_ptr<CharacterFrame> characters = std::make_unique<CharacterFrame>();
    std::unique_ptr<CharacterPresentation> presentation = std::make_unique<CharacterPresentation>();
};

TEST_F(GrenadePicturesGl, InTheHandInFlightAndAtRestFromTheSide)
{
    PoseOwn();
    std::vector<glm::mat4> skinning;
    WorldObjects objects;
    double accumulator = 0.0;
    MatchFrame frame = PlayingFrame(*game);
    frame.world = &world;
    frame.dt = 1.0f / 60.0f;
    frame.display.cookTicks = 5;  // a grenade in the hand
    net::ProjectileSpawnedMessage dropped;
    dropped.id = 1;
    dropped.kind = 1;
    dropped.owner = 1;
    dropped.position = glm::vec3(0.0f, 0.6f, 2.2f);
    game->projectilesSpawned.push_back(dropped);
    net::ProjectileSpawnedMessage thrown = dropped;
    thrown.id = 2;
    thrown.position = glm::vec3(0.1f, 1.3f, 0.4f);
    thrown.velocity = glm::vec3(0.0f, 1.0f, 7.0f);
    for (int n = 0; n < 48; ++n) {  // the dropped one comes to rest; the other is thrown 0.1 s before the end
        if (n == 42) {
            game->projectilesSpawned.push_back(thrown);
        }
        DrawFrame(objects, frame, *characters, accumulator, glm::vec3(0.0f, 1.0f, 3.0f));
        AnimateOwnInMatch(own, frame.display, tuning, frame.dt, skinning);  // the arm comes up to cook
    }
    ASSERT_EQ(objects.projectiles.items.size(), 2u);
    struct View {
        glm::vec3 eye;
        glm::vec3 focus;
        const char* name;
    };
    // The character faces +z; the pictures are taken from its side and from before its hand.
    const View views[] = {{glm::vec3(3.5f, 0.85f, 1.3f), glm::vec3(0.0f, 0.7f, 1.3f), "grenades_side_3.5m.png"},
                          {glm::vec3(1.6f, 0.85f, 1.3f), glm::vec3(0.0f, 0.7f, 1.3f), "grenades_side_1.6m.png"},
                          {glm::vec3(1.1f, 0.85f, 1.4f), glm::vec3(0.3f, 0.7f, 0.6f), "grenades_hand_1.2m.png"}};
    for (const View& view : views) {
        const glm::vec3 eye = view.eye;
        const glm::vec3 focus = view.focus;
        frame.viewProj = glm::perspectiveRH_ZO(glm::radians(50.0f), float(windowWidth) / float(windowHeight), 2000.0f,
                                               0.05f) *
                         glm::lookAt(eye, focus, glm::vec3(0.0f, 1.0f, 0.0f));
        DrawHeldFrame(*presentation, *characters, frame, eye);
        const std::vector<uint8_t> held = ReadFrame();
        frame.dt = 0.0f;  // drawn again, not stepped
        SpawnWorldEffects(objects, frame, *characters, renderer);
        const std::vector<uint8_t> all = ReadFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        SavePicture(all, view.name);
        const auto inHand = std::find_if(presentation->draws.begin(), presentation->draws.end(),
                                         [this](const StaticDraw& draw) { return draw.model == &models.grenade; });
        ASSERT_NE(inHand, presentation->draws.end());
        // Each thrown grenade in the view changed the pixels where it is.
        for (const Projectile& grenade : objects.projectiles.items) {
            const glm::ivec2 at = PixelOf(frame.viewProj, grenade.position);
            if (at.x < 0 || at.x >= windowWidth || at.y < 0 || at.y >= windowHeight) {
                continue;
            }
            const int changed =
                CountPixels(held, all, at, 12, [](glm::ivec3 before, glm::ivec3 after) { return before != after; });
            EXPECT_GT(changed, 4) << "grenade " << grenade.id << (grenade.resting != 0 ? " at rest" : " in flight");
        }
        frame.dt = 1.0f / 60.0f;
    }
}

// The grenade in the own hand is seen where a player looks at it: while cooking and early and late
// in the throw, from the side of the hand at play distance (3.5 m) and at 1.6 m, and through the
// match camera behind the character (late in the throw the hand is before the face, where the head
// hides it from behind). With the body drawn it changes at least half the pixels it changes over
// the bare floor, so the glove does not swallow it. The frames are kept in ZW_SCREENSHOT_DIR.
TEST_F(GrenadePicturesGl, TheGrenadeInTheHandIsSeenOutsideTheGlove)
{
    std::vector<glm::mat4> skinning;
    MatchFrame frame = PlayingFrame(*game);
    frame.world = &world;

    struct Moment {
        int throwTicks;  // 0: still cooking
        bool fromBehind;
        const char* name;
    };
    const Moment moments[] = {{0, true, "cooking"}, {4, true, "throw_early"}, {10, false, "throw_late"}};
    for (const Moment& moment : moments) {
        PoseOwn();
        frame.dt = 1.0f / 60.0f;
        frame.display.cookTicks = 5;
        frame.display.throwTicks = 0;
        for (int n = 0; n < 48; ++n) {  // the arm comes up to cook
            AnimateOwnInMatch(own, frame.display, tuning, frame.dt, skinning);
        }
        if (moment.throwTicks > 0) {
            frame.display.cookTicks = 0;
        }
        for (int tick = 1; tick <= moment.throwTicks; ++tick) {
            frame.display.throwTicks = uint16_t(tick);
            AnimateOwnInMatch(own, frame.display, tuning, 1.0f / float(tuning.loop.tickRate), skinning);
        }
        ASSERT_TRUE(OwnGrenadeShown(frame.display, tuning)) << moment.name;
        frame.dt = 0.0f;  // drawn, not stepped

        // Where the grenade is, and the side of the body its hand is on.
        PoseCharacters(*presentation, *characters, frame, assets, own, renderer, render::ExtractFrustum(frame.viewProj));
        CollectWeaponsPass(*presentation, *characters, frame, assets);
        const auto inHand = std::find_if(presentation->draws.begin(), presentation->draws.end(),
                                         [this](const StaticDraw& draw) { return draw.model == &models.grenade; });
        ASSERT_NE(inHand, presentation->draws.end()) << moment.name;
        const glm::vec3 grenade(inHand->matrix[3]);
        const glm::vec3 facing = AimDirection(frame.display);
        const glm::vec3 right = glm::normalize(glm::vec3(-facing.z, 0.0f, facing.x));
        const glm::vec3 across = glm::dot(grenade - frame.display.position, right) >= 0.0f ? right : -right;

        struct View {
            glm::vec3 eye;
            glm::vec3 forward;
            float fieldOfView;
            const char* name;
        };
        std::vector<View> views = {{grenade + across * 3.5f, -across, 50.0f, "side_3.5m"},
                                   {grenade + across * 1.6f, -across, 50.0f, "side_1.6m"}};
        if (moment.fromBehind) {
            views.push_back({ViewOrigin(frame.display, tuning, world), facing, tuning.camera.fieldOfView, "camera"});
        }
        for (const View& view : views) {
            const std::string name = std::string("held_grenade_") + moment.name + "_" + view.name;
            SCOPED_TRACE(name);
            frame.viewProj =
                glm::perspectiveRH_ZO(glm::radians(view.fieldOfView), float(windowWidth) / float(windowHeight),
                                      2000.0f, 0.05f) *
                glm::lookAt(view.eye, view.eye + view.forward, glm::vec3(0.0f, 1.0f, 0.0f));
            // The match frame without the grenade, then with it drawn over that...
            BeginFloorFrame(frame, view.eye);
            PoseCharacters(*presentation, *characters, frame, assets, own, renderer,
                           render::ExtractFrustum(frame.viewProj));
            UploadCharacterInstances(*characters, assets, renderer);
            DrawCharacters(*characters, frame, assets, renderer);
            CollectWeaponsPass(*presentation, *characters, frame, assets);
            const StaticDraw* held = nullptr;
            for (const StaticDraw& draw : presentation->draws) {
                if (draw.model == &models.grenade) {
                    held = &draw;
                } else {
                    renderer.DrawStatic(*draw.model, draw.matrix, frame.viewProj, frame.lighting,
                                        draw.coloured ? &draw.colour : nullptr, draw.outline, draw.opacity);
                }
            }
            ASSERT_NE(held, nullptr);
            const auto drawGrenade = [&] {
                renderer.DrawStatic(*held->model, held->matrix, frame.viewProj, frame.lighting, nullptr,
                                    held->outline, held->opacity);
            };
            const std::vector<uint8_t> withoutGrenade = ReadFrame();
            drawGrenade();
            const std::vector<uint8_t> withGrenade = ReadFrame();
            SavePicture(withGrenade, (name + ".png").c_str());
            // ... and over the bare floor.
            BeginFloorFrame(frame, view.eye);
            const std::vector<uint8_t> bare = ReadFrame();
            drawGrenade();
            const std::vector<uint8_t> alone = ReadFrame();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

            const auto differs = [](glm::ivec3 before, glm::ivec3 after) { return before != after; };
            const glm::ivec2 middle(windowWidth / 2, windowHeight / 2);
            const int everywhere = std::max(windowWidth, windowHeight);
            const int seen = CountPixels(withoutGrenade, withGrenade, middle, everywhere, differs);
            const int whole = CountPixels(bare, alone, middle, everywhere, differs);
            std::printf("[held grenade] %s: %d of %d pixels\n", name.c_str(), seen, whole);
            ASSERT_GT(whole, 30) << "the grenade is out of the view";
            EXPECT_GE(seen * 2, whole) << "pixels of the grenade seen with the body drawn";
        }
    }
}

}  // namespace characterpassesgltest
