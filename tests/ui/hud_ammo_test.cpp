// The ammunition panel: the rounds' colour against the magazine, the layout right-aligned to the
// window, and the reload bar.
#include "ui/hud_ammo.h"

#include <gtest/gtest.h>

#include "hud_driver.h"
#include "ui/hud_drawing.h"

namespace hud_ammo_test {

using hudtest::HudDriver;

// Round counts above a quarter of the 30-round magazine (7.5) keep the normal text colour; 7 and 1
// turn amber and 0 turns red.
TEST(HudAmmo, RoundsTurnAmberAtAQuarterOfTheMagazineAndRedWhenEmpty) {
    struct Case {
        int32_t rounds;
        const char* text;
        float x;
        uint32_t colour;
    };
    // Whole-number scales: "/ 30" at scale 2 is 64 wide: it starts at 1600 - 40 - 64, the rounds
    // (scale 3) 8 pixels left of it.
    for (const Case& c : {Case{30, "30", 1440, hud::kText}, Case{8, "8", 1464, hud::kText},
                          Case{7, "7", 1464, hud::kWarning}, Case{1, "1", 1464, hud::kWarning},
                          Case{0, "0", 1464, hud::kDanger}}) {
        HudDriver d(1600, 900);
        d.Draw([&] { hud::DrawAmmo(d.ctx, "RIFLE", c.rounds, 30, false, 0.0f, &hudtest::kIcon); });
        const auto rounds = d.Find(c.text);
        ASSERT_TRUE(rounds) << c.rounds;
        // At scale 3 each glyph is 24 pixels wide, so "30" starts at 1496 - 8 - 48 = 1440 and a
        // single digit at 1496 - 8 - 24 = 1464.
        EXPECT_FLOAT_EQ(rounds->x, c.x) << c.rounds;
        EXPECT_FLOAT_EQ(rounds->y, 68.0f);
        EXPECT_EQ(rounds->scale, 3.0f);
        EXPECT_TRUE(uitest::ShowsAs(rounds->colour, c.colour)) << c.rounds;
        const auto magazine = d.Find("/ 30");
        ASSERT_TRUE(magazine);
        // The magazine's place is the same whatever the round count.
        EXPECT_FLOAT_EQ(magazine->x, 1496.0f);
        EXPECT_FLOAT_EQ(magazine->y, 80.0f);
        EXPECT_EQ(magazine->colour, hud::kMutedText);
    }
}

TEST(HudAmmo, PanelIconNameAndReloadBar) {
    struct Case {
        bool reloading;
        float fraction;
        float fill;  // -1: no bar
    };
    // The fill is the fraction of the 172-pixel track, clamped: 0.25 gives 43, 1.7 is held at 172
    // and -1 at 0; when the weapon is not reloading no bar is drawn, whatever the fraction.
    for (const Case& c : {Case{false, 0.5f, -1}, Case{true, 0.25f, 43}, Case{true, 1.7f, 172}, Case{true, -1.0f, 0}}) {
        HudDriver d(1600, 900);
        d.Draw([&] { hud::DrawAmmo(d.ctx, "RIFLE", 12, 30, c.reloading, c.fraction, &hudtest::kIcon); });
        EXPECT_FLOAT_EQ(d.Panel().x, 1280.0f);
        ASSERT_EQ(d.cells.size(), 1u);
        // The weapon icon is the only cell: a 96-pixel square drawn untinted, in opaque white.
        hudtest::ExpectRect(d.cells[0], 1286, 24, 96, 96, 0xffffffff);
        const auto name = d.Find("RIFLE");
        ASSERT_TRUE(name);
        // Right of the icon (which would hide it), under the counts, above the reload bar.
        EXPECT_FLOAT_EQ(name->x, 1390.0f);
        EXPECT_FLOAT_EQ(name->y, 98.0f);
        // The name's bottom edge, at 8 pixels per unit of scale, must not go below the top of the
        // bar at 108.
        EXPECT_LE(name->y + 8.0f * name->scale, 108.0f);
        const auto track = d.RectsOf(hud::kBarTrack);
        const auto fill = d.RectsOf(hud::kGood);
        if (c.fill < 0) {
            EXPECT_TRUE(track.empty());
            EXPECT_TRUE(fill.empty());
            continue;
        }
        ASSERT_EQ(track.size(), 1u);
        hudtest::ExpectRect(track[0], 1388, 108, 172, 4, hud::kBarTrack);
        ASSERT_EQ(fill.size(), 1u);
        hudtest::ExpectRect(fill[0], 1388, 108, c.fill, 4, hud::kGood);
    }
}

TEST(HudAmmo, AnEmptyWeaponIconIsSkipped) {
    HudDriver d(1600, 900);
    // With kNoIcon no cell is drawn, but the name and the round count still are.
    d.Draw([&] { hud::DrawAmmo(d.ctx, "RIFLE", 12, 30, false, 0.0f, &hudtest::kNoIcon); });
    EXPECT_TRUE(d.cells.empty());
    EXPECT_TRUE(d.Has("RIFLE"));
    EXPECT_TRUE(d.Has("12"));
}

}  // namespace hud_ammo_test
