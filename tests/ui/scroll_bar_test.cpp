// The scroll bar's track pages under the widgets' press rule: only a track the player saw takes a
// press, and the second press of a double-click only when the track was there at the first click.
#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

#include "screen_driver.h"
#include "ui/ui_context.h"

namespace scroll_bar_test {

using uitest::ScreenDriver;

constexpr uint32_t kBar = 50;
constexpr uint32_t kButton = 60;
// A box of 200 pixels holding 5 of 20 rows; the bar beside it.
constexpr float kX = 100, kY = 100, kW = 300, kH = 200, kBarX = 404;
constexpr int32_t kTotal = 20, kVisible = 5;
// On the track below the thumb while the list shows its first rows.
constexpr float kTrackX = kBarX + 7.0f, kLowTrackY = kY + kH - 30.0f;

struct List {
    ScreenDriver d;
    int32_t first = 0;
    bool barShown = true;

    auto Draw()
    {
        return [this] {
            if (barShown) {
                first = ui::ScrollBar(d.ctx, kBar, kX, kY, kW, kH, kBarX, first, kTotal, kVisible);
            } else if (d.ctx.Button(kButton, kBarX, kY, 14.0f, kH, "", true, ui::kButtonIdle, 1.0f)) {
                barShown = true;  // the button opens the list
            }
        };
    }
};

TEST(ScrollBar, TwoQuickPressesOnTheTrackPageTwice)
{
    List list;
    list.d.Idle(list.Draw());
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    EXPECT_EQ(list.first, kVisible);
    list.d.Pause(0.1);
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    EXPECT_EQ(list.first, 2 * kVisible);
}

// A press that follows some typing is read a frame later: it pages by where it was made on the
// track, though the pointer is on the thumb by then.
TEST(ScrollBar, APressReadAFrameLaterPagesByWhereItWasMade)
{
    List list;
    list.d.Idle(list.Draw());
    ui::Input typed = ScreenDriver::At(kTrackX, kLowTrackY);
    typed.text = std::string("x") + ui::kPressEdit;
    typed.mouseDown = 1;
    list.d.Frame(typed, list.Draw());
    EXPECT_EQ(list.first, 0);
    list.d.Frame(ScreenDriver::At(kTrackX, kY + 30.0f), list.Draw());  // on the thumb
    EXPECT_EQ(list.first, kVisible);
}

TEST(ScrollBar, ATrackFirstDrawnInTheFrameOfThePressTakesNoPress)
{
    List list;
    list.barShown = false;
    list.d.Idle([] {});
    list.barShown = true;
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    EXPECT_EQ(list.first, 0);
}

// A click on a button that the list's bar then replaces: the second press of the double-click
// pages nothing; a press once the double-click is over pages.
TEST(ScrollBar, TheSecondPressOfADoubleClickThatOpenedTheBarPagesNothing)
{
    List list;
    list.barShown = false;
    list.d.Idle(list.Draw());
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    ASSERT_TRUE(list.barShown);
    list.d.Idle(list.Draw());
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    EXPECT_EQ(list.first, 0);
    list.d.Pause(ui::kDoubleClickSeconds);
    list.d.Click(kTrackX, kLowTrackY, list.Draw());
    EXPECT_EQ(list.first, kVisible);
}

}  // namespace scroll_bar_test
