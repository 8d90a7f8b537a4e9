#pragma once
// The intake of strangers: what the server does with a datagram from an address that holds no
// slot. Such an address gets a slot only by echoing the value the server made for its address and
// port (handshake_cookie.h), which only the owner of an address can do; everything else it sends
// is answered within allowances, or read and thrown away, so that neither a flood from one host
// nor one from forged addresses keeps a player out or costs the players their tick.
//
// One pass of the intake runs between two ticks: strangers' datagrams arrive (SortStranger, then
// QueueStranger), and the server closes the pass (CloseStrangerPass), which says whom to admit
// and what to answer. The server renews `secrets` before each pass. Nothing here touches a socket
// or a clock: times are handed in.
#include <array>
#include <cstdint>
#include <span>

#include "net/handshake_cookie.h"
#include "net/udp_socket.h"

namespace net {

// Connects that echo a value that checks, admitted a pass before anything else a stranger sent:
// only they may take a slot, and only the owner of an address can send one, so no flood of
// strangers competes with them.
constexpr int kMaxConnectsPerPass = 4;
// What else strangers may have answered a pass: Connects that ask for the value and Connects of
// another protocol. The allowance is drawn evenly from all that arrived since the last pass, not
// given to the first arrivals; everything else a stranger sends is read and thrown away, so that
// a flood neither fills the socket nor costs players their input.
constexpr int kStrangerDatagramsPerPass = 64;
// The first Connect of each network address in a pass is sampled ahead of the address's others,
// which only fill what the allowance leaves, so that a flood from a few hosts cannot crowd out
// another host's; the table of the addresses a pass has seen.
constexpr size_t kStrangerHostTableSize = 1024;
// A network address is told at most once in this long that it speaks another protocol.
constexpr double kVersionRefusalSeconds = 1.0;
constexpr size_t kVersionRefusalTableSize = 1024;

// A datagram from an address that holds no slot, sorted by what it asks for. `length` is the
// datagram's.
struct StrangerConnect {
    enum class Kind : uint8_t { Nothing, Echo, ValueRequest, OtherProtocol };
    Kind kind = Kind::Nothing;
    Address from;
    uint8_t protocol = 0;
    int length = 0;
    uint64_t value = 0;  // an echo's value; a value request's answer once the pass closes
};

// What a closed pass asks of the server, valid until the next pass closes: the echoes to admit,
// in order, and the strangers to answer (a value, or a refusal of their protocol).
struct StrangerPass {
    std::span<const StrangerConnect> admit;
    std::span<const StrangerConnect> answer;
};

struct StrangerIntake {
    HandshakeSecrets secrets;
    std::array<StrangerConnect, kMaxConnectsPerPass> echoes{};
    int echoCount = 0;
    // An even sample of the strangers' Connects of a pass: the first of each address, and apart
    // from them the rest.
    struct Sample {
        std::array<StrangerConnect, kStrangerDatagramsPerPass> entries{};
        int count = 0;
        uint64_t seen = 0;  // Connects offered to the sample since the last pass
    };
    Sample firstOfHosts;
    Sample repeats;
    // The network addresses that offered a Connect for the sample this pass, stamped with the pass
    // they belong to.
    struct Host {
        uint32_t ip = 0;
        uint32_t pass = 0;
    };
    std::array<Host, kStrangerHostTableSize> hosts{};
    uint32_t pass = 1;
    // The last version refusal per network address, by a hash of the address; a collision only
    // lets an address be told once more.
    struct Told {
        uint32_t ip = 0;
        double at = -1.0e9;
    };
    std::array<Told, kVersionRefusalTableSize> versionRefusals{};
    uint64_t draw = 0;  // state of the draw that keeps the sample even; seeded by the system when 0
    // The closed pass's lists.
    std::array<StrangerConnect, kMaxConnectsPerPass> admitted{};
    std::array<StrangerConnect, 2 * kStrangerDatagramsPerPass> answers{};
    // Counted for the server's summary line, and cleared by it.
    uint64_t refusedProtocol = 0;
    uint32_t lastRefusedProtocol = 0;
};

// Sorts a stranger's datagram; the value's keyed hash is computed here, once, for an echo. A
// Connect of another protocol is sorted for an answer once a second per network address.
StrangerConnect SortStranger(StrangerIntake& intake, const Address& from, const void* bytes, int length,
                             double now);
// Keeps an echo for the pass's admissions, or a Connect that wants an answer in the sample.
void QueueStranger(StrangerIntake& intake, const StrangerConnect& connect);
// Ends the pass: whom to admit and what to answer (value requests carry their value under the
// current secret), and opens the next pass.
StrangerPass CloseStrangerPass(StrangerIntake& intake);

}  // namespace net
