// The menus' input as the frame loop hands it to the screens: keys and the mouse reach the window,
// the sampler reads them once a frame and the front-end pass builds the widgets' input from them.
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "app_in_match.h"
#include "client/client_app.h"
#include "client/front_end_pass.h"
#include "client/input_sampler.h"
#include "gl_window_fixture.h"
#include "ui/vault_screen.h"

namespace frontendpasstest {

using FrontEndPass = clienttest::GlWindowTest;

// The demonstration vault at 1280 x 720 holding `count` items, as --shop-demo shows it.
std::unique_ptr<ClientApp> ShopWithItems(int count)
{
    auto app = std::make_unique<ClientApp>();
    app->window.framebufferWidth = 1280;
    app->window.framebufferHeight = 720;
    app->sampler.Bind(app->window);
    app->demoVault = true;
    app->join.screen = Screen::Shop;
    app->vault.InitWithoutGraphics(&app->vaultSettings);
    app->vaultReady = true;
    for (int i = 0; i < count; ++i) {
        app->loot.vault.push_back(net::LockerItem{std::to_string(i + 1), "top_hat", "common"});
    }
    ++app->loot.vaultRevision;
    return app;
}

struct MenuFrames {
    explicit MenuFrames(ClientApp& shop) : app(shop) {}

    ClientApp& app;
    double now = 10.0;
    render::UiBoxRecord boxes;

    // One frame as the frame loop runs it: sampling, then the front end.
    void Frame()
    {
        SampleMouseLook(app.sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
        boxes.clear();
        app.ui.batch.record = &boxes;
        RunFrontEndPass(app, now, 1.0f / 60.0f);
        app.ui.batch.record = nullptr;
        now += 1.0 / 60.0;
    }

    // Where the item lies in the window now.
    glm::vec2 PixelOf(const std::string& name) const
    {
        const vault::VaultItem* item = app.vault.FindItem(name);
        EXPECT_NE(item, nullptr) << name;
        if (item == nullptr || item->body < 0) return glm::vec2(-1.0f);
        const glm::vec3 point = app.vault.world.bodies.at(size_t(item->body)).position;
        const menu::VaultLayout layout = menu::VaultPanelLayout(1280.0f, 720.0f);
        const vault::VaultViewport view{int(layout.viewportX), int(layout.viewportY), int(layout.viewportWidth),
                                        int(layout.viewportHeight)};
        const vault::VaultCamera camera = vault::VaultCameraFor(app.vaultSettings, view, true);
        const glm::vec4 clip = camera.viewProj * glm::vec4(point, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return glm::vec2(float(view.x) + (ndc.x + 1.0f) * 0.5f * float(view.width),
                         float(view.y) + (1.0f - ndc.y) * 0.5f * float(view.height));
    }

    // The pointer comes over the item, then the left button goes down and up there between two
    // frames, as a quick click does.
    void ClickItem(const std::string& name)
    {
        const glm::vec2 at = PixelOf(name);
        app.sampler.lastCursorX = at.x;
        app.sampler.lastCursorY = at.y;
        Frame();
        app.window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, at.x, at.y);
        app.window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, at.x, at.y);
        Frame();
        Frame();
        now += 0.5;  // no double-click
    }

    bool Shows(const std::string& text) const
    {
        for (const render::UiBox& box : boxes) {
            if (box.kind == render::UiBoxKind::Text && box.text == text) return true;
        }
        return false;
    }
};

// The vault's hints promise it: a click picks one item, and with either Shift key held each click
// adds one more, so the footer offers to delete all that were picked; a click without Shift picks
// one again.
TEST_F(FrontEndPass, ShiftClicksInTheVaultPickSeveralItems)
{
    const std::unique_ptr<ClientApp> app = ShopWithItems(5);
    ASSERT_TRUE(app->ui.batch.Init());
    MenuFrames frames(*app);
    frames.Frame();
    ASSERT_EQ(app->vault.CountItems(), 5);

    frames.ClickItem("1");
    EXPECT_EQ(app->vault.selection, std::vector<std::string>{"1"});
    EXPECT_TRUE(frames.Shows("DELETE (1)"));

    const struct {
        const char* item;
        int key;
    } shiftClicks[] = {
        {"2", GLFW_KEY_LEFT_SHIFT},
        {"3", GLFW_KEY_RIGHT_SHIFT},
        {"4", GLFW_KEY_LEFT_SHIFT},
        {"5", GLFW_KEY_RIGHT_SHIFT},
    };
    size_t picked = 1;
    for (const auto& click : shiftClicks) {
        SCOPED_TRACE(click.item);
        app->window.OnKey(click.key, GLFW_PRESS);
        frames.ClickItem(click.item);
        app->window.OnKey(click.key, GLFW_RELEASE);
        ++picked;
        EXPECT_EQ(app->vault.selection.size(), picked);
        EXPECT_TRUE(frames.Shows("DELETE (" + std::to_string(picked) + ")"));
    }
    EXPECT_TRUE(frames.Shows("5 ITEMS PICKED"));

    frames.ClickItem("3");
    EXPECT_EQ(app->vault.selection, std::vector<std::string>{"3"});
    EXPECT_TRUE(frames.Shows("DELETE (1)"));
    app->ui.batch.Shutdown();
}

// In a match the open upgrades panel (or chat) takes the left button's presses and releases where
// they were made, wherever the pointer is when the frame reads them, as the menus do.
TEST_F(FrontEndPass, TheUpgradesPanelTakesPressesAndReleasesWhereTheyWereMade)
{
    const std::unique_ptr<ClientApp> app = clienttest::AppInAMatch();
    app->window.framebufferWidth = 1280;
    app->window.framebufferHeight = 720;
    app->sampler.Bind(app->window);
    app->loop.upgradesOpen = true;
    ASSERT_TRUE(app->ui.batch.Init());
    MenuFrames frames(*app);
    app->sampler.lastCursorX = 900.0;  // where the pointer is when each frame reads the button
    app->sampler.lastCursorY = 600.0;
    frames.Frame();

    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 300.0, 200.0);
    frames.Frame();
    EXPECT_TRUE(app->ui.input.mousePressed);
    EXPECT_TRUE(app->ui.input.press.placed);
    EXPECT_FLOAT_EQ(app->ui.input.press.x, 300.0f);
    EXPECT_FLOAT_EQ(app->ui.input.press.y, 200.0f);
    EXPECT_FALSE(app->ui.input.press.released);

    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 310.0, 205.0);
    frames.Frame();
    EXPECT_FALSE(app->ui.input.mousePressed);
    EXPECT_TRUE(app->ui.input.release.released);
    EXPECT_FLOAT_EQ(app->ui.input.release.releaseX, 310.0f);
    EXPECT_FLOAT_EQ(app->ui.input.release.releaseY, 205.0f);

    // Two clicks in one frame: the second waits for the next frame, with its place.
    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 320.0, 210.0);
    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 320.0, 210.0);
    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 500.0, 400.0);
    app->window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 500.0, 400.0);
    frames.Frame();
    EXPECT_FLOAT_EQ(app->ui.input.press.x, 320.0f);
    frames.Frame();
    EXPECT_TRUE(app->ui.input.mousePressed);
    EXPECT_FLOAT_EQ(app->ui.input.press.x, 500.0f);
    EXPECT_FLOAT_EQ(app->ui.input.press.releaseY, 400.0f);
    app->ui.batch.Shutdown();
}

}  // namespace frontendpasstest
