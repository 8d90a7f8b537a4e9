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
#include <vector>

#include "net/handshake_cookie.h"
#include "net/udp_socket.h"

namespace net {

// Places a pass has for Connects that echo a value that checks, admitted before anything else a
// stranger sent: only they may take a slot, and only the owner of an address can send one, so no
// flood of forged addresses competes with them. The places are shared across addresses: each
// address's first echo of the pass comes ahead of its repeats, so a host that echoes from a
// thousand ports of its own takes one place while another address waits, and an address that
// already holds its limit of slots takes none. Among first echoes, and among repeats, the address
// admitted longest ago comes first, so addresses that leave their slots and take new ones in turn
// only ever compete among themselves for what newcomers leave. Whether and how lately an address
// was admitted comes from the table of admissions below, and for an address it no longer holds
// from the admissions given back and the record of recent admissions, however many addresses take
// turns: an address admitted
// lately never comes before one that was not. Addresses that tie come in an order drawn at random
// each pass, so that no moment of arrival is the one that always loses.
constexpr int kMaxConnectsPerPass = 4;
// Echoes kept for those places in a pass, at most kMaxConnectsPerPass of one address. When they
// are all kept, an echo that would come before the one that would come last takes its place.
constexpr int kEchoCandidatesPerPass = 64;
// How often one network address may be admitted: as many times at once as it may hold slots (all
// of the server's where the limit is lifted), then once a second. Players behind one address join
// once each and again after a lost connection, far less often; an address that leaves its slots
// and takes new ones in turn is held to it, where it could otherwise be admitted every tick, each
// time a slot set up, an Accept and a leave. The address the limit leaves alone is not held to it.
constexpr double kAdmissionsPerAddressPerSecond = 1.0;
// An admission whose slot was held this long before it was freed counts no longer against its
// address, in its allowance and in the order of the places: a household whose players all drop at
// once is back at once, while an address that hands its slots back and forth faster gains
// nothing. A slot held that long cost the server far more ticks than its admission did, and the
// server's slots bound what such returns can give back at all (its slot count every this many
// seconds, across all addresses).
constexpr double kSlotHeldForItsAdmissionSeconds = 2.0;
// The table of when network addresses were last admitted, and how much of their allowance is
// spent. Where an address's entry lies is a keyed hash of it, under a secret of the server's, so
// no one can choose addresses that share places; an entry whose allowance is still partly spent
// is never taken by another address (one that finds no place waits until one frees), so no set
// of addresses is admitted more often than each address's allowance. An entry whose allowance
// has come back whole may give way, the one admitted longest ago first (see the order above).
constexpr size_t kAdmittedAddressTableSize = 4096;
constexpr size_t kAdmissionsPlacesPerAddress = 8;
// The record of recent admissions: which network addresses were admitted among the server's last
// quarter of a million or so admissions, and how lately, whatever the table above had to let go.
// It is a ring of generations, each a Bloom filter of the addresses admitted in it, at most
// kAdmissionsPerGeneration of them; a new generation takes the place of the oldest. Each address
// sets kAdmissionGenerationProbes bits of a filter, at places from a keyed hash of it, so no one
// can choose addresses that make another look admitted. An address counts as admitted in the
// newest generation whose filter holds it: a collision only ever makes an address look admitted
// more lately than it was (a newcomer looks admitted with a chance of about 1 in 200,000 when
// every filter is full), and never the other way. The server admits at most kMaxConnectsPerPass
// a tick, so the record covers the last 16 minutes or more at 64 ticks a second: any crowd of up
// to 245,760 addresses taking turns, each admitted once, is remembered whole. 1 MiB in all.
constexpr size_t kAdmissionGenerations = 16;
constexpr uint64_t kAdmissionsPerGeneration = 16384;
constexpr size_t kAdmissionGenerationBits = size_t{1} << 19;
constexpr int kAdmissionGenerationProbes = 16;
// The admissions given back: the network addresses freed from a slot held
// kSlotHeldForItsAdmissionSeconds or more and not admitted since, each whole in one of
// kGivenBackPlacesPerAddress places from a keyed hash of it. Such an address counts as not admitted
// lately however long ago the table let it go, while the record above still says it was admitted.
// A return can only come after a slot held that long, so the server's slots bound how fast they
// come (128 a second at 256 slots): even then the table keeps nearly all of the last two and a
// half minutes' returns, and one that gives way, the oldest of its places first, counts again as
// the record says, only ever more lately. 256 KiB.
constexpr size_t kGivenBackTableSize = 32768;
constexpr size_t kGivenBackPlacesPerAddress = 8;
// Strangers a pass may answer: Connects that ask for the value (32 bytes, answered with 20) and
// Connects of another protocol, every one of a flood of 260,000 a second; past it the answers are
// drawn evenly from all that arrived since the last pass, the first of each network address ahead
// of the rest, and everything else a stranger sends is read and thrown away. How many of them go
// out is the server's time to decide: a share of the tick, then what the reading of the socket
// leaves between ticks. No answer is larger than the datagram it answers: the server checks each
// as it sends it.
constexpr int kStrangerAnswersPerPass = 4096;
// The table of the network addresses a pass has seen.
constexpr size_t kStrangerHostTableSize = 4096;
// A network address is told at most once in this long that it speaks another protocol, or that it
// holds as many slots as it may.
constexpr double kStrangerRefusalSeconds = 1.0;
constexpr size_t kStrangerRefusalTableSize = 1024;

// A datagram from an address that holds no slot, sorted by what it asks for. `length` is the
// datagram's.
struct StrangerConnect {
    // AddressFull: an echo that checks from a network address that holds its limit of slots.
    enum class Kind : uint8_t { Nothing, Echo, ValueRequest, OtherProtocol, AddressFull };
    Kind kind = Kind::Nothing;
    Address from;
    uint32_t localIp = 0;  // the address of ours it was sent to: the reply goes out from it
    uint8_t protocol = 0;
    int length = 0;
    uint64_t value = 0;  // an echo's value; a value request's answer once the pass closes
};

// What a closed pass asks of the server, valid until the next pass closes: the echoes to admit,
// in order, those to refuse because no slot is free, and the strangers to answer (a value, or a
// refusal of their protocol or of their address's count).
struct StrangerPass {
    std::span<const StrangerConnect> admit;
    std::span<const StrangerConnect> refuseFull;
    std::span<const StrangerConnect> answer;
};

struct StrangerIntake {
    // Set by the server: slots one network address may hold (0: no limit), the server's slots, and
    // the address the limit leaves alone.
    int perAddressLimit = 0;
    int slotCount = 0;
    uint32_t exemptIp = 0x7F000001u;
    // Set by the server as it closes a pass: its slots free then. The echoes that come first for
    // the pass's places are admitted up to them; the rest of those places are refusals of a full
    // server, which are no admissions: nothing of their addresses is noted, so a player back after
    // playing, or a newcomer, who finds the server full keeps his place ahead of those admitted
    // lately for when a slot frees.
    int freeSlots = kMaxConnectsPerPass;
    HandshakeSecrets secrets;
    // The echoes kept for this pass, each with the slots its address held when it came, how many
    // of its address's were kept before it, the number of its address's last admission (0: none
    // lately), and a draw that orders it among echoes that tie.
    struct Candidate {
        StrangerConnect connect;
        int held = 0;
        int round = 0;
        uint64_t lastAdmission = 0;
        uint64_t tieBreak = 0;
    };
    std::array<Candidate, kEchoCandidatesPerPass> echoes{};
    int echoCount = 0;
    // The network addresses admitted lately, each in one of kAdmissionsPlacesPerAddress places from
    // a keyed hash of it: the number of the last admission (counted across all addresses; 0: a
    // free place), when the allowance was last counted, how much of it was spent then (each
    // admission spends one; kAdmissionsPerAddressPerSecond comes back), and whether a slot held a
    // while was freed since the last admission (the address then counts as not admitted lately).
    struct Admissions {
        uint32_t ip = 0;
        uint64_t number = 0;
        double at = 0.0;
        double spent = 0.0;
        bool slotHeldSince = false;
    };
    std::array<Admissions, kAdmittedAddressTableSize> admissions{};
    uint64_t admissionCount = 0;
    // The key of the table's places and of the record's bits: the first secret the intake made,
    // kept while they live (entries stay where they are when the secret is renewed).
    std::array<uint8_t, 16> placesKey{};
    bool placesKeyed = false;
    // The record of recent admissions: each generation's filter (kAdmissionGenerationBits bits),
    // one after another, allocated with the key; and of each generation, the admissions noted in
    // it and the number of its newest (0: none).
    struct Generation {
        uint64_t noted = 0;
        uint64_t newest = 0;
    };
    std::vector<uint64_t> recentBits;
    std::array<Generation, kAdmissionGenerations> generations{};
    size_t currentGeneration = 0;
    // The admissions given back (kGivenBackTableSize places, allocated with the key): the address
    // and the count of returns at its own (0: a free place).
    struct GivenBack {
        uint32_t ip = 0;
        uint32_t at = 0;
    };
    std::vector<GivenBack> givenBack;
    uint32_t returns = 0;
    // An even sample of the strangers' Connects of a pass: the first of each address, and apart
    // from them the rest.
    struct Sample {
        std::array<StrangerConnect, kStrangerAnswersPerPass> entries{};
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
    // The last refusal per network address (per address and port for the limit), by a hash of
    // it; a collision only lets one be told once more.
    struct Told {
        uint32_t key = 0;
        double at = -1.0e9;
    };
    std::array<Told, kStrangerRefusalTableSize> versionRefusals{};
    std::array<Told, kStrangerRefusalTableSize> limitRefusals{};
    // State of the draw that keeps the sample even and orders echoes that tie; seeded by the
    // system when 0.
    uint64_t draw = 0;
    // The closed pass's lists.
    std::array<StrangerConnect, kMaxConnectsPerPass> admitted{};
    std::array<StrangerConnect, kMaxConnectsPerPass> refusedFull{};
    std::array<StrangerConnect, kStrangerAnswersPerPass> answers{};
    // Counted for the server's summary line, and cleared by it.
    uint64_t refusedProtocol = 0;
    uint32_t lastRefusedProtocol = 0;
    uint64_t refusedAddressLimit = 0;
};

// Sorts a stranger's datagram; the value's keyed hash is computed here, once, for an echo. A
// Connect of another protocol is sorted for an answer once a second per network address.
StrangerConnect SortStranger(StrangerIntake& intake, const Address& from, const void* bytes, int length,
                             double now);
// Keeps an echo for the pass's places, or a Connect that wants an answer in the sample. `held`:
// the slots the echo's network address holds now (read for echoes only). An echo from an address
// that holds its limit takes no place; it is sampled for the refusal that says why, once a
// second per port. One from an address admitted as often as it may lately takes no place either
// and gets no answer: its client asks again.
void QueueStranger(StrangerIntake& intake, const StrangerConnect& connect, int held, double now);
// Ends the pass at `now`: whom to admit (each an admission of its address, no more than
// `freeSlots`), whom to refuse for want of a free slot (no admission: nothing is noted of them)
// and what to answer (value requests carry their value under the current secret); and opens the
// next pass.
StrangerPass CloseStrangerPass(StrangerIntake& intake, double now);
// Where the table of admissions begins to look for the places of the network address `ip`: a
// keyed hash of it (0 before anyone was admitted).
size_t AdmissionsHome(const StrangerIntake& intake, uint32_t ip);
// Where the admissions given back begin to look for the places of the network address `ip`: a
// keyed hash of it (0 before anyone was admitted).
size_t GivenBackHome(const StrangerIntake& intake, uint32_t ip);
// A slot of the network address `ip`, held `heldSeconds`, was freed at `now`: when it was held
// kSlotHeldForItsAdmissionSeconds or longer, its admission no longer counts against the address,
// neither in its allowance nor in the order of the places (a player who played a while and lost
// the connection comes back as an address not admitted lately, until it is admitted again, also
// once the table has let it go).
void NoteSlotFreed(StrangerIntake& intake, uint32_t ip, double heldSeconds, double now);

}  // namespace net
