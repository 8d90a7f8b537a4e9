// Everything the client sends besides the handshake and the leave message: input, lobby requests
// with the profile, chat, slash commands, level purchases and the keep-alive; and the pump that
// repeats a lobby action until the lobby state shows it took effect.
#include <algorithm>
#include <cstring>

#include "client/game_session.h"
#include "net/economy_messages.h"
#include "net/input_message.h"

namespace {

// A new password goes out in at least this many settings requests, 0.1 s apart: any two of them
// lost, one reaches the room.
constexpr uint32_t kPasswordCopies = 3;

// At most `limit` characters of `text`, stopping at its end (a null text is empty).
std::string Bounded(const char* text, size_t limit)
{
    // A null text gives an empty string, and strnlen reads at most `limit` bytes, so a text with
    // no terminator inside the limit is cut there. For example, "hello" with limit 3 gives "hel".
    if (text == nullptr) {
        return {};
    }
    return std::string(text, strnlen(text, limit));
}

}  // namespace

// Sends at most once per tick interval, and the first call after `inputSent` is cleared always
// sends. With tickRate 60 the interval is about 0.0167 s, and any rate below 2 falls back to one
// message a second.
void GameSession::SendInput(double now)
{
    if (state != State::Connected) {
        return;
    }
    const int rate = tuning.loop.tickRate;
    const double interval = rate < 2 ? 1.0 : 1.0 / static_cast<double>(rate);
    if (now - lastInputSent < interval && inputSent) {
        return;
    }
    lastInputSent = now;
    inputSent = true;

    // The newest commands, oldest first, repeated over several messages so a lost datagram costs
    // nothing: every command the server has not yet applied goes out again, up to the message's
    // limit, so neither a slow frame nor a skipped message leaves one sent once or never.
    int count = std::clamp(tuning.network.commandsPerInput, 1, net::kMaxInputCommands);
    // Widens the count to cover every predicted tick the server has not acknowledged, capped at
    // kMaxInputCommands. For example, with commandsPerInput 3, newest 110 and acknowledged 100,
    // unapplied is 10 and count becomes 10, as long as the cap allows it.
    if (newestPredictedTick > acknowledgedInputTick) {
        const uint32_t unapplied = newestPredictedTick - acknowledgedInputTick;
        count = std::max(count, static_cast<int>(std::min<uint32_t>(unapplied, net::kMaxInputCommands)));
    }
    net::InputMessage message;
    // Reports the newest snapshot this client holds, separately from the input acknowledgement
    // used above.
    message.acknowledgedTick = newestSnapshotTick;
    // Walks k downwards so the oldest tick is written first. With newest 110 and count 3, the
    // ticks are 108, 109 and 110.
    for (int k = count - 1; k >= 0; --k) {
        if (newestPredictedTick < static_cast<uint32_t>(k) + 1u) {
            continue;  // tick 0 and below are never predicted
        }
        const uint32_t tick = newestPredictedTick - static_cast<uint32_t>(k);
        const PredictionEntry& entry = predictions[tick % kPredictionRingLength];
        // A ring slot may already hold a later tick that overwrote the one wanted. Such a slot is
        // skipped, so message.count can end up below count.
        if (entry.tick == tick) {
            message.commands[static_cast<size_t>(message.count++)] = entry.command;
        }
    }
    Send(message);
}

// Every lobby request carries the whole profile, the requested settings, the password, the name,
// the ticket and the installation. A keep-alive or a profile update therefore repeats all of them.
void GameSession::SendLobbyRequest(net::LobbyAction action, uint16_t roomId)
{
    net::LobbyRequestMessage message;
    message.action = action;
    message.roomId = roomId;
    message.armour = armour;
    message.primaryWeapon = primaryWeapon;
    message.secondaryWeapon = secondaryWeapon;
    message.power = power;
    message.accessories = appearance;
    message.skin = profileByte;
    message.settings = requestedSettings;
    // Any side other than 1, including kNoSide, goes out as 0.
    message.wantedSide = wantedSide == 1 ? 1 : 0;
    // The password flag is set only on settings-change requests while a password change is
    // outstanding, and each such send counts toward kPasswordCopies.
    message.setsPassword = action == net::LobbyAction::ChangeRoomSettings && passwordToSet;
    message.password = roomPassword;
    passwordCopiesSent += message.setsPassword ? 1u : 0u;
    // The resting value -1 that the Request methods restore goes out as 0.
    message.argument = lobbyArgument < 0 ? 0 : static_cast<uint8_t>(lobbyArgument);
    message.name = playerName;
    message.ticket = gameTicket;
    message.installation = installation;
    Send(message);
}

// Only one action is pending at a time, and a new one replaces the old. Clearing both timers makes
// the next PumpLobbyAction set a fresh 3 s deadline and send at once.
void GameSession::QueueLobbyAction(net::LobbyAction action, uint16_t roomId)
{
    ++lobbyActionsAsked;
    if (action != net::LobbyAction::ChangeRoomSettings) {
        passwordToSet = false;  // a password not yet given is given up with the settings change
    }
    pendingAction = action;
    pendingRoomId = roomId;
    pendingLastSent = 0.0;
    pendingDeadline = 0.0;
}

// While a settings change is pending, the action waits in followingAction until the pump sees the
// change end. Otherwise it is queued at once with room 0.
void GameSession::QueueAfterSettings(net::LobbyAction action)
{
    if (pendingAction == net::LobbyAction::ChangeRoomSettings) {
        ++lobbyActionsAsked;
        followingAction = action;
    } else {
        QueueLobbyAction(action, 0);
    }
}

void GameSession::PumpLobbyAction(double now)
{
    // A settings change that ended, one way or the other, lets the action waiting for it go.
    if (pendingAction != net::LobbyAction::ChangeRoomSettings && followingAction != net::LobbyAction::KeepAlive) {
        // KeepAlive serves as "nothing" for both pendingAction and followingAction. If another
        // action was queued in the meantime, the waiting one is dropped instead of replacing it.
        if (pendingAction == net::LobbyAction::KeepAlive) QueueLobbyAction(followingAction, 0);
        followingAction = net::LobbyAction::KeepAlive;
    }
    if (pendingAction == net::LobbyAction::KeepAlive || state != State::Connected) {
        return;
    }
    // The deadline starts at the first pump after queuing, not at the queue call itself.
    if (pendingDeadline == 0.0) {
        pendingDeadline = now + 3.0;
    }
    // For example, an action first pumped at 10.0 gets deadline 13.0 and is abandoned on a pump at
    // 13.05.
    if (now > pendingDeadline) {
        pendingAction = net::LobbyAction::KeepAlive;  // the server never showed it: give up
        passwordToSet = false;
        return;
    }
    bool done = false;
    // Success is judged only from a lobby view that has been received; without one the request
    // keeps repeating until the deadline.
    if (hasLobbyView) {
        switch (pendingAction) {
        case net::LobbyAction::CreateRoom:
        case net::LobbyAction::JoinRoom: done = lobby.place == net::LobbyPlace::RoomLobby; break;
        case net::LobbyAction::LeaveRoom: done = lobby.place == net::LobbyPlace::NoRoom; break;
        case net::LobbyAction::StartMatch: done = lobby.place == net::LobbyPlace::Match; break;
        case net::LobbyAction::ChangeRoomSettings:
            // The settings must match. If a password change is outstanding, three copies must also
            // have gone out, a lobby state must have been read since the first send, and the
            // room's password flag must agree with whether the password is empty.
            done = lobby.settings == requestedSettings &&
                   (!passwordToSet ||
                    (passwordCopiesSent >= kPasswordCopies && lobbyStatesRead != lobbyStatesAtFirstSend &&
                     lobby.hasPassword == !roomPassword.empty()));
            break;
        case net::LobbyAction::SwitchSide: {
            const net::LobbyMember* self = net::FindLobbyMember(lobby, lobby.ownSlot);
            // When the player is not found in the lobby, the switch counts as done only if no side
            // was wanted.
            done = self != nullptr ? self->side == wantedSide : wantedSide == kNoSide;
            break;
        }
        default: break;
        }
    }
    if (done) {
        pendingAction = net::LobbyAction::KeepAlive;
        passwordToSet = false;
        return;
    }
    if (pendingLastSent == 0.0) {
        // Records the lobby-state count at the first send, so a state read before the request
        // cannot confirm the password.
        lobbyStatesAtFirstSend = lobbyStatesRead;
    }
    // Resends every 0.1 s until the action is confirmed or times out, which gives roughly 30 sends
    // within 3 s.
    if (pendingLastSent == 0.0 || now - pendingLastSent >= 0.1) {
        SendLobbyRequest(pendingAction, pendingRoomId);
        pendingLastSent = now;
    }
}

void GameSession::SendKeepAlive(double now)
{
    if (state != State::Connected) {
        return;
    }
    // Sends the first keep-alive at once and then at most one per second.
    if (keepAliveSent && now - lastKeepAlive < 1.0) {
        return;
    }
    keepAliveSent = true;
    lastKeepAlive = now;
    SendLobbyRequest(net::LobbyAction::KeepAlive, 0);
}

void GameSession::SendChat(const char* text)
{
    if (state != State::Connected || text == nullptr) {
        return;
    }
    // The text is bounded before trimming, so leading spaces count toward kMaxChatLength. For
    // example, "  hi  " goes out as "hi", and a line of only spaces sends nothing.
    std::string line = Bounded(text, net::kMaxChatLength);
    const size_t last = line.find_last_not_of(' ');
    if (last == std::string::npos) {
        return;
    }
    line.erase(last + 1);
    line.erase(0, line.find_first_not_of(' '));
    Send(net::ChatMessage{line});
}

void GameSession::SendCommand(const char* text)
{
    // Empty commands are dropped, and commands are not trimmed.
    if (state != State::Connected || text == nullptr || text[0] == '\0') {
        return;
    }
    Send(net::CommandMessage{Bounded(text, net::kMaxCommandLength)});
}

void GameSession::SendBuyLevel(uint8_t track, bool flag)
{
    // Track numbers at or above kLevelTrackCount send nothing.
    if (state != State::Connected || track >= net::kLevelTrackCount) {
        return;
    }
    Send(net::BuyLevelMessage{track, flag});
}

void GameSession::RequestAddBot(uint8_t side)
{
    if (state != State::Connected) {
        return;
    }
    ++lobbyActionsAsked;
    // The argument applies to this one request only and is reset to -1 straight after. A side of 1
    // stays 1, and any other side becomes 0.
    lobbyArgument = side == 1 ? 1 : 0;
    SendLobbyRequest(net::LobbyAction::AddBot, lobby.roomId);
    lobbyArgument = -1;
}

void GameSession::RequestRemoveMember(int id)
{
    if (id < 0) {
        return;
    }
    // Set before the connection check, so when not connected the id stays in lobbyArgument and
    // goes out with the next lobby request of any kind.
    lobbyArgument = id;
    if (state == State::Connected) {
        ++lobbyActionsAsked;
        SendLobbyRequest(net::LobbyAction::RemoveMember, lobby.roomId);
        lobbyArgument = -1;
    }
}

void GameSession::RequestRemoveBot(int id)
{
    if (state != State::Connected) {
        return;
    }
    ++lobbyActionsAsked;
    // A negative id goes out as 255.
    lobbyArgument = id < 0 ? 255 : id;
    SendLobbyRequest(net::LobbyAction::RemoveBot, lobby.roomId);
    lobbyArgument = -1;
}

void GameSession::RequestSide(uint8_t side)
{
    // Sides above 1 are ignored. wantedSide is stored even while disconnected, and the pump
    // compares against it.
    if (side > 1) {
        return;
    }
    wantedSide = side;
    if (state == State::Connected) {
        QueueLobbyAction(net::LobbyAction::SwitchSide, lobby.roomId);
    }
}

void GameSession::RequestRoomSettings(const net::RoomSettings& settings)
{
    // Stored even while disconnected, and carried by every later lobby request as `settings`.
    requestedSettings = settings;
    if (state == State::Connected) {
        QueueLobbyAction(net::LobbyAction::ChangeRoomSettings, lobby.roomId);
    }
}

void GameSession::SetRoomPassword(const char* text)
{
    // Only stores the text without marking it to be sent; the plain password still travels in each
    // request, with setsPassword false.
    roomPassword = Bounded(text, net::kMaxPasswordLength);
    passwordTypedForRoom = false;
}

void GameSession::ChangeRoomPassword(const char* text)
{
    SetRoomPassword(text);
    // Takes effect only through a ChangeRoomSettings action. Queuing any other action, or a pump
    // ending by success or timeout, clears passwordToSet.
    passwordToSet = true;
    passwordCopiesSent = 0;
    passwordTypedForRoom = true;
}

void GameSession::SetLoadout(uint8_t armourRow, uint8_t primary, uint8_t secondary, uint8_t powerRow)
{
    // An unchanged loadout sends nothing. A change is sent once as UpdateProfile and is not
    // repeated by the pump.
    if (armourRow == armour && primary == primaryWeapon && secondary == secondaryWeapon && powerRow == power) {
        return;
    }
    armour = armourRow;
    primaryWeapon = primary;
    secondaryWeapon = secondary;
    power = powerRow;
    if (state == State::Connected) {
        SendLobbyRequest(net::LobbyAction::UpdateProfile, 0);
    }
}

void GameSession::SetAppearance(const uint8_t values[4])
{
    if (std::equal(appearance.begin(), appearance.end(), values)) {
        return;
    }
    std::copy(values, values + 4, appearance.begin());
    if (state == State::Connected) {
        SendLobbyRequest(net::LobbyAction::UpdateProfile, 0);
    }
}

void GameSession::SetProfileByte(uint8_t value)
{
    if (value == profileByte) {
        return;
    }
    profileByte = value;
    if (state == State::Connected) {
        SendLobbyRequest(net::LobbyAction::UpdateProfile, 0);
    }
}

void GameSession::SetPlayerName(const char* text)
{
    // Only stored; it goes out in the next lobby request.
    playerName = Bounded(text, net::kMaxPlayerNameLength);
}

void GameSession::SetGameTicket(const char* text)
{
    gameTicket = Bounded(text, net::kMaxTicketLength);
}
