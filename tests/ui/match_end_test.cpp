// The match-end banner read back from a headless frame.
#include "ui/match_end.h"

#include <optional>

#include <gtest/gtest.h>

#include "screen_driver.h"
#include "ui/hud_drawing.h"

namespace matchendtest {

using uitest::ScreenDriver;
using uitest::TextRun;

// A winner of 255 means no team has won. For every local team, including 255, the banner then
// draws nothing at all.
TEST(MatchEnd, NothingWhenNoTeamWon)
{
    for (const uint8_t localTeam : {0, 1, 255}) {
        ScreenDriver d;
        d.Idle([&] { hud::DrawMatchEnd(d.ctx, 255, localTeam, 90.0f); });
        EXPECT_TRUE(d.drawn.empty()) << int(localTeam);
    }
}

TEST(MatchEnd, NamesTheWinnerAndWhetherItWasThePlayersTeam)
{
    // Each case gives a winner and a local team, with the title and verdict expected for them and
    // the colours each should show in.
    struct Case {
        uint8_t winner, localTeam;
        const char* title;
        uint32_t titleColour;
        const char* verdict;
        uint32_t verdictColour;
    };
    // Team 0 reads as RED and team 1 as BLUE. The verdict is VICTORY only when the winner equals
    // the local team, so a player with no team (255) always sees DEFEAT.
    for (const Case& c : {Case{0, 0, "RED TEAM WINS", 0xff4e56e2, "VICTORY", hud::kGood},
                          Case{1, 0, "BLUE TEAM WINS", 0xffe8944e, "DEFEAT", hud::kDanger},
                          Case{1, 1, "BLUE TEAM WINS", 0xffe8944e, "VICTORY", hud::kGood},
                          Case{0, 255, "RED TEAM WINS", 0xff4e56e2, "DEFEAT", hud::kDanger}}) {
        SCOPED_TRACE(c.title);
        ScreenDriver d;
        // A 1280x720 window puts the horizontal centre at 640.
        d.width = 1280;
        d.height = 720;
        const float top = 90.0f;
        d.Idle([&] { hud::DrawMatchEnd(d.ctx, c.winner, c.localTeam, top); });
        // From `top` down, centred; the title at the whole scale of 3 this window gives it.
        const float cx = 640.0f;
        // The panel is 520 wide and centred, so it starts at x = 640 - 260 = 380. It is 98 high at
        // this size, and BelowMatchEnd adds an 8 pixel gap: 90 + 98 + 8 = 196.
        const uitest::SolidRect panel = d.Panel();
        EXPECT_FLOAT_EQ(panel.x, cx - 260.0f);
        EXPECT_FLOAT_EQ(panel.y, top);
        EXPECT_FLOAT_EQ(panel.w, 520.0f);
        EXPECT_FLOAT_EQ(panel.h, hud::MatchEndHeight(d.ctx));
        EXPECT_FLOAT_EQ(panel.h, 98.0f);
        EXPECT_FLOAT_EQ(hud::BelowMatchEnd(d.ctx, top), top + 98.0f + 8.0f);
        struct Line {
            const char* text;
            float y, scale;
            uint32_t colour;
        };
        // The three lines sit 14, 50 and 76 below the top, at scales 3, 2 and 1. With 8 pixel
        // glyphs they cover 14..38, 50..66 and 76..84, all inside the 98 pixel panel.
        for (const Line& line : {Line{c.title, top + 14.0f, 3.0f, c.titleColour},
                                 Line{c.verdict, top + 50.0f, 2.0f, c.verdictColour},
                                 Line{"RETURNING TO THE LOBBY", top + 76.0f, 1.0f, hud::kMutedText}}) {
            const std::optional<TextRun> run = d.Find(line.text);
            ASSERT_TRUE(run) << line.text;
            // A tolerance just over half a pixel allows for each line's x being rounded to a whole
            // pixel.
            EXPECT_NEAR(run->x + run->Width() / 2.0f, cx, 0.51f) << line.text;
            EXPECT_NEAR(run->y, line.y, 0.51f) << line.text;
            EXPECT_FLOAT_EQ(run->scale, line.scale) << line.text;
            EXPECT_TRUE(uitest::ShowsAs(run->colour, line.colour)) << line.text;
        }
        // The other verdict must not appear as well. A verdict starting with 'V' is VICTORY, so
        // the check looks for DEFEAT, and the other way round.
        EXPECT_FALSE(d.Has(c.verdict[0] == 'V' ? "DEFEAT" : "VICTORY"));
    }
}

}  // namespace matchendtest
