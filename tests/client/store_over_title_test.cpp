// The stardust store drawn over the title as the front end draws it, on a real GL context.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "client/client_app.h"
#include "client/front_end_pass.h"
#include "gl_window_fixture.h"

namespace storeovertitletest {

struct StoreOverTitle : clienttest::GlWindowTest {
    StoreOverTitle()
    {
        windowWidth = 1280;
        windowHeight = 720;
    }
};

// The store is modal: its panel hides the title under it (the painted one and the classic one)
// wholly, so nothing of the menu shows beside the bundles' cards and prices. The frames are kept in
// ZW_SCREENSHOT_DIR when it is set.
TEST_F(StoreOverTitle, NothingOfTheTitleShowsThroughThePanel)
{
    const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
    for (const bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "painted title" : "classic title");
        auto app = std::make_unique<ClientApp>();
        app->window.framebufferWidth = 1280;
        app->window.framebufferHeight = 720;
        ASSERT_TRUE(app->ui.batch.Init());
        testing::internal::CaptureStdout();
        app->paintedMenu = painted && app->menuArt.Init();
        testing::internal::GetCapturedStdout();
        app->account.state = net::AccountClient::SignedIn;
        app->account.locker.storeEnabled = true;
        app->account.locker.bundles = {{"a", 99, 100, 0}, {"b", 199, 250, 10}, {"c", 499, 700, 20}};
        app->join.screen = Screen::Title;
        net::OpenStardustStore(app->store, 0, "");
        glViewport(0, 0, 1280, 720);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RunFrontEndPass(*app, 3.0, 0.016f);
        std::vector<unsigned char> pixels(1280 * 720 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1280, 720, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        if (keep != nullptr && keep[0] != '\0') {
            stbi_flip_vertically_on_write(1);
            const std::string path = std::string(keep) + (painted ? "/store_over_painted_title_1280x720.png"
                                                                  : "/store_over_classic_title_1280x720.png");
            stbi_write_png(path.c_str(), 1280, 720, 3, pixels.data(), 1280 * 3);
            stbi_flip_vertically_on_write(0);  // the writer's setting is shared with the frame capture
        }
        // The 960 x 520 panel stands from (160, 100); its first card from x 371. Left of the cards,
        // where the title's buttons lie, the panel is one colour.
        const auto at = [&](int x, int y, int channel) {
            return int(pixels[(size_t(719 - y) * 1280 + size_t(x)) * 3 + size_t(channel)]);
        };
        int widest = 0;
        for (int y = 110; y < 600; ++y) {
            for (int x = 165; x < 365; ++x) {
                for (int c = 0; c < 3; ++c) widest = std::max(widest, std::abs(at(x, y, c) - at(165, 110, c)));
            }
        }
        EXPECT_LE(widest, 1);
        app->menuArt.Shutdown();
        app->ui.batch.Shutdown();
    }
}

}  // namespace storeovertitletest
