// The server's datagram intake over real loopback sockets: the handshake, the per-pass and
// per-tick budgets, input validation and queueing, acknowledgements, time-outs and leaving, and
// datagrams that must change nothing. Time moves only through the `now` handed to the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tuning.h"
#include "net/chat_messages.h"
#include "net/connection_messages.h"
#include "net/input_message.h"
#include "net/server.h"
#include "picked_addresses.h"
#include "support/net/scripted_client.h"
#include "wire_test_util.h"

namespace {

// ---- helpers, named for this file ----

tune::Tuning IntakeTuning(int slots)
{
    tune::Tuning tuning = tune::Tuning::CopyForServer(tune::g_tuning);
    tuning.network.port = 0;
    tuning.network.maxClients = slots;
    tuning.network.serverStatistics = 0;
    tuning.loop.workerThreads = -1;
    tuning.movement.standingHeight = 1.75f;  // shows that a new slot takes the tuning's height
    return tuning;
}

// One command field by field, in the Input layout, so a test can send what no writer would.
struct IntakeRawCommand {
    uint32_t tick = 0;
    uint32_t viewTick = kNoViewTick;
    uint32_t forward = 127;  // wire value: axis + 127
    uint32_t side = 127;
    uint32_t buttons = 0;
    uint32_t weapon = 0;
    uint32_t power = 0;
    uint32_t yaw = 0;
    uint32_t pitch = 0;  // 16-bit pattern
};

std::vector<uint8_t> IntakeRawInput(uint32_t acknowledged, const std::vector<IntakeRawCommand>& commands,
                                    uint32_t count)
{
    std::array<uint32_t, net::kDatagramWords> words{};
    net::BitWriter writer(words.data(), static_cast<int>(words.size()));
    net::WriteHeader(writer, net::MessageType::Input);
    writer.Write(acknowledged, 32);
    writer.Write(count, 4);
    for (const IntakeRawCommand& c : commands) {
        writer.Write(c.tick, 32);
        writer.Write(c.viewTick, 32);
        writer.Write(c.forward, 8);
        writer.Write(c.side, 8);
        writer.Write(c.buttons, 7);
        writer.Write(c.weapon, 4);
        writer.Write(c.power, 3);
        writer.Write(c.yaw, 16);
        writer.Write(c.pitch, 16);
    }
    writer.Flush();
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    return std::vector<uint8_t>(bytes, bytes + writer.ByteLength());
}

std::vector<uint8_t> IntakeRawInput(uint32_t acknowledged, const std::vector<IntakeRawCommand>& commands)
{
    return IntakeRawInput(acknowledged, commands, static_cast<uint32_t>(commands.size()));
}

std::vector<IntakeRawCommand> IntakeTicks(uint32_t first, uint32_t last)
{
    std::vector<IntakeRawCommand> out;
    for (uint32_t t = first; t <= last; ++t) {
        IntakeRawCommand c;
        c.tick = t;
        out.push_back(c);
    }
    return out;
}

template <class Message>
std::vector<uint8_t> IntakeEncode(const Message& message)
{
    net::MessageBuffer<Message> words{};
    const int length = net::EncodeMessage(message, words);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    return std::vector<uint8_t>(bytes, bytes + length);
}

// The ticks in a slot's input queue, oldest first.
std::vector<uint32_t> QueuedTicks(const net::ClientSlot& slot)
{
    std::vector<uint32_t> ticks;
    for (int i = 0; i < slot.queueCount; ++i) {
        ticks.push_back(slot.inputQueue[static_cast<size_t>((slot.queueHead + i) % net::kInputQueueCapacity)].tick);
    }
    return ticks;
}

std::vector<uint32_t> TickRange(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> out;
    for (uint32_t t = first; t <= last; ++t) {
        out.push_back(t);
    }
    return out;
}

class ServerIntake : public ::testing::Test {
protected:
    void StartServer(int slots)
    {
        server = std::make_unique<net::Server>();
        ASSERT_TRUE(server->Start(IntakeTuning(slots)));
        ASSERT_NE(server->socket.Port(), 0);
        // The intake's work takes no time unless a test charges it: a pass under test never stops
        // early because the machine running it is slow.
        server->workClock = [] { return 0.0; };
        // Echoes that tie for a place are ordered by the intake's draw: the same in every run.
        server->strangers.draw = 0x9E3779B97F4A7C15ull;
    }
    void SetUp() override { StartServer(4); }
    void TearDown() override
    {
        if (server) {
            server->Stop();
        }
    }

    // A client on its own socket, connected and accepted.
    testnet::ScriptedClient& Connect()
    {
        clients.push_back(std::make_unique<testnet::ScriptedClient>());
        testnet::ScriptedClient& client = *clients.back();
        EXPECT_TRUE(client.Open(server->socket.Port()));
        client.SendConnect();
        Pass();
        client.Poll();  // echoes the Accept's value in a second Connect
        Pass();
        client.Poll();
        EXPECT_TRUE(client.accepted);
        return client;
    }

    int SlotOf(const testnet::ScriptedClient& client) const
    {
        return server->FindClientByAddress(net::LoopbackAddress(client.LocalPort()));
    }

    // Puts the slot in a running match in room 0, as the lobby would.
    void PutInRunningRoom(int slot)
    {
        server->rooms[0].inUse = 1;
        server->rooms[0].id = 1;
        server->rooms[0].started = 1;
        server->slots[static_cast<size_t>(slot)].room = 0;
    }

    // One intake pass at the current time. The tick itself is left out so that nothing consumes
    // the queues under test.
    void Pass() { server->ReceivePackets(now); }
    // Reads what is waiting without a pass, as the wait between ticks does.
    void Drain() { server->DrainSocket(now, std::numeric_limits<double>::infinity()); }
    void NextTick()
    {
        server->tick += 1;
        now += 1.0 / 64.0;
    }

    static void Send(testnet::ScriptedClient& client, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(client.SendBytes(bytes.data(), static_cast<int>(bytes.size())));
    }

    std::unique_ptr<net::Server> server;
    std::vector<std::unique_ptr<testnet::ScriptedClient>> clients;
    double now = 100.0;
};

// A socket bound to one loopback address of its choosing (the whole of 127/8 is this machine), so
// that a test can play several hosts.
struct HostSocket {
    int fd = -1;
    explicit HostSocket(uint32_t ip)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(ip);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~HostSocket()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    bool echo = true;  // off: a forged source address, whose owner never answers
    mutable uint16_t serverPort = 0;
    mutable int handshakeReplies = 0;
    mutable int refusalReason = -1;  // of the last refusal
    mutable uint64_t value = 0;      // of the last handshake reply
    HostSocket(const HostSocket&) = delete;
    HostSocket& operator=(const HostSocket&) = delete;
    bool Send(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        serverPort = port;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(0x7F000001u);
        to.sin_port = htons(port);
        return sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }
    // A Connect that echoes the value this socket was given.
    bool SendEcho(uint16_t port) const
    {
        net::ConnectMessage connect;
        connect.cookie = value;
        return Send(port, IntakeEncode(connect));
    }
    // The types of every message waiting, in arrival order.
    std::vector<net::MessageType> Receive() const
    {
        std::vector<net::MessageType> types;
        std::array<uint32_t, net::kDatagramWords> words{};
        for (;;) {
            const ssize_t length = recv(fd, words.data(), net::kDatagramBytes, 0);
            if (length <= 0) {
                return types;
            }
            net::OpenedDatagram opened;
            if (!net::OpenClientDatagram(words.data(), static_cast<int>(length), opened)) {
                continue;
            }
            net::AcceptMessage accept;
            if (opened.type == net::MessageType::Accept && net::ReadMessage(opened.reader, accept) &&
                !accept.admitted) {
                // The handshake's first reply: counted apart, and echoed as a client echoes it.
                ++handshakeReplies;
                value = accept.cookie;
                if (echo) {
                    net::ConnectMessage connect;
                    connect.cookie = accept.cookie;
                    Send(serverPort, IntakeEncode(connect));
                }
                continue;
            }
            net::RefuseMessage refuse;
            if (opened.type == net::MessageType::Refuse && net::ReadMessage(opened.reader, refuse)) {
                refusalReason = refuse.reason;
            }
            types.push_back(opened.type);
        }
    }
};

// ---- the handshake ----

TEST_F(ServerIntake, ConnectIsAcceptedWithSlotTickAndBuild)
{
    server->tick = 77;
    testing::internal::CaptureStdout();
    testnet::ScriptedClient& first = Connect();
    testnet::ScriptedClient& second = Connect();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(first.accept.slot, 0);
    EXPECT_EQ(second.accept.slot, 1);
    EXPECT_EQ(first.accept.serverTick, 77u);
    EXPECT_EQ(first.accept.build, 86u);
    const net::ClientSlot& slot = server->slots[0];
    EXPECT_TRUE(slot.inUse);
    EXPECT_EQ(slot.address, net::LoopbackAddress(first.LocalPort()));
    EXPECT_EQ(slot.lastHeard, now);
    EXPECT_EQ(slot.room, -1);
    EXPECT_EQ(slot.acknowledgedTick, net::kNoTick);
    EXPECT_EQ(slot.state.height, 1.75f);
    EXPECT_EQ(slot.state.viewDistance, 3.0f);
    EXPECT_EQ(server->CountClients(), 2);
    EXPECT_NE(log.find("[server] client 0 connected from 127.0.0.1:" + std::to_string(first.LocalPort()) +
                       " (1 online)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[server] client 1 connected from 127.0.0.1:" + std::to_string(second.LocalPort()) +
                       " (2 online)\n"),
              std::string::npos)
        << log;
}

TEST_F(ServerIntake, RepeatedConnectGetsTheSameSlotAndAnotherProtocolFromASlotGetsNoRefusal)
{
    Connect();
    testnet::ScriptedClient& client = Connect();
    const double heard = server->slots[1].lastHeard;
    server->tick = 9;
    now += 3.0;
    client.accepted = false;
    client.SendConnect();  // our Accept was lost: the same value again
    Pass();
    client.Poll();
    EXPECT_TRUE(client.accepted);
    EXPECT_EQ(client.accept.slot, 1);
    EXPECT_EQ(client.accept.serverTick, 9u);
    EXPECT_EQ(server->CountClients(), 2);
    EXPECT_EQ(server->slots[1].lastHeard, heard);  // nothing else changes

    // Anyone can write a slot's address as the source: a refusal would end the player's game.
    client.accepted = false;
    client.SendConnect(7);
    Pass();
    client.Poll();
    EXPECT_FALSE(client.accepted);
    EXPECT_FALSE(client.refused);
    EXPECT_EQ(server->CountClients(), 2);
}

TEST_F(ServerIntake, FullServerRefusesWithReasonZeroOnly)
{
    StartServer(0);  // clamped to one slot
    ASSERT_EQ(server->slots.size(), 1u);
    Connect();

    net::UdpSocket raw;
    ASSERT_TRUE(raw.Open(0));
    const std::vector<uint8_t> bytes = IntakeEncode(net::ConnectMessage{});
    ASSERT_TRUE(raw.SendTo(net::LoopbackAddress(server->socket.Port()), bytes.data(), static_cast<int>(bytes.size())));
    Pass();
    std::array<uint32_t, net::kDatagramWords> words{};
    net::Address from;
    int length = raw.ReceiveFrom(from, words.data(), net::kDatagramBytes);
    ASSERT_EQ(length, 20);  // the Accept that asks for its value
    net::OpenedDatagram challenge;
    ASSERT_TRUE(net::OpenClientDatagram(words.data(), length, challenge));
    net::AcceptMessage accept;
    ASSERT_TRUE(net::ReadMessage(challenge.reader, accept));
    EXPECT_FALSE(accept.admitted);
    net::ConnectMessage echo;
    echo.cookie = accept.cookie;
    const std::vector<uint8_t> echoBytes = IntakeEncode(echo);
    ASSERT_TRUE(
        raw.SendTo(net::LoopbackAddress(server->socket.Port()), echoBytes.data(), static_cast<int>(echoBytes.size())));
    Pass();
    length = raw.ReceiveFrom(from, words.data(), net::kDatagramBytes);
    ASSERT_EQ(length, 4);  // header and reason: no version, no build
    net::OpenedDatagram opened;
    ASSERT_TRUE(net::OpenClientDatagram(words.data(), length, opened));
    net::RefuseMessage refuse;
    ASSERT_TRUE(net::ReadMessage(opened.reader, refuse));
    EXPECT_EQ(refuse.reason, 0);
    EXPECT_EQ(server->CountClients(), 1);
}

TEST_F(ServerIntake, AtMostFourConnectsAreHandledInOnePass)
{
    StartServer(8);
    std::vector<testnet::ScriptedClient> waiting(6);
    for (testnet::ScriptedClient& client : waiting) {
        ASSERT_TRUE(client.Open(server->socket.Port()));
        client.SendConnect();
    }
    Pass();
    EXPECT_EQ(server->CountClients(), 0);  // a Connect without the value takes no slot
    for (testnet::ScriptedClient& client : waiting) {
        client.Poll();  // each echoes the value
        EXPECT_EQ(client.handshakeReplies, 1);
    }
    Pass();
    EXPECT_EQ(server->CountClients(), 4);
    // The other two were read and dropped; clients repeat Connect until they hear back.
    Pass();
    EXPECT_EQ(server->CountClients(), 4);
    waiting[4].SendConnect();
    waiting[5].SendConnect();
    Pass();
    EXPECT_EQ(server->CountClients(), 6);
}

TEST_F(ServerIntake, StrangersJunkCostsNothingAndThePassDrainsTheSocket)
{
    // 70 junk datagrams and 70 messages only a player may send, from an address without a slot:
    // they are read and thrown away without using up what strangers may have answered, so the
    // Connect behind them is answered in the same pass, and the socket is empty after it.
    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(server->socket.Port()));
    client.answerAccept = false;
    const std::array<uint8_t, 8> junk{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> leave = IntakeEncode(net::LeaveMessage{});
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(client.SendBytes(junk.data(), static_cast<int>(junk.size())));
        Send(client, leave);
    }
    client.SendConnect();
    Pass();
    EXPECT_EQ(server->CountClients(), 0);
    std::array<uint32_t, net::kDatagramWords> words{};
    net::Address from;
    EXPECT_EQ(server->socket.ReceiveFrom(from, words.data(), net::kDatagramBytes), net::UdpSocket::kNothingWaiting);
    EXPECT_EQ(client.Poll(), 1);
    EXPECT_EQ(client.handshakeReplies, 1);
    client.SendConnect();
    Pass();
    client.Poll();
    EXPECT_EQ(server->CountClients(), 1);
}

// A host that echoes its values correctly from a hundred ports of its own, every pass, ahead of
// a client on another address whose echo arrives later in the pass, as an echo from across the
// internet does: the client takes a place at its first echo, whether the host is limited or not.
TEST_F(ServerIntake, OneHostEchoingFromManyPortsLeavesAPlaceForAnotherAddresssLateEcho)
{
    for (const int limit : {8, 0}) {
        SCOPED_TRACE(limit);
        StartServer(128);
        server->tuning.network.connectionsPerAddress = limit;
        const uint16_t port = server->socket.Port();
        const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
        std::vector<std::unique_ptr<HostSocket>> host;
        for (int i = 0; i < 100; ++i) {
            host.push_back(std::make_unique<HostSocket>(0x7F000002u));
            ASSERT_GE(host.back()->fd, 0);
            host.back()->echo = false;
            ASSERT_TRUE(host.back()->Send(port, connect));
            if (i % 25 == 24) {
                Pass();
                NextTick();
            }
        }
        testnet::ScriptedClient client;
        ASSERT_TRUE(client.Open(port));
        client.answerAccept = false;
        int echoedAt = -1;
        int admittedAt = -1;
        for (int pass = 0; pass < 12 && admittedAt < 0; ++pass) {
            for (size_t i = 0; i < host.size(); ++i) {
                host[i]->Receive();
                ASSERT_NE(host[i]->value, 0u);
                ASSERT_TRUE(host[i]->SendEcho(port));
                if (i % 25 == 24) {
                    Drain();
                }
            }
            if (pass == 2) {
                client.SendConnect();  // asks for the value
            } else if (client.handshakeReplies > 0) {
                client.SendConnect();  // echoes it, behind the host's echoes
                echoedAt = echoedAt < 0 ? pass : echoedAt;
            }
            Pass();
            NextTick();
            client.Poll();
            if (client.accepted) {
                admittedAt = pass;
            }
        }
        ASSERT_EQ(echoedAt, 3);
        EXPECT_EQ(admittedAt, echoedAt);
        if (limit > 0) {
            EXPECT_EQ(server->CountClientsFromHost(0x7F000002u), limit);
        }
        server->Stop();
    }
}

// Every datagram read and every datagram sent charges the work clock, at costs far above a real
// machine's, and the socket holds far more than a tick can take: a tick's pass still ends within
// its share of the tick, and the wait between ticks at its end. What they leave waits in the socket
// in arrival order: the player's input and a late echo behind part of the flood are handled once
// the reading between ticks reaches them. Where the reading between ticks keeps up, the answers a
// pass had no time for go out then; where it cannot, they give way to it.
TEST_F(ServerIntake, APassNeverOutlastsItsShareOfTheTickWhateverTheSocketHolds)
{
    const double tickSeconds = 1.0 / 64.0;
    struct Case {
        double cost;
        bool readingKeepsUp;  // the flood takes less than a tick's reading
    };
    for (const Case& c : {Case{30e-6, true}, Case{250e-6, false}}) {
        const double cost = c.cost;
        SCOPED_TRACE(cost);
        StartServer(4);
        const uint16_t port = server->socket.Port();
        testnet::ScriptedClient& player = Connect();
        const int slot = SlotOf(player);
        ASSERT_GE(slot, 0);
        testnet::ScriptedClient late;
        ASSERT_TRUE(late.Open(port));
        late.answerAccept = false;
        late.SendConnect();
        Pass();
        late.Poll();
        ASSERT_EQ(late.handshakeReplies, 1);
        NextTick();

        // The time of the work alone, and the clock the server reads: that time, and the time it
        // waits on an empty socket, which passes as a step at every look at the clock that finds
        // no work done since the one before (so that such a wait ends). Nothing of the machine's
        // own time enters either: the figures are the same on a busy machine as on a quiet one.
        const auto work = [this, cost] {
            return static_cast<double>(server->datagramsRead + server->statsDatagramsSent) * cost;
        };
        struct Idle {
            double seconds = 0.0;
            double workAtLastLook = -1.0;
        };
        const auto idle = std::make_shared<Idle>();
        server->workClock = [work, idle] {
            const double done = work();
            if (done == idle->workAtLastLook) {
                idle->seconds += 4e-3;
            }
            idle->workAtLastLook = done;
            return done + idle->seconds;
        };
        // Value requests from forged addresses (sockets closed at once), the player's input and the
        // late echo among them: a few ticks' reading at these costs, and few enough for the
        // smallest receive queue a system grants.
        const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
        const int flood = 240;
        for (int i = 0; i < flood; ++i) {
            if (i == flood / 2) {
                Send(player, IntakeRawInput(net::kNoTick, {}));
                late.SendConnect();  // the echo
            }
            const HostSocket forged(0x7F000000u | (40u + static_cast<uint32_t>(i) / 200) << 16 |
                                    (static_cast<uint32_t>(i) % 200 + 2));
            ASSERT_GE(forged.fd, 0);
            ASSERT_TRUE(forged.Send(port, connect));
        }
        // Strangers' work in the tick's share, and past it at most what is done between two looks
        // at the clock: the datagrams read since the last look, the answers, the admission's
        // Accept and the player's handling.
        const double passBound =
            tickSeconds * net::kPassStrangerShareOfTick + (2 * net::kDatagramsPerClockLook + 4) * cost;
        ASSERT_LT(passBound, tickSeconds);
        // Past its end, the wait reads and answers at most what it does between two looks.
        const double waitBound = 2 * net::kDatagramsPerClockLook * cost;
        const uint64_t repliesBefore = server->intakeCounts.handshakeReplies;
        int heardAt = -1;
        int admittedAt = -1;
        // Long enough to read, answer and read the port-unreachable report of every request twice.
        const int ticks = 4 + static_cast<int>(6.0 * flood * cost / tickSeconds);
        for (int t = 0; t < ticks; ++t) {
            const double passWork = work();
            Pass();
            const double passTook = work() - passWork;
            EXPECT_LE(passTook, passBound) << "tick " << t;
            const double waitWork = work();
            server->WaitForTraffic(tickSeconds - passTook);
            EXPECT_LE(work() - waitWork, tickSeconds - passTook + waitBound) << "tick " << t;
            late.Poll();
            heardAt = heardAt < 0 && server->slots[static_cast<size_t>(slot)].lastHeard == now ? t : heardAt;
            admittedAt = admittedAt < 0 && late.accepted ? t : admittedAt;
            NextTick();
        }
        EXPECT_GE(heardAt, 1);  // not in the first pass: the flood ahead of it outlasts its reading
        EXPECT_GE(admittedAt, 0);
        EXPECT_EQ(server->CountClients(), 2);
        const uint64_t replies = server->intakeCounts.handshakeReplies - repliesBefore;
        if (c.readingKeepsUp) {
            EXPECT_EQ(replies, static_cast<uint64_t>(flood));
        } else {
            EXPECT_GE(replies, static_cast<uint64_t>(net::kDatagramsPerClockLook));
            EXPECT_LT(replies, static_cast<uint64_t>(flood));
        }
        server->Stop();
    }
}

// A drain whose time is spent reads up to its next look at the clock and no further, however
// many datagrams one read takes: the rest waits in the socket, in arrival order, for the next.
TEST_F(ServerIntake, ADrainPastItsTimeLeavesTheRestInTheSocket)
{
    StartServer(4);
    const uint16_t port = server->socket.Port();
    testnet::ScriptedClient& player = Connect();
    Pass();
    NextTick();
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    const int flood = 40;
    std::vector<std::unique_ptr<HostSocket>> forged;
    for (int i = 0; i < flood; ++i) {
        if (i == 20) {
            Send(player, IntakeRawInput(net::kNoTick, {}));  // the 21st datagram
        }
        forged.push_back(std::make_unique<HostSocket>(0x7F000000u | 50u << 16 | static_cast<uint32_t>(i + 2)));
        ASSERT_GE(forged.back()->fd, 0);
        ASSERT_TRUE(forged.back()->Send(port, connect));
    }
    const uint64_t before = server->datagramsRead;
    const double spent = server->workClock() - 1.0;
    const uint64_t look = net::kDatagramsPerClockLook;
    EXPECT_FALSE(server->DrainSocket(now, spent));
    EXPECT_EQ(server->datagramsRead - before, look);
    EXPECT_EQ(server->receiveQueued, 0u);
    EXPECT_FALSE(server->DrainSocket(now, spent));
    EXPECT_EQ(server->datagramsRead - before, 2 * look);
    EXPECT_EQ(server->receiveQueued, 1u);
    EXPECT_TRUE(server->DrainSocket(now, spent));
    EXPECT_EQ(server->datagramsRead - before, static_cast<uint64_t>(flood + 1));
    Pass();
    server->Stop();
}

// An address that holds its limit of slots takes none of a pass's places: four other addresses
// whose echoes arrive behind ten of its ports' echoes all get in in that pass.
TEST_F(ServerIntake, AnAddressAtItsLimitTakesNoPlace)
{
    StartServer(32);
    const uint16_t port = server->socket.Port();
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    std::vector<std::unique_ptr<HostSocket>> full;
    for (int i = 0; i < 18; ++i) {
        full.push_back(std::make_unique<HostSocket>(0x7F000005u));
        ASSERT_GE(full.back()->fd, 0);
        full.back()->echo = false;
        ASSERT_TRUE(full.back()->Send(port, connect));
    }
    Pass();
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t i = 0; i < full.size(); ++i) {
            full[i]->Receive();
            if (i < 8) {
                ASSERT_TRUE(full[i]->SendEcho(port));  // the first eight echo their values
            }
        }
        Pass();
        NextTick();
    }
    ASSERT_EQ(server->CountClientsFromHost(0x7F000005u), 8);

    std::vector<std::unique_ptr<HostSocket>> others;
    for (uint32_t i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<HostSocket>(0x7F000006u + i));
        ASSERT_GE(others.back()->fd, 0);
        others.back()->echo = false;
        ASSERT_TRUE(others.back()->Send(port, connect));
    }
    Pass();
    NextTick();
    for (size_t i = 8; i < full.size(); ++i) {
        ASSERT_NE(full[i]->value, 0u);
        ASSERT_TRUE(full[i]->SendEcho(port));
    }
    for (const auto& other : others) {
        other->Receive();
        ASSERT_TRUE(other->SendEcho(port));
    }
    Pass();
    for (const auto& other : others) {
        EXPECT_EQ(other->Receive(), std::vector<net::MessageType>{net::MessageType::Accept});
    }
    EXPECT_EQ(server->CountClients(), 12);
    // The address's ports are still told why they get no slot.
    for (size_t i = 8; i < full.size(); ++i) {
        full[i]->Receive();
        EXPECT_EQ(full[i]->refusalReason, static_cast<int>(net::RefuseReason::AddressLimit));
    }
}

// Addresses that take turns: each holds one slot at a time from one of its two ports, and every
// tick sends Leave from the port that holds it while the other echoes its value, spread over the
// tick, so that no address nears its limit. After `warmUp` ticks a client on another address asks
// for its value at `moment` (of 8) of a tick and echoes it at that moment of the next, and again
// every 0.25 s as the game's client does; a returning client was admitted once, and left, before
// the takers began. The run ends when the client is in, or `ticks` after its first request.
struct TurnTakingRun {
    int clientTicks = -1;         // from the client's first request to its slot
    std::vector<int> admissions;  // of each taking address, over the whole run
    int ticks = 0;                // the run's length, warm-up included
    // Every taking address was admitted before the client's first echo: the client's address was
    // admitted longer ago than any of theirs.
    bool takersAdmittedBeforeEcho = false;
};

// Addresses 127.0.0.10 on, one per taker.
std::vector<uint32_t> SuccessiveAddresses(int count)
{
    std::vector<uint32_t> ips;
    for (int a = 0; a < count; ++a) {
        ips.push_back(0x7F000000u + 10u + static_cast<uint32_t>(a));
    }
    return ips;
}

TurnTakingRun TakeTurns(net::Server& server, double& now, const std::vector<uint32_t>& takers, int fewest, int most,
                        int moment, int warmUp, bool returning, int ticks, unsigned seed)
{
    constexpr int kMoments = 8;
    const double tickSeconds = 1.0 / 64.0;
    const uint16_t port = server.socket.Port();
    const std::vector<uint8_t> request = IntakeEncode(net::ConnectMessage{});
    const std::vector<uint8_t> leave = IntakeEncode(net::LeaveMessage{});
    const int addresses = static_cast<int>(takers.size());
    std::mt19937 random(seed);
    TurnTakingRun run;
    run.admissions.assign(static_cast<size_t>(addresses), 0);

    HostSocket client(0x7F0000F0u);
    client.echo = false;
    if (returning) {
        client.Send(port, request);
        for (int tick = 0; tick < 3; ++tick) {
            now += tickSeconds;
            server.Update(now);
            if (client.Receive() == std::vector<net::MessageType>{net::MessageType::Accept}) {
                break;
            }
            client.SendEcho(port);
        }
        EXPECT_EQ(server.CountClientsFromHost(0x7F0000F0u), 1);
        client.Send(port, leave);
        now += tickSeconds;
        server.Update(now);
        EXPECT_EQ(server.CountClientsFromHost(0x7F0000F0u), 0);
        client.value = 0;
    }

    struct TakingPort {
        std::unique_ptr<HostSocket> socket;
        bool holds = false;
        bool leaving = false;  // sent Leave this tick: it echoes again from the next
    };
    std::vector<std::array<TakingPort, 2>> hosts(static_cast<size_t>(addresses));
    for (int a = 0; a < addresses; ++a) {
        for (TakingPort& taking : hosts[static_cast<size_t>(a)]) {
            taking.socket = std::make_unique<HostSocket>(takers[static_cast<size_t>(a)]);
            EXPECT_GE(taking.socket->fd, 0);
            taking.socket->echo = false;
            EXPECT_TRUE(taking.socket->Send(port, request));
        }
    }
    int nextEcho = -1;
    for (int tick = 0; tick < warmUp + ticks && run.clientTicks < 0; ++tick) {
        if (tick == nextEcho && nextEcho == warmUp + 1) {
            run.takersAdmittedBeforeEcho =
                std::all_of(run.admissions.begin(), run.admissions.end(), [](int count) { return count > 0; });
        }
        std::vector<int> echoes(static_cast<size_t>(addresses));
        for (int& count : echoes) {
            count = fewest + static_cast<int>(random() % static_cast<unsigned>(most - fewest + 1));
        }
        for (auto& host : hosts) {
            for (TakingPort& taking : host) {
                taking.leaving = taking.holds;
                taking.holds = false;
                if (taking.leaving) {
                    taking.socket->Send(port, leave);
                }
            }
        }
        for (int k = 0; k < kMoments; ++k) {
            for (int a = 0; a < addresses; ++a) {
                const int share = echoes[static_cast<size_t>(a)] * (k + 1) / kMoments -
                                  echoes[static_cast<size_t>(a)] * k / kMoments;
                for (int i = 0; i < share; ++i) {
                    for (TakingPort& taking : hosts[static_cast<size_t>(a)]) {
                        if (taking.socket->value != 0 && !taking.holds && !taking.leaving) {
                            taking.socket->SendEcho(port);
                        }
                    }
                }
            }
            if (k == moment && tick == warmUp) {
                client.Send(port, request);
            } else if (k == moment && tick == nextEcho) {
                client.SendEcho(port);
                nextEcho += 16;
            }
            server.DrainSocket(now + tickSeconds * k / kMoments, std::numeric_limits<double>::infinity());
        }
        now += tickSeconds;
        server.Update(now);
        run.ticks = tick + 1;
        for (int a = 0; a < addresses; ++a) {
            for (TakingPort& taking : hosts[static_cast<size_t>(a)]) {
                const std::vector<net::MessageType> types = taking.socket->Receive();
                if (std::find(types.begin(), types.end(), net::MessageType::Accept) != types.end()) {
                    taking.holds = true;
                    ++run.admissions[static_cast<size_t>(a)];
                }
            }
        }
        const std::vector<net::MessageType> types = client.Receive();
        if (std::find(types.begin(), types.end(), net::MessageType::Accept) != types.end()) {
            run.clientTicks = tick + 1 - warmUp;
        } else if (nextEcho < 0 && client.value != 0) {
            nextEcho = tick + 1;  // echoes at once: at its moment of the next tick
        }
    }
    return run;
}

// Real addresses taking turns at their slots, echoing 32-64 times a tick each, keep no client of
// another address out: it is in within a second of its first request, whatever the moment of the
// tick it sends at, whether the takers have just begun or have taken turns for a while, and with
// the limit per address lifted too. Taking turns earns an address no more admissions than its
// limit (or the server's slots) at once and one a second after.
// Whoever the takers are: addresses picked to share one place of a public hash of a table take no
// more turns than any others. And whenever every taker was admitted since the client's address
// was, the client takes a place at its first echo: its address was admitted longest ago.
TEST_F(ServerIntake, AddressesTakingTurnsKeepNoClientOut)
{
    const struct {
        int addresses;
        bool picked;  // addresses that share one place of a public hash
        int fewest;
        int most;
        int moment;
        int warmUp;  // ticks of turns before the client comes
        int limit;
        bool returning;
    } cases[] = {
        {5, false, 32, 64, 0, 32, 8, false},  {5, false, 32, 64, 7, 32, 8, false},  {5, false, 64, 64, 3, 0, 8, false},
        {5, false, 32, 32, 5, 100, 8, false}, {8, false, 32, 64, 1, 32, 8, false},  {8, false, 32, 64, 6, 2, 8, false},
        {8, false, 64, 64, 4, 100, 8, false}, {3, false, 32, 64, 2, 32, 8, false},  {6, false, 48, 64, 7, 4, 8, false},
        {12, false, 32, 40, 0, 8, 8, false},  {5, false, 32, 64, 3, 32, 0, false},
        {8, false, 32, 64, 6, 100, 0, false},
        {8, false, 32, 64, 7, 16, 0, true},   {12, false, 32, 40, 7, 8, 0, false},  {6, false, 32, 64, 5, 24, 0, true},
        {9, true, 4, 8, 7, 32, 8, false},     {24, true, 4, 8, 6, 64, 8, true},     {33, true, 2, 4, 7, 128, 8, true},
        {33, true, 2, 4, 3, 16, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.addresses << (c.picked ? " picked" : "") << " addresses, " << c.fewest
                                        << "-" << c.most << " echoes a tick, the client at moment " << c.moment
                                        << " after " << c.warmUp << " ticks, limit " << c.limit
                                        << (c.returning ? ", returning" : ""));
        StartServer(c.picked ? 64 : 32);
        server->tuning.network.connectionsPerAddress = c.limit;
        const std::vector<uint32_t> takers =
            c.picked ? picked::AddressesSharingAPublicHome(0x7F010000u, static_cast<size_t>(c.addresses))
                     : SuccessiveAddresses(c.addresses);
        ASSERT_EQ(takers.size(), static_cast<size_t>(c.addresses));
        testing::internal::CaptureStdout();
        const TurnTakingRun run = TakeTurns(*server, now, takers, c.fewest, c.most, c.moment, c.warmUp, c.returning,
                                            64 + 16, static_cast<unsigned>(c.addresses * 8 + c.moment));
        testing::internal::GetCapturedStdout();
        ASSERT_GT(run.clientTicks, 0);
        EXPECT_LE(run.clientTicks, 64);
        if (run.takersAdmittedBeforeEcho) {
            EXPECT_EQ(run.clientTicks, 2) << "the client echoed at its second tick";
        }
        const int allowance = c.limit > 0 ? c.limit : static_cast<int>(server->slots.size());
        const int refilled = static_cast<int>(run.ticks / 64.0 * net::kAdmissionsPerAddressPerSecond);
        for (size_t a = 0; a < run.admissions.size(); ++a) {
            EXPECT_LE(run.admissions[a], allowance + refilled + 1) << "address " << a;
        }
        server->Stop();
    }
}

// Eight players behind one address join together, play a while, and all lose their connection at
// once (each leaves, and its client connects again from the same port): all eight are back within
// a second, as they were after a longer game. Their first admissions spent the address's whole
// allowance, but slots held that long no longer count against it.
TEST_F(ServerIntake, AHouseholdThatDropsTogetherRejoinsWithinASecond)
{
    for (const double played : {net::kSlotHeldForItsAdmissionSeconds, 3.0, 5.0, 12.0}) {
        SCOPED_TRACE(played);
        StartServer(32);
        const uint16_t port = server->socket.Port();
        const std::vector<uint8_t> request = IntakeEncode(net::ConnectMessage{});
        const std::vector<uint8_t> leave = IntakeEncode(net::LeaveMessage{});
        std::vector<std::unique_ptr<HostSocket>> household;
        for (int i = 0; i < 8; ++i) {
            household.push_back(std::make_unique<HostSocket>(0x7F000009u));
            ASSERT_GE(household.back()->fd, 0);
        }
        testing::internal::CaptureStdout();
        // Ticks until every one of the household holds a slot, each asking as the game's client
        // does: for its value, then echoing it (HostSocket echoes on its own), again every 0.25 s.
        const auto join = [&]() {
            std::vector<bool> in(household.size(), false);
            for (int tick = 0; tick < 64 * 10; ++tick) {
                for (size_t i = 0; i < household.size(); ++i) {
                    if (!in[i] && tick % 16 == 0) {
                        household[i]->value != 0 ? household[i]->SendEcho(port) : household[i]->Send(port, request);
                    }
                }
                now += 1.0 / 64.0;
                server->Update(now);
                for (size_t i = 0; i < household.size(); ++i) {
                    const std::vector<net::MessageType> types = household[i]->Receive();
                    in[i] = in[i] || std::find(types.begin(), types.end(), net::MessageType::Accept) != types.end();
                }
                if (std::all_of(in.begin(), in.end(), [](bool v) { return v; })) {
                    return tick + 1;
                }
            }
            return -1;
        };
        ASSERT_GT(join(), 0);
        ASSERT_EQ(server->CountClientsFromHost(0x7F000009u), 8);
        for (int tick = 0; tick < static_cast<int>(played * 64.0); ++tick) {
            now += 1.0 / 64.0;
            server->Update(now);
        }
        for (const auto& player : household) {
            ASSERT_TRUE(player->Send(port, leave));
        }
        now += 1.0 / 64.0;
        server->Update(now);
        ASSERT_EQ(server->CountClientsFromHost(0x7F000009u), 0);
        const int rejoined = join();
        testing::internal::GetCapturedStdout();
        EXPECT_GT(rejoined, 0);
        EXPECT_LE(rejoined, 64);
        server->Stop();
    }
}

// A port that leaves its slot and echoes its value again in the same pass is a stranger from its
// Leave on: its echo waits for the intake's next pass, behind its places and its allowance, and is
// never admitted beside them. Four newcomers take the pass's four places; a port that does this
// every tick is admitted as often as its address may be, not every tick.
TEST_F(ServerIntake, AnEchoAfterALeaveInOnePassGoesThroughTheIntake)
{
    StartServer(16);
    const uint16_t port = server->socket.Port();
    const std::vector<uint8_t> request = IntakeEncode(net::ConnectMessage{});
    const std::vector<uint8_t> leave = IntakeEncode(net::LeaveMessage{});
    HostSocket taker(0x7F000007u);
    taker.echo = false;
    ASSERT_TRUE(taker.Send(port, request));
    std::vector<std::unique_ptr<HostSocket>> newcomers;
    for (uint32_t i = 0; i < 4; ++i) {
        newcomers.push_back(std::make_unique<HostSocket>(0x7F000020u + i));
        newcomers.back()->echo = false;
        ASSERT_TRUE(newcomers.back()->Send(port, request));
    }
    Pass();
    NextTick();
    taker.Receive();
    ASSERT_TRUE(taker.SendEcho(port));
    Pass();
    NextTick();
    ASSERT_EQ(taker.Receive(), std::vector<net::MessageType>{net::MessageType::Accept});

    for (const auto& newcomer : newcomers) {
        newcomer->Receive();
        ASSERT_TRUE(newcomer->SendEcho(port));
    }
    ASSERT_TRUE(taker.Send(port, leave));
    ASSERT_TRUE(taker.SendEcho(port));
    Pass();
    NextTick();
    EXPECT_EQ(server->CountClients(), 4);
    EXPECT_EQ(server->CountClientsFromHost(0x7F000007u), 0);
    for (const auto& newcomer : newcomers) {
        EXPECT_EQ(newcomer->Receive(), std::vector<net::MessageType>{net::MessageType::Accept});
    }
    EXPECT_TRUE(taker.Receive().empty());
    Pass();  // the next pass has a place for it
    NextTick();
    EXPECT_EQ(taker.Receive(), std::vector<net::MessageType>{net::MessageType::Accept});
    EXPECT_EQ(server->CountClientsFromHost(0x7F000007u), 1);

    // Leave and echo every tick for two seconds: no more admissions than the allowance gives.
    int admissions = 2;
    for (int tick = 0; tick < 128; ++tick) {
        ASSERT_TRUE(taker.Send(port, leave));
        ASSERT_TRUE(taker.SendEcho(port));
        server->Update(now);
        NextTick();
        for (const net::MessageType type : taker.Receive()) {
            admissions += type == net::MessageType::Accept ? 1 : 0;
        }
    }
    EXPECT_LE(admissions, server->tuning.network.connectionsPerAddress + 2 + 1);
    EXPECT_GE(admissions, server->tuning.network.connectionsPerAddress);
}

// Value requests from a thousand forged addresses a pass, a real client's among them: every one is
// answered, so the client has its value at its first request, every time.
TEST_F(ServerIntake, ValueRequestsFromAThousandAddressesAreEachAnswered)
{
    const uint16_t port = server->socket.Port();
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(port));
    client.answerAccept = false;
    for (int pass = 1; pass <= 5; ++pass) {
        const uint64_t repliesBefore = server->intakeCounts.handshakeReplies;
        for (uint32_t i = 0; i < 1000; ++i) {
            if (i == 500) {
                client.cookie = 0;  // asks again
                ASSERT_TRUE(client.SendConnect());
            }
            // A socket of its own for each address, closed at once: nobody answers for them.
            const HostSocket forged(0x7F000000u | (30u + i / 250) << 16 | (i % 250 + 2));
            ASSERT_GE(forged.fd, 0);
            ASSERT_TRUE(forged.Send(port, connect));
            if (i % 100 == 99) {
                Drain();
            }
        }
        Pass();
        NextTick();
        client.Poll();
        EXPECT_EQ(client.handshakeReplies, pass);
        EXPECT_EQ(server->intakeCounts.handshakeReplies - repliesBefore, 1001u);
    }
}

// Thousands a second of protocol-41 Connects from 60 addresses, with strangers' junk of every
// kind, arriving before and between a real client's Connects: its echo takes a slot within a
// second of its first Connect, every time.
TEST_F(ServerIntake, EchoesThatCheckGetTheirSlotsUnderAFloodOfOldConnectsAndJunk)
{
    StartServer(16);
    const uint16_t port = server->socket.Port();
    std::vector<std::unique_ptr<HostSocket>> forgers;
    for (uint32_t host = 0; host < 60; ++host) {
        forgers.push_back(std::make_unique<HostSocket>(0x7F000000u | (20u + host / 10) << 16 | (host % 10 + 2)));
        ASSERT_GE(forgers.back()->fd, 0);
        forgers.back()->echo = false;
    }
    std::mt19937 random(7);
    const std::vector<uint8_t> old = wiretest::Raw(net::MessageType::Connect).Bits(41, 8).Bytes();
    std::vector<std::vector<uint8_t>> junk;
    for (int i = 0; i < 32; ++i) {
        std::vector<uint8_t> bytes(4 + random() % 60);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        junk.push_back(bytes);
    }
    junk.push_back(IntakeEncode(net::LeaveMessage{}));
    junk.push_back(IntakeRawInput(net::kNoTick, IntakeTicks(1, 3)));
    junk.push_back(std::vector<uint8_t>(2000, 0x47));
    junk.push_back({0x47, 0x54, 0x01});

    const int players = 3;
    std::vector<testnet::ScriptedClient> waiting(players);
    for (testnet::ScriptedClient& player : waiting) {
        ASSERT_TRUE(player.Open(port));
    }
    std::vector<int> admittedAfter(players, -1);
    const int start = 32;
    size_t next = 0;
    for (int frame = 0; frame < start + 64 * 3; ++frame) {
        // 96 protocol-41 Connects and 32 junk datagrams a tick: 8,192 a second.
        for (int i = 0; i < 128; ++i) {
            const std::vector<uint8_t>& bytes = i % 4 == 3 ? junk[next % junk.size()] : old;
            forgers[next % forgers.size()]->Send(port, bytes);
            ++next;
        }
        for (int p = 0; p < players; ++p) {
            const int first = start + p * 21;  // each starts at another point of the flood
            if (frame >= first && (frame - first) % 16 == 0 && admittedAfter[static_cast<size_t>(p)] < 0) {
                waiting[static_cast<size_t>(p)].SendConnect();  // as the game's client repeats it
            }
        }
        server->Update(now);
        now += 1.0 / 64.0;
        for (int p = 0; p < players; ++p) {
            testnet::ScriptedClient& player = waiting[static_cast<size_t>(p)];
            player.Poll();
            if (player.accepted && admittedAfter[static_cast<size_t>(p)] < 0) {
                admittedAfter[static_cast<size_t>(p)] = frame - (start + p * 21);
            }
        }
    }
    for (int p = 0; p < players; ++p) {
        SCOPED_TRACE(p);
        ASSERT_GE(admittedAfter[static_cast<size_t>(p)], 0);
        EXPECT_LE(admittedAfter[static_cast<size_t>(p)], 64);
    }
    EXPECT_EQ(server->CountClients(), players);
}

TEST_F(ServerIntake, APlayersDatagramsAreReadWhileJunkOverfillsTheBudget)
{
    testnet::ScriptedClient& player = Connect();
    now += 1.0;
    // More junk from many strangers than the old budget of a pass (64 here), then the player.
    std::vector<testnet::ScriptedClient> strangers(8);
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{40});
    for (testnet::ScriptedClient& stranger : strangers) {
        ASSERT_TRUE(stranger.Open(server->socket.Port()));
        for (int i = 0; i < 15; ++i) {
            Send(stranger, connect);
        }
    }
    Send(player, IntakeRawInput(net::kNoTick, {}));
    Pass();
    EXPECT_EQ(server->slots[0].lastHeard, now);
}

TEST_F(ServerIntake, DatagramsTheSocketThrowsAwayNeitherEndNorEscapeThePass)
{
    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(server->socket.Port()));
    const std::vector<uint8_t> overLong(net::kDatagramBytes + 4, 0);
    ASSERT_TRUE(client.SendBytes(overLong.data(), 0));  // empty
    ASSERT_TRUE(client.SendBytes(overLong.data(), static_cast<int>(overLong.size())));
    client.SendConnect();
    Pass();
    client.Poll();
    Pass();
    EXPECT_EQ(server->CountClients(), 1);

    // They are read past without using up what strangers may send: a Connect behind 64 of them
    // is still handled in the same pass.
    testnet::ScriptedClient late;
    ASSERT_TRUE(late.Open(server->socket.Port()));
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(late.SendBytes(overLong.data(), 0));
    }
    late.SendConnect();
    Pass();
    EXPECT_EQ(late.Poll(), 1);
    Pass();
    EXPECT_EQ(server->CountClients(), 2);
}

// ---- strangers ----

// An old client is told it speaks another version, and that the server is on a newer build (which
// a build-84 or build-85 client offers to fetch), whenever the refusal is no larger than its
// Connect: the 32-byte Connect of protocol 43 and the 12-byte one of protocol 42 get the 8-byte
// refusal, the 4-byte one of protocol 41 nothing.
// Each network address is told once a second at most; every such Connect is counted.
TEST_F(ServerIntake, AnotherProtocolIsRefusedWithNoMoreThanItSent)
{
    const std::vector<uint8_t> protocol42 = wiretest::Raw(net::MessageType::Connect).Bits(42, 8).Bits(0, 32).Bits(0, 32).Bytes();
    const std::vector<uint8_t> protocol41 = wiretest::Raw(net::MessageType::Connect).Bits(41, 8).Bytes();
    wiretest::Raw padded43(net::MessageType::Connect);
    padded43.Bits(43, 8).Bits(0x12345678, 32).Bits(0x9ABCDEF0, 32);
    for (int i = 0; i < 5; ++i) padded43.Bits(0, 32);
    const std::vector<uint8_t> protocol43 = padded43.Bytes();
    ASSERT_EQ(protocol43.size(), 32u);
    ASSERT_EQ(protocol42.size(), 12u);
    ASSERT_EQ(protocol41.size(), 4u);

    const auto answers = [](HostSocket& host) {
        std::vector<std::vector<uint8_t>> out;
        std::array<uint8_t, net::kDatagramBytes> bytes{};
        for (;;) {
            const ssize_t length = recv(host.fd, bytes.data(), bytes.size(), 0);
            if (length <= 0) {
                return out;
            }
            out.emplace_back(bytes.begin(), bytes.begin() + length);
        }
    };

    HostSocket old43(0x7F000004u);
    HostSocket old42(0x7F000005u);
    HostSocket old41(0x7F000006u);
    const uint16_t port = server->socket.Port();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(old43.Send(port, protocol43));
    ASSERT_TRUE(old42.Send(port, protocol42));
    ASSERT_TRUE(old41.Send(port, protocol41));
    Pass();
    const std::string log = testing::internal::GetCapturedStdout();

    for (HostSocket* old : {&old43, &old42}) {
        const std::vector<std::vector<uint8_t>> to = answers(*old);
        ASSERT_EQ(to.size(), 1u);
        EXPECT_EQ(to[0].size(), 8u);  // header, reason, version and build: no more than the 12 sent
        net::RefuseMessage refuse;
        ASSERT_TRUE(wiretest::Decode(to[0], refuse));
        EXPECT_EQ(refuse.reason, 1);
        EXPECT_EQ(refuse.protocolVersion, 44);
        EXPECT_EQ(refuse.build, 86u);
        EXPECT_GT(refuse.build, 85u);  // what a build-84 or build-85 client takes as an update to fetch
    }
    EXPECT_TRUE(answers(old41).empty());
    EXPECT_EQ(server->CountClients(), 0);
    EXPECT_EQ(log, "");  // strangers' refusals are counted, not printed

    // Within the second the same network address (another port too) is told nothing more.
    HostSocket old42again(0x7F000005u);
    now += 0.5;
    ASSERT_TRUE(old42.Send(port, protocol42));
    ASSERT_TRUE(old42again.Send(port, protocol42));
    Pass();
    EXPECT_TRUE(answers(old42).empty());
    EXPECT_TRUE(answers(old42again).empty());
    now += 0.6;
    ASSERT_TRUE(old42again.Send(port, protocol42));
    Pass();
    EXPECT_EQ(answers(old42again).size(), 1u);

    testing::internal::CaptureStdout();
    server->PrintIntakeSummary(now);
    server->PrintIntakeSummary(now + 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[server] refused 6 connects in the last second (6 speaking another protocol than 44, the last 42; "
              "0 with the server full; 0 over the per-address limit)\n");
}

// The last check before a stranger's answer leaves: whatever the intake asked for, no answer is
// sent that is larger than the datagram it answers (its `length`).
TEST_F(ServerIntake, NoAnswerToAStrangerIsLargerThanWhatItAnswers)
{
    using Kind = net::StrangerConnect::Kind;
    const struct {
        Kind kind;
        int answerBytes;
    } kinds[] = {{Kind::ValueRequest, 20}, {Kind::OtherProtocol, 8}, {Kind::AddressFull, 4}};
    HostSocket stranger(0x7F000009u);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(stranger.fd, reinterpret_cast<sockaddr*>(&bound), &size), 0);
    for (const auto& k : kinds) {
        for (const int length : {k.answerBytes - 4, k.answerBytes, 32, 4}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(k.kind) << ", " << length << " bytes answered");
            net::StrangerConnect connect;
            connect.kind = k.kind;
            connect.from = {0x7F000009u, ntohs(bound.sin_port)};
            connect.length = length;
            connect.value = 0x1234;
            server->AnswerStranger(connect);
            std::array<uint8_t, net::kDatagramBytes> bytes{};
            const ssize_t received = recv(stranger.fd, bytes.data(), bytes.size(), 0);
            if (length >= k.answerBytes) {
                EXPECT_EQ(received, k.answerBytes);
            } else {
                EXPECT_LT(received, 0);  // nothing came
            }
        }
    }
}

// A Connect of this protocol that asks for the value or echoes it is 32 bytes; a shorter one, such
// as the 12 bytes of the older handshake, is answered with nothing and takes nothing.
TEST_F(ServerIntake, AConnectShorterThan32BytesGetsNothing)
{
    testnet::ScriptedClient client;
    ASSERT_TRUE(client.Open(server->socket.Port()));
    client.answerAccept = false;
    const std::vector<uint8_t> whole = IntakeEncode(net::ConnectMessage{});
    ASSERT_EQ(whole.size(), 32u);
    for (size_t length = 12; length < whole.size(); length += 4) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(client.SendBytes(whole.data(), static_cast<int>(length)));
        Pass();
        EXPECT_EQ(client.Poll(), 0);
    }
    Send(client, whole);
    Pass();
    EXPECT_EQ(client.Poll(), 1);
    ASSERT_EQ(client.handshakeReplies, 1);

    // The echo cut short takes no slot either.
    net::ConnectMessage echo;
    echo.cookie = client.cookie;
    const std::vector<uint8_t> echoBytes = IntakeEncode(echo);
    ASSERT_TRUE(client.SendBytes(echoBytes.data(), 28));
    Pass();
    EXPECT_EQ(client.Poll(), 0);
    EXPECT_EQ(server->CountClients(), 0);
    Send(client, echoBytes);
    Pass();
    client.Poll();
    EXPECT_TRUE(client.accepted);
    EXPECT_EQ(server->CountClients(), 1);
}

// Whatever a forger sends after a Connect (a type the server ignores, a lobby request, a Connect
// with a made-up value, a Connect with a value the server gave another address) buys nothing but
// the Accept that asks for the value, and no slot.
TEST_F(ServerIntake, ADatagramThatDoesNotEchoTheAcceptsValueGetsNothingButThatAccept)
{
    testnet::ScriptedClient other;
    ASSERT_TRUE(other.Open(server->socket.Port()));
    other.answerAccept = false;
    other.SendConnect();
    Pass();
    other.Poll();
    ASSERT_EQ(other.handshakeReplies, 1);

    net::LobbyRequestMessage lobby;
    lobby.action = net::LobbyAction::CreateRoom;
    net::ConnectMessage madeUp;
    madeUp.cookie = 0x0123456789ABCDEFull;
    net::ConnectMessage borrowed;
    borrowed.cookie = other.cookie;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } followUps[] = {
        {"an unused type", {0x47, 0x54, 0x09, 0x00}},
        {"a lobby request", IntakeEncode(lobby)},
        {"a leave", IntakeEncode(net::LeaveMessage{})},
        {"a made-up value", IntakeEncode(madeUp)},
        {"another address's value", IntakeEncode(borrowed)},
    };
    for (const auto& followUp : followUps) {
        SCOPED_TRACE(followUp.name);
        testnet::ScriptedClient forger;
        forger.answerAccept = false;
        ASSERT_TRUE(forger.Open(server->socket.Port()));
        testing::internal::CaptureStdout();
        forger.SendConnect();
        for (int frame = 0; frame < 64 * 3; ++frame) {
            if (frame % 8 == 1) {
                Send(forger, followUp.bytes);
            }
            server->Update(now);
            now += 1.0 / 64.0;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        forger.Poll();
        EXPECT_EQ(forger.accepts, 0);
        EXPECT_FALSE(forger.accepted);
        EXPECT_EQ(forger.lobbyStates, 0);
        EXPECT_EQ(forger.otherDatagrams, 0);
        EXPECT_EQ(forger.snapshots.size(), 0u);
        // Its Connect, and each Connect it sent, got the one reply; nothing else came.
        const int connects = followUp.bytes[2] == 0x01 ? 1 + (64 * 3 + 6) / 8 : 1;
        EXPECT_EQ(forger.handshakeReplies, connects);
        EXPECT_EQ(server->FindClientByAddress(net::LoopbackAddress(forger.LocalPort())), -1);
        EXPECT_EQ(server->CountClients(), 0);
        EXPECT_EQ(log.find(" connected from "), std::string::npos) << log;
    }

    // The value echoed by the address it was given to takes the slot, and only then is the
    // connection reported.
    testing::internal::CaptureStdout();
    other.SendConnect();
    Pass();
    other.Poll();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(other.accepted);
    EXPECT_EQ(server->CountClients(), 1);
    EXPECT_NE(log.find(" connected from 127.0.0.1:" + std::to_string(other.LocalPort())), std::string::npos) << log;
}

// An address keeps nothing of the server's: a value still checks after the secret is renewed once,
// and no longer after twice.
TEST_F(ServerIntake, TheValueChecksForOneRenewalOfTheSecret)
{
    const struct {
        double later;
        bool admitted;
    } cases[] = {{0.0, true}, {net::kHandshakeSecretSeconds + 1.0, true}, {2.0 * net::kHandshakeSecretSeconds + 2.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later);
        StartServer(4);
        now = 100.0;
        testnet::ScriptedClient client;
        client.answerAccept = false;
        ASSERT_TRUE(client.Open(server->socket.Port()));
        client.SendConnect();
        server->Update(now);
        client.Poll();
        ASSERT_NE(client.cookie, 0u);
        for (double t = 0.0; t < c.later; t += 1.0) {
            server->Update(now + t);  // the secret is renewed as time passes, not at the Connect
        }
        now += c.later;
        client.SendConnect();
        Pass();
        client.Poll();
        EXPECT_EQ(client.accepted, c.admitted);
        EXPECT_EQ(server->CountClients(), c.admitted ? 1 : 0);
        server->Stop();
    }
}

// Forged Connects from many addresses of this machine, faster than a server has slots: none takes
// one, and a real client that starts connecting in the middle of them is in within a second.
TEST_F(ServerIntake, AFloodOfForgedConnectsNeverKeepsARealClientOut)
{
    StartServer(16);
    const uint16_t port = server->socket.Port();
    std::vector<std::unique_ptr<HostSocket>> forgers;
    for (uint32_t host = 0; host < 64; ++host) {
        forgers.push_back(std::make_unique<HostSocket>(0x7F000000u | (10u + host / 8) << 16 | (host % 8 + 2)));
        ASSERT_GE(forgers.back()->fd, 0);
        forgers.back()->echo = false;
    }
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    testnet::ScriptedClient player;
    ASSERT_TRUE(player.Open(port));
    const int start = 64 * 2;
    int admittedFrame = -1;
    size_t next = 0;
    for (int frame = 0; frame < 64 * 5 && admittedFrame < 0; ++frame) {
        for (int i = 0; i < 4; ++i) {  // 256 a second, from 64 addresses
            ASSERT_TRUE(forgers[next % forgers.size()]->Send(port, connect));
            ++next;
        }
        if (frame >= start && (frame - start) % 16 == 0) {
            player.SendConnect();  // as the game's client repeats it, every 0.25 s
        }
        server->Update(now);
        now += 1.0 / 64.0;
        player.Poll();
        if (player.accepted) {
            admittedFrame = frame;
        }
        if (frame < start) {
            EXPECT_EQ(server->CountClients(), 0);
        }
    }
    int replies = 0;
    for (const auto& forger : forgers) {
        forger->Receive();
        replies += forger->handshakeReplies;
    }
    EXPECT_GT(replies, 0);
    ASSERT_GE(admittedFrame, start);
    EXPECT_LE(admittedFrame - start, 64);
    EXPECT_EQ(server->CountClients(), 1);
}

// A client that connects and leaves in a loop writes a few lines a second, not one per event; the
// rest are counted into the summary.
TEST_F(ServerIntake, ConnectAndLeaveLinesPastAFewASecondAreCounted)
{
    testing::internal::CaptureStdout();
    const int loops = 20;
    for (int i = 0; i < loops; ++i) {
        testnet::ScriptedClient& client = Connect();
        Send(client, IntakeEncode(net::LeaveMessage{}));
        NextTick();
        Pass();
        now += 0.5 / loops;
    }
    EXPECT_EQ(server->CountClients(), 0);
    server->PrintIntakeSummary(now);
    now += 1.0;
    server->PrintIntakeSummary(now);
    const std::string log = testing::internal::GetCapturedStdout();
    const auto count = [&log](const std::string& text) {
        int found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count(" connected from "), net::kConnectionLinesPerSecond) << log;
    EXPECT_EQ(count(" disconnected (client left)"), net::kConnectionLinesPerSecond) << log;
    const int rest = loops - net::kConnectionLinesPerSecond;
    EXPECT_NE(log.find("[server] " + std::to_string(rest) + " more clients connected and " + std::to_string(rest) +
                       " more disconnected in the last second than are listed one by one\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * net::kConnectionLinesPerSecond + 1) << log;

    // A new second prints again.
    testing::internal::CaptureStdout();
    Connect();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" connected from "), std::string::npos);
}

TEST_F(ServerIntake, RefusedConnectsMakeAtMostOneLineASecond)
{
    net::UdpSocket raw;
    ASSERT_TRUE(raw.Open(0));
    const std::vector<uint8_t> bytes = IntakeEncode(net::ConnectMessage{40});
    testing::internal::CaptureStdout();
    int sent = 0;
    for (int frame = 0; frame < 64 * 3; ++frame) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(raw.SendTo(net::LoopbackAddress(server->socket.Port()), bytes.data(),
                                   static_cast<int>(bytes.size())));
            ++sent;
        }
        server->Update(now);
        now += 1.0 / 64.0;
    }
    server->Update(now + 1.0);  // the last second's count
    const std::string log = testing::internal::GetCapturedStdout();
    int lines = 0;
    int reported = 0;
    for (size_t at = log.find("[server] refused "); at != std::string::npos; at = log.find("[server] refused ", at + 1)) {
        ++lines;
        reported += std::atoi(log.c_str() + at + 17);
    }
    EXPECT_LE(lines, 4) << log;
    EXPECT_EQ(reported, sent) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), lines) << log;
}

TEST_F(ServerIntake, OneHostHoldsAtMostItsLimitOfSlotsAndLoopbackIsExempt)
{
    StartServer(24);
    const uint16_t port = server->socket.Port();
    const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    net::LobbyRequestMessage keepAlive;
    const std::vector<uint8_t> answer = IntakeEncode(keepAlive);

    // Ten sockets of one host (127.0.0.2): the default limit lets eight in.
    std::vector<std::unique_ptr<HostSocket>> host;
    for (int i = 0; i < 10; ++i) {
        host.push_back(std::make_unique<HostSocket>(0x7F000002u));
        ASSERT_GE(host.back()->fd, 0);
        ASSERT_TRUE(host.back()->Send(port, connect));
        if (i % 4 == 3) {
            Pass();
        }
    }
    Pass();
    // Each has only the value to echo, and echoes it; four Connects that take a slot or a
    // refusal are handled a pass.
    for (size_t i = 0; i < host.size(); ++i) {
        EXPECT_TRUE(host[i]->Receive().empty());
        EXPECT_EQ(host[i]->handshakeReplies, 1);
        if (i % 4 == 3) {
            Pass();
        }
    }
    Pass();
    int accepted = 0;
    int refused = 0;
    for (const auto& socket : host) {
        for (const net::MessageType type : socket->Receive()) {
            accepted += type == net::MessageType::Accept;
            refused += type == net::MessageType::Refuse;
        }
        if (socket->refusalReason >= 0) {
            // A reason of its own, not a full server: 120 slots may be free.
            EXPECT_EQ(socket->refusalReason, static_cast<int>(net::RefuseReason::AddressLimit));
        }
        socket->Send(port, answer);
    }
    Pass();
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(server->CountClientsFromHost(0x7F000002u), 8);

    // Another host still gets in, and 127.0.0.1, where the load tools run, is not limited.
    HostSocket other(0x7F000003u);
    ASSERT_TRUE(other.Send(port, connect));
    for (int i = 0; i < 12; ++i) {
        Connect();
    }
    Pass();
    EXPECT_TRUE(other.Receive().empty());
    Pass();
    EXPECT_EQ(other.Receive(), std::vector<net::MessageType>{net::MessageType::Accept});
    EXPECT_EQ(server->CountClientsFromHost(0x7F000001u), 12);
    EXPECT_EQ(server->CountClients(), 21);

    // The tuning sets the limit; 0 lifts it.
    server->tuning.network.connectionsPerAddress = 0;
    HostSocket ninth(0x7F000002u);
    ASSERT_TRUE(ninth.Send(port, connect));
    Pass();
    EXPECT_TRUE(ninth.Receive().empty());
    Pass();
    EXPECT_EQ(ninth.Receive(), std::vector<net::MessageType>{net::MessageType::Accept});
}

// The server's setting: twelve clients of one host, as a bots harness on another machine sends
// them, all get in under a limit of 16, and the summary counts the refusals a lower limit makes.
TEST_F(ServerIntake, TheLimitPerAddressIsTheServersSetting)
{
    const struct {
        int limit;
        int admitted;
    } cases[] = {{16, 12}, {0, 12}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        StartServer(24);
        server->tuning.network.connectionsPerAddress = c.limit;
        const uint16_t port = server->socket.Port();
        const std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
        std::vector<std::unique_ptr<HostSocket>> host;
        for (int i = 0; i < 12; ++i) {
            host.push_back(std::make_unique<HostSocket>(0x7F000004u));
            ASSERT_GE(host.back()->fd, 0);
        }
        testing::internal::CaptureStdout();
        for (int round = 0; round < 8; ++round) {
            for (const auto& socket : host) {
                socket->Receive();  // echoes the value it was given
            }
            if (round < 3) {
                for (const auto& socket : host) {
                    ASSERT_TRUE(socket->Send(port, connect));
                }
            }
            Pass();
            NextTick();
        }
        server->PrintIntakeSummary(now);
        server->PrintIntakeSummary(now + 1.0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(server->CountClientsFromHost(0x7F000004u), c.admitted);
        int refused = 0;
        for (const auto& socket : host) {
            socket->Receive();
            refused += socket->refusalReason == static_cast<int>(net::RefuseReason::AddressLimit) ? 1 : 0;
        }
        EXPECT_EQ(refused, 12 - c.admitted);
        if (c.admitted < 12) {
            EXPECT_NE(log.find("0 with the server full; "), std::string::npos) << log;
            EXPECT_EQ(log.find("; 0 over the per-address limit)"), std::string::npos) << log;
        }
        server->Stop();
    }
}

TEST_F(ServerIntake, AStoppingServerTellsItsPlayersWhy)
{
    testnet::ScriptedClient& player = Connect();
    testnet::ScriptedClient silent;
    silent.answerAccept = false;
    ASSERT_TRUE(silent.Open(server->socket.Port()));
    silent.SendConnect();
    Pass();
    silent.Poll();
    ASSERT_EQ(silent.handshakeReplies, 1);

    server->Stop();
    player.Poll();
    silent.Poll();
    EXPECT_EQ(player.kickedReasons, std::vector<std::string>(3, "the server is shutting down"));
    EXPECT_EQ(player.shutdownMarks, 3);
    EXPECT_TRUE(silent.kickedReasons.empty());
}

// ---- messages of a connected client ----

TEST_F(ServerIntake, FifthMessageOfOneTickIsIgnoredEvenALeave)
{
    testnet::ScriptedClient& client = Connect();
    const std::vector<uint8_t> idle = IntakeRawInput(net::kNoTick, {});
    for (int i = 0; i < 4; ++i) {
        Send(client, idle);
    }
    Send(client, IntakeEncode(net::LeaveMessage{}));
    Pass();
    EXPECT_EQ(server->CountClients(), 1);
    EXPECT_EQ(server->slots[0].messagesThisTick, 4);

    NextTick();
    Send(client, IntakeEncode(net::LeaveMessage{}));
    testing::internal::CaptureStdout();
    Pass();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[server] client 0 disconnected (client left)\n");
    EXPECT_EQ(server->CountClients(), 0);
}

TEST_F(ServerIntake, LeaveFreesTheSlotForTheNextClient)
{
    testnet::ScriptedClient& first = Connect();
    server->slots[0].kills = 5;
    server->slots[0].primaryWeapon = 3;
    Send(first, IntakeEncode(net::LeaveMessage{}));
    Pass();
    EXPECT_FALSE(server->slots[0].inUse);
    EXPECT_EQ(server->slots[0].kills, 0);
    EXPECT_EQ(server->slots[0].primaryWeapon, 0);
    EXPECT_EQ(server->slots[0].address, net::Address{});

    testnet::ScriptedClient& second = Connect();
    EXPECT_EQ(second.accept.slot, 0);
}

TEST_F(ServerIntake, InvalidInputIsRejectedWhole)
{
    testnet::ScriptedClient& client = Connect();
    PutInRunningRoom(0);
    const double heard = server->slots[0].lastHeard;
    now += 1.0;

    auto with = [](auto change) {
        std::vector<IntakeRawCommand> commands = IntakeTicks(1, 3);
        change(commands[1]);
        return IntakeRawInput(net::kNoTick, commands);
    };
    const int32_t limit = net::PitchLimitUnits(89.0f);
    std::vector<IntakeRawCommand> repeated = IntakeTicks(5, 12);
    repeated[2].tick = 6;  // 5, 6, 6, ...
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"ticks 5, 6, 6", IntakeRawInput(net::kNoTick, repeated)},
        {"ticks going back", with([](IntakeRawCommand& c) { c.tick = 1; })},
        {"forward 255", with([](IntakeRawCommand& c) { c.forward = 255; })},
        {"side 255", with([](IntakeRawCommand& c) { c.side = 255; })},
        {"weapon 10", with([](IntakeRawCommand& c) { c.weapon = 10; })},
        {"power 5", with([](IntakeRawCommand& c) { c.power = 5; })},
        {"pitch above the limit", with([&](IntakeRawCommand& c) { c.pitch = static_cast<uint32_t>(limit + 1); })},
        {"pitch below the limit",
         with([&](IntakeRawCommand& c) { c.pitch = static_cast<uint16_t>(static_cast<int16_t>(-limit - 1)); })},
        {"count 9", IntakeRawInput(net::kNoTick, IntakeTicks(1, 9), 9)},
        {"count above the commands sent", IntakeRawInput(net::kNoTick, IntakeTicks(1, 2), 3)},
    };
    for (const auto& [name, bytes] : cases) {
        Send(client, bytes);
        Pass();
        NextTick();
        EXPECT_EQ(server->slots[0].queueCount, 0) << name;
        EXPECT_EQ(server->slots[0].lastHeard, heard) << name;
        EXPECT_FALSE(server->slots[0].hasFirstInput) << name;
    }

    // The limits themselves are accepted.
    std::vector<IntakeRawCommand> edge = IntakeTicks(1, 3);
    edge[0].pitch = static_cast<uint32_t>(limit);
    edge[1].pitch = static_cast<uint16_t>(static_cast<int16_t>(-limit));
    edge[2].forward = 254;
    edge[2].weapon = 9;
    edge[2].power = 4;
    Send(client, IntakeRawInput(net::kNoTick, edge));
    Pass();
    EXPECT_EQ(QueuedTicks(server->slots[0]), TickRange(1, 3));
    EXPECT_EQ(server->slots[0].inputQueue[2].forward, 127);
    EXPECT_EQ(server->slots[0].lastHeard, now);
}

TEST_F(ServerIntake, InputOutsideARunningMatchOnlyKeepsTheClientAlive)
{
    testnet::ScriptedClient& client = Connect();
    now += 2.0;
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(1, 3)));
    Pass();
    EXPECT_EQ(server->slots[0].lastHeard, now);
    EXPECT_EQ(server->slots[0].queueCount, 0);

    server->rooms[0].inUse = 1;  // a room whose match has not started
    server->slots[0].room = 0;
    NextTick();
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(1, 3)));
    Pass();
    EXPECT_EQ(server->slots[0].queueCount, 0);
}

TEST_F(ServerIntake, AlreadyQueuedTicksAreSkippedOneByOne)
{
    testnet::ScriptedClient& client = Connect();
    PutInRunningRoom(0);
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(1, 3)));
    Pass();
    NextTick();
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(2, 5)));
    Pass();
    EXPECT_EQ(QueuedTicks(server->slots[0]), TickRange(1, 5));
    EXPECT_EQ(server->slots[0].lastQueuedTick, 5u);
    EXPECT_EQ(server->slots[0].latestInputTick, 5u);
}

TEST_F(ServerIntake, TwentyNewCommandsInOneTickKeepTheNewestTwelve)
{
    testnet::ScriptedClient& client = Connect();
    PutInRunningRoom(0);
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(1, 1)));
    Pass();
    // A second later the pacing allowance is far above 20 ticks; only the queue limit binds.
    now += 1.0;
    server->tick += 1;
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(2, 9)));
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(10, 17)));
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(18, 21)));
    Pass();
    EXPECT_EQ(QueuedTicks(server->slots[0]), TickRange(10, 21));
}

TEST_F(ServerIntake, CommandsRunningAheadOfRealTimeWaitForIt)
{
    testnet::ScriptedClient& client = Connect();
    PutInRunningRoom(0);
    // First command at tick 100; at the same instant the allowance is the 12-tick buffer.
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(100, 107)));
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(108, 114)));
    Pass();
    EXPECT_EQ(QueuedTicks(server->slots[0]), TickRange(101, 112));  // 113 and 114 ran ahead
    EXPECT_EQ(server->slots[0].lastQueuedTick, 112u);

    // One tick of real time later, one more tick is allowed.
    NextTick();
    Send(client, IntakeRawInput(net::kNoTick, IntakeTicks(113, 114)));
    Pass();
    EXPECT_EQ(server->slots[0].lastQueuedTick, 113u);
    EXPECT_EQ(QueuedTicks(server->slots[0]).back(), 113u);
}

TEST_F(ServerIntake, WeaponIsCheckedAgainstTheLoadoutAndPowerReplaced)
{
    testnet::ScriptedClient& client = Connect();
    PutInRunningRoom(0);
    net::ClientSlot& slot = server->slots[0];
    slot.primaryWeapon = kWeaponM4;
    slot.secondaryWeapon = kWeaponPistol;
    slot.power = kPowerShield;
    const struct {
        uint8_t asked;
        uint8_t holding;
        uint8_t expected;
    } cases[] = {
        {kWeaponNone, kWeaponSniper, kWeaponNone},        // empty hands are always allowed
        {kWeaponM4, kWeaponNone, kWeaponM4},
        {kWeaponPistol, kWeaponM4, kWeaponPistol},
        {kWeaponRpg, kWeaponPistol, kWeaponPistol},      // not in the loadout: keep what is held
        {kWeaponRpg, kWeaponNone, kWeaponNone},
        {kWeaponRpg, kWeaponSniper, kWeaponM4},          // holding something foreign: the first row
    };
    uint32_t commandTick = 1;
    for (const auto& c : cases) {
        slot.state.weapon = c.holding;
        IntakeRawCommand command;
        command.tick = commandTick++;
        command.weapon = c.asked;
        command.power = kPowerGrenade;
        Send(client, IntakeRawInput(net::kNoTick, {command}));
        Pass();
        NextTick();
        const InputCommand& queued =
            slot.inputQueue[static_cast<size_t>((slot.queueHead + slot.queueCount - 1) % net::kInputQueueCapacity)];
        EXPECT_EQ(queued.tick, command.tick);
        EXPECT_EQ(queued.weapon, c.expected) << int(c.asked) << " holding " << int(c.holding);
        EXPECT_EQ(queued.power, kPowerShield);
    }
}

// ---- acknowledgements ----

TEST_F(ServerIntake, AcknowledgementSetsTheBaselineAndTheSmallestRoundTrip)
{
    testnet::ScriptedClient& client = Connect();
    net::ClientSlot& slot = server->slots[0];
    server->tick = 200;
    // Snapshots of ticks 169..200 were recorded and sent, tick t at time t / 100.
    for (uint32_t t = 169; t <= 200; ++t) {
        net::HistoryEntry& entry = server->history[t % net::kHistoryLength];
        entry.tick = t;
        entry.time = t / 100.0;
        slot.sentTicks[t % net::kHistoryLength] = t;
    }
    auto acknowledge = [&](uint32_t tick, double at) {
        now = at;
        slot.messageTick = net::kNoTick;  // a fresh message allowance, at the same server tick
        Send(client, IntakeRawInput(tick, {}));
        Pass();
    };

    acknowledge(190, 2.15);
    EXPECT_EQ(slot.acknowledgedTick, 190u);
    EXPECT_NEAR(slot.smallestRoundTrip, 0.25, 1e-9);

    acknowledge(195, 2.50);  // later baseline, larger sample: the round trip stays
    EXPECT_EQ(slot.acknowledgedTick, 195u);
    EXPECT_NEAR(slot.smallestRoundTrip, 0.25, 1e-9);

    acknowledge(196, 2.06);  // smaller sample
    EXPECT_NEAR(slot.smallestRoundTrip, 0.10, 1e-9);

    // Each of these changes neither the baseline nor the round trip.
    slot.sentTicks[198 % net::kHistoryLength] = net::kNoTick;     // 198 was never sent to this client
    server->history[199 % net::kHistoryLength].tick = 167;         // 199's entry was overwritten
    const uint32_t ignored[] = {
        196,            // not later than the baseline
        193,            // older than the baseline
        198,            // not sent to this client
        199,            // no longer in the history
        201,            // not recorded yet
        net::kNoTick,   // none
    };
    for (uint32_t tick : ignored) {
        acknowledge(tick, 2.0);
        EXPECT_EQ(slot.acknowledgedTick, 196u) << tick;
        EXPECT_NEAR(slot.smallestRoundTrip, 0.10, 1e-9) << tick;
    }
}

TEST_F(ServerIntake, AcknowledgementOlderThan32TicksIsIgnored)
{
    testnet::ScriptedClient& client = Connect();
    net::ClientSlot& slot = server->slots[0];
    // The entry and the sent tick still name tick 168, but the server is at 200: 32 ticks old.
    server->tick = 200;
    server->history[168 % net::kHistoryLength].tick = 168;
    server->history[168 % net::kHistoryLength].time = 1.0;
    slot.sentTicks[168 % net::kHistoryLength] = 168;
    now = 1.5;
    Send(client, IntakeRawInput(168, {}));
    Pass();
    EXPECT_EQ(slot.acknowledgedTick, net::kNoTick);
    EXPECT_LT(slot.smallestRoundTrip, 0.0);

    server->tick = 199;  // 31 ticks old: taken
    slot.messageTick = net::kNoTick;
    Send(client, IntakeRawInput(168, {}));
    Pass();
    EXPECT_EQ(slot.acknowledgedTick, 168u);
    EXPECT_NEAR(slot.smallestRoundTrip, 0.5, 1e-9);
}

// ---- silence, and what keeps a client alive ----

TEST_F(ServerIntake, SilentClientTimesOutAfterTenSeconds)
{
    Connect();
    testnet::ScriptedClient& talker = Connect();
    const double connected = now;

    // The talker chats at 5 s: a message without input still counts as heard.
    now = connected + 5.0;
    net::ChatMessage chat;
    chat.text = "hello";
    Send(talker, IntakeEncode(chat));
    server->Update(now);
    EXPECT_EQ(server->slots[1].lastHeard, now);

    server->Update(connected + 10.0);
    EXPECT_EQ(server->CountClients(), 2);  // exactly the time-out is not more than it

    testing::internal::CaptureStdout();
    server->Update(connected + 10.01);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[server] client 0 disconnected (timeout)\n"), std::string::npos) << log;
    EXPECT_FALSE(server->slots[0].inUse);
    EXPECT_TRUE(server->slots[1].inUse);

    // Bots never time out.
    server->slots[2].inUse = 1;
    server->slots[2].bot = 1;
    server->Update(connected + 100.0);
    EXPECT_TRUE(server->slots[2].inUse);
    EXPECT_FALSE(server->slots[1].inUse);
}

TEST_F(ServerIntake, MessagesThatKeepAClientAliveMustBeReadWhole)
{
    testnet::ScriptedClient& client = Connect();
    const double heard = server->slots[0].lastHeard;
    now += 4.0;

    // A chat line whose text runs past the end of the datagram overflows the reader.
    std::array<uint32_t, 2> words{};
    net::BitWriter writer(words.data(), 2);
    net::WriteHeader(writer, net::MessageType::Chat);
    writer.Write(90, 7);
    writer.Flush();
    ASSERT_TRUE(client.SendBytes(words.data(), writer.ByteLength()));
    Pass();
    EXPECT_EQ(server->slots[0].lastHeard, heard);

    NextTick();
    net::CommandMessage command;
    command.line = "/who";
    Send(client, IntakeEncode(command));
    Pass();
    EXPECT_EQ(server->slots[0].lastHeard, now);
}

// A lobby request the server refuses (here an action out of range, then an armour out of range)
// changes nothing, not even the last-heard time: a client that sends only such requests loses its
// slot at the time-out.
TEST_F(ServerIntake, RefusedLobbyRequestsDoNotKeepASlot)
{
    testnet::ScriptedClient& client = Connect();
    const double heard = server->slots[0].lastHeard;
    net::LobbyRequestMessage valid;
    const std::vector<uint8_t> good = IntakeEncode(valid);
    std::vector<uint8_t> badAction = good;
    badAction[3] = static_cast<uint8_t>((badAction[3] & 0xF0) | 11);  // the action is the first 4 bits
    std::vector<uint8_t> badArmour = good;
    badArmour[5] = static_cast<uint8_t>(badArmour[5] | 0x70);  // armour 7, bits 20..22 of the body
    net::LobbyRequestMessage probe;
    ASSERT_FALSE(wiretest::Decode(badAction, probe));
    ASSERT_FALSE(wiretest::Decode(badArmour, probe));

    testing::internal::CaptureStdout();
    int frame = 0;
    while (server->CountClients() > 0 && frame < 64 * 12) {
        if (frame % 32 == 0) {
            Send(client, frame % 64 == 0 ? badAction : badArmour);
        }
        server->Update(now);
        now += 1.0 / 64.0;
        ++frame;
        if (server->CountClients() > 0) {
            EXPECT_EQ(server->slots[0].lastHeard, heard);
        }
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server->CountClients(), 0);
    EXPECT_NE(log.find("[server] client 0 disconnected (timeout)"), std::string::npos) << log;

    // A request the server takes does count.
    testnet::ScriptedClient& again = Connect();
    now += 4.0;
    NextTick();
    Send(again, good);
    Pass();
    EXPECT_EQ(server->slots[0].lastHeard, now);
}

// ---- hostile datagrams ----

// What a hostile datagram must not change.
struct IntakeFingerprint {
    int clients = 0;
    std::vector<net::Address> addresses;
    std::vector<double> heard;
    std::vector<std::vector<uint32_t>> queues;
    std::vector<uint32_t> acknowledged;

    explicit IntakeFingerprint(const net::Server& server)
    {
        clients = server.CountClients();
        for (const net::ClientSlot& slot : server.slots) {
            addresses.push_back(slot.address);
            heard.push_back(slot.lastHeard);
            queues.push_back(QueuedTicks(slot));
            acknowledged.push_back(slot.acknowledgedTick);
        }
    }
    bool operator==(const IntakeFingerprint&) const = default;
};

TEST_F(ServerIntake, HostileDatagramsChangeNothing)
{
    testnet::ScriptedClient& player = Connect();
    PutInRunningRoom(0);
    Send(player, IntakeRawInput(net::kNoTick, IntakeTicks(1, 3)));
    Pass();
    NextTick();
    now += 1.0;
    const IntakeFingerprint before(*server);

    testnet::ScriptedClient stranger;
    ASSERT_TRUE(stranger.Open(server->socket.Port()));
    std::mt19937 random(1234);
    std::vector<std::vector<uint8_t>> fromStranger;
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> bytes(4 * (1 + random() % 300));
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        fromStranger.push_back(bytes);
    }
    std::vector<uint8_t> connect = IntakeEncode(net::ConnectMessage{});
    std::vector<uint8_t> leave = IntakeEncode(net::LeaveMessage{});
    fromStranger.push_back(leave);                                  // a stranger cannot make the player leave
    fromStranger.push_back(IntakeRawInput(net::kNoTick, IntakeTicks(4, 6)));  // nor play for it
    std::vector<uint8_t> ragged = connect;
    ragged.push_back(0);
    fromStranger.push_back(ragged);                                 // not a multiple of 4
    std::vector<uint8_t> overLong(net::kDatagramBytes + 4, 0);
    std::copy(connect.begin(), connect.end(), overLong.begin());
    fromStranger.push_back(overLong);                               // above 1200 bytes
    std::vector<uint8_t> wrongMagic = connect;
    wrongMagic[0] ^= 0x01;
    fromStranger.push_back(wrongMagic);
    fromStranger.push_back({});                                     // empty

    for (const std::vector<uint8_t>& bytes : fromStranger) {
        stranger.SendBytes(bytes.data(), static_cast<int>(bytes.size()));
        Pass();
    }
    EXPECT_TRUE(before == IntakeFingerprint(*server));

    // From the player itself: truncated, wrong magic and short datagrams change nothing either.
    const std::vector<uint8_t> input = IntakeRawInput(net::kNoTick, IntakeTicks(4, 8));
    std::vector<uint8_t> truncated(input.begin(), input.begin() + 16);
    std::vector<uint8_t> playerWrongMagic = input;
    playerWrongMagic[1] ^= 0x80;
    std::vector<uint8_t> playerLeaveRagged = leave;
    playerLeaveRagged.resize(6);
    for (const std::vector<uint8_t>* bytes : {&truncated, &playerWrongMagic, &playerLeaveRagged}) {
        NextTick();
        Send(player, *bytes);
        Pass();
    }
    // A spoofed sender handed straight to the dispatch: the player's address with another port.
    net::Address spoofed = net::LoopbackAddress(static_cast<uint16_t>(player.LocalPort() + 1));
    server->HandleDatagram(spoofed, leave.data(), static_cast<int>(leave.size()), now);
    server->HandleDatagram(net::Address{}, leave.data(), static_cast<int>(leave.size()), now);
    EXPECT_TRUE(before == IntakeFingerprint(*server));
    // Bots carry the zero address; a datagram claiming it does not speak for them.
    server->slots[3].inUse = 1;
    server->slots[3].bot = 1;
    server->HandleDatagram(net::Address{}, leave.data(), static_cast<int>(leave.size()), now);
    EXPECT_TRUE(server->slots[3].inUse);
    server->slots[3] = net::ClientSlot{};

    // A datagram of exactly 1200 bytes is still taken.
    NextTick();
    std::vector<uint8_t> full = IntakeRawInput(net::kNoTick, IntakeTicks(4, 5));
    full.resize(net::kDatagramBytes, 0);
    Send(player, full);
    Pass();
    EXPECT_EQ(QueuedTicks(server->slots[0]), TickRange(1, 5));
}

}  // namespace
