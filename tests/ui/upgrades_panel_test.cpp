// The upgrades panel read back from a headless frame: its buttons' captions and states for the
// levels, coins and Shift, what a click returns, the values and bounty, and which icon each row
// shows.
#include "ui/upgrades_panel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player_state.h"
#include "game/progression.h"
#include "screen_driver.h"
#include "ui/hud_drawing.h"
#include "ui_frame_support.h"

namespace upgradespaneltest {

using uitest::ScreenDriver;
using uitest::TextRun;

// The panel in ScreenDriver's 1600 x 900 window.
constexpr float kX0 = (1600.0f - 660.0f) / 2.0f;
// Both values centre the 660 x 412 panel in the window: kX0 = (1600 - 660) / 2 = 470 and kY0 =
// (900 - 412) / 2 = 244. Every click point and text position below is an offset from that corner,
// so a change to the panel's size has to be made here as well.
constexpr float kY0 = (900.0f - 412.0f) / 2.0f;

// The levels are copied in order from the first stat, and the callers always pass five, one for
// each stat; any stat not given keeps the level that a default PlayerState has.
PlayerState WithLevels(std::initializer_list<uint8_t> levels)
{
    PlayerState player;
    std::copy(levels.begin(), levels.end(), player.upgradeLevels);
    return player;
}

// Icons differ only in their texture, so the icon test can tell from the draw commands' textures
// alone which icon each row used.
SheetIcon Icon(uint32_t texture)
{
    return SheetIcon{texture, 4, 4, 256, 256, 1, 1};
}

// The lambda holds `d` and `player` by reference, so both must outlive it. Each call draws the
// panel with no stat icons, no separate icon and no coin icon, and returns DrawUpgrades' result,
// which Frame, Idle and Click hand back.
auto DrawPanel(ScreenDriver& d, const PlayerState& player, int32_t coins, int32_t bounty, bool* spendAll)
{
    return [&d, &player, coins, bounty, spendAll] {
        return hud::DrawUpgrades(d.ctx, player, coins, bounty, {}, nullptr, nullptr, spendAll);
    };
}

TEST(UpgradesPanel, CaptionsAndStatesFollowTheLevelCoinsAndShift)
{
    struct Case {
        uint8_t level;  // of every stat
        int32_t coins;
        bool shift;
        const char* caption;
        bool enabled;
    };
    for (const Case& c : {
             // Worked through the table: from level 0, Shift with 450 coins buys 100 + 150 + 200 =
             // 450 (BUY 3), but 449 coins stop after 100 + 150 (BUY 2). Level 20 and anything past
             // it show MAX. Level 18 buys only the two levels left. When not even one level is
             // affordable, the price is shown disabled (349 coins against 350 at level 5). Level 7
             // with no coins shows 450 even with Shift held.
             Case{20, 0, false, "MAX", false},
             Case{0, 0, false, "100", false},
             Case{7, 0, true, "450", false},
             Case{25, 5000, true, "MAX", false},
             Case{20, 5000, false, "MAX", false},
             Case{0, 450, true, "BUY 3", true},  // 100 + 150 + 200
             Case{0, 449, true, "BUY 2", true},
             Case{18, 99999, true, "BUY 2", true},  // no further than the top level
             Case{5, 349, true, "350", false},
             Case{0, 450, false, "100", true},
             Case{19, 1051, false, "1050", true},
         }) {
        SCOPED_TRACE(::testing::Message() << "level " << int(c.level) << ", " << c.coins << " coins");
        ScreenDriver d;
        const PlayerState player = WithLevels({c.level, c.level, c.level, c.level, c.level});
        ui::Input input = ScreenDriver::Away();
        // Shift is only reported in the input; the pointer stays away from the panel, so no button
        // is hovered.
        input.shift = c.shift ? 1 : 0;
        d.Frame(input, DrawPanel(d, player, c.coins, 0, nullptr));
        // All five rows share the same level, so each of them shows the caption, and each must be
        // enabled or disabled as the case says.
        EXPECT_EQ(d.Count(c.caption), 5u);
        EXPECT_TRUE(d.AllLabels(c.caption, c.enabled));
    }
}

TEST(UpgradesPanel, AClickReturnsItsRowAndWhetherShiftWasHeld)
{
    // Row 1 is at level 20, so its button cannot buy anything even with 1000 coins.
    const PlayerState player = WithLevels({0, 20, 3, 0, 0});
    struct Case {
        int row;
        int32_t coins;
        bool shift;
        uint8_t result;
        bool spendAll;
    };
    for (const Case& c : {Case{2, 1000, false, 2, false}, Case{4, 1000, true, 4, true}, Case{0, 100, true, 0, true},
                          Case{1, 1000, true, hud::kNoUpgradeClicked, false},
                          Case{0, 99, false, hud::kNoUpgradeClicked, false}}) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << ", " << c.coins << " coins");
        ScreenDriver d;
        // The flag starts true so the test can see the panel write false into it on a frame with
        // no click.
        bool spendAll = true;
        const auto draw = DrawPanel(d, player, c.coins, 0, &spendAll);
        d.Idle(draw);
        // The centre of a row's buy button: 585 across, and 111 down for row 0 with 62 between
        // rows; for row 2 that is (1055, 479).
        ui::Input press = ScreenDriver::At(kX0 + 585.0f, kY0 + 62.0f * c.row + 111.0f);
        press.shift = c.shift ? 1 : 0;
        press.mouseDown = 1;
        press.mousePressed = 1;
        // Pressing alone reports no click, yet the flag is still written false. A click counts
        // only on the frame where the button is released.
        EXPECT_EQ(d.Frame(press, draw), hud::kNoUpgradeClicked);
        EXPECT_FALSE(spendAll);
        spendAll = true;
        ui::Input release = press;
        release.mouseDown = 0;
        release.mousePressed = 0;
        // On release the row is returned, and the flag records whether Shift was held. Row 0 with
        // 100 coins can afford only one level and still reports spend-all; with 99 coins it
        // reports nothing.
        EXPECT_EQ(d.Frame(release, draw), c.result);
        EXPECT_EQ(spendAll, c.spendAll);
    }

    // Without a flag to fill in, a click still reports its row.
    ScreenDriver d;
    d.Idle(DrawPanel(d, player, 1000, 0, nullptr));
    EXPECT_EQ(d.Click(kX0 + 585.0f, kY0 + 62.0f * 3 + 111.0f, DrawPanel(d, player, 1000, 0, nullptr)), 3);
}

// Once a level is bought the button shows the next price; the player's second click on it, however
// quick, buys the next level.
TEST(UpgradesPanel, TwoQuickClicksOnBuyBuyTwoLevels)
{
    // Gaps of a quarter and nearly half a second between the two clicks must both count as two
    // separate purchases.
    for (const double apart : {0.25, 0.45}) {
        SCOPED_TRACE(apart);
        ScreenDriver d;
        PlayerState player = WithLevels({0, 0, 0, 0, 0});
        int32_t coins = 1000;
        const auto draw = [&] { return hud::DrawUpgrades(d.ctx, player, coins, 0, {}, nullptr, nullptr, nullptr); };
        d.Idle(draw);
        const float x = kX0 + 585.0f, y = kY0 + 62.0f * 2 + 111.0f;
        int bought = 0;
        // The buy lambda stands in for the game. Only a click reported on row 2 pays that level's
        // cost and raises the level, so the next frame shows the next price.
        const auto buy = [&] {
            if (d.Click(x, y, draw) != 2) return;
            coins -= StatUpgradeCost(player.upgradeLevels[2]);
            ++player.upgradeLevels[2];
            ++bought;
        };
        buy();
        ASSERT_EQ(bought, 1);
        // The pause is two frames shorter than `apart`.
        d.Pause(apart - 2.0 * ScreenDriver::kFrameSeconds);
        buy();
        EXPECT_EQ(bought, 2);
        EXPECT_EQ(player.upgradeLevels[2], 2);
    }
}

TEST(UpgradesPanel, ValuesCoinsAndBountyAreShown)
{
    struct Case {
        int32_t bounty;
        const char* bountyText;  // null: none drawn
    };
    // A bounty of zero or below draws no bounty line; 250 draws one.
    for (const Case& c : {Case{0, nullptr}, Case{-5, nullptr}, Case{250, "250 ON YOUR HEAD"}}) {
        ScreenDriver d;
        const PlayerState player = WithLevels({0, 3, 20, 1, 0});
        d.Idle(DrawPanel(d, player, 1234, c.bounty, nullptr));

        // The stats at level 0 (the first and the last) show "-" instead of a value.
        EXPECT_EQ(d.Count("-"), 2u);
        // Each value ends 514 from the panel's left edge, which makes the column right-aligned.
        // "-" is drawn in the muted colour and every real value in the normal text colour.
        for (const char* value : {"-", "3  (1.26x)", "20  (4.66x)", "1  (1.08x)"}) {
            const std::optional<TextRun> run = d.Find(value);
            ASSERT_TRUE(run) << value;
            EXPECT_NEAR(run->x + run->Width(), kX0 + 514.0f, 0.51f) << value;
            EXPECT_EQ(run->colour, value[0] == '-' ? hud::kMutedText : hud::kText) << value;
        }
        for (uint8_t stat = 0; stat < 5; ++stat) {
            EXPECT_TRUE(d.Has(StatLabel(stat))) << int(stat);
            EXPECT_TRUE(d.Has(StatBlurb(stat))) << int(stat);
        }
        // The coin count sits right of its icon's place, the pair centred on the panel.
        const std::optional<TextRun> coins = d.Find("1234");
        ASSERT_TRUE(coins);
        // For "1234": centre 470 + 330 = 800, minus half the pair's width (4 characters x 8 x 2.0
        // / 2 = 32, plus 17) gives 751, and 34 more for the icon's place puts the text at 785.
        EXPECT_NEAR(coins->x, kX0 + 330.0f - (4 * 8 * 2.0f / 2.0f + 17.0f) + 34.0f, 0.51f);

        // Any line containing the phrase is counted, so for a bounty of 0 or -5 the check is that
        // no bounty text of any kind was drawn.
        size_t bountyLines = 0;
        for (const TextRun& run : d.Texts()) {
            bountyLines += run.text.find("ON YOUR HEAD") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(bountyLines, c.bountyText ? 1u : 0u) << c.bounty;
        if (c.bountyText) {
            const std::optional<TextRun> run = d.Find(c.bountyText);
            ASSERT_TRUE(run);
            // The bounty line ends 642 from the panel's left edge, so it is right-aligned near
            // that side.
            EXPECT_NEAR(run->x + run->Width(), kX0 + 642.0f, 0.51f);
            EXPECT_EQ(run->colour, hud::kBounty);
        }
    }
}

TEST(UpgradesPanel, RowsShowTheirStatIconAndTheLastRowTheSeparateOne)
{
    // Each icon has its own texture: stat icons 11 to 15, the separate icon 99, the coin 77, and
    // 98 for an icon made undrawable by a row of -1.
    const std::vector<SheetIcon> stats = {Icon(11), Icon(12), Icon(13), Icon(14), Icon(15)};
    const SheetIcon fifth = Icon(99);
    const SheetIcon coin = Icon(77);
    SheetIcon broken = Icon(98);
    broken.row = -1;
    struct Case {
        const char* what;
        size_t statCount;
        const SheetIcon* fifthIcon;
        const SheetIcon* coinIcon;
        std::vector<uint32_t> textures;  // in drawing order
    };
    // Drawing order is the coin first, then rows 0 to 3 with their stat icons, then row 4 with the
    // separate icon. A fifth stat icon is never used. Rows without a stat icon fall back to the
    // separate icon. With no icons nothing is drawn, and an undrawable separate icon is skipped
    // wherever it would appear.
    const Case cases[] = {
        {"four stat icons", 4, &fifth, &coin, {77, 11, 12, 13, 14, 99}},
        {"a fifth stat icon is not used", 5, &fifth, &coin, {77, 11, 12, 13, 14, 99}},
        {"too few stat icons", 2, &fifth, &coin, {77, 11, 12, 99, 99, 99}},
        {"no icons", 0, nullptr, nullptr, {}},
        {"undrawable separate icon", 3, &broken, &coin, {77, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Context ctx;
        ctx.BeginFrame(1600, 900, ui::Input{});
        const PlayerState player;
        hud::DrawUpgrades(ctx, player, 500, 0, std::span<const SheetIcon>(stats.data(), c.statCount), c.fifthIcon,
                          c.coinIcon, nullptr);
        std::vector<uint32_t> textures;
        for (const render::UiDrawCmd& command : ctx.batch.commands) textures.push_back(command.texture);
        EXPECT_EQ(textures, c.textures);
        // Each icon drawn adds six sprite vertices, so this also catches an icon that was drawn
        // without a command of its own.
        EXPECT_EQ(ctx.batch.spriteVertices.size(), 6 * c.textures.size());
        // The test built its own Context instead of using a ScreenDriver, so it closes the frame
        // itself.
        uitest::EndFrameWithoutDrawing(ctx);
    }
}

}  // namespace upgradespaneltest
