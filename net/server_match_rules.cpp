// The rules of a match around movement and shooting: allies, damage scale and maximum health,
// kills with their rewards, assists and bounties, lives and the win.
#include <algorithm>
#include <cstdio>

#include "game/map_geometry.h"
#include "game/match_options.h"
#include "game/progression.h"
#include "net/chat_messages.h"
#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

constexpr int kKillReward = 300;
constexpr int kAssistReward = 150;
constexpr double kAssistWindow = 8.0;  // seconds: older damage earns no assist
// Upper bound for kills and deaths.
constexpr int kMaxScore = 255;
// Server texts longer than this many characters are cut.
constexpr size_t kServerTextLength = 96;

// Clamps to UINT32_MAX instead of wrapping: UINT32_MAX - 10 plus 20 gives UINT32_MAX.
uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

// Spendable points and lifetime earned points grow together, each saturating on its own.
void AddPoints(ClientSlot& client, uint32_t amount)
{
    client.points = SaturatingAdd(client.points, amount);
    client.pointsEarned = SaturatingAdd(client.pointsEarned, amount);
}

bool RoomInUse(const std::array<Room, kMaxRooms>& rooms, int room)
{
    return room >= 0 && room < kMaxRooms && rooms[static_cast<size_t>(room)].inUse;
}

}  // namespace


// Out-of-range slots get armour row 0's hit points. Otherwise it is the health upgrade multiplier
// times the armour's hit points times the room's healthPercent / 100 (100 outside a room), rounded
// and clamped to 1..65535.
uint16_t Server::MaxHealth(int slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return static_cast<uint16_t>(std::clamp(tuning.Armor(0).hitPoints, 1, 65535));
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const PlayerState& state = client.state;
    double percent = 100.0;
    if (client.room >= 0 && client.room < kMaxRooms && rooms[static_cast<size_t>(client.room)].inUse) {
        percent = rooms[static_cast<size_t>(client.room)].settings.healthPercent;
    }
    // Armour sets the ceiling; it never reduces the damage taken.
    const double hitPoints = std::max(tuning.Armor(StateArmorRow(state)).hitPoints, 1);
    // With multiplier 1.5, 100 hit points and 50 percent: 75 + 0.5 = 75.5, truncated to 75.
    const double value =
        static_cast<double>(StatMultiplier(state.upgradeLevels[kTrackHealth])) * hitPoints * percent * 0.01 + 0.5;
    return static_cast<uint16_t>(std::clamp(value, 1.0, 65535.0));
}

// A slot is always its own ally, even in free-for-all. Only the first slot's room decides the
// mode.
bool Server::SameTeam(int a, int b) const
{
    const int count = static_cast<int>(slots.size());
    if (a < 0 || b < 0 || a >= count || b >= count) {
        return false;
    }
    if (a == b) {
        return true;
    }
    const ClientSlot& first = slots[static_cast<size_t>(a)];
    // In a free-for-all room nobody is anyone's ally, whatever team bytes the players carry.
    if (first.room >= 0 && first.room < kMaxRooms && rooms[static_cast<size_t>(first.room)].inUse &&
        rooms[static_cast<size_t>(first.room)].settings.gameMode == 1) {
        return false;
    }
    return first.state.team == slots[static_cast<size_t>(b)].state.team;
}

// The owner is always friendly. Anyone else is friendly only when `room` has teams and his team
// byte matches ownerTeam.
bool Server::IsFriendlyDeployable(int room, int slot, uint8_t ownerTeam, int ownerSlot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return false;
    }
    if (slot == ownerSlot) {
        return true;
    }
    // Free-for-all: a deployable is friendly to its owner only.
    return HasTeams(room) && slots[static_cast<size_t>(slot)].state.team == ownerTeam;
}

// Every team mode other than 1 has teams.
bool Server::HasTeams(int room) const
{
    return TeamMode(room) != 1;
}

// Only human members of the room get the line.
void Server::SendRoomNotice(int room, const std::string& text)
{
    if (room < 0 || room >= kMaxRooms) {
        return;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const ClientSlot& client = slots[i];
        if (!client.inUse || client.bot || client.room != room) {
            continue;
        }
        // Each recipient sees itself as the sender of a server text.
        ChatLineMessage line;
        line.sender = static_cast<uint8_t>(i);
        line.fromServer = true;
        line.text = text.substr(0, kServerTextLength);
        SendMessage(client, line);
    }
}

// Armour damageFactor times the damage upgrade multiplier times the room's damagePercent / 100.
// With 0.8, 1.25 and 200 percent this gives 2.0. An unused or invalid slot gets 1.0.
float Server::DamageScale(int slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || !slots[static_cast<size_t>(slot)].inUse) {
        return 1.0f;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    float roomScale = 1.0f;
    if (RoomInUse(rooms, client.room)) {
        roomScale = static_cast<float>(rooms[static_cast<size_t>(client.room)].settings.damagePercent) * 0.01f;
    }
    return tuning.Armor(StateArmorRow(client.state)).damageFactor *
           StatMultiplier(client.state.upgradeLevels[kTrackDamage]) * roomScale;
}

// A rise in maximum health heals a living player by the difference, capped at the new maximum. Old
// maximum 100 with health 60, new maximum 120: health becomes 80. A drop changes only maxHealth.
void Server::RefreshMaxHealth(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return;
    }
    PlayerState& state = slots[static_cast<size_t>(slot)].state;
    const uint16_t fresh = MaxHealth(slot);
    const int gain = static_cast<int>(fresh) - static_cast<int>(state.maxHealth);
    state.maxHealth = fresh;
    if (gain >= 1 && state.respawnTicks == 0 && state.health > 0) {
        state.health = static_cast<uint16_t>(std::min(static_cast<int>(state.health) + gain, static_cast<int>(fresh)));
    }
}

// Scales by the room's metalRatePercent and rounds, with at least 1 once the value is positive. At
// 50 percent, 300 gives 150; at 1 percent, 150 gives 1.5 + 0.5, so 2. The negated comparison also
// yields 0 for NaN.
int Server::ScaledReward(int room, int amount) const
{
    if (amount < 1 || !MetalOn(room)) {
        return 0;
    }
    const double value =
        static_cast<double>(rooms[static_cast<size_t>(room)].settings.metalRatePercent) * 0.01 * amount;
    if (!(value > 0.0)) {
        return 0;
    }
    return std::max(static_cast<int>(std::min(value + 0.5, 2147483647.0)), 1);
}

// Any owner outside the slot range becomes kNoAttacker.
int Server::HitAttacker(int owner) const
{
    return owner >= 0 && static_cast<size_t>(owner) < slots.size() ? owner : kNoAttacker;
}

// Self-hits and hits by allies are not recorded. A known attacker only gets its time refreshed. A
// new one replaces the entry with the smallest time, the first of any tie.
void Server::RecordDamageCredit(int victim, int attacker, double time)
{
    const int count = static_cast<int>(slots.size());
    if (victim < 0 || attacker < 0 || victim >= count || attacker >= count || victim == attacker ||
        SameTeam(victim, attacker)) {
        return;
    }
    std::array<DamageCredit, kDamageCreditCount>& credits = slots[static_cast<size_t>(victim)].damageCredits;
    for (DamageCredit& credit : credits) {
        if (credit.attacker == attacker) {
            credit.time = time;
            return;
        }
    }
    DamageCredit* oldest = &credits[0];
    for (DamageCredit& credit : credits) {
        if (credit.time < oldest->time) {
            oldest = &credit;
        }
    }
    oldest->attacker = attacker;
    oldest->time = time;
}

void Server::KillPlayer(int victim, double time, int killer)
{
    if (victim < 0 || static_cast<size_t>(victim) >= slots.size()) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(victim)];
    PlayerState& state = client.state;
    // Guards against a second death in the same life: a player already dead or respawning is left
    // alone.
    if (!client.inUse || state.respawnTicks != 0 || state.health == 0) {
        return;
    }
    const int room = client.room;

    // 1.
    state.health = 0;
    state.velocity = glm::vec3(0.0f);

    // 2. Rooms with unlimited lives and free-for-all rooms never consume lives.
    const bool keepsLives =
        RoomInUse(rooms, room) && LivesUnlimited(TeamMode(room), rooms[static_cast<size_t>(room)].settings.lives);
    // Lives never go below zero.
    if (state.lives != 0 && !keepsLives) {
        state.lives -= 1;
    }

    // 3.
    const bool hasKiller = killer >= 0 && static_cast<size_t>(killer) < slots.size() && killer != victim;
    client.deaths = static_cast<uint16_t>(std::min(client.deaths + 1, kMaxScore));
    if (hasKiller) {
        ClientSlot& other = slots[static_cast<size_t>(killer)];
        other.kills = static_cast<uint16_t>(std::min(other.kills + 1, kMaxScore));
    }

    // 4.
    AwardKill(victim, killer, time);

    // 5.
    const double ticks = std::max(static_cast<double>(std::max(tuning.loop.tickRate, 1)) *
                                      static_cast<double>(tuning.match.respawnDelay),
                                  1.0);
    // The tick rate times respawnDelay, at least 1 and at most 65535. At 60 ticks a second and a
    // 3-second delay this is 180 ticks.
    state.respawnTicks = static_cast<uint16_t>(std::min(ticks, 65535.0));

    // 6.
    if (killer != kFellOutOfLevel) {
        // A fall out of the level drops nothing.
        DropOnDeath(room, state.position);
    }
    KillEventMessage event;
    event.victim = static_cast<uint8_t>(victim);
    event.armour = StateArmorRow(state);
    event.position = state.position;
    event.yaw = state.yaw;
    event.bodyYaw = state.bodyYaw;
    SendToRoom(room, event);

    // 7.
    if (hasKiller && keepsLives) {
        std::printf("[server] player %d killed player %d (%s, unlimited lives)\n", killer, victim, TeamName(state.team));
    } else if (hasKiller) {
        std::printf("[server] player %d killed player %d (%s, %d %s left)\n", killer, victim, TeamName(state.team),
                    static_cast<int>(state.lives), state.lives == 1 ? "life" : "lives");
    } else if (killer == kFellOutOfLevel && keepsLives) {
        std::printf("[server] player %d fell out of the level (%s, unlimited lives)\n", victim, TeamName(state.team));
    } else if (killer == kFellOutOfLevel) {
        std::printf("[server] player %d fell out of the level (%s, %d %s left)\n", victim, TeamName(state.team),
                    static_cast<int>(state.lives), state.lives == 1 ? "life" : "lives");
    }

    // 8.
    CheckWin(room, time);
}

// The victim's bounty is cleared even when nobody gets it. A killer gets the scaled kill reward
// plus the unscaled bounty. Assisters split the scaled assist reward evenly.
void Server::AwardKill(int victim, int killer, double time)
{
    if (victim < 0 || static_cast<size_t>(victim) >= slots.size()) {
        return;
    }
    ClientSlot& dead = slots[static_cast<size_t>(victim)];
    const int room = dead.room;

    // 1.
    const uint32_t bounty = dead.bounty;
    dead.bounty = 0;

    // 2.
    const bool hasKiller = killer >= 0 && static_cast<size_t>(killer) < slots.size() && killer != victim;
    if (hasKiller) {
        ClientSlot& winner = slots[static_cast<size_t>(killer)];
        const uint32_t reward = SaturatingAdd(static_cast<uint32_t>(ScaledReward(room, kKillReward)), bounty);
        AddPoints(winner, reward);
        SendEconomy(killer);
    }

    // 3. The killer's own credit earns him nothing beyond the kill.
    std::array<int, kDamageCreditCount> assisters{};
    int assists = 0;
    for (const DamageCredit& credit : dead.damageCredits) {
        const int attacker = credit.attacker;
        const bool present = attacker >= 0 && static_cast<size_t>(attacker) < slots.size() &&
                             slots[static_cast<size_t>(attacker)].inUse;
        // Credits count only when the attacker is in use, is neither the killer nor the victim,
        // and hit within kAssistWindow. A fall out of the level earns no assists at all.
        if (!present || killer == kFellOutOfLevel || attacker == killer || attacker == victim ||
            !(time - credit.time <= kAssistWindow)) {
            continue;
        }
        assisters[static_cast<size_t>(assists++)] = attacker;
    }
    if (assists >= 1) {
        // Integer division: 150 between 2 assisters gives 75 each; 100 between 3 gives 33 each.
        const uint32_t share = static_cast<uint32_t>(ScaledReward(room, kAssistReward) / assists);
        for (int i = 0; i < assists; ++i) {
            AddPoints(slots[static_cast<size_t>(assisters[static_cast<size_t>(i)])], share);
            SendEconomy(assisters[static_cast<size_t>(i)]);
        }
    }

    // 4.
    dead.damageCredits.fill(DamageCredit{});
    // The victim's economy is resent because his bounty is now zero.
    SendEconomy(victim);
}

// Only a started, undecided room with limited lives and at least one member on each side can be
// won. It is won when exactly one side still has someone standing; when neither side has anyone
// standing, nobody wins.
void Server::CheckWin(int room, double time)
{
    if (!RoomInUse(rooms, room)) {
        return;
    }
    const Room& record = rooms[static_cast<size_t>(room)];
    if (!record.started || record.winningSide != kSideNone || LivesUnlimited(TeamMode(room), record.settings.lives)) {
        return;
    }
    if (CountTeamMembers(room, kTeamRed) < 1 || CountTeamMembers(room, kTeamBlue) < 1) {
        return;
    }
    const int red = CountTeamStanding(room, kTeamRed);
    const int blue = CountTeamStanding(room, kTeamBlue);
    if ((red > 0) == (blue > 0)) {
        return;
    }
    AnnounceWinner(room, red < 1 ? kTeamBlue : kTeamRed, time);
}

// When the leaver's side is left empty and the other side has members, the other side wins at
// once.
void Server::CheckWinAfterLeave(int room, uint8_t side, double time)
{
    if (!RoomInUse(rooms, room) || (side != kTeamRed && side != kTeamBlue)) {
        return;
    }
    const Room& record = rooms[static_cast<size_t>(room)];
    if (!record.started || record.winningSide != kSideNone || LivesUnlimited(TeamMode(room), record.settings.lives)) {
        return;
    }
    const uint8_t other = side == kTeamRed ? kTeamBlue : kTeamRed;
    if (CountTeamMembers(room, side) < 1) {
        if (CountTeamMembers(room, other) >= 1) {
            AnnounceWinner(room, other, time);
        }
        return;
    }
    // The leaver may have been his side's last one standing.
    CheckWin(room, time);
}

// Does not look at an earlier winner; the callers check winningSide first.
void Server::AnnounceWinner(int room, uint8_t team, double time)
{
    if (!RoomInUse(rooms, room)) {
        return;
    }
    Room& record = rooms[static_cast<size_t>(room)];
    record.wonAt = time;
    record.winningSide = team;
    std::printf("[server] room %u: %s wins\n", static_cast<unsigned>(record.id), TeamName(team));
}

// Counts bots and dead players alike.
int Server::CountTeamMembers(int room, uint8_t team) const
{
    if (room < 0 || room >= kMaxRooms) {
        return 0;
    }
    int count = 0;
    for (const ClientSlot& client : slots) {
        if (client.inUse && client.room == room && client.state.team == team) {
            ++count;
        }
    }
    return count;
}

// A player is standing while he has lives left or is alive now. A player with no lives left but
// still alive counts, and so does a dead one with a life left.
int Server::CountTeamStanding(int room, uint8_t team) const
{
    if (room < 0 || room >= kMaxRooms) {
        return 0;
    }
    int count = 0;
    for (const ClientSlot& client : slots) {
        const PlayerState& state = client.state;
        const bool alive = state.respawnTicks == 0 && state.health > 0;
        if (client.inUse && client.room == room && state.team == team && (state.lives > 0 || alive)) {
            ++count;
        }
    }
    return count;
}

}  // namespace net
