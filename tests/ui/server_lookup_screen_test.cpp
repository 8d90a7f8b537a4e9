// The screen shown while a server's name is looked up: what it says, a name of any length inside
// its panel, and BACK.
#include "ui/server_lookup_screen.h"

#include <string>

#include <gtest/gtest.h>

#include "ui/screen_driver.h"

namespace serverlookupscreentest {

TEST(ServerLookupScreen, SaysWhichServerIsLookedUpAndBackGivesUp)
{
    const std::string longest = std::string(120, 'n') + ".example.test:27015";
    for (const std::string& name : {std::string("stalled.server.test"), longest}) {
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1600, 900}}) {
            uitest::ScreenDriver d;
            d.width = width;
            d.height = height;
            EXPECT_FALSE(d.Idle([&] { return menu::DrawServerLookup(d.ctx, name.c_str()); }));
            EXPECT_TRUE(d.Has("LOOKING UP"));
            EXPECT_TRUE(d.Has("finding the server's address..."));
            const float panelLeft = (float(width) - 460.0f) / 2.0f;
            for (const uitest::TextRun& run : d.Texts()) {
                EXPECT_GE(run.x, panelLeft) << run.text;
                EXPECT_LE(run.x + run.Width(), panelLeft + 460.0f) << run.text;
            }
            EXPECT_TRUE(d.ClickText("BACK", [&] { return menu::DrawServerLookup(d.ctx, name.c_str()); }));
        }
    }
}

}  // namespace serverlookupscreentest
