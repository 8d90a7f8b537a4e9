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
    if (sample.count < kStrangerDatagramsPerPass) {
        sample.entries[static_cast<size_t>(sample.count++)] = connect;
        return;
    }
    const uint64_t place = NextDraw(intake) % sample.seen;
    if (place < static_cast<uint64_t>(kStrangerDatagramsPerPass)) {
        sample.entries[static_cast<size_t>(place)] = connect;
    }
}

size_t VersionRefusalPlace(uint32_t ip)
{
    return (ip * 0x9E3779B1u >> 22) % kVersionRefusalTableSize;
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
        // Each network address is told once a second at most; the rest cost nothing.
        StrangerIntake::Told& last = intake.versionRefusals[VersionRefusalPlace(from.ip)];
        if (last.ip != from.ip || !(now - last.at < kVersionRefusalSeconds && now >= last.at)) {
            last = {from.ip, now};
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

void QueueStranger(StrangerIntake& intake, const StrangerConnect& connect)
{
    using Kind = StrangerConnect::Kind;
    if (connect.kind == Kind::Nothing) {
        return;
    }
    if (connect.kind == Kind::Echo) {
        const auto queued = intake.echoes.begin() + intake.echoCount;
        const auto same = [&connect](const StrangerConnect& echo) { return echo.from == connect.from; };
        if (intake.echoCount < kMaxConnectsPerPass && std::find_if(intake.echoes.begin(), queued, same) == queued) {
            intake.echoes[static_cast<size_t>(intake.echoCount++)] = connect;
        }
        return;
    }
    Offer(intake, FirstOfHostThisPass(intake, connect.from.ip) ? intake.firstOfHosts : intake.repeats, connect);
}

StrangerPass CloseStrangerPass(StrangerIntake& intake)
{
    const int admitCount = intake.echoCount;
    std::copy_n(intake.echoes.begin(), admitCount, intake.admitted.begin());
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
    for (int i = 0; i < repeats.count && i < kStrangerDatagramsPerPass - intake.firstOfHosts.count; ++i) {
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
