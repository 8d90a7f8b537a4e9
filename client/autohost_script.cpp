#include "client/autohost_script.h"

#include "client/test_hooks.h"
#include "game/match_options.h"

namespace {

// A bot asked for is waited for until the room shows it, or this long when the server said no.
constexpr double kBotAnswerSeconds = 3.0;

int CountBots(const net::LobbyStateMessage& lobby)
{
    int bots = 0;
    for (const net::LobbyMember& member : lobby.members) {
        if (member.isBot) bots += 1;
    }
    return bots;
}

}  // namespace

uint8_t SideWithFewerPlayers(const net::LobbyStateMessage& lobby)
{
    int count[2] = {0, 0};
    for (const net::LobbyMember& member : lobby.members) {
        if (member.side <= 1) count[member.side] += 1;
    }
    return count[1] < count[0] ? 1 : 0;
}

void RunAutoHostScript(AutoHostScript& script, GameSession& session, const Options& options, double now)
{
    if (script.finished) {
        return;
    }
    // Once the player acts in the lobby himself the room is his: the script neither puts its map
    // back over the one he picked nor starts a match after the one he started.
    if (!script.counting) {
        script.counting = true;
        script.actionsSeen = session.lobbyActionsAsked;
    }
    if (session.lobbyActionsAsked != script.actionsSeen) {
        script.finished = true;
        return;
    }
    if (!session.IsConnected() || !session.hasLobbyView || session.pendingAction != net::LobbyAction::KeepAlive) {
        return;
    }
    const net::LobbyStateMessage& lobby = session.lobby;
    // Its work is done once its match was asked to start, or once the player left the room it
    // found: from then on the player goes where he likes, the room browser included.
    if (script.started || (script.inRoom && lobby.place == net::LobbyPlace::NoRoom)) {
        script.finished = true;
        return;
    }
    // Its own room, whatever rooms the server already has: another player's is not the script's
    // to set up or start.
    if (lobby.place == net::LobbyPlace::NoRoom) {
        session.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        script.actionsSeen = session.lobbyActionsAsked;
        script.lastAction = 0.0;
        return;
    }
    script.inRoom = true;
    if (lobby.place != net::LobbyPlace::RoomLobby || !lobby.isHost) {
        return;
    }
    if (script.firstSeen == 0.0) {
        script.firstSeen = now;
    }
    net::RoomSettings settings = lobby.settings;
    const bool botsShown = CountBots(lobby) >= script.botsAdded || now - script.lastAction > kBotAnswerSeconds;
    if (options.map >= 0 && options.map < GetMapCount() && lobby.settings.mapIndex != options.map) {
        settings.mapIndex = static_cast<uint8_t>(options.map);
        session.RequestRoomSettings(settings);
    } else if (options.botSkill >= 0 && options.botSkill <= 2 && lobby.settings.botSkill != options.botSkill) {
        settings.botSkill = static_cast<uint8_t>(options.botSkill);
        session.RequestRoomSettings(settings);
    } else if (const int lives = AutoHostLivesForTest(); lives > 0 && lobby.settings.lives != lives) {
        settings.lives = static_cast<uint8_t>(lives);
        session.RequestRoomSettings(settings);
    } else if (script.botsAdded < options.addBots) {
        // Each bot goes where it evens the sides, so the room must show the last one first.
        if (!botsShown) return;
        session.RequestAddBot(SideWithFewerPlayers(lobby));
        script.botsAdded += 1;
    } else if (!botsShown) {
        return;
    } else if (now - script.firstSeen > options.autohostDelay) {
        session.QueueLobbyAction(net::LobbyAction::StartMatch, lobby.roomId);
        script.started = true;
    } else {
        return;
    }
    script.actionsSeen = session.lobbyActionsAsked;
    script.lastAction = now;
}
