#include "net/stranger_intake.h"

#include <algorithm>
#include <random>
#include <utility>

#include "net/connection_messages.h"
#include "net/siphash.h"

namespace net {
namespace {

uint64_t NextDraw(StrangerIntake& intake)
{
    if (intake.draw == 0) {
        std::random_device device;
        intake.draw = (static_cast<uint64_t>(device()) << 32 | device()) | 1u;
    }
    intake.draw ^= intake.draw << 13;
    intake.draw ^= intake.draw >> 7;
    intake.draw ^= intake.draw << 17;
    return intake.draw;
}

// True the first time in a pass an address offers a Connect. A few places from the address's
// hash on; when they are all taken by other addresses of this pass, the address is let through
// rather than tracked.
bool FirstOfHostThisPass(StrangerIntake& intake, uint32_t ip)
{
    const size_t start = (ip * 0x9E3779B1u >> 20) % kStrangerHostTableSize;
    for (size_t probe = 0; probe < 8; ++probe) {
        StrangerIntake::Host& host = intake.hosts[(start + probe) % kStrangerHostTableSize];
        if (host.pass != intake.pass) {
            host = {ip, intake.pass};
            return true;
        }
        if (host.ip == ip) {
            return false;
        }
    }
    return true;
}

// An even sample of everything offered since the last pass: the n-th Connect takes the place of
// a random one already kept with the chance allowance / n.
void Offer(StrangerIntake& intake, StrangerIntake::Sample& sample, const StrangerConnect& connect)
{
    ++sample.seen;
    if (sample.count < kStrangerAnswersPerPass) {
        sample.entries[static_cast<size_t>(sample.count++)] = connect;
        return;
    }
    const uint64_t place = NextDraw(intake) % sample.seen;
    if (place < static_cast<uint64_t>(kStrangerAnswersPerPass)) {
        sample.entries[static_cast<size_t>(place)] = connect;
    }
}

// True when `key` (an address, or an address and port) was not told within
// kStrangerRefusalSeconds, and stamps it told at `now`.
bool DueToBeTold(std::array<StrangerIntake::Told, kStrangerRefusalTableSize>& table, uint32_t key, double now)
{
    StrangerIntake::Told& last = table[(key * 0x9E3779B1u >> 22) % kStrangerRefusalTableSize];
    if (last.key == key && now - last.at < kStrangerRefusalSeconds && now >= last.at) {
        return false;
    }
    last = {key, now};
    return true;
}

int ProtocolRefusalBytes()
{
    static const int bytes = [] {
        RefuseMessage refuse;
        refuse.reason = static_cast<uint8_t>(RefuseReason::ProtocolMismatch);
        MessageBuffer<RefuseMessage> words{};
        return EncodeMessage(refuse, words);
    }();
    return bytes;
}

bool LimitApplies(const StrangerIntake& intake, uint32_t ip)
{
    return intake.perAddressLimit > 0 && ip != intake.exemptIp;
}

uint64_t KeyedHash(const StrangerIntake& intake, uint8_t purpose, uint32_t ip)
{
    const uint8_t bytes[5] = {purpose, static_cast<uint8_t>(ip >> 24), static_cast<uint8_t>(ip >> 16),
                              static_cast<uint8_t>(ip >> 8), static_cast<uint8_t>(ip)};
    return SipHash24(intake.placesKey, bytes, sizeof bytes);
}

StrangerIntake::Admissions& AdmissionsPlace(StrangerIntake& intake, size_t home, size_t probe)
{
    return intake.admissions[(home + probe) % kAdmittedAddressTableSize];
}

// The address's entry in the table of admissions, or null when it was not admitted lately.
StrangerIntake::Admissions* FindAdmissions(StrangerIntake& intake, uint32_t ip)
{
    if (!intake.placesKeyed) {
        return nullptr;  // nothing was admitted yet
    }
    const size_t home = AdmissionsHome(intake, ip);
    for (size_t probe = 0; probe < kAdmissionsPlacesPerAddress; ++probe) {
        StrangerIntake::Admissions& entry = AdmissionsPlace(intake, home, probe);
        if (entry.number != 0 && entry.ip == ip) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr size_t kGenerationWords = kAdmissionGenerationBits / 64;

uint64_t* GenerationFilter(StrangerIntake& intake, size_t generation)
{
    return intake.recentBits.data() + generation * kGenerationWords;
}

const uint64_t* GenerationFilter(const StrangerIntake& intake, size_t generation)
{
    return intake.recentBits.data() + generation * kGenerationWords;
}

// The places of an address's bits in every generation's filter: double hashing of one keyed hash.
struct RecordBits {
    std::array<uint32_t, kAdmissionGenerationProbes> word{};
    std::array<uint64_t, kAdmissionGenerationProbes> bit{};
};

RecordBits RecordBitsOf(const StrangerIntake& intake, uint32_t ip)
{
    const uint64_t hash = KeyedHash(intake, 'R', ip);
    const uint32_t step = static_cast<uint32_t>(hash >> 32) | 1u;
    uint32_t at = static_cast<uint32_t>(hash);
    RecordBits out;
    for (size_t probe = 0; probe < out.word.size(); ++probe, at += step) {
        const size_t bit = at % kAdmissionGenerationBits;
        out.word[probe] = static_cast<uint32_t>(bit / 64);
        out.bit[probe] = uint64_t{1} << (bit % 64);
    }
    return out;
}

// Notes admission `number` of the address in the record, in a new generation when the current
// one is full.
void NoteRecentAdmission(StrangerIntake& intake, uint32_t ip, uint64_t number)
{
    StrangerIntake::Generation* current = &intake.generations[intake.currentGeneration];
    if (current->noted >= kAdmissionsPerGeneration) {
        intake.currentGeneration = (intake.currentGeneration + 1) % kAdmissionGenerations;
        current = &intake.generations[intake.currentGeneration];
        *current = {};
        std::fill_n(GenerationFilter(intake, intake.currentGeneration), kGenerationWords, 0);
    }
    uint64_t* words = GenerationFilter(intake, intake.currentGeneration);
    const RecordBits bits = RecordBitsOf(intake, ip);
    for (size_t probe = 0; probe < bits.word.size(); ++probe) {
        words[bits.word[probe]] |= bits.bit[probe];
    }
    ++current->noted;
    current->newest = number;
}

// The number of the newest admission of the newest generation whose filter holds the address;
// 0 when none does (not admitted lately).
uint64_t RecentAdmission(const StrangerIntake& intake, uint32_t ip)
{
    const RecordBits bits = RecordBitsOf(intake, ip);
    for (size_t back = 0; back < kAdmissionGenerations; ++back) {
        const size_t generation = (intake.currentGeneration + kAdmissionGenerations - back) % kAdmissionGenerations;
        if (intake.generations[generation].noted == 0) {
            continue;
        }
        const uint64_t* words = GenerationFilter(intake, generation);
        bool holds = true;
        for (size_t probe = 0; probe < bits.word.size() && holds; ++probe) {
            holds = (words[bits.word[probe]] & bits.bit[probe]) != 0;
        }
        if (holds) {
            return intake.generations[generation].newest;
        }
    }
    return 0;
}

// The address's place among the admissions given back, or null when it gave none back since it
// was last admitted (or its place gave way).
StrangerIntake::GivenBack* FindGivenBack(StrangerIntake& intake, uint32_t ip)
{
    const size_t home = GivenBackHome(intake, ip);
    for (size_t probe = 0; probe < kGivenBackPlacesPerAddress; ++probe) {
        StrangerIntake::GivenBack& place = intake.givenBack[(home + probe) % kGivenBackTableSize];
        if (place.at != 0 && place.ip == ip) {
            return &place;
        }
    }
    return nullptr;
}

// Notes that the address gave an admission back: in its own place, else a free one, else the one
// among its places given back longest ago.
void NoteGivenBack(StrangerIntake& intake, uint32_t ip)
{
    intake.returns = intake.returns + 1 != 0 ? intake.returns + 1 : 1;
    StrangerIntake::GivenBack* place = FindGivenBack(intake, ip);
    if (place == nullptr) {
        const size_t home = GivenBackHome(intake, ip);
        uint32_t oldest = 0;
        for (size_t probe = 0; probe < kGivenBackPlacesPerAddress; ++probe) {
            StrangerIntake::GivenBack& candidate = intake.givenBack[(home + probe) % kGivenBackTableSize];
            if (candidate.at == 0) {
                place = &candidate;
                break;
            }
            // Aged by the count of returns since, which may wrap.
            const uint32_t age = intake.returns - candidate.at;
            if (place == nullptr || age > oldest) {
                place = &candidate;
                oldest = age;
            }
        }
    }
    *place = {ip, intake.returns};
}

// How lately the address was admitted, as the order counts it: the number of its last admission,
// or where the table no longer holds it, of the newest the record says it may be; 0 when it was
// not admitted lately, or since was freed from a slot held a while.
uint64_t LastAdmission(StrangerIntake& intake, uint32_t ip)
{
    const StrangerIntake::Admissions* entry = FindAdmissions(intake, ip);
    if (entry != nullptr) {
        return entry->slotHeldSince ? 0 : entry->number;
    }
    if (!intake.placesKeyed || FindGivenBack(intake, ip) != nullptr) {
        return 0;
    }
    return RecentAdmission(intake, ip);
}

// Admissions one address may have at once: the slots it may hold. 0: any number.
int AdmissionAllowance(const StrangerIntake& intake, uint32_t ip)
{
    if (ip == intake.exemptIp) {
        return 0;
    }
    return intake.perAddressLimit > 0 ? intake.perAddressLimit : intake.slotCount;
}

// How much of an entry's allowance is spent at `now`.
double EntrySpent(const StrangerIntake::Admissions& entry, double now)
{
    return std::max(entry.spent - std::max(now - entry.at, 0.0) * kAdmissionsPerAddressPerSecond, 0.0);
}

// Admissions the address may still have at `now`, when it has an allowance.
double AdmissionsLeft(StrangerIntake& intake, uint32_t ip, double now)
{
    const StrangerIntake::Admissions* entry = FindAdmissions(intake, ip);
    const double spent = entry != nullptr ? EntrySpent(*entry, now) : 0.0;
    return static_cast<double>(AdmissionAllowance(intake, ip)) - spent;
}

// The entry an admission of the address is noted in: its own, else a free one among its places,
// else the one among them admitted longest ago whose allowance has come back whole. Null when
// every place holds another address's spent allowance: the address waits for one to come back.
StrangerIntake::Admissions* AdmissionsEntryFor(StrangerIntake& intake, uint32_t ip, double now)
{
    if (!intake.placesKeyed) {
        if (!intake.secrets.made) {
            RenewHandshakeSecrets(intake.secrets, now);
        }
        intake.placesKey = intake.secrets.current;
        intake.placesKeyed = true;
        intake.recentBits.assign(kAdmissionGenerations * kGenerationWords, 0);
        intake.givenBack.assign(kGivenBackTableSize, {});
    }
    StrangerIntake::Admissions* free = nullptr;
    const size_t home = AdmissionsHome(intake, ip);
    for (size_t probe = 0; probe < kAdmissionsPlacesPerAddress; ++probe) {
        StrangerIntake::Admissions& entry = AdmissionsPlace(intake, home, probe);
        if (entry.number != 0 && entry.ip == ip) {
            return &entry;
        }
        if (entry.number != 0 && EntrySpent(entry, now) > 0.0) {
            continue;
        }
        if (free == nullptr || entry.number < free->number) {
            free = &entry;
        }
    }
    if (free != nullptr) {
        *free = {ip, 0, now, 0.0, false};
    }
    return free;
}

// Notes an admission of the address; false (and nothing noted) when the table has no place for
// it. An address with no allowance is admitted whether or not it finds one.
bool NoteAdmission(StrangerIntake& intake, uint32_t ip, double now)
{
    StrangerIntake::Admissions* entry = AdmissionsEntryFor(intake, ip, now);
    const bool counted = AdmissionAllowance(intake, ip) > 0;
    if (entry == nullptr && counted) {
        return false;
    }
    if (StrangerIntake::GivenBack* givenBack = FindGivenBack(intake, ip)) {
        *givenBack = {};  // admitted again: no longer given back
    }
    if (entry == nullptr) {
        return true;
    }
    *entry = {ip, ++intake.admissionCount, now, counted ? EntrySpent(*entry, now) + 1.0 : 0.0, false};
    NoteRecentAdmission(intake, ip, entry->number);
    return true;
}

// True when `candidate` comes before `other` for a place: fewer of its address's echoes taken in
// this pass, then its address admitted longer ago, then the draw.
bool ComesFirst(const StrangerIntake::Candidate& candidate, int candidateTaken, const StrangerIntake::Candidate& other,
                int otherTaken)
{
    if (candidateTaken != otherTaken) {
        return candidateTaken < otherTaken;
    }
    if (candidate.lastAdmission != other.lastAdmission) {
        return candidate.lastAdmission < other.lastAdmission;
    }
    return candidate.tieBreak < other.tieBreak;
}

void KeepEcho(StrangerIntake& intake, const StrangerConnect& connect, int held)
{
    int ofAddress = 0;
    for (int i = 0; i < intake.echoCount; ++i) {
        const Address& kept = intake.echoes[static_cast<size_t>(i)].connect.from;
        if (kept == connect.from) {
            return;  // one place at most for one port
        }
        ofAddress += kept.ip == connect.from.ip ? 1 : 0;
    }
    // More than a pass's places from one address could never be used.
    if (ofAddress >= kMaxConnectsPerPass) {
        return;
    }
    const StrangerIntake::Candidate candidate{connect, held, ofAddress, LastAdmission(intake, connect.from.ip),
                                              NextDraw(intake)};
    if (intake.echoCount < kEchoCandidatesPerPass) {
        intake.echoes[static_cast<size_t>(intake.echoCount++)] = candidate;
        return;
    }
    // All kept: it takes the place of the echo that would come last, when it would come before it.
    StrangerIntake::Candidate* last = &intake.echoes[0];
    for (StrangerIntake::Candidate& kept : intake.echoes) {
        if (ComesFirst(*last, last->round, kept, kept.round)) {
            last = &kept;
        }
    }
    if (ComesFirst(candidate, candidate.round, *last, last->round)) {
        *last = candidate;
    }
}

// The pass's places, shared in rounds: every address's first echo, then every address's second,
// so that no address takes more than its share while another waits, each round led by the
// addresses admitted longest ago; an address never takes more than its limit leaves it, nor more
// than its allowance of admissions. Places past the free slots are refusals, noted nowhere.
struct Picked {
    int admitted = 0;
    int refused = 0;
};

Picked PickEchoes(StrangerIntake& intake, double now)
{
    std::array<int, kEchoCandidatesPerPass> takenOfAddress{};  // by candidate
    std::array<bool, kEchoCandidatesPerPass> taken{};
    std::array<double, kEchoCandidatesPerPass> allowance{};
    for (int i = 0; i < intake.echoCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        allowance[at] = AdmissionsLeft(intake, intake.echoes[at].connect.from.ip, now);
    }
    Picked picked;
    while (picked.admitted + picked.refused < kMaxConnectsPerPass) {
        int best = -1;
        for (int i = 0; i < intake.echoCount; ++i) {
            const size_t at = static_cast<size_t>(i);
            const StrangerIntake::Candidate& candidate = intake.echoes[at];
            if (taken[at]) {
                continue;
            }
            const int ofAddress = takenOfAddress[at];
            const uint32_t ip = candidate.connect.from.ip;
            if ((LimitApplies(intake, ip) && candidate.held + ofAddress >= intake.perAddressLimit) ||
                (AdmissionAllowance(intake, ip) > 0 && allowance[at] - ofAddress < 1.0)) {
                continue;
            }
            if (best < 0 || ComesFirst(candidate, ofAddress, intake.echoes[static_cast<size_t>(best)],
                                       takenOfAddress[static_cast<size_t>(best)])) {
                best = i;
            }
        }
        if (best < 0) {
            break;
        }
        const StrangerIntake::Candidate& chosen = intake.echoes[static_cast<size_t>(best)];
        taken[static_cast<size_t>(best)] = true;
        const bool slotFree = picked.admitted < intake.freeSlots;
        if (slotFree && !NoteAdmission(intake, chosen.connect.from.ip, now)) {
            continue;  // no place to count it in: its address's next echo may find one
        }
        for (int i = 0; i < intake.echoCount; ++i) {
            const size_t at = static_cast<size_t>(i);
            takenOfAddress[at] += intake.echoes[at].connect.from.ip == chosen.connect.from.ip ? 1 : 0;
        }
        if (slotFree) {
            intake.admitted[static_cast<size_t>(picked.admitted++)] = chosen.connect;
        } else {
            intake.refusedFull[static_cast<size_t>(picked.refused++)] = chosen.connect;
        }
    }
    return picked;
}

}  // namespace

StrangerConnect SortStranger(StrangerIntake& intake, const Address& from, const void* bytes, int length, double now)
{
    using Kind = StrangerConnect::Kind;
    StrangerConnect out;
    out.from = from;
    out.length = length;
    OpenedDatagram opened;
    ConnectMessage connect;
    // A Connect of this protocol without its padding does not read, and is answered with nothing.
    if (!OpenServerDatagram(bytes, length, opened) || opened.type != MessageType::Connect ||
        !ReadMessage(opened.reader, connect)) {
        return out;
    }
    out.protocol = connect.protocolVersion;
    if (connect.protocolVersion != kProtocolVersion) {
        // Counted whether or not it is answered: the summary says how many were turned away.
        ++intake.refusedProtocol;
        intake.lastRefusedProtocol = connect.protocolVersion;
        // Each network address is told once a second at most, and only in a refusal no larger
        // than its Connect (the oldest, 4 bytes, gets nothing); the rest cost nothing.
        if (length >= ProtocolRefusalBytes() && DueToBeTold(intake.versionRefusals, from.ip, now)) {
            out.kind = Kind::OtherProtocol;
        }
        return out;
    }
    if (connect.cookie != 0 && HandshakeCookieChecks(intake.secrets, from, connect.cookie)) {
        out.kind = Kind::Echo;
        out.value = connect.cookie;
        return out;
    }
    out.kind = Kind::ValueRequest;
    return out;
}

void QueueStranger(StrangerIntake& intake, const StrangerConnect& connect, int held, double now)
{
    using Kind = StrangerConnect::Kind;
    if (connect.kind == Kind::Nothing) {
        return;
    }
    if (connect.kind == Kind::Echo) {
        const uint32_t ip = connect.from.ip;
        if (!LimitApplies(intake, ip) || held < intake.perAddressLimit) {
            if (AdmissionAllowance(intake, ip) == 0 || AdmissionsLeft(intake, ip, now) >= 1.0) {
                KeepEcho(intake, connect, held);
            }
            return;
        }
        // The address holds its limit: no place, only the reason, once a second to each port.
        ++intake.refusedAddressLimit;
        if (!DueToBeTold(intake.limitRefusals, connect.from.ip ^ connect.from.port * 0x9E3779B1u, now)) {
            return;
        }
        StrangerConnect full = connect;
        full.kind = Kind::AddressFull;
        Offer(intake, FirstOfHostThisPass(intake, connect.from.ip) ? intake.firstOfHosts : intake.repeats, full);
        return;
    }
    Offer(intake, FirstOfHostThisPass(intake, connect.from.ip) ? intake.firstOfHosts : intake.repeats, connect);
}

StrangerPass CloseStrangerPass(StrangerIntake& intake, double now)
{
    const Picked picked = PickEchoes(intake, now);
    int answerCount = 0;
    const auto answer = [&intake, &answerCount](StrangerConnect connect) {
        if (connect.kind == StrangerConnect::Kind::ValueRequest) {
            connect.value = CurrentHandshakeCookie(intake.secrets, connect.from);
        }
        intake.answers[static_cast<size_t>(answerCount++)] = connect;
    };
    for (int i = 0; i < intake.firstOfHosts.count; ++i) {
        answer(intake.firstOfHosts.entries[static_cast<size_t>(i)]);
    }
    // What the allowance leaves goes to the rest, drawn at random from their sample (its places
    // are not in random order).
    StrangerIntake::Sample& repeats = intake.repeats;
    const int left = kStrangerAnswersPerPass - intake.firstOfHosts.count;
    for (int i = 0; i < repeats.count && i < left; ++i) {
        const int pick = i + static_cast<int>(NextDraw(intake) % static_cast<uint64_t>(repeats.count - i));
        std::swap(repeats.entries[static_cast<size_t>(i)], repeats.entries[static_cast<size_t>(pick)]);
        answer(repeats.entries[static_cast<size_t>(i)]);
    }
    intake.echoCount = 0;
    intake.firstOfHosts.count = 0;
    intake.firstOfHosts.seen = 0;
    repeats.count = 0;
    repeats.seen = 0;
    intake.pass = intake.pass + 1 != 0 ? intake.pass + 1 : 1;
    return {std::span<const StrangerConnect>(intake.admitted.data(), static_cast<size_t>(picked.admitted)),
            std::span<const StrangerConnect>(intake.refusedFull.data(), static_cast<size_t>(picked.refused)),
            std::span<const StrangerConnect>(intake.answers.data(), static_cast<size_t>(answerCount))};
}

size_t AdmissionsHome(const StrangerIntake& intake, uint32_t ip)
{
    if (!intake.placesKeyed) {
        return 0;
    }
    return static_cast<size_t>(KeyedHash(intake, 'A', ip) % kAdmittedAddressTableSize);
}

size_t GivenBackHome(const StrangerIntake& intake, uint32_t ip)
{
    if (!intake.placesKeyed) {
        return 0;
    }
    return static_cast<size_t>(KeyedHash(intake, 'G', ip) % kGivenBackTableSize);
}

void NoteSlotFreed(StrangerIntake& intake, uint32_t ip, double heldSeconds, double now)
{
    if (heldSeconds < kSlotHeldForItsAdmissionSeconds) {
        return;
    }
    // The address's entry may have given way while the slot was held: it takes a place again.
    StrangerIntake::Admissions* entry = AdmissionsEntryFor(intake, ip, now);
    NoteGivenBack(intake, ip);
    if (entry == nullptr) {
        return;
    }
    if (entry->number == 0) {
        entry->number = ++intake.admissionCount;
    }
    entry->spent = std::max(EntrySpent(*entry, now) - 1.0, 0.0);
    entry->at = now;
    entry->slotHeldSince = true;
}

}  // namespace net
