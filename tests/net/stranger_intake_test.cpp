// The intake of strangers through its own interface, with no socket: what each kind of datagram
// is sorted as, whom a pass admits (its places shared across addresses, none for an address at its
// limit), and what it answers (every value request up to the allowance, then an even sample with
// each address's first ahead, and never more bytes than strangers sent). Time is handed in.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "net/connection_messages.h"
#include "net/protocol.h"
#include "net/stranger_intake.h"
#include "wire_test_util.h"

namespace {

using Kind = net::StrangerConnect::Kind;

struct Datagram {
    net::MessageBuffer<net::ConnectMessage> words{};
    int length = 0;
};

Datagram ConnectWith(uint64_t value)
{
    net::ConnectMessage connect;
    connect.cookie = value;
    Datagram out;
    out.length = net::EncodeMessage(connect, out.words);
    return out;
}

class StrangerIntake : public ::testing::Test {
protected:
    void SetUp() override
    {
        intake.perAddressLimit = 8;
        intake.draw = 0x9E3779B97F4A7C15ull;
        net::RenewHandshakeSecrets(intake.secrets, now);
    }

    // Sorts and queues one datagram as the server does; `held` is the slots of its address.
    Kind Arrive(const net::Address& from, const void* bytes, int length, int held = 0)
    {
        const net::StrangerConnect connect = net::SortStranger(intake, from, bytes, length, now);
        net::QueueStranger(intake, connect, held, now);
        return connect.kind;
    }
    Kind AskValue(const net::Address& from)
    {
        const Datagram request = ConnectWith(0);
        return Arrive(from, request.words.data(), request.length);
    }
    Kind Echo(const net::Address& from, int held = 0)
    {
        const Datagram echo = ConnectWith(net::CurrentHandshakeCookie(intake.secrets, from));
        return Arrive(from, echo.words.data(), echo.length, held);
    }
    std::vector<net::Address> Admitted(const net::StrangerPass& pass) const
    {
        std::vector<net::Address> out;
        for (const net::StrangerConnect& connect : pass.admit) {
            out.push_back(connect.from);
        }
        return out;
    }

    net::StrangerIntake intake;
    double now = 50.0;
};

net::Address Host(uint32_t host, uint16_t port = 40000)
{
    return {0x0A000000u + host, port};
}

TEST_F(StrangerIntake, EveryKindOfDatagramIsSortedForWhatItAsks)
{
    const Datagram wrongValue = ConnectWith(0x1234);
    const std::vector<uint8_t> old = wiretest::Raw(net::MessageType::Connect).Bits(42, 8).Bits(0, 32).Bits(0, 32).Bytes();
    const std::vector<uint8_t> unpadded = wiretest::Raw(net::MessageType::Connect).Bits(43, 8).Bytes();
    const std::vector<uint8_t> leave = wiretest::Raw(net::MessageType::Leave).Bytes();
    EXPECT_EQ(AskValue(Host(1)), Kind::ValueRequest);
    EXPECT_EQ(Echo(Host(1)), Kind::Echo);
    EXPECT_EQ(Arrive(Host(1), wrongValue.words.data(), wrongValue.length), Kind::ValueRequest);
    EXPECT_EQ(Arrive(Host(1), old.data(), static_cast<int>(old.size())), Kind::OtherProtocol);
    // Told once a second per address: the rest are counted and cost nothing.
    EXPECT_EQ(Arrive(Host(1, 2), old.data(), static_cast<int>(old.size())), Kind::Nothing);
    now += 1.0;
    EXPECT_EQ(Arrive(Host(1, 2), old.data(), static_cast<int>(old.size())), Kind::OtherProtocol);
    EXPECT_EQ(intake.refusedProtocol, 3u);
    EXPECT_EQ(Arrive(Host(1), unpadded.data(), static_cast<int>(unpadded.size())), Kind::Nothing);
    EXPECT_EQ(Arrive(Host(1), leave.data(), static_cast<int>(leave.size())), Kind::Nothing);
    // A value made for another port does not check for this one.
    const Datagram otherPort = ConnectWith(net::CurrentHandshakeCookie(intake.secrets, Host(1, 7)));
    EXPECT_EQ(Arrive(Host(1), otherPort.words.data(), otherPort.length), Kind::ValueRequest);
}

// Value requests from a thousand addresses in one pass are each answered with the value their
// address and port echo to be admitted.
TEST_F(StrangerIntake, ValueRequestsFromAThousandAddressesAreEachAnswered)
{
    for (uint32_t host = 0; host < 1000; ++host) {
        ASSERT_EQ(AskValue(Host(host)), Kind::ValueRequest);
    }
    const net::StrangerPass pass = net::CloseStrangerPass(intake);
    ASSERT_EQ(pass.answer.size(), 1000u);
    std::vector<bool> answered(1000, false);
    for (const net::StrangerConnect& answer : pass.answer) {
        ASSERT_EQ(answer.kind, Kind::ValueRequest);
        EXPECT_TRUE(net::HandshakeCookieChecks(intake.secrets, answer.from, answer.value));
        answered[answer.from.ip - Host(0).ip] = true;
    }
    EXPECT_EQ(std::count(answered.begin(), answered.end(), true), 1000);
}

// Past the allowance the answers are drawn evenly from the whole pass: a host whose requests all
// come after another's still gets its share.
TEST_F(StrangerIntake, PastTheAllowanceTheAnswersAreDrawnFromTheWholePass)
{
    for (int i = 0; i < net::kStrangerAnswersPerPass; ++i) {
        AskValue(Host(1, static_cast<uint16_t>(i)));
    }
    for (int i = 0; i < net::kStrangerAnswersPerPass; ++i) {
        AskValue(Host(2, static_cast<uint16_t>(i)));
    }
    const net::StrangerPass pass = net::CloseStrangerPass(intake);
    ASSERT_EQ(pass.answer.size(), static_cast<size_t>(net::kStrangerAnswersPerPass));
    const auto late = std::count_if(pass.answer.begin(), pass.answer.end(),
                                    [](const net::StrangerConnect& answer) { return answer.from.ip == Host(2).ip; });
    EXPECT_GT(late, net::kStrangerAnswersPerPass / 3);
    EXPECT_LT(late, net::kStrangerAnswersPerPass * 2 / 3);
}

// The first request of each address in a pass comes ahead of that address's others: a host that
// sends three allowances a pass never crowds out another host's one.
TEST_F(StrangerIntake, AFloodFromOneHostLeavesAnotherHostItsAnswer)
{
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < 3 * net::kStrangerAnswersPerPass; ++i) {
            AskValue(Host(1, static_cast<uint16_t>(i)));
            if (i == net::kStrangerAnswersPerPass * 2) {
                AskValue(Host(2));
            }
        }
        const net::StrangerPass closed = net::CloseStrangerPass(intake);
        ASSERT_EQ(closed.answer.size(), static_cast<size_t>(net::kStrangerAnswersPerPass));
        EXPECT_EQ(std::count_if(closed.answer.begin(), closed.answer.end(),
                                [](const net::StrangerConnect& answer) { return answer.from == Host(2); }),
                  1);
        now += 1.0 / 64.0;
    }
}

// Whatever strangers send, what they are answered with is never more bytes than they sent.
TEST_F(StrangerIntake, AnswersNeverExceedWhatStrangersSent)
{
    std::mt19937 random(11);
    const Datagram request = ConnectWith(0);
    const std::vector<uint8_t> old = wiretest::Raw(net::MessageType::Connect).Bits(42, 8).Bits(0, 32).Bits(0, 32).Bytes();
    const std::vector<uint8_t> junk = {1, 2, 3, 4};
    net::MessageBuffer<net::AcceptMessage> acceptWords{};
    const int64_t acceptBytes = net::EncodeMessage(net::AcceptMessage{}, acceptWords);
    net::MessageBuffer<net::RefuseMessage> refuseWords{};
    const int64_t refuseBytes = net::EncodeMessage(net::RefuseMessage{}, refuseWords);
    int64_t received = 0;
    int64_t sent = 0;
    for (int pass = 0; pass < 40; ++pass) {
        // Mostly value requests, from few or many addresses, with junk, old Connects and echoes from
        // an address at its limit between them.
        const int count = static_cast<int>(random() % 3000);
        for (int i = 0; i < count; ++i) {
            const net::Address from = Host(random() % (pass % 2 == 0 ? 4 : 5000), static_cast<uint16_t>(random()));
            const int kind = static_cast<int>(random() % 10);
            if (kind < 6) {
                Arrive(from, request.words.data(), request.length);
                received += request.length;
            } else if (kind < 8) {
                Arrive(from, junk.data(), static_cast<int>(junk.size()));
                received += static_cast<int64_t>(junk.size());
            } else if (kind < 9) {
                Arrive(from, old.data(), static_cast<int>(old.size()));
                received += static_cast<int64_t>(old.size());
            } else {
                Echo(from, 8);
                received += request.length;
            }
        }
        const net::StrangerPass closed = net::CloseStrangerPass(intake);
        for (const net::StrangerConnect& answer : closed.answer) {
            sent += answer.kind == Kind::ValueRequest ? acceptBytes : refuseBytes;
        }
        EXPECT_LE(sent, received);
        now += 1.0 / 64.0;
    }
    EXPECT_GT(sent, received / 4);
}

// The four places of a pass, shared across the addresses that echo: each address's first echo
// ahead of its repeats, none for an address at its limit, and none past what its limit leaves.
TEST_F(StrangerIntake, ThePlacesOfAPassAreSharedAcrossAddresses)
{
    const net::Address loopback{0x7F000001u, 0};
    const struct Case {
        const char* name;
        std::vector<std::pair<net::Address, int>> echoes;  // each echo's port and its address's slots
        std::vector<net::Address> admitted;
    } cases[] = {
        {"a hundred ports of one host ahead of another address's late echo",
         [] {
             std::vector<std::pair<net::Address, int>> echoes;
             for (uint16_t port = 1; port <= 100; ++port) {
                 echoes.push_back({Host(1, port), 0});
             }
             echoes.push_back({Host(2), 0});
             return echoes;
         }(),
         {Host(1, 1), Host(2), Host(1, 2), Host(1, 3)}},
        {"an address at its limit takes no place",
         {{Host(1, 1), 8}, {Host(1, 2), 8}, {Host(1, 3), 8}, {Host(2), 0}, {Host(3), 0}, {Host(4), 0}, {Host(5), 0}},
         {Host(2), Host(3), Host(4), Host(5)}},
        {"one slot left to an address: one place",
         {{Host(1, 1), 7}, {Host(1, 2), 7}, {Host(1, 3), 7}},
         {Host(1, 1)}},
        {"two addresses share the places",
         {{Host(1, 1), 0}, {Host(1, 2), 0}, {Host(1, 3), 0}, {Host(2, 1), 0}, {Host(2, 2), 0}, {Host(2, 3), 0}},
         {Host(1, 1), Host(2, 1), Host(1, 2), Host(2, 2)}},
        {"the same port's echo takes one place",
         {{Host(1, 1), 0}, {Host(1, 1), 0}, {Host(2, 1), 0}},
         {Host(1, 1), Host(2, 1)}},
        {"127.0.0.1 is not limited",
         {{{loopback.ip, 1}, 40}, {{loopback.ip, 2}, 40}},
         {{loopback.ip, 1}, {loopback.ip, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [from, held] : c.echoes) {
            Echo(from, held);
        }
        const net::StrangerPass pass = net::CloseStrangerPass(intake);
        EXPECT_EQ(Admitted(pass), c.admitted);
        now += 2.0;
    }
}

// An address that holds its limit is told why once a second per port, not once per echo.
TEST_F(StrangerIntake, AnAddressAtItsLimitIsToldWhyOnceASecondPerPort)
{
    for (int i = 0; i < 50; ++i) {
        Echo(Host(1, 1), 8);
        Echo(Host(1, 2), 8);
    }
    net::StrangerPass pass = net::CloseStrangerPass(intake);
    EXPECT_TRUE(pass.admit.empty());
    ASSERT_EQ(pass.answer.size(), 2u);
    EXPECT_EQ(pass.answer[0].kind, Kind::AddressFull);
    EXPECT_EQ(intake.refusedAddressLimit, 100u);
    now += 0.5;
    Echo(Host(1, 1), 8);
    EXPECT_TRUE(net::CloseStrangerPass(intake).answer.empty());
    now += 0.6;
    Echo(Host(1, 1), 8);
    EXPECT_EQ(net::CloseStrangerPass(intake).answer.size(), 1u);
}

}  // namespace
