#pragma once
// A link on loop-back between one session and a server: it carries datagrams both ways and drops
// those from the session that the test names. The session connects to the link's port; the
// server hears the session from the link's.
#include <array>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "net/protocol.h"
#include "net/udp_socket.h"

namespace sessiontest {

struct LossyLink {
    net::UdpSocket socket;
    net::Address server;
    net::Address client;
    // Asked of each datagram from the session, opened as the server opens it: true drops it.
    std::function<bool(net::OpenedDatagram&)> dropFromClient;

    explicit LossyLink(const net::Address& serverAddress) : server(serverAddress) { EXPECT_TRUE(socket.Open(0)); }

    net::Address Address() const { return net::LoopbackAddress(socket.Port()); }

    // Carries everything waiting, each way.
    void Carry()
    {
        std::array<uint32_t, net::kDatagramWords> words{};
        for (;;) {
            net::Address from;
            const int length = socket.ReceiveFrom(from, words.data(), net::kDatagramBytes);
            if (length == net::UdpSocket::kDropped) {
                continue;
            }
            if (length <= 0) {
                break;
            }
            if (from == server) {
                if (client.port != 0) socket.SendTo(client, words.data(), length);
                continue;
            }
            client = from;
            net::OpenedDatagram opened;
            const bool drop = dropFromClient && net::OpenServerDatagram(words.data(), length, opened) &&
                              dropFromClient(opened);
            if (!drop) socket.SendTo(server, words.data(), length);
        }
    }
};

}  // namespace sessiontest
