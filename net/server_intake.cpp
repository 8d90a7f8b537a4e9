#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "net/chat_messages.h"
#include "net/connection_messages.h"
#include "net/economy_messages.h"
#include "net/lobby_messages.h"
#include "net/server.h"

namespace net {
namespace {

// 5210 as "5,210": the summary lines are read by people.
std::string GroupedCount(uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

bool Server::DrainSocket(double time, double until)
{
    if (receiveQueue.empty()) {
        // Room for every client's allowance: nothing the pass would handle is ever thrown away
        // for want of space.
        receiveQueue.resize(slots.size() * static_cast<size_t>(kMaxMessagesPerClientTick));
    }
    strangers.perAddressLimit = tuning.network.connectionsPerAddress;
    strangers.slotCount = static_cast<int>(slots.size());
    strangers.exemptIp = LoopbackAddress(0).ip;
    if (readAheadWords.empty()) {
        readAheadWords.resize(readAhead.size());
        for (auto& words : readAheadWords) {
            readAheadBuffers.push_back(words.data());
        }
    }
    // A read never goes past the next look at the clock, so every datagram taken off the socket
    // is handled before the drain can stop: what it leaves waits in the socket.
    int batch = 0;
    int inBatch = 0;
    for (int reads = 0;; ++reads) {
        if (reads > 0 && reads % kDatagramsPerClockLook == 0 && workClock() >= until) {
            return false;
        }
        if (inBatch == batch) {
            inBatch = 0;
            batch = socket.ReceiveBatch(readAhead.data(), readAheadBuffers.data(), kDatagramBytes,
                                        kDatagramsPerClockLook - reads % kDatagramsPerClockLook);
            if (batch <= 0) {
                return true;
            }
        }
        const UdpSocket::Received& got = readAhead[static_cast<size_t>(inBatch)];
        const uint32_t* buffer = readAheadWords[static_cast<size_t>(inBatch)].data();
        ++inBatch;
        ++datagramsRead;
        if (got.length == UdpSocket::kDropped) {
            continue;  // thrown away by the socket
        }
        const int index = FindClientByAddress(got.from);
        if (index < 0) {
            TakeStranger(got.from, got.localIp, buffer, got.length, time);
            continue;
        }
        ClientSlot& slot = slots[static_cast<size_t>(index)];
        if (slot.queuedThisPass >= kMaxMessagesPerClientTick || receiveQueued >= receiveQueue.size()) {
            continue;  // the pass would drop it: over the client's allowance
        }
        ++slot.queuedThisPass;
        QueuedDatagram& entry = receiveQueue[receiveQueued];
        entry.from = got.from;
        entry.localIp = got.localIp;
        entry.length = got.length;
        std::memcpy(entry.words.data(), buffer, static_cast<size_t>(got.length));
        ++receiveQueued;
    }
}

void Server::WaitForTraffic(double seconds)
{
    const double end = workClock() + seconds;
    for (;;) {
        const double left = end - workClock();
        if (left <= 0.0 || !socket.IsOpen()) {
            return;
        }
        // The socket comes first: a stranger's answer goes out only once it has been read empty.
        if (answersSent < answersDue.size()) {
            if (DrainSocket(now, end)) {
                AnswerLeftStrangers(static_cast<size_t>(kDatagramsPerClockLook));
            }
            continue;
        }
        if (socket.WaitReadable(left)) {
            DrainSocket(now, end);
        }
    }
}

bool Server::AnswerLeftStrangers(size_t count)
{
    const size_t total = answersDue.size();
    for (size_t i = 0; i < count && answersSent < total; ++i) {
        AnswerStranger(answersDue[(answersFirst + answersSent) % total]);
        ++answersSent;
    }
    return answersSent < total;
}

void Server::ReceivePackets(double time)
{
    // The socket is drained between ticks as well (WaitForTraffic): a datagram left waiting is
    // one the kernel may drop when the socket overflows, and under a flood those would be the
    // players' too. Players are bounded by their per-tick message count; strangers by the
    // allowances of a pass, and addresses that proved themselves come first. Strangers' work
    // ends within its share of the tick; the players' datagrams read, and the echoes' admissions,
    // are handled whatever it took.
    const double began = workClock();
    const double tickSeconds = 1.0 / static_cast<double>(std::max(tuning.loop.tickRate, 1));
    RenewHandshakeSecrets(strangers.secrets, time);
    DrainSocket(time, began + tickSeconds * kPassReadShareOfTick);
    strangers.freeSlots = static_cast<int>(
        std::count_if(slots.begin(), slots.end(), [](const ClientSlot& slot) { return !slot.inUse; }));
    const StrangerPass pass = CloseStrangerPass(strangers, time);
    for (const StrangerConnect& echo : pass.admit) {
        AdmitClient(echo.from, echo.localIp, echo.value, time);
    }
    for (const StrangerConnect& echo : pass.refuseFull) {
        RefuseMessage refuse;
        refuse.reason = static_cast<uint8_t>(RefuseReason::ServerFull);
        SendMessage(echo.from, echo.localIp, refuse);
        ++intakeCounts.refusedFull;
    }
    for (size_t i = 0; i < receiveQueued; ++i) {
        const QueuedDatagram& entry = receiveQueue[i];
        HandleDatagram(entry.from, entry.words.data(), entry.length, time, entry.localIp);
    }
    // The answers are the pass's sample of strangers, partly in arrival order. When the share is
    // spent before they have all gone out, they start at another place each pass, so that no
    // moment of arrival between two ticks is the one left out every time.
    const double answersEnd = began + tickSeconds * kPassStrangerShareOfTick;
    answersDue = pass.answer;
    answersSent = 0;
    answersFirst = pass.answer.empty() ? 0 : HashMix(tick ^ static_cast<uint32_t>(datagramsRead)) % pass.answer.size();
    bool answersLeft = AnswerLeftStrangers(static_cast<size_t>(kDatagramsPerClockLook));
    while (answersLeft && workClock() < answersEnd) {
        answersLeft = AnswerLeftStrangers(static_cast<size_t>(kDatagramsPerClockLook));
    }
    receiveQueued = 0;
    for (ClientSlot& slot : slots) {
        slot.queuedThisPass = 0;
    }
}

void Server::TakeStranger(const Address& from, uint32_t localIp, const void* bytes, int length, double time)
{
    StrangerConnect connect = SortStranger(strangers, from, bytes, length, time);
    connect.localIp = localIp;
    const bool echo = connect.kind == StrangerConnect::Kind::Echo;
    QueueStranger(strangers, connect, echo ? CountClientsFromHost(from.ip) : 0, time);
}

void Server::HandleDatagram(const Address& from, const void* bytes, int length, double time, uint32_t localIp)
{
    const int index = FindClientByAddress(from);
    if (index < 0) {
        // Its slot was freed earlier in this pass: from here on it is a stranger, and what it asks
        // waits for the next pass of the intake.
        TakeStranger(from, localIp, bytes, length, time);
        return;
    }
    OpenedDatagram opened;
    if (!OpenServerDatagram(bytes, length, opened)) {
        return;
    }
    BitReader& reader = opened.reader;
    if (opened.type == MessageType::Connect) {
        ConnectMessage connect;
        if (ReadMessage(reader, connect)) {
            AnswerRepeatedConnect(index, connect.protocolVersion, connect.cookie);
        }
        return;
    }

    ClientSlot& slot = slots[static_cast<size_t>(index)];
    if (slot.messageTick != tick) {
        slot.messageTick = tick;
        slot.messagesThisTick = 0;
    }
    if (slot.messagesThisTick >= kMaxMessagesPerClientTick) {
        return;
    }
    ++slot.messagesThisTick;

    bool heard = false;  // the rule for the messages that keep a client alive without input
    switch (opened.type) {
    case MessageType::Leave: DisconnectClient(index, "client left"); return;
    case MessageType::Input: HandleInput(index, reader, time); return;
    case MessageType::LobbyRequest: {
        // A request refused for a value out of range changes nothing, not even the last-heard
        // time.
        BitReader probe = reader;
        LobbyRequestMessage request;
        heard = ReadMessage(probe, request);
        HandleLobbyRequest(index, reader);
        break;
    }
    case MessageType::Chat:
        HandleChat(index, reader, time);
        heard = true;
        break;
    case MessageType::Command:
        HandleCommand(index, reader, time);
        heard = true;
        break;
    case MessageType::BuyLevel: {
        BuyLevelMessage buy;
        if (ReadMessage(reader, buy)) {
            BuyLevel(index, buy.track, buy.flag);
        }
        heard = true;
        break;
    }
    default: return;
    }
    // A handler may have freed the slot; a free slot keeps its default record.
    if (heard && !reader.Overflowed() && slot.inUse) {
        slot.lastHeard = time;
    }
}

void Server::AnswerStranger(const StrangerConnect& connect)
{
    using Kind = StrangerConnect::Kind;
    // An address that has not shown it receives what is sent to it is never answered with more
    // than it sent: the padding of this protocol's Connect makes every answer fit, and one that
    // does not (the oldest Connect, 4 bytes, for the refusal of its protocol) gets nothing.
    const auto sendWithin = [this, &connect](const auto& message) {
        MessageBuffer<std::decay_t<decltype(message)>> words{};
        const int length = EncodeMessage(message, words);
        return length > 0 && length <= connect.length &&
               SendDatagram(connect.from, connect.localIp, words.data(), length);
    };
    if (connect.kind == Kind::ValueRequest) {
        // Until the address echoes the value, it has nothing but this reply, and takes no slot.
        AcceptMessage accept;
        accept.serverTick = tick;
        accept.cookie = connect.value;
        if (sendWithin(accept)) {
            ++intakeCounts.handshakeReplies;
        }
        return;
    }
    if (connect.kind == Kind::AddressFull || connect.kind == Kind::OtherProtocol) {
        RefuseMessage refuse;
        refuse.reason = static_cast<uint8_t>(connect.kind == Kind::AddressFull ? RefuseReason::AddressLimit
                                                                               : RefuseReason::ProtocolMismatch);
        sendWithin(refuse);
    }
}

void Server::AnswerRepeatedConnect(int index, uint32_t protocol, uint64_t cookie)
{
    // A source address can be forged: a slot's own address is never sent a refusal that would end
    // its connection, and a Connect of another version from it gets nothing.
    if (protocol != kProtocolVersion) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(index)];
    const Address& from = client.address;
    AcceptMessage accept;
    accept.serverTick = tick;
    if (!HandshakeCookieChecks(strangers.secrets, from, cookie, accept.cookie)) {
        if (accept.cookie == 0) {
            accept.cookie = CurrentHandshakeCookie(strangers.secrets, from);
        }
        SendMessage(client, accept);
        return;
    }
    // A repeated Connect means our Accept was lost: answer again.
    accept.cookie = cookie;
    accept.admitted = true;
    accept.slot = static_cast<uint8_t>(index);
    SendMessage(client, accept);
}

void Server::AdmitClient(const Address& from, uint32_t localIp, uint64_t cookie, double time)
{
    const int existing = FindClientByAddress(from);
    AcceptMessage accept;
    accept.serverTick = tick;
    accept.cookie = cookie;
    accept.admitted = true;
    if (existing >= 0) {
        accept.slot = static_cast<uint8_t>(existing);
        SendMessage(from, localIp, accept);
        return;
    }
    // The intake admits no address past its limit of slots, nor more addresses than the slots free
    // as it closed its pass (it refuses the rest itself): this refusal is only a last guard.
    int index = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].inUse) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        RefuseMessage refuse;
        refuse.reason = static_cast<uint8_t>(RefuseReason::ServerFull);
        SendMessage(from, localIp, refuse);
        ++intakeCounts.refusedFull;
        return;
    }

    ClientSlot& slot = slots[static_cast<size_t>(index)];
    slot = ClientSlot{};
    slot.inUse = 1;
    slot.address = from;
    slot.localIp = localIp;
    slot.lastHeard = time;
    slot.admittedAt = time;
    slot.room = -1;
    slot.acknowledgedTick = kNoTick;
    slot.state = PlayerState{};
    slot.state.height = tuning.movement.standingHeight;
    for (PlayerMask& mask : slot.sentMasks) {
        mask.reset();
    }

    accept.slot = static_cast<uint8_t>(index);
    SendMessage(slot, accept);
    if (intakeCounts.connectedLines < kConnectionLinesPerSecond) {
        ++intakeCounts.connectedLines;
        std::printf("[server] client %d connected from %s (%d online)\n", index, FormatAddress(from).c_str(),
                    CountClients());
    } else {
        ++intakeCounts.connectedUnprinted;
    }
}

bool Server::ReadInputCommands(BitReader& reader, InputMessage& batch, int32_t minimumPitch, int32_t maximumPitch)
{
    // The codec refuses a count above 8, an axis above 254, a weapon of 10 or more, a power of 5
    // or more and ticks that do not increase; the pitch limits are the server's own.
    return ReadMessage(reader, batch) && InputPitchesWithin(batch, minimumPitch, maximumPitch);
}

void Server::HandleInput(int index, BitReader& reader, double time)
{
    if (index < 0 || index >= static_cast<int>(slots.size())) {
        return;
    }
    InputMessage batch;
    if (!ReadInputCommands(reader, batch, PitchLimitUnits(tuning.camera.minPitch),
                           PitchLimitUnits(tuning.camera.maxPitch))) {
        return;
    }
    ClientSlot& slot = slots[static_cast<size_t>(index)];
    slot.lastHeard = time;

    // The acknowledged snapshot becomes the delta baseline only while its history entry still
    // holds it and it was really sent to this client; its age gives a round-trip sample.
    const uint32_t acknowledged = batch.acknowledgedTick;
    if (acknowledged != kNoTick) {
        const size_t entry = acknowledged % kHistoryLength;
        if (history[entry].tick == acknowledged && slot.sentTicks[entry] == acknowledged &&
            tick - acknowledged < static_cast<uint32_t>(kHistoryLength) &&
            (slot.acknowledgedTick == kNoTick || TickIsLater(acknowledged, slot.acknowledgedTick))) {
            slot.acknowledgedTick = acknowledged;
            const double sample = time - history[entry].time;
            if (sample >= 0.0 && (slot.smallestRoundTrip < 0.0 || sample < slot.smallestRoundTrip)) {
                slot.smallestRoundTrip = sample;
            }
        }
    }

    if (slot.room < 0 || slot.room >= kMaxRooms) {
        return;
    }
    const Room& room = rooms[static_cast<size_t>(slot.room)];
    if (!room.inUse || !room.started) {
        return;
    }

    const int limit = std::clamp(tuning.network.inputQueueLimit, 1, kInputQueueCapacity);
    const int allowanceBuffer = std::max(limit, 8);
    const double tickRate = static_cast<double>(std::max(tuning.loop.tickRate, 1));
    for (int i = 0; i < batch.count; ++i) {
        InputCommand command = batch.commands[static_cast<size_t>(i)];
        if (slot.hasFirstInput) {
            if (!TickIsLater(command.tick, slot.lastQueuedTick)) {
                continue;  // already queued: the client repeats its recent commands
            }
            // A client may not run further ahead of real time than the buffer allows.
            const double allowed = std::max(time - slot.firstInputTime, 0.0) * tickRate + allowanceBuffer;
            if (static_cast<double>(command.tick - slot.firstInputTick) > allowed) {
                continue;
            }
        } else {
            slot.hasFirstInput = 1;
            slot.firstInputTick = command.tick;
            slot.firstInputTime = time;
        }
        slot.lastQueuedTick = command.tick;

        const uint8_t primary = slot.primaryWeapon;
        const uint8_t secondary = slot.secondaryWeapon;
        if (command.weapon != 0 && command.weapon != primary && command.weapon != secondary) {
            const uint8_t current = slot.state.weapon;
            command.weapon = current == 0 || current == primary || current == secondary ? current : primary;
        }
        command.power = slot.power;

        slot.latestInputTick = command.tick;
        while (slot.queueCount >= limit) {
            slot.queueHead = (slot.queueHead + 1) % kInputQueueCapacity;
            --slot.queueCount;
        }
        slot.inputQueue[static_cast<size_t>((slot.queueHead + slot.queueCount) % kInputQueueCapacity)] = command;
        ++slot.queueCount;
    }
}

void Server::DisconnectClient(int index, const char* reason)
{
    if (index < 0 || index >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(index)].inUse) {
        return;
    }
    const ClientSlot& leaving = slots[static_cast<size_t>(index)];
    const bool bot = leaving.bot != 0;
    if (!bot) {
        NoteSlotFreed(strangers, leaving.address.ip, now - leaving.admittedAt, now);
    }
    LeaveRoom(index);
    if (bot || intakeCounts.disconnectedLines < kConnectionLinesPerSecond) {
        intakeCounts.disconnectedLines += bot ? 0 : 1;
        std::printf("[server] client %d disconnected (%s)\n", index, reason);
    } else {
        ++intakeCounts.disconnectedUnprinted;
    }
    slots[static_cast<size_t>(index)] = ClientSlot{};
    if (bot) {
        RefreshHasBots();
    }
}

int Server::CountClientsFromHost(uint32_t ip) const
{
    int count = 0;
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && !slot.bot && slot.address.ip == ip) {
            ++count;
        }
    }
    return count;
}

bool Server::SummarySecondOver(double& windowStart, double now)
{
    if (windowStart < 0.0 || now < windowStart) {
        windowStart = now;
    }
    return now - windowStart >= 1.0;
}

void Server::PrintIntakeSummary(double time)
{
    IntakeCounts& counts = intakeCounts;
    if (!SummarySecondOver(counts.windowStart, time)) {
        return;
    }
    const uint64_t refused = strangers.refusedProtocol + counts.refusedFull + strangers.refusedAddressLimit;
    if (refused > 0) {
        std::printf("[server] refused %s connects in the last second (%s speaking another protocol than %u, the "
                    "last %u; %s with the server full; %s over the per-address limit)\n",
                    GroupedCount(refused).c_str(), GroupedCount(strangers.refusedProtocol).c_str(),
                    static_cast<unsigned>(kProtocolVersion), static_cast<unsigned>(strangers.lastRefusedProtocol),
                    GroupedCount(counts.refusedFull).c_str(), GroupedCount(strangers.refusedAddressLimit).c_str());
    }
    if (counts.connectedUnprinted > 0 || counts.disconnectedUnprinted > 0) {
        std::printf("[server] %s more clients connected and %s more disconnected in the last second than are "
                    "listed one by one\n",
                    GroupedCount(counts.connectedUnprinted).c_str(), GroupedCount(counts.disconnectedUnprinted).c_str());
    }
    if (counts.chatDropped > 0) {
        std::printf("[chat] dropped %s lines over the chat allowance in the last second, the last from player %d "
                    "(%s)\n",
                    GroupedCount(counts.chatDropped).c_str(), counts.lastChatDropper,
                    counts.lastChatDropperName.c_str());
    }
    counts = IntakeCounts{};
    counts.windowStart = time;
    strangers.refusedProtocol = 0;
    strangers.refusedAddressLimit = 0;
}

void Server::NotifyClientsOfShutdown(const std::string& reason)
{
    KickedMessage kicked;
    kicked.shutdown = true;
    kicked.reason = reason.substr(0, kMaxKickReasonLength);
    MessageBuffer<KickedMessage> words{};
    const int length = EncodeMessage(kicked, words);
    if (length <= 0) {
        return;
    }
    for (const ClientSlot& slot : slots) {
        if (!slot.inUse || slot.bot) {
            continue;
        }
        for (int i = 0; i < 3; ++i) {  // as a kick sends it: one of three should arrive
            SendDatagram(slot, words.data(), length);
        }
    }
}

int Server::FindClientByAddress(const Address& address) const
{
    for (size_t i = 0; i < slots.size(); ++i) {
        // Bots carry no address, so no datagram can ever speak for one.
        if (slots[i].inUse && !slots[i].bot && slots[i].address == address) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace net
