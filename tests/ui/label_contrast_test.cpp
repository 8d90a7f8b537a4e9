// Every button label reads at least 4.5:1 against its fill, at rest, under the pointer, pressed and
// disabled, on every fill the game's buttons and tabs are drawn with; and so does every label drawn
// on a fill of the frame, button or not.
#include "ui/label_contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/ui_box_record.h"
#include "ui/hud_drawing.h"
#include "ui/menu_palette.h"
#include "ui/ui_context.h"
#include "ui_frame_support.h"

namespace label_contrast_test {

using uitest::MouseAt;

float Linear(uint32_t channel)
{
    const float c = float(channel) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// `over` on `under`, by the alpha of `over`, blended in linear light as the frame blends; opaque.
uint32_t Over(uint32_t under, uint32_t over)
{
    const float a = float(over >> 24) / 255.0f;
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float mixed = Linear(over >> shift & 0xffu) * a + Linear(under >> shift & 0xffu) * (1.0f - a);
        result |= uint32_t(std::lround(255.0f * (mixed <= 0.0031308f ? mixed * 12.92f
                                                                     : 1.055f * std::pow(mixed, 1.0f / 2.4f) - 0.055f)))
                  << shift;
    }
    return result;
}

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

// A label drawn on a fill takes the colour it asked for when that reads on the fill, and otherwise
// the colour nearest to it that does, on the way to the label text that reads best there. A label
// on a picture, or see-through (a shadow, a fading line), keeps its colour.
TEST(LabelContrast, ALabelOnAFillReadsOnIt)
{
    enum Under { Fill, FillUnderPanel, Picture };
    const struct {
        const char* name;
        Under under;
        uint32_t fill;
        uint32_t asked;
        bool kept;
    } cases[] = {
        {"white on the red side", Fill, hud::TeamColour(0), ui::kLabelText, false},
        {"white on the blue side", Fill, hud::TeamColour(1), ui::kLabelText, false},
        {"grey on a choice cell", Fill, ui::kButtonIdle, menu::kGrey, false},
        {"grey on a choice cell under the pointer", Fill, ui::kButtonHover, menu::kGrey, false},
        {"red on a panel", Fill, ui::kPanelFill, hud::kDanger, false},
        {"grey on a see-through highlight over a panel", FillUnderPanel, 0x28ffffff, menu::kGrey, false},
        {"white on a button", Fill, ui::kButtonIdle, ui::kLabelText, true},
        {"grey on a panel", Fill, ui::kPanelFill, menu::kGrey, true},
        {"a shadow on a panel", Fill, ui::kPanelFill, 0xb3000000, true},
        {"white on a picture on red", Picture, hud::TeamColour(0), ui::kLabelText, true},
    };
    for (const auto& c : cases) {
        for (const bool centred : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (centred ? ", centred" : ""));
            ui::Context ctx;
            render::UiBoxRecord boxes;
            ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
            ctx.batch.record = &boxes;
            uint32_t under = c.fill | 0xff000000u;
            if (c.under == FillUnderPanel) {
                ctx.Panel(100, 100, 300, 60);
                under = Over(ui::kPanelFill, c.fill);
            }
            ctx.batch.FillRect(120, 110, 240, 40, c.fill);
            if (c.under == Picture) {
                ctx.batch.BeginSheet(7, 1, 1, 16, 16);
                ctx.batch.DrawSheetCell(120, 110, 240, 40, 0, 0, 0xffffffff);
            }
            if (centred) {
                ctx.LabelCentered(240, 122, "YOUR TEAM", 2.0f, c.asked);
            } else {
                ctx.Label(150, 122, "YOUR TEAM", 2.0f, c.asked);
            }
            ctx.batch.record = nullptr;
            uint32_t drawn = 0;
            for (const render::UiBox& box : boxes) {
                if (box.kind == render::UiBoxKind::Text) drawn = box.colour;
            }
            uitest::EndFrameWithoutDrawing(ctx);
            if (c.kept) {
                EXPECT_EQ(drawn, c.asked) << std::hex << drawn;
            } else {
                EXPECT_GE(ui::ContrastRatio(drawn, under), ui::kMinLabelContrast) << std::hex << drawn;
                EXPECT_LT(ui::ContrastRatio(drawn, under), ui::kMinLabelContrast + 0.5f)
                    << "no further from the colour asked for than it takes" << std::hex << drawn;
                EXPECT_EQ(drawn >> 24, c.asked >> 24) << "alpha kept";
            }
        }
    }
}

// A label on a see-through plate over the world reads wherever the plate stands: over a white
// wall, where light text reads worst, and over a black one, where dark text does.
TEST(LabelContrast, ALabelOnASeeThroughPlateReadsOverAnyWorld)
{
    for (const uint32_t plate : {0xf0100c0au, 0xe0f0f0f0u, 0xf0281e1au}) {
        for (const uint32_t asked : {hud::kDanger, menu::kGrey, ui::kLabelText, ui::kLabelDarkText}) {
            SCOPED_TRACE(testing::Message() << std::hex << plate << " " << asked);
            ui::Context ctx;
            render::UiBoxRecord boxes;
            ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
            ctx.batch.record = &boxes;
            ctx.batch.FillRect(120, 110, 240, 40, plate);
            ctx.Label(150, 122, "YOUR TEAM", 2.0f, asked);
            ctx.batch.record = nullptr;
            const uint32_t drawn = boxes.back().colour;
            uitest::EndFrameWithoutDrawing(ctx);
            for (const uint32_t world : {0xff000000u, 0xffffffffu}) {
                EXPECT_GE(ui::ContrastRatio(drawn, Over(world, plate)), ui::kMinLabelContrast)
                    << std::hex << "over a world of " << world << ", drawn " << drawn;
            }
        }
    }
}

// A label that no colour makes read over everything that may lie under it, the world itself or a
// see-through fill over it (the screen's dimming, a faint band), stands on an opaque plate of its
// own that its whole box lies on, in a colour that reads there; its shadow and a picture under it
// get none.
TEST(LabelContrast, ALabelNoColourMakesReadStandsOnAPlate)
{
    enum Under { World, Dimming, FaintBand, Picture };
    const struct {
        const char* name;
        Under under;
        uint32_t asked;
        bool plate;
    } cases[] = {
        {"white over the world", World, ui::kLabelText, true},
        {"grey over the world", World, menu::kGrey, true},
        {"a near-black label over the world", World, ui::kLabelDarkText, true},
        {"amber over the dimmed screen", Dimming, menu::kAmber, true},
        {"white over the dimmed screen", Dimming, ui::kLabelText, true},
        {"grey over a faint band", FaintBand, menu::kGrey, true},
        {"a shadow over the world", World, 0xb3000000, false},
        {"white on a picture", Picture, ui::kLabelText, false},
    };
    for (const auto& c : cases) {
        for (const float scale : {1.0f, 1.25f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            ui::Context ctx;
            render::UiBoxRecord boxes;
            ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
            if (c.under == Dimming) ctx.DimScreen();
            if (c.under == FaintBand) ctx.batch.FillRect(0, 100, uitest::kWidth, 60, 0x60100c0a);
            if (c.under == Picture) {
                ctx.batch.BeginSheet(7, 1, 1, 16, 16);
                ctx.batch.DrawSheetCell(120, 110, 240, 40, 0, 0, 0xffffffff);
            }
            ctx.batch.record = &boxes;
            ctx.Label(150, 122, "A NEWER BUILD", scale, c.asked);
            ctx.batch.record = nullptr;
            uitest::EndFrameWithoutDrawing(ctx);
            ASSERT_FALSE(boxes.empty());
            const render::UiBox& text = boxes.back();
            ASSERT_EQ(text.kind, render::UiBoxKind::Text);
            if (!c.plate) {
                EXPECT_EQ(boxes.size(), 1u) << "no plate";
                EXPECT_EQ(text.colour, c.asked) << std::hex << text.colour;
                continue;
            }
            ASSERT_EQ(boxes.size(), 2u) << "a plate, then the label";
            const render::UiBox& plate = boxes.front();
            EXPECT_EQ(plate.kind, render::UiBoxKind::Rect);
            EXPECT_EQ(plate.colour >> 24, 0xffu) << "opaque";
            EXPECT_LE(plate.x, text.x);
            EXPECT_LE(plate.y, text.y);
            EXPECT_GE(plate.x + plate.w, text.x + text.w);
            EXPECT_GE(plate.y + plate.h, text.y + text.h);
            EXPECT_GE(ui::ContrastRatio(text.colour, plate.colour), ui::kMinLabelContrast) << std::hex << text.colour;
        }
    }
}

// Where a colour reads over both a white and a black world through a fill, that colour is taken;
// where none does, the rule says so instead of naming one that reads over only one of them.
TEST(LabelContrast, ReadableOnWorldNamesOnlyColoursThatReadOverBoth)
{
    const uint32_t dimmingOverWhite = Over(0xffffffffu, ui::kScreenDim);
    const uint32_t dimmingOverBlack = Over(0xff000000u, ui::kScreenDim);
    uint32_t readable = 0;
    EXPECT_FALSE(ui::ReadableOnWorld(dimmingOverWhite, dimmingOverBlack, menu::kAmber, readable))
        << std::hex << "named 0x" << readable;
    const uint32_t panelOverWhite = Over(0xffffffffu, 0xf0281e1au), panelOverBlack = Over(0xff000000u, 0xf0281e1au);
    ASSERT_TRUE(ui::ReadableOnWorld(panelOverWhite, panelOverBlack, hud::kDanger, readable));
    EXPECT_GE(ui::ContrastRatio(readable, panelOverWhite), ui::kMinLabelContrast);
    EXPECT_GE(ui::ContrastRatio(readable, panelOverBlack), ui::kMinLabelContrast);
    ASSERT_TRUE(ui::ReadableOnWorld(ui::kPanelFill, ui::kPanelFill, ui::kLabelText, readable));
    EXPECT_EQ(readable, ui::kLabelText) << "a colour that reads is kept";
}

}  // namespace label_contrast_test
