#pragma once
// Moving between the title menu and a game server: join a server by its typed address, host an
// in-process server and join it over loop-back, and leave.
#include <string>

#include "client/game_session.h"
#include "game/tuning.h"
#include "net/address_lookup.h"
#include "net/background_lookup.h"
#include "net/server.h"

// The front end's state: 0 update, 1 title, 2 loadout, 3 sign-in, 4 joined a game server, 5 shop.
enum class Screen : int { Update = 0, Title = 1, Loadout = 2, SignIn = 3, Joined = 4, Shop = 5 };

// What the title says when MULTIPLAYER could not start the server on this machine.
constexpr const char* kLocalServerFailedNotice = "the server on this machine could not start (its data is missing)";

// What joining, hosting and leaving share with the program's main loop.
struct JoinState {
    std::string typedAddress;   // what the player entered, or the configured server
    std::string shownAddress;   // the current server as the menus show it
    net::ServerHost localServer;
    bool localServerRunning = false;
    bool startRequested = false;  // the frame loop asked the server to start the match itself
    Screen screen = Screen::Title;
    // The typed server's name while it is looked up (the joined screen says so, BACK gives it up),
    // the screen to go back to, and who answers: the system's resolver, or a test's own.
    net::BackgroundLookup lookup;
    Screen screenBeforeLookup = Screen::Title;
    net::NameResolver resolver = net::SystemResolver();
};

// How a join that waits for its server's address stands.
enum class LookupOutcome { None, Waiting, Joined, NotFound, NoSocket };

// Connects the session to the typed address, a host name or a dotted quad (default port: the
// tuning's game port). Nothing when the address is empty. A dotted quad or "localhost" joins at
// once; a name is looked up on a thread while the joined screen says so (FinishServerLookup carries
// the join on). The screen stays, with one line and the title's notice, when the port is out of
// range, the name does not resolve or no socket can be opened.
// Returns how the join stands (None for an empty address).
LookupOutcome JoinServer(JoinState& join, GameSession& session, const tune::Tuning& tuning);
// Once a frame: when the looked-up address has come, connects to it, or goes back to the screen the
// join started from with the reason; Waiting while the lookup runs, None when none does.
LookupOutcome FinishServerLookup(JoinState& join, GameSession& session, const tune::Tuning& tuning);
// BACK while the server is looked up: gives the lookup up (its answer, whenever it comes, is
// ignored) and goes back to the screen the join started from.
void CancelServerLookup(JoinState& join);
// Starts the in-process server on the tuning's game port and joins it. When another server holds
// that port, joins that one instead; when the server cannot start for any other reason (its data
// is missing), says so and stays.
void HostAndJoinLocal(JoinState& join, GameSession& session, const tune::Tuning& tuning);
// Leaves the server (stopping the in-process one, giving up a lookup) and returns to the title menu.
void LeaveGame(JoinState& join, GameSession& session);
