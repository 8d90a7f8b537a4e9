// The bots harness against a stand-in server: it says what the server told its bots, in the
// server's own words: a kicked bot its kick, and the harness, ending, the shutdown's reason.
#include "client/bots_harness.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/options.h"
#include "game/tuning.h"
#include "net/chat_messages.h"
#include "net/connection_messages.h"
#include "net/protocol.h"
#include "net/udp_socket.h"

namespace {

template <class Message>
void SendThriceToBot(net::UdpSocket& socket, const net::Address& to, const Message& message)
{
    net::MessageBuffer<Message> words{};
    const int length = net::EncodeMessage(message, words);
    ASSERT_GT(length, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(socket.SendTo(to, words.data(), length));
    }
}

// One datagram, waited for within a bound.
int ReceiveWithin(net::UdpSocket& socket, net::Address& from, void* buffer, int capacity)
{
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const int length = socket.ReceiveFrom(from, buffer, capacity);
        if (length != net::UdpSocket::kNothingWaiting && length != net::UdpSocket::kDropped) {
            return length;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return net::UdpSocket::kNothingWaiting;
}

TEST(BotsHarness, SaysTheKickAndTheShutdownInTheServersWords)
{
    ASSERT_TRUE(net::StartupSockets());
    net::UdpSocket server;
    ASSERT_TRUE(server.Open(0));

    Options options;
    options.bots = 2;
    options.connectAddress = "127.0.0.1:" + std::to_string(server.Port());
    options.seconds = 120.0;  // a bound for a harness that never hears; it ends on the shutdown
    tune::Tuning tuning;
    testing::internal::CaptureStdout();
    int exitCode = -1;
    std::thread harness([&] { exitCode = RunBots(tuning, options); });

    // Each bot is let in as it asks; once both have sent a lobby request, the first is kicked and
    // the second is told the server shuts down.
    std::vector<net::Address> bots;
    std::array<bool, 2> heard{};
    std::array<uint32_t, net::kDatagramWords> words{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (!(heard[0] && heard[1]) && std::chrono::steady_clock::now() < deadline) {
        net::Address from;
        const int length = server.ReceiveFrom(from, words.data(), net::kDatagramBytes);
        if (length <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        net::BitReader reader(words.data(), static_cast<int>(words.size()), length * 8);
        reader.Read(16);
        const auto type = static_cast<net::MessageType>(reader.Read(8));
        size_t index = 0;
        while (index < bots.size() && !(bots[index] == from)) ++index;
        if (index == bots.size()) {
            if (bots.size() == 2) {
                continue;  // nobody else speaks on loop-back to this port
            }
            bots.push_back(from);
        }
        if (type == net::MessageType::Connect) {
            net::AcceptMessage accept;
            accept.slot = static_cast<uint8_t>(index);
            accept.admitted = true;
            SendThriceToBot(server, from, accept);
        } else if (type == net::MessageType::LobbyRequest) {
            heard[index] = true;
        }
    }
    EXPECT_TRUE(heard[0] && heard[1]);
    net::KickedMessage kick;
    kick.reason = "too rude";
    net::KickedMessage shutdown;
    shutdown.shutdown = true;
    shutdown.reason = "back after the update";
    for (size_t i = 0; i < bots.size(); ++i) {
        SendThriceToBot(server, bots[i], i == 0 && bots.size() == 2 ? kick : shutdown);
    }

    harness.join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(out.find(" was kicked: \"too rude\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[bots] the server sent its clients away: \"back after the update\" (1 of 2 told); ending\n"),
              std::string::npos)
        << out;
}

// A server bound to every address that answers from whichever the route picks (here 127.0.0.1 for
// 127.0.0.3, which the loop-back answers for): the bots, which asked 127.0.0.3, hear nothing, and
// the harness says where an answer came from instead, once for all of them: the bots, past the
// five seconds after which a player's session would say it, keep quiet.
TEST(BotsHarness, SaysWhereTheServerAnswersFromWhenItIsNotTheAddressAsked)
{
    ASSERT_TRUE(net::StartupSockets());
    net::UdpSocket server;
    ASSERT_TRUE(server.Open(0));
    {
        // First what a plain reply to 127.0.0.3 does here.
        net::UdpSocket peer;
        ASSERT_TRUE(peer.Open(0));
        ASSERT_TRUE(peer.SendTo(net::Address{0x7F000003u, server.Port()}, "ask", 4));
        std::array<uint32_t, 4> bytes{};
        net::Address from;
        ASSERT_EQ(ReceiveWithin(server, from, bytes.data(), 16), 4);
        ASSERT_TRUE(server.SendTo(from, "reply", 6));
        ASSERT_EQ(ReceiveWithin(peer, from, bytes.data(), 16), 6);
        if (from.ip != 0x7F000001u) {
            GTEST_SKIP() << "127.0.0.3 is an address of its own here: replies to it leave from it";
        }
    }
    Options options;
    options.bots = 2;
    options.connectAddress = "127.0.0.3:" + std::to_string(server.Port());
    options.seconds = 5.5;  // past the first report, at 2 s, and a session's five seconds of silence
    tune::Tuning tuning;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::atomic<bool> ended{false};
    int exitCode = -1;
    std::thread harness([&] {
        exitCode = RunBots(tuning, options);
        ended = true;
    });
    bool asked = false;
    std::array<uint32_t, net::kDatagramWords> words{};
    while (!ended) {
        net::Address from;
        const int length = server.ReceiveFrom(from, words.data(), net::kDatagramBytes);
        if (length <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        asked = true;
        SendThriceToBot(server, from, net::AcceptMessage{});
    }
    harness.join();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(asked);
    EXPECT_EQ(exitCode, 0);
    const std::string port = std::to_string(server.Port());
    EXPECT_NE(out.find("[bots] no bot has heard from 127.0.0.3:" + port + "; an answer came from 127.0.0.1:" + port +
                       " instead, which may be this server at another of its addresses\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[bots] no bot"), out.rfind("[bots] no bot"));
    EXPECT_EQ(err.find("no answer"), std::string::npos) << err;
}

}  // namespace
