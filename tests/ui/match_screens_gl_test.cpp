// The match screens at their fullest drawn on a real GL context (Xvfb in CI) at every window size,
// each saved as "match_screens_<scene>_<size>.png" in the working directory for a reader to look
// at. The layout itself is checked headless; here the frames must draw without a GL error.
#include <glad/gl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/frame_capture.h"
#include "client/gl_window_fixture.h"
#include "match_screens_scenes.h"
#include "ui/hud_lives.h"
#include "ui/ui_context.h"

namespace matchscreensgltest {

// A 4 x 2 sheet of plain coloured cells standing in for the portraits and icons.
uint32_t MakeSheet()
{
    std::vector<uint8_t> texels(64 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* t = &texels[size_t(y * 64 + x) * 4];
            const bool frame = x % 16 == 0 || y % 16 == 0 || x % 16 == 15 || y % 16 == 15;
            t[0] = frame ? 30 : uint8_t(120 + x);
            t[1] = frame ? 30 : uint8_t(200 - 3 * y);
            t[2] = frame ? 30 : 90;
            t[3] = 255;
        }
    }
    uint32_t texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

class MatchScreensGl : public clienttest::GlWindowTest {
protected:
    void SetUp() override
    {
        windowWidth = 1600;
        windowHeight = 900;
        clienttest::GlWindowTest::SetUp();
    }
};

TEST_F(MatchScreensGl, EveryMatchScreenDrawsAtEverySize)
{
    if (window.handle == nullptr) return;
    ui::Context ctx;
    ASSERT_TRUE(ctx.batch.Init());
    // The frame writes sRGB, as the game's renderer sets it up: the batch's colours show as players see them.
    glEnable(GL_FRAMEBUFFER_SRGB);
    const uint32_t sheet = MakeSheet();
    const SheetIcon icon{sheet, 4, 2, 64, 32, 1, 1};
    for (const matchscenes::Size& size : matchscenes::kSizes) {
        struct Scene {
            const char* name;
            void (*draw)(ui::Context&, const SheetIcon&);
            bool brightFloor = false;  // the palest tiled floor, where white text is hardest to read
        };
        const Scene scenes[] = {
            {"hud_chat_open",
             [](ui::Context& c, const SheetIcon& i) {
                 std::string typed(hud::kChatInputLimit, 'x');
                 matchscenes::HudWithChat(c, i, true, typed);
             }},
            {"hud_chat", [](ui::Context& c, const SheetIcon& i) {
                 std::string typed;
                 matchscenes::HudWithChat(c, i, false, typed);
             }},
            {"scoreboard_match_end", [](ui::Context& c, const SheetIcon& i) {
                 matchscenes::ScoreboardWithMatchEnd(c, i, [](ui::Context& x) { x.batch.Flush(); });
             }},
            {"scoreboard_ffa32", [](ui::Context& c, const SheetIcon& i) {
                 std::vector<std::string> names;
                 matchscenes::FreeForAllScoreboard(c, i, names, [](ui::Context& x) { x.batch.Flush(); });
             }},
            {"health_99_lives", [](ui::Context& c, const SheetIcon& i) {
                 matchscenes::HealthPanelWith99Lives(c, i, 0);
             }},
            {"hud_chat_open_full_history", [](ui::Context& c, const SheetIcon&) {
                 const std::vector<hud::ChatEntry> busy = matchscenes::BusyChat();
                 std::vector<hud::ChatEntry> history;
                 for (size_t i = 0; i < 24; ++i) history.push_back(busy[i % busy.size()]);
                 std::string typed(hud::kChatInputLimit, 'x');
                 hud::DrawChatBox(c, history, true, typed, 1, matchscenes::MemberName(1).c_str(), 0,
                                  CompletionState{}, hud::ChatSettings{});
             }},
            {"death_bright_floor", [](ui::Context& c, const SheetIcon&) { hud::DrawLives(c, 2.4f, 3, false); }, true},
            {"death_unlimited_lives", [](ui::Context& c, const SheetIcon&) { hud::DrawLives(c, 2.4f, 0, true); }, true},
            {"death_pink_wall", [](ui::Context& c, const SheetIcon&) { hud::DrawLives(c, 2.4f, 1, false); }},
        };
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(scene.name) + " " + size.name);
            glViewport(0, 0, size.width, size.height);
            // A pink floor: the colour a red name is hardest to read on.
            if (scene.brightFloor) {
                glClearColor(0.93f, 0.93f, 0.9f, 1.0f);
            } else {
                glClearColor(0.85f, 0.55f, 0.6f, 1.0f);
            }
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ctx.BeginFrame(size.width, size.height, ui::Input{});
            scene.draw(ctx, icon);
            ctx.EndFrame();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            testing::internal::CaptureStdout();
            const bool saved = CaptureFrame(std::string("match_screens_") + scene.name + "_" + size.name + ".png",
                                            size.width, size.height);
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(saved);
        }
    }
    glDeleteTextures(1, &sheet);
    ctx.batch.Shutdown();
}

}  // namespace matchscreensgltest
