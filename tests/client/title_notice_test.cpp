// What the title says after the server went away: the lost connection as a line on the screen,
// until the player's next action on the title.
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "client/game_session.h"
#include "client/joining.h"
#include "net/chat_messages.h"
#include "client/title_notice.h"
#include "online/account_client.h"
#include "session_test_server.h"
#include "support/net/gated_resolver.h"
#include "support/ui_box_checks.h"
#include "ui/menu_palette.h"
#include "ui/screen_driver.h"

namespace titlenoticetest {

TEST(TitleNotice, AServerThatStopsAnsweringIsSaidOnTheTitleUntilTheNextAction)
{
    sessiontest::StandInServer server;
    GameSession session;
    sessiontest::ConnectAs(server, session, 2, 50.0);
    EXPECT_EQ(TitleNotice(session), nullptr);

    // Nothing more from the server: the session gives it up after its time-out.
    testing::internal::CaptureStderr();
    session.PollNetwork(61.0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[client] lost connection to the server\n");
    ASSERT_STREQ(TitleNotice(session), "lost connection to the server");

    // Drawn on the screen, centred near its foot, frame after frame.
    uitest::ScreenDriver d;
    for (int frame = 0; frame < 3; ++frame) {
        d.Idle([&] { DrawTitleNotice(d.ctx, TitleNotice(session)); });
        const std::optional<uitest::TextRun> line = d.Find("lost connection to the server");
        ASSERT_TRUE(line.has_value()) << frame;
        EXPECT_FLOAT_EQ(line->x + line->Width() / 2.0f, static_cast<float>(d.width) / 2.0f);
        EXPECT_GT(line->y, static_cast<float>(d.height) / 2.0f);
    }

    // The next action on the title puts it away, with a kick's notice.
    session.kicked = true;
    session.kickReason = "too rude";
    DismissTitleNotices(session);
    EXPECT_EQ(TitleNotice(session), nullptr);
    EXPECT_FALSE(session.kicked);
    EXPECT_TRUE(session.kickReason.empty());
    d.Idle([&] { DrawTitleNotice(d.ctx, TitleNotice(session)); });
    EXPECT_TRUE(d.Texts().empty());
}

// A server that shuts down tells every player so: the title says it closed, in the server's words,
// and does not call the player kicked. A kick stays a kick, even in the words of a shutdown.
TEST(TitleNotice, AServerThatClosesIsNotAKick)
{
    struct Case {
        bool shutdown;
        const char* reason;
        bool kicked;
        const char* notice;
    };
    const Case cases[] = {
        {true, net::kShutdownReason, false, "the server closed: the server is shutting down"},
        {true, "back after the update", false, "the server closed: back after the update"},
        {false, "too rude", true, nullptr},
        {false, net::kShutdownReason, true, nullptr},
    };
    for (const Case& c : cases) {
        sessiontest::StandInServer server;
        GameSession session;
        sessiontest::ConnectAs(server, session, 2, 50.0);
        net::KickedMessage message;
        message.shutdown = c.shutdown;
        message.reason = c.reason;
        server.SendTo(session, message);
        for (int poll = 0; poll < 2000 && session.state != GameSession::State::Idle; ++poll) {
            session.PollNetwork(50.0, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(session.state, GameSession::State::Idle) << c.reason;
        EXPECT_EQ(session.kicked, c.kicked) << c.reason;
        EXPECT_EQ(session.serverShutDown, !c.kicked) << c.reason;
        EXPECT_EQ(session.kicked ? session.kickReason : session.shutdownReason, c.reason);
        if (c.notice == nullptr) {
            EXPECT_EQ(TitleNotice(session), nullptr) << c.reason;
        } else {
            ASSERT_NE(TitleNotice(session), nullptr) << c.reason;
            EXPECT_STREQ(TitleNotice(session), c.notice);
        }
        DismissTitleNotices(session);
        EXPECT_EQ(TitleNotice(session), nullptr);
    }
}

// A server address that cannot be used is said on the title, not only on standard error.
TEST(TitleNotice, AnAddressThatCannotBeReachedIsSaidOnTheTitle)
{
    struct Case {
        std::string address;
        std::string notice;
    };
    const std::string longName = std::string(120, 'n') + ".test";
    const Case cases[] = {
        {"nowhere.test", "cannot find the server 'nowhere.test'"},
        {longName, "cannot find the server '" + longName + "'"},
        {"127.0.0.1:70000", "'127.0.0.1:70000': the port must be a number from 1 to 65535"},
        {"127.0.0.1:0", "'127.0.0.1:0': the port must be a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        JoinState join;
        // The test's own name service, which knows none of these names.
        testsupport::GatedResolver names;
        names.OpenAndWaitForAnswers(0);
        join.resolver = names.Resolver();
        GameSession session;
        join.typedAddress = c.address;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (LookupOutcome outcome = JoinServer(join, session, tune::Tuning{}); outcome == LookupOutcome::Waiting;
             outcome = FinishServerLookup(join, session, tune::Tuning{})) {
            std::this_thread::yield();
        }
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(join.screen, Screen::Title) << c.address;
        ASSERT_NE(TitleNotice(session), nullptr) << c.address;
        EXPECT_EQ(std::string(TitleNotice(session)).rfind(c.notice, 0), 0u) << TitleNotice(session);
        EXPECT_NE(err.find(c.notice), std::string::npos) << err;

        // Drawn whole inside a small window, however long the name.
        uitest::ScreenDriver d;
        d.Idle([&] { DrawTitleNotice(d.ctx, TitleNotice(session)); });
        ASSERT_FALSE(d.Texts().empty());
        for (const uitest::TextRun& run : d.Texts()) {
            EXPECT_GE(run.x, 0.0f);
            EXPECT_LE(run.x + run.Width(), static_cast<float>(d.width));
        }
    }
}

// MULTIPLAYER when the in-process server cannot start (here its character rig is missing): the title
// says so, not only standard error, and the player stays there.
TEST(TitleNotice, AServerOnThisMachineThatCannotStartIsSaidOnTheTitle)
{
    tune::Tuning tuning;
    tuning.network.port = 0;  // any free port: nothing else holds it, so this is not a taken port
    tuning.armors[0].model = "models/characters/no_such_rig.glb";
    JoinState join;
    GameSession session;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    HostAndJoinLocal(join, session, tuning);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(join.localServerRunning);
    EXPECT_EQ(join.screen, Screen::Title);
    EXPECT_NE(err.find("[client] the local server could not start"), std::string::npos) << err;
    ASSERT_NE(TitleNotice(session), nullptr);
    EXPECT_STREQ(TitleNotice(session), kLocalServerFailedNotice);

    uitest::ScreenDriver d;
    d.Idle([&] { DrawTitleNotice(d.ctx, TitleNotice(session)); });
    EXPECT_TRUE(d.Has(kLocalServerFailedNotice));
    DismissTitleNotices(session);
    EXPECT_EQ(TitleNotice(session), nullptr);
}

// The painted title has no panel for a kick's box: it tells a kicked player why near the window's
// foot, as the classic title does over its panel, and above the account's notice when there is one.
TEST(TitleNotice, ThePaintedTitleSaysWhyThePlayerWasKicked)
{
    const std::string reason = "kicked by the host for being away from the keyboard far too long";
    for (const bool accountNotice : {false, true}) {
        SCOPED_TRACE(accountNotice ? "with the account's notice" : "alone");
        GameSession session;
        session.kicked = true;
        session.kickReason = reason;
        net::AccountClient account;
        if (accountNotice) {
            account.state = net::AccountClient::SignedIn;
            account.sessionNotSaved = true;
            account.message = net::SessionNotSavedMessage(
                "/home/player/.local/share/ZellWar is a link, which could take the sign-in elsewhere");
        }
        uitest::ScreenDriver d;
        d.width = 1280;
        d.height = 720;
        render::UiBoxRecord boxes;
        d.ctx.batch.record = &boxes;
        d.Idle([&] { DrawPaintedTitleNotices(d.ctx, session, account); });
        d.ctx.batch.record = nullptr;
        const std::optional<uitest::TextRun> heading = d.Find("YOU HAVE BEEN KICKED");
        ASSERT_TRUE(heading.has_value());
        EXPECT_GT(heading->y, 720.0f / 2.0f) << "near the foot, clear of the painted menu's title";
        std::string said;
        for (const uitest::TextRun& run : d.Texts()) {
            if (run.colour == menu::kWhite && run.y > heading->y && run.y < heading->y + 60.0f) {
                said += (said.empty() ? "" : " ") + run.text;
            }
        }
        EXPECT_EQ(said, reason);
        bool accountSaid = false;
        for (const uitest::TextRun& run : d.Texts()) accountSaid = accountSaid || run.text.rfind("Signed in, but", 0) == 0;
        EXPECT_EQ(accountSaid, accountNotice);
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, 1280.0f, 720.0f));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));

        // Put away with the rest by the next action on the title.
        DismissTitleNotices(session);
        d.Idle([&] { DrawPaintedTitleNotices(d.ctx, session, account); });
        EXPECT_FALSE(d.Has("YOU HAVE BEEN KICKED"));
    }
}

}  // namespace titlenoticetest
