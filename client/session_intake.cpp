// What each server message does to the session. Every message is read by the shared codec; one
// that was not read whole changes nothing. Event lists keep their caps, so a list nobody takes
// stops growing.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "client/game_session.h"
#include "net/economy_messages.h"

namespace {

// Once the list holds cap entries, further records are dropped, so the newest ones are lost, not
// the oldest; a list that is never taken stops at cap.
template <class List, class Record>
void AppendCapped(List& list, Record&& record, size_t cap)
{
    if (list.size() < cap) {
        list.push_back(std::forward<Record>(record));
    }
}

// Moves the list out and then clears the source, since a moved-from vector is valid but its
// contents are unspecified; the next frame starts from an empty list.
template <class List>
List TakeList(List& list)
{
    List taken = std::move(list);
    list.clear();
    return taken;
}

}  // namespace

// Chat keeps the newest lines instead: at kMaxChatLines the oldest line is erased before the new
// one is pushed, so the count never exceeds the cap.
void GameSession::OnChatLine(net::BitReader& reader)
{
    net::ChatLineMessage line;
    if (!net::ReadMessage(reader, line)) {
        return;
    }
    if (chatLines.size() >= kMaxChatLines) {
        chatLines.erase(chatLines.begin());
    }
    chatLines.push_back(std::move(line));
}

// At most one record per victim: a second kill of the same victim before the list is taken
// overwrites the first in place, and only a new victim is appended under kMaxKillEvents.
void GameSession::OnKillEvent(net::BitReader& reader)
{
    net::KillEventMessage message;
    if (!net::ReadMessage(reader, message)) {
        return;
    }
    const KillEventRecord record{message.victim, message.armour, message.position, message.yaw, message.bodyYaw};
    for (KillEventRecord& existing : killEvents) {
        if (existing.victim == record.victim) {
            existing = record;
            return;
        }
    }
    AppendCapped(killEvents, record, kMaxKillEvents);
}

void GameSession::OnHitEvent(net::BitReader& reader)
{
    net::HitEventMessage message;
    if (net::ReadMessage(reader, message)) {
        AppendCapped(hitEvents, message, kMaxHitEvents);
    }
}

void GameSession::OnHealingField(net::BitReader& reader)
{
    net::HealingFieldMessage message;
    if (net::ReadMessage(reader, message)) {
        AppendCapped(healingFields, message, kMaxHealingFields);
    }
}

// Reads into the reused dropScratch and appends drop by drop, so a message of several drops that
// meets the cap partway keeps only its first entries.
void GameSession::OnDropSpawned(net::BitReader& reader)
{
    if (!net::ReadMessage(reader, dropScratch)) {
        return;
    }
    for (const net::DropSpawnEntry& drop : dropScratch.drops) {
        AppendCapped(dropsSpawned, drop, kMaxDropEvents);
    }
}

void GameSession::OnDropTaken(net::BitReader& reader)
{
    net::DropTakenMessage message;
    if (net::ReadMessage(reader, message)) {
        AppendCapped(dropsTaken, message, kMaxDropEvents);
    }
}

void GameSession::OnProjectileSpawned(net::BitReader& reader)
{
    net::ProjectileSpawnedMessage message;
    if (net::ReadMessage(reader, message)) {
        AppendCapped(projectilesSpawned, message, kMaxProjectileEvents);
    }
}

void GameSession::OnProjectileDetonated(net::BitReader& reader)
{
    net::ProjectileDetonatedMessage message;
    if (net::ReadMessage(reader, message)) {
        AppendCapped(projectileDetonations, message, kMaxProjectileEvents);
    }
}

// Each message carries the whole list: a good read swaps it in as the new list and the old list's
// vector lands in the scratch for the next read; a failed read keeps the previous list.
void GameSession::OnSentryStates(net::BitReader& reader)
{
    if (net::ReadMessage(reader, sentryScratch)) {
        std::swap(sentries, sentryScratch.sentries);
    }
}

// Same as the sentries: the whole list is replaced only after a good read.
void GameSession::OnShieldStates(net::BitReader& reader)
{
    if (net::ReadMessage(reader, shieldScratch)) {
        std::swap(shields, shieldScratch.shields);
    }
}

void GameSession::OnShotEvent(net::BitReader& reader)
{
    if (!net::ReadMessage(reader, shotScratch)) {
        return;  // cut short, or a weapon, pellet count or coordinate out of range
    }
    // The own shots were shown when they were predicted.
    const bool inMatch = hasLobbyView && lobby.place == net::LobbyPlace::Match;
    // A shot is queued only from another slot, while connected and while the lobby view places
    // this client in a match; beyond kMaxShotEvents new shots are dropped, not old ones.
    if (static_cast<int>(shotScratch.shooter) == ownSlot || state != State::Connected || !inMatch ||
        shotEvents.size() >= kMaxShotEvents) {
        return;
    }
    // The decoded pellet list fits the record's fixed array because the read refuses an
    // out-of-range pellet count, as noted above.
    ShotEventRecord& record = shotEvents.emplace_back();
    record.shooter = shotScratch.shooter;
    record.weapon = shotScratch.shot.weapon;
    record.origin = shotScratch.shot.origin;
    record.pelletCount = static_cast<int>(shotScratch.shot.pelletEnds.size());
    std::copy(shotScratch.shot.pelletEnds.begin(), shotScratch.shot.pelletEnds.end(), record.pelletEnds.begin());
}

void GameSession::OnKicked(net::BitReader& reader)
{
    net::KickedMessage message;
    if (!net::ReadMessage(reader, message)) {
        return;
    }
    // A server that shuts down says so to everyone: the player was not kicked, the server closed.
    // The message's mark tells, never its words: a moderator may kick with any words.
    if (message.shutdown) {
        serverShutDown = true;
        shutdownReason = message.reason;
        // shutdownReason keeps the bare reason; titleNotice keeps the prefixed line that is also
        // printed.
        titleNotice = "the server closed: " + message.reason;
        std::printf("[client] %s\n", titleNotice.c_str());
    } else {
        kicked = true;
        kickReason = std::move(message.reason);
    }
    // Both branches disconnect only after the flags and reason are set.
    Disconnect();
}

void GameSession::OnEconomy(net::BitReader& reader)
{
    net::EconomyMessage message;
    if (!net::ReadMessage(reader, message)) {
        return;
    }
    economy.metal = message.metal;
    economy.metalSpent = message.metalSpent;
    economy.bounty = message.bounty;
    // metalEarned is a running total from the server; metalEarnedSum adds only its rises. From 120
    // to 150 adds 30, from 150 to 40 adds nothing, and the next rise counts from 40.
    if (message.metalEarned > economy.metalEarned) {
        economy.metalEarnedSum += message.metalEarned - economy.metalEarned;
    }
    economy.metalEarned = message.metalEarned;
    // Slots missing from the message read as zero bounty because the table is cleared first; each
    // bounty is clamped to 0..2047 before narrowing.
    economy.bountyBySlot.fill(0);
    for (const net::BountyEntry& entry : message.bounties) {
        economy.bountyBySlot[entry.slot] = static_cast<uint16_t>(std::clamp(entry.bounty, 0, 2047));
    }
}

void GameSession::OnLobbyState(net::BitReader& reader)
{
    // Decodes into lobbyScratch, which after the swap below holds the previous view, so its
    // storage is reused on the next read.
    net::LobbyStateMessage& message = lobbyScratch;
    if (!net::ReadMessage(reader, message)) {
        return;
    }
    const bool inRoom = message.place != net::LobbyPlace::NoRoom;
    // While a settings change awaits the server, the player's edits are kept instead of being
    // overwritten; outside a room they reset to default settings.
    if (pendingAction != net::LobbyAction::ChangeRoomSettings) {
        // The lobby screen edits start from what the room has.
        requestedSettings = inRoom ? message.settings : net::RoomSettings{};
    }
    // Likewise, unless a side switch is pending, the wanted side follows the own member's side, or
    // kNoSide when the own slot is not listed.
    if (pendingAction != net::LobbyAction::SwitchSide) {
        wantedSide = kNoSide;
        for (const net::LobbyMember& member : message.members) {
            if (member.slot == message.ownSlot) {
                wantedSide = member.side;
                break;
            }
        }
    }
    // With no view yet, the old place counts as NoRoom and the old room as 0.
    const net::LobbyPlace oldPlace = hasLobbyView ? lobby.place : net::LobbyPlace::NoRoom;
    const uint16_t oldRoom = hasLobbyView ? lobby.roomId : 0;
    if (message.place != oldPlace &&
        (message.place == net::LobbyPlace::Match || oldPlace == net::LobbyPlace::Match)) {
        // A match starts or ends for this client.
        ResetMatchState();
        ResetOwnPlayer();
    }
    // Queued remote shots survive only a state that is still a match in the same room id; any
    // other state drops them.
    if (!(message.place == net::LobbyPlace::Match && message.roomId == oldRoom)) {
        shotEvents.clear();
    }
    // Counts arrivals at the room list: the first state ever when it is NoRoom, or a change to
    // NoRoom from elsewhere; repeated NoRoom states count once.
    if (message.place == net::LobbyPlace::NoRoom && (!hasLobbyView || oldPlace != net::LobbyPlace::NoRoom)) {
        ++roomListVisits;
    }
    // A typed password belongs to one room: being outside a room, coming from the room list, or a
    // different room id clears the flag.
    if (!inRoom || oldPlace == net::LobbyPlace::NoRoom || message.roomId != oldRoom) {
        passwordTypedForRoom = false;
    }
    std::swap(lobby, message);
    hasLobbyView = true;
    // Counts every state read whole, whether or not anything in it changed.
    ++lobbyStatesRead;
}

// Each Take hands over everything queued since the previous call and leaves the list empty, which
// also reopens room under its cap.
std::vector<net::ChatLineMessage> GameSession::TakeChatLines() { return TakeList(chatLines); }
std::vector<KillEventRecord> GameSession::TakeKillEvents() { return TakeList(killEvents); }
std::vector<net::HitEventMessage> GameSession::TakeHitEvents() { return TakeList(hitEvents); }
std::vector<ShotEventRecord> GameSession::TakeShotEvents() { return TakeList(shotEvents); }
std::vector<net::HealingFieldMessage> GameSession::TakeHealingFields() { return TakeList(healingFields); }
std::vector<net::ProjectileSpawnedMessage> GameSession::TakeProjectilesSpawned()
{
    return TakeList(projectilesSpawned);
}
std::vector<net::ProjectileDetonatedMessage> GameSession::TakeProjectileDetonations()
{
    return TakeList(projectileDetonations);
}
std::vector<net::DropSpawnEntry> GameSession::TakeDropsSpawned() { return TakeList(dropsSpawned); }
std::vector<net::DropTakenMessage> GameSession::TakeDropsTaken() { return TakeList(dropsTaken); }
