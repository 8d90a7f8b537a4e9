// The loadout screen's parts: the choice grid with its shine, a stat row with its bar, and the
// shots it takes to finish a suit.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/tuning.h"
#include "screen_driver.h"
#include "ui/choice_grid.h"
#include "ui/label_contrast.h"
#include "ui/loadout_stats.h"
#include "ui/menu_palette.h"
#include "ui_frame_support.h"

namespace choicegridtest {

using uitest::ScreenDriver;

// Entry i gets the value 10 + i and the name "CELL i", so a press on the sixth cell returns 15.
// All entries share the one icon.
std::vector<menu::ChoiceEntry> Entries(int32_t count, const SheetIcon& icon = {})
{
    std::vector<menu::ChoiceEntry> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back({10 + i, "CELL " + std::to_string(i), icon});
    return entries;
}

// The expected positions are linear in time. From -0.2 at 0 the band climbs about 2.33 a second
// (0.5 at 0.3, 1.5497667 at 0.7499). From 0.75 until the next period starts at 6.0 the position is
// -1. A negative time reads as the start, and NaN reads as -1.
TEST(ShinePosition, SweepsForThreeQuartersOfASecondEverySixSeconds)
{
    const struct {
        double time;
        float position;
    } cases[] = {
        {0.0, -0.2f},  {0.3, 0.5f},   {0.7499, 1.5497667f}, {0.75, -1.0f},
        {5.99, -1.0f}, {6.0, -0.2f},  {-4.0, -0.2f},        {std::numeric_limits<double>::quiet_NaN(), -1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(menu::ShinePosition(c.time), c.position, 1e-4f) << c.time;
    }
}

// Takes the 4 columns as (430 - 3 * 10) / 4 = 100 wide, so columns run 20-120, 130-230, 240-340
// and 350-450. Rows run 40-144 and 154-258.
TEST(ChoiceGrid, LaysCellsOutInRowsAndReturnsTheValueOfThePressedOne)
{
    // 430 across 4 columns: cells 100 wide with 10 between them, rows 114 apart.
    const std::vector<menu::ChoiceEntry> entries = Entries(6);
    // A fresh closure per frame draws the same grid each time: id 320 at (20, 40), no entry
    // chosen, 4 columns, cells 104 high. At time 3.0 the shine is outside its sweep.
    const auto grid = [&](ScreenDriver& d) {
        return [&] { return menu::DrawChoiceGrid(d.ctx, 320, 20.0f, 40.0f, 430.0f, entries, -1, 4, 104.0f, 3.0); };
    };
    // (125, 100) falls in the 120-130 gap and (139, 150) in the 144-154 gap. (250, 160) is column
    // 2 of row 1, index 6, past the six entries. (131, 160) is column 1 of row 1, index 5, value
    // 15.
    const struct {
        float x, y;
        int32_t pressed;
    } cases[] = {
        {25.0f, 45.0f, 10},   {139.0f, 50.0f, 11},   {125.0f, 100.0f, -1},  // between two cells
        {139.0f, 150.0f, -1},  // between two rows
        {250.0f, 160.0f, -1},  // where a seventh cell would be
        {131.0f, 160.0f, 15},
    };
    // Each case gets a new driver. The frame where the press happens returns the value, and the
    // next frame with the button still held must return -1.
    for (const auto& c : cases) {
        ScreenDriver d;
        d.Idle(grid(d));
        EXPECT_EQ(d.Frame(uitest::MouseAt(c.x, c.y, true, true), grid(d)), c.pressed) << c.x << "," << c.y;
        EXPECT_EQ(d.Frame(uitest::MouseAt(c.x, c.y, true, false), grid(d)), -1) << "only the press picks";
    }
    ScreenDriver d;
    d.Idle(grid(d));
    EXPECT_TRUE(d.Has("CELL 5"));
    // The second row's top 154 plus the cell height 104 puts its bottom at 258. The name sits 16
    // above that, at 242.
    EXPECT_EQ(d.Find("CELL 5")->y, 40.0f + 114.0f + 104.0f - 16.0f);
}

// No entries, zero columns or negative columns: even with a chosen value and a press over where
// cell 0 would be, nothing is drawn and -1 comes back.
TEST(ChoiceGrid, NothingToDrawReturnsAtOnce)
{
    const struct {
        int32_t entries;
        int32_t columns;
    } cases[] = {{0, 4}, {3, 0}, {3, -2}};
    for (const auto& c : cases) {
        ScreenDriver d;
        const std::vector<menu::ChoiceEntry> entries = Entries(c.entries);
        const int32_t pressed = d.Frame(uitest::MouseAt(30.0f, 50.0f, true, true), [&] {
            return menu::DrawChoiceGrid(d.ctx, 320, 20.0f, 40.0f, 430.0f, entries, 10, c.columns, 104.0f, 3.0);
        });
        EXPECT_EQ(pressed, -1);
        EXPECT_TRUE(d.drawn.empty());
    }
}

// The pointer at (250, 60) lies over column 2 of row 0, the third cell, while value 10 chooses the
// first.
TEST(ChoiceGrid, TheChosenCellIsLitAndOutlinedAndTheHoveredOneRaised)
{
    ScreenDriver d;
    const std::vector<menu::ChoiceEntry> entries = Entries(3);
    d.Frame(uitest::MouseAt(250.0f, 60.0f), [&] {
        return menu::DrawChoiceGrid(d.ctx, 320, 20.0f, 40.0f, 430.0f, entries, 10, 4, 104.0f, 3.0);
    });
    std::vector<uint32_t> fills;
    size_t outlines = 0;
    for (const uitest::SolidRect& rect : d.Rects()) {
        // The 100 by 104 fills are collected in draw order: chosen, idle, hovered. The outline is
        // counted as the kGreen rectangles, four of them.
        if (rect.h == 104.0f && rect.w == 100.0f) fills.push_back(rect.colour);
        outlines += rect.colour == menu::kGreen ? 1 : 0;
    }
    EXPECT_EQ(fills, (std::vector<uint32_t>{0xff3a4a2e, ui::kButtonIdle, ui::kButtonHover}));
    EXPECT_EQ(outlines, 4u);
    EXPECT_EQ(d.Find("CELL 0")->colour, menu::kWhite);
    // The others' names are quieter than the chosen one's, and read on their cell at rest and
    // under the pointer alike.
    for (const auto& [name, fill] : {std::pair{"CELL 1", ui::kButtonIdle}, std::pair{"CELL 2", ui::kButtonHover}}) {
        const uint32_t colour = d.Find(name)->colour;
        EXPECT_GE(ui::ContrastRatio(colour, fill), ui::kMinLabelContrast) << name;
        EXPECT_LT(ui::RelativeLuminance(colour), ui::RelativeLuminance(menu::kWhite)) << name;
    }
    // The hovered grid's id becomes the context's hot id.
    EXPECT_EQ(d.ctx.hotId, 320u);
}

// "RPG" keeps the full 1.5 scale. The longest name stops at the 0.75 floor rather than shrinking
// further to fit its cell.
TEST(ChoiceGrid, LongNamesShrinkToFitDownToThreeQuarters)
{
    const std::vector<menu::ChoiceEntry> entries = {
        {0, "RPG", {}}, {1, "FLAMETHROWER", {}}, {2, "A VERY LONG NAME INDEED", {}}};
    ScreenDriver d;
    d.Idle([&] { return menu::DrawChoiceGrid(d.ctx, 320, 20.0f, 40.0f, 430.0f, entries, 0, 4, 104.0f, 3.0); });
    EXPECT_EQ(d.Find("RPG")->scale, 1.5f);
    EXPECT_EQ(d.Find("FLAMETHROWER")->scale, 0.875f);  // 84 of the 92 pixels the cell leaves
    EXPECT_EQ(d.Find("A VERY LONG NAME INDEED")->scale, 0.75f);
}

// Value 11 chooses the second cell, spanning x 130 to 230. At 0.3 and at 6.5, which is 0.5 into
// the next six-second period, the sweep is on and one extra command appears. At 1.0 and 3.0 it is
// off.
TEST(ChoiceGrid, TheChosenPictureShinesOnlyWhileTheBandSweeps)
{
    const SheetIcon icon{3, 1, 4, 64, 256, 0, 1};
    const std::vector<menu::ChoiceEntry> entries = Entries(3, icon);
    const struct {
        double time;
        size_t commands;
    } cases[] = {{0.3, 4}, {6.5, 4}, {1.0, 3}, {3.0, 3}};
    for (const auto& c : cases) {
        // A bare context, rather than the driver, lets the batch's commands and sprite vertices be
        // read directly. The pointer is placed off-screen so no cell is hovered.
        ui::Context ctx;
        ctx.BeginFrame(uitest::kWidth, uitest::kHeight, uitest::MouseAt(-100.0f, -100.0f));
        menu::DrawChoiceGrid(ctx, 320, 20.0f, 40.0f, 430.0f, entries, 11, 4, 104.0f, c.time);
        ASSERT_EQ(ctx.batch.commands.size(), c.commands) << c.time;
        size_t shining = 0;
        for (const render::UiDrawCmd& command : ctx.batch.commands) {
            // Commands outside the sweep carry a negative shine position and are skipped.
            if (command.shinePosition < 0.0f) continue;
            ++shining;
            EXPECT_FLOAT_EQ(command.shinePosition, menu::ShinePosition(c.time));
            EXPECT_FLOAT_EQ(command.shineWidth, 0.2f);
            EXPECT_FLOAT_EQ(command.shineStrength, 0.9f);
            // The second drawing of the chosen cell's picture: 86 square (the cell less its name),
            // centred across the 100-pixel cell.
            const render::UiVertex& corner = ctx.batch.spriteVertices[command.firstVertex];
            EXPECT_FLOAT_EQ(corner.x, 130.0f + 7.0f);
            EXPECT_FLOAT_EQ(corner.y, 40.0f);
            // Vertex firstVertex + 2 lies on the far edge, 137 + 86 = 223.
            EXPECT_FLOAT_EQ(ctx.batch.spriteVertices[command.firstVertex + 2].x, 137.0f + 86.0f);
        }
        // Every case has exactly three commands that do not shine.
        EXPECT_EQ(shining, c.commands - 3);
        // Closes the frame begun above without rendering it.
        uitest::EndFrameWithoutDrawing(ctx);
    }
}

// A 200-wide bar shows 0.5 as a 100-pixel fill. 1.7 is held to the full 200. 0 still draws a
// zero-width fill, and a negative fraction draws no bar.
TEST(StatRow, LabelValueAndABarOnlyForAFraction)
{
    const struct {
        float fraction;
        float fill;  // -1: no bar
    } cases[] = {{0.5f, 100.0f}, {1.7f, 200.0f}, {0.0f, 0.0f}, {-1.0f, -1.0f}};
    for (const auto& c : cases) {
        ScreenDriver d;
        // On the loadout's panel, where the rows stand.
        d.Idle([&] {
            // The panel fill is drawn first, so it is the first rectangle and is dropped before
            // the bar is checked.
            d.ctx.batch.FillRect(0.0f, 0.0f, 400.0f, 200.0f, ui::kPanelFill);
            menu::DrawStatRow(d.ctx, 30.0f, 50.0f, 200.0f, "HEALTH", "120 hp", c.fraction, 0xff8cdc78);
        });
        const auto label = d.Find("HEALTH");
        const auto value = d.Find("120 hp");
        ASSERT_TRUE(label && value);
        EXPECT_EQ(label->scale, 1.25f);
        EXPECT_EQ(label->colour, menu::kGrey);
        // The value is right-aligned to the row's end, 30 + 200. Its top is 2 above the row's y,
        // and the fill sits 16 below it at 66.
        EXPECT_FLOAT_EQ(value->x + value->Width(), 230.0f);
        EXPECT_FLOAT_EQ(value->y, 48.0f);
        std::vector<uitest::SolidRect> rects = d.Rects();
        ASSERT_FALSE(rects.empty());
        rects.erase(rects.begin());  // the panel
        if (c.fill < 0.0f) {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0].colour, menu::kBarTrack);
        EXPECT_FLOAT_EQ(rects[0].w, 200.0f);
        EXPECT_FLOAT_EQ(rects[1].y, 66.0f);
        EXPECT_FLOAT_EQ(rects[1].w, c.fill);
        EXPECT_EQ(rects[1].colour, 0xff8cdc78u);
    }
}

TEST(ShotsToKill, PerShotDamageDividedIntoTheSuitsHitPointsRoundedUp)
{
    // Default tuning. The two copies of weapon 1 differ from it only in zero damage or zero
    // pellets.
    const tune::Tuning tuning{};
    tune::WeaponTuning harmless = tuning.Weapon(1);
    harmless.damage = 0.0f;
    tune::WeaponTuning noPellets = tuning.Weapon(1);
    noPellets.pellets = 0;
    // The factor scales each shot before the division rounds up. Orange's 80 hit points at 1.1
    // take 8 shots where green's 160 at 1.0 take 16. Zero damage gives 0, and damage too small to
    // count saturates at the int32 maximum.
    const struct {
        const char* what;
        tune::WeaponTuning weapon;
        float zone;
        int32_t hitPoints;
        float damageFactor;
        int32_t shots;
    } cases[] = {
        {"shotgun body on blue", tuning.Weapon(2), 1.0f, 100, 1.0f, 2},
        {"shotgun head on blue", tuning.Weapon(2), 1.5f, 100, 1.0f, 1},
        {"m4 body on green", tuning.Weapon(1), 1.0f, 160, 1.0f, 16},
        {"m4 body on orange, who hits harder", tuning.Weapon(1), 1.0f, 80, 1.1f, 8},
        {"no pellets count as one", noPellets, 1.0f, 100, 1.0f, 10},
        {"a weapon that does no damage", harmless, 1.0f, 100, 1.0f, 0},
        {"a zone that takes none", tuning.Weapon(1), 0.0f, 100, 1.0f, 0},
        {"next to no damage", tuning.Weapon(1), 1e-30f, 100, 1.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu::ShotsToKill(c.weapon, c.zone, c.hitPoints, c.damageFactor), c.shots) << c.what;
    }
}

}  // namespace choicegridtest
