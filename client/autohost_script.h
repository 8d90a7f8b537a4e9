#pragma once
// The `--autohost` lobby script: into a room of its own (created whatever rooms exist), then, as its
// host and one request per frame, the `--map` and `--bot-skill` settings, `--add-bots` server bots
// each on the side with fewer players, and the start once `--autohost-delay` seconds have passed.
// It acts once: after asking for the start, or once the player acts in the lobby himself (a setting,
// a side, a bot, the start, leaving), it does nothing more.
#include "client/game_session.h"
#include "client/options.h"

struct AutoHostScript {
    int botsAdded = 0;
    double firstSeen = 0.0;    // when this client was first seen hosting the room lobby, 0 not yet
    double lastAction = 0.0;   // when the script last asked something
    bool started = false;
    bool inRoom = false;       // the script has been in a room
    bool counting = false;     // actionsSeen holds the session's count
    uint32_t actionsSeen = 0;  // the session's lobby actions asked, as the script last left them
    bool finished = false;
};

// The side that has fewer players in the room (bots count), side 0 on a tie.
uint8_t SideWithFewerPlayers(const net::LobbyStateMessage& lobby);

// One pass of the script; nothing while a lobby action is still pending or no lobby view arrived.
void RunAutoHostScript(AutoHostScript& script, GameSession& session, const Options& options, double now);
