#include "net/stranger_intake.h"

#include <algorithm>
#include <random>
#include <utility>

#include "net/connection_messages.h"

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

template <class Message>
int EncodedBytes(const Message& message)
{
    MessageBuffer<Message> words{};
    return EncodeMessage(message, words);
}

// The bytes of the answer a stranger gets.
int AnswerBytes(const StrangerConnect& connect)
{
    using Kind = StrangerConnect::Kind;
    static const int value = EncodedBytes(AcceptMessage{});
    static const int protocol = EncodedBytes(RefuseMessage{static_cast<uint8_t>(RefuseReason::ProtocolMismatch)});
    static const int limit = EncodedBytes(RefuseMessage{static_cast<uint8_t>(RefuseReason::AddressLimit)});
    switch (connect.kind) {
    case Kind::ValueRequest: return value;
    case Kind::OtherProtocol: return protocol;
    case Kind::AddressFull: return limit;
    default: return 0;
    }
}

bool LimitApplies(const StrangerIntake& intake, uint32_t ip)
{
    return intake.perAddressLimit > 0 && ip != intake.exemptIp;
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
    if (intake.echoCount < kEchoCandidatesPerPass) {
        intake.echoes[static_cast<size_t>(intake.echoCount++)] = {connect, held};
    }
}

// The pass's places, shared in rounds: every address's first echo, then every address's second,
// so that no address takes more than its share while another waits; an address never takes more
// than its limit leaves it.
int PickEchoes(StrangerIntake& intake)
{
    int picked = 0;
    std::array<bool, kEchoCandidatesPerPass> taken{};
    for (int round = 0; round < kMaxConnectsPerPass && picked < kMaxConnectsPerPass; ++round) {
        for (int i = 0; i < intake.echoCount && picked < kMaxConnectsPerPass; ++i) {
            const StrangerIntake::Candidate& candidate = intake.echoes[static_cast<size_t>(i)];
            int before = 0;
            int pickedOfAddress = 0;
            for (int j = 0; j < i; ++j) {
                if (intake.echoes[static_cast<size_t>(j)].connect.from.ip == candidate.connect.from.ip) {
                    ++before;
                    pickedOfAddress += taken[static_cast<size_t>(j)] ? 1 : 0;
                }
            }
            if (before != round) {
                continue;
            }
            if (LimitApplies(intake, candidate.connect.from.ip) &&
                candidate.held + pickedOfAddress >= intake.perAddressLimit) {
                continue;
            }
            taken[static_cast<size_t>(i)] = true;
            intake.admitted[static_cast<size_t>(picked++)] = candidate.connect;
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
    if (length > 0) {
        intake.answerBytes = std::min(intake.answerBytes + length, kStrangerAnswerBytesKept);
    }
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
        // Each network address is told once a second at most; the rest cost nothing.
        if (DueToBeTold(intake.versionRefusals, from.ip, now)) {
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
        if (!LimitApplies(intake, connect.from.ip) || held < intake.perAddressLimit) {
            KeepEcho(intake, connect, held);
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

StrangerPass CloseStrangerPass(StrangerIntake& intake)
{
    const int admitCount = PickEchoes(intake);
    int answerCount = 0;
    const auto answer = [&intake, &answerCount](StrangerConnect connect) {
        const int bytes = AnswerBytes(connect);
        if (bytes > intake.answerBytes) {
            return;
        }
        intake.answerBytes -= bytes;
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
    return {std::span<const StrangerConnect>(intake.admitted.data(), static_cast<size_t>(admitCount)),
            std::span<const StrangerConnect>(intake.answers.data(), static_cast<size_t>(answerCount))};
}

}  // namespace net
