// The UDP relay as a client meets it: what the server says comes back through the relay, from the
// address the client sent to.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "net/udp_socket.h"
#include "support/child_program.h"

namespace {

// Waits for one datagram; -1 when none came within the time.
int ReceiveWithin(net::UdpSocket& socket, net::Address& from, char* buffer, int capacity, uint32_t* localIp = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int length = socket.ReceiveFrom(from, buffer, capacity, localIp);
        if (length > 0) return length;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// A client that asks another address of the relay's host (127.0.0.3, which the loopback answers
// for without holding it) hears the server's answer from that address, not the one the route picks.
TEST(UdpRelay, AnswersFromTheAddressTheClientAsked)
{
    net::UdpSocket server;
    ASSERT_TRUE(net::StartupSockets() && server.Open(0));
    testsupport::ChildProgram relay;
    ASSERT_TRUE(relay.Launch(JoinPath(ExeDir(), "zw_udp_relay"),
                             {"--listen", "0", "--to", "127.0.0.1:" + std::to_string(server.Port()), "--delay-ms",
                              "0", "--jitter-ms", "0", "--loss", "0", "--seconds", "60"}));
    ASSERT_TRUE(relay.WaitForOutput(" -> ", 20.0)) << relay.Out() << relay.Err();
    const uint16_t relayPort = static_cast<uint16_t>(std::atoi(relay.Out().c_str() + relay.Out().find(']') + 1));
    ASSERT_NE(relayPort, 0) << relay.Out();

    net::UdpSocket client;
    ASSERT_TRUE(client.Open(0));
    const net::Address asked{0x7F000003u, relayPort};
    ASSERT_TRUE(client.SendTo(asked, "hello", 6));
    char buffer[64];
    net::Address relayed;
    ASSERT_EQ(ReceiveWithin(server, relayed, buffer, sizeof buffer), 6) << relay.Out();
    ASSERT_TRUE(server.SendTo(relayed, "answer", 7));

    net::Address from;
    ASSERT_EQ(ReceiveWithin(client, from, buffer, sizeof buffer), 7) << relay.Out();
    EXPECT_STREQ(buffer, "answer");
    EXPECT_EQ(from, asked) << net::FormatAddress(from);
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.WaitForExit(30.0), 0) << relay.Out() << relay.Err();
}

}  // namespace
