// Effects, healing fields, sprites and the debug mesh drawn and read back: each test draws over the
// cleared frame and looks at where the picture changed and to what.
#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/collision_world.h"
#include "gl_test_context.h"
#include "render/debug_mesh.h"
#include "render/effects.h"
#include "render/health_bomb_volume.h"
#include "render/sprite_sheet.h"
#include "support/temp_folder.h"
#include "tools/render_check/check_scene.h"

namespace effects_picture_test {

using rendertest::Frame;

// The size of every frame the tests draw and read back; Pixel and the per-pixel loops count rows
// and columns against it.
constexpr int kW = rendertest::kFrameWidth;
constexpr int kH = rendertest::kFrameHeight;

// Each test follows the same order: Clear, read a baseline if it needs one, draw, then read back
// with ReadFrame and compare. SetUp needs a live GL context and leaves the camera 5 m out on +z,
// looking at the origin.
class EffectPictures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT();
        // This puts the window origin at the lower left and clip depth in [0, 1] before the
        // renderer is set up. It holds for every test built on this fixture.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        ASSERT_TRUE(renderer.Init(tuning));
        camera.eye = glm::vec3(0.0f, 0.0f, 5.0f);
        camera.target = glm::vec3(0.0f);
    }
    void TearDown() override { renderer.Destroy(); }

    glm::mat4 ViewProj() const { return CheckViewProjection(camera, float(kW) / float(kH), true); }
    // This is the forward vector crossed with world up. For the default camera, forward is -z, and
    // cross((0,0,-1), (0,1,0)) = (1,0,0), so Right is +x. It has no direction if the camera looks
    // straight up or down.
    glm::vec3 Right() const {
        return glm::normalize(glm::cross(camera.target - camera.eye, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    // Where a world point lands, in pixels from the top left.
    glm::vec2 Pixel(const glm::vec3& p) const {
        const glm::vec4 clip = ViewProj() * glm::vec4(p, 1.0f);
        // After the divide by w, the clip point is mapped to pixels with y flipped so that row 0
        // is the top. Clip x/w = -1 goes to column 0 and +1 to kW. Clip y/w = +1 goes to row 0.
        return glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * kW, (0.5f - clip.y / clip.w * 0.5f) * kH);
    }
    // The tuning is passed on every call, so a change to its clear colour made after Init still
    // takes effect on the next Clear.
    void Clear() { renderer.BeginFrame(kW, kH, tuning); }

    tune::Tuning tuning;
    render::Renderer renderer;
    CheckCamera camera;
};

// t is the projection of p onto ab, clamped to [0, 1], so points beyond either end measure to that
// end. For example, with a=(0,0), b=(10,0) and p=(12,3), t is 1.2 and clamps to 1, giving a
// distance of sqrt(4+9) ≈ 3.6.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

TEST_F(EffectPictures, ATracerBrightensOnlyPixelsAlongItsSegment) {
    Effects effects;
    ASSERT_TRUE(effects.Init());
    Clear();
    const Frame before = rendertest::ReadFrame();
    const glm::vec3 from(-2.0f, 0.6f, 0.0f), to(1.8f, -0.5f, -1.0f);
    effects.SpawnTracer(from, to, glm::vec3(1.0f, 0.86f, 0.45f), 1.2f, 0.06f, 0.5f, 0.0f, 0.0f);
    // The tracer is drawn over a fresh clear, so that `before` and `after` differ only by what the
    // tracer added.
    Clear();
    effects.Draw(ViewProj(), camera.eye, Right(), glm::vec3(0.0f, 1.0f, 0.0f));
    const Frame after = rendertest::ReadFrame();
    effects.Destroy();
    const glm::vec2 a = Pixel(from), b = Pixel(to);
    int brighter = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // A tracer may only add light, so no pixel may lose luminance. Gains of 1 or less are
            // treated as rounding, and anything above counts as lit.
            const float gain = after.Luminance(x, y) - before.Luminance(x, y);
            EXPECT_GE(gain, 0.0f);
            if (gain <= 1.0f) continue;
            ++brighter;
            // This tests the pixel centre, so a lit pixel more than 3 pixels from the projected
            // segment fails here.
            EXPECT_LT(DistanceToSegment(glm::vec2(x + 0.5f, y + 0.5f), a, b), 3.0f) << x << ", " << y;
        }
    }
    // And it shows all along: every point of the segment's middle lights a pixel next to it.
    for (float t = 0.05f; t < 0.95f; t += 0.05f) {
        // t runs from 0.05 up to about 0.9 in steps of 0.05, skipping the ends. At each step it
        // takes the brightest gain in the 3 x 3 block around the truncated point.
        const glm::vec2 p = a + (b - a) * t;
        float best = 0.0f;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = int(p.x) + dx, y = int(p.y) + dy;
                best = std::max(best, after.Luminance(x, y) - before.Luminance(x, y));
            }
        }
        EXPECT_GT(best, 40.0f) << "at " << t;
    }
    // There must be more lit pixels than the segment is long in pixels, so the line averages over
    // one pixel wide.
    EXPECT_GT(brighter, int(glm::length(b - a)));
}

// Mean luminance over the ring of pixels between radii r0 and r1 around a point.
float RingLuminance(const Frame& frame, glm::vec2 centre, float r0, float r1) {
    // The ring includes r0 and excludes r1. When no pixel centre falls in the ring, for example
    // when it lies wholly off the frame, the mean is 0 rather than a division by zero.
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre);
            if (d < r0 || d >= r1) continue;
            sum += frame.Luminance(x, y);
            ++count;
        }
    }
    return count ? float(sum / count) : 0.0f;
}

TEST_F(EffectPictures, TheBlastIsBrightestAtItsCentre) {
    Effects effects;
    ASSERT_TRUE(effects.Init());
    const glm::vec3 centre(0.3f, -0.2f, 0.0f);
    // The flash in layers, wide and dim to small and white, and sparks thrown out from it.
    effects.SpawnFlash(centre, glm::vec3(1.0f, 0.45f, 0.12f), 0.25f, 3.0f, 0.5f);
    effects.SpawnFlash(centre, glm::vec3(1.0f, 0.7f, 0.3f), 0.3f, 1.6f, 0.35f);
    effects.SpawnFlash(centre, glm::vec3(1.0f, 0.95f, 0.8f), 0.4f, 0.7f, 0.2f);
    for (int i = 0; i < 24; ++i) {
        // Twenty-four steps of 0.2618 rad add up to about 6.283, one full turn, so the sparks fan
        // out every 15 degrees. The z of 0.3, times 12, gives each spark a pull toward the camera
        // at +z.
        const float angle = float(i) * 0.2618f;
        effects.Spawn(centre, glm::vec3(std::cos(angle), std::sin(angle), 0.3f) * 12.0f, glm::vec3(1.0f, 0.6f, 0.2f),
                      0.35f, 0.06f, 0.0f, 3.0f, 0.6f);
    }
    // One update of 0.08 before the single draw, so the sparks have left the centre and the rings
    // can be told apart.
    effects.Update(0.08f);
    Clear();
    effects.Draw(ViewProj(), camera.eye, Right(), glm::vec3(0.0f, 1.0f, 0.0f));
    const Frame frame = rendertest::ReadFrame();
    effects.Destroy();
    const glm::vec2 c = Pixel(centre);
    float brightest = 0.0f;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) brightest = std::max(brightest, frame.Luminance(x, y));
    }
    // The centre pixel must be within 1 luminance level of the frame's brightest pixel.
    EXPECT_GE(frame.Luminance(int(c.x), int(c.y)), brightest - 1.0f);
    const float inner = RingLuminance(frame, c, 0.0f, 8.0f);
    const float middle = RingLuminance(frame, c, 14.0f, 24.0f);
    const float outer = RingLuminance(frame, c, 30.0f, 45.0f);
    // Each ring outward must be more than 10 levels dimmer than the one inside it. The 120 to 200
    // ring stands for the untouched background.
    EXPECT_GT(inner, middle + 10.0f);
    EXPECT_GT(middle, outer + 10.0f);
    EXPECT_GT(outer, RingLuminance(frame, c, 120.0f, 200.0f));
}

// This converts RGB to HSV hue in degrees, from 0 up to 360. A grey pixel, where max equals min,
// has no hue and returns -1.
float HueOf(const uint8_t* p) {
    const float r = p[0], g = p[1], b = p[2];
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi == lo) return -1.0f;
    float hue = 0.0f;
    // With red the largest, (g-b)/(hi-lo) lies in [-1, 1], so fmod leaves it unchanged. A negative
    // value is wrapped at the return: (255, 0, 128) gives -30.1 and becomes 329.9. (255, 128, 0)
    // gives 30.1.
    if (hi == r) hue = 60.0f * std::fmod((g - b) / (hi - lo), 6.0f);
    else if (hi == g) hue = 60.0f * ((b - r) / (hi - lo) + 2.0f);
    else hue = 60.0f * ((r - g) / (hi - lo) + 4.0f);
    return hue < 0.0f ? hue + 360.0f : hue;
}

TEST_F(EffectPictures, TheFlamesAreOrange) {
    Effects effects;
    ASSERT_TRUE(effects.Init());
    // A stream from a nozzle on the left toward the right, puffs growing and slowing as they go.
    const glm::vec3 nozzle(-2.2f, -0.3f, 0.0f);
    for (int i = 0; i < 40; ++i) {
        // (i*7) % 11 steps through 0 to 10 in a scattered order, giving spreads from -0.5 to 0.5.
        // For example, i=1 gives 7 and 0.2, and i=2 gives 3 and -0.2.
        const float spread = float((i * 7) % 11) / 10.0f - 0.5f;
        effects.Spawn(nozzle, glm::vec3(7.0f, 0.8f + spread, spread * 0.5f), glm::vec3(1.0f, 0.38f, 0.06f), 0.12f, 0.25f,
                      1.6f, 1.2f, 0.9f);
        // Updating after each spawn gives the 40 puffs staggered ages, over 0.48 in all, so they
        // lie along the stream and do not sit at the nozzle.
        effects.Update(0.012f);
    }
    Clear();
    // The baseline is read after this Clear, and the draw below goes on top of it with no second
    // Clear.
    const Frame before = rendertest::ReadFrame();
    effects.Draw(ViewProj(), camera.eye, Right(), glm::vec3(0.0f, 1.0f, 0.0f));
    const Frame after = rendertest::ReadFrame();
    effects.Destroy();
    int changed = 0, orange = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (after.Luminance(x, y) - before.Luminance(x, y) < 20.0f) continue;
            ++changed;
            const uint8_t* p = after.At(x, y);
            const float hue = HueOf(p);
            // A pixel counts as orange when its hue is between 12 and 45 degrees and it is ordered
            // red > green > blue.
            if (hue >= 12.0f && hue <= 45.0f && p[0] > p[1] && p[1] > p[2]) ++orange;
        }
    }
    // ASSERT stops the test if the stream barely drew, before the ratio is checked. The 90% uses
    // integer division, so 1000 changed pixels need more than 900 orange ones.
    ASSERT_GT(changed, 800);
    EXPECT_GT(orange, changed * 9 / 10);
}

// Fields are drawn in a dark room: the clear colour is black here.
class FieldPictures : public EffectPictures {
protected:
    // The base SetUp runs first because it checks the context and initialises the renderer, and
    // the volume is initialised after it. TearDown undoes these steps in the reverse order.
    void SetUp() override {
        EffectPictures::SetUp();
        // Only red, green and blue are zeroed. Because Clear passes the tuning, every untouched
        // pixel reads back as exactly 0.
        tuning.renderer.clearColour[0] = tuning.renderer.clearColour[1] = tuning.renderer.clearColour[2] = 0.0f;
        ASSERT_TRUE(volume.Init());
    }
    void TearDown() override {
        volume.Destroy();
        EffectPictures::TearDown();
    }
    // This neither adds nor removes fields, so whatever is queued in the volume is drawn again on
    // each call.
    Frame DrawFields() {
        Clear();
        volume.Draw(ViewProj(), camera.eye);
        return rendertest::ReadFrame();
    }
    HealthBombVolume volume;
};

TEST_F(FieldPictures, OnAScanlineThroughAFieldTheRimIsBrighterThanTheCentre) {
    volume.AddField(glm::vec3(0.0f), 1.5f, glm::vec3(0.3f, 1.0f, 0.45f), 0.08f, 0.7f, 2.5f);
    const Frame frame = DrawFields();
    const glm::vec2 centre = Pixel(glm::vec3(0.0f));
    const int y = int(centre.y);
    // The silhouette's half width on screen, seen from 5 m: the tangent ray, not the radius.
    const float edge = Pixel(glm::vec3(1.5f / std::sqrt(1.0f - 1.5f * 1.5f / 25.0f), 0.0f, 0.0f)).x - centre.x;
    float centreGreen = frame.At(int(centre.x), y)[1];
    float rimGreen = 0.0f;
    // This takes the brightest green between 80% of the half width and the silhouette edge on the
    // centre row.
    for (int x = int(centre.x + edge * 0.8f); x < int(centre.x + edge); ++x) rimGreen = std::max(rimGreen, float(frame.At(x, y)[1]));
    EXPECT_GT(centreGreen, 5.0f) << "the face itself shows";
    EXPECT_GT(rimGreen, centreGreen + 40.0f);
    // Brightness grows from the centre toward the rim along the scanline.
    const float quarter = frame.At(int(centre.x + edge * 0.5f), y)[1];
    EXPECT_GT(quarter, centreGreen);
    EXPECT_GT(rimGreen, quarter);
    // Nothing outside the sphere.
    EXPECT_EQ(frame.At(int(centre.x + edge + 3.0f), y)[1], 0);
}

TEST_F(FieldPictures, FromInsideTheViewIsTinted) {
    const glm::vec3 colour(0.3f, 1.0f, 0.45f);
    // The camera at (0, 0, 5) is about 0.54 m from the centre at (0.2, 0, 4.5), well inside the 3
    // m radius. The ASSERT checks that SeesFieldFromOutside agrees before the picture is judged.
    volume.AddField(glm::vec3(0.2f, 0.0f, 4.5f), 3.0f, colour, 0.25f, 0.5f, 3.0f);
    ASSERT_FALSE(SeesFieldFromOutside(camera.eye, volume.fields[0].centre, volume.fields[0].radius));
    const Frame frame = DrawFields();
    int tinted = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = frame.At(x, y);
            // A pixel counts as tinted when green is above 40 and greater than both red and blue.
            // The test then requires every pixel of the frame to be tinted.
            tinted += (p[1] > 40 && p[1] > p[0] && p[1] > p[2]) ? 1 : 0;
        }
    }
    EXPECT_EQ(tinted, kW * kH);
}

TEST_F(FieldPictures, FieldsLeftQueuedWithoutClearDrawAgainBrighter) {
    volume.AddField(glm::vec3(0.0f), 1.2f, glm::vec3(1.0f, 0.4f, 0.8f), 0.2f, 0.4f, 2.0f);
    const Frame once = DrawFields();
    const Frame again = DrawFields();  // the same queue: the same picture
    // A second identical field is added to the queue that was never cleared, so two fields now
    // overlap at the same spot.
    volume.AddField(glm::vec3(0.0f), 1.2f, glm::vec3(1.0f, 0.4f, 0.8f), 0.2f, 0.4f, 2.0f);  // the next frame's, no Clear
    const Frame twice = DrawFields();
    // Clear empties the queue, so after one AddField the picture must match `once` exactly.
    volume.Clear();
    volume.AddField(glm::vec3(0.0f), 1.2f, glm::vec3(1.0f, 0.4f, 0.8f), 0.2f, 0.4f, 2.0f);
    const Frame cleared = DrawFields();
    const glm::vec2 c = Pixel(glm::vec3(0.0f));
    const rendertest::PixelBox box{int(c.x) - 20, int(c.y) - 20, int(c.x) + 20, int(c.y) + 20};
    EXPECT_EQ(rendertest::MeanDifference(once, again, box), 0.0f);
    EXPECT_EQ(rendertest::MeanDifference(once, cleared, box), 0.0f);
    EXPECT_GT(twice.Luminance(int(c.x), int(c.y)), once.Luminance(int(c.x), int(c.y)) + 10.0f);
    EXPECT_GT(rendertest::MeanDifference(once, twice, box), 10.0f);
}

TEST_F(EffectPictures, ASpriteShowsOnlyItsFramesColour) {
    // A 64 x 32 sheet, 4 x 2 frames of 16 texels, each frame its own colour; frame (c, r) is taken
    // from the top rows of the image for r = 0.
    testsupport::TempFolder folder;
    std::vector<uint8_t> pixels(64 * 32 * 4);
    auto frameColour = [](int column, int row) {
        // f = row * 4 + column, from 0 to 7. Red runs 25 to 228, green 220 to 59, and blue
        // alternates between 201 and 37. Every frame therefore has a different colour, so a sample
        // from the wrong frame shows.
        const int f = row * 4 + column;
        return std::array<uint8_t, 3>{uint8_t(25 + 29 * f), uint8_t(220 - 23 * f), uint8_t(f % 2 ? 201 : 37)};
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Column is x / 16 and row is y / 16. Rows y = 0 to 15 are written first, which is the
            // top of the PNG, so row 0 is the top row of frames.
            const auto colour = frameColour(x / 16, y / 16);
            uint8_t* p = pixels.data() + (y * 64 + x) * 4;
            std::copy(colour.begin(), colour.end(), p);
            p[3] = 255;
        }
    }
    const std::string path = folder.Path() + "/frames.png";
    // The last argument is the row stride in bytes: 64 texels times 4 channels.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 64, 32, 4, pixels.data(), 64 * 4));
    SpriteSheet sheet;
    // Whatever Load writes to stdout is captured and thrown away, keeping the test output quiet.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sheet.Load(path, 4, 2));
    testing::internal::GetCapturedStdout();
    // The order mixes both rows and both ends of each row, so any mix-up of column and row fails.
    const int frames[][2] = {{2, 0}, {1, 1}, {3, 1}, {0, 0}};
    for (const auto& f : frames) {
        // Emptying the queue each time leaves only this frame's sprite in the draw.
        sheet.Clear();
        sheet.Queue(glm::vec3(0.0f), 2.0f, f[0], f[1], glm::vec3(1.0f), 1.0f);
        Clear();
        sheet.Draw(ViewProj(), Right(), glm::vec3(0.0f, 1.0f, 0.0f));
        const Frame frame = rendertest::ReadFrame();
        // Because Pixel flips y, world (-1, 1) gives the top-left pixel and (1, -1) the
        // bottom-right.
        const glm::vec2 lo = Pixel(glm::vec3(-1.0f, 1.0f, 0.0f)), hi = Pixel(glm::vec3(1.0f, -1.0f, 0.0f));
        const auto expected = frameColour(f[0], f[1]);
        int inside = 0;
        // An inset of 2 pixels on the top and left and 1 on the bottom and right keeps blended
        // edge pixels out. Inside that inset, each channel may be off by at most 2.
        for (int y = int(lo.y) + 2; y < int(hi.y) - 1; ++y) {
            for (int x = int(lo.x) + 2; x < int(hi.x) - 1; ++x) {
                const uint8_t* p = frame.At(x, y);
                // ASSERT stops at the first wrong pixel instead of reporting thousands.
                for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int(p[k]) - int(expected[k])), 2) << x << ", " << y;
                ++inside;
            }
        }
        EXPECT_GT(inside, 2000) << "frame " << f[0] << ", " << f[1];
        // Outside the square the frame stays clear.
        const uint8_t* corner = frame.At(2, 2);
        // 66 is the red channel of the clear colour, the same value the floor test below treats as
        // the clear colour.
        EXPECT_EQ(int(corner[0]), 66);
    }
    sheet.Destroy();
}

TEST_F(EffectPictures, TheFloorPlateShowsFromAboveWithItsAxesThroughTheOrigin) {
    CollisionWorld world;
    render::DebugMesh mesh;
    tune::RendererTuning settings;
    settings.gridHalfExtent = 10.0f;
    settings.gridSpacing = 1.0f;
    // The world is empty, so the mesh holds only the floor plate, grid and axes built from these
    // settings.
    ASSERT_TRUE(BuildLevelDebugMesh(mesh, world, settings));
    // This view looks down and forward at the origin, so the plate and both axes lie in view.
    camera.eye = glm::vec3(0.0f, 9.0f, 4.0f);
    camera.target = glm::vec3(0.0f);
    Clear();
    renderer.DrawDebugMesh(mesh, ViewProj());
    const Frame frame = rendertest::ReadFrame();
    mesh.Destroy();
    // The predicate passes if it holds for any pixel in the 3 x 3 block around where p lands,
    // which allows for rounding in Pixel.
    auto near = [&](const glm::vec3& p, auto&& test) {
        const glm::vec2 at = Pixel(p);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (test(frame.At(int(at.x) + dx, int(at.y) + dy))) return true;
            }
        }
        return false;
    };
    // Red means red beats green and blue by more than 40. Blue means blue beats red by more than
    // 40 and green by more than 20.
    const auto red = [](const uint8_t* p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40; };
    const auto blue = [](const uint8_t* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    // Points on both sides of the origin are checked. Each axis must show its own colour and not
    // the other's.
    for (const float k : {-4.5f, -2.5f, 2.5f, 4.5f}) {
        EXPECT_TRUE(near(glm::vec3(k, 0.0f, 0.0f), red)) << "the x axis at " << k;
        EXPECT_FALSE(near(glm::vec3(k, 0.0f, 0.0f), blue)) << "the x axis at " << k;
        EXPECT_TRUE(near(glm::vec3(0.0f, 0.0f, k), blue)) << "the z axis at " << k;
        EXPECT_FALSE(near(glm::vec3(0.0f, 0.0f, k), red)) << "the z axis at " << k;
    }
    // Between the lines the plate shows: grey, and not the clear colour; its colour (74, 78, 88)
    // as the sRGB frame stores it, a little darkened by the flat light from above and aside.
    for (const glm::vec3& p : {glm::vec3(1.5f, 0.0f, 1.5f), glm::vec3(-3.5f, 0.0f, -2.5f), glm::vec3(6.5f, 0.0f, 0.5f)}) {
        const glm::vec2 at = Pixel(p);
        const uint8_t* pixel = frame.At(int(at.x), int(at.y));
        EXPECT_FALSE(pixel[0] == 66 && pixel[1] == 70 && pixel[2] == 79) << p.x << ", " << p.z;
        // A spread of under 40 between the largest and smallest channel is what counts as grey
        // here. Red near 73 and blue near 86 then fix the shade.
        EXPECT_LT(std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]}), 40);
        EXPECT_NEAR(int(pixel[0]), 73, 4);
        EXPECT_NEAR(int(pixel[2]), 86, 4);
    }
}

}  // namespace effects_picture_test
