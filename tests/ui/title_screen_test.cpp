// The classic title menu: its layout signed in and out, the kick notice, the pulsing title and
// what each button returns.
#include <cmath>
#include <numbers>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "screen_driver.h"
#include "support/ui_box_checks.h"
#include "ui/title_screen.h"

namespace titlescreentest {

using uitest::ScreenDriver;

struct TitleInputs {
    const char* joinTarget = nullptr;
    const char* accountName = nullptr;
    const char* kickReason = nullptr;
    double time = 0.0;
    bool demoShop = false;
};

auto DrawTitle(ScreenDriver& d, const TitleInputs& in)
{
    return [&d, in] { return menu::DrawTitleScreen(d.ctx, in.joinTarget, in.accountName, in.time, in.kickReason, in.demoShop);
    };
}

TEST(TitleScreen, SigningOutDisablesShopDropsSignOutAndShortensThePanelUnderQuit)
{
    ScreenDriver signedIn;
    signedIn.Idle(DrawTitle(signedIn, {nullptr, "ada"}));
    ScreenDriver signedOut;
    signedOut.Idle(DrawTitle(signedOut, {nullptr, ""}));

    EXPECT_TRUE(signedIn.AllLabels("SHOP", true));
    EXPECT_TRUE(signedOut.AllLabels("SHOP", false));
    EXPECT_TRUE(signedIn.Has("SIGN OUT"));
    EXPECT_FALSE(signedOut.Has("SIGN OUT"));
    EXPECT_TRUE(signedIn.Has("ada"));

    const uitest::SolidRect in = signedIn.Panel();
    const uitest::SolidRect out = signedOut.Panel();
    EXPECT_EQ(in.h, 422.0f);
    EXPECT_EQ(out.h, 366.0f);
    // QUIT sits 56 higher above the panel's foot when SIGN OUT takes the bottom place.
    const float quitAboveFootIn = in.y + in.h - signedIn.Find("QUIT")->y;
    const float quitAboveFootOut = out.y + out.h - signedOut.Find("QUIT")->y;
    EXPECT_FLOAT_EQ(quitAboveFootIn - quitAboveFootOut, 56.0f);
}

TEST(TitleScreen, JoinServerShowsOnlyWithATargetAndLengthensThePanel)
{
    const struct {
        const char* target;
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"10.0.0.7:27015", true}};
    for (const auto& c : cases) {
        ScreenDriver d;
        d.Idle(DrawTitle(d, {c.target, nullptr}));
        EXPECT_EQ(d.Has("JOIN SERVER"), c.shown) << (c.target ? c.target : "null");
        EXPECT_EQ(d.Panel().h, c.shown ? 452.0f : 366.0f);
        if (c.shown) {
            EXPECT_TRUE(d.Has(c.target));
        }
    }
}

TEST(TitleScreen, KickNoticeShowsTheReasonOnlyWhenThereIsOne)
{
    const struct {
        const char* reason;
        bool notice;
        bool reasonLine;
    } cases[] = {{nullptr, false, false}, {"", true, false}, {"too rude", true, true}};
    for (const auto& c : cases) {
        ScreenDriver d;
        d.Idle(DrawTitle(d, {nullptr, nullptr, c.reason}));
        EXPECT_EQ(d.Has("YOU HAVE BEEN KICKED"), c.notice);
        EXPECT_EQ(d.Has("too rude"), c.reasonLine);
        if (c.notice) {
            // Nothing else is written in the notice's box.
            const uitest::SolidRect panel = d.Panel();
            size_t inBox = 0;
            for (const uitest::TextRun& run : d.Texts()) {
                inBox += run.y >= panel.y - 64.0f && run.y < panel.y - 12.0f ? 1 : 0;
            }
            EXPECT_EQ(inBox, c.reasonLine ? 2u : 1u);
        }
    }
}

// The longest reason a server sends (64 bytes) and the longest name an account shows (a 32-byte
// user name) stay inside their boxes at the smallest window, with the panel at its tallest.
TEST(TitleScreen, TheLongestKickReasonAndNameStayInsideTheirBoxesAt1280x720)
{
    const std::string reason = "kicked by the host for being away from the keyboard far too long";
    const std::string name(32, 'W');
    ASSERT_EQ(reason.size(), 64u);
    ScreenDriver d;
    d.width = 1280;
    d.height = 720;
    render::UiBoxRecord boxes;
    d.ctx.batch.record = &boxes;
    d.Idle(DrawTitle(d, {"203.0.113.77:27015", name.c_str(), reason.c_str()}));
    d.ctx.batch.record = nullptr;
    EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
    EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, 1280.0f, 720.0f));
    // The reason whole, in lines under the notice's heading, all inside the box above the panel.
    const uitest::SolidRect panel = d.Panel();
    const std::optional<uitest::TextRun> heading = d.Find("YOU HAVE BEEN KICKED");
    ASSERT_TRUE(heading);
    std::string said;
    for (const uitest::TextRun& run : d.Texts()) {
        if (run.y > heading->y && run.y < panel.y) said += (said.empty() ? "" : " ") + run.text;
    }
    EXPECT_EQ(said, reason);
    const std::optional<uitest::TextRun> shownName = d.Find(name);
    ASSERT_TRUE(shownName);
    EXPECT_GE(shownName->x, panel.x);
    EXPECT_LE(shownName->x + shownName->Width(), panel.x + panel.w);
}

TEST(TitleScreen, TitlePulsesBetweenPaleAndGreenAroundAFixedCentre)
{
    const struct {
        double time;  // sin(1.5 t) = -1 and 1
        int r, g, b;
        float scale;
    } cases[] = {{std::numbers::pi, 226, 232, 240, 5.0f}, {std::numbers::pi / 3.0, 130, 220, 158, 5.28f}};
    for (const auto& c : cases) {
        ScreenDriver d;
        d.Idle(DrawTitle(d, {nullptr, nullptr, nullptr, c.time}));
        const auto title = d.Find("ZELL WAR");
        ASSERT_TRUE(title);
        EXPECT_NEAR(static_cast<int>(title->colour & 0xff), c.r, 1);
        EXPECT_NEAR(static_cast<int>(title->colour >> 8 & 0xff), c.g, 1);
        EXPECT_NEAR(static_cast<int>(title->colour >> 16 & 0xff), c.b, 1);
        EXPECT_NEAR(title->scale, c.scale, 1e-4);
        // Text starts on whole pixels, so the centre holds to half a pixel.
        EXPECT_NEAR(title->y + 4.0f * title->scale, d.Panel().y + 60.0f, 0.5f);
    }
}

TEST(TitleScreen, EachButtonReturnsItsAction)
{
    const struct {
        const char* label;
        int32_t action;
    } cases[] = {
        {"JOIN SERVER", menu::kTitleJoinServer}, {"MULTIPLAYER", menu::kTitleMultiplayer},
        {"LOADOUT", menu::kTitleLoadout},        {"SHOP", menu::kTitleShop},
        {"SIGN OUT", menu::kTitleSignOut},       {"QUIT", menu::kTitleQuit},
    };
    for (const auto& c : cases) {
        ScreenDriver d;
        const auto draw = DrawTitle(d, {"10.0.0.7", "ada"});
        EXPECT_EQ(d.Idle(draw), menu::kTitleNothing);
        EXPECT_EQ(d.ClickText(c.label, draw), c.action) << c.label;
    }
    ScreenDriver signedOut;
    const auto draw = DrawTitle(signedOut, {});
    signedOut.Idle(draw);
    EXPECT_EQ(signedOut.ClickText("SHOP", draw), menu::kTitleNothing);
}

// With the demonstration vault on, SHOP opens it signed out, as often as the player comes back.
TEST(TitleScreen, TheDemonstrationVaultOpensFromShopWithoutAnAccount)
{
    ScreenDriver d;
    const auto draw = DrawTitle(d, {nullptr, "", nullptr, 0.0, true});
    for (int visit = 0; visit < 2; ++visit) {
        d.Idle(draw);
        EXPECT_TRUE(d.AllLabels("SHOP", true));
        EXPECT_EQ(d.ClickText("SHOP", draw), menu::kTitleShop) << visit;
    }
    EXPECT_FALSE(d.Has("SIGN OUT"));
}

}  // namespace titlescreentest
