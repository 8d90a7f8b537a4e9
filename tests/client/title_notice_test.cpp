// What the title says after the server went away: the lost connection as a line on the screen,
// until the player's next action on the title.
#include <optional>

#include <gtest/gtest.h>

#include "client/game_session.h"
#include "client/title_notice.h"
#include "session_test_server.h"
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

}  // namespace titlenoticetest
