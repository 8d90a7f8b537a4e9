// The multiplayer screen: which screen it shows for the connection's state and place, and the
// newer-build notice.
#include <gtest/gtest.h>

#include "lobby_fixtures.h"
#include "screen_driver.h"
#include "ui/multiplayer_screen.h"

namespace multiplayerscreentest {

using uitest::ScreenDriver;

// Returns a draw callable that captures the driver and session by reference, so both must outlive
// it. It passes a fixed address and an idle updater status.
auto DrawMultiplayer(ScreenDriver& d, GameSession& session, bool updateService = true)
{
    return [&d, &session, updateService] {
        // A single default status, shared by every call of every callable.
        static const net::Updater::Status idle;
        return menu::DrawMultiplayerScreen(d.ctx, session, "10.0.0.7", false, updateService, idle, {}, {});
    };
}

TEST(MultiplayerScreen, ShowsTheScreenOfTheConnectionAndPlace)
{
    enum class Shown { Status, Browser, Lobby, Nothing };
    // While not Connected, or without the lobby view, the status screen shows. Once both hold, the
    // lobby place picks the room browser, the room lobby or, in a match, no screen at all.
    const struct {
        GameSession::State state;
        bool lobbyView;
        net::LobbyPlace place;
        Shown shown;
    } cases[] = {
        {GameSession::State::Idle, false, net::LobbyPlace::NoRoom, Shown::Status},
        {GameSession::State::Connecting, false, net::LobbyPlace::NoRoom, Shown::Status},
        {GameSession::State::Connected, false, net::LobbyPlace::NoRoom, Shown::Status},
        {GameSession::State::Connected, true, net::LobbyPlace::NoRoom, Shown::Browser},
        {GameSession::State::Connected, true, net::LobbyPlace::RoomLobby, Shown::Lobby},
        {GameSession::State::Connected, true, net::LobbyPlace::Match, Shown::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shown));
        GameSession session;
        // The session is put in room 1 with one member first, so the RoomLobby case has a room to
        // show. Each case then overwrites the state, the view and the place.
        lobbytest::PutInRoom(session, 1, {lobbytest::Member(1, 0)});
        session.state = c.state;
        session.hasLobbyView = c.lobbyView;
        session.lobby.place = c.place;
        ScreenDriver d;
        const auto draw = DrawMultiplayer(d, session);
        EXPECT_EQ(d.Idle(draw), 0);
        EXPECT_EQ(d.Has("CONNECTING"), c.shown == Shown::Status);
        EXPECT_EQ(d.Has("ROOMS"), c.shown == Shown::Browser);
        EXPECT_EQ(d.Has("FRIDAY NIGHT"), c.shown == Shown::Lobby);
        // In a match the multiplayer screen draws no text.
        EXPECT_EQ(d.Texts().empty(), c.shown == Shown::Nothing);
        // Only the status screen and the browser offer MAIN MENU. Clicking it makes the draw
        // return 1, where the idle frame above returned 0.
        if (c.shown == Shown::Status || c.shown == Shown::Browser) {
            EXPECT_EQ(d.ClickText("MAIN MENU", draw), 1);
        }
    }
}

// Restarting updates the game only where an update service can fetch the build.
TEST(MultiplayerScreen, NewerBuildNoticeFromBuild87)
{
    // From build 87 the notice appears; builds 0 and 86 give none. Whether an update service
    // exists chooses between restarting and getting the build elsewhere.
    const struct {
        uint32_t build;
        bool updateService;
        const char* notice;  // null: none
    } cases[] = {
        {0, true, nullptr},
        {86, true, nullptr},
        {87, true, "a newer build is out (87, you have 86) -- restart to update"},
        {87, false, "a newer build is out (87, you have 86) -- get it where you got the game"},
    };
    for (const auto& c : cases) {
        GameSession session;
        lobbytest::PutInLobby(session, {});
        session.serverBuild = c.build;
        ScreenDriver d;
        d.Idle(DrawMultiplayer(d, session, c.updateService));
        // Only the expected text is looked up; cases without a notice leave this empty.
        const auto notice = c.notice != nullptr ? d.Find(c.notice) : std::nullopt;
        EXPECT_EQ(notice.has_value(), c.notice != nullptr) << c.build << " " << c.updateService;
        if (notice) {
            // The notice is centred at x 800 and placed 16 pixels from the top.
            EXPECT_NEAR(notice->x + notice->Width() / 2.0f, 800.0f, 0.5f);
            EXPECT_FLOAT_EQ(notice->y, 16.0f);
        }
    }
}

}  // namespace multiplayerscreentest
