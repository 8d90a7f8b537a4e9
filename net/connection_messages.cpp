/*
 * Encodes the join and leave handshake, and decides whether a datagram is a complete server
 * answer. It does this by reading an Accept or a Refuse, encoding the fields again, and comparing
 * the result byte for byte with what arrived.
 */
#include "net/connection_messages.h"

#include <cstring>

#include "net/message_stream.h"

namespace net {
namespace {

template <class S, class T>
void SerializeCookie(S& stream, T& cookie)
{
    // The 64-bit value travels as two 32-bit halves, high half first. For example, 2^32 + 5 goes
    // out as 1 and then 5.
    if constexpr (S::kReading) {
        const uint64_t high = stream.reader.Read(32);
        cookie = high << 32 | stream.reader.Read(32);
    } else {
        stream.writer.Write(static_cast<uint32_t>(cookie >> 32), 32);
        stream.writer.Write(static_cast<uint32_t>(cookie), 32);
    }
}

// Header, version and value fill the first 96 bits; the rest of the 32 bytes is zero.
constexpr int kConnectPaddingWords = kConnectBytes / 4 - 3;

// With kConnectBytes at 32, the padding is 32 / 4 - 3 = 5 zero words.
template <class S, class M>
bool SerializeConnect(S& stream, M& message)
{
    SerializeBits(stream, message.protocolVersion, 8);
    // A Connect of another version stops after its version byte, so it carries no value and no
    // padding.
    if (message.protocolVersion == kProtocolVersion) {
        SerializeCookie(stream, message.cookie);
        for (int i = 0; i < kConnectPaddingWords; ++i) {
            uint32_t padding = 0;  // read and not looked at: only its length counts
            SerializeBits(stream, padding, 32);
        }
    }
    return true;
}

template <class S, class M>
bool SerializeAccept(S& stream, M& message)
{
    SerializeBits(stream, message.slot, 8);
    SerializeBits(stream, message.serverTick, 32);
    SerializeBits(stream, message.build, 24);
    SerializeCookie(stream, message.cookie);
    SerializeBool(stream, message.admitted);
    return true;
}

template <class S, class M>
bool SerializeRefuse(S& stream, M& message)
{
    SerializeBits(stream, message.reason, 8);
    // Both sides branch on the reason byte already handled, so version and build appear only for a
    // protocol mismatch.
    if (message.reason == static_cast<uint8_t>(RefuseReason::ProtocolMismatch)) {
        SerializeBits(stream, message.protocolVersion, 8);
        SerializeBits(stream, message.build, 24);
    }
    return true;
}

template <class S, class M>
bool SerializeLeave(S&, M&)
{
    return true;
}

}  // namespace

NET_MESSAGE_CODEC(ConnectMessage, SerializeConnect)
NET_MESSAGE_CODEC(AcceptMessage, SerializeAccept)
NET_MESSAGE_CODEC(RefuseMessage, SerializeRefuse)
NET_MESSAGE_CODEC(LeaveMessage, SerializeLeave)

namespace {

// The reader is taken by value, so reading here leaves the datagram's own reader where it was.
template <class Message>
bool ReadsAsWritten(BitReader reader, const void* bytes, int length)
{
    Message message;
    if (!ReadMessage(reader, message)) {
        return false;
    }
    MessageBuffer<Message> words{};
    const int written = EncodeMessage(message, words);
    // The written length and bytes must equal the input, which rejects trailing bytes and anything
    // the writer would not produce.
    return written == length && std::memcmp(words.data(), bytes, static_cast<size_t>(length)) == 0;
}

}  // namespace

bool IsWholeServerAnswer(const void* bytes, int length)
{
    OpenedDatagram datagram;
    if (!OpenClientDatagram(bytes, length, datagram)) {
        return false;
    }
    switch (datagram.type) {
    case MessageType::Accept: return ReadsAsWritten<AcceptMessage>(datagram.reader, bytes, length);
    case MessageType::Refuse: return ReadsAsWritten<RefuseMessage>(datagram.reader, bytes, length);
    default: return false;
    }
}

}  // namespace net
