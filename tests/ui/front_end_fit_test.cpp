// A window below the smallest size gets the front end laid out at a size of its shape that is at
// least the smallest, and drawn scaled down to it.
#include <gtest/gtest.h>

#include "ui/front_end_fit.h"
#include "ui/smallest_window.h"

namespace frontendfittest {

TEST(FrontEndFit, ASmallWindowShowsTheFrontEndScaledDownWhole)
{
    struct Case {
        int32_t width, height;
        int32_t laidOutWidth, laidOutHeight;
        float pixelsPerUnit;
    };
    const Case cases[] = {
        {1280, 720, 1280, 720, 1.0f}, {1920, 1080, 1920, 1080, 1.0f}, {1600, 900, 1600, 900, 1.0f},
        {640, 360, 1280, 720, 0.5f},  {900, 500, 1296, 720, 500.0f / 720.0f},
        {1000, 800, 1280, 1024, 1000.0f / 1280.0f},
        {1920, 600, 2304, 720, 600.0f / 720.0f},
    };
    for (const Case& c : cases) {
        const ui::FrontEndFit fit = ui::FitFrontEnd(c.width, c.height);
        EXPECT_EQ(fit.width, c.laidOutWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height, c.laidOutHeight) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(fit.pixelsPerUnit, c.pixelsPerUnit) << c.width << "x" << c.height;
        // Laid out at least as large as the screens were made for, drawn inside the window.
        EXPECT_GE(fit.width, ui::kSmallestWindowWidth);
        EXPECT_GE(fit.height, ui::kSmallestWindowHeight);
        EXPECT_LE(float(fit.width) * fit.pixelsPerUnit, float(c.width) + 1.0f);
        EXPECT_LE(float(fit.height) * fit.pixelsPerUnit, float(c.height) + 1.0f);
    }
    EXPECT_EQ(ui::FitFrontEnd(0, 0).pixelsPerUnit, 1.0f) << "a minimised window";
}

}  // namespace frontendfittest
