// The currency and bounty panel: the gold frame and reminder only while pulsing, the reminder
// moving below the bounty, and the reminder's pulse over time.
#include "ui/hud_bounty.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hud_driver.h"
#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/label_contrast.h"
#include "ui/ui_context.h"

namespace hud_bounty_test {

using hudtest::HudDriver;

// A pulse of 0 hides the gold frame and the reminder, whatever the bounty; with a pulse the
// reminder sits at 59, or at 74 when the bounty line takes 58, and the frame's alpha is 105 at
// pulse 0.5 and 210 at 4.0.
TEST(HudBounty, PulseAndBountyDecideWhatIsShownAndWhere) {
    struct Case {
        int32_t bounty;
        float pulse;
        float reminderY;  // 0: no reminder
        uint8_t frameAlpha;
    };
    for (const Case& c : {Case{0, 0.0f, 0, 0}, Case{3, 0.0f, 0, 0}, Case{0, 0.5f, 59, 105}, Case{3, 0.5f, 74, 105},
                          Case{3, 4.0f, 74, 210}}) {
        HudDriver d(1600, 900);
        d.Draw([&] { hud::DrawBounty(d.ctx, 250, c.bounty, &hudtest::kIcon, c.pulse); });
        SCOPED_TRACE(testing::Message() << "bounty " << c.bounty << " pulse " << c.pulse);

        // The panel spans 716 to 884, so its centre is 800, half of the 1600-pixel width.
        EXPECT_FLOAT_EQ(d.Panel().x, 716.0f);
        EXPECT_FLOAT_EQ(d.Panel().y, 14.0f);
        ASSERT_EQ(d.cells.size(), 1u);
        hudtest::ExpectRect(d.cells[0], 723, 19, 30, 30, 0xffffffff);
        const auto coins = d.Find("250");
        ASSERT_TRUE(coins);
        EXPECT_FLOAT_EQ(coins->x, 762.0f);
        EXPECT_FLOAT_EQ(coins->y, 26.0f);
        EXPECT_EQ(coins->scale, 2.0f);

        const auto frame = d.RectsOf(hud::Gold(c.frameAlpha));
        const auto reminder = d.Find("PRESS F TO SPEND IT");
        if (c.reminderY == 0) {
            EXPECT_TRUE(frame.empty());
            EXPECT_FALSE(reminder);
        } else {
            // The frame is four 2-pixel bars just outside the panel, top, bottom, left and right,
            // covering 714 to 886 across and 12 to 56 down.
            ASSERT_EQ(frame.size(), 4u);
            hudtest::ExpectRect(frame[0], 714, 12, 172, 2, hud::Gold(c.frameAlpha));
            hudtest::ExpectRect(frame[1], 714, 54, 172, 2, hud::Gold(c.frameAlpha));
            hudtest::ExpectRect(frame[2], 714, 14, 2, 40, hud::Gold(c.frameAlpha));
            hudtest::ExpectRect(frame[3], 884, 14, 2, 40, hud::Gold(c.frameAlpha));
            ASSERT_TRUE(reminder);
            // The reminder is centred on the window, like the panel.
            EXPECT_FLOAT_EQ(reminder->x + reminder->Width() / 2.0f, 800.0f);
            EXPECT_FLOAT_EQ(reminder->y, c.reminderY);
            EXPECT_EQ(reminder->colour >> 24, 0xffu) << "the pulse is in its brightness";
        }

        const auto bounty = d.Find("BOUNTY 3");
        // The bounty line appears only for a positive bounty, always at 58 and in the bounty
        // colour.
        EXPECT_EQ(bounty.has_value(), c.bounty > 0);
        if (bounty) {
            EXPECT_FLOAT_EQ(bounty->y, 58.0f);
            EXPECT_EQ(bounty->colour, hud::kBounty);
        }
    }
}

// The reminder and the bounty stand on the world below the panel: each on an opaque plate, and the
// reminder reads there at the faintest of its pulse as well as at its peak, brighter as it swells.
TEST(HudBounty, TheLinesBelowThePanelReadAtEveryPulse) {
    // Starts at 0, so even the faintest pulse must give the reminder some luminance, and each
    // later pulse must make it strictly brighter.
    float last = 0.0f;
    for (const float pulse : {0.001f, 0.1f, 0.3f, 0.55f, 0.8f, 1.0f}) {
        HudDriver d(1600, 900);
        d.Draw([&] { hud::DrawBounty(d.ctx, 250, 3, &hudtest::kIcon, pulse); });
        SCOPED_TRACE(testing::Message() << "pulse " << pulse);
        const auto plates = d.RectsOf(ui::kLabelPlate);
        for (const char* line : {"PRESS F TO SPEND IT", "BOUNTY 3"}) {
            const auto text = d.Find(line);
            ASSERT_TRUE(text) << line;
            bool onPlate = false;
            for (const uitest::SolidRect& plate : plates) {
                // A line counts as on a plate when a single plate's rectangle holds the text's
                // whole box: its width by 8 pixels per unit of scale.
                onPlate = onPlate || (plate.x <= text->x && plate.y <= text->y &&
                                      plate.x + plate.w >= text->x + text->Width() &&
                                      plate.y + plate.h >= text->y + 8.0f * text->scale);
            }
            EXPECT_TRUE(onPlate) << line;
            // Contrast is measured against the plate colour, not against whatever the world shows
            // behind it.
            EXPECT_GE(ui::ContrastRatio(text->colour, ui::kLabelPlate), ui::kMinLabelContrast)
                << line << std::hex << " 0x" << text->colour;
        }
        const float light = ui::RelativeLuminance(d.Find("PRESS F TO SPEND IT")->colour);
        EXPECT_GT(light, last);
        last = light;
    }
}

TEST(HudBounty, AnEmptyCoinIconIsSkipped) {
    HudDriver d(1600, 900);
    // With no coin icon no cell is drawn, yet the coin count 7 still is.
    d.Draw([&] { hud::DrawBounty(d.ctx, 7, 0, &hudtest::kNoIcon, 0.0f); });
    EXPECT_TRUE(d.cells.empty());
    EXPECT_TRUE(d.Has("7"));
}

// BountyPulse stays 0 through the first eight seconds after since, 8.0 itself included, then
// multiplies the throb by a ramp over the next 1.5 seconds: 8.75 is halfway (0.75 / 1.5), so it
// gives half the throb, and from 9.5 on the throb is whole.
TEST(HudBounty, ThePulseWaitsEightSecondsThenFadesInOverOneAndAHalf) {
    const double since = 100.0;
    // The throb swings between 0.1 and 1.0 (0.55 ± 0.45) at 3.4 radians per second.
    auto throb = [](double now) { return 0.55 + 0.45 * std::sin(3.4 * now); };
    struct Case {
        double now;
        double pulse;
    };
    for (const Case& c : {Case{since, 0.0}, Case{since + 7.9, 0.0}, Case{since + 8.0, 0.0},
                          Case{since + 8.75, 0.5 * throb(since + 8.75)}, Case{since + 9.5, throb(since + 9.5)},
                          Case{since + 60.0, throb(since + 60.0)}}) {
        EXPECT_NEAR(hud::BountyPulse(c.now, since), c.pulse, 1e-5) << c.now - since;
    }
}

}  // namespace hud_bounty_test
