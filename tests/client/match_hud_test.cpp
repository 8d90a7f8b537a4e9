// The HUD over a match as the frame loop draws it: what stays off the screen once the player is
// down or the match is decided, and the metal gains that do not outlive a match.
#include <cctype>
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "client/client_app.h"
#include "client/frame_key_actions.h"
#include "client/frame_loop.h"
#include "client/front_end_pass.h"
#include "client/match_hud.h"
#include "app_in_match.h"
#include "gl_window_fixture.h"
#include "support/ui_box_checks.h"
#include "ui/hud_popups.h"

namespace matchhudtest {

using MatchHud = clienttest::GlWindowTest;

using clienttest::AppInAMatch;

// The boxes of one HUD frame at the given size (the batch draws on the fixture's GL context).
render::UiBoxRecord DrawHud(ClientApp& app, int32_t width, int32_t height, double now)
{
    render::UiBoxRecord boxes;
    app.ui.batch.record = &boxes;
    app.ui.BeginFrame(width, height, ui::Input{});
    DrawMatchHud(app, now);
    app.ui.EndFrame();
    app.ui.batch.record = nullptr;
    return boxes;
}

const render::UiBox* FindText(const render::UiBoxRecord& boxes, const std::string& text)
{
    for (const render::UiBox& box : boxes) {
        if (box.kind == render::UiBoxKind::Text && box.text == text) return &box;
    }
    return nullptr;
}

// "DOWN" stands alone on its plate where the player looks: nothing of the charge meter lies over it.
TEST_F(MatchHud, TheDeathScreenKeepsTheChargeMeterOffDown)
{
    const std::unique_ptr<ClientApp> app = AppInAMatch();
    ASSERT_TRUE(app->ui.batch.Init());
    app->loop.display.health = 0;
    app->loop.display.respawnTicks = 150;
    for (const auto& size : {std::pair{1600, 900}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        const render::UiBoxRecord boxes = DrawHud(*app, size.first, size.second, 10.0);
        const render::UiBox* down = FindText(boxes, "DOWN");
        ASSERT_NE(down, nullptr);
        for (const render::UiBox& box : boxes) {
            if (box.kind == render::UiBoxKind::Text) continue;
            const bool plate = box.kind == render::UiBoxKind::Rect && &box < down && box.x <= down->x &&
                               box.y <= down->y && box.x + box.w >= down->x + down->w &&
                               box.y + box.h >= down->y + down->h;
            if (plate) continue;
            const bool overlaps = box.x < down->x + down->w && down->x < box.x + box.w && box.y < down->y + down->h &&
                                  down->y < box.y + box.h;
            EXPECT_FALSE(overlaps) << testsupport::DescribeBox(box) << " over " << testsupport::DescribeBox(*down);
        }
    }
    app->ui.batch.Shutdown();
}

// The reminder to spend metal goes once the match is decided: F opens nothing any more.
TEST_F(MatchHud, TheReminderToSpendMetalEndsWithTheMatch)
{
    const std::unique_ptr<ClientApp> app = AppInAMatch();
    ASSERT_TRUE(app->ui.batch.Init());
    app->session.economy.metal = 5000;
    app->loop.affordableSince = 1.0;  // affordable for long enough to be reminded
    EXPECT_NE(FindText(DrawHud(*app, 1280, 720, 100.0), "PRESS F TO SPEND IT"), nullptr);
    app->session.lobby.winningSide = 1;
    const render::UiBoxRecord boxes = DrawHud(*app, 1280, 720, 100.0);
    EXPECT_EQ(FindText(boxes, "PRESS F TO SPEND IT"), nullptr);
    EXPECT_NE(FindText(boxes, "5000"), nullptr) << "the metal panel itself stays";
    app->ui.batch.Shutdown();
}

// On a slow frame the Enter that opens the chat and the first letters of the line come in one
// frame, after the match's keys: the line starts with the first letter typed after the Enter.
TEST_F(MatchHud, TheChatOpenedOnASlowFrameKeepsItsFirstLetters)
{
    const std::unique_ptr<ClientApp> app = AppInAMatch();
    ASSERT_TRUE(app->ui.batch.Init());
    app->window.framebufferWidth = 1280;
    app->window.framebufferHeight = 720;
    app->sampler.Bind(app->window);
    const std::string frames[] = {"wd\nanot", "her fast line"};
    double now = 10.0;
    for (const std::string& keys : frames) {
        for (const char key : keys) {
            const int code = key == '\n' ? GLFW_KEY_ENTER : std::toupper(static_cast<unsigned char>(key));
            app->window.OnKey(code, GLFW_PRESS);
            if (key != '\n') app->window.OnChar(static_cast<unsigned char>(key));
            app->window.OnKey(code, GLFW_RELEASE);
        }
        SampleMouseLook(app->sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
        TakeFrameKeyActions(*app);
        RunFrontEndPass(*app, now, 0.25f);
        now += 0.25;
    }
    EXPECT_TRUE(app->loop.chatOpen);
    EXPECT_EQ(app->loop.chatText, "another fast line");
    app->ui.batch.Shutdown();
}

// The "+N" metal gains over the player belong to one match: entering a match and leaving it clear
// whatever the last one left.
TEST(MatchHudFlashes, MetalGainsAreClearedWhenAMatchStartsAndEnds)
{
    for (const bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "leaving");
        const auto app = std::make_unique<ClientApp>();
        app->loop.playing = entering;
        app->loop.wasPlaying = !entering;
        hud::AddFlash(app->loop.currencyGains, 25);
        hud::AddFlash(app->loop.currencyGains, 40);
        OnPlayingChanged(*app, tune::g_tuning);
        EXPECT_TRUE(app->loop.currencyGains.entries.empty());
    }
}

}  // namespace matchhudtest
