#include "ui/multiplayer_screen.h"

#include <cstdio>
#include <string>

#include "client/game_session.h"
#include "net/protocol.h"
#include "ui/connection_status.h"
#include "ui/menu_palette.h"
#include "ui/room_browser.h"
#include "ui/room_lobby.h"
#include "ui/ui_context.h"

namespace menu {

int32_t DrawMultiplayerScreen(ui::Context& ctx, GameSession& session, const char* serverText, bool hostingHere,
                              bool updateService, const net::Updater::Status& updaterStatus,
                              std::span<const SheetIcon> portraits, std::span<const SheetIcon> mapPreviews)
{
    ctx.DimScreen();

    if (session.IsConnected() && session.hasLobbyView) {
        int32_t result = 0;
        switch (session.lobby.place) {
        case net::LobbyPlace::NoRoom: result = DrawRoomBrowser(ctx, session, hostingHere) ? 1 : 0; break;
        case net::LobbyPlace::RoomLobby: DrawRoomLobby(ctx, session, portraits, mapPreviews); break;
        default: break;
        }
        // Over the screen below it, which in a short window reaches the top: the one line that tells
        // the player to update stays in sight.
        if (session.serverBuild > net::kBuildNumber) {
            char notice[112];
            // Restarting updates only where there is an update service to fetch the build from.
            std::snprintf(notice, sizeof notice, "a newer build is out (%u, you have %u) -- %s", session.serverBuild,
                          net::kBuildNumber, updateService ? "restart to update" : "get it where you got the game");
            ctx.LabelCentered(static_cast<float>(ctx.batch.width) / 2.0f, 16.0f, notice, 1.25f, kAmber);
        }
        return result;
    }

    const std::string answeredFrom =
        session.answerFromElsewhere.ip != 0 ? net::FormatAddress(session.answerFromElsewhere) : std::string();
    return DrawConnectionStatus(ctx, serverText, static_cast<float>(session.connectingSeconds),
                                static_cast<int32_t>(session.refusal), session.serverProtocol, session.serverBuild,
                                session.serverBuild > net::kBuildNumber, updaterStatus, answeredFrom.c_str(),
                                session.heldPort, session.valueOffered, static_cast<float>(session.silentSeconds));
}

}  // namespace menu
