/*
 * Sends encoded messages to the server's loopback address and drains every datagram that has
 * arrived. Poll sorts each datagram from the server by type into the public fields a test reads.
 * When answerAccept is set, it answers a handshake Accept with a Connect. It hands snapshots to
 * TakeSnapshot, which decodes them against earlier ones kept by tick. SendInput acknowledges the
 * newest tick TakeSnapshot recorded, unless an override is set.
 */
#include "support/net/scripted_client.h"

#include <algorithm>

namespace testnet {

bool ScriptedClient::Open(uint16_t serverPort)
{
    server_ = net::LoopbackAddress(serverPort);
    // Port 0 lets the system choose a free local port.
    return net::StartupSockets() && socket_.Open(0);
}

bool ScriptedClient::SendBytes(const void* bytes, int length)
{
    return socket_.SendTo(server_, bytes, length, localIp);
}

bool ScriptedClient::SendConnect(uint8_t protocol)
{
    net::ConnectMessage connect;
    connect.protocolVersion = protocol;
    // The cookie is the one from the latest Accept, and stays at its initial value before any
    // Accept arrives.
    connect.cookie = cookie;
    return Send(connect);
}

bool ScriptedClient::SendLobby(net::LobbyAction action, uint16_t roomId, uint8_t argument)
{
    // Starts from a copy of profile, so every lobby request carries it.
    net::LobbyRequestMessage request = profile;
    request.action = action;
    request.roomId = roomId;
    request.argument = argument;
    return Send(request);
}

InputCommand& ScriptedClient::NextCommand()
{
    InputCommand command;
    // Ticks count up by one from 1. For example, after ticks 1 to 4 the next command is tick 5.
    command.tick = commands.empty() ? 1u : commands.back().tick + 1u;
    command.weapon = profile.primaryWeapon;
    command.power = profile.power;
    commands.push_back(command);
    return commands.back();
}

bool ScriptedClient::SendInput(int count)
{
    net::InputMessage input;
    input.acknowledgedTick = acknowledgeOverride ? acknowledgedTickOverride : newestSnapshotTick;
    const int available = static_cast<int>(commands.size());
    // Sends the smallest of count, the commands made and the message limit, taking the newest. For
    // example, with 10 commands and count 3, indices 7, 8 and 9 (ticks 8, 9, 10) go oldest first.
    input.count = std::min({count, available, net::kMaxInputCommands});
    for (int i = 0; i < input.count; ++i) {
        input.commands[i] = commands[available - input.count + i];
    }
    return Send(input);
}

int ScriptedClient::Poll()
{
    int taken = 0;
    for (;;) {
        std::array<uint32_t, net::kDatagramWords + 1> words{};
        net::Address from;
        const int length = socket_.ReceiveFrom(from, words.data(), net::kDatagramBytes);
        // A dropped read is retried without being counted. Only a length of zero or less ends the
        // drain.
        if (length == net::UdpSocket::kDropped) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        ++taken;
        net::OpenedDatagram opened;
        // Datagrams from any other address, or ones that fail to open, still count as taken.
        if (!(from == server_) || !net::OpenClientDatagram(words.data(), length, opened)) {
            ++undecodable;
            continue;
        }
        switch (opened.type) {
        case net::MessageType::Accept: {
            net::AcceptMessage message;
            if (!net::ReadMessage(opened.reader, message)) {
                ++undecodable;
                break;
            }
            cookie = message.cookie;
            // An Accept without a slot is a handshake reply. Once a slot has been given, further
            // ones are counted but not answered.
            if (message.admitted) {
                accepted = true;
                accept = message;
                ++accepts;
            } else {
                ++handshakeReplies;
                if (answerAccept && !accepted) {
                    SendConnect();  // as the game's client does: echo the value at once
                }
            }
            break;
        }
        case net::MessageType::Refuse:
            // A Refuse that fails to decode sets refused back to false.
            refused = net::ReadMessage(opened.reader, refuse);
            break;
        case net::MessageType::LobbyState:
            if (net::ReadMessage(opened.reader, lobby)) {
                ++lobbyStates;
            } else {
                ++undecodable;
            }
            break;
        case net::MessageType::Snapshot: TakeSnapshot(opened.reader, length); break;
        case net::MessageType::Kicked: {
            net::KickedMessage kicked;
            if (net::ReadMessage(opened.reader, kicked)) {
                kickedReasons.push_back(kicked.reason);
                shutdownMarks += kicked.shutdown ? 1 : 0;
            } else {
                ++undecodable;
            }
            break;
        }
        default: ++otherDatagrams; break;
        }
    }
    return taken;
}

void ScriptedClient::TakeSnapshot(net::BitReader& reader, int length)
{
    ReceivedSnapshot snapshot;
    snapshot.bytes = length;
    if (!net::ReadSnapshotHeader(reader, snapshot.header)) {
        ++undecodable;
        return;
    }
    const net::SnapshotView* baseline = nullptr;
    // A snapshot coded against a baseline that is no longer held, or was never received, is
    // dropped whole.
    if (snapshot.header.baselineTick != net::kNoTick) {
        const auto found = views_.find(snapshot.header.baselineTick);
        if (found == views_.end()) {
            ++undecodable;  // the server coded against a snapshot this client never received
            return;
        }
        baseline = &found->second;
    }
    if (!net::ReadSnapshotBody(reader, baseline, snapshot.body)) {
        ++undecodable;
        return;
    }
    const uint32_t tick = snapshot.header.serverTick;
    views_[tick] = snapshot.body.view;
    // Erases the lowest ticks by key order until 64 remain.
    while (views_.size() > 64) {
        views_.erase(views_.begin());
    }
    // The newest tick only moves forward, so a late, older snapshot does not lower the
    // acknowledgement.
    if (newestSnapshotTick == net::kNoTick || net::TickIsLater(tick, newestSnapshotTick)) {
        newestSnapshotTick = tick;
    }
    largestSnapshotBytes = std::max(largestSnapshotBytes, length);
    snapshotBytes += static_cast<uint64_t>(length);
    // With keepSnapshots off only the latest snapshot is held, while the byte totals above keep
    // growing.
    if (keepSnapshots) {
        snapshots.push_back(std::move(snapshot));
    } else {
        snapshots.clear();
        snapshots.push_back(std::move(snapshot));
    }
}

}  // namespace testnet
