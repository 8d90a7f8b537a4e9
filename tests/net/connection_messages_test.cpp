#include "net/connection_messages.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "wire_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ConnectionMessages, GoldenBytes)
{
    // A Connect that asks for the value or echoes it is padded with zero bytes to 32 in all, so that
    // nothing the server answers it with is larger.
    Bytes ask{0x47, 0x54, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0};
    ask.resize(net::kConnectBytes, 0);
    EXPECT_EQ(wiretest::Encode(net::ConnectMessage{}), ask);
    net::ConnectMessage echo;
    echo.cookie = 0x0102030405060708ull;
    Bytes echoed{0x47, 0x54, 0x01, 0x2C, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05};
    echoed.resize(net::kConnectBytes, 0);
    EXPECT_EQ(wiretest::Encode(echo), echoed);
    EXPECT_EQ(net::kConnectBytes, 32);
    // A client of another protocol sends the version alone; so did the oldest handshake.
    EXPECT_EQ(wiretest::Encode(net::ConnectMessage{41}), (Bytes{0x47, 0x54, 0x01, 0x29}));
    EXPECT_EQ(wiretest::Encode(net::LeaveMessage{}), (Bytes{0x47, 0x54, 0x04, 0x00}));

    net::RefuseMessage full;
    full.reason = static_cast<uint8_t>(net::RefuseReason::ServerFull);
    EXPECT_EQ(wiretest::Encode(full), (Bytes{0x47, 0x54, 0x03, 0x00}));

    net::RefuseMessage mismatch;
    mismatch.reason = static_cast<uint8_t>(net::RefuseReason::ProtocolMismatch);
    EXPECT_EQ(wiretest::Encode(mismatch), (Bytes{0x47, 0x54, 0x03, 0x01, 0x2C, 0x56, 0x00, 0x00}));

    net::RefuseMessage crowded;
    crowded.reason = static_cast<uint8_t>(net::RefuseReason::AddressLimit);
    EXPECT_EQ(wiretest::Encode(crowded), (Bytes{0x47, 0x54, 0x03, 0x02}));

    net::AcceptMessage accept;
    accept.slot = 5;
    accept.serverTick = 0x12345678;
    accept.cookie = 0x0102030405060708ull;
    accept.admitted = true;
    EXPECT_EQ(wiretest::Encode(accept), (Bytes{0x47, 0x54, 0x02, 0x05, 0x78, 0x56, 0x34, 0x12, 0x56, 0x00,
                                               0x00, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x01}));
}

TEST(ConnectionMessages, RoundTripAtTheFieldLimits)
{
    net::ConnectMessage connect;
    connect.protocolVersion = 255;
    net::ConnectMessage connectBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(connect), connectBack));
    EXPECT_EQ(connectBack.protocolVersion, 255);
    connect.protocolVersion = net::kProtocolVersion;
    connect.cookie = ~uint64_t{0};
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(connect), connectBack));
    EXPECT_EQ(connectBack.cookie, ~uint64_t{0});

    net::AcceptMessage accept;
    accept.slot = 255;
    accept.serverTick = 0xFFFFFFFF;
    accept.build = 0xFFFFFF;
    accept.cookie = ~uint64_t{0};
    accept.admitted = true;
    net::AcceptMessage acceptBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(accept), acceptBack));
    EXPECT_EQ(acceptBack.cookie, ~uint64_t{0});
    EXPECT_TRUE(acceptBack.admitted);
    EXPECT_EQ(acceptBack.slot, 255);
    EXPECT_EQ(acceptBack.serverTick, 0xFFFFFFFFu);
    EXPECT_EQ(acceptBack.build, 0xFFFFFFu);

    net::RefuseMessage refuse;
    refuse.reason = 1;
    refuse.protocolVersion = 40;
    refuse.build = 0xABCDEF;
    net::RefuseMessage refuseBack;
    ASSERT_TRUE(wiretest::Decode(wiretest::Encode(refuse), refuseBack));
    EXPECT_EQ(refuseBack.reason, 1);
    EXPECT_EQ(refuseBack.protocolVersion, 40);
    EXPECT_EQ(refuseBack.build, 0xABCDEFu);

    net::LeaveMessage leave;
    EXPECT_TRUE(wiretest::Decode(wiretest::Encode(leave), leave));
}

TEST(ConnectionMessages, TruncatedAcceptIsIgnored)
{
    Bytes bytes = wiretest::Encode(net::AcceptMessage{});
    bytes.resize(16);  // the older Accept's length and a little more: the value is cut short
    net::AcceptMessage back;
    EXPECT_FALSE(wiretest::Decode(bytes, back));
}

// The server answers a Connect of this protocol shorter than 32 bytes with nothing: it does not read.
TEST(ConnectionMessages, ConnectWithoutItsPaddingIsNotRead)
{
    net::ConnectMessage echo;
    echo.cookie = 0x0102030405060708ull;
    const Bytes whole = wiretest::Encode(echo);
    net::ConnectMessage back;
    ASSERT_TRUE(wiretest::Decode(whole, back));
    EXPECT_EQ(back.cookie, echo.cookie);
    for (size_t length = 4; length < whole.size(); length += 4) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        EXPECT_FALSE(wiretest::Decode(cut, back));
    }
}

TEST(ConnectionMessages, ProtocolRefusalCutShortIsIgnored)
{
    const Bytes bytes = wiretest::Raw(net::MessageType::Refuse).Bits(1, 8).Bytes();
    net::RefuseMessage back;
    EXPECT_FALSE(wiretest::Decode(bytes, back));
}


// What a client takes as a server's answer from an address it did not ask: an Accept or a Refuse
// exactly as the server writes it. Every shorter cut of one, every one with bytes after it, and
// every other message of the server's is not.
TEST(ConnectionMessages, OnlyAWholeAcceptOrRefuseIsAServersAnswer)
{
    net::AcceptMessage accept;
    accept.slot = 7;
    accept.serverTick = 123456;
    accept.cookie = 0x0102030405060708ull;
    accept.admitted = true;
    net::RefuseMessage mismatch;
    mismatch.reason = static_cast<uint8_t>(net::RefuseReason::ProtocolMismatch);
    net::RefuseMessage crowded;
    crowded.reason = static_cast<uint8_t>(net::RefuseReason::AddressLimit);
    const Bytes answers[] = {wiretest::Encode(net::AcceptMessage{}), wiretest::Encode(accept),
                             wiretest::Encode(net::RefuseMessage{}), wiretest::Encode(mismatch),
                             wiretest::Encode(crowded)};
    for (const Bytes& whole : answers) {
        SCOPED_TRACE(whole.size());
        EXPECT_TRUE(net::IsWholeServerAnswer(whole.data(), static_cast<int>(whole.size())));
        for (size_t length = 0; length < whole.size(); ++length) {
            EXPECT_FALSE(net::IsWholeServerAnswer(whole.data(), static_cast<int>(length))) << length;
        }
        for (size_t more = 1; more <= 8; ++more) {
            for (const uint8_t fill : {uint8_t{0}, uint8_t{0xFF}}) {
                Bytes longer = whole;
                longer.resize(whole.size() + more, fill);
                EXPECT_FALSE(net::IsWholeServerAnswer(longer.data(), static_cast<int>(longer.size()))) << more;
            }
        }
    }
    // The bits past the last field are the writer's zeros: anything else there is not its answer.
    Bytes tail = wiretest::Encode(accept);
    tail.back() |= 0x80;
    EXPECT_FALSE(net::IsWholeServerAnswer(tail.data(), static_cast<int>(tail.size())));
    EXPECT_FALSE(net::IsWholeServerAnswer(nullptr, 8));
    const Bytes others[] = {wiretest::Encode(net::ConnectMessage{}), wiretest::Encode(net::LeaveMessage{}),
                            Bytes{0x47, 0x54, 0x06, 0x00}, Bytes{0x47, 0x55, 0x03, 0x00}};
    for (const Bytes& other : others) {
        EXPECT_FALSE(net::IsWholeServerAnswer(other.data(), static_cast<int>(other.size())));
    }
}

}  // namespace
