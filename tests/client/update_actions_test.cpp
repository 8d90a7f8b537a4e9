// Where start-up goes with and without an account service, and how the update screen is left.
#include "client/update_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/client_startup.h"
#include "net/protocol.h"
#include "support/account_double/account_double.h"
#include "support/account_double/account_service.h"
#include "support/account_double/service_routes.h"
#include "ui/connection_status.h"
#include "ui/menu_palette.h"
#include "ui/screen_driver.h"

namespace updateactionstest {

// With only the account host and the loadout option set, ChooseFirstScreen picks the title for an
// empty host and the update screen for a named one, and the loadout option sends the player to the
// loadout even when a host is named.
TEST(UpdateActions, TheUpdateScreenComesFirstOnlyWithAnAccountService)
{
    // An empty host stands for no account service, loadout is the option under test, and screen is
    // the join.screen the case must end on.
    const struct {
        const char* host;
        bool loadout;
        Screen screen;
    } cases[] = {
        {"", false, Screen::Title},
        {"accounts.example", false, Screen::Update},
        {"accounts.example", true, Screen::Loadout},  // an option that leads elsewhere wins
    };
    for (const auto& c : cases) {
        // A fresh app for each case, so no screen chosen by an earlier case carries over.
        const auto app = std::make_unique<ClientApp>();
        Options options;
        options.loadout = c.loadout;
        Config config;
        config.accountHost = c.host;
        // The screen is only checked once the choice reports success.
        ASSERT_TRUE(ChooseFirstScreen(*app, options, config));
        EXPECT_EQ(app->join.screen, c.screen) << c.host << c.loadout;
    }
}

// With no account host set, neither the start-up check nor the "try again" action may start a
// check.
TEST(UpdateActions, WithoutAnAccountServiceNoCheckStarts)
{
    const auto app = std::make_unique<ClientApp>();
    StartUpdateCheck(*app);
    // Passing the Failed state stands for pressing "try again" on a failed check; without a
    // service even that must leave the updater Idle.
    RunUpdaterPrimary(*app, net::Updater::State::Failed);  // "try again"
    EXPECT_EQ(app->updater.GetStatus().state, net::Updater::State::Idle);
    // A joinable thread would mean a background check had been spawned.
    EXPECT_FALSE(app->updater.thread.joinable());
}

// With no update service there is nobody to ask: a newer server says nothing about asking.
TEST(UpdateActions, WithoutAnUpdateServiceANewerServerAsksNothingAndSaysNothing)
{
    const auto app = std::make_unique<ClientApp>();
    // One build past this client's is what marks the server as newer.
    app->session.serverBuild = net::kBuildNumber + 1;
    testing::internal::CaptureStdout();
    // One call a second from 100 up to just under 100 plus three ask intervals, so any timed
    // re-ask would have come due at least twice; none may print or start the updater.
    for (double now = 100.0; now < 100.0 + 3.0 * kServerUpdateAskSeconds; now += 1.0) {
        CheckForNewerServerBuild(*app, now);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(app->updater.GetStatus().state, net::Updater::State::Idle);
    EXPECT_FALSE(app->updater.thread.joinable());
}

// The connection screen under a newer server's build: with no update service it does not promise
// that the game can fetch the build, and says where to get it.
TEST(UpdateActions, WithoutAnUpdateServiceTheConnectionScreenSaysWhereToGetTheBuild)
{
    const uint32_t newer = net::kBuildNumber + 1;
    const std::string named = "build " + std::to_string(newer);
    // The empty host has no update service; the named host stands for one whose updater is set to
    // Available by hand below.
    for (const char* host : {"", "accounts.example"}) {
        SCOPED_TRACE(host);
        const auto app = std::make_unique<ClientApp>();
        app->accountHost = host;
        app->session.serverBuild = newer;
        // Only with a host is the updater primed, so the empty-host case depends wholly on what
        // ShownUpdaterStatus derives for a missing service.
        if (*host != '\0') {
            app->updater.state = net::Updater::State::Available;
            app->updater.message = "A newer build is available.";
        }
        uitest::ScreenDriver d;
        const net::Updater::Status shown = ShownUpdaterStatus(*app);
        d.Idle([&] {
            // The protocol version and the build are both one past this client's, so the screen
            // must say UPDATE REQUIRED in both cases.
            return menu::DrawConnectionStatus(d.ctx, "10.0.0.7:27015", 0.1f, 2, net::kProtocolVersion + 1, newer, true,
                                              shown);
        });
        // The grey runs are joined with spaces, so a sentence wrapped over several runs can still
        // be matched as one substring.
        std::string said;
        for (const uitest::TextRun& run : d.Texts()) {
            if (run.colour == menu::kGrey) said += run.text + " ";
        }
        EXPECT_TRUE(d.Has("UPDATE REQUIRED")) << said;
        if (*host == '\0') {
            EXPECT_THAT(said, testing::HasSubstr("no update service")) << said;
            EXPECT_THAT(said, testing::HasSubstr(named + " where you got the game")) << said;
            // Without a service the screen must not offer to fetch the build, nor show an INSTALL
            // UPDATE button.
            EXPECT_THAT(said, testing::Not(testing::HasSubstr("fetch"))) << said;
            EXPECT_FALSE(d.Has("INSTALL UPDATE"));
        } else {
            EXPECT_THAT(said, testing::HasSubstr("A newer build is available.")) << said;
            EXPECT_TRUE(d.Has("INSTALL UPDATE"));
        }
    }
}

TEST(UpdateActions, NothingNewerLeavesTheUpdateScreen)
{
    for (const char* host : {"", "accounts.example"}) {
        const auto app = std::make_unique<ClientApp>();
        app->accountHost = host;
        // The account is enabled exactly when a host is named.
        app->account.enabled = *host != '\0';
        app->join.screen = Screen::Update;
        app->updater.state = net::Updater::State::UpToDate;
        RunUpdateScreen(*app);
        // With nothing newer the update screen hands over to sign-in when there is an account
        // service and to the title when there is none, and the loop is not left marked as needing
        // an update.
        EXPECT_EQ(app->join.screen, *host ? Screen::SignIn : Screen::Title) << host;
        EXPECT_FALSE(app->loop.updateRequired);
    }
}

// A start after an installer's work: its sentence is said on the first screen, the update screen
// that an update still needed keeps the player on, and is drawn whole, in the notice's box.
TEST(UpdateActions, WhatTheStartHadToSayIsShownOnTheUpdateScreen)
{
    // Each case is an environment variable set for a start after an installer's work, the path it
    // names, and the whole sentence the update screen must show for it.
    const struct {
        const char* variable;
        const char* value;
        const char* sentence;
    } cases[] = {
        {"ZELLWAR_INSTALL_MENDED", "/home/player/games/Zell War",
         "An installer stopped before it finished an update; the game mended /home/player/games/Zell War and started "
         "from there."},
        {"ZELLWAR_PUT_BACK_FROM", "/home/player/games/Zell War.previous",
         "The game was started from /home/player/games/Zell War.previous, the old build an installer had left aside; "
         "it was put back at /home/player/games/Zell War and started from there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const auto app = std::make_unique<ClientApp>();
        // The variable is overwritten if already set; TakeStartNotice reads it into the session's
        // title notice.
        setenv(c.variable, c.value, 1);
        app->session.titleNotice = TakeStartNotice();
        // The variable is consumed: after TakeStartNotice it is gone from the environment, so the
        // next case starts without it.
        EXPECT_EQ(std::getenv(c.variable), nullptr);
        app->accountHost = "accounts.example";
        app->account.enabled = true;
        app->join.screen = Screen::Update;
        // A newer build on offer with an account service keeps RunUpdateScreen on the update
        // screen, which is where the notice must appear.
        app->updater.state = net::Updater::State::Available;
        app->updater.latestBuild = net::kBuildNumber + 1;
        app->updater.message = "A newer build is available.";

        // One frame is drawn directly through the app's UI at 1280 by 720, using the
        // ScreenDriver's Away input.
        app->ui.BeginFrame(1280, 720, uitest::ScreenDriver::Away());
        RunUpdateScreen(*app);
        // The text runs are read back from the batch's vertices before the vertices and commands
        // are cleared and the frame ends.
        const std::vector<uitest::TextRun> texts = uitest::ReadTexts(app->ui.batch.uiVertices);
        app->ui.batch.uiVertices.clear();
        app->ui.batch.commands.clear();
        app->ui.EndFrame();

        std::string said;
        bool required = false;
        bool download = false;
        for (const uitest::TextRun& run : texts) {
            required = required || run.text == "UPDATE REQUIRED";
            download = download || run.text == "DOWNLOAD UPDATE";
            // The notice is the white text at scale 1.5, joined across wrapped runs; it must equal
            // the whole sentence, and every run must sit inside the 1280-wide window.
            if (run.colour == menu::kWhite && run.scale == 1.5f) said += (said.empty() ? "" : " ") + run.text;
            EXPECT_GE(run.x, 0.0f) << run.text;
            EXPECT_LE(run.x + run.Width(), 1280.0f) << run.text;
        }
        EXPECT_TRUE(required);
        EXPECT_TRUE(download);
        EXPECT_EQ(said, c.sentence);
        EXPECT_EQ(app->join.screen, Screen::Update);
    }
}

// The updater's state once no check or download runs; false after a minute.
bool Settled(net::Updater& updater, net::Updater::Status& status)
{
    // The deadline is on the steady clock, so a change of wall-clock time cannot end the wait
    // early or stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        status = updater.GetStatus();
        // Both must hold: a state other than Checking, and the updater no longer busy.
        if (status.state != net::Updater::State::Checking && !updater.busy) return true;
        // Polls every 5 ms; status keeps the last read even when the wait times out.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The servers were updated while the game stayed open: the start-up check had found nothing
// newer, and joining a server on the newer build asks the update service again and offers it.
TEST(UpdateActions, ANewerServerAfterTheStartUpCheckOffersTheUpdate)
{
    // A local account double serves the service's routes, so the update checks go over the network
    // to a server run by the test itself.
    testsupport::AccountService service;
    testsupport::AccountDouble updates;
    testsupport::AddServiceRoutes(updates, service);
    ASSERT_TRUE(updates.Start());
    // The service first names this client's own build, so the start-up check must find nothing
    // newer.
    service.PublishBuild(net::kBuildNumber, "Zell-War.zip", 1000);
    const auto app = std::make_unique<ClientApp>();
    // The app reaches the double by its loopback address, its port and its pin.
    app->accountHost = "127.0.0.1";
    app->accountPort = updates.Port();
    app->accountKey = updates.Pin();
    StartUpdateCheck(*app);
    net::Updater::Status status;
    ASSERT_TRUE(Settled(app->updater, status));
    ASSERT_EQ(status.state, net::Updater::State::UpToDate);

    // Publishing the newer build now stands for servers that were updated while the game stayed
    // open.
    service.PublishBuild(net::kBuildNumber + 1, "Zell-War.zip", 1000);
    app->session.serverBuild = net::kBuildNumber + 1;
    double now = 100.0;
    CheckForNewerServerBuild(*app, now);
    ASSERT_TRUE(Settled(app->updater, status));
    EXPECT_EQ(status.state, net::Updater::State::Available);
    EXPECT_EQ(status.latestBuild, net::kBuildNumber + 1);
    EXPECT_EQ(status.message, "A newer build is available.");

    // Once it is offered, the next frames leave it be.
    const size_t asked = updates.RequestCount();
    // Jumping two ask intervals ahead would be past any pause, so a missing request here shows
    // that the standing offer, not the timer, holds the updater back.
    now += 2.0 * kServerUpdateAskSeconds;
    CheckForNewerServerBuild(*app, now);
    ASSERT_TRUE(Settled(app->updater, status));
    EXPECT_EQ(updates.RequestCount(), asked);
    EXPECT_EQ(status.state, net::Updater::State::Available);
}

// A service that still names this build while the server is newer is asked again only after a
// pause, not every frame.
TEST(UpdateActions, AServiceBehindTheServerIsAskedAgainOnlyAfterAPause)
{
    testsupport::AccountService service;
    testsupport::AccountDouble updates;
    testsupport::AddServiceRoutes(updates, service);
    ASSERT_TRUE(updates.Start());
    // The service names only this client's build while the server reports one newer.
    service.PublishBuild(net::kBuildNumber, "Zell-War.zip", 1000);
    const auto app = std::make_unique<ClientApp>();
    app->accountHost = "127.0.0.1";
    app->accountPort = updates.Port();
    app->accountKey = updates.Pin();
    app->session.serverBuild = net::kBuildNumber + 1;
    double now = 100.0;
    net::Updater::Status status;
    // The first ask happens at once and finds nothing newer, after exactly one request.
    CheckForNewerServerBuild(*app, now);
    ASSERT_TRUE(Settled(app->updater, status));
    ASSERT_EQ(status.state, net::Updater::State::UpToDate);
    ASSERT_EQ(updates.RequestCount(), 1u);

    // With the interval written K, the first ask was at 100; at 100 + K - 1 no new request is
    // sent, and at exactly 100 + K one is, so the pause counts from the last ask and ends at the
    // full interval.
    now += kServerUpdateAskSeconds - 1.0;
    CheckForNewerServerBuild(*app, now);
    ASSERT_TRUE(Settled(app->updater, status));
    EXPECT_EQ(updates.RequestCount(), 1u);
    now += 1.0;
    CheckForNewerServerBuild(*app, now);
    ASSERT_TRUE(Settled(app->updater, status));
    EXPECT_EQ(updates.RequestCount(), 2u);
}

}  // namespace updateactionstest
