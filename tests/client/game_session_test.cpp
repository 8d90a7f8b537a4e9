// The session's connection over real loop-back UDP: the connect requests, acceptance, refusals,
// the kick, the silence time-out, and what is ignored on the way.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/game_session.h"
#include "net/chat_messages.h"
#include "net/connection_messages.h"
#include "net/lobby_messages.h"
#include "session_test_server.h"

namespace gamesessiontest {

using sessiontest::StandInServer;
using testing::HasSubstr;

TEST(GameSessionConnection, AsksEveryQuarterSecondUntilAcceptedOnce)
{
    StandInServer server;
    GameSession session;
    server.Attach(session);
    EXPECT_EQ(session.state, GameSession::State::Connecting);

    const struct {
        double now;
        size_t requests;
    } polls[] = {{100.0, 1}, {100.1, 0}, {100.3, 1}, {100.5, 0}, {100.6, 1}};
    for (const auto& poll : polls) {
        session.PollNetwork(poll.now, nullptr);
        const auto sent = server.DrainOfType(net::MessageType::Connect);
        EXPECT_EQ(sent.size(), poll.requests) << poll.now;
        if (!sent.empty()) {
            // Each request is expected at its full padded size, and its first byte carries the
            // protocol version.
            EXPECT_EQ(sent[0].length, net::kConnectBytes);  // padded: never answered with more
            net::BitReader reader = sent[0].Reader();
            EXPECT_EQ(reader.Read(8), net::kProtocolVersion);
        }
    }
    EXPECT_NEAR(session.connectingSeconds, 0.6, 1e-9);

    // The server's first Accept asks for its value back: the session echoes it at once, and in
    // every later Connect of the attempt, and is not connected yet.
    net::AcceptMessage challenge;
    // The 64-bit value comes back in two 32-bit reads, the high half 0x11223344 first and then the
    // low half 0x55667788.
    challenge.cookie = 0x1122334455667788ull;
    server.SendTo(session, challenge);
    session.PollNetwork(100.65, nullptr);
    EXPECT_FALSE(session.IsConnected());
    // The poll at 233 already sent the echo, so the first pass drains only that one; the pass at
    // 100.95 finds the next resend, 0.3 s later, still carrying the value.
    for (const double at : {100.65, 100.95}) {
        session.PollNetwork(at, nullptr);
        const auto echoes = server.DrainOfType(net::MessageType::Connect);
        ASSERT_EQ(echoes.size(), 1u) << at;
        EXPECT_EQ(echoes[0].length, net::kConnectBytes);
        net::BitReader reader = echoes[0].Reader();
        EXPECT_EQ(reader.Read(8), net::kProtocolVersion);
        EXPECT_EQ(reader.Read(32), 0x11223344u);
        EXPECT_EQ(reader.Read(32), 0x55667788u);
    }

    // Only the first admitting Accept is taken: it prints one line and sets slot 7 and build 99,
    // while the later one with slot 9 and build 5 changes nothing and no Connect follows.
    testing::internal::CaptureStdout();
    net::AcceptMessage accept;
    accept.slot = 7;
    accept.build = 99;
    accept.admitted = true;
    server.SendTo(session, accept);
    session.PollNetwork(100.7, nullptr);
    accept.slot = 9;
    accept.build = 5;
    server.SendTo(session, accept);
    session.PollNetwork(100.8, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[client] connected as player 7\n");
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(session.ownSlot, 7);
    EXPECT_EQ(session.serverBuild, 99u);
    EXPECT_TRUE(server.DrainOfType(net::MessageType::Connect).empty());
}

// Each case gets a fresh server and session, so no state carries over from one refusal to the
// next.
TEST(GameSessionConnection, RefusalsEndTheAttemptAndSayWhy)
{
    // Only the version mismatch keeps the server's protocol and build from the refusal; the others
    // leave both at 0, and an unknown reason, 7 here, is expected to read as server full.
    const struct {
        uint8_t reason;
        GameSession::Refusal refusal;
        uint32_t protocol;
        uint32_t build;
        const char* line;
    } cases[] = {
        {1, GameSession::Refusal::VersionMismatch, 40, 83,
         "[client] version mismatch: this build speaks 44, the server speaks 40\n"},
        {0, GameSession::Refusal::ServerFull, 0, 0, "[client] server full\n"},
        {2, GameSession::Refusal::AddressLimit, 0, 0,
         "[client] refused: too many players from this network address on the server\n"},
        {7, GameSession::Refusal::ServerFull, 0, 0, "[client] server full\n"},
    };
    for (const auto& c : cases) {
        StandInServer server;
        GameSession session;
        server.Attach(session);
        session.PollNetwork(1.0, nullptr);
        net::RefuseMessage refuse;
        refuse.reason = c.reason;
        refuse.protocolVersion = 40;
        refuse.build = 83;
        server.SendTo(session, refuse);
        // Stderr is captured around just this poll, because it is the one that reads the refusal
        // and prints its line.
        testing::internal::CaptureStderr();
        session.PollNetwork(1.1, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(session.state, GameSession::State::Idle);
        EXPECT_EQ(session.refusal, c.refusal);
        EXPECT_EQ(session.serverProtocol, c.protocol);
        EXPECT_EQ(session.serverBuild, c.build);
        // A refusal closes the socket as well as returning the session to Idle.
        EXPECT_FALSE(session.socket.IsOpen());
    }
}

// A server that does not answer the address asked is said once, after five seconds; one that
// answers from another of its addresses (here 127.0.0.1 for 127.0.0.3, which the loop-back answers
// for) is still not listened to, but where the answer came from is said.
TEST(GameSessionConnection, SilenceIsSaidOnceAndAnAnswerFromAnotherAddressIsNamed)
{
    const struct {
        const char* what;
        bool answers;
    } cases[] = {{"silent", false}, {"answering from another address", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInServer server;
        GameSession session;
        const net::Address asked{0x7F000003u, server.socket.Port()};
        testing::internal::CaptureStdout();
        ASSERT_TRUE(session.Connect(tune::Tuning{}, asked));
        session.PollNetwork(100.0, nullptr);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(server.DrainOfType(net::MessageType::Connect).size(), 1u);
        if (c.answers) {
            server.SendTo(session, net::AcceptMessage{});  // leaves from the address the route picks
        }
        testing::internal::CaptureStderr();
        session.PollNetwork(100.1, nullptr);
        // At 105.0 exactly five seconds have passed, which is not yet enough to report anything,
        // so nothing may be printed up to here.
        session.PollNetwork(105.0, nullptr);
        const std::string early = testing::internal::GetCapturedStderr();
        if (c.answers && session.answered) {
            GTEST_SKIP() << "127.0.0.3 is an address of its own here: replies to it leave from it";
        }
        EXPECT_EQ(early, "");
        testing::internal::CaptureStderr();
        session.PollNetwork(105.01, nullptr);
        // The report appears by 105.01, and the poll at 106.0 must not repeat it.
        session.PollNetwork(106.0, nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string port = std::to_string(server.socket.Port());
        if (c.answers) {
            EXPECT_EQ(session.answerFromElsewhere, net::LoopbackAddress(server.socket.Port()));
            EXPECT_EQ(said, "[client] no answer from 127.0.0.3:" + port + " in 5 s; an answer came from 127.0.0.1:" +
                                port + " instead, which may be this server at another of its addresses\n");
        } else {
            EXPECT_EQ(session.answerFromElsewhere, net::Address{});
            EXPECT_EQ(said, "[client] no answer from 127.0.0.3:" + port +
                                " in 5 s: is the server running, and its port open? A server with several addresses "
                                "may be answering from another one\n");
        }
        // In both cases the session keeps waiting, because an answer from another address does not
        // count as an answer.
        EXPECT_FALSE(session.answered);
        EXPECT_EQ(session.state, GameSession::State::Connecting);
    }
}

TEST(GameSessionConnection, OnlyWholeServerDatagramsKeepTheConnectionAlive)
{
    StandInServer server;
    StandInServer stranger;
    GameSession session;
    sessiontest::ConnectAs(server, session, 3, 50.0);

    // Coming from the server this lobby message would set hasLobbyView; from another port it has
    // to be dropped.
    net::LobbyStateMessage lobby;
    lobby.ownSlot = 3;
    stranger.SendTo(session, lobby);  // another port of the same host
    // These three bytes are too few for a whole datagram.
    const unsigned char shortDatagram[3] = {0x47, 0x54, 0x08};
    server.SendBytes(session, shortDatagram, 3);
    // Eight bytes whose first word does not match the expected value, so the session throws them
    // away.
    const uint32_t wrongMagic[2] = {0x1234, 0};
    session.PollNetwork(55.0, nullptr);
    server.SendBytes(session, wrongMagic, 8);
    session.PollNetwork(59.0, nullptr);
    EXPECT_FALSE(session.hasLobbyView);
    EXPECT_TRUE(session.IsConnected());

    testing::internal::CaptureStderr();
    // None of the rejected datagrams kept the connection alive, so it is reported lost by 60.01,
    // and a later poll does not print the line again.
    session.PollNetwork(60.01, nullptr);
    session.PollNetwork(61.0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[client] lost connection to the server\n");
    EXPECT_TRUE(session.lost);
    EXPECT_EQ(session.state, GameSession::State::Idle);
    EXPECT_TRUE(server.DrainOfType(net::MessageType::Leave).empty());  // silence gets no goodbye

    // A new attempt starts clean.
    server.Attach(session);
    EXPECT_FALSE(session.lost);
    EXPECT_EQ(session.refusal, GameSession::Refusal::None);
}

TEST(GameSessionConnection, AKickEndsThePassAndKeepsThePrintableReason)
{
    StandInServer server;
    GameSession session;
    sessiontest::ConnectAs(server, session, 2, 10.0);
    // The reason contains a control byte, and the kept reason is expected without it.
    server.SendTo(session, net::KickedMessage{false, "spam\x07ming in chat"});
    net::ChatLineMessage line;
    line.text = "after the kick";
    // This line is sent in the same poll as the kick but after it, and it must not reach
    // chatLines.
    server.SendTo(session, line);
    session.PollNetwork(10.1, nullptr);
    EXPECT_TRUE(session.kicked);
    EXPECT_EQ(session.kickReason, "spamming in chat");
    EXPECT_EQ(session.state, GameSession::State::Idle);
    EXPECT_TRUE(session.chatLines.empty());
    // Unlike a time-out, a kick makes the session send one Leave.
    EXPECT_EQ(server.DrainOfType(net::MessageType::Leave).size(), 1u);
}

TEST(GameSessionConnection, DisconnectSaysGoodbyeOnlyWhenThereIsSomebodyToTell)
{
    StandInServer server;
    GameSession session;
    // On a session that never connected, Disconnect sends nothing and leaves it Idle.
    session.Disconnect();
    EXPECT_EQ(session.state, GameSession::State::Idle);

    sessiontest::ConnectAs(server, session, 1, 3.0);
    session.Disconnect();
    // The second Disconnect adds no second Leave, so the drain finds exactly one message, four
    // bytes long, and the slot is reset to -1.
    session.Disconnect();
    const auto sent = server.Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, net::MessageType::Leave);
    EXPECT_EQ(sent[0].length, 4);
    EXPECT_EQ(session.ownSlot, -1);
}

}  // namespace gamesessiontest
