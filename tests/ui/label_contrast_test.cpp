// Every button label reads at least 4.5:1 against its fill, at rest, under the pointer, pressed and
// disabled, on every fill the game's buttons and tabs are drawn with.
#include "ui/label_contrast.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/menu_palette.h"
#include "ui/ui_context.h"
#include "ui_frame_support.h"

namespace label_contrast_test {

using uitest::MouseAt;

TEST(LabelContrast, RatioOfTheGuidelines)
{
    EXPECT_NEAR(ui::ContrastRatio(0xff000000, 0xffffffff), 21.0f, 0.01f);
    EXPECT_NEAR(ui::ContrastRatio(0xffffffff, 0xff000000), 21.0f, 0.01f);
    EXPECT_FLOAT_EQ(ui::ContrastRatio(0xff5cd334, 0xff5cd334), 1.0f);
    EXPECT_FLOAT_EQ(ui::ContrastRatio(0x00808080, 0xff808080), 1.0f) << "alpha is not counted";
    EXPECT_NEAR(ui::ContrastRatio(0xff777777, 0xffffffff), 4.48f, 0.01f);  // #777 on white
}

constexpr uint32_t kId = 9;
constexpr float kX = 100, kY = 100, kW = 200, kH = 40;
constexpr float kOnX = 150, kOnY = 120;

enum class State { Rest, Hovered, Pressed, Disabled };

struct Drawn {
    uint32_t fill = 0, label = 0;
};

// The fill and the label colour of one frame of a button in `state`.
Drawn DrawButton(uint32_t fill, State state)
{
    ui::Context ctx;
    const bool enabled = state != State::Disabled;
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
    ctx.Button(kId, kX, kY, kW, kH, "OK", enabled, fill, 2.0f);
    uitest::EndFrameWithoutDrawing(ctx);
    if (state == State::Pressed) {
        ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOnX, kOnY, true, true));
        ctx.Button(kId, kX, kY, kW, kH, "OK", enabled, fill, 2.0f);
        uitest::EndFrameWithoutDrawing(ctx);
    }
    const bool over = state != State::Rest;
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight,
                   MouseAt(over ? kOnX : -1, over ? kOnY : -1, state == State::Pressed, false));
    ctx.Button(kId, kX, kY, kW, kH, "OK", enabled, fill, 2.0f);
    const std::vector<uitest::Quad> quads = uitest::Quads(ctx);
    EXPECT_EQ(quads.size(), 7u);  // fill, four sides, two glyphs
    Drawn drawn;
    if (quads.size() == 7u) drawn = Drawn{quads[0].colour, quads[5].colour};
    if (state == State::Pressed) {
        EXPECT_EQ(ctx.activeId, kId);
    }
    uitest::EndFrameWithoutDrawing(ctx);
    return drawn;
}

TEST(LabelContrast, EveryButtonLabelReadsOnItsFillInEveryState)
{
    const struct {
        const char* name;
        uint32_t fill;
    } fills[] = {
        {"standard", menu::kStandardFill},
        {"green (selected tabs, the update screen, START MATCH)", menu::kGreen},
        {"red (QUIT, LEAVE, SIGN OUT, DELETE)", menu::kRed},
        {"stardust (the store's prices)", menu::kStardustFill},
        {"chosen (loadout slot, skin)", menu::kChosenFill},
        {"disabled", menu::kDisabledFill},
        {"a pale fill of its own", 0xffe0e0e0},
    };
    const struct {
        const char* name;
        State state;
    } states[] = {{"rest", State::Rest},
                  {"hovered", State::Hovered},
                  {"pressed", State::Pressed},
                  {"disabled", State::Disabled}};
    for (const auto& f : fills) {
        for (const auto& s : states) {
            const Drawn drawn = DrawButton(f.fill, s.state);
            EXPECT_GE(ui::ContrastRatio(drawn.fill, drawn.label), ui::kMinLabelContrast)
                << f.name << ", " << s.name << std::hex << ": label 0x" << drawn.label << " on 0x" << drawn.fill;
        }
    }
}

// Under the pointer a fill of its own is still lit, as far as its label allows.
TEST(LabelContrast, AHoveredFillIsBrighterThanAtRest)
{
    for (const uint32_t fill : {menu::kGreen, menu::kRed, menu::kStardustFill, menu::kChosenFill}) {
        const Drawn rest = DrawButton(fill, State::Rest);
        const Drawn hovered = DrawButton(fill, State::Hovered);
        EXPECT_GT(ui::RelativeLuminance(hovered.fill), ui::RelativeLuminance(rest.fill)) << std::hex << fill;
        EXPECT_EQ(hovered.label, rest.label) << std::hex << fill;
    }
}

}  // namespace label_contrast_test
