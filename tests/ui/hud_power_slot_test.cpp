// The power slot: its outline, label and cooldown shade by readiness, the label on a plate of its
// own over the world, and an empty icon skipped.
#include "ui/hud_power_slot.h"

#include <gtest/gtest.h>

#include "hud_driver.h"
#include "ui/hud_drawing.h"
#include "ui/label_contrast.h"

namespace hud_power_slot_test {

using hudtest::HudDriver;

TEST(HudPowerSlot, ReadinessLightsTheOutlineAndLabelAndSetsTheShade) {
    struct Case {
        bool available;
        float cooldown;
        uint32_t outline, label;
        float shade;
    };
    for (const Case& c : {Case{true, 0.0f, hud::kGood, hud::kText, 0.0f},
                          Case{true, 0.4f, hud::kIdleOutline, hud::kMutedText, 0.4f},
                          Case{false, 0.0f, hud::kIdleOutline, hud::kMutedText, 1.0f},
                          Case{false, 0.4f, hud::kIdleOutline, hud::kMutedText, 1.0f}}) {
        HudDriver d(1600, 900);
        d.Draw([&] { hud::DrawPowerSlot(d.ctx, &hudtest::kIcon, "HEAL", c.cooldown, c.available); });
        const auto rects = d.Rects();
        ASSERT_EQ(rects.size(), 6u);  // the fill, four sides, the label's plate
        hudtest::ExpectRect(rects[0], 764, 804, 72, 72, hud::kSlotFill);
        hudtest::ExpectRect(rects[1], 764, 804, 72, 2, c.outline);
        const auto label = d.Find("HEAL");
        ASSERT_TRUE(label);
        EXPECT_FLOAT_EQ(label->x, 784.0f);
        EXPECT_FLOAT_EQ(label->y, 878.0f);
        EXPECT_EQ(label->colour, c.label);
        // Below the slot the label stands on the floor, which may be as pale as the label, ready
        // or cooling down: it reads on a plate of its own.
        const uitest::SolidRect& plate = rects[5];
        EXPECT_EQ(plate.colour, ui::kLabelPlate);
        EXPECT_LE(plate.x, label->x);
        EXPECT_LE(plate.y, label->y);
        EXPECT_GE(plate.x + plate.w, label->x + label->Width());
        EXPECT_GE(plate.y + plate.h, label->y + 8.0f * label->scale);
        EXPECT_GE(ui::ContrastRatio(label->colour, plate.colour), ui::kMinLabelContrast);
        ASSERT_EQ(d.cells.size(), 1u);
        hudtest::ExpectRect(d.cells[0], 768, 808, 64, 64, 0xffffffff);
        ASSERT_EQ(d.commands.size(), 1u);
        EXPECT_FLOAT_EQ(d.commands[0].cooldownFraction, c.shade);
        EXPECT_FLOAT_EQ(d.commands[0].cooldownSecond, 0.72f);
    }
}

TEST(HudPowerSlot, AnEmptyIconIsSkippedAndTheSlotStillDrawn) {
    HudDriver d(1600, 900);
    d.Draw([&] { hud::DrawPowerSlot(d.ctx, &hudtest::kNoIcon, "HEAL", 0.0f, true); });
    EXPECT_TRUE(d.cells.empty());
    EXPECT_EQ(d.Rects().size(), 6u);
    EXPECT_TRUE(d.Has("HEAL"));
}

}  // namespace hud_power_slot_test
