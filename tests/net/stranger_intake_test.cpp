// The intake of strangers through its own interface, with no socket: what each kind of datagram
// is sorted as, whom a pass admits (its places shared across addresses, the address admitted
// longest ago first, none for an address at its limit, and no address more often than its
// allowance), and what it answers (every value request up to the allowance, then an even sample
// with each address's first ahead, and nothing larger than what it answers). Time is handed in.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "net/connection_messages.h"
#include "net/protocol.h"
#include "net/stranger_intake.h"
#include "picked_addresses.h"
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
    // An echo already sorted as one that checks, as the server queues it.
    void QueueEcho(const net::Address& from, int held = 0)
    {
        net::StrangerConnect echo;
        echo.kind = Kind::Echo;
        echo.from = from;
        net::QueueStranger(intake, echo, held, now);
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

bool AdmitsAt(const std::vector<net::Address>& admitted, const net::Address& who)
{
    return std::find(admitted.begin(), admitted.end(), who) != admitted.end();
}

// The addresses from `first` on (2^18 of them) by where their places in the intake's table begin.
std::vector<std::vector<uint32_t>> AddressesByHome(const net::StrangerIntake& intake, uint32_t first)
{
    std::vector<std::vector<uint32_t>> homes(net::kAdmittedAddressTableSize);
    for (uint32_t n = 0; n < (1u << 18); ++n) {
        homes[net::AdmissionsHome(intake, first + n)].push_back(first + n);
    }
    return homes;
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
    const net::StrangerPass pass = net::CloseStrangerPass(intake, now);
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
    const net::StrangerPass pass = net::CloseStrangerPass(intake, now);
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
        const net::StrangerPass closed = net::CloseStrangerPass(intake, now);
        ASSERT_EQ(closed.answer.size(), static_cast<size_t>(net::kStrangerAnswersPerPass));
        EXPECT_EQ(std::count_if(closed.answer.begin(), closed.answer.end(),
                                [](const net::StrangerConnect& answer) { return answer.from == Host(2); }),
                  1);
        now += 1.0 / 64.0;
    }
}

// Whatever strangers send, every answer the intake asks for fits in the datagram it answers (the
// server sends none that does not), and so strangers are never sent more bytes than they sent:
// padded and cut-short Connects of every length and protocol, junk, and echoes from an address at
// its limit, from few addresses or many.
TEST_F(StrangerIntake, AnswersNeverExceedWhatStrangersSent)
{
    std::mt19937 random(11);
    const Datagram request = ConnectWith(0);
    std::vector<std::vector<uint8_t>> others;
    for (const uint32_t protocol : {41u, 42u, 43u, 44u, 200u}) {
        for (size_t words = 1; words <= 12; ++words) {
            std::vector<uint8_t> bytes = wiretest::Raw(net::MessageType::Connect).Bits(protocol, 8).Bytes();
            bytes.resize(words * 4, 0);
            others.push_back(bytes);
        }
    }
    others.push_back({1, 2, 3, 4});
    const auto answerBytes = [](Kind kind) -> int64_t {
        if (kind == Kind::ValueRequest) {
            net::MessageBuffer<net::AcceptMessage> words{};
            return net::EncodeMessage(net::AcceptMessage{}, words);
        }
        net::RefuseMessage refuse;
        refuse.reason = static_cast<uint8_t>(kind == Kind::OtherProtocol ? net::RefuseReason::ProtocolMismatch
                                                                         : net::RefuseReason::AddressLimit);
        net::MessageBuffer<net::RefuseMessage> words{};
        return net::EncodeMessage(refuse, words);
    };
    ASSERT_EQ(answerBytes(Kind::OtherProtocol), 8);
    int64_t received = 0;
    int64_t sent = 0;
    for (int pass = 0; pass < 40; ++pass) {
        const int count = static_cast<int>(random() % 3000);
        for (int i = 0; i < count; ++i) {
            const net::Address from = Host(random() % (pass % 2 == 0 ? 4 : 5000), static_cast<uint16_t>(random()));
            const int kind = static_cast<int>(random() % 10);
            if (kind < 6) {
                Arrive(from, request.words.data(), request.length);
                received += request.length;
            } else if (kind < 9) {
                const std::vector<uint8_t>& bytes = others[random() % others.size()];
                Arrive(from, bytes.data(), static_cast<int>(bytes.size()));
                received += static_cast<int64_t>(bytes.size());
            } else {
                Echo(from, 8);
                received += request.length;
            }
        }
        const net::StrangerPass closed = net::CloseStrangerPass(intake, now);
        for (const net::StrangerConnect& answer : closed.answer) {
            const int64_t bytes = answerBytes(answer.kind);
            ASSERT_LE(bytes, answer.length) << static_cast<int>(answer.kind);
            sent += bytes;
        }
        EXPECT_LE(sent, received);
        now += 1.0 / 64.0;
    }
    EXPECT_GT(sent, received / 4);
}

// The four places of a pass, shared across the addresses that echo: each address's first echo
// ahead of its repeats, none for an address at its limit, none past what its limit leaves, and
// no port twice. Which of a new address's ports comes first, and which of the new addresses, is
// drawn: only the addresses admitted, and their rounds, are checked.
TEST_F(StrangerIntake, ThePlacesOfAPassAreSharedAcrossAddresses)
{
    const net::Address loopback{0x7F000001u, 0};
    const struct Case {
        const char* name;
        std::vector<std::pair<net::Address, int>> echoes;  // each echo's port and its address's slots
        std::vector<net::Address> admitted;                // the network addresses, in any order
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
        intake = net::StrangerIntake{};  // nobody admitted before
        SetUp();
        for (const auto& [from, held] : c.echoes) {
            Echo(from, held);
        }
        const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
        std::vector<uint32_t> ips;
        std::vector<uint32_t> expected;
        std::vector<int> rounds;  // the admissions of each one's address before it
        for (size_t i = 0; i < admitted.size(); ++i) {
            ips.push_back(admitted[i].ip);
            rounds.push_back(static_cast<int>(std::count(ips.begin(), ips.end() - 1, admitted[i].ip)));
            EXPECT_EQ(std::count(admitted.begin(), admitted.end(), admitted[i]), 1);
        }
        for (const net::Address& address : c.admitted) {
            expected.push_back(address.ip);
        }
        std::sort(ips.begin(), ips.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ips, expected);
        EXPECT_TRUE(std::is_sorted(rounds.begin(), rounds.end()));
        now += 2.0;
    }
}

// An address admitted a moment ago yields its place to one that was not, whatever the order of
// arrival: addresses that echo every pass take turns at the places, none waits more than a pass
// behind the others, and a newcomer's echo that arrives after all theirs, with every place a pass
// keeps for echoes already taken, is admitted at once. With the limit lifted only this order acts.
TEST_F(StrangerIntake, AnAddressAdmittedAMomentAgoYieldsToOneThatWasNot)
{
    for (const int limit : {8, 0}) {
        SCOPED_TRACE(limit);
        intake = net::StrangerIntake{};
        SetUp();
        intake.perAddressLimit = limit;
        // Five addresses, always in the same order: none is kept out for two passes running.
        std::vector<int> waited(6, 0);
        for (int pass = 0; pass < 8; ++pass) {
            for (uint32_t host = 1; host <= 5; ++host) {
                Echo(Host(host, static_cast<uint16_t>(pass)));
            }
            const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
            ASSERT_EQ(admitted.size(), 4u);
            for (uint32_t host = 1; host <= 5; ++host) {
                const bool in = std::find(admitted.begin(), admitted.end(), Host(host, static_cast<uint16_t>(pass))) !=
                                admitted.end();
                waited[host] = in ? 0 : waited[host] + 1;
                EXPECT_LE(waited[host], 1) << "address " << host << ", pass " << pass;
            }
            now += 1.0 / 64.0;
        }
        // Sixteen addresses, each admitted lately, fill the echoes a pass keeps; the newcomer
        // comes first.
        for (int pass = 0; pass < 5; ++pass) {
            for (uint32_t host = 21; host <= 36; ++host) {
                for (uint16_t port = 1; port <= 4; ++port) {
                    Echo(Host(host, static_cast<uint16_t>(pass * 10 + port)));
                }
            }
            if (pass < 4) {
                ASSERT_EQ(net::CloseStrangerPass(intake, now).admit.size(), 4u);
                now += 1.0 / 64.0;
            }
        }
        ASSERT_EQ(intake.echoCount, net::kEchoCandidatesPerPass);
        Echo(Host(99));
        const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
        ASSERT_FALSE(admitted.empty());
        EXPECT_EQ(admitted[0], Host(99));
    }
}

// An address is admitted at most as many times at once as it may hold slots (where the limit is
// lifted, the server's slots), then once a second, however often it echoes and however few slots
// it holds; 127.0.0.1 is not held to it.
TEST_F(StrangerIntake, AnAddressIsAdmittedAtMostItsLimitAtOnceThenOnceASecond)
{
    const net::Address loopback{0x7F000001u, 0};
    const struct {
        const char* name;
        uint32_t ip;
        int limit;
        int most;  // admissions in 10 s of passes
        int least;
    } cases[] = {
        {"an address under the limit of 8", Host(1).ip, 8, 8 + 10, 8 + 9},
        {"an address under the limit of 2", Host(1).ip, 2, 2 + 10, 2 + 9},
        {"the limit lifted on a server of 32 slots", Host(1).ip, 0, 32 + 10, 32 + 9},
        {"127.0.0.1", loopback.ip, 8, 640 * 4, 640 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        intake = net::StrangerIntake{};
        SetUp();
        intake.perAddressLimit = c.limit;
        intake.slotCount = 32;
        int admissions = 0;
        for (int pass = 0; pass < 640; ++pass) {
            // Echoes from more ports than a pass has places; each admitted one leaves at once.
            for (uint16_t port = 1; port <= 6; ++port) {
                Echo({c.ip, static_cast<uint16_t>(pass * 8 + port)}, 0);
            }
            admissions += static_cast<int>(net::CloseStrangerPass(intake, now).admit.size());
            now += 1.0 / 64.0;
        }
        EXPECT_LE(admissions, c.most);
        EXPECT_GE(admissions, c.least);
        // Another address is not held to this one's count.
        Echo(Host(2));
        EXPECT_EQ(Admitted(net::CloseStrangerPass(intake, now)), std::vector<net::Address>{Host(2)});
    }
}

// An address that holds its limit is told why once a second per port, not once per echo.
TEST_F(StrangerIntake, AnAddressAtItsLimitIsToldWhyOnceASecondPerPort)
{
    for (int i = 0; i < 50; ++i) {
        Echo(Host(1, 1), 8);
        Echo(Host(1, 2), 8);
    }
    net::StrangerPass pass = net::CloseStrangerPass(intake, now);
    EXPECT_TRUE(pass.admit.empty());
    ASSERT_EQ(pass.answer.size(), 2u);
    EXPECT_EQ(pass.answer[0].kind, Kind::AddressFull);
    EXPECT_EQ(intake.refusedAddressLimit, 100u);
    now += 0.5;
    Echo(Host(1, 1), 8);
    EXPECT_TRUE(net::CloseStrangerPass(intake, now).answer.empty());
    now += 0.6;
    Echo(Host(1, 1), 8);
    EXPECT_EQ(net::CloseStrangerPass(intake, now).answer.size(), 1u);
}

// Addresses that take turns at their slots, each leaving at once and echoing again from two new
// ports every pass, however they were picked (here all in one place of a public hash of a table,
// as anyone could pick them): none is admitted more often than its allowance gives in 10 s, and a
// client on another address is in within a second of its first echo, whether it is new or was
// admitted before they began.
// The same holds of addresses that share one place of this server's own table, which only it can
// find: however its places are shared, no address takes another's while that one's allowance is
// partly spent.
TEST_F(StrangerIntake, AddressesPickedToSharePlacesAreEachHeldToTheirAllowance)
{
    const struct {
        size_t count;
        bool ofThisTable;  // else of a public hash
    } cases[] = {{9, false}, {24, false}, {33, false}, {66, false}, {9, true}, {24, true}};
    for (const auto& [count, ofThisTable] : cases) {
        SCOPED_TRACE(testing::Message() << count << " addresses sharing a place of "
                                        << (ofThisTable ? "this table" : "a public hash"));
        intake = net::StrangerIntake{};
        SetUp();
        intake.slotCount = 128;
        const net::Address returning = Host(7);
        const net::Address newcomer = Host(8);
        Echo(returning);
        ASSERT_EQ(Admitted(net::CloseStrangerPass(intake, now)), std::vector<net::Address>{returning});
        std::vector<uint32_t> takers = picked::AddressesSharingAPublicHome(0x0A010000u, count);
        if (ofThisTable) {
            // A place that neither client's places reach.
            const auto apart = [this](size_t home, const net::Address& client) {
                const size_t size = net::kAdmittedAddressTableSize;
                const size_t distance = (home + size - net::AdmissionsHome(intake, client.ip)) % size;
                return distance >= 16 && distance <= size - 16;
            };
            size_t home = net::AdmissionsHome(intake, newcomer.ip) + 1024;
            while (!apart(home % net::kAdmittedAddressTableSize, newcomer) ||
                   !apart(home % net::kAdmittedAddressTableSize, returning)) {
                home += 64;
            }
            takers = AddressesByHome(intake, 0x0A010000u)[home % net::kAdmittedAddressTableSize];
            takers.resize(std::min(takers.size(), count));
        }
        ASSERT_EQ(takers.size(), count);
        now += 1.0;
        std::vector<int> admissions(count, 0);
        int returningWaited = -1;
        int newcomerWaited = -1;
        const int passes = 640;  // 10 s
        const int clientsCome = 128;
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t a = 0; a < count; ++a) {
                for (uint16_t port = 0; port < 2; ++port) {
                    Echo({takers[a], static_cast<uint16_t>(pass * 2 + port)});
                }
            }
            if (pass >= clientsCome && returningWaited < 0) {
                Echo(returning);
            }
            if (pass >= clientsCome && newcomerWaited < 0) {
                Echo(newcomer);
            }
            for (const net::Address& in : Admitted(net::CloseStrangerPass(intake, now))) {
                if (in == returning) {
                    returningWaited = pass - clientsCome;
                } else if (in == newcomer) {
                    newcomerWaited = pass - clientsCome;
                } else {
                    const auto at = std::find(takers.begin(), takers.end(), in.ip);
                    ASSERT_NE(at, takers.end());
                    ++admissions[static_cast<size_t>(at - takers.begin())];
                }
            }
            now += 1.0 / 64.0;
        }
        const int bound = intake.perAddressLimit + static_cast<int>(passes / 64 * net::kAdmissionsPerAddressPerSecond);
        for (size_t a = 0; a < count; ++a) {
            EXPECT_LE(admissions[a], bound) << "address " << a;
        }
        EXPECT_GE(returningWaited, 0);
        EXPECT_LT(returningWaited, 64);
        EXPECT_GE(newcomerWaited, 0);
        EXPECT_LT(newcomerWaited, 64);
    }
}

// Among addresses never admitted, the moment of arrival in a pass counts for nothing: with forty
// new addresses echoing every pass for the four places, the one that echoes last is admitted
// about as often as the one that echoes first, a tenth of the passes.
TEST_F(StrangerIntake, AmongNewAddressesTheLastToEchoIsNotAlwaysLeftOut)
{
    const int passes = 640;
    const int perPass = 40;
    int first = 0;
    int last = 0;
    uint32_t next = 1;
    for (int pass = 0; pass < passes; ++pass) {
        const net::Address firstToEcho = Host(next);
        const net::Address lastToEcho = Host(next + perPass - 1);
        for (int i = 0; i < perPass; ++i) {
            Echo(Host(next++));
        }
        const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
        ASSERT_EQ(admitted.size(), 4u);
        first += std::count(admitted.begin(), admitted.end(), firstToEcho) > 0 ? 1 : 0;
        last += std::count(admitted.begin(), admitted.end(), lastToEcho) > 0 ? 1 : 0;
        now += 1.0 / 64.0;
    }
    const int expected = passes * 4 / perPass;
    for (const int admitted : {first, last}) {
        EXPECT_GT(admitted, expected / 2);
        EXPECT_LT(admitted, expected * 2);
    }
}

// Eight players behind one address, admitted together, who all drop at once: when they held their
// slots a while, their admissions no longer count and all eight are back in the next two passes;
// when they dropped sooner, they come back as the allowance gives, one a second.
TEST_F(StrangerIntake, AnAdmissionWhoseSlotWasHeldAWhileCountsNoLonger)
{
    const struct {
        double held;
        int mostPasses;   // until all eight are back
        int leastPasses;
    } cases[] = {
        {net::kSlotHeldForItsAdmissionSeconds, 2, 2},
        {3.0, 2, 2},
        {6.0, 2, 2},
        {1.0, 64 * 7 + 2, 64 * 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        intake = net::StrangerIntake{};
        SetUp();
        const auto rejoin = [this](std::vector<uint16_t>& out) {
            int passes = 0;
            while (!out.empty() && passes < 64 * 10) {
                for (const uint16_t port : out) {
                    Echo(Host(1, port));
                }
                for (const net::Address& in : Admitted(net::CloseStrangerPass(intake, now))) {
                    out.erase(std::find(out.begin(), out.end(), in.port));
                }
                ++passes;
                now += 1.0 / 64.0;
            }
            return passes;
        };
        std::vector<uint16_t> out = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_EQ(rejoin(out), 2);
        now += c.held - 2.0 / 64.0;
        for (uint16_t port = 1; port <= 8; ++port) {
            net::NoteSlotFreed(intake, Host(1).ip, c.held, now);
        }
        out = {11, 12, 13, 14, 15, 16, 17, 18};
        const int passes = rejoin(out);
        EXPECT_LE(passes, c.mostPasses);
        EXPECT_GE(passes, c.leastPasses);
    }
}

// An address that hands its slots back and forth, each held a little less than the while that
// would make its admission count no longer, is admitted no more often than its allowance gives.
TEST_F(StrangerIntake, HandingSlotsBackAndForthGainsNothing)
{
    for (const double held : {0.0, 0.5, net::kSlotHeldForItsAdmissionSeconds - 0.05}) {
        SCOPED_TRACE(held);
        intake = net::StrangerIntake{};
        SetUp();
        std::vector<double> holding;  // when each slot held was taken
        int admissions = 0;
        uint16_t port = 1;
        const int passes = 64 * 20;
        for (int pass = 0; pass < passes; ++pass) {
            for (auto it = holding.begin(); it != holding.end();) {
                if (now - *it >= held) {
                    net::NoteSlotFreed(intake, Host(1).ip, now - *it, now);
                    it = holding.erase(it);
                } else {
                    ++it;
                }
            }
            for (size_t i = holding.size(); i < 8; ++i) {
                Echo(Host(1, port++), static_cast<int>(holding.size()));
            }
            for (size_t i = 0; i < net::CloseStrangerPass(intake, now).admit.size(); ++i) {
                holding.push_back(now);
                ++admissions;
            }
            now += 1.0 / 64.0;
        }
        const int refilled = static_cast<int>(passes / 64 * net::kAdmissionsPerAddressPerSecond);
        EXPECT_LE(admissions, intake.perAddressLimit + refilled);
        EXPECT_GE(admissions, refilled);
    }
}

// Thousands of addresses taking turns at every place a pass has: each comes round every eight
// seconds or more. A player who played a while and lost the connection is back at his first echo,
// ahead of every one of them that was admitted longer ago than his own admission (the slot he held
// no longer counts against his address), and ahead of those its table no longer holds when there
// are more of them than it can, even when the table let his entry go while he played: one who
// joined while they took turns and played 3 s, and one who played since before they began.
TEST_F(StrangerIntake, APlayerWhoPlayedAWhileComesBackAheadOfAddressesTakingTurns)
{
    const struct {
        int takers;
        int joins;   // the pass the player first echoes at; the takers begin at pass 1
        int played;  // passes
    } cases[] = {{2000, 640, 192}, {6000, 0, 2560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.takers << " takers, played " << c.played << " passes");
        intake = net::StrangerIntake{};
        SetUp();
        const net::Address player = Host(50000);
        int admittedAt = -1;
        int drops = -1;
        int backAt = -1;
        for (int pass = 0; pass < c.joins + c.played + 64 * 10 && backAt < 0; ++pass) {
            for (int i = pass % 4; pass > 0 && i < c.takers; i += 4) {
                Echo(Host(static_cast<uint32_t>(i + 1), static_cast<uint16_t>(pass)));
            }
            if ((pass >= c.joins && admittedAt < 0) || (drops >= 0 && pass >= drops)) {
                Echo(player);
            }
            const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
            if (std::find(admitted.begin(), admitted.end(), player) != admitted.end()) {
                if (admittedAt < 0) {
                    admittedAt = pass;
                    drops = pass + c.played;
                } else {
                    backAt = pass;
                }
            }
            now += 1.0 / 64.0;
            if (pass + 1 == drops) {
                net::NoteSlotFreed(intake, player.ip, (drops - admittedAt) / 64.0, now);
            }
        }
        ASSERT_GE(admittedAt, c.joins);
        EXPECT_EQ(backAt, drops);
    }
}

// More addresses than the table of admissions holds take turns, each admitted once before the
// clients come and leaving at once whenever admitted again, 20,000 echoes a second among them,
// one pass a tick. A newcomer, echoing every 0.25 s at a random place among their echoes, comes
// before every one of them and is in within a second; so is a player who held his slot 3 s and
// lost it just before: the intake remembers that they were all admitted lately, however many.
TEST_F(StrangerIntake, ANewcomerComesBeforeACrowdLargerThanTheTable)
{
    for (const int crowd : {2000, 5000, 20000}) {
        SCOPED_TRACE(testing::Message() << crowd << " addresses taking turns");
        intake = net::StrangerIntake{};
        SetUp();
        std::mt19937 random(static_cast<unsigned>(crowd));
        const auto taker = [](int n) { return Host(0x10000u + static_cast<uint32_t>(n)); };
        const net::Address returning = Host(7);
        const net::Address newcomer = Host(8);
        // Each taker admitted once, four a pass; the returning player joins 3 s before the last.
        std::vector<int> waiting(static_cast<size_t>(crowd));
        std::iota(waiting.begin(), waiting.end(), 0);
        double returningJoined = -1.0;
        for (int pass = 0; !waiting.empty() || returningJoined < 0.0; ++pass) {
            for (size_t i = 0; i < waiting.size() && i < net::kMaxConnectsPerPass; ++i) {
                QueueEcho({taker(waiting[waiting.size() - 1 - i]).ip, static_cast<uint16_t>(pass)});
            }
            if (static_cast<int>(waiting.size()) <= 192 * net::kMaxConnectsPerPass && returningJoined < 0.0) {
                QueueEcho(returning);
            }
            for (const net::Address& in : Admitted(net::CloseStrangerPass(intake, now))) {
                if (in.ip == returning.ip) {
                    returningJoined = now;
                } else {
                    const int n = static_cast<int>(in.ip - taker(0).ip);
                    *std::find(waiting.rbegin(), waiting.rend(), n) = waiting.back();
                    waiting.pop_back();
                }
            }
            now += 1.0 / 64.0;
        }
        now = std::max(now, returningJoined + 3.0);
        net::NoteSlotFreed(intake, returning.ip, now - returningJoined, now);
        // 20,000 echoes a second from the takers; the clients echo every 16 passes from now on.
        int newcomerWaited = -1;
        int returningWaited = -1;
        for (int pass = 0; pass < 64 * 4 && (newcomerWaited < 0 || returningWaited < 0); ++pass) {
            const int echoes = 20000 * (pass + 1) / 64 - 20000 * pass / 64;
            const int newcomerAt = static_cast<int>(random() % static_cast<unsigned>(echoes));
            const int returningAt = static_cast<int>(random() % static_cast<unsigned>(echoes));
            for (int e = 0; e < echoes; ++e) {
                if (e == newcomerAt && pass % 16 == 0 && newcomerWaited < 0) {
                    QueueEcho({newcomer.ip, static_cast<uint16_t>(pass)});
                }
                if (e == returningAt && pass % 16 == 0 && returningWaited < 0) {
                    QueueEcho({returning.ip, static_cast<uint16_t>(pass)});
                }
                const int n = static_cast<int>(random() % static_cast<unsigned>(crowd));
                QueueEcho({taker(n).ip, static_cast<uint16_t>(1000 + pass)});
            }
            const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
            for (const net::Address& in : admitted) {
                if (in.ip == newcomer.ip) {
                    newcomerWaited = pass;
                } else if (in.ip == returning.ip) {
                    returningWaited = pass;
                }
            }
            now += 1.0 / 64.0;
        }
        EXPECT_GE(newcomerWaited, 0);
        EXPECT_LT(newcomerWaited, 64);
        EXPECT_GE(returningWaited, 0);
        EXPECT_LT(returningWaited, 64);
    }
}

// Anyone may run a server of his own and find there addresses whose places in its table are a
// client's places, taken one after another: on another server they are scattered. Taking turns
// as often as their allowance gives, they keep no place spent that the client needs, and he is
// in within a second.
TEST_F(StrangerIntake, AddressesThatFillAClientsPlacesOnOneServerKeepHimOutOfNoOther)
{
    const net::Address client = Host(8);
    net::StrangerIntake own;
    own.draw = 7;
    net::RenewHandshakeSecrets(own.secrets, now);
    net::StrangerConnect first;
    first.kind = Kind::Echo;
    first.from = Host(1);
    net::QueueStranger(own, first, 0, now);
    ASSERT_EQ(net::CloseStrangerPass(own, now).admit.size(), 1u);
    const size_t home = net::AdmissionsHome(own, client.ip);
    const std::vector<std::vector<uint32_t>> homes = AddressesByHome(own, 0x0A010000u);
    std::vector<uint32_t> takers;
    for (size_t place = 0; place < net::kAdmissionsPlacesPerAddress; ++place) {
        const std::vector<uint32_t>& there = homes[(home + place) % net::kAdmittedAddressTableSize];
        ASSERT_FALSE(there.empty());
        takers.push_back(there[0]);
    }
    int waited = -1;
    for (int pass = 0; pass < 64 * 6 && waited < 0; ++pass) {
        for (const uint32_t ip : takers) {
            for (uint16_t port = 0; port < 2; ++port) {
                QueueEcho({ip, static_cast<uint16_t>(pass * 2 + port)});
            }
        }
        if (pass >= 64 * 2) {
            QueueEcho(client);
        }
        if (AdmitsAt(Admitted(net::CloseStrangerPass(intake, now)), client)) {
            waited = pass - 64 * 2;
        }
        now += 1.0 / 64.0;
    }
    EXPECT_GE(waited, 0);
    EXPECT_LT(waited, 64);
}

// What the record of recent admissions keeps of an address depends on the server's own secret:
// two servers that admit the same addresses keep them in different bits, so the addresses that
// would make a client look admitted lately on one are of no use on another.
TEST_F(StrangerIntake, TwoServersRecordTheSameAdmissionsInDifferentBits)
{
    net::StrangerIntake other;
    other.draw = 7;
    net::RenewHandshakeSecrets(other.secrets, now);
    for (net::StrangerIntake* server : {&intake, &other}) {
        for (uint32_t host = 1; host <= 400; ++host) {
            net::StrangerConnect echo;
            echo.kind = Kind::Echo;
            echo.from = Host(host);
            net::QueueStranger(*server, echo, 0, now);
            if (host % net::kMaxConnectsPerPass == 0) {
                ASSERT_EQ(net::CloseStrangerPass(*server, now).admit.size(), 4u);
            }
        }
    }
    ASSERT_EQ(intake.recentBits.size(), other.recentBits.size());
    EXPECT_NE(intake.recentBits, other.recentBits);
}

// However many addresses the server admitted before, three times what the record of recent
// admissions holds, a thousand newcomers each come before an address admitted among the oldest
// the record still holds: its oldest generations give way to new ones, so no filter fills past
// what it was made for.
TEST_F(StrangerIntake, ANewcomerComesFirstHoweverManyWereAdmittedBefore)
{
    // A fixed secret: the chance that a newcomer looks admitted is a property of the secret, and
    // this test should not depend on the one drawn.
    intake.secrets.current.fill(0x5A);
    const uint64_t window = net::kAdmissionGenerations * net::kAdmissionsPerGeneration;
    const uint32_t admittedBefore = static_cast<uint32_t>(3 * window);
    for (uint32_t n = 0; n < admittedBefore; n += net::kMaxConnectsPerPass) {
        for (uint32_t i = n; i < n + net::kMaxConnectsPerPass; ++i) {
            QueueEcho({0x20000000u + i, 1});
        }
        ASSERT_EQ(net::CloseStrangerPass(intake, now).admit.size(), 4u);
        now += 1.0 / 64.0;
    }
    // Admitted in what is the oldest generation the record holds once the newcomers come.
    const uint32_t oldest = static_cast<uint32_t>(2 * window + net::kAdmissionsPerGeneration);
    int after = 0;
    for (uint32_t i = 0; i < 1000; ++i) {
        const net::Address newcomer{0x30000000u + i, 1};
        QueueEcho({0x20000000u + oldest + i, 1});
        QueueEcho(newcomer);
        const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
        ASSERT_EQ(admitted.size(), 2u);
        after += admitted[0] == newcomer ? 0 : 1;
        now += 1.0 / 64.0;
    }
    EXPECT_EQ(after, 0);
}

bool TableHolds(const net::StrangerIntake& intake, uint32_t ip)
{
    return std::any_of(intake.admissions.begin(), intake.admissions.end(), [ip](const auto& entry) {
        return entry.number != 0 && entry.ip == ip;
    });
}

// Players who played a while come back long after, while a crowd larger than the table of
// admissions takes turns at 20,000 echoes a second, each of its addresses admitted before: by the
// time they echo again the table has let most of them go, and only the record remembers that they
// were admitted. Each is in within a second, ahead of every address of the crowd, whether he held
// his slot 3, 10 or 60 s and comes back 1 s or two minutes later; so is every newcomer. One pass a
// tick; the players and newcomers echo every 0.25 s.
TEST_F(StrangerIntake, APlayerBackLongAfterPlayingComesBeforeTheCrowdThoughTheTableLetHimGo)
{
    struct Player {
        double held;
        double backAfter;
        int admittedAt = -1;
        int freedAt = -1;
        int backAt = -1;
        int waited = -1;
        bool tableHeldHim = true;
    };
    for (const int crowd : {2000, 20000, 60000}) {
        SCOPED_TRACE(testing::Message() << crowd << " addresses taking turns");
        intake = net::StrangerIntake{};
        SetUp();
        std::mt19937 random(static_cast<unsigned>(crowd));
        const auto taker = [](int n) { return Host(0x10000u + static_cast<uint32_t>(n)); };
        for (int n = 0; n < crowd; n += net::kMaxConnectsPerPass) {
            for (int i = n; i < n + net::kMaxConnectsPerPass && i < crowd; ++i) {
                QueueEcho(taker(i));
            }
            net::CloseStrangerPass(intake, now);
            now += 1.0 / 64.0;
        }
        std::vector<Player> players;
        for (const double held : {3.0, 10.0, 60.0}) {
            for (const double backAfter : {1.0, 10.0, 40.0, 120.0}) {
                players.push_back({held, backAfter});
            }
        }
        const auto player = [](size_t i) { return Host(0x100u + static_cast<uint32_t>(i)); };
        std::vector<int> newcomerWaits;
        int newcomerSince = -1;
        uint32_t newcomers = 0;
        int lastPass = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            lastPass = std::max(lastPass, static_cast<int>(64 * (2.0 * i + players[i].held + players[i].backAfter)));
        }
        lastPass += 64 * 10;
        for (int pass = 0; pass < lastPass; ++pass) {
            if (pass % 128 == 0 && newcomerSince < 0) {
                newcomerSince = pass;
                ++newcomers;
            }
            const net::Address newcomer = Host(0x80000u + newcomers);
            const int echoes = 20000 * (pass + 1) / 64 - 20000 * pass / 64;
            std::vector<int> at(players.size() + 1);
            for (int& place : at) {
                place = static_cast<int>(random() % static_cast<unsigned>(echoes));
            }
            for (int e = 0; e < echoes; ++e) {
                for (size_t i = 0; i < players.size(); ++i) {
                    Player& p = players[i];
                    const bool joining = p.admittedAt < 0 && pass >= static_cast<int>(128 * i);
                    const bool back = p.backAt >= 0 && p.waited < 0 && pass >= p.backAt;
                    if (e == at[i] && (joining || back) && (pass - (joining ? 0 : p.backAt)) % 16 == 0) {
                        QueueEcho({player(i).ip, static_cast<uint16_t>(pass)});
                    }
                }
                if (e == at.back() && newcomerSince >= 0 && (pass - newcomerSince) % 16 == 0) {
                    QueueEcho({newcomer.ip, static_cast<uint16_t>(pass)});
                }
                QueueEcho({taker(static_cast<int>(random() % static_cast<unsigned>(crowd))).ip,
                           static_cast<uint16_t>(1000 + pass)});
            }
            for (const net::Address& in : Admitted(net::CloseStrangerPass(intake, now))) {
                if (in.ip == newcomer.ip) {
                    newcomerWaits.push_back(pass - newcomerSince);
                    newcomerSince = -1;
                }
                for (size_t i = 0; i < players.size(); ++i) {
                    Player& p = players[i];
                    if (in.ip != player(i).ip) {
                        continue;
                    }
                    if (p.admittedAt < 0) {
                        p.admittedAt = pass;
                        p.freedAt = pass + static_cast<int>(p.held * 64.0);
                    } else if (p.waited < 0) {
                        p.waited = pass - p.backAt;
                    }
                }
            }
            now += 1.0 / 64.0;
            for (size_t i = 0; i < players.size(); ++i) {
                Player& p = players[i];
                if (pass + 1 == p.freedAt) {
                    net::NoteSlotFreed(intake, player(i).ip, (p.freedAt - p.admittedAt) / 64.0, now);
                    p.backAt = p.freedAt + static_cast<int>(p.backAfter * 64.0);
                }
                if (pass + 1 == p.backAt) {
                    p.tableHeldHim = TableHolds(intake, player(i).ip);
                }
            }
        }
        int letGo = 0;
        for (const Player& p : players) {
            SCOPED_TRACE(testing::Message() << "held " << p.held << " s, back after " << p.backAfter << " s");
            ASSERT_GE(p.admittedAt, 0);
            EXPECT_GE(p.waited, 0);
            EXPECT_LT(p.waited, 64);
            letGo += p.tableHeldHim ? 0 : 1;
        }
        if (crowd > static_cast<int>(net::kAdmittedAddressTableSize)) {
            EXPECT_GE(letGo, static_cast<int>(players.size()) / 2) << "the table let few of them go";
        }
        ASSERT_FALSE(newcomerWaits.empty());
        EXPECT_LT(*std::max_element(newcomerWaits.begin(), newcomerWaits.end()), 64);
    }
}

// Of two addresses the table no longer holds, the one admitted more lately comes last, however
// long ago it was first admitted: the record counts an address as admitted in the newest
// generation that holds it. Addresses that take turns are each admitted again and again; counted
// by their first admissions, they would all look older than a player admitted once, a while ago.
// An admission given back (a slot held 3 s) counts no longer only until the address is admitted
// again.
TEST_F(StrangerIntake, OfTwoAddressesTheTableLetGoTheOneAdmittedMoreLatelyComesLast)
{
    const net::Address again = Host(1);  // admitted first, then perhaps again last
    const net::Address once = Host(2);   // admitted once, between the two
    uint32_t filler = 0x20000000u;
    const auto admitThen = [&](const net::Address* who, uint64_t others) {
        if (who != nullptr) {
            QueueEcho(*who);
            ASSERT_EQ(net::CloseStrangerPass(intake, now).admit.size(), 1u);
            now += 1.0 / 64.0;
        }
        for (uint64_t n = 0; n < others; n += net::kMaxConnectsPerPass) {
            for (int i = 0; i < net::kMaxConnectsPerPass; ++i) {
                QueueEcho({filler++, 1});
            }
            ASSERT_EQ(net::CloseStrangerPass(intake, now).admit.size(), 4u);
            now += 1.0 / 64.0;
        }
    };
    const struct {
        const char* what;
        bool givenBack;        // the first admission's slot held 3 s
        bool admittedAgain;    // then admitted again, and left at once
        uint64_t apart;        // admissions between them
        bool onceFirst;
    } cases[] = {
        {"admitted again", false, true, net::kAdmissionsPerGeneration, true},
        {"admitted again, generations apart", false, true, 5 * net::kAdmissionsPerGeneration, true},
        {"admitted again after giving one back", true, true, net::kAdmissionsPerGeneration, true},
        {"gave its admission back", true, false, net::kAdmissionsPerGeneration, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        intake = net::StrangerIntake{};
        SetUp();
        admitThen(&again, c.apart);
        admitThen(&once, c.apart);
        if (c.givenBack) {
            net::NoteSlotFreed(intake, again.ip, 3.0, now);
        }
        admitThen(c.admittedAgain ? &again : nullptr, 4 * net::kAdmittedAddressTableSize);
        ASSERT_FALSE(TableHolds(intake, again.ip));
        ASSERT_FALSE(TableHolds(intake, once.ip));
        QueueEcho(again);
        QueueEcho(once);
        const std::vector<net::Address> admitted = Admitted(net::CloseStrangerPass(intake, now));
        ASSERT_EQ(admitted.size(), 2u);
        EXPECT_EQ(admitted[0], c.onceFirst ? once : again);
    }
}

// Admits each address of `ips`, four a pass, a tick apart.
void AdmitEach(net::StrangerIntake& intake, double& now, const std::vector<uint32_t>& ips)
{
    for (size_t n = 0; n < ips.size(); n += net::kMaxConnectsPerPass) {
        const size_t end = std::min(ips.size(), n + net::kMaxConnectsPerPass);
        for (size_t i = n; i < end; ++i) {
            net::StrangerConnect echo;
            echo.kind = Kind::Echo;
            echo.from = {ips[i], 1};
            net::QueueStranger(intake, echo, 0, now);
        }
        ASSERT_EQ(net::CloseStrangerPass(intake, now).admit.size(), end - n);
        now += 1.0 / 64.0;
    }
}

// `count` addresses from `first` on, each admitted once.
void AdmitOthers(net::StrangerIntake& intake, double& now, uint32_t first, uint32_t count)
{
    std::vector<uint32_t> ips(count);
    std::iota(ips.begin(), ips.end(), first);
    AdmitEach(intake, now, ips);
}

// Whether `first` takes the first place when it echoes in the same pass as `second`, both admitted.
bool ComesBefore(net::StrangerIntake& intake, double& now, uint32_t first, uint32_t second)
{
    for (const uint32_t ip : {second, first}) {
        net::StrangerConnect echo;
        echo.kind = Kind::Echo;
        echo.from = {ip, 2};
        net::QueueStranger(intake, echo, 0, now);
    }
    const net::StrangerPass pass = net::CloseStrangerPass(intake, now);
    now += 1.0 / 64.0;
    EXPECT_EQ(pass.admit.size(), 2u);
    return !pass.admit.empty() && pass.admit[0].from.ip == first;
}

// Up to `count` addresses from `first` on (of 2^20) whose returns `intake` places from `home` on.
std::vector<uint32_t> AddressesGivenBackFrom(const net::StrangerIntake& intake, uint32_t first, size_t home,
                                             size_t count)
{
    std::vector<uint32_t> out;
    for (uint32_t n = 0; n < (1u << 20) && out.size() < count; ++n) {
        if (net::GivenBackHome(intake, first + n) == home) {
            out.push_back(first + n);
        }
    }
    return out;
}

bool GivenBackHolds(const net::StrangerIntake& intake, uint32_t ip)
{
    return std::any_of(intake.givenBack.begin(), intake.givenBack.end(),
                       [ip](const auto& place) { return place.at != 0 && place.ip == ip; });
}

// A pass admits no more echoes than the server has slots free; the rest of its places are
// refusals of a full server, which count as no admission: an address refused keeps its place
// ahead of one admitted before it, and a player back after playing (his slot held a while) keeps
// his, however often they are refused.
TEST_F(StrangerIntake, ARefusalOfAFullServerIsNoAdmission)
{
    for (const int free : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << free << " slots free");
        intake = net::StrangerIntake{};
        SetUp();
        const uint32_t before = 0x0A000001u;
        const uint32_t player = 0x0A000002u;
        AdmitEach(intake, now, {player, before});
        now += 3.0;
        net::NoteSlotFreed(intake, player, 3.0, now);
        // Those admitted hold their slots; the others echo on, refused while none is free.
        std::vector<uint32_t> refused = {0x0A000010u, 0x0A000011u, 0x0A000012u, player};
        for (int pass = 0; pass < 64; ++pass) {
            intake.freeSlots = pass == 0 ? free : 0;
            for (const uint32_t ip : refused) {
                QueueEcho({ip, static_cast<uint16_t>(pass)});
            }
            const net::StrangerPass closed = net::CloseStrangerPass(intake, now);
            ASSERT_EQ(closed.admit.size(), static_cast<size_t>(intake.freeSlots));
            ASSERT_EQ(closed.refuseFull.size(), refused.size() - closed.admit.size());
            for (const net::StrangerConnect& in : closed.admit) {
                refused.erase(std::remove(refused.begin(), refused.end(), in.from.ip), refused.end());
            }
            now += 1.0 / 64.0;
        }
        intake.freeSlots = net::kMaxConnectsPerPass;
        ASSERT_EQ(refused.size(), 4u - static_cast<size_t>(free));
        for (const uint32_t ip : refused) {
            EXPECT_TRUE(ComesBefore(intake, now, ip, before)) << "address " << (ip & 0xFF);
        }
    }
}

// The admissions given back, where only they tell how lately an address was admitted: each address
// below gives its admission back after the table of admissions let it go. It is compared with an
// address admitted a generation of the record before it, which comes first unless the return
// still counts.
// A return counts only for a slot held kSlotHeldForItsAdmissionSeconds or longer: one that left
// sooner comes after the address admitted before it.
TEST_F(StrangerIntake, OnlyASlotHeldAWhileIsGivenBack)
{
    const uint32_t before = 0x0A000001u;
    const uint32_t player = 0x0A000002u;
    for (const double held : {0.0, 1.0, net::kSlotHeldForItsAdmissionSeconds - 0.05,
                              net::kSlotHeldForItsAdmissionSeconds, 3.0}) {
        SCOPED_TRACE(testing::Message() << "held " << held << " s");
        intake = net::StrangerIntake{};
        SetUp();
        AdmitEach(intake, now, {before});
        AdmitOthers(intake, now, 0x20000000u, static_cast<uint32_t>(net::kAdmissionsPerGeneration));
        AdmitEach(intake, now, {player});
        now += held;
        net::NoteSlotFreed(intake, player, held, now);
        AdmitOthers(intake, now, 0x30000000u, static_cast<uint32_t>(4 * net::kAdmittedAddressTableSize));
        ASSERT_FALSE(TableHolds(intake, player));
        EXPECT_EQ(ComesBefore(intake, now, player, before), held >= net::kSlotHeldForItsAdmissionSeconds);
    }
}

// Nine addresses whose returns share their places: the eight latest keep theirs and come before
// addresses admitted before them; the first to be given back gave way, and comes after.
TEST_F(StrangerIntake, ReturnsThatShareTheirPlacesGiveWayOldestFirst)
{
    std::vector<uint32_t> before(9);
    std::iota(before.begin(), before.end(), 0x0A000001u);
    AdmitEach(intake, now, before);
    AdmitOthers(intake, now, 0x20000000u, static_cast<uint32_t>(net::kAdmissionsPerGeneration));
    const std::vector<uint32_t> returning =
        AddressesGivenBackFrom(intake, 0x0B000000u, net::GivenBackHome(intake, 0x0B000000u), 9);
    ASSERT_EQ(returning.size(), 9u);
    AdmitEach(intake, now, returning);
    now += 3.0;
    for (const uint32_t ip : returning) {
        net::NoteSlotFreed(intake, ip, 3.0, now);
        now += 1.0 / 64.0;
    }
    AdmitOthers(intake, now, 0x30000000u, static_cast<uint32_t>(4 * net::kAdmittedAddressTableSize));
    for (size_t i = 0; i < returning.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "given back " << i + 1 << " of 9");
        ASSERT_FALSE(TableHolds(intake, returning[i]));
        EXPECT_EQ(ComesBefore(intake, now, returning[i], before[i]), i > 0);
    }
}

// Anyone may run a server of his own and find there addresses whose returns take a player's
// places among the admissions given back. On the server they were found on, returns of theirs
// given back before and after his push his out; on another they are scattered, and the player
// who played a while comes back ahead of an address admitted before him, long after the table of
// admissions let them both go.
TEST_F(StrangerIntake, AddressesThatTakeAReturnsPlacesOnOneServerTakeThemOnNoOther)
{
    const uint32_t before = 0x0A000001u;
    const uint32_t player = 0x0A000002u;
    const auto giveBack = [](net::StrangerIntake& server, double& at, const std::vector<uint32_t>& ips) {
        AdmitEach(server, at, ips);
        at += 3.0;
        for (const uint32_t ip : ips) {
            net::NoteSlotFreed(server, ip, 3.0, at);
        }
    };
    net::StrangerIntake own;
    own.draw = 7;
    net::RenewHandshakeSecrets(own.secrets, now);
    double ownNow = now;
    AdmitEach(own, ownNow, {before});
    const size_t places = net::kGivenBackPlacesPerAddress;
    const std::vector<uint32_t> pushers =
        AddressesGivenBackFrom(own, 0x0B000000u, net::GivenBackHome(own, player), 2 * places);
    ASSERT_EQ(pushers.size(), 2 * places);
    const std::vector<uint32_t> first(pushers.begin(), pushers.begin() + static_cast<long>(places));
    const std::vector<uint32_t> then(pushers.begin() + static_cast<long>(places), pushers.end());
    giveBack(own, ownNow, first);
    giveBack(own, ownNow, {player});
    giveBack(own, ownNow, then);
    ASSERT_FALSE(GivenBackHolds(own, player)) << "his return was pushed out where they were found";

    AdmitEach(intake, now, {before});
    AdmitOthers(intake, now, 0x20000000u, static_cast<uint32_t>(net::kAdmissionsPerGeneration));
    giveBack(intake, now, first);
    giveBack(intake, now, {player});
    giveBack(intake, now, then);
    AdmitOthers(intake, now, 0x30000000u, static_cast<uint32_t>(4 * net::kAdmittedAddressTableSize));
    ASSERT_FALSE(TableHolds(intake, player));
    EXPECT_TRUE(ComesBefore(intake, now, player, before));
}

}  // namespace
