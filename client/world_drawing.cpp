/*
 * Draws one frame of the world. DrawWorld starts the profiler and the renderer's frame, picks a
 * view (the match camera while playing, otherwise a fixed loadout preview or a slow orbit for the
 * menus), then builds the frame's lighting and lights. It writes viewProj and lighting into
 * app.frame before the passes that read them, then draws the level, the vault room, the match
 * content and the crosshair in that order. Each pass is bracketed by a ProfilerPhase, and the
 * result tells whether the level's map was fully drawn.
 */
#include "client/shop_screen.h"
#include "client/world_drawing.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "client/character_drawing.h"
#include "client/crosshair_spread.h"
#include "client/drop_presentation.h"
#include "client/frame_lights.h"
#include "client/healing_fields.h"
#include "client/map_lights.h"
#include "client/test_hooks.h"
#include "client/weapons_pass.h"
#include "client/world_effects.h"
#include "game/match_options.h"
#include "render/sky_settings.h"
#include "ui/loadout_screen.h"

namespace {

// Indices handed to the profiler; every BeginPhase in this file is closed by an EndPhase before
// the next one opens.
enum ProfilerPhase : uint32_t { kPhaseMap = 0, kPhaseCharacters, kPhaseWeapons, kPhaseEffects, kPhaseSprites };

// At 0.08 radians per second one full orbit takes 2π / 0.08 ≈ 78.5 seconds.
constexpr float kOrbitRate = 0.08f;      // radians per second
constexpr float kOrbitRadius = 15.0f;
constexpr float kOrbitTargetHeight = 1.4f;
// The orbit eye sits kOrbitTargetHeight + kOrbitRise = 7.4 units up, looking down at the target.
constexpr float kOrbitRise = 6.0f;

glm::vec3 ArrayVec3(const float (&v)[3])
{
    return glm::vec3(v[0], v[1], v[2]);
}

// The matrices and camera axes of one frame; right and up keep their defaults until TakeViewAxes
// overwrites them from view.
struct FrameView {
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};  // the view's axes, for camera-facing effects and sprites
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// While playing, the app's own camera is used as it stands. Otherwise a copy of it gets the field
// of view from tuning, so the app's camera is never changed. The eye is either the tuned preview
// eye on the loadout screen or the menu orbit.
FrameView ChooseView(const ClientApp& app, const tune::Tuning& tuning, float now)
{
    FrameView frame;
    const int width = app.window.framebufferWidth;
    const int height = app.window.framebufferHeight;
    if (app.loop.playing) {
        frame.projection = Camera::Projection(app.camera, width, height, tuning.camera);
        frame.view = Camera::View(app.camera);
        frame.eye = app.camera.eye;
        return frame;
    }
    Camera fixed = app.camera;
    if (app.join.screen == Screen::Loadout) {
        fixed.fieldOfView = tuning.camera.previewFieldOfView;
        frame.eye = ArrayVec3(tuning.camera.previewEye);
        frame.view = glm::lookAt(frame.eye, ArrayVec3(tuning.camera.previewTarget), glm::vec3(0.0f, 1.0f, 0.0f));
    } else {
        fixed.fieldOfView = tuning.camera.fieldOfView;
        frame.eye = MenuOrbitEye(now);
        frame.view = glm::lookAt(frame.eye, glm::vec3(0.0f, kOrbitTargetHeight, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    frame.projection = Camera::Projection(fixed, width, height, tuning.camera);
    // width > 0 keeps the division below finite. The preview centre in pixels becomes an NDC x: a
    // centre of 960 in a 1280-wide frame gives 960 / 1280 * 2 - 1 = 0.5. Translating after the
    // projection adds shift * w to clip x, which moves the whole image by shift in NDC.
    if (app.join.screen == Screen::Loadout && width > 0) {
        // The character stands between the skins and the loadout panel, not under the panel.
        const float shift = menu::LoadoutPreviewCentre(float(width)) / float(width) * 2.0f - 1.0f;
        frame.projection = glm::translate(glm::mat4(1.0f), glm::vec3(shift, 0.0f, 0.0f)) * frame.projection;
    }
    return frame;
}

// Copies the first two rows of the view matrix's upper 3x3 (glm stores columns, so view[c][r]).
// For a view made only of rotation and translation, such as lookAt's, these rows are the camera's
// right and up in world space.
void TakeViewAxes(FrameView& frame)
{
    frame.right = glm::vec3(frame.view[0][0], frame.view[1][0], frame.view[2][0]);
    frame.up = glm::vec3(frame.view[0][1], frame.view[1][1], frame.view[2][1]);
}

// Shots, hits, characters, what they hold, the effects and the sprites of a match (or the
// loadout preview), in their profiler phases.
void DrawMatch(ClientApp& app, const FrameView& view)
{
    render::Renderer& renderer = app.renderer;
    MatchFrame& frame = app.frame;
    GameSession& session = app.session;

    // Characters are posed against this frame's frustum first, because the hit flashes and the
    // instance upload below work on the posed characters.
    PoseCharacters(app.characterPresentation, app.characters, frame, app.characterAssets, app.ownAnimator, renderer,
                   render::ExtractFrustum(frame.viewProj));
    PresentOwnShots(app.shots, frame, app.characters);
    PresentRemotePlayers(app.shots, frame, app.characters);
    PresentShotEvents(frame, app.characters, session.TakeShotEvents());
    // The hit events are taken once into a local, so the same list feeds both PresentHits and
    // NoteHitsForTest.
    const std::vector<net::HitEventMessage> hits = session.TakeHitEvents();
    PresentHits(frame, app.characters, hits);
    NoteHitsForTest(app, hits);
    DecayHitFlashes(app.characters, frame.dt);
    UploadCharacterInstances(app.characters, app.characterAssets, renderer);

    app.profiler.BeginPhase(kPhaseCharacters);
    DrawCharacters(app.characters, frame, app.characterAssets, renderer);
    app.profiler.EndPhase();

    app.profiler.BeginPhase(kPhaseWeapons);
    DrawWeaponsPass(app.characterPresentation, app.characters, frame, app.characterAssets, renderer);
    app.profiler.EndPhase();

    // Runs before the effects are updated and drawn, so grenade trail sparks and embers spawned
    // this frame are already drawn this frame.
    SpawnWorldEffects(app.worldObjects, frame, app.characters, renderer);
    app.profiler.BeginPhase(kPhaseEffects);
    PresentBeams(app.shots, frame, app.characters);
    app.effects.Update(frame.dt);
    app.effects.Draw(frame.viewProj, view.eye, view.right, view.up);
    DrawHealingFields(app.worldObjects, frame, app.healthBomb, app.powerSheet, view.right, view.up);
    // The drop sprites are only queued into resourcesSheet here; its Draw in the sprites phase is
    // what puts them on screen.
    QueueDropSprites(app.worldObjects, frame, app.resourcesSheet);
    app.profiler.EndPhase();

    app.profiler.BeginPhase(kPhaseSprites);
    app.resourcesSheet.Draw(frame.viewProj, view.right, view.up);
    app.profiler.EndPhase();

    PresentGains(app.worldObjects, frame);
}

// Lighting is left unlit on the loadout screen whatever the tuning says. Sky preset 0 keeps the
// base lighting. Any other preset blends in that preset with sun angles taken from the lobby's
// match seed.
tune::LightingTuning FrameLighting(const ClientApp& app, const tune::Tuning& tuning, uint8_t skyPreset)
{
    const bool lit = tuning.lighting.lit != 0 && app.join.screen != Screen::Loadout;
    tune::LightingTuning lighting = FrameLightingBase(tuning.lighting, lit);
    if (skyPreset != 0) {
        lighting = BuildFrameLighting(lighting, GetSkyPreset(skyPreset), SunAnglesFromSeed(app.session.lobby.matchSeed));
    }
    return lighting;
}

// Returns true only when the map went through DrawStatic. A depth-only pass, a map that is
// switched off and a map that is not loaded all return false. The sky and the debug mesh are drawn
// in all these cases.
bool DrawLevel(ClientApp& app, const Options& options, const tune::Tuning& tuning,
               const tune::LightingTuning& lighting, const glm::mat4& viewProj, const FrameView& view,
               uint8_t skyPreset, float now)
{
    render::Renderer& renderer = app.renderer;
    app.profiler.BeginPhase(kPhaseMap);
    if (skyPreset != 0) {
        renderer.DrawSky(GetSkyPreset(skyPreset), SunAnglesFromSeed(app.session.lobby.matchSeed), viewProj, view.eye, now);
    }
    bool drawn = false;
    if (!options.noMap && app.map.modelLoaded) {
        const glm::mat4 identity(1.0f);
        // Per-submesh light lists are switched on only for the map's draws and turned back off
        // before returning, so later draws with this renderer do not use them.
        renderer.perSubmeshLightLists = 1;
        if (options.mapDepthOnly) {
            renderer.DrawDepthPrepass(app.map.model, identity, viewProj);
            renderer.RestoreDepthState();
        } else {
            if (tuning.renderer.depthPrepass != 0) renderer.DrawDepthPrepass(app.map.model, identity, viewProj);
            renderer.DrawStatic(app.map.model, identity, viewProj, lighting, nullptr, false, 1.0f);
            if (tuning.renderer.depthPrepass != 0) renderer.RestoreDepthState();
            // The submesh counts are read right after DrawStatic, before any other draw can change
            // them.
            app.loop.levelChunksDrawn = renderer.submeshesDrawn;
            app.loop.levelChunksTotal = renderer.submeshesTotal;
            drawn = true;
        }
        renderer.perSubmeshLightLists = 0;
    }
    renderer.DrawDebugMesh(app.map.debugMesh, viewProj);
    app.profiler.EndPhase();
    return drawn;
}

}  // namespace

// At now = 0 the eye is at (15, 7.4, 0). At now ≈ 19.6 s the angle is π/2 and the eye is at (0,
// 7.4, 15).
glm::vec3 MenuOrbitEye(float now)
{
    const float angle = now * kOrbitRate;
    return glm::vec3(kOrbitRadius * std::cos(angle), kOrbitTargetHeight + kOrbitRise, kOrbitRadius * std::sin(angle));
}

// now stays a double for DrawVaultRoom, but is narrowed to float for the view and the sky.
bool DrawWorld(ClientApp& app, const Options& options, double now)
{
    const tune::Tuning& tuning = tune::g_tuning;
    render::Renderer& renderer = app.renderer;
    app.profiler.Start();
    renderer.BeginFrame(app.window.framebufferWidth, app.window.framebufferHeight, tuning);

    FrameView view = ChooseView(app, tuning, float(now));
    TakeViewAxes(view);
    const glm::mat4 viewProj = view.projection * view.view;
    const uint8_t skyPreset = GetMapInfo(app.map.index).skyPreset;
    const tune::LightingTuning lighting = FrameLighting(app, tuning, skyPreset);
    app.frame.viewProj = viewProj;
    app.frame.lighting = lighting;

    TakeWorldEvents(app.worldObjects, app.frame);
    app.lights.Clear();
    AddFrameLights(app.worldObjects, app.frame, app.map.lights, app.lights);
    renderer.SetupLights(app.lights, lighting, view.eye);

    bool mapDrawn = false;
    // The level is skipped on the loadout screen, so mapDrawn stays false there.
    if (app.join.screen != Screen::Loadout) {
        mapDrawn = DrawLevel(app, options, tuning, lighting, viewProj, view, skyPreset, float(now));
    }
    DrawVaultRoom(app, lighting, now);

    DrawMatch(app, view);

    // The crosshair is drawn only in a match and only while the scope is less than half blended
    // in. Its spread comes from the current weapon's tuning, scaled to pixels by the field of view
    // and the frame height.
    if (app.loop.playing && app.camera.scopeBlend < 0.5f) {
        const float spread = CrosshairSpreadPixels(tuning.Weapon(StateWeaponRow(app.loop.display)).spread,
                                                   app.camera.fieldOfView, app.window.framebufferHeight);
        renderer.DrawCrosshair(app.window.framebufferWidth, app.window.framebufferHeight, tuning.renderer.crosshair,
                               spread);
    }
    return mapDrawn;
}
