// A team-mate's name tag as a player sees it: each map drawn by the game's own world drawing from
// views of every kind of surface it has, the tag drawn over it by the HUD at full strength, and the
// frame read back. The tag is drawn over the middle of every view (above the crosshair), over the
// brightest, the darkest and the reddest tag-sized part of each map's views, and over the part
// whose brightness comes nearest its team's colour. Saved as "name_tag_<place>_<team>.png" in
// ZW_SCREENSHOT_DIR when it is set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "gl_window_fixture.h"
#include "render/ui_box_record.h"
#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/hud_name_tags.h"
#include "world_frame.h"

namespace nametagsonframetest {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr const char* kName = "RECRUIT 7";
constexpr float kNear = 10.0f;  // metres: a tag at full strength and full size

using View = clienttest::WorldView;

// SUBLEVEL: the hall's pale floor and its dark ceiling, the red base's panels, its outer wall in the
// base's red light, the blue base. MESA: the red canyon wall round the desert in the sun and in
// shade, the mesa's cliff, the red camp's banner, the sand and the sky.
const View kViews[] = {
    {"sublevel_floor", 0, {0.0f, 1.6f, 0.0f}, {0.0f, 0.0f, -0.4f}},
    {"sublevel_ceiling", 0, {0.0f, 1.6f, 0.0f}, {0.0f, 10.0f, -0.4f}},
    {"sublevel_red_panels", 0, {0.0f, 1.6f, -23.0f}, {0.0f, 3.0f, -31.8f}},
    {"sublevel_red_base_wall", 0, {0.0f, 1.6f, -27.0f}, {-24.0f, 2.5f, -27.0f}},
    {"sublevel_blue_panels", 0, {0.0f, 1.6f, 23.0f}, {0.0f, 3.0f, 31.8f}},
    {"mesa_canyon_wall", 1, {44.0f, 2.2f, -30.0f}, {64.0f, 6.0f, -30.0f}},
    {"mesa_canyon_wall_in_shade", 1, {-40.0f, 4.0f, -54.0f}, {-40.0f, 6.0f, -64.0f}},
    {"mesa_cliff", 1, {-26.0f, 1.6f, -11.0f}, {-13.0f, 1.0f, -11.0f}},
    {"mesa_red_banner", 1, {-51.0f, 1.6f, 0.0f}, {-57.9f, 1.7f, 0.0f}},
    {"mesa_sand", 1, {-55.0f, 1.6f, 0.0f}, {-55.0f, 0.0f, -0.4f}},
    {"mesa_sky", 1, {-55.0f, 1.6f, 0.0f}, {45.0f, 30.0f, 0.0f}},
};
const char* const kMapNames[] = {"sublevel", "mesa"};
const char* const kTeamNames[] = {"red", "blue"};

using clienttest::PixelLuminance;

float Ratio(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

float TeamLuminance(int team)
{
    const uint32_t colour = hud::TeamColour(team);
    const uint8_t rgb[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    return PixelLuminance(rgb);
}

struct Frame {
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * kWidth + size_t(x)) * 3]; }
};

// The part of a view a tag is drawn over: the name's box and a margin of 2 pixels round it.
const int kPartWidth = int(render::UiRenderer::MeasureText(kName, hud::kNameTagSettings.scale)) + 4;
const int kPartHeight = int(8.0f * hud::kNameTagSettings.scale) + 4;

struct Place {
    std::string name;
    size_t view;  // into the map's views
    int x, y;     // the part's top-left corner
    std::vector<int> teams;
};

// Sums over a view's pixels of a per-pixel figure, for the mean over any part in constant time.
struct PartMeans {
    std::vector<double> sums;  // (kWidth + 1) x (kHeight + 1), row-major

    PartMeans(const Frame& frame, const std::function<double(const uint8_t*)>& figure)
        : sums(size_t(kWidth + 1) * (kHeight + 1), 0.0)
    {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                sums[At(x + 1, y + 1)] =
                    figure(frame.At(x, y)) + sums[At(x, y + 1)] + sums[At(x + 1, y)] - sums[At(x, y)];
            }
        }
    }
    static size_t At(int x, int y) { return size_t(y) * (kWidth + 1) + size_t(x); }
    double Mean(int x, int y) const
    {
        const int x1 = x + kPartWidth, y1 = y + kPartHeight;
        const double sum = sums[At(x1, y1)] - sums[At(x, y1)] - sums[At(x1, y)] + sums[At(x, y)];
        return sum / (kPartWidth * kPartHeight);
    }
};

// The part of all the map's views (on a 4-pixel grid, clear of the frame's edges) where `score` is
// highest.
using PartScore = std::function<double(size_t view, int x, int y)>;
Place Best(const std::string& name, size_t views, const PartScore& score, std::vector<int> teams)
{
    Place best{name, 0, 0, 0, std::move(teams)};
    double top = -1e30;
    for (size_t view = 0; view < views; ++view) {
        for (int y = 4; y + kPartHeight + 4 <= kHeight; y += 4) {
            for (int x = 4; x + kPartWidth + 4 <= kWidth; x += 4) {
                const double s = score(view, x, y);
                if (s > top) {
                    top = s;
                    best.view = view;
                    best.x = x;
                    best.y = y;
                }
            }
        }
    }
    return best;
}

// The pixels a text covers: drawn alone in white on black, marked 1.
std::vector<uint8_t> PixelsOfText(ui::Context& ui, const render::UiBox& text)
{
    glDisable(GL_FRAMEBUFFER_SRGB);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.BeginFrame(kWidth, kHeight, ui::Input{});
    ui.batch.DrawText(text.x, text.y, text.text.c_str(), text.h / 8.0f, 0xffffffffu);
    ui.EndFrame();
    glEnable(GL_FRAMEBUFFER_SRGB);
    const Frame alone{clienttest::ReadFrameRgb(kWidth, kHeight)};
    std::vector<uint8_t> covered(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = alone.rgb[i * 3] > 127 ? 1 : 0;
    return covered;
}

// How well a drawn name reads: the lowest contrast between a pixel of its letters and any pixel
// next to it (one of its eight neighbours) that is not a letter's. These edges are what tells the
// letters' shapes from what lies round them, whatever lies farther out.
float EdgeContrast(const Frame& frame, const std::vector<uint8_t>& letters)
{
    float lowest = 21.0f;
    for (int y = 1; y + 1 < kHeight; ++y) {
        for (int x = 1; x + 1 < kWidth; ++x) {
            if (!letters[size_t(y) * kWidth + size_t(x)]) continue;
            const float letter = PixelLuminance(frame.At(x, y));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (letters[size_t(y + dy) * kWidth + size_t(x + dx)]) continue;
                    lowest = std::min(lowest, Ratio(letter, PixelLuminance(frame.At(x + dx, y + dy))));
                }
            }
        }
    }
    return lowest;
}

struct NameTagsOnFrame : clienttest::GlWindowTest {
    NameTagsOnFrame()
    {
        windowWidth = kWidth;
        windowHeight = kHeight;
    }
};

TEST_F(NameTagsOnFrame, ANameReadsAtItsEdgesOverTheBrightestDarkestAndReddestPartsOfEachMap)
{
    const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
    auto app = std::make_unique<ClientApp>();
    ASSERT_TRUE(clienttest::PrepareWorldDrawing(*app, kWidth, kHeight));
    for (int map = 0; map < 2; ++map) {
        ASSERT_TRUE(clienttest::LoadMapToDraw(*app, map)) << kMapNames[map];
        std::vector<const View*> views;
        std::vector<std::unique_ptr<clienttest::KeptWorld>> worlds;
        std::vector<PartMeans> brightness, redness;
        for (const View& view : kViews) {
            if (view.map != map) continue;
            views.push_back(&view);
            worlds.push_back(std::make_unique<clienttest::KeptWorld>());
            ASSERT_TRUE(worlds.back()->Draw(*app, view.eye, view.target)) << view.name;
            const Frame frame{clienttest::ReadFrameRgb(kWidth, kHeight)};
            brightness.emplace_back(frame, [](const uint8_t* p) { return double(PixelLuminance(p)); });
            redness.emplace_back(frame, [](const uint8_t* p) { return double(p[0]) - std::max(p[1], p[2]); });
        }
        std::vector<Place> places;
        for (size_t view = 0; view < views.size(); ++view) {
            places.push_back({views[view]->name, view, (kWidth - kPartWidth) / 2, kHeight / 2 - 50, {0, 1}});
        }
        const std::string mapName = kMapNames[map];
        const auto light = [&](size_t v, int x, int y) { return brightness[v].Mean(x, y); };
        const auto dark = [&](size_t v, int x, int y) { return -light(v, x, y); };
        const auto red = [&](size_t v, int x, int y) { return redness[v].Mean(x, y); };
        places.push_back(Best(mapName + "_brightest", views.size(), light, {0, 1}));
        places.push_back(Best(mapName + "_darkest", views.size(), dark, {0, 1}));
        places.push_back(Best(mapName + "_reddest", views.size(), red, {0, 1}));
        for (int team = 0; team < 2; ++team) {
            const auto nearest = [&](size_t v, int x, int y) {
                return -double(Ratio(TeamLuminance(team), float(light(v, x, y))));
            };
            places.push_back(Best(mapName + "_nearest_" + kTeamNames[team], views.size(), nearest, {team}));
        }

        for (const Place& place : places) {
            for (const int team : place.teams) {
                const std::string label = place.name + "_" + kTeamNames[team];
                SCOPED_TRACE(label + " (" + views[place.view]->name + ")");
                worlds[place.view]->PutBack();
                // The tag's anchor where its name's box lands on the part, the margin round it.
                const float sx = float(place.x) + float(kPartWidth) * 0.5f, sy = float(place.y + 2);
                const glm::vec3 anchor(2.0f * sx / kWidth - 1.0f, 1.0f - 2.0f * sy / kHeight, 0.0f);
                render::UiBoxRecord boxes;
                app->ui.BeginFrame(kWidth, kHeight, ui::Input{});
                app->ui.batch.record = &boxes;
                const bool drawn = hud::DrawNameTags(app->ui, glm::mat4(1.0f), anchor, kName, team, 0, kNear,
                                                     hud::kNameTagSettings);
                app->ui.EndFrame();
                app->ui.batch.record = nullptr;
                ASSERT_TRUE(drawn);
                const Frame frame{clienttest::ReadFrameRgb(kWidth, kHeight)};
                if (keep != nullptr && keep[0] != '\0') {
                    const std::string path = std::string(keep) + "/name_tag_" + label + ".png";
                    stbi_write_png(path.c_str(), kWidth, kHeight, 3, frame.rgb.data(), kWidth * 3);
                }

                // The name in its team's colour is the last text the tag draws.
                ASSERT_FALSE(boxes.empty());
                const render::UiBox name = boxes.back();
                ASSERT_EQ(name.kind, render::UiBoxKind::Text);
                ASSERT_EQ(name.colour & 0xffffffu, hud::TeamColour(team) & 0xffffffu);
                const std::vector<uint8_t> letters = PixelsOfText(app->ui, name);
                std::vector<float> letterLight;
                for (size_t i = 0; i < letters.size(); ++i) {
                    if (letters[i]) letterLight.push_back(PixelLuminance(&frame.rgb[i * 3]));
                }
                ASSERT_GT(letterLight.size(), 100u);
                std::nth_element(letterLight.begin(), letterLight.begin() + letterLight.size() / 2, letterLight.end());
                const float edge = EdgeContrast(frame, letters);
                // For comparison: the name against the mean of what lies under its part.
                const float backdrop =
                    Ratio(letterLight[letterLight.size() / 2], float(light(place.view, place.x, place.y)));
                std::printf("[name tags] %-32s at %3d,%3d: its letters' edges %5.2f:1, on the backdrop %5.2f:1\n",
                            label.c_str(), place.x, place.y, edge, backdrop);
                EXPECT_GE(edge, 4.5f);
            }
        }
    }
    clienttest::ReleaseWorldDrawing(*app);
}

}  // namespace nametagsonframetest
