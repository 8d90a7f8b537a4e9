// Fitting texts into a width: a smaller size first, then broken or shortened lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/text_fit.h"

namespace textfittest {

// The expected scales fall in steps of 0.25 from 2, at 8 pixels a glyph at scale 1: "QUIT" is 64
// pixels at scale 2 and fits at once.
TEST(TextFit, TheScaleStepsDownUntilTheTextFits)
{
    struct Case {
        const char* text;
        float room;
        float expected;
    };
    const Case cases[] = {
        {"QUIT", 224.0f, 2.0f},
        {"DOWNLOAD UPDATE", 224.0f, 1.75f},        // 240 at 2, 210 at 1.75
        {"RESTART AND INSTALL", 224.0f, 1.25f},    // 228 at 1.5
        {"CHECKING THE FILE...", 224.0f, 1.25f},   // 200 at 1.25
        {"MUCH TOO LONG FOR A NARROW ROOM", 40.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The last case shows that 1.0 is a floor: 31 glyphs need 248 pixels against a room of 40,
        // yet no smaller scale comes back.
        EXPECT_EQ(menu::FitScale(c.text, 2.0f, c.room, 1.0f), c.expected) << c.text;
    }
}

TEST(TextFit, LongTextsBreakAtSpacesAndLongWordsWhereTheyMust)
{
    struct Case {
        std::string text;
        float room;  // at scale 1: 8 px a glyph
        std::vector<std::string> expected;
    };
    // Runs of spaces collapse and an empty text gives no lines; a 16-glyph word at 64 pixels
    // breaks every 8 glyphs.
    const Case cases[] = {
        {"", 80.0f, {}},
        {"short", 80.0f, {"short"}},
        {"one two three four", 80.0f, {"one two", "three four"}},
        {"  spaced   out  ", 80.0f, {"spaced out"}},
        {"abcdefghijklmnop xy", 64.0f, {"abcdefgh", "ijklmnop", "xy"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu::WrapText(c.text, 1.0f, c.room), c.expected) << c.text;
    }
}

TEST(TextFit, ATextThatDoesNotFitIsCutShortWithTwoDots)
{
    EXPECT_EQ(menu::ShortenToFit("203.0.113.77:27015", 1.0f, 400.0f), "203.0.113.77:27015");
    // 48 pixels hold six glyphs, so four letters are kept and the two dots fill the rest.
    EXPECT_EQ(menu::ShortenToFit("abcdefghij", 1.0f, 48.0f), "abcd..");
}

}  // namespace textfittest
