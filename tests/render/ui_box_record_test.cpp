// The UI batch's box record, and the layout checks tests run on it.
#include "render/ui_renderer.h"

#include <gtest/gtest.h>

#include "support/ui_box_checks.h"

namespace ui_box_record_test {

using render::UiBoxKind;

// The batch records only while its record pointer is set, so the three draws before it is attached
// and anything after it is cleared leave no box.
TEST(UiBoxRecord, EveryRectangleTextLineAndCellIsRecordedWithItsBox) {
    render::UiRenderer batch;
    render::UiBoxRecord boxes;
    batch.BeginFrame(800, 600);
    batch.FillRect(10.0f, 20.0f, 30.0f, 40.0f, 0xff0000ffu);
    batch.StrokeRect(5.0f, 6.0f, 70.0f, 80.0f, 2.0f, 0xff00ff00u);
    batch.DrawText(100.4f, 50.0f, "AB", 2.0f, 0xffffffffu);  // not recorded: no record attached yet
    batch.record = &boxes;
    batch.FillRect(10.0f, 20.0f, 30.0f, 40.0f, 0xff0000ffu);
    batch.StrokeRect(5.0f, 6.0f, 70.0f, 80.0f, 2.0f, 0xff00ff00u);
    batch.DrawText(100.4f, 50.0f, "  AB \n\nC D", 2.0f, 0xffffffffu);
    batch.BeginSheet(7, 4, 4, 64, 64);
    batch.DrawSheetCell(1.0f, 2.0f, 3.0f, 4.0f, 1, 1, 0xffffffffu);
    batch.record = nullptr;

    // Five boxes: the rectangle, the outline, two text lines from the second DrawText (the empty
    // line between them adds none), and the cell.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].kind, UiBoxKind::Rect);
    EXPECT_FLOAT_EQ(boxes[0].h, 40.0f);
    EXPECT_EQ(boxes[0].colour, 0xff0000ffu);
    EXPECT_EQ(boxes[1].kind, UiBoxKind::Outline);  // one box, not its four sides
    EXPECT_FLOAT_EQ(boxes[1].w, 70.0f);
    // Text starts on the whole pixel it is drawn at; spaces at a line's ends draw nothing.
    EXPECT_EQ(boxes[2].kind, UiBoxKind::Text);
    EXPECT_EQ(boxes[2].text, "AB");
    // 100.4 snaps to 100, and the two leading spaces at scale 2 are skipped but still advance 16
    // each: 100 + 32 = 132. The width, 32, is two 16-wide glyphs.
    EXPECT_FLOAT_EQ(boxes[2].x, 100.0f + 2.0f * 16.0f);
    EXPECT_FLOAT_EQ(boxes[2].y, 50.0f);
    EXPECT_FLOAT_EQ(boxes[2].w, 32.0f);
    EXPECT_FLOAT_EQ(boxes[2].h, 16.0f);
    EXPECT_EQ(boxes[3].text, "C D");
    // "C D" is two lines below "AB" because the empty line still advances: 50 + 2 * 16 = 82.
    EXPECT_FLOAT_EQ(boxes[3].y, 50.0f + 2.0f * 16.0f);
    EXPECT_EQ(boxes[4].kind, UiBoxKind::Cell);
    EXPECT_FLOAT_EQ(boxes[4].x, 1.0f);
}

TEST(UiBoxChecks, OverlapsAndBoxesOutsideAreNamedAndShadowsAndTouchingBoxesPass) {
    // "a" spans x 10 to 50 and "touching" starts at 50, so sharing an edge is not an overlap.
    const render::UiBox a{UiBoxKind::Text, 10.0f, 10.0f, 40.0f, 8.0f, 0, "HELLO"};
    const render::UiBox touching{UiBoxKind::Text, 50.0f, 10.0f, 16.0f, 8.0f, 0, "AB"};
    const render::UiBox shadow{UiBoxKind::Text, 9.0f, 11.0f, 40.0f, 8.0f, 0, "HELLO"};
    // "over" starts at x 30, inside a's 10 to 50, and its rows 14 to 22 cross a's 10 to 18.
    const render::UiBox over{UiBoxKind::Text, 30.0f, 14.0f, 16.0f, 8.0f, 0, "XY"};
    const render::UiBox panel{UiBoxKind::Rect, 0.0f, 0.0f, 100.0f, 100.0f, 0, ""};
    EXPECT_TRUE(testsupport::FitsFramebuffer({a, touching, shadow, panel}, 100.0f, 100.0f));

    // The panel is a rectangle, not text, so it overlaps nothing here; only the HELLO and XY pair
    // is named.
    const std::vector<std::string> overlaps = testsupport::OverlappingTexts({a, touching, over, panel});
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_NE(overlaps[0].find("\"HELLO\""), std::string::npos);
    EXPECT_NE(overlaps[0].find("\"XY\""), std::string::npos);

    const render::UiBox wide{UiBoxKind::Outline, 90.0f, 0.0f, 20.0f, 10.0f, 0, ""};
    const render::UiBox above{UiBoxKind::Text, 0.0f, -1.0f, 8.0f, 8.0f, 0, "A"};
    // "wide" reaches x 110 past the width of 100 and "above" starts at y -1; "a" fits, so two are
    // outside.
    EXPECT_EQ(testsupport::BoxesOutside({a, wide, above}, 100.0f, 100.0f).size(), 2u);
    EXPECT_FALSE(testsupport::FitsFramebuffer({a, wide}, 100.0f, 100.0f));
}

}  // namespace ui_box_record_test
