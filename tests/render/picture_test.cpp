// Pictures drawn by the renderer and read back: each test draws a small scene twice, with and
// without the feature, and checks what changed where it should.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/asset_paths.h"
#include "game/match_options.h"
#include "gl_test_context.h"
#include "tools/render_check/check_scene.h"

namespace {

using rendertest::Frame;
using rendertest::PixelBox;

// Every projection, pixel loop and BeginFrame in these tests uses this frame size, so ReadFrame
// must return frames of exactly kW by kH pixels.
constexpr int kW = rendertest::kFrameWidth;
constexpr int kH = rendertest::kFrameHeight;

// Converts an RGB byte triple to HSV. It returns the hue in degrees in [0, 360) and writes
// saturation and value through the references. Grey (hi == lo) returns hue 0, and its saturation
// is 0 unless the pixel is black. Example: pure blue (0, 0, 255) has hi = b = 1 and lo = 0, so the
// hue is 60 × (0 / 1 + 4) = 240.
float Hue(const uint8_t* p, float& saturation, float& value) {
    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    value = hi;
    saturation = hi > 0.0f ? (hi - lo) / hi : 0.0f;
    if (hi == lo) return 0.0f;
    float hue = 0.0f;
    // When red is largest, the quotient can be negative. For r = 1, g = 0, b = 0.5 it gives -0.5,
    // so the hue is -30, and the return below wraps it to 330.
    if (hi == r) hue = 60.0f * std::fmod((g - b) / (hi - lo), 6.0f);
    else if (hi == g) hue = 60.0f * ((b - r) / (hi - lo) + 2.0f);
    else hue = 60.0f * ((r - g) / (hi - lo) + 4.0f);
    return hue < 0.0f ? hue + 360.0f : hue;
}

// The armour whose colour a pixel shows: 0..3 by hue (blue, green, orange, pink), 4 white, -1 none.
int ArmourClass(const uint8_t* p) {
    float saturation = 0.0f, value = 0.0f;
    const float hue = Hue(p, saturation, value);
    // The white test comes before any hue test, so a bright near-grey pixel is white whatever its
    // computed hue.
    if (saturation < 0.12f && value > 0.55f) return 4;
    // Dark or washed-out pixels, such as shading and sky, count as no armour.
    if (saturation < 0.3f || value < 0.2f) return -1;
    const float hues[4] = {220.0f, 125.0f, 29.0f, 328.0f};
    for (int i = 0; i < 4; ++i) {
        // Hue distance is taken round the circle. Hue 350 against 328 gives 22, so it is pink. Hue
        // 5 against 328 gives min(323, 37) = 37, so no match. The centres lie at least 61 degrees
        // apart, so the ±25-degree windows never overlap and the loop order cannot change the
        // result.
        float d = std::fabs(hue - hues[i]);
        d = std::min(d, 360.0f - d);
        if (d < 25.0f) return i;
    }
    return -1;
}

// A 2 x 2 m wall at z = 0 facing +z.
bool BuildWall(render::StaticModel& model, glm::vec4 colour, float half = 1.0f) {
    const std::vector<render::PartVertex> vertices = {{{-half, -half, 0}, {0, 0, 1}},
                                                      {{half, -half, 0}, {0, 0, 1}},
                                                      {{half, half, 0}, {0, 0, 1}},
                                                      {{-half, half, 0}, {0, 0, 1}}};
    render::ModelPart part;
    part.indices = {0, 1, 2, 0, 2, 3};
    part.baseColour = colour;
    return model.BuildFromParts(vertices, {part}, "wall");
}

// Each test gets a fresh renderer and scene. SetUp needs a live GL context and fixes the clip
// convention before Init. TearDown destroys the scene before the renderer.
class Pictures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT();
        // The last test switches to the negative-one-to-one convention, so setting it here means
        // each test's Init sees the zero-to-one depth range.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        ASSERT_TRUE(renderer.Init(scene.tuning));
        // The crosshair is turned off in the tuning that every later BeginFrame receives, so it is
        // off in all of this test's frames.
        scene.tuning.renderer.crosshair.enabled = 0;
    }
    void TearDown() override {
        scene.Destroy();
        renderer.Destroy();
    }

    // Builds the projection from the frame's aspect ratio and the renderer's own reversed-depth
    // flag, so pixel boxes computed here match the depth mode the renderer was initialised with.
    glm::mat4 ViewProj() const { return CheckViewProjection(scene.camera, float(kW) / float(kH), renderer.reversedDepth != 0); }

    // The screen rectangle around a standing character's feet point.
    PixelBox CharacterBox(const glm::vec3& feet) const {
        // Projects the four corners of a 1.2 m wide, 1.95 m tall rectangle standing in the plane
        // of the feet. The box is their screen bounds.
        const glm::mat4 viewProj = ViewProj();
        // The box starts inverted (x0 = kW, x1 = 0), so the first projected corner sets it. It may
        // extend past the frame, and callers clamp it.
        PixelBox box{kW, kH, 0, 0};
        for (float dx : {-0.6f, 0.6f}) {
            for (float dy : {0.0f, 1.95f}) {
                const glm::vec4 clip = viewProj * glm::vec4(feet + glm::vec3(dx, dy, 0.0f), 1.0f);
                const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kW);
                // Clip y points up while frame rows are counted from the top, hence 0.5 minus y. A
                // point at clip y/w = 0 lands on row kH / 2.
                const int y = int((0.5f - clip.y / clip.w * 0.5f) * kH);
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
        }
        return box;
    }

    // A wall behind the characters, the characters (faded and flashed as they say), in the base
    // lighting: a white sun and a bluish sky.
    Frame DrawWallAndCharacters(const render::StaticModel* wall, const glm::mat4& wallMatrix) {
        // The light buffer is created once, on the first frame a scene draws.
        if (scene.lights.buffer == 0) scene.lights.CreateBuffer();
        renderer.BeginFrame(kW, kH, scene.tuning);
        const glm::mat4 viewProj = ViewProj();
        const tune::LightingTuning& lighting = scene.tuning.lighting;
        renderer.SetupLights(scene.lights, lighting, scene.camera.eye);
        // The wall is drawn before the characters, so faded characters have it to blend over.
        if (wall) renderer.DrawStatic(*wall, wallMatrix, viewProj, lighting, nullptr, false, 1.0f);
        if (!scene.characters.empty()) {
            // The upload happens once per frame, before the draws that each take a character's
            // boneOffset.
            scene.UploadCharacters(renderer);
            const render::HitFlash flash = render::HitFlashOf(scene.tuning.shotFeedback);
            for (const CheckCharacter& character : scene.characters) {
                // The armour number indexes scene.armours, so it must stay below the number of
                // loaded armours.
                renderer.DrawCharacterFaded(scene.armours[size_t(character.armour)], character.boneOffset,
                                            character.modelMatrix, viewProj, lighting, flash, character.opacity);
            }
        }
        return rendertest::ReadFrame();
    }

    // Puts the camera 6.5 m back at eye height, looking at 0.95 m, so a row of standing characters
    // near z = 0 fits in the frame.
    void LookAtRow() {
        scene.camera.eye = glm::vec3(0.0f, 1.1f, 6.5f);
        scene.camera.target = glm::vec3(0.0f, 0.95f, 0.0f);
        scene.camera.fieldOfView = 50.0f;
    }

    render::Renderer renderer;
    CheckScene scene;
};

TEST_F(Pictures, EachArmourColourShowsInItsCharactersBox) {
    ASSERT_TRUE(scene.LoadArmours());
    LookAtRow();
    // Places five characters 1.6 m apart at x = -3.2, -1.6, 0, 1.6 and 3.2, each facing 180
    // degrees and wearing armour i.
    for (int i = 0; i < 5; ++i) scene.AddCharacter(i, CheckMotion::Idle, glm::vec3(-3.2f + 1.6f * float(i), 0, 0), 180.0f);
    scene.Pose(0.25f);
    const Frame frame = DrawWallAndCharacters(nullptr, glm::mat4(1.0f));
    for (int i = 0; i < 5; ++i) {
        const PixelBox box = CharacterBox(scene.characters[size_t(i)].feet);
        int counts[5] = {0, 0, 0, 0, 0};
        int pixels = 0;
        // The box is clamped to the frame, so a partly off-screen character is measured only where
        // it is visible.
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, kH); ++y) {
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, kW); ++x) {
                const int armour = ArmourClass(frame.At(x, y));
                // Only classified pixels are counted per armour, but every pixel in the box counts
                // toward the total. A 2000-pixel box therefore needs more than 100 pixels of its
                // own colour.
                if (armour >= 0) ++counts[armour];
                ++pixels;
            }
        }
        // The ASSERT guarantees the box is on screen and large enough for the ratio tests to mean
        // something.
        ASSERT_GT(pixels, 200) << "armour " << i;
        EXPECT_GT(counts[i], pixels / 20) << "armour " << i;
        for (int other = 0; other < 5; ++other) {
            if (other == i) continue;
            // The character's own colour must beat every other class, white included, so a
            // neighbour reaching into the box cannot win.
            EXPECT_GT(counts[i], counts[other]) << "armour " << i << " against " << other;
        }
    }
}

TEST_F(Pictures, RunningDiffersFromIdle) {
    ASSERT_TRUE(scene.LoadArmours());
    LookAtRow();
    scene.AddCharacter(1, CheckMotion::Idle, glm::vec3(0.0f), 150.0f);
    scene.Pose(0.3f);
    const Frame idle = DrawWallAndCharacters(nullptr, glm::mat4(1.0f));
    // A second identical draw must match exactly, so any later difference comes from the motion
    // and not from frame-to-frame noise.
    const Frame again = DrawWallAndCharacters(nullptr, glm::mat4(1.0f));
    scene.characters.clear();
    // The time is reset so the running character is posed from the same scene time as the idle
    // one.
    scene.time = 0.0f;
    scene.AddCharacter(1, CheckMotion::Run, glm::vec3(0.0f), 150.0f);
    scene.Pose(0.3f);
    const Frame running = DrawWallAndCharacters(nullptr, glm::mat4(1.0f));
    const PixelBox box = CharacterBox(glm::vec3(0.0f));
    EXPECT_EQ(rendertest::MeanDifference(idle, again, box), 0.0f);
    // The mean difference inside the box must exceed 3, so the run pose has to move visible
    // pixels.
    EXPECT_GT(rendertest::MeanDifference(idle, running, box), 3.0f);
}

TEST_F(Pictures, AFadedCharacterShowsTheWallAndAFlashedOneTurnsToTheHitColour) {
    ASSERT_TRUE(scene.LoadArmours());
    LookAtRow();
    render::StaticModel wall;
    // A 6 × 6 m bluish wall, raised 1 m and pushed 1 m behind the character, fills the character's
    // box.
    ASSERT_TRUE(BuildWall(wall, glm::vec4(0.1f, 0.6f, 0.9f, 1.0f), 3.0f));
    const glm::mat4 behind = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, -1.0f));
    const Frame wallOnly = DrawWallAndCharacters(&wall, behind);
    // The returned reference is kept, so later changes to opacity and values affect the following
    // draws of the same character.
    CheckCharacter& character = scene.AddCharacter(2, CheckMotion::Idle, glm::vec3(0.0f), 180.0f);
    scene.Pose(0.25f);
    const Frame opaque = DrawWallAndCharacters(&wall, behind);
    character.opacity = 0.4f;
    const Frame faded = DrawWallAndCharacters(&wall, behind);
    // Opacity is restored first, so the flashed frame differs from the opaque one only in the
    // character's values.
    character.opacity = 1.0f;
    character.values.assign(character.values.size(), 1.0f);
    const Frame flashed = DrawWallAndCharacters(&wall, behind);
    wall.Destroy();

    const PixelBox box = CharacterBox(glm::vec3(0.0f));
    const float opaqueOff = rendertest::MeanDifference(opaque, wallOnly, box);
    const float fadedOff = rendertest::MeanDifference(faded, wallOnly, box);
    EXPECT_GT(opaqueOff, 5.0f);
    // The faded character must still differ from the bare wall, but by less than three quarters of
    // the opaque character's difference.
    EXPECT_GT(fadedOff, 1.0f);              // still there
    EXPECT_LT(fadedOff, opaqueOff * 0.75f);  // but the wall shows through

    // The hit colour (1, 0.32, 0.24) as the sRGB frame stores it.
    const float hit[3] = {255.0f, 153.0f, 135.0f};
    double plainDistance = 0.0, flashedDistance = 0.0;
    int pixels = 0;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, kH); ++y) {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, kW); ++x) {
            const uint8_t* w = wallOnly.At(x, y);
            const uint8_t* o = opaque.At(x, y);
            // A pixel counts as the character only where the opaque frame differs from the wall by
            // 30 or more, summed over channels. For example, a difference of (10, 10, 5) sums to
            // 25 and is skipped.
            if (std::abs(w[0] - o[0]) + std::abs(w[1] - o[1]) + std::abs(w[2] - o[2]) < 30) continue;  // not the character
            for (int c = 0; c < 3; ++c) {
                plainDistance += std::fabs(o[c] - hit[c]);
                flashedDistance += std::fabs(flashed.At(x, y)[c] - hit[c]);
            }
            ++pixels;
        }
    }
    ASSERT_GT(pixels, 100);
    // Distances are summed over three channels, so the flashed character must be on average more
    // than 60 levels per pixel closer to the hit colour than the plain one.
    EXPECT_LT(flashedDistance / pixels, plainDistance / pixels - 60.0);
}

TEST_F(Pictures, OutlinesAppearOnlyWhenOn) {
    ASSERT_TRUE(scene.LoadArmours());
    LookAtRow();
    // Light banding is set to zero before either frame. The on and off frames differ only in the
    // outline flag, so other dark pixels cancel out in the comparison.
    scene.tuning.lighting.bandCount = 0;
    render::StaticModel wall;
    ASSERT_TRUE(BuildWall(wall, glm::vec4(1.0f), 3.0f));
    const glm::mat4 behind = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, -1.0f));
    scene.AddCharacter(4, CheckMotion::Idle, glm::vec3(0.0f), 180.0f);
    scene.Pose(0.25f);
    // Counts pixels whose brightest channel is below 24.
    auto darkPixels = [](const Frame& frame) {
        int dark = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t* p = frame.At(x, y);
                if (std::max({p[0], p[1], p[2]}) < 24) ++dark;
            }
        }
        return dark;
    };
    renderer.outlineWidth = 0.05f;
    renderer.outlineEnabled = 1;
    const Frame on = DrawWallAndCharacters(&wall, behind);
    renderer.outlineEnabled = 0;
    const Frame off = DrawWallAndCharacters(&wall, behind);
    // The outline must add more than 150 near-black pixels.
    EXPECT_GT(darkPixels(on), darkPixels(off) + 150);

    // A static model drawn without its outline flag ignores the renderer's outline.
    scene.characters.clear();
    render::StaticModel gun;
    ASSERT_TRUE(gun.Load(AssetPath(scene.tuning.weapons[1].model).c_str(), render::StaticModelOptions{}));
    const glm::mat4 gunMatrix = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(4.0f));
    auto drawGun = [&](bool flag) {
        // The wall frame read inside DrawWallAndCharacters is discarded. The gun is drawn over it
        // and the frame is read again.
        DrawWallAndCharacters(&wall, behind);
        const tune::LightingTuning& lighting = scene.tuning.lighting;
        renderer.DrawStatic(gun, glm::rotate(gunMatrix, 1.5708f, glm::vec3(0, 1, 0)), ViewProj(), lighting, nullptr, flag, 1.0f);
        return rendertest::ReadFrame();
    };
    renderer.outlineEnabled = 0;
    // Plain has the flag set but the outline off; unflagged has the outline on but the flag off.
    // The two must match exactly, so either switch alone draws no outline. Outlined, with both on,
    // must add more than 50 dark pixels.
    const Frame gunPlain = drawGun(true);
    renderer.outlineEnabled = 1;
    const Frame gunUnflagged = drawGun(false);
    const Frame gunOutlined = drawGun(true);
    gun.Destroy();
    wall.Destroy();
    EXPECT_EQ(rendertest::MeanDifference(gunPlain, gunUnflagged, rendertest::WholeFrame(gunPlain)), 0.0f);
    EXPECT_GT(darkPixels(gunOutlined), darkPixels(gunPlain) + 50);
}

// Every prop drawn with its outline at the size the game draws it (held weapons and the grenade in
// a character's hand, the grenade on its own, the sentry, the shield), filling the picture before
// a magenta wall: the dark band the outline adds around its silhouette is at most a twelfth of the
// prop's drawn size (the width of a disc of the same area), as a character's is. A fixed width
// drew an 8-cm grenade inside a blob twice its size.
TEST_F(Pictures, EveryPropsOutlineFitsItsSize) {
    // LoadProps fills propNames and propModels in matching order, and each prop is indexed by its
    // position in both.
    ASSERT_TRUE(scene.LoadProps());
    scene.tuning.lighting.bandCount = 0;
    renderer.outlineEnabled = 1;
    // The width comes from the game's tuning, not the 0.05 used in the earlier test.
    renderer.outlineWidth = scene.tuning.renderer.outline.width;
    render::StaticModel wall;
    ASSERT_TRUE(BuildWall(wall, glm::vec4(1.0f, 0.0f, 1.0f, 1.0f), 1.0f));
    // Props without their own scale are drawn at the held-weapon scale.
    const float held = scene.tuning.movement.pose.modelScale;
    struct Sized {
        size_t prop;
        float scale;
    };
    std::vector<Sized> sized;
    for (size_t p = 0; p < scene.propNames.size(); ++p) {
        const std::string& name = scene.propNames[p];
        // The grenade is measured twice: at scale 1 on its own, and at held × gripScale in a hand.
        if (name == scene.tuning.grenade.model) {
            sized.push_back({p, 1.0f});
            sized.push_back({p, held * scene.tuning.grenade.gripScale});
        } else if (name == scene.tuning.sentry.model) {
            sized.push_back({p, scene.tuning.sentry.modelScale});
        } else if (name == scene.tuning.shield.model) {
            sized.push_back({p, scene.tuning.shield.scale});
        } else {
            sized.push_back({p, held});
        }
    }
    // Passing this colour as the override draws each prop in flat green, in strong contrast with
    // the magenta wall.
    const glm::vec4 green(0.0f, 1.0f, 0.0f, 1.0f);
    for (const Sized& s : sized) {
        const render::StaticModel& model = *scene.propModels[s.prop];
        SCOPED_TRACE(scene.propNames[s.prop] + " at scale " + std::to_string(s.scale));
        // Turned to show its side and a little of its top, its box centred on the origin.
        const glm::vec3 centre = (model.boundsMin + model.boundsMax) * 0.5f;
        glm::mat4 matrix = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
        matrix = glm::rotate(matrix, 0.3f, glm::vec3(1.0f, 0.0f, 0.0f));
        // glm composes right to left, so each vertex is first moved by -centre, then scaled, then
        // tilted 0.3 rad about x and turned 0.5 rad about y.
        matrix = glm::translate(glm::scale(matrix, glm::vec3(s.scale)), -centre);
        // The radius is half the bounding box's diagonal at the drawn scale, which bounds the prop
        // however it is turned.
        const float radius = glm::length(model.boundsMax - model.boundsMin) * 0.5f * s.scale;
        scene.camera.fieldOfView = 40.0f;
        // With a 40-degree field of view the half-angle is 20 degrees, so a sphere of that radius
        // seen from r / sin 20° just touches the top and bottom of the view. The factor 1.1 leaves
        // a margin. For r = 0.1 m the eye sits about 0.32 m away.
        scene.camera.eye = glm::vec3(0.0f, 0.0f, radius / std::sin(glm::radians(20.0f)) * 1.1f);
        scene.camera.target = glm::vec3(0.0f);
        // The wall stands 5 cm behind the bounding sphere. It is scaled with the viewing distance
        // so it covers the whole frame for every prop size.
        const glm::mat4 wallMatrix = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -radius - 0.05f)),
                                                glm::vec3(6.0f * (scene.camera.eye.z + radius)));
        auto draw = [&](bool prop, bool outline) {
            if (scene.lights.buffer == 0) scene.lights.CreateBuffer();
            renderer.BeginFrame(kW, kH, scene.tuning);
            const tune::LightingTuning& lighting = scene.tuning.lighting;
            renderer.SetupLights(scene.lights, lighting, scene.camera.eye);
            renderer.DrawStatic(wall, wallMatrix, ViewProj(), lighting, nullptr, false, 1.0f);
            if (prop) renderer.DrawStatic(model, matrix, ViewProj(), lighting, &green, outline, 1.0f);
            return rendertest::ReadFrame();
        };
        // The frame without the prop is the reference that decides whether a pixel is covered.
        const Frame bare = draw(false, false);
        const Frame plain = draw(true, false);
        const Frame outlined = draw(true, true);
        // Pixels outside the frame count as uncovered, so a silhouette touching the border still
        // has edge pixels there.
        auto covered = [&](const Frame& frame, int x, int y) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) return false;
            const uint8_t* a = frame.At(x, y);
            const uint8_t* b = bare.At(x, y);
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40;
        };
        int area = 0, outlinedArea = 0, edge = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                outlinedArea += covered(outlined, x, y) ? 1 : 0;
                if (!covered(plain, x, y)) continue;
                ++area;
                // An edge pixel is a covered pixel with at least one uncovered 4-neighbour.
                if (!covered(plain, x - 1, y) || !covered(plain, x + 1, y) || !covered(plain, x, y - 1) ||
                    !covered(plain, x, y + 1))
                    ++edge;
            }
        }
        // Because out-of-frame neighbours count as uncovered, a covered area always has at least
        // one edge pixel, so the division below is defined.
        ASSERT_GT(area, 400);
        // The extra pixels the outline covers, per edge pixel, approximate its thickness. For
        // example, area 10000, outlined area 10800 and 400 edge pixels give a band of 2 px.
        const float band = float(outlinedArea - area) / float(edge);
        // The diameter of a disc with the same area. For an area of 10000 px it is about 112.8 px,
        // which allows a band of up to about 9.4 px.
        const float size = 2.0f * std::sqrt(float(area) / 3.14159265f);
        std::printf("[outline] %-40s x%.2f: band %.1f px on a prop %.0f px across (%.3f)\n",
                    scene.propNames[s.prop].c_str(), double(s.scale), double(band), double(size),
                    double(band / size));
        // The plate of a shield is metres wide: its outline, which the game does not draw, is
        // under a pixel at this distance.
        if (scene.propNames[s.prop] != scene.tuning.shield.model) {
            EXPECT_GT(band, 0.5f) << "the outline shows";
        }
        EXPECT_LE(band, size / 12.0f);
    }
    wall.Destroy();
}

TEST_F(Pictures, ThePointLightBrightensItsWall) {
    // With the sun off, the point light is the only difference between the two frames.
    scene.tuning.lighting.sunOn = 0;
    scene.camera.eye = glm::vec3(0.0f, 0.0f, 3.0f);
    scene.camera.target = glm::vec3(0.0f);
    render::StaticModel wall;
    ASSERT_TRUE(BuildWall(wall, glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), 1.5f));
    auto drawLit = [&](bool light) {
        scene.lights.Clear();
        if (light) scene.lights.Add({glm::vec3(-0.8f, 0.0f, 0.5f), glm::vec3(1.0f, 0.9f, 0.7f), 2.5f, 3.0f});
        // Per-submesh light lists are turned on only for this draw and turned off again before
        // returning.
        renderer.perSubmeshLightLists = 1;
        const Frame frame = DrawWallAndCharacters(&wall, glm::mat4(1.0f));
        renderer.perSubmeshLightLists = 0;
        return frame;
    };
    const Frame dark = drawLit(false);
    const Frame lit = drawLit(true);
    wall.Destroy();
    // Averages luminance over the middle third of the rows and over columns x0 to x1, dividing by
    // the column count times kH / 3.
    auto meanLuminance = [](const Frame& f, int x0, int x1) {
        double sum = 0.0;
        for (int y = kH / 3; y < 2 * kH / 3; ++y) {
            for (int x = x0; x < x1; ++x) sum += f.Luminance(x, y);
        }
        return sum / ((x1 - x0) * (kH / 3));
    };
    // The left and right quarters are sampled, leaving 10 px on each side of the centre so the two
    // samples stay apart.
    const double leftDark = meanLuminance(dark, kW / 4, kW / 2 - 10);
    const double leftLit = meanLuminance(lit, kW / 4, kW / 2 - 10);
    const double rightLit = meanLuminance(lit, kW / 2 + 10, 3 * kW / 4);
    // The light must raise the left side by more than 30. The left must also beat the right by
    // more than 15, because the light stands at x = -0.8.
    EXPECT_GT(leftLit, leftDark + 30.0);
    EXPECT_GT(leftLit, rightLit + 15.0);
}

TEST_F(Pictures, TheSkyIsBrightestTowardTheSun) {
    const SunAngles sun{30.0f, 20.0f};
    // The camera looks from 2 m height along the direction given by the facing angles. The toward
    // frame faces the sun; the away frame turns 180 degrees at the same elevation.
    auto drawSky = [&](float azimuth) {
        const SunAngles facing{azimuth, sun.elevation};
        scene.camera.eye = glm::vec3(0.0f, 2.0f, 0.0f);
        scene.camera.target = scene.camera.eye + SunDirection(facing);
        scene.camera.fieldOfView = 60.0f;
        renderer.BeginFrame(kW, kH, scene.tuning);
        renderer.DrawSky(GetSkyPreset(1), sun, ViewProj(), scene.camera.eye, 3.0f);
        return rendertest::ReadFrame();
    };
    const Frame toward = drawSky(sun.azimuth);
    const Frame away = drawSky(sun.azimuth + 180.0f);
    // The brightest pixels of the frame looking at the sun gather around its centre.
    float brightest = 0.0f;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) brightest = std::max(brightest, toward.Luminance(x, y));
    }
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Only pixels within 2 of the brightest luminance are kept. Their centroid must lie
            // within 4 px of the frame centre, where the view direction projects.
            if (toward.Luminance(x, y) < brightest - 2.0f) continue;
            sumX += x;
            sumY += y;
            ++count;
        }
    }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sumX / count, kW / 2, 4.0);
    EXPECT_NEAR(sumY / count, kH / 2, 4.0);
    // Around the sun the sky is brighter than the same patch of sky opposite it.
    auto patch = [](const Frame& f) {
        double sum = 0.0;
        for (int y = kH / 2 - 40; y < kH / 2 + 40; ++y) {
            for (int x = kW / 2 - 40; x < kW / 2 + 40; ++x) sum += f.Luminance(x, y);
        }
        return sum / (80.0 * 80.0);
    };
    EXPECT_GT(patch(toward), patch(away) + 20.0);
}

TEST_F(Pictures, TheUnlitLaserEmitterGlowsInTheDark) {
    scene.tuning.lighting.sunOn = 0;
    // A copy of the lighting with ambient, ground bounce, rim and specular set to zero, and with
    // the sun off, so the model gets no light from those terms.
    tune::LightingTuning darkness = scene.tuning.lighting;
    darkness.ambientIntensity = 0.0f;
    darkness.groundBounceIntensity = 0.0f;
    darkness.rim = 0.0f;
    darkness.specular = 0.0f;
    render::StaticModel laser;
    ASSERT_TRUE(laser.Load(AssetPath(scene.tuning.weapons[3].model).c_str(), render::StaticModelOptions{}));
    scene.camera.eye = glm::vec3(0.9f, 0.15f, 0.25f);
    scene.camera.target = glm::vec3(0.0f, 0.02f, 0.25f);
    // The camera sits 0.9 m from the model, and the near plane is pulled in so parts close to the
    // eye are not clipped.
    scene.camera.nearPlane = 0.01f;
    auto drawLaser = [&](const glm::vec4* colourOverride) {
        if (scene.lights.buffer == 0) scene.lights.CreateBuffer();
        renderer.BeginFrame(kW, kH, scene.tuning);
        renderer.SetupLights(scene.lights, darkness, scene.camera.eye);
        renderer.DrawStatic(laser, glm::mat4(1.0f), ViewProj(), darkness, colourOverride, false, 1.0f);
        return rendertest::ReadFrame();
    };
    const glm::vec4 grey(0.6f, 0.6f, 0.6f, 1.0f);
    const Frame glowing = drawLaser(nullptr);
    const Frame plain = drawLaser(&grey);
    laser.Destroy();
    auto bright = [](const Frame& frame) {
        int count = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) count += frame.Luminance(x, y) > 120.0f ? 1 : 0;
        }
        return count;
    };
    // With its own colours the model must show more than 100 pixels brighter than 120. With the
    // grey override, in the same darkness, it must show none.
    EXPECT_GT(bright(glowing), 100);
    EXPECT_EQ(bright(plain), 0);
}

// The generated plasma shield before a red wall: where its plate stands the wall shows through,
// tinted by the plate, and the plate shows against the wall's red.
TEST_F(Pictures, AShieldsPlateBlendsWithTheWallBehindIt) {
    scene.camera.eye = glm::vec3(0.0f, 1.0f, 5.0f);
    scene.camera.target = glm::vec3(0.0f, 1.0f, 0.0f);
    render::StaticModel wall;
    // An 8 × 8 m red wall stands at z = -1, and the shield stands at z = 1 in front of it.
    ASSERT_TRUE(BuildWall(wall, glm::vec4(0.9f, 0.1f, 0.1f, 1.0f), 4.0f));
    render::StaticModel shield;
    ASSERT_TRUE(shield.Load(AssetPath(scene.tuning.shield.model).c_str(), render::StaticModelOptions{}));
    const glm::mat4 wallMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, -1.0f));
    const glm::mat4 shieldMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    auto draw = [&](bool withWall, bool withShield) {
        if (scene.lights.buffer == 0) scene.lights.CreateBuffer();
        renderer.BeginFrame(kW, kH, scene.tuning);
        const tune::LightingTuning& lighting = scene.tuning.lighting;
        renderer.SetupLights(scene.lights, lighting, scene.camera.eye);
        if (withWall) renderer.DrawStatic(wall, wallMatrix, ViewProj(), lighting, nullptr, false, 1.0f);
        if (withShield) renderer.DrawStatic(shield, shieldMatrix, ViewProj(), lighting, nullptr, false, 1.0f);
        // Blending and depth writes are the frame's defaults again.
        GLboolean depthWrites = GL_FALSE;
        // These checks run after every draw, so a shield draw that left blending on or depth
        // writes off would fail here.
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        return rendertest::ReadFrame();
    };
    const Frame wallOnly = draw(true, false);
    const Frame shieldOnly = draw(false, true);
    const Frame both = draw(true, true);
    wall.Destroy();
    shield.Destroy();

    // The middle of the plate, half way up the wall of energy.
    const glm::vec3 middle(0.0f, shield.boundsMin.y + (shield.boundsMax.y - shield.boundsMin.y) * 0.55f, 1.0f);
    const glm::vec4 clip = ViewProj() * glm::vec4(middle, 1.0f);
    const int px = int((clip.x / clip.w * 0.5f + 0.5f) * kW);
    const int py = int((0.5f - clip.y / clip.w * 0.5f) * kH);
    // A 7 × 7 pixel box around the projected point.
    const PixelBox plate{px - 3, py - 3, px + 4, py + 4};
    // The plate is there at all: it changes the empty frame and the wall.
    EXPECT_GT(rendertest::MeanDifference(shieldOnly, draw(false, false), plate), 10.0f);
    EXPECT_GT(rendertest::MeanDifference(both, wallOnly, plate), 10.0f);
    // The wall's red comes through it: redder than the plate over the empty frame, less red than
    // the bare wall.
    const uint8_t* seen = both.At(px, py);
    // The red channel must rise by more than 30 over the plate drawn alone, and the red-minus-blue
    // gap must shrink by more than 30 from the bare wall's.
    EXPECT_GT(int(seen[0]), int(shieldOnly.At(px, py)[0]) + 30);
    EXPECT_LT(int(seen[0]) - int(seen[2]), int(wallOnly.At(px, py)[0]) - int(wallOnly.At(px, py)[2]) - 30);
}

// The crosshair's arms and outline are the style's colours as the sRGB frame stores them.
TEST_F(Pictures, TheCrosshairCarriesItsColourInSrgb) {
    // The style is drawn directly through DrawCrosshair, so the crosshair switch in the tuning
    // plays no part. Each expected byte is the component times 255: 0.35 gives 89.25 and so 89,
    // and 0.5 gives 127.5, where the tolerance of 2 covers either rounding.
    tune::CrosshairTuning style;
    style.colour[0] = 0.2f;
    style.colour[1] = 1.0f;
    style.colour[2] = 0.35f;
    style.outlineColour[0] = 0.5f;
    style.outlineColour[1] = 0.25f;
    style.outlineColour[2] = 0.75f;
    style.outlineColour[3] = 1.0f;
    renderer.BeginFrame(kW, kH, scene.tuning);
    renderer.DrawCrosshair(kW, kH, style, 0.0f);
    const Frame frame = rendertest::ReadFrame();
    // The right arm covers 4 to 13 pixels right of the centre and a pixel above and below it; its
    // outline one pixel more all round.
    const uint8_t* arm = frame.At(kW / 2 + 8, kH / 2);
    EXPECT_NEAR(int(arm[0]), 51, 2);
    EXPECT_NEAR(int(arm[1]), 255, 2);
    EXPECT_NEAR(int(arm[2]), 89, 2);
    const uint8_t* outline = frame.At(kW / 2 + 8, kH / 2 + 1);
    EXPECT_NEAR(int(outline[0]), 127, 2);
    EXPECT_NEAR(int(outline[1]), 63, 2);
    EXPECT_NEAR(int(outline[2]), 191, 2);
}

TEST_F(Pictures, PrepassAndReversedDepthDrawTheSameImage) {
    ASSERT_TRUE(scene.LoadLevel("maps/Map One/map_one.glb"));
    ASSERT_TRUE(scene.LoadArmours());
    ASSERT_TRUE(scene.LoadProps());
    ASSERT_TRUE(scene.ArrangeCheck());
    scene.Pose(0.4f);
    Frame reference;
    bool first = true;
    // The renderer is rebuilt for reversed depth and then for forward depth, and each is drawn
    // with and without the prepass. The first frame drawn (reversed, with prepass) becomes the
    // reference for the other three.
    for (const uint8_t reversed : {uint8_t(1), uint8_t(0)}) {
        renderer.Destroy();
        scene.tuning.camera.reversedDepth = reversed;
        // Both depth modes are initialised under the same clip convention, so between the passes
        // only the reversed flag changes.
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        ASSERT_TRUE(renderer.Init(scene.tuning));
        for (const bool prepass : {true, false}) {
            CheckDrawOptions options;
            options.depthPrepass = prepass;
            options.crosshair = false;
            scene.Draw(renderer, kW, kH, options);
            const Frame frame = rendertest::ReadFrame();
            if (first) {
                reference = frame;
                first = false;
                // The level, characters and props fill the frame: no pixel keeps the clear colour.
                int cleared = 0;
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x) {
                        const uint8_t* p = frame.At(x, y);
                        // Counts pixels exactly equal to the clear colour; any such pixel means
                        // the scene left a gap.
                        cleared += (p[0] == 66 && p[1] == 70 && p[2] == 79) ? 1 : 0;
                    }
                }
                EXPECT_EQ(cleared, 0);
                continue;
            }
            int differing = 0;
            // Differences are counted per byte rather than per pixel, and only those greater than
            // 24 count.
            for (size_t i = 0; i < frame.rgb.size(); ++i) differing += std::abs(frame.rgb[i] - reference.rgb[i]) > 24 ? 1 : 0;
            const std::string what = std::string(reversed ? "reversed" : "forward") + (prepass ? " with prepass" : "");
            // The whole-frame mean must stay under 0.3, and fewer than one byte in 500 may differ
            // strongly.
            EXPECT_LT(rendertest::MeanDifference(frame, reference, rendertest::WholeFrame(frame)), 0.3f) << what;
            EXPECT_LT(differing, int(frame.rgb.size() / 500)) << what;
        }
    }
    // Restores the zero-to-one convention that SetUp sets, so later tests start from it.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
}

}  // namespace
