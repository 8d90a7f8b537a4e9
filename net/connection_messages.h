#pragma once
// Messages of joining and leaving a server: Connect, Accept, Refuse, Leave.
#include <cstdint>

#include "net/bit_stream.h"
#include "net/protocol.h"

namespace net {

// Client to server, every 0.25 s while connecting, and at once with the value an Accept gave it.
// The value (64 bits) follows only the protocol version this build speaks, and zero bytes then pad
// the datagram to kConnectBytes: an address that has not shown it receives what is sent to it must
// send at least as much as it is answered with. A client of another version sends the version
// alone and is refused for it where the refusal is no larger than its Connect.
constexpr int kConnectBytes = 32;
struct ConnectMessage {
    static constexpr MessageType kType = MessageType::Connect;
    uint8_t protocolVersion = kProtocolVersion;
    uint64_t cookie = 0;  // 0: none yet
};

// Server to one client: its slot (the player id of every later message), the server's tick and
// build, and the value its next Connect echoes. Without the admitted flag no slot was taken: the
// client must echo the value first, and the slot field means nothing.
struct AcceptMessage {
    static constexpr MessageType kType = MessageType::Accept;
    uint8_t slot = 0;
    uint32_t serverTick = 0;
    uint32_t build = kBuildNumber;  // 24 bits on the wire
    uint64_t cookie = 0;
    bool admitted = false;
};

// AddressLimit: the server holds as many players from the client's network address as it allows.
enum class RefuseReason : uint8_t { ServerFull = 0, ProtocolMismatch = 1, AddressLimit = 2 };

// Server to one client that gets no slot. Only a protocol refusal carries the server's version
// and build; a reader treats a reason it does not know as a full server.
struct RefuseMessage {
    static constexpr MessageType kType = MessageType::Refuse;
    uint8_t reason = static_cast<uint8_t>(RefuseReason::ServerFull);
    uint8_t protocolVersion = kProtocolVersion;
    uint32_t build = kBuildNumber;
};

// Client to server when it disconnects.
struct LeaveMessage {
    static constexpr MessageType kType = MessageType::Leave;
};

// Each writer writes the header and the fields; the caller flushes and sends unless the writer
// overflowed. Each reader takes a reader standing after the header and returns true when every
// field was read and accepted.
bool WriteMessage(BitWriter& writer, const ConnectMessage& message);
bool ReadMessage(BitReader& reader, ConnectMessage& message);
bool WriteMessage(BitWriter& writer, const AcceptMessage& message);
bool ReadMessage(BitReader& reader, AcceptMessage& message);
bool WriteMessage(BitWriter& writer, const RefuseMessage& message);
bool ReadMessage(BitReader& reader, RefuseMessage& message);
bool WriteMessage(BitWriter& writer, const LeaveMessage& message);
bool ReadMessage(BitReader& reader, LeaveMessage& message);

// Whether the datagram is, whole, a server's answer to a Connect: an Accept or a Refuse as the
// client reads them, and byte for byte what the server's writer makes of the fields read, nothing
// cut short and nothing after. A stray datagram that only opens like one is not.
bool IsWholeServerAnswer(const void* bytes, int length);

}  // namespace net
