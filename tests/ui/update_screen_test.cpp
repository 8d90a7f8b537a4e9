// The start-up update screen: title, button and progress by updater state, and what each button
// returns.
#include <string>

#include <gtest/gtest.h>

#include "screen_driver.h"
#include "ui/menu_palette.h"
#include "ui/update_screen.h"

namespace updatescreentest {

using State = net::Updater::State;
using uitest::ScreenDriver;

// Sizes are in binary megabytes, so 5 * kMegabyte done of 10 * kMegabyte total is expected to read
// "5 of 10 MB".
constexpr uint64_t kMegabyte = 1048576;

// Every status built here reports latest build 87, which is why each title case also expects the
// line "build 87 is out, you have 86"; the message and byte counts default to empty and zero.
net::Updater::Status Status(State state, const char* message = "", uint64_t done = 0, uint64_t total = 0)
{
    net::Updater::Status status;
    status.state = state;
    status.latestBuild = 87;
    status.bytesDone = done;
    status.bytesTotal = total;
    status.message = message;
    return status;
}

TEST(UpdateScreen, TitleAndButtonFollowTheState)
{
    // Each row pairs an updater state and the required flag with the title, button label and
    // enabled flag the screen should show. Only the failed, not-required row expects PLAY ANYWAY.
    const struct {
        State state;
        bool required;
        const char* title;
        const char* button;  // null: none
        bool buttonEnabled;
        bool playAnyway;
    } cases[] = {
        {State::Idle, false, "CHECKING FOR UPDATES", "CHECKING...", false, false},
        {State::Checking, true, "UPDATE REQUIRED", "CHECKING...", false, false},
        {State::UpToDate, false, "CHECKING FOR UPDATES", nullptr, false, false},
        {State::Available, true, "UPDATE REQUIRED", "DOWNLOAD UPDATE", true, false},
        {State::Downloading, true, "UPDATING", "STOP", true, false},
        {State::Verifying, true, "UPDATING", "CHECKING THE FILE...", false, false},
        {State::Ready, true, "READY TO INSTALL", "RESTART AND INSTALL", true, false},
        {State::Failed, true, "UPDATE FAILED", "TRY AGAIN", true, false},
        {State::Failed, false, "CANNOT CHECK", "TRY AGAIN", true, true},
    };
    // A fresh driver per case keeps one case's widget state from leaking into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ScreenDriver d;
        const net::Updater::Status status = Status(c.state);
        // The lambda captures status by reference, so status must stay alive for as long as the
        // driver may call it.
        d.Idle([&] { return menu::DrawUpdateScreen(d.ctx, status, c.required); });
        const auto title = d.Find(c.title);
        ASSERT_TRUE(title);
        // Only failed states have a red title, and every other state a white one. ShowsAs also
        // accepts that colour shifted towards a label text.
        EXPECT_TRUE(uitest::ShowsAs(title->colour, c.state == State::Failed ? menu::kRed : menu::kWhite));
        if (c.button != nullptr) {
            // A null button means the state shows no state button, so only QUIT is checked.
            EXPECT_TRUE(d.AllLabels(c.button, c.buttonEnabled));
        }
        EXPECT_EQ(d.Has("PLAY ANYWAY"), c.playAnyway);
        EXPECT_TRUE(d.AllLabels("QUIT", true));
        EXPECT_TRUE(d.Has("build 87 is out, you have 86"));
    }
}

TEST(UpdateScreen, AnUpdateThatCouldNotBeInstalledIsSaidInOneRedLine)
{
    const std::string why = "The update could not be installed: Could not move the old build aside.";
    for (const bool failed : {false, true}) {
        ScreenDriver d;
        net::Updater::Status status = Status(State::Available, "A newer build is available.");
        // An empty installFailure must draw no red line at all.
        status.installFailure = failed ? why : std::string();
        d.Idle([&] { return menu::DrawUpdateScreen(d.ctx, status, true); });
        const auto line = d.Find(why.c_str());
        // This is a fatal assert, so line is dereferenced below only when it was found.
        ASSERT_EQ(bool(line), failed);
        if (failed) {
            // On failure the drawn colour is printed in hex for comparison with kRed.
            EXPECT_TRUE(uitest::ShowsAs(line->colour, menu::kRed)) << std::hex << line->colour;
        }
        // The failure line adds to the screen and leaves the download button enabled.
        EXPECT_TRUE(d.AllLabels("DOWNLOAD UPDATE", true));
    }
}

TEST(UpdateScreen, ALongInstallFailureIsWrappedWithinTheWindow)
{
    // A reason that names a file deep in the installation is wider than a 1280-pixel window.
    const std::string why =
        "The update could not be installed: Permission was denied on "
        "/home/player/games/Zell-War/assets/models/characters/armour_four_heavy_plates_variant.glb.";
    ScreenDriver d;
    // The path in why is wider than 1280, so the text must wrap to stay inside the window.
    d.width = 1280;
    d.height = 720;
    net::Updater::Status status = Status(State::Failed, "Could not reach the update server.");
    status.installFailure = why;
    d.Idle([&] { return menu::DrawUpdateScreen(d.ctx, status, false); });
    std::string joined;
    float lastY = -1.0f;
    for (const uitest::TextRun& run : d.Texts()) {
        // Only red runs near the top are the failure text. Skipping by y keeps the red panel title
        // out of joined.
        if (!uitest::ShowsAs(run.colour, menu::kRed) || run.y > 150.0f) {
            continue;  // the panel's own title is red too, further down
        }
        EXPECT_GE(run.x, 0.0f) << run.text;
        EXPECT_LE(run.x + run.Width(), 1280.0f) << run.text;
        // lastY starts at -1, so a first line at y 0 still passes. Each later line must sit
        // strictly below the one before.
        EXPECT_GT(run.y, lastY) << "one line under the other";
        lastY = run.y;
        // Rejoining with single spaces must rebuild why exactly, so wrapping may break only at
        // spaces and must drop no text.
        joined += (joined.empty() ? "" : " ") + run.text;
    }
    EXPECT_EQ(joined, why);
    EXPECT_TRUE(d.AllLabels("TRY AGAIN", true));
}

TEST(UpdateScreen, UpToDateShowsOnlyQuit)
{
    ScreenDriver d;
    const net::Updater::Status status = Status(State::UpToDate, "You have the latest build.");
    d.Idle([&] { return menu::DrawUpdateScreen(d.ctx, status, false); });
    // Every button of this screen is 240 wide.
    size_t buttons = 0;
    for (const uitest::SolidRect& rect : d.Rects()) {
        // A solid rect 240 wide and at least 40 tall counts as a button, so a count of one means
        // QUIT is the only button.
        buttons += rect.w == 240.0f && rect.h >= 40.0f ? 1 : 0;
    }
    EXPECT_EQ(buttons, 1u);
    EXPECT_TRUE(d.Has("QUIT"));
}

// The green bar's width over its 400-pixel track.
float BarFill(const ScreenDriver& d)
{
    const auto rects = d.Rects();
    for (size_t i = 0; i + 1 < rects.size(); ++i) {
        // This relies on the green fill being queued right after its 400-wide track, so the pair
        // is adjacent in the rect list.
        if (rects[i].colour == menu::kBarTrack && rects[i].w == 400.0f && rects[i + 1].colour == menu::kGreen) {
            return rects[i + 1].w;
        }
    }
    // The failure is non-fatal, and -1 also makes the caller's float comparison fail.
    ADD_FAILURE() << "no progress bar";
    return -1.0f;
}

TEST(UpdateScreen, ProgressShowsSizesAndABarOnceTheTotalIsKnown)
{
    const struct {
        State state;
        uint64_t done, total;
        const char* line;
        float fill;
    } cases[] = {
        {State::Downloading, 3 * kMegabyte, 0, "Downloading...", 0.0f},
        {State::Downloading, 5 * kMegabyte, 10 * kMegabyte, "5 of 10 MB", 200.0f},
        {State::Downloading, 12 * kMegabyte, 10 * kMegabyte, "12 of 10 MB", 400.0f},
        {State::Verifying, 0, 0, "Checking the download...", 400.0f},
    };
    // The fills trace the bar: an unknown total (0) gives 0, 5 of 10 MB gives 400 * 0.5 = 200, 12
    // of 10 MB is capped at the full 400, and verifying shows a full bar.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScreenDriver d;
        const char* message = c.state == State::Verifying ? "Checking the download..." : "Downloading...";
        const net::Updater::Status status = Status(c.state, message, c.done, c.total);
        d.Idle([&] { return menu::DrawUpdateScreen(d.ctx, status, true); });
        EXPECT_TRUE(d.Has(c.line));
        EXPECT_FLOAT_EQ(BarFill(d), c.fill);
    }

    ScreenDriver empty;
    const net::Updater::Status asking = Status(State::Checking);
    // Checking has no progress to show, so only the waiting line is checked and no bar is looked
    // for.
    empty.Idle([&] { return menu::DrawUpdateScreen(empty.ctx, asking, true); });
    EXPECT_TRUE(empty.Has("asking the server what it has..."));
}

TEST(UpdateScreen, ButtonsReturnTheirActions)
{
    const struct {
        State state;
        bool required;
        const char* label;
        int32_t action;
    } cases[] = {
        {State::Available, true, "DOWNLOAD UPDATE", menu::kUpdatePrimary},
        {State::Downloading, true, "STOP", menu::kUpdateStop},
        {State::Ready, true, "RESTART AND INSTALL", menu::kUpdatePrimary},
        {State::Failed, true, "TRY AGAIN", menu::kUpdatePrimary},
        {State::Failed, false, "PLAY ANYWAY", menu::kUpdatePlayAnyway},
        {State::Failed, false, "QUIT", menu::kUpdateQuit},
        {State::Checking, true, "CHECKING...", menu::kUpdateNothing},
    };
    for (const auto& c : cases) {
        ScreenDriver d;
        const net::Updater::Status status = Status(c.state);
        const auto draw = [&] { return menu::DrawUpdateScreen(d.ctx, status, c.required); };
        // Drawing without a click must return no action, even when the screen shows buttons.
        EXPECT_EQ(d.Idle(draw), menu::kUpdateNothing);
        // Clicking the disabled CHECKING... label must still return kUpdateNothing.
        EXPECT_EQ(d.ClickText(c.label, draw), c.action) << c.label;
    }
}

}  // namespace updatescreentest
