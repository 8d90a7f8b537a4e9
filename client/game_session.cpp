// The session record, connecting and disconnecting, and the once-a-frame receive pass that hands
// each server message to its handler.
#include "client/game_session.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/startup_overrides.h"
#include "game/match_options.h"
#include "net/connection_messages.h"

// Every prediction entry is reset and every snapshot slot is marked as holding no tick, so ring
// lookups find nothing before the first snapshot. remotePlayers reserves room for the most
// players, so later refills stay within that capacity.
GameSession::GameSession()
{
    for (PredictionEntry& entry : predictions) {
        entry = PredictionEntry{};
    }
    for (SnapshotRecord& record : snapshots) {
        record.tick = net::kNoTick;
    }
    remotePlayers.reserve(net::kMaxPlayers);
}

void GameSession::ResetOwnPlayer()
{
    own = PlayerState{};
    // An armour row at or past the tuning's armour count falls back to row 0, so the Armor lookup
    // below always gets an index below kArmorCount.
    own.armor = armour < tune::Tuning::kArmorCount ? armour : 0;
    // Clamped into 1..65535 so it fits the 16-bit health fields and a player never begins at zero.
    // A row with 0 hit points starts at 1, and one with 70000 starts at 65535.
    const int hitPoints = std::clamp(tuning.Armor(own.armor).hitPoints, 1, 65535);
    own.health = static_cast<uint16_t>(hitPoints);
    own.maxHealth = static_cast<uint16_t>(hitPoints);
    own.lives = ClampLives(tuning.match.startingLives);
    // The magazine comes from the weapon row StateWeaponRow picks for the freshly reset state. A
    // negative size becomes 0 ammo.
    const int magazine = tuning.Weapon(StateWeaponRow(own)).magazineSize;
    own.ammo = static_cast<uint16_t>(std::clamp(magazine, 0, 65535));
    own.height = tuning.movement.standingHeight;
}

// Setting the ring ticks to kNoTick makes every old snapshot and prediction unfindable, while the
// newest-predicted and acknowledged input ticks restart at 0.
void GameSession::ResetMatchState()
{
    for (SnapshotRecord& record : snapshots) {
        record.tick = net::kNoTick;
        // The slot's present set is cleared along with its tick.
        record.view.present.reset();
    }
    for (PredictionEntry& entry : predictions) {
        entry.tick = net::kNoTick;
    }
    newestSnapshotTick = net::kNoTick;
    displayedTick = net::kNoTick;
    newestPredictedTick = 0;
    acknowledgedInputTick = 0;
    ownBurning = false;
    ownStateSeen = false;
    ownAliveSeen = false;
    correctionOffset = glm::vec3(0.0f);
    remotePlayers.clear();
}

// Returns false when sockets cannot start or the socket cannot open. In that case the tuning and
// address are already stored, but the state stays as it was. Otherwise every per-attempt field is
// reset and the session is Connecting. The first Connect goes out on the next PollNetwork.
bool GameSession::Connect(const tune::Tuning& settings, const net::Address& address)
{
    // The server moves the player by the tuning every server has; so does the prediction.
    tuning = SimulationTuning(settings);
    server = address;
    if (!net::StartupSockets() || !socket.Open(0)) {
        return false;
    }
    refusal = Refusal::None;
    ownSlot = -1;
    state = State::Connecting;
    ResetMatchState();
    lastConnectSent = 0.0;
    handshakeCookie = 0;  // a new socket has a new port: its value is another
    lastInputSent = 0.0;
    inputSent = false;
    keepAliveSent = false;
    attemptStart = 0.0;
    attemptStarted = false;
    connectingSeconds = 0.0;
    lastHeard = 0.0;
    lost = false;
    answered = false;
    answerFromElsewhere = net::Address{};
    silenceReported = false;
    valueOffered = false;
    lastValueAsked = 0.0;
    silentSeconds = 0.0;
    placeWaitSaid = PlaceWaitSaid::Nothing;
    heldPort = 0;
    titleNotice.clear();
    serverShutDown = false;
    shutdownReason.clear();
    hasLobbyView = false;
    lobby = net::LobbyStateMessage{};
    shotEvents.clear();
    // Runs after the tuning is stored above, because it reads armour hit points, lives, magazine
    // size and standing height from it.
    ResetOwnPlayer();
    std::printf("[client] connecting to %s\n", net::FormatAddress(address).c_str());
    return true;
}

// A LeaveMessage goes out only while a session is active and its socket is open. The refusal, kick
// and lost fields are left as they are, so the caller can still read why the session ended.
void GameSession::Disconnect()
{
    if (state != State::Idle && socket.IsOpen()) {
        Send(net::LeaveMessage{});
    }
    socket.Close();
    shotEvents.clear();
    ownSlot = -1;
    state = State::Idle;
}

// Runs once per frame. While Connecting it resends Connect, then it drains every datagram waiting
// on the socket and checks silence and timeouts. After that it pumps lobby actions and
// keep-alives, and it updates the download rate once a second.
void GameSession::PollNetwork(double now, const CollisionWorld* world)
{
    if (state == State::Idle) {
        return;
    }
    if (state == State::Connecting) {
        if (!attemptStarted) {
            attemptStarted = true;
            attemptStart = now;
            lastConnectSent = now - 1.0;  // the first poll always asks
        }
        connectingSeconds = now - attemptStart;
        // With a first poll at now = 10.0, lastConnectSent is 9.0, so 1.0 > 0.25 sends. Polls at
        // 10.1 and 10.2 send nothing, and one at 10.3 sends again.
        if (now - lastConnectSent > 0.25) {
            net::ConnectMessage connect;
            connect.cookie = handshakeCookie;
            Send(connect);
            lastConnectSent = now;
        }
        // Echoes of the value are answered only with a place; a request for it, place or none.
        if (handshakeCookie != 0 && now - lastHeard >= kValueAskSeconds && now - lastValueAsked >= kValueAskSeconds) {
            Send(net::ConnectMessage{});
            lastValueAsked = now;
        }
    }

    alignas(uint32_t) unsigned char bytes[net::kDatagramBytes];
    for (;;) {
        net::Address from;
        const int length = socket.ReceiveFrom(from, bytes, static_cast<int>(sizeof bytes));
        // Checked before the length <= 0 test, so a dropped read keeps the loop draining instead
        // of ending it.
        if (length == net::UdpSocket::kDropped) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        // Anything not from the server's exact address, or shorter than 4 bytes, is never handled.
        // While nothing has answered, a whole server answer from the right port but another
        // address is only remembered for the silence message below.
        if (!(from == server) || length < 4) {
            if (state == State::Connecting && !answered && from.port == server.port &&
                net::IsWholeServerAnswer(bytes, length)) {
                answerFromElsewhere = from;
            }
            continue;
        }
        bytesReceived += static_cast<uint64_t>(length) + 28u;  // with the IPv4 and UDP headers
        rateWindowBytes += static_cast<uint64_t>(length) + 28u;
        // False means a kick, a refusal or a lost session. The rest of the poll is skipped,
        // including the timeout check, lobby pumping and keep-alives.
        if (!HandleDatagram(bytes, length, now, world)) {
            return;
        }
    }

    if (state == State::Connecting) {
        // Before any answer, the silence is the whole attempt's length. After one, it is the time
        // since the last datagram.
        silentSeconds = answered ? now - lastHeard : connectingSeconds;
        if (valueOffered && connectingSeconds > kNoAnswerSeconds) {
            SayHowThePlaceWaitStands();
        }
    }
    // Reported at most once per attempt, because only Connect clears silenceReported.
    if (state == State::Connecting && !answered && !silenceReported && connectingSeconds > kNoAnswerSeconds) {
        silenceReported = true;
        const std::string asked = net::FormatAddress(server);
        // The explanations are tried in order: a held port first, then a stray answer from another
        // address, then the general question.
        if (heldPort != 0) {
            std::fprintf(stderr,
                         "[client] no answer from %s in %.0f s: UDP port %u is in use by another program that does "
                         "not answer\n",
                         asked.c_str(), kNoAnswerSeconds, static_cast<unsigned>(heldPort));
        } else if (answerFromElsewhere.ip != 0) {
            std::fprintf(stderr,
                         "[client] no answer from %s in %.0f s; an answer came from %s instead, which may be this "
                         "server at another of its addresses\n",
                         asked.c_str(), kNoAnswerSeconds, net::FormatAddress(answerFromElsewhere).c_str());
        } else {
            std::fprintf(stderr,
                         "[client] no answer from %s in %.0f s: is the server running, and its port open? A server "
                         "with several addresses may be answering from another one\n",
                         asked.c_str(), kNoAnswerSeconds);
        }
    }

    if (state == State::Connected) {
        if (lastHeard == 0.0) {
            lastHeard = now;
        }
        // With a 10 s connectionTimeout and the last datagram at 100.0, the poll at 110.1 marks
        // the session lost. It closes the socket without sending Leave, and Disconnect is not
        // called.
        if (now - lastHeard > static_cast<double>(tuning.network.connectionTimeout)) {
            std::fprintf(stderr, "[client] lost connection to the server\n");
            lost = true;
            socket.Close();
            state = State::Idle;
            return;
        }
    }

    PumpLobbyAction(now);
    SendKeepAlive(now);

    // The first poll only opens the window. Later ones divide the window's bytes by its length, so
    // 51200 bytes over 1.0 s gives 50 KB/s, and then the window restarts.
    if (!rateWindowStarted) {
        rateWindowStarted = true;
        rateWindowStart = now;
    } else if (now - rateWindowStart >= 1.0) {
        downloadKBps = static_cast<double>(rateWindowBytes) / (now - rateWindowStart) / 1024.0;
        rateWindowStart = now;
        rateWindowBytes = 0;
    }
}

void GameSession::SayHowThePlaceWaitStands()
{
    // Prints only when this verdict differs from what was last said, so many polls in one state
    // print a single line.
    const PlaceWaitSaid now = silentSeconds > kNoAnswerSeconds ? PlaceWaitSaid::Silent : PlaceWaitSaid::Answers;
    if (now == placeWaitSaid) {
        return;
    }
    const std::string asked = net::FormatAddress(server);
    if (now == PlaceWaitSaid::Silent) {
        std::fprintf(stderr, "[client] %s no longer answers: nothing from it in %.0f s; still asking\n", asked.c_str(),
                     kNoAnswerSeconds);
    } else if (placeWaitSaid == PlaceWaitSaid::Silent) {
        std::fprintf(stderr, "[client] %s answers again, but has not given this client a place yet; still asking\n",
                     asked.c_str());
    } else {
        std::fprintf(stderr, "[client] %s answers, but has not given this client a place in %.0f s; still asking\n",
                     asked.c_str(), kNoAnswerSeconds);
    }
    placeWaitSaid = now;
}

bool GameSession::HandleDatagram(const void* bytes, int length, double now, const CollisionWorld* world)
{
    net::OpenedDatagram datagram;
    // A datagram the opener rejects still returns true so the drain continues. Any datagram that
    // opens counts as hearing from the server.
    if (!net::OpenClientDatagram(bytes, length, datagram)) {
        return true;  // not ours, or not a message a server sends
    }
    lastHeard = now;
    answered = true;
    net::BitReader& reader = datagram.reader;
    switch (datagram.type) {
    case net::MessageType::Accept: {
        net::AcceptMessage accept;
        // Accept is acted on only while Connecting, so one arriving once Connected is ignored.
        if (state == State::Connecting && net::ReadMessage(reader, accept)) {
            // An Accept without admission carries the server's value. It is echoed at once rather
            // than after the 0.25 s resend interval, and lastConnectSent restarts that interval.
            if (!accept.admitted) {
                // The server takes a slot once this address echoes its value: at once.
                handshakeCookie = accept.cookie;
                // Once set, valueOffered stays true for the attempt. A cookie of 0 does not count
                // as an offer.
                valueOffered = valueOffered || accept.cookie != 0;
                net::ConnectMessage connect;
                connect.cookie = handshakeCookie;
                Send(connect);
                lastConnectSent = now;
                break;
            }
            ownSlot = accept.slot;
            serverBuild = accept.build;
            state = State::Connected;
            std::printf("[client] connected as player %d\n", ownSlot);
        }
        break;
    }
    case net::MessageType::Refuse: {
        net::RefuseMessage refuse;
        if (!net::ReadMessage(reader, refuse)) {
            break;
        }
        // Any reason other than a protocol mismatch or the address limit is reported as a full
        // server.
        if (refuse.reason == static_cast<uint8_t>(net::RefuseReason::ProtocolMismatch)) {
            refusal = Refusal::VersionMismatch;
            serverProtocol = refuse.protocolVersion;
            serverBuild = refuse.build;
            std::fprintf(stderr, "[client] version mismatch: this build speaks %u, the server speaks %u\n",
                         net::kProtocolVersion, serverProtocol);
        } else if (refuse.reason == static_cast<uint8_t>(net::RefuseReason::AddressLimit)) {
            refusal = Refusal::AddressLimit;
            std::fprintf(stderr, "[client] refused: too many players from this network address on the server\n");
        } else {
            refusal = Refusal::ServerFull;
            std::fprintf(stderr, "[client] server full\n");
        }
        // Disconnect leaves the session Idle, so the return below is false and the drain stops.
        Disconnect();
        break;
    }
    case net::MessageType::Snapshot: OnSnapshot(reader, world, now); break;
    case net::MessageType::LobbyState: OnLobbyState(reader); break;
    case net::MessageType::HitEvent: OnHitEvent(reader); break;
    case net::MessageType::DropSpawned: OnDropSpawned(reader); break;
    case net::MessageType::DropTaken: OnDropTaken(reader); break;
    case net::MessageType::ProjectileSpawned: OnProjectileSpawned(reader); break;
    case net::MessageType::ProjectileDetonated: OnProjectileDetonated(reader); break;
    case net::MessageType::KillEvent: OnKillEvent(reader); break;
    case net::MessageType::SentryStates: OnSentryStates(reader); break;
    case net::MessageType::ShotEvent: OnShotEvent(reader); break;
    case net::MessageType::ShieldStates: OnShieldStates(reader); break;
    case net::MessageType::HealingField: OnHealingField(reader); break;
    case net::MessageType::ChatLine: OnChatLine(reader); break;
    case net::MessageType::Kicked:
        OnKicked(reader);
        return false;  // what follows stays unread
    case net::MessageType::Economy: OnEconomy(reader); break;
    default: break;  // sent only by clients
    }
    // False once a handler or a Refuse has left the session Idle, which ends PollNetwork's receive
    // loop and the rest of that poll.
    return state != State::Idle;
}
