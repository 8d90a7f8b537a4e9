/*
 * Carries the player between the title menu and a game server. JoinServer starts a background
 * lookup of the typed address and hands it to FinishServerLookup, which the main loop calls once a
 * frame until the answer connects the session or sends the screen back to screenBeforeLookup.
 * HostAndJoinLocal starts the in-process server and joins it over loop-back, or joins whatever
 * already holds the game port. LeaveGame gives up a lookup, disconnects, stops the in-process
 * server and returns to the title, so JoinState's screen and server flags are what all of these
 * share with the loop.
 */
#include "client/joining.h"

#include <cstdio>

#include "client/startup_overrides.h"
#include "net/udp_socket.h"

namespace {

// Whether something else holds the UDP port: a socket of our own cannot bind it.
bool PortTaken(uint16_t port)
{
    net::UdpSocket probe;
    // Any failed Open counts as the port being held.
    const bool bound = probe.Open(port);
    probe.Close();
    return !bound;
}

}  // namespace

LookupOutcome JoinServer(JoinState& join, GameSession& session, const tune::Tuning& tuning)
{
    if (join.typedAddress.empty()) {
        return LookupOutcome::None;
    }
    join.shownAddress = join.typedAddress;
    // Saved before the lookup starts, so NotFound, NoSocket and BACK all return to the screen the
    // join came from.
    join.screenBeforeLookup = join.screen;
    join.lookup.Start(join.typedAddress, tuning.network.port, join.resolver);
    // When the lookup already has its answer, the join completes within this same call; otherwise
    // it reports Waiting.
    const LookupOutcome outcome = FinishServerLookup(join, session, tuning);
    if (outcome == LookupOutcome::Waiting) {
        // The joined screen shows the pending lookup, and BACK there cancels it.
        join.screen = Screen::Joined;
        std::printf("[client] looking up %s\n", join.typedAddress.c_str());
    }
    return outcome;
}

LookupOutcome FinishServerLookup(JoinState& join, GameSession& session, const tune::Tuning& tuning)
{
    if (!join.lookup.Pending()) {
        return LookupOutcome::None;
    }
    net::AddressAnswer answer;
    // Take fails while the lookup still runs: the caller tries again next frame.
    if (!join.lookup.Take(answer)) {
        return LookupOutcome::Waiting;
    }
    if (!answer.found) {
        std::fprintf(stderr, "[net] %s\n", answer.problem.c_str());
        session.titleNotice = answer.problem;
        join.screen = join.screenBeforeLookup;
        return LookupOutcome::NotFound;
    }
    if (!session.Connect(tuning, answer.address)) {
        std::fprintf(stderr, "[client] failed to open a socket\n");
        join.screen = join.screenBeforeLookup;
        return LookupOutcome::NoSocket;
    }
    // The session now talks to a typed server, so LeaveGame finds no in-process server to stop.
    join.localServerRunning = false;
    join.startRequested = false;
    join.screen = Screen::Joined;
    std::printf("[client] joining %s\n", join.typedAddress.c_str());
    return LookupOutcome::Joined;
}

void CancelServerLookup(JoinState& join)
{
    if (!join.lookup.Pending()) {
        return;
    }
    std::printf("[client] stopped looking up %s\n", join.lookup.Text().c_str());
    join.lookup.Cancel();
    join.screen = join.screenBeforeLookup;
}

void HostAndJoinLocal(JoinState& join, GameSession& session, const tune::Tuning& tuning)
{
    const tune::Tuning serverTuning = tune::Tuning::CopyForServer(SimulationTuning(tuning));
    join.localServerRunning = net::LocalServer::Start(join.localServer, serverTuning);
    uint16_t port = join.localServer.port;
    // The game port is tried only to tell a held port from any other start failure: free means the
    // server failed for its own reasons.
    if (!join.localServerRunning) {
        port = tuning.network.port;
        if (!PortTaken(port)) {
            std::fprintf(stderr, "[client] the local server could not start (its data is missing); not joining\n");
            session.titleNotice = kLocalServerFailedNotice;
            return;
        }
        std::printf("[client] port %u already in use, joining the local server\n", static_cast<unsigned>(port));
    }
    join.shownAddress = "127.0.0.1";
    if (!session.Connect(tuning, net::LoopbackAddress(port))) {
        std::fprintf(stderr, "[client] failed to open a socket\n");
        // A server started only for this join would otherwise keep running with nobody joined.
        if (join.localServerRunning) {
            net::LocalServer::Stop(join.localServer);
            join.localServerRunning = false;
        }
        return;
    }
    // When nothing answers there, the line and the connection screen say what holds the port.
    session.heldPort = join.localServerRunning ? 0 : port;
    join.startRequested = false;
    join.screen = Screen::Joined;
}

void LeaveGame(JoinState& join, GameSession& session)
{
    // Cancelling first puts a pending lookup's screen back from Joined, so a session that never
    // connected is not disconnected.
    CancelServerLookup(join);
    if (join.screen == Screen::Joined) {
        session.Disconnect();
        if (join.localServerRunning) {
            net::LocalServer::Stop(join.localServer);
            join.localServerRunning = false;
        }
    }
    join.screen = Screen::Title;
}
