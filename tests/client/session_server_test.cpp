// Sessions against the real match server: two players join one room and play, the server driven
// tick by tick on the test's clock, so that prediction can be held to the server's bits; and
// hosting, joining and leaving with the in-process server on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/game_session.h"
#include "client/input_commands.h"
#include "client/joining.h"
#include "client/autohost_script.h"
#include "client/client_startup.h"
#include "client/frame_steps.h"
#include "client/input_sampler.h"
#include "client/startup_overrides.h"
#include "game/angles.h"
#include "net/connection_messages.h"
#include "net/lobby_messages.h"
#include "net/server.h"
#include "platform/clock.h"
#include "support/net/gated_resolver.h"
#include "support/net/scripted_client.h"
#include "ui/menu_palette.h"
#include "ui/multiplayer_screen.h"
#include "ui/room_browser.h"
#include "ui/room_lobby.h"
#include "ui/screen_driver.h"
#include "lossy_link.h"
#include "session_test_server.h"

namespace sessionservertest {

using testing::HasSubstr;

constexpr double kStep = 1.0 / 64.0;

struct DrivenServer {
    std::unique_ptr<net::Server> server = std::make_unique<net::Server>();
    tune::Tuning tuning;
    double now = 100.0;

    DrivenServer()
    {
        tuning.network.port = 0;
        tuning.loop.workerThreads = 1;
        testing::internal::CaptureStdout();
        const bool started = server->Start(tune::Tuning::CopyForServer(tuning));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started);
    }

    net::Address Address() const { return net::LoopbackAddress(server->socket.Port()); }

    // One tick: the sessions read and send, then the server reads, simulates and answers.
    void Step(std::initializer_list<GameSession*> sessions, const CollisionWorld* world)
    {
        now += kStep;
        for (GameSession* session : sessions) {
            session->PollNetwork(now, world);
        }
        server->Update(now);
    }
};

bool InPlace(const GameSession& session, net::LobbyPlace place)
{
    return session.IsConnected() && session.hasLobbyView && session.lobby.place == place;
}

// Running and weaving, no weapon out: nobody gets hurt, so the server's state is the prediction's.
InputCommand Walk(uint32_t tick, float phase)
{
    MoveIntent intent;
    intent.forward = 1.0f;
    intent.right = (tick / 50 + static_cast<uint32_t>(phase)) % 2 == 0 ? 0.6f : -0.6f;
    intent.buttons = (tick % 90 == 0) ? kButtonJump : 0;
    intent.yaw = static_cast<float>(tick % 720) * 0.5f + phase * 90.0f;
    return QuantizeMoveCommand(tick, intent);
}

TEST(SessionAgainstServer, TwoPlayersPlayAndThePredictionHoldsToTheServersBits)
{
    DrivenServer driven;
    GameSession host;
    GameSession guest;
    testing::internal::CaptureStdout();
    // The guest runs with --camera and --torso: they change how it shows the world, not what it
    // predicts, so it is corrected no more than the host.
    tune::Tuning shown = driven.tuning;
    StartupOverrides options;
    options.camera = "2.5,1.2,1.8,75";
    options.torso = 2;
    ApplyStartupOverrides(options, shown);
    ASSERT_TRUE(host.Connect(driven.tuning, driven.Address()));
    ASSERT_TRUE(guest.Connect(shown, driven.Address()));
    host.SetPlayerName("HOST");
    guest.SetPlayerName("GUEST");
    host.SetLoadout(1, 0, 0, 0);
    guest.SetLoadout(3, 0, 0, 0);

    // Into one room and into the match, through the lobby actions alone.
    const CollisionWorld* world = &driven.server->MapOfRoom(0).world;
    for (int step = 0; step < 64 * 10 && !(InPlace(host, net::LobbyPlace::Match) && InPlace(guest, net::LobbyPlace::Match));
         ++step) {
        driven.Step({&host, &guest}, world);
        if (InPlace(host, net::LobbyPlace::NoRoom) && host.pendingAction == net::LobbyAction::KeepAlive) {
            host.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        }
        if (InPlace(guest, net::LobbyPlace::NoRoom) && InPlace(host, net::LobbyPlace::RoomLobby) &&
            guest.pendingAction == net::LobbyAction::KeepAlive) {
            guest.QueueLobbyAction(net::LobbyAction::JoinRoom, host.lobby.roomId);
        }
        if (InPlace(host, net::LobbyPlace::RoomLobby) && host.lobby.members.size() == 2 &&
            host.pendingAction == net::LobbyAction::KeepAlive) {
            host.QueueLobbyAction(net::LobbyAction::StartMatch, host.lobby.roomId);
        }
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(InPlace(host, net::LobbyPlace::Match));
    ASSERT_TRUE(InPlace(guest, net::LobbyPlace::Match));
    world = &driven.server->MapOfRoom(driven.server->slots[static_cast<size_t>(host.ownSlot)].room).world;

    uint32_t tick = 0;
    uint32_t settledCorrections[2] = {0, 0};
    for (int step = 0; step < 64 * 8; ++step) {
        ++tick;
        int index = 0;
        for (GameSession* session : {&host, &guest}) {
            session->InterpolateSnapshots(driven.now);
            session->PredictLocalMove(Walk(tick, static_cast<float>(index)), world);
            session->SendInput(driven.now);
            session->DecayCorrection(static_cast<float>(kStep));
            ++index;
        }
        driven.Step({&host, &guest}, world);
        if (step == 64 * 2) {
            settledCorrections[0] = host.corrections;
            settledCorrections[1] = guest.corrections;
        }
    }
    // Entering the match may cost a correction (the spawn); after that the prediction is the
    // server's, to the bit, and the snapshots came coded against baselines.
    EXPECT_LE(settledCorrections[0], 2u);
    EXPECT_LE(settledCorrections[1], 2u);
    EXPECT_EQ(host.corrections, settledCorrections[0]);
    EXPECT_EQ(guest.corrections, settledCorrections[1]);
    EXPECT_EQ(host.lastComparedDistance, 0.0f);
    EXPECT_EQ(host.correctionOffset, glm::vec3(0.0f));
    const PlayerState& serverGuest = driven.server->slots[static_cast<size_t>(guest.ownSlot)].state;
    EXPECT_EQ(guest.own.armor, 3);
    EXPECT_EQ(serverGuest.armor, 3);

    // Each sees the other, about a tenth of a second behind.
    ASSERT_EQ(host.remotePlayers.size(), 1u);
    EXPECT_EQ(host.remotePlayers[0].id, guest.ownSlot);
    EXPECT_LT(glm::distance(host.remotePlayers[0].position, serverGuest.position), 2.0f);
    EXPECT_EQ(host.remotePlayers[0].armour, 3);
    ASSERT_EQ(guest.remotePlayers.size(), 1u);
    EXPECT_EQ(guest.remotePlayers[0].id, host.ownSlot);
    EXPECT_GT(host.displayedTick, driven.server->tick - 12);
    EXPECT_GT(host.downloadKBps, 0.0);

    // Leaving: the server frees the slot.
    const int guestSlot = guest.ownSlot;
    guest.Disconnect();
    testing::internal::CaptureStdout();
    driven.Step({&host}, world);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("disconnected (client left)"));
    EXPECT_FALSE(driven.server->slots[static_cast<size_t>(guestSlot)].inUse);
}

// Every life begins looking where the server faced its spawn, not wherever the last life looked:
// the view the commands are built from takes the spawn's facing, at the match's start and after
// each respawn, and the prediction stays the server's.
// A server bound to every address answers each client from the address the client asked: a player
// who asks 127.0.0.3, which the loop-back answers for without holding it as an address, is let in,
// sees the rooms and plays, everything the server sends leaving from there.
TEST(SessionAgainstServer, AClientThatAsksAnotherAddressOfTheHostHearsTheServer)
{
    DrivenServer driven;
    GameSession player;
    const net::Address asked{0x7F000003u, driven.server->socket.Port()};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.Connect(driven.tuning, asked));
    const CollisionWorld* world = &driven.server->MapOfRoom(0).world;
    for (int i = 0; i < 64 * 10 && !(InPlace(player, net::LobbyPlace::Match) && player.newestSnapshotTick != net::kNoTick);
         ++i) {
        driven.Step({&player}, world);
        if (InPlace(player, net::LobbyPlace::NoRoom) && player.pendingAction == net::LobbyAction::KeepAlive) {
            player.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        }
        if (InPlace(player, net::LobbyPlace::RoomLobby) && player.pendingAction == net::LobbyAction::KeepAlive) {
            player.QueueLobbyAction(net::LobbyAction::StartMatch, player.lobby.roomId);
        }
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(player.IsConnected());
    EXPECT_TRUE(InPlace(player, net::LobbyPlace::Match));
    EXPECT_NE(player.newestSnapshotTick, net::kNoTick);
    EXPECT_EQ(player.server, asked);
    player.Disconnect();
}

TEST(SessionAgainstServer, EachLifeBeginsWithTheViewTheSpawnFaces)
{
    DrivenServer driven;
    GameSession player;
    InputSampler sampler;
    sampler.yaw = 123.0f;
    sampler.pitch = -30.0f;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.Connect(driven.tuning, driven.Address()));
    const CollisionWorld* world = &driven.server->MapOfRoom(0).world;

    // The server's state in the tick a life begins, before any command of that life reached it,
    // faces the way the spawn does.
    float spawnYaw = 0.0f;
    bool alive = false;
    int lives = 0;
    const auto step = [&] {
        driven.Step({&player}, world);
        FaceSpawnView(sampler, player);  // where the frame loop takes it: after the snapshots
        if (player.ownSlot < 0) {
            return;
        }
        const PlayerState& served = driven.server->slots[static_cast<size_t>(player.ownSlot)].state;
        const bool nowAlive = InPlace(player, net::LobbyPlace::Match) && served.respawnTicks == 0 && served.health > 0;
        if (nowAlive && !alive) {
            spawnYaw = served.yaw > 180.0f ? served.yaw - 360.0f : served.yaw;
            ++lives;
        }
        alive = nowAlive;
    };
    for (int i = 0; i < 64 * 10 && !InPlace(player, net::LobbyPlace::Match); ++i) {
        step();
        if (InPlace(player, net::LobbyPlace::NoRoom) && player.pendingAction == net::LobbyAction::KeepAlive) {
            player.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        }
        if (InPlace(player, net::LobbyPlace::RoomLobby) && player.pendingAction == net::LobbyAction::KeepAlive) {
            player.QueueLobbyAction(net::LobbyAction::StartMatch, player.lobby.roomId);
        }
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(InPlace(player, net::LobbyPlace::Match));
    const int slot = player.ownSlot;
    const net::ClientSlot& served = driven.server->slots[static_cast<size_t>(slot)];
    world = &driven.server->MapOfRoom(served.room).world;

    // Each step's command is built from the view, as the frame loop builds it.
    uint32_t tick = 0;
    const auto play = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            player.InterpolateSnapshots(driven.now);
            player.PredictLocalMove(SampleMoveInput(sampler, ++tick), world);
            player.SendInput(driven.now);
            step();
        }
    };
    const auto expectSpawnView = [&](const char* life) {
        SCOPED_TRACE(life);
        EXPECT_FLOAT_EQ(sampler.yaw, spawnYaw);
        EXPECT_FLOAT_EQ(sampler.pitch, 0.0f);
        EXPECT_NEAR(AngleDelta(served.state.yaw, spawnYaw), 0.0f, 0.01f);
        EXPECT_NEAR(AngleDelta(player.own.yaw, spawnYaw), 0.0f, 0.01f);
    };

    play(64);
    ASSERT_EQ(lives, 1);
    expectSpawnView("first life");

    // Turned away, killed, and back after the respawn delay; once on each tick parity, since
    // snapshots go out every second tick.
    for (int respawn = 0; respawn < 2; ++respawn) {
        sampler.yaw = spawnYaw > 0.0f ? spawnYaw - 100.0f : spawnYaw + 100.0f;
        sampler.pitch = 20.0f;
        play(8);
        ASSERT_TRUE(alive);
        testing::internal::CaptureStdout();
        driven.server->KillPlayer(slot, driven.now, -1);
        play(1);
        ASSERT_FALSE(alive);
        play(64 * 8);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(lives, 2 + respawn);
        expectSpawnView(respawn == 0 ? "second life" : "third life");
    }
    EXPECT_EQ(player.correctionOffset, glm::vec3(0.0f));
}

// A server by name: "localhost" resolves through the hosts file, and the session joins it; a name
// that resolves nowhere is said in one line and the player stays on the title, never sent to
// 0.0.0.0 (which reaches whatever listens on this machine).
TEST(SessionAgainstServer, JoiningByNameFindsTheServerAndAnUnknownNameStaysOnTheTitle)
{
    DrivenServer driven;
    const std::string port = std::to_string(driven.server->socket.Port());
    {
        JoinState join;
        GameSession session;
        join.typedAddress = "localhost:" + port;
        testing::internal::CaptureStdout();
        JoinServer(join, session, driven.tuning);
        for (int step = 0; step < 64 * 5 && !session.IsConnected(); ++step) {
            driven.Step({&session}, nullptr);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(join.screen, Screen::Joined);
        EXPECT_TRUE(session.IsConnected());
        EXPECT_EQ(session.server, driven.Address());
        session.Disconnect();
    }
    // The name service is the test's own: nothing asked leaves the machine.
    testsupport::GatedResolver names;
    names.OpenAndWaitForAnswers(0);
    for (const std::string& text : {"nonexistent.test:" + port, std::string("localhost:99999")}) {
        JoinState join;
        join.resolver = names.Resolver();
        GameSession session;
        join.typedAddress = text;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (LookupOutcome outcome = JoinServer(join, session, driven.tuning); outcome == LookupOutcome::Waiting;
             outcome = FinishServerLookup(join, session, driven.tuning)) {
            std::this_thread::yield();
        }
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, testing::StartsWith("[net] ")) << text;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(join.screen, Screen::Title) << text;
        EXPECT_EQ(session.state, GameSession::State::Idle) << text;
    }
    // --connect with such a name: start-up goes on, on the title.
    const auto app = std::make_unique<ClientApp>();
    Options options;
    options.connectAddress = "nonexistent.test";
    app->join.resolver = names.Resolver();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ChooseFirstScreen(*app, options, Config{}));
    while (FinishServerLookup(app->join, app->session, driven.tuning) == LookupOutcome::Waiting) {
        std::this_thread::yield();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("[net] cannot find the server 'nonexistent.test': "));
    EXPECT_EQ(app->join.screen, Screen::Title);
    EXPECT_EQ(app->session.state, GameSession::State::Idle);
}

// A name whose name server is slow: the join waits on its own thread while the joined screen says
// so; BACK gives it up and its late answer changes nothing; an answer that comes joins the server.
TEST(SessionAgainstServer, ASlowNameIsAwaitedAndBackGivesItUp)
{
    DrivenServer driven;
    const std::string port = std::to_string(driven.server->socket.Port());
    {
        testsupport::GatedResolver names;
        JoinState join;
        join.resolver = names.Resolver();
        GameSession session;
        join.typedAddress = "here.test:" + port;
        testing::internal::CaptureStdout();
        EXPECT_EQ(JoinServer(join, session, driven.tuning), LookupOutcome::Waiting);
        names.WaitForWaiting(1);
        EXPECT_EQ(FinishServerLookup(join, session, driven.tuning), LookupOutcome::Waiting);
        EXPECT_EQ(join.screen, Screen::Joined);
        EXPECT_TRUE(join.lookup.Pending());
        EXPECT_EQ(join.shownAddress, join.typedAddress);
        CancelServerLookup(join);
        EXPECT_EQ(join.screen, Screen::Title);
        names.OpenAndWaitForAnswers(1);
        EXPECT_EQ(FinishServerLookup(join, session, driven.tuning), LookupOutcome::None);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[client] looking up " + join.typedAddress +
                                                              "\n[client] stopped looking up " + join.typedAddress + "\n");
        EXPECT_EQ(session.state, GameSession::State::Idle) << "the late answer is ignored";
        EXPECT_EQ(join.screen, Screen::Title);
    }
    {
        testsupport::GatedResolver names;
        JoinState join;
        join.resolver = names.Resolver();
        GameSession session;
        join.typedAddress = "here.test:" + port;
        testing::internal::CaptureStdout();
        EXPECT_EQ(JoinServer(join, session, driven.tuning), LookupOutcome::Waiting);
        names.OpenAndWaitForAnswers(1);
        LookupOutcome outcome = LookupOutcome::Waiting;
        while ((outcome = FinishServerLookup(join, session, driven.tuning)) == LookupOutcome::Waiting) {
            std::this_thread::yield();
        }
        EXPECT_EQ(outcome, LookupOutcome::Joined);
        for (int step = 0; step < 64 * 5 && !session.IsConnected(); ++step) {
            driven.Step({&session}, nullptr);
        }
        EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("[client] joining " + join.typedAddress + "\n"));
        EXPECT_TRUE(session.IsConnected());
        EXPECT_EQ(session.server, driven.Address());
        session.Disconnect();
    }
}

// One player plays the scripted demo input for eight seconds in frames of `frameSeconds`, the way
// the window's loop runs: the server ticks through the frame's time, then the frame reads the
// network, takes its fixed steps (at most five; a longer backlog is dropped), predicts each and
// sends. The corrections counted after the first two seconds of the match.
uint32_t CorrectionsAtFrameTime(double frameSeconds)
{
    DrivenServer driven;
    GameSession player;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(player.Connect(driven.tuning, driven.Address()));
    const CollisionWorld* world = &driven.server->MapOfRoom(0).world;
    for (int step = 0; step < 64 * 10 && !InPlace(player, net::LobbyPlace::Match); ++step) {
        driven.Step({&player}, world);
        if (player.pendingAction != net::LobbyAction::KeepAlive) continue;
        if (InPlace(player, net::LobbyPlace::NoRoom)) player.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        if (InPlace(player, net::LobbyPlace::RoomLobby)) {
            player.QueueLobbyAction(net::LobbyAction::StartMatch, player.lobby.roomId);
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(InPlace(player, net::LobbyPlace::Match));
    world = &driven.server->MapOfRoom(driven.server->slots[static_cast<size_t>(player.ownSlot)].room).world;

    const double start = driven.now;
    double clock = driven.now;
    double accumulator = 0.0;
    uint32_t tick = 0;
    uint32_t settled = 0;
    bool settledTaken = false;
    while (clock < start + 8.0) {
        clock += frameSeconds;
        while (driven.now + kStep <= clock) {
            driven.now += kStep;
            driven.server->Update(driven.now);
        }
        player.PollNetwork(clock, world);
        const int steps = TakeFixedSteps(accumulator, static_cast<float>(frameSeconds), kStep, 5);
        for (int i = 0; i < steps; ++i) {
            InputCommand command = DemoInputCommand(++tick, static_cast<float>(kStep), 0.0f);
            command.weapon = 1;
            player.PredictLocalMove(command, world);
        }
        player.SendInput(clock);
        if (!settledTaken && clock > start + 2.0) {
            settled = player.corrections;
            settledTaken = true;
        }
    }
    return player.corrections - settled;
}

TEST(SessionAgainstServer, FramesUnderFiveStepsCostNoCorrectionsAndLongerOnesDo)
{
    // Every step's command is sent, and arrives before the server needs it.
    EXPECT_EQ(CorrectionsAtFrameTime(1.0 / 60.0), 0u);
    EXPECT_EQ(CorrectionsAtFrameTime(1.0 / 30.0), 0u);
    EXPECT_EQ(CorrectionsAtFrameTime(1.0 / 20.0), 0u);
    // Frames of four and five steps: what is left under a step at the cap carries.
    EXPECT_EQ(CorrectionsAtFrameTime(1.0 / 14.0), 0u);
    EXPECT_EQ(CorrectionsAtFrameTime(1.0 / 13.0), 0u);
    // Below 64 / 5 frames a second the backlog beyond five steps is dropped, and the server's
    // clocks run ahead of the prediction's.
    EXPECT_GT(CorrectionsAtFrameTime(1.0 / 8.0), 0u);
}

TEST(SessionAgainstServer, TheAutohostScriptSetsUpItsRoomAndStartsIt)
{
    DrivenServer driven;
    GameSession host;
    Options options;
    options.autohost = true;
    options.map = 1;
    options.botSkill = 2;
    options.addBots = 3;
    options.autohostDelay = 0.5;
    AutoHostScript script;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(host.Connect(driven.tuning, driven.Address()));
    const CollisionWorld* world = &driven.server->MapOfRoom(0).world;
    int step = 0;
    for (; step < 64 * 10 && !InPlace(host, net::LobbyPlace::Match); ++step) {
        driven.Step({&host}, world);
        RunAutoHostScript(script, host, options, driven.now);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(InPlace(host, net::LobbyPlace::Match)) << log;
    EXPECT_TRUE(script.started);
    EXPECT_EQ(script.botsAdded, 3);
    EXPECT_EQ(host.lobby.settings.mapIndex, 1);
    EXPECT_EQ(host.lobby.settings.botSkill, 2);
    EXPECT_EQ(host.lobby.members.size(), 4u);
    // The bots even the sides: with the host, two against two.
    int players[2] = {0, 0};
    for (const net::LobbyMember& member : host.lobby.members) {
        if (member.side <= 1) {
            players[member.side] += 1;
        }
    }
    EXPECT_EQ(players[0], 2);
    EXPECT_EQ(players[1], 2);
    EXPECT_GT(driven.now - 100.0, 0.5);  // not before the delay

    // Its match started, the script lets go: the player who leaves the room stays in the room list.
    host.QueueLobbyAction(net::LobbyAction::LeaveRoom, 0);
    for (; step < 64 * 20 && !InPlace(host, net::LobbyPlace::NoRoom); ++step) {
        driven.Step({&host}, world);
        RunAutoHostScript(script, host, options, driven.now);
    }
    ASSERT_TRUE(InPlace(host, net::LobbyPlace::NoRoom));
    for (int more = 0; more < 64 * 5; ++more) {
        driven.Step({&host}, world);
        RunAutoHostScript(script, host, options, driven.now);
        ASSERT_TRUE(InPlace(host, net::LobbyPlace::NoRoom)) << "after " << more << " steps";
        ASSERT_EQ(host.pendingAction, net::LobbyAction::KeepAlive);
    }
}

// With a long delay the host acts before the script would start: the map he picks in the lobby
// stays his, and the match he starts by hand is not followed, at its end, by one of the script's.
TEST(SessionAgainstServer, OnceTheHostActsTheAutohostScriptIsDone)
{
    DrivenServer driven;
    driven.server->tuning.match.postMatchDelay = 0.5f;
    GameSession host;
    Options options;
    options.autohost = true;
    options.map = 1;
    options.addBots = 1;
    options.autohostDelay = 10.0;
    AutoHostScript script;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(host.Connect(driven.tuning, driven.Address()));
    const double connected = driven.now;
    const auto runUntil = [&](double seconds, const std::function<bool()>& done) {
        const double end = driven.now + seconds;
        while (driven.now < end && !done()) {
            driven.Step({&host}, nullptr);
            RunAutoHostScript(script, host, options, driven.now);
        }
        return done();
    };
    const bool setUp = runUntil(10.0, [&] {
        return InPlace(host, net::LobbyPlace::RoomLobby) && host.lobby.settings.mapIndex == 1 &&
               host.lobby.members.size() == 2 && host.pendingAction == net::LobbyAction::KeepAlive;
    });

    // The host picks the first map, as the lobby's map buttons ask for it.
    net::RoomSettings picked = host.lobby.settings;
    picked.mapIndex = 0;
    host.RequestRoomSettings(picked);
    runUntil(3.0, [] { return false; });
    const uint8_t mapAfterPick = host.lobby.settings.mapIndex;

    // He starts the match himself; it is won, and the room goes back to its lobby.
    host.QueueLobbyAction(net::LobbyAction::StartMatch, host.lobby.roomId);
    const bool startedByHand = runUntil(5.0, [&] { return InPlace(host, net::LobbyPlace::Match); });
    const int room = driven.server->slots[static_cast<size_t>(host.ownSlot)].room;
    driven.server->AnnounceWinner(room, 0, driven.now);
    const bool backInLobby = runUntil(5.0, [&] { return InPlace(host, net::LobbyPlace::RoomLobby); });
    const bool beforeDelay = driven.now - connected < options.autohostDelay;

    // Past the delay the room waits for its host.
    const double lobbySince = driven.now;
    const bool restarted = runUntil(connected + options.autohostDelay + 3.0 - driven.now,
                                    [&] { return !InPlace(host, net::LobbyPlace::RoomLobby); });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(setUp) << log;
    EXPECT_EQ(mapAfterPick, 0) << "the script put its map back over the host's";
    ASSERT_TRUE(startedByHand) << log;
    ASSERT_TRUE(backInLobby) << log;
    EXPECT_TRUE(beforeDelay);
    EXPECT_FALSE(restarted) << "the script started a match " << driven.now - lobbySince << " s after the host's ended";
    EXPECT_EQ(host.lobby.settings.mapIndex, 0);
    EXPECT_TRUE(script.finished);
}

// A server that already has an open room of somebody else's: the script makes its own room, hosts
// it and fills it with its bots, and the other room is left as it was.
TEST(SessionAgainstServer, TheAutohostScriptMakesItsOwnRoomBesideAnOpenOne)
{
    DrivenServer driven;
    testnet::ScriptedClient other;
    ASSERT_TRUE(other.Open(driven.server->socket.Port()));
    other.profile.name = "OTHER";
    other.keepSnapshots = false;
    const auto step = [&] { driven.Step({}, nullptr); };
    testing::internal::CaptureStdout();
    other.SendConnect();
    const bool accepted = testnet::PollUntil({&other}, [&] { return other.accepted; }, step);
    other.SendLobby(net::LobbyAction::CreateRoom);
    const bool otherInRoom =
        accepted && testnet::PollUntil({&other}, [&] { return other.lobby.place == net::LobbyPlace::RoomLobby; }, step);
    const uint16_t otherRoom = other.lobby.roomId;

    GameSession host;
    Options options;
    options.autohost = true;
    options.addBots = 1;
    options.autohostDelay = 100.0;  // not started: the room is looked at as the script left it
    AutoHostScript script;
    const bool connected = host.Connect(driven.tuning, driven.Address());
    for (int i = 0; i < 64 * 10 && !(InPlace(host, net::LobbyPlace::RoomLobby) && script.botsAdded == 1 &&
                                     host.lobby.members.size() == 2);
         ++i) {
        driven.Step({&host}, nullptr);
        other.Poll();
        RunAutoHostScript(script, host, options, driven.now);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(otherInRoom) << log;
    ASSERT_TRUE(connected);
    ASSERT_TRUE(InPlace(host, net::LobbyPlace::RoomLobby)) << log;
    EXPECT_NE(host.lobby.roomId, otherRoom);
    EXPECT_TRUE(host.lobby.isHost);
    EXPECT_EQ(host.lobby.members.size(), 2u) << "the host and its bot";
    EXPECT_EQ(other.lobby.place, net::LobbyPlace::RoomLobby);
    EXPECT_EQ(other.lobby.roomId, otherRoom);
    EXPECT_EQ(other.lobby.members.size(), 1u) << "nobody came into the other room";
}

// The side a bot takes is the one with fewer players, whoever they are; side 0 on a tie.
TEST(AutoHost, BotsJoinTheSideWithFewerPlayers)
{
    struct Case {
        std::vector<uint8_t> sides;
        uint8_t expected;
    };
    const Case cases[] = {
        {{}, 0}, {{0}, 1}, {{0, 1}, 0}, {{0, 1, 0}, 1}, {{1}, 0}, {{0, 0, 1}, 1}, {{1, 1, 0}, 0}, {{0, kTeamNone}, 1},
    };
    for (const Case& c : cases) {
        net::LobbyStateMessage lobby;
        for (const uint8_t side : c.sides) {
            net::LobbyMember member;
            member.side = side;
            lobby.members.push_back(member);
        }
        EXPECT_EQ(SideWithFewerPlayers(lobby), c.expected) << testing::PrintToString(c.sides);
    }
}

// With every room of the server taken, CREATE ROOM is answered: the room browser shows the
// server's notice that no room is free, and the player stays in the list.
TEST(SessionAgainstServer, WithEveryRoomTakenTheRoomBrowserSaysSo)
{
    DrivenServer driven;
    std::vector<std::unique_ptr<testnet::ScriptedClient>> holders;
    std::vector<testnet::ScriptedClient*> polled;
    for (int i = 0; i < net::kMaxRooms; ++i) {
        auto holder = std::make_unique<testnet::ScriptedClient>();
        ASSERT_TRUE(holder->Open(driven.server->socket.Port()));
        holder->profile.name = "H" + std::to_string(i);
        holder->keepSnapshots = false;
        polled.push_back(holder.get());
        holders.push_back(std::move(holder));
    }
    const auto step = [&] { driven.Step({}, nullptr); };
    // The server's lines are kept out of the test's output until every room is taken.
    testing::internal::CaptureStdout();
    int roomsTaken = 0;
    for (testnet::ScriptedClient* holder : polled) {
        holder->SendConnect();
        const bool accepted = testnet::PollUntil(polled, [&] { return holder->accepted; }, step);
        holder->SendLobby(net::LobbyAction::CreateRoom);
        const bool inRoom =
            accepted &&
            testnet::PollUntil(polled, [&] { return holder->lobby.place == net::LobbyPlace::RoomLobby; }, step);
        roomsTaken += inRoom ? 1 : 0;
    }
    GameSession player;
    const bool connected = player.Connect(driven.tuning, driven.Address());
    player.SetPlayerName("LATE");
    for (int i = 0; i < 64 * 5 && !(InPlace(player, net::LobbyPlace::NoRoom) &&
                                     player.lobby.rooms.size() == static_cast<size_t>(net::kMaxRooms));
         ++i) {
        driven.Step({&player}, nullptr);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(roomsTaken, net::kMaxRooms) << log;
    ASSERT_TRUE(connected);
    ASSERT_TRUE(InPlace(player, net::LobbyPlace::NoRoom)) << log;
    ASSERT_EQ(player.lobby.rooms.size(), static_cast<size_t>(net::kMaxRooms));

    const std::string notice = "the server has no free room";
    uitest::ScreenDriver d;
    const auto draw = [&] { return menu::DrawRoomBrowser(d.ctx, player, false); };
    d.Idle(draw);
    EXPECT_FALSE(d.Has(notice));
    d.ClickText("CREATE ROOM", draw);
    ASSERT_EQ(player.pendingAction, net::LobbyAction::CreateRoom);
    for (int i = 0; i < 64 * 5 && player.lobby.notice != notice; ++i) {
        driven.Step({&player}, nullptr);
    }
    EXPECT_EQ(player.lobby.notice, notice);
    EXPECT_EQ(player.lobby.place, net::LobbyPlace::NoRoom);
    d.Idle(draw);
    const std::optional<uitest::TextRun> shown = d.Find(notice);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->colour, menu::kAmber);
    EXPECT_EQ(driven.server->slots[static_cast<size_t>(player.ownSlot)].room, -1);
}

// A host's room on the real server: Tab and letters in its lobby and a click elsewhere leave it
// open, and a second player walks in; its password clicked, typed and entered locks it, the lobby
// says so, and only that password lets the second player in.
TEST(SessionAgainstServer, TabAndLettersLeaveTheHostsRoomOpenAndEnterInItsPasswordLocksIt)
{
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "the field clicked, wasd and Enter" : "Tab, wasd and a click elsewhere");
        DrivenServer driven;
        GameSession host;
        GameSession guest;
        ASSERT_TRUE(host.Connect(driven.tuning, driven.Address()));
        ASSERT_TRUE(guest.Connect(driven.tuning, driven.Address()));
        host.SetPlayerName("HOST");
        guest.SetPlayerName("GUEST");
        // The server's lines are kept until the end; a wait that runs out is named then.
        testing::internal::CaptureStdout();
        std::vector<std::string> missed;
        const auto waitFor = [&](const char* what, const std::function<bool()>& done) {
            for (int i = 0; i < 64 * 5 && !done(); ++i) driven.Step({&host, &guest}, nullptr);
            if (!done()) missed.push_back(what);
        };
        waitFor("both in the lobby", [&] { return InPlace(host, net::LobbyPlace::NoRoom) && guest.IsConnected(); });
        host.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        waitFor("the room made and listed", [&] {
            return InPlace(host, net::LobbyPlace::RoomLobby) && guest.lobby.rooms.size() == 1;
        });

        uitest::ScreenDriver d;
        menu::RoomLobbyScreenState() = {};
        const auto draw = [&] { menu::DrawRoomLobby(d.ctx, host, {}, {}); };
        d.Idle(draw);
        if (enter) {
            d.ClickText("anybody can join", draw);
        } else {
            d.Type(std::string(1, ui::kTabEdit), draw);
        }
        d.Type("wasd", draw);
        if (enter) {
            d.PressKey(&ui::Input::enter, draw);
        } else {
            d.Click(d.Panel().x + 12.0f, d.Panel().y + 530.0f, draw);  // an empty part of the panel
        }
        waitFor(enter ? "the room locked" : "the room still open", [&] {
            return host.pendingAction == net::LobbyAction::KeepAlive && host.lobby.hasPassword == enter &&
                   guest.lobby.rooms.size() == 1 && guest.lobby.rooms[0].hasPassword == enter;
        });
        d.Idle(draw);
        const bool saysLocked = d.Has("LOCKED - JOINING TAKES THE PASSWORD");

        const uint16_t room = guest.lobby.rooms.empty() ? 0 : guest.lobby.rooms[0].id;
        guest.QueueLobbyAction(net::LobbyAction::JoinRoom, room);
        waitFor("the join answered", [&] {
            return InPlace(guest, net::LobbyPlace::RoomLobby) || !guest.lobby.notice.empty();
        });
        const bool walkedIn = InPlace(guest, net::LobbyPlace::RoomLobby);
        const std::string notice = guest.lobby.notice;
        if (enter) {
            guest.SetRoomPassword("wasd");
            guest.QueueLobbyAction(net::LobbyAction::JoinRoom, room);
            waitFor("in with the password", [&] { return InPlace(guest, net::LobbyPlace::RoomLobby); });
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(missed.empty()) << testing::PrintToString(missed) << "\n" << log;
        EXPECT_EQ(saysLocked, enter);
        EXPECT_EQ(walkedIn, !enter) << log;
        EXPECT_EQ(notice, enter ? "wrong password" : "");
        EXPECT_EQ(log.find("failed the password") != std::string::npos, enter) << log;
    }
}

// A room locked by its first host, its password then changed by him, stays locked with that
// password when he leaves and the player who takes the room over acts in his lobby: a third player
// gets in with the password in force only. The new host may have joined before the lock, never
// having had the password, and turn the map over; or have joined with the old password, and click
// his password field and press Enter with nothing typed.
TEST(SessionAgainstServer, ALockedRoomKeepsItsPasswordWhenItsNextHostActs)
{
    const struct {
        const char* name;
        bool joinsLocked;  // the second player joins once the room is locked, with "lock"
        bool entersField;  // the new host presses Enter in his field; else turns the map over
    } cases[] = {
        {"joined before the lock, turns the map over", false, false},
        {"joined with the old password, Enter in his field", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenServer driven;
        GameSession first;
        GameSession second;
        GameSession third;
        for (GameSession* session : {&first, &second, &third}) {
            ASSERT_TRUE(session->Connect(driven.tuning, driven.Address()));
        }
        first.SetPlayerName("FIRST");
        second.SetPlayerName("SECOND");
        third.SetPlayerName("THIRD");
        testing::internal::CaptureStdout();
        std::vector<std::string> missed;
        const auto waitFor = [&](const char* what, const std::function<bool()>& done) {
            for (int i = 0; i < 64 * 5 && !done(); ++i) driven.Step({&first, &second, &third}, nullptr);
            if (!done()) missed.push_back(what);
        };
        const auto settled = [](const GameSession& session) {
            return session.pendingAction == net::LobbyAction::KeepAlive;
        };
        waitFor("all in the lobby", [&] {
            return InPlace(first, net::LobbyPlace::NoRoom) && InPlace(second, net::LobbyPlace::NoRoom) &&
                   InPlace(third, net::LobbyPlace::NoRoom);
        });
        first.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        waitFor("the room made and listed", [&] {
            return InPlace(first, net::LobbyPlace::RoomLobby) && second.lobby.rooms.size() == 1;
        });
        const uint16_t room = first.lobby.roomId;
        const auto secondJoins = [&] {
            second.QueueLobbyAction(net::LobbyAction::JoinRoom, room);
            waitFor("the second in the room", [&] { return InPlace(second, net::LobbyPlace::RoomLobby); });
        };
        if (!c.joinsLocked) secondJoins();

        // The first host locks the room in his lobby, then gives it another password.
        uitest::ScreenDriver firstScreen;
        menu::RoomLobbyScreenState() = {};
        const auto drawFirst = [&] { menu::DrawRoomLobby(firstScreen.ctx, first, {}, {}); };
        firstScreen.Idle(drawFirst);
        firstScreen.ClickText("anybody can join", drawFirst);
        firstScreen.Type("lock", drawFirst);
        firstScreen.PressKey(&ui::Input::enter, drawFirst);
        waitFor("the room locked", [&] {
            return settled(first) && second.hasLobbyView &&
                   (second.lobby.place == net::LobbyPlace::NoRoom
                        ? second.lobby.rooms.size() == 1 && second.lobby.rooms[0].hasPassword
                        : second.lobby.hasPassword);
        });
        if (c.joinsLocked) {
            second.SetRoomPassword("lock");
            secondJoins();
        }
        firstScreen.Idle(drawFirst);
        firstScreen.ClickText("lock", drawFirst);
        firstScreen.Type("\b\b\b\bbolt", drawFirst);
        firstScreen.PressKey(&ui::Input::enter, drawFirst);
        const std::string firstSent = first.roomPassword;
        waitFor("the password changed", [&] { return settled(first); });
        for (int i = 0; i < 32; ++i) driven.Step({&first, &second, &third}, nullptr);
        const int roomIndex = driven.server->slots[static_cast<size_t>(first.ownSlot)].room;
        ASSERT_GE(roomIndex, 0);
        const std::string changedTo = driven.server->rooms[static_cast<size_t>(roomIndex)].password;

        first.QueueLobbyAction(net::LobbyAction::LeaveRoom, 0);
        waitFor("the second host of the room",
                [&] { return InPlace(first, net::LobbyPlace::NoRoom) && second.lobby.isHost; });
        EXPECT_EQ(second.roomPassword, c.joinsLocked ? "lock" : "");
        EXPECT_TRUE(second.lobby.hasPassword);

        uitest::ScreenDriver secondScreen;
        menu::RoomLobbyScreenState() = {};
        const auto drawSecond = [&] { menu::DrawRoomLobby(secondScreen.ctx, second, {}, {}); };
        secondScreen.Idle(drawSecond);
        bool showsOldPassword = false;
        if (c.entersField) {
            showsOldPassword = secondScreen.Has("lock");
            // The field's middle: it may show a placeholder, or nothing.
            secondScreen.Click(secondScreen.Panel().x + 189.0f, secondScreen.Panel().y + 483.0f, drawSecond);
            EXPECT_NE(secondScreen.ctx.focusedId, 0u);
            secondScreen.PressKey(&ui::Input::enter, drawSecond);
            waitFor("whatever Enter did settled", [&] { return settled(second); });
        } else {
            const uint8_t map = second.lobby.settings.mapIndex;
            secondScreen.ClickText(">", drawSecond);
            EXPECT_EQ(second.pendingAction, net::LobbyAction::ChangeRoomSettings);
            waitFor("the map turned over", [&] { return settled(second) && second.lobby.settings.mapIndex != map; });
        }
        for (int i = 0; i < 32; ++i) driven.Step({&first, &second, &third}, nullptr);
        secondScreen.Idle(drawSecond);
        const bool stillLocked = second.lobby.hasPassword;
        const bool saysLocked = secondScreen.Has("LOCKED - JOINING TAKES THE PASSWORD");

        // A third player: refused without the password and with the old one, let in with the new.
        std::vector<std::string> notices;
        for (const char* password : {"", "lock", "bolt"}) {
            third.SetRoomPassword(password);
            third.QueueLobbyAction(net::LobbyAction::JoinRoom, room);
            waitFor("the join answered", [&] {
                return InPlace(third, net::LobbyPlace::RoomLobby) || !third.lobby.notice.empty();
            });
            notices.push_back(InPlace(third, net::LobbyPlace::RoomLobby) ? "in" : third.lobby.notice);
            // A refused join is asked again for 3 s, and each refusal's notice stands 6 s: the next
            // answer is told from them once both have gone.
            for (int i = 0; i < 64 * 12 && !(settled(third) && third.lobby.notice.empty()); ++i) {
                driven.Step({&first, &second, &third}, nullptr);
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(missed.empty()) << testing::PrintToString(missed) << "\n" << log;
        EXPECT_EQ(firstSent, "bolt");
        EXPECT_EQ(changedTo, "bolt") << "the first host's new password never reached the room";
        EXPECT_FALSE(showsOldPassword) << "the new host's field shows a password he did not type for the room";
        EXPECT_TRUE(stillLocked) << log;
        EXPECT_TRUE(saysLocked);
        EXPECT_THAT(notices, testing::ElementsAre("wrong password", "wrong password", "in")) << log;
    }
}

// The room list's Enter on the real server: after JOIN on an open room and LEAVE, a password typed
// and Enter go to the only locked room, not back to the open one; once a second room is locked,
// Enter with none picked joins neither, and the line over the field changes.
TEST(SessionAgainstServer, TheRoomListsEnterJoinsOnlyTheLockedRoomMeant)
{
    DrivenServer driven;
    GameSession openHost;
    GameSession lockedHost;
    GameSession otherHost;
    GameSession player;
    const auto all = {&openHost, &lockedHost, &otherHost, &player};
    for (GameSession* session : all) {
        ASSERT_TRUE(session->Connect(driven.tuning, driven.Address()));
    }
    testing::internal::CaptureStdout();
    std::vector<std::string> missed;
    const auto step = [&] { driven.Step({&openHost, &lockedHost, &otherHost, &player}, nullptr); };
    const auto waitFor = [&](const char* what, const std::function<bool()>& done) {
        for (int i = 0; i < 64 * 5 && !done(); ++i) step();
        if (!done()) missed.push_back(what);
    };
    const auto hostLockedRoom = [&](GameSession& host, const char* password) {
        host.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        waitFor("a room made", [&] { return InPlace(host, net::LobbyPlace::RoomLobby); });
        host.ChangeRoomPassword(password);
        host.RequestRoomSettings(host.lobby.settings);
        waitFor("the room locked",
                [&] { return host.pendingAction == net::LobbyAction::KeepAlive && host.lobby.hasPassword; });
    };
    const auto listed = [&](size_t rooms, size_t locked) {
        if (!InPlace(player, net::LobbyPlace::NoRoom) || player.lobby.rooms.size() != rooms) return false;
        size_t count = 0;
        for (const net::LobbyRoomEntry& room : player.lobby.rooms) count += room.hasPassword ? 1 : 0;
        return count == locked;
    };
    waitFor("all in the lobby", [&] {
        return std::all_of(all.begin(), all.end(), [](GameSession* s) { return InPlace(*s, net::LobbyPlace::NoRoom); });
    });
    openHost.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
    waitFor("the open room made", [&] { return InPlace(openHost, net::LobbyPlace::RoomLobby); });
    hostLockedRoom(lockedHost, "key");
    waitFor("two rooms listed, one locked", [&] { return listed(2, 1); });

    uitest::ScreenDriver d;
    menu::RoomBrowserScreenState() = {};
    menu::RoomLobbyScreenState() = {};
    const std::function<bool()> draw = [&] {
        if (player.lobby.place == net::LobbyPlace::RoomLobby) menu::DrawRoomLobby(d.ctx, player, {}, {});
        return player.lobby.place == net::LobbyPlace::NoRoom && menu::DrawRoomBrowser(d.ctx, player, false);
    };
    const auto typePasswordAndEnter = [&] {
        player.SetRoomPassword("");
        d.Idle(draw);
        d.ClickText("none", draw);
        d.Type("key", draw);
        d.PressKey(&ui::Input::enter, draw);
    };
    d.Idle(draw);
    const size_t openRow = player.lobby.rooms.size() == 2 && player.lobby.rooms[1].id == openHost.lobby.roomId ? 1 : 0;
    d.ClickText("JOIN", draw, openRow);
    waitFor("in the open room", [&] { return InPlace(player, net::LobbyPlace::RoomLobby); });
    const uint16_t firstJoined = player.lobby.roomId;
    d.Idle(draw);
    d.ClickText("LEAVE", draw);
    waitFor("back on the list", [&] { return listed(2, 1); });
    typePasswordAndEnter();
    waitFor("Enter answered",
            [&] { return !InPlace(player, net::LobbyPlace::NoRoom) || !player.lobby.notice.empty(); });
    const uint16_t enteredRoom = InPlace(player, net::LobbyPlace::RoomLobby) ? player.lobby.roomId : 0;

    // A second locked room; back on the list, nothing picked.
    player.QueueLobbyAction(net::LobbyAction::LeaveRoom, 0);
    hostLockedRoom(otherHost, "key");
    waitFor("three rooms listed, two locked", [&] { return listed(3, 2); });
    d.Idle(draw);
    const bool askedBefore = d.Has("password, for a locked room");
    typePasswordAndEnter();
    const bool pendingAfterEnter = player.pendingAction != net::LobbyAction::KeepAlive;
    for (int i = 0; i < 64; ++i) step();
    d.Idle(draw);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(missed.empty()) << testing::PrintToString(missed) << "\n" << log;
    EXPECT_EQ(firstJoined, openHost.lobby.roomId);
    EXPECT_EQ(enteredRoom, lockedHost.lobby.roomId) << "the open room is " << openHost.lobby.roomId << "\n" << log;
    EXPECT_TRUE(askedBefore);
    EXPECT_FALSE(pendingAfterEnter) << "asked to join room " << player.pendingRoomId;
    EXPECT_TRUE(InPlace(player, net::LobbyPlace::NoRoom));
    EXPECT_FALSE(d.Has("password, for a locked room")) << "the line over the field says what to do";
}

// Two locked rooms, ALPHA and GAMMA; JOIN on GAMMA with no password typed asks for it, and GAMMA's
// host then opens his room. GAMMA's password typed and Enter take the player into GAMMA, not to
// ALPHA, the only locked room listed by then: no failed password on the server, no notice.
TEST(SessionAgainstServer, EnterForALockedRoomPickedAndOpenedSinceJoinsThatRoom)
{
    DrivenServer driven;
    GameSession alphaHost;
    GameSession gammaHost;
    GameSession player;
    const auto all = {&alphaHost, &gammaHost, &player};
    for (GameSession* session : all) {
        ASSERT_TRUE(session->Connect(driven.tuning, driven.Address()));
    }
    alphaHost.SetPlayerName("ALPHA");
    gammaHost.SetPlayerName("GAMMA");
    testing::internal::CaptureStdout();
    std::vector<std::string> missed;
    const auto step = [&] { driven.Step({&alphaHost, &gammaHost, &player}, nullptr); };
    const auto waitFor = [&](const char* what, const std::function<bool()>& done) {
        for (int i = 0; i < 64 * 5 && !done(); ++i) step();
        if (!done()) missed.push_back(what);
    };
    const auto settled = [](const GameSession& s) { return s.pendingAction == net::LobbyAction::KeepAlive; };
    const auto lockRoom = [&](GameSession& host, const char* password) {
        host.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        waitFor("a room made", [&] { return InPlace(host, net::LobbyPlace::RoomLobby); });
        host.ChangeRoomPassword(password);
        host.RequestRoomSettings(host.lobby.settings);
        waitFor("the room locked", [&] { return settled(host) && host.lobby.hasPassword == (password[0] != 0); });
    };
    const auto lockedListed = [&] {
        size_t count = 0;
        for (const net::LobbyRoomEntry& room : player.lobby.rooms) count += room.hasPassword ? 1 : 0;
        return InPlace(player, net::LobbyPlace::NoRoom) && player.lobby.rooms.size() == 2 ? count : size_t(9);
    };
    waitFor("all in the lobby", [&] {
        return std::all_of(all.begin(), all.end(), [](GameSession* s) { return InPlace(*s, net::LobbyPlace::NoRoom); });
    });
    lockRoom(alphaHost, "alpha");
    lockRoom(gammaHost, "gamma");
    waitFor("both rooms listed, locked", [&] { return lockedListed() == 2; });

    uitest::ScreenDriver d;
    menu::RoomBrowserScreenState() = {};
    const std::function<bool()> draw = [&] {
        return player.lobby.place == net::LobbyPlace::NoRoom && menu::DrawRoomBrowser(d.ctx, player, false);
    };
    d.Idle(draw);
    const size_t gammaRow = player.lobby.rooms.size() == 2 && player.lobby.rooms[1].id == gammaHost.lobby.roomId;
    d.ClickText("JOIN", draw, gammaRow);
    const bool asked = settled(player);

    gammaHost.ChangeRoomPassword("");
    gammaHost.RequestRoomSettings(gammaHost.lobby.settings);
    waitFor("GAMMA opened and listed so", [&] { return settled(gammaHost) && lockedListed() == 1; });
    d.Idle(draw);
    d.ClickText("none", draw);
    d.Type("gamma", draw);
    d.PressKey(&ui::Input::enter, draw);
    waitFor("Enter answered",
            [&] { return !InPlace(player, net::LobbyPlace::NoRoom) || !player.lobby.notice.empty(); });
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(missed.empty()) << testing::PrintToString(missed) << "\n" << log;
    EXPECT_TRUE(asked) << "JOIN on a locked room with no password asks for it";
    EXPECT_TRUE(InPlace(player, net::LobbyPlace::RoomLobby));
    EXPECT_EQ(player.lobby.roomId, gammaHost.lobby.roomId) << "ALPHA is " << alphaHost.lobby.roomId;
    EXPECT_EQ(player.lobby.notice, "");
    EXPECT_THAT(log, testing::Not(HasSubstr("failed the password"))) << log;
}

// A host in his own room, joined through a link that drops the settings requests giving one password
// (`dropped`) while `dropsLeft` lasts, and counts those of it that get through (`carried`).
struct HostBehindLossyLink {
    DrivenServer driven;
    GameSession host;
    sessiontest::LossyLink link{driven.Address()};
    std::string dropped;
    int dropsLeft = 0;
    int carried = 0;
    std::vector<std::string> missed;  // what was waited for and never came

    HostBehindLossyLink()
    {
        link.dropFromClient = [this](net::OpenedDatagram& opened) {
            net::LobbyRequestMessage request;
            if (opened.type != net::MessageType::LobbyRequest || !net::ReadMessage(opened.reader, request) ||
                !request.setsPassword || request.password != dropped) {
                return false;
            }
            if (dropsLeft == 0) {
                ++carried;
                return false;
            }
            --dropsLeft;
            return true;
        };
    }

    void Step()
    {
        driven.now += kStep;
        host.PollNetwork(driven.now, nullptr);
        link.Carry();
        driven.server->Update(driven.now);
        link.Carry();
    }

    void WaitFor(const std::string& what, const std::function<bool()>& done)
    {
        for (int i = 0; i < 64 * 5 && !done(); ++i) Step();
        if (!done()) missed.push_back(what);
    }

    bool Settled() const { return host.pendingAction == net::LobbyAction::KeepAlive; }

    std::string RoomPassword() const
    {
        const int room = driven.server->slots[static_cast<size_t>(host.ownSlot)].room;
        return room < 0 ? "(no room)" : driven.server->rooms[static_cast<size_t>(room)].password;
    }

    // Connects and creates his room; false when he never got there.
    bool IntoHisRoom()
    {
        if (!host.Connect(driven.tuning, link.Address())) return false;
        host.SetPlayerName("HOST");
        WaitFor("in the lobby", [&] { return InPlace(host, net::LobbyPlace::NoRoom); });
        host.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
        WaitFor("in his room", [&] { return InPlace(host, net::LobbyPlace::RoomLobby); });
        return InPlace(host, net::LobbyPlace::RoomLobby);
    }
};

// A host's new password for his locked room reaches it though the first datagram that carries it,
// or the first two, are lost on the way: the lobby state says only that the room is locked, not
// with which password. Each change is made at another point of the server's lobby-state period.
TEST(SessionAgainstServer, AHostsNewPasswordReachesHisLockedRoomThoughItsFirstDatagramsAreLost)
{
    HostBehindLossyLink h;
    testing::internal::CaptureStdout();
    if (!h.IntoHisRoom()) {
        const std::string log = testing::internal::GetCapturedStdout();
        FAIL() << testing::PrintToString(h.missed) << "\n" << log;
    }

    std::vector<std::string> kept;  // "lost n, tick t: the room kept x for y"
    int change = 0;
    for (const int lost : {0, 1, 2}) {
        for (int tick = 0; tick < 13; ++tick) {  // a lobby state goes out every 12.8 ticks
            for (int i = 0; i < tick; ++i) h.Step();
            const std::string before = h.RoomPassword();
            const std::string wanted = "pw" + std::to_string(++change);
            h.dropped = wanted;
            h.dropsLeft = lost;
            h.host.ChangeRoomPassword(wanted.c_str());
            h.host.RequestRoomSettings(h.host.lobby.settings);
            h.WaitFor(wanted + " settled", [&] { return h.Settled(); });
            for (int i = 0; i < 32; ++i) h.Step();  // anything still on its way arrives
            if (h.RoomPassword() != wanted) {
                kept.push_back("lost " + std::to_string(lost) + ", tick " + std::to_string(tick) + ": the room kept " +
                               h.RoomPassword() + " for " + wanted);
            }
            if (lost > 0 && before.empty()) h.missed.push_back("the room was open before " + wanted);
        }
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(h.missed.empty()) << testing::PrintToString(h.missed) << "\n" << log;
    EXPECT_TRUE(kept.empty()) << kept.size() << " of 39 changes lost: " << testing::PrintToString(kept);
}

// A host's new password whose every copy is lost leaves the room with the old one, while his field
// shows the new one under LOCKED; his retry, a click in the field and Enter, sends it again and the
// room takes it. Each change is made at another point of the server's lobby-state period.
TEST(SessionAgainstServer, AHostsRetryInHisFieldGivesTheRoomTheNewPasswordAllOfWhoseCopiesWereLost)
{
    HostBehindLossyLink h;
    GameSession& host = h.host;
    testing::internal::CaptureStdout();
    if (!h.IntoHisRoom()) {
        const std::string log = testing::internal::GetCapturedStdout();
        FAIL() << testing::PrintToString(h.missed) << "\n" << log;
    }
    host.ChangeRoomPassword("pw0");
    host.RequestRoomSettings(host.lobby.settings);
    h.WaitFor("the room locked", [&] { return h.Settled() && host.lobby.hasPassword; });

    uitest::ScreenDriver d;
    menu::RoomLobbyScreenState() = {};
    const auto draw = [&] { menu::DrawRoomLobby(d.ctx, host, {}, {}); };
    std::vector<std::string> lost;     // "pwN: lost" when the room kept the password before it
    std::vector<std::string> retries;  // "pwN: n requests, the room has x"
    std::string old = "pw0";
    for (int change = 1; change <= 4; ++change) {
        for (int i = 0; i < change * 3; ++i) h.Step();  // a lobby state goes out every 12.8 ticks
        const std::string wanted = "pw" + std::to_string(change);
        h.dropped = wanted;
        h.dropsLeft = 3;
        h.carried = 0;
        const std::string before = h.RoomPassword();
        d.Idle(draw);
        d.ClickText(old, draw);
        d.Type(std::string(old.size(), ui::kEraseEdit) + wanted, draw);
        d.PressKey(&ui::Input::enter, draw);
        h.WaitFor(wanted + " settled", [&] { return h.Settled(); });
        for (int i = 0; i < 32; ++i) h.Step();  // anything still on its way arrives
        d.Idle(draw);
        lost.push_back(wanted + (h.RoomPassword() == before ? ": lost" : ": reached the room") +
                       (d.Has(wanted) && d.Has("LOCKED - JOINING TAKES THE PASSWORD") ? ", the field shows it" : ""));

        d.ClickText(wanted, draw);
        d.PressKey(&ui::Input::enter, draw);
        h.WaitFor(wanted + " sent again and settled", [&] { return h.Settled(); });
        for (int i = 0; i < 32; ++i) h.Step();
        retries.push_back(wanted + ": " + std::to_string(h.carried) + " requests, the room has " + h.RoomPassword());
        EXPECT_GE(h.carried, 3) << wanted << ": as many copies as the change";
        old = wanted;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(h.missed.empty()) << testing::PrintToString(h.missed) << "\n" << log;
    EXPECT_THAT(lost, testing::Each(testing::EndsWith(": lost, the field shows it")));
    ASSERT_EQ(retries.size(), 4u);
    for (int change = 1; change <= 4; ++change) {
        const std::string& retry = retries[static_cast<size_t>(change - 1)];
        EXPECT_THAT(retry, testing::EndsWith("the room has pw" + std::to_string(change)));
    }
}

TEST(Joining, HostingStartsALocalServerAndLeavingStopsIt)
{
    tune::Tuning tuning;
    tuning.network.port = 0;  // any free port for the in-process server
    tuning.loop.workerThreads = 1;
    JoinState join;
    GameSession session;
    testing::internal::CaptureStdout();
    HostAndJoinLocal(join, session, tuning);
    const bool connected = [&] {
        const double deadline = SecondsSinceStart() + 60.0;
        while (SecondsSinceStart() < deadline && !session.IsConnected()) {
            session.PollNetwork(SecondsSinceStart(), nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return session.IsConnected();
    }();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(join.localServerRunning);
    EXPECT_EQ(join.screen, Screen::Joined);
    EXPECT_EQ(join.shownAddress, "127.0.0.1");
    EXPECT_TRUE(connected);

    LeaveGame(join, session);
    EXPECT_FALSE(join.localServerRunning);
    EXPECT_EQ(join.screen, Screen::Title);
    EXPECT_EQ(session.state, GameSession::State::Idle);
    EXPECT_FALSE(join.localServer.thread.joinable());

    // Leaving from the title menu only sets the title again.
    LeaveGame(join, session);
    EXPECT_EQ(join.screen, Screen::Title);
}

TEST(Joining, ATakenPortIsJoinedAndAnEmptyAddressIsNothing)
{
    net::UdpSocket holder;  // another server's port
    ASSERT_TRUE(holder.Open(0));
    tune::Tuning tuning;
    tuning.network.port = holder.Port();
    tuning.loop.workerThreads = 1;
    JoinState join;
    GameSession session;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    HostAndJoinLocal(join, session, tuning);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(join.localServerRunning);
    EXPECT_THAT(out, HasSubstr("[client] port " + std::to_string(holder.Port()) +
                               " already in use, joining the local server\n"));
    EXPECT_EQ(join.screen, Screen::Joined);
    EXPECT_EQ(session.server, net::LoopbackAddress(holder.Port()));
    LeaveGame(join, session);

    testing::internal::CaptureStdout();
    JoinServer(join, session, tuning);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(join.screen, Screen::Title);

    join.typedAddress = "localhost:" + std::to_string(holder.Port());
    testing::internal::CaptureStdout();
    JoinServer(join, session, tuning);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("[client] joining " + join.typedAddress + "\n"));
    EXPECT_EQ(join.screen, Screen::Joined);
    EXPECT_EQ(join.shownAddress, join.typedAddress);
    EXPECT_EQ(session.server, net::LoopbackAddress(holder.Port()));
}

// The grey lines under the address on the multiplayer screen, joined.
std::string SaidOnTheScreen(GameSession& session, const std::string& shown)
{
    uitest::ScreenDriver d;
    static const net::Updater::Status idle;
    d.Idle([&] { return menu::DrawMultiplayerScreen(d.ctx, session, shown.c_str(), false, false, idle, {}, {}); });
    std::string said = "?:";
    for (const char* title : {"NO RESPONSE", "PORT IN USE", "NO PLACE YET"}) {
        if (d.Has(title)) said = std::string(title) + ":";
    }
    for (const uitest::TextRun& run : d.Texts()) {
        if (run.colour == menu::kGrey && run.text != shown) said += " " + run.text;
    }
    return said;
}

// A socket bound to one loop-back address (the whole of 127/8 is this machine): a stranger
// elsewhere on the network who can send to the player's port.
struct StraySocket {
    int fd = -1;
    uint16_t port = 0;
    explicit StraySocket(uint32_t ip)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(ip);
        socklen_t size = sizeof local;
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            port = ntohs(local.sin_port);
        }
    }
    ~StraySocket()
    {
        if (fd >= 0) close(fd);
    }
    StraySocket(const StraySocket&) = delete;
    StraySocket& operator=(const StraySocket&) = delete;
    bool SendTo(uint16_t toPort, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(0x7F000001u);
        to.sin_port = htons(toPort);
        return sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }
};

template <class Message>
std::vector<uint8_t> Encoded(const Message& message)
{
    net::MessageBuffer<Message> words{};
    const int length = net::EncodeMessage(message, words);
    EXPECT_GT(length, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    return std::vector<uint8_t>(bytes, bytes + length);
}

// Nothing listens at the address asked, and a stranger at 127.0.0.9 sends one datagram to the
// player's port from the game port asked. Only a datagram that reads whole as an answer to a
// Connect (this protocol's Accept or Refuse, nothing cut short, nothing after) is named, on the
// screen and in the line alike, and as what the game knows: an answer came from there, which may
// be the server at another of its addresses. Nothing tells the player to go there.
TEST(Joining, OnlyAWholeAnswerFromTheGamePortIsNamedAndNotAsAnInstruction)
{
    ASSERT_TRUE(net::StartupSockets());
    StraySocket stray(0x7F000009u);
    StraySocket strayElsewhere(0x7F000009u);  // the same host at another port
    ASSERT_NE(stray.port, 0);
    ASSERT_NE(strayElsewhere.port, 0);
    const std::string port = std::to_string(stray.port);
    const std::string asked = "127.0.0.3:" + port;

    net::AcceptMessage accept;
    accept.slot = 3;
    accept.cookie = 0x0123456789ABCDEFull;
    accept.admitted = true;
    const std::vector<uint8_t> wholeAccept = Encoded(accept);
    net::RefuseMessage version;
    version.reason = static_cast<uint8_t>(net::RefuseReason::ProtocolMismatch);
    version.protocolVersion = 42;
    auto cut = [](std::vector<uint8_t> bytes, size_t length) { bytes.resize(length); return bytes; };
    auto longer = [](std::vector<uint8_t> bytes, size_t more) { bytes.resize(bytes.size() + more, 0); return bytes; };
    net::LobbyStateMessage lobby;
    lobby.ownSlot = 3;

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromGamePort;
        bool named;
    } cases[] = {
        {"nothing at all", {}, true, false},
        {"an Accept's header alone (47 54 02 00)", {0x47, 0x54, 0x02, 0x00}, true, false},
        {"three bytes", {0x47, 0x54, 0x03}, true, false},
        {"a whole Accept cut by its last word", cut(wholeAccept, wholeAccept.size() - 4), true, false},
        {"a whole Accept and a word more", longer(wholeAccept, 4), true, false},
        {"a whole Accept and a byte more", longer(wholeAccept, 1), true, false},
        {"the magic and a type only clients send", Encoded(net::ConnectMessage{}), true, false},
        {"the magic and another type the server sends", Encoded(lobby), true, false},
        {"another magic", {0x48, 0x54, 0x02, 0x00, 0, 0, 0, 0}, true, false},
        {"a whole Accept from another port", wholeAccept, false, false},
        {"a whole Accept", wholeAccept, true, true},
        {"a whole Refuse: the server is full (47 54 03 00)", {0x47, 0x54, 0x03, 0x00}, true, true},
        {"a whole Refuse: another version", Encoded(version), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameSession session;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(session.Connect(tune::Tuning{}, net::Address{0x7F000003u, stray.port}));
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        session.PollNetwork(100.0, nullptr);
        if (!c.bytes.empty()) {
            ASSERT_TRUE((c.fromGamePort ? stray : strayElsewhere).SendTo(session.socket.Port(), c.bytes));
        }
        session.PollNetwork(100.1, nullptr);
        session.PollNetwork(105.01, nullptr);  // past the wait for an answer
        const std::string line = testing::internal::GetCapturedStderr();
        const std::string said = SaidOnTheScreen(session, asked);
        if (c.named) {
            const std::string from = "127.0.0.9:" + port;
            EXPECT_EQ(line, "[client] no answer from " + asked + " in 5 s; an answer came from " + from +
                                " instead, which may be this server at another of its addresses\n");
            EXPECT_EQ(said, "NO RESPONSE: an answer came from " + from +
                                " instead, which may be this server at another of its addresses");
        } else {
            EXPECT_EQ(line, "[client] no answer from " + asked +
                                " in 5 s: is the server running, and its port open? A server with several "
                                "addresses may be answering from another one\n");
            EXPECT_EQ(said, "NO RESPONSE: is the server running, and the port open? A server with several "
                            "addresses may be answering from another one");
        }
        EXPECT_EQ(said.find("connect to"), std::string::npos);
        EXPECT_EQ(session.state, GameSession::State::Connecting);
        EXPECT_FALSE(session.answered);
    }
}

// A program that is no game server holds the game port: hosting joins it and hears nothing, and
// the screen and the line say what holds the port instead of asking whether a server runs, even
// when an answer comes from another address meanwhile. A typed address that never answers still
// asks.
TEST(Joining, APortHeldByAnotherProgramIsSaidOnTheScreen)
{
    net::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    const std::string port = std::to_string(holder.Port());
    tune::Tuning tuning;
    tuning.network.port = holder.Port();
    tuning.loop.workerThreads = 1;
    const std::string portSentence = "UDP port " + port + " is in use by another program that does not answer";
    const std::string askSentence =
        "is the server running, and the port open? A server with several addresses may be answering from another "
        "one";
    const struct {
        const char* what;
        bool hosting;
        bool answerFromElsewhere;  // a whole Accept from 127.0.0.9 at the game port
        std::string screen;
        std::string line;
    } cases[] = {
        {"hosting", true, false, "PORT IN USE: " + portSentence,
         "[client] no answer from 127.0.0.1:" + port + " in 5 s: " + portSentence + "\n"},
        {"hosting, and an answer from elsewhere", true, true, "PORT IN USE: " + portSentence,
         "[client] no answer from 127.0.0.1:" + port + " in 5 s: " + portSentence + "\n"},
        {"joining", false, false, "NO RESPONSE: " + askSentence,
         "[client] no answer from 127.0.0.1:" + port +
             " in 5 s: is the server running, and its port open? A server with several addresses may be answering "
             "from another one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JoinState join;
        GameSession session;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (c.hosting) {
            HostAndJoinLocal(join, session, tuning);
        } else {
            join.typedAddress = "127.0.0.1:" + port;
            JoinServer(join, session, tuning);
        }
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(join.screen, Screen::Joined);
        testing::internal::CaptureStderr();
        session.PollNetwork(100.0, nullptr);
        if (c.answerFromElsewhere) {
            net::AcceptMessage accept;
            net::MessageBuffer<net::AcceptMessage> words{};
            const int length = net::EncodeMessage(accept, words);
            ASSERT_TRUE(holder.SendTo(net::LoopbackAddress(session.socket.Port()), words.data(), length, 0x7F000009u));
        }
        session.PollNetwork(100.1, nullptr);
        session.PollNetwork(106.0, nullptr);  // past the wait for an answer
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        if (c.answerFromElsewhere) {
            EXPECT_EQ(session.answerFromElsewhere, (net::Address{0x7F000009u, holder.Port()}));
        }
        EXPECT_EQ(SaidOnTheScreen(session, join.shownAddress), c.screen);
        LeaveGame(join, session);
    }
}

// How a stand-in server answers a session's requests for a place, never giving one: not at all,
// every request with the value for the session's address, or, as the server's intake does, only
// the requests that ask for the value (an echo it does not admit goes unanswered).
enum class Answering { Nothing, EveryRequest, ValueRequests };

struct PlaceRequest {
    double at = 0.0;
    uint64_t value = 0;  // the value echoed, 0 for a request that asks for it
};

constexpr uint64_t kPlaceValue = 0x0123456789ABCDEFull;

// Polls the session every 0.05 s from `from` until `to`, the stand-in answering as told; returns
// the requests the session sent.
std::vector<PlaceRequest> AskForAPlace(sessiontest::StandInServer& server, GameSession& session, double from,
                                       double to, Answering answering)
{
    std::vector<PlaceRequest> requests;
    for (double now = from; now < to; now += 0.05) {
        session.PollNetwork(now, nullptr);
        for (const sessiontest::Received& request : server.DrainOfType(net::MessageType::Connect)) {
            net::BitReader reader = request.Reader();
            EXPECT_EQ(reader.Read(8), net::kProtocolVersion);
            const uint64_t high = reader.Read(32);
            requests.push_back({now, high << 32 | reader.Read(32)});
            if (answering == Answering::EveryRequest ||
                (answering == Answering::ValueRequests && requests.back().value == 0)) {
                net::AcceptMessage value;  // no place: the value to echo
                value.cookie = kPlaceValue;
                server.SendTo(session, value);
            }
        }
    }
    return requests;
}

size_t EchoesFrom(const std::vector<PlaceRequest>& requests, double from)
{
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [from](const PlaceRequest& r) {
        return r.at >= from && r.value == kPlaceValue;
    }));
}

size_t ValueRequestsFrom(const std::vector<PlaceRequest>& requests, double from)
{
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [from](const PlaceRequest& r) {
        return r.at >= from && r.value == 0;
    }));
}

// What asking for the value once a second gives over `seconds` of polls 0.05 s apart.
size_t MostValueRequestsIn(double seconds)
{
    return static_cast<size_t>(seconds / kValueAskSeconds) + 1;
}

size_t LeastValueRequestsIn(double seconds)
{
    return static_cast<size_t>(seconds / (kValueAskSeconds + 0.05));
}

const struct {
    const char* what;
    Answering answering;
} kPlaceAnswering[] = {{"every request answered with the value", Answering::EveryRequest},
                       {"only the requests for the value answered", Answering::ValueRequests}};

// A server that answers the player's requests with the value for the player's address but gives
// no place (its intake busy, or the address admitted as often as it may lately) is heard: the
// screen and the line say that it answers and has given no place yet, and the client keeps
// asking, with the value. Whether each request is answered or, as the intake leaves an echo it
// does not admit unanswered, only those that ask for the value, which the client sends now and
// then while it hears nothing.
TEST(Joining, AServerThatAnswersButGivesNoPlaceIsSaidToAnswerAndIsStillAsked)
{
    for (const auto& c : kPlaceAnswering) {
        SCOPED_TRACE(c.what);
        sessiontest::StandInServer server;
        GameSession session;
        testing::internal::CaptureStdout();
        server.Attach(session);
        testing::internal::GetCapturedStdout();
        const std::string asked = net::FormatAddress(server.Address());
        testing::internal::CaptureStderr();
        const std::vector<PlaceRequest> requests = AskForAPlace(server, session, 100.0, 112.0, c.answering);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[client] " + asked + " answers, but has not given this client a place in 5 s; still asking\n");
        EXPECT_EQ(SaidOnTheScreen(session, asked),
                  "NO PLACE YET: the server answers, but has not given this client a place yet; still asking");
        EXPECT_EQ(session.state, GameSession::State::Connecting);
        EXPECT_GE(EchoesFrom(requests, 105.0), 3u);
        // The value is asked for only while nothing is heard, then once a second.
        if (c.answering == Answering::EveryRequest) {
            EXPECT_EQ(ValueRequestsFrom(requests, 100.05), 0u);
        } else {
            EXPECT_LE(ValueRequestsFrom(requests, 100.05), MostValueRequestsIn(12.0));
            EXPECT_GE(ValueRequestsFrom(requests, 100.05), LeastValueRequestsIn(12.0) - 2);
        }
    }
}

// A server that gave its value and then falls silent, as one that stopped or was cut off: once it
// has said nothing for 5 s the screen and one line say that it no longer answers, however long the
// player waits, and the client keeps asking; when it answers again, the screen says it answers,
// with one line more.
TEST(Joining, AServerThatFallsSilentAfterItsValueIsSaidNoLongerToAnswer)
{
    for (const auto& c : kPlaceAnswering) {
        SCOPED_TRACE(c.what);
        sessiontest::StandInServer server;
        GameSession session;
        testing::internal::CaptureStdout();
        server.Attach(session);
        testing::internal::GetCapturedStdout();
        const std::string asked = net::FormatAddress(server.Address());
        const std::string noPlaceYet =
            "NO PLACE YET: the server answers, but has not given this client a place yet; still asking";
        testing::internal::CaptureStderr();
        AskForAPlace(server, session, 100.0, 108.0, c.answering);
        AskForAPlace(server, session, 108.0, 108.01, Answering::Nothing);  // its last answer arrives
        const double heard = session.lastHeard;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[client] " + asked + " answers, but has not given this client a place in 5 s; still asking\n");

        testing::internal::CaptureStderr();
        AskForAPlace(server, session, 108.05, heard + 4.99, Answering::Nothing);
        EXPECT_EQ(SaidOnTheScreen(session, asked), noPlaceYet) << "silent for 5 s at most";
        const std::vector<PlaceRequest> silent = AskForAPlace(server, session, heard + 5.01, 132.0, Answering::Nothing);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[client] " + asked + " no longer answers: nothing from it in 5 s; still asking\n");
        EXPECT_EQ(SaidOnTheScreen(session, asked),
                  "NO RESPONSE: the server answered before, but no longer does; is it still running? Still asking");
        EXPECT_EQ(session.state, GameSession::State::Connecting);
        EXPECT_GE(EchoesFrom(silent, 120.0), 3u) << "still asking, with the value";
        const double silence = 132.0 - (heard + 5.01);
        EXPECT_LE(ValueRequestsFrom(silent, 0.0), MostValueRequestsIn(silence)) << "the value asked once a second";
        EXPECT_GE(ValueRequestsFrom(silent, 0.0), LeastValueRequestsIn(silence) - 1) << "and asked all the while";

        testing::internal::CaptureStderr();
        AskForAPlace(server, session, 132.0, 134.0, c.answering);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[client] " + asked + " answers again, but has not given this client a place yet; still asking\n");
        EXPECT_EQ(SaidOnTheScreen(session, asked), noPlaceYet);
    }
}

}  // namespace sessionservertest
