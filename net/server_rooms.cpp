// The 32 rooms: creating, joining, leaving with the host hand-over and the closing of an empty
// room, the host's powers before the start, and the start of a match.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>

#include "game/match_options.h"
#include "net/lobby_messages.h"
#include "net/server.h"

namespace net {
namespace {

// Only the index range is checked; whether the room is in use is a separate test.
bool ValidRoomIndex(int room)
{
    return room >= 0 && room < kMaxRooms;
}

}  // namespace

// Linear scan of the in-use rooms; -1 when no room has the id. CreateRoom never hands out an id
// that an in-use room holds, so at most one room matches.
int Server::FindRoomById(uint16_t id) const
{
    for (int i = 0; i < kMaxRooms; ++i) {
        const Room& room = rooms[static_cast<size_t>(i)];
        if (room.inUse && room.id == id) {
            return i;
        }
    }
    return -1;
}

// Counts every in-use slot in the room, bots included; an invalid index counts 0. JoinRoom's
// capacity check uses this count.
int Server::MemberCount(int room) const
{
    if (!ValidRoomIndex(room)) {
        return 0;
    }
    int count = 0;
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && slot.room == room) {
            ++count;
        }
    }
    return count;
}

// Counts by chosenTeam, the side picked in the lobby, not by the in-match state.team.
int Server::SideCount(int room, uint8_t side) const
{
    if (!ValidRoomIndex(room)) {
        return 0;
    }
    int count = 0;
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && slot.room == room && slot.chosenTeam == side) {
            ++count;
        }
    }
    return count;
}

// Side 1 is given only when it has strictly fewer members, so ties go to side 0. For example, 3
// against 3 gives 0, and 3 on side 0 with 2 on side 1 gives 1.
uint8_t Server::SideForNewcomer(int room) const
{
    return SideCount(room, 1) < SideCount(room, 0) ? 1 : 0;
}

// Only modes 0 and 1 are returned. A stored value of 2 or more, or a missing room, reads as mode
// 0.
uint8_t Server::TeamMode(int room) const
{
    if (!ValidRoomIndex(room) || !rooms[static_cast<size_t>(room)].inUse) {
        return 0;
    }
    const uint8_t mode = rooms[static_cast<size_t>(room)].settings.gameMode;
    return mode < 2 ? mode : 0;
}

bool Server::MetalOn(int room) const
{
    return ValidRoomIndex(room) && rooms[static_cast<size_t>(room)].inUse &&
           rooms[static_cast<size_t>(room)].settings.metalOn != 0;
}

// Percent becomes a multiplier, so 150 gives 1.5. A missing room gives the neutral 1.0.
float Server::MetalRate(int room) const
{
    if (!ValidRoomIndex(room) || !rooms[static_cast<size_t>(room)].inUse) {
        return 1.0f;
    }
    return static_cast<float>(rooms[static_cast<size_t>(room)].settings.metalRatePercent) * 0.01f;
}

// Recomputed from scratch over all slots, stopping at the first bot found.
void Server::RefreshHasBots()
{
    hasBots = 0;
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && slot.bot) {
            hasBots = 1;
            return;
        }
    }
}

// Makes a name unique within the room, ignoring case, against every other in-use member. A clash
// gets a number appended, starting at 2, and the wanted name is cut short so the result fits
// kMaxPlayerNameLength. For example, with "ann" present, "Ann" becomes "Ann2", or "Ann3" if that
// is taken too. An empty name or an invalid room returns the wanted text unchanged.
std::string Server::UniqueName(int room, int slot, const std::string& wanted) const
{
    if (!ValidRoomIndex(room) || wanted.empty()) {
        return wanted;
    }
    const auto lower = [](std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    const auto taken = [&](const std::string& name) {
        const std::string key = lower(name);
        for (size_t i = 0; i < slots.size(); ++i) {
            const ClientSlot& other = slots[i];
            if (static_cast<int>(i) != slot && other.inUse && other.room == room && lower(other.name) == key) {
                return true;
            }
        }
        return false;
    };
    if (!taken(wanted)) {
        return wanted;
    }
    // A room holds at most 32 members, so a free number is always found below 34.
    for (int number = 2;; ++number) {
        const std::string suffix = std::to_string(number);
        const std::string name = wanted.substr(0, kMaxPlayerNameLength - suffix.size()) + suffix;
        if (!taken(name)) {
            return name;
        }
    }
}

// A signed-in player is known by the account name alone. Anyone else is known by IP and
// installation together, and the unused fields stay at their defaults.
PlayerKey Server::KeyOf(int slot) const
{
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    PlayerKey key;
    if (!client.accountName.empty()) {
        key.account = client.accountName;
    } else {
        key.ip = client.address.ip;
        key.installation = client.installation;
    }
    return key;
}

// Appends a snapshot of the leaver's side, lives, upgrades and scores to the room's list. When the
// list is full, the oldest entry is dropped first. LeaveRoom calls this only for started rooms.
void Server::KeepLeftStanding(int slot, int room)
{
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    std::vector<MatchStanding>& kept = rooms[static_cast<size_t>(room)].leftStandings;
    if (client.bot) {
        return;  // a bot leaves only with its room
    }
    if (kept.size() >= kMaxLeftStandings) {
        kept.erase(kept.begin());
    }
    MatchStanding& standing = kept.emplace_back();
    standing.who = KeyOf(slot);
    standing.side = client.state.team;
    standing.lives = client.state.lives;
    std::copy(std::begin(client.state.upgradeLevels), std::end(client.state.upgradeLevels),
              standing.upgradeLevels.begin());
    standing.kills = client.kills;
    standing.deaths = client.deaths;
    standing.points = client.points;
    standing.pointsSpent = client.pointsSpent;
    standing.pointsEarned = client.pointsEarned;
    standing.incomeRemainder = client.incomeRemainder;
}

// Every entry into a room clears the player's state and scores. Only a human entering a started
// match can then get a kept standing back, and the most recent match for the key is searched
// first.
void Server::EnterStanding(int slot, int room)
{
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    Room& entered = rooms[static_cast<size_t>(room)];
    client.state = PlayerState{};
    client.kills = 0;
    client.deaths = 0;
    client.points = 0;
    client.pointsSpent = 0;
    client.pointsEarned = 0;
    client.incomeRemainder = 0.0;
    client.bounty = 0;
    client.damageCredits.fill(DamageCredit{});
    if (!entered.started || client.bot) {
        return;
    }
    // The latest standing of this player (his account, else his address and installation), taken
    // out of the list so that it cannot be taken back twice.
    const PlayerKey who = KeyOf(slot);
    std::vector<MatchStanding>& left = entered.leftStandings;
    auto found = std::find_if(left.rbegin(), left.rend(), [&](const MatchStanding& s) { return s.who == who; });
    if (found == left.rend()) {
        return;
    }
    const MatchStanding kept = *found;
    // std::next(found).base() is the forward iterator to the same element the reverse iterator
    // points at, so exactly the found entry is erased.
    left.erase(std::next(found).base());
    // Back in the match he left: the spawn keeps lives of a player who has a side.
    if (kept.side != kSideNone) {
        client.chosenTeam = kept.side;
    }
    // Without a kept side, the in-match team is the side chosen on entry.
    client.state.team = client.chosenTeam;
    client.state.lives = kept.lives;
    std::copy(kept.upgradeLevels.begin(), kept.upgradeLevels.end(), std::begin(client.state.upgradeLevels));
    client.kills = kept.kills;
    client.deaths = kept.deaths;
    client.points = kept.points;
    client.pointsSpent = kept.pointsSpent;
    client.pointsEarned = kept.pointsEarned;
    client.incomeRemainder = kept.incomeRemainder;
}

// Clears every reference to this slot across all rooms, so nothing still in play points at the
// slot index once it stops being this player's. Projectiles and flames lose their owner,
// deployables are marked as left, and other players' burner, ramp victim and damage credits naming
// the slot are cleared.
void Server::ForgetAuthor(int slot)
{
    const uint32_t owner = static_cast<uint32_t>(slot);
    for (IdList<Projectile>& projectiles : roomProjectiles) {
        for (Projectile& projectile : projectiles.items) {
            if (projectile.owner == owner) {
                projectile.owner = kNoProjectileOwner;
            }
        }
    }
    for (std::vector<FlameParticle>& flames : roomFlames) {
        for (FlameParticle& particle : flames) {
            if (particle.owner == slot) {
                particle.owner = -1;
            }
        }
    }
    // Deployables keep their owner's slot for drawing and stand on as nobody's.
    for (IdList<Sentry>& sentries : roomSentries) {
        for (Sentry& sentry : sentries.items) {
            sentry.ownerLeft = sentry.owner == owner ? 1 : sentry.ownerLeft;
        }
    }
    for (IdList<Shield>& shields : roomShields) {
        for (Shield& shield : shields.items) {
            shield.ownerLeft = shield.owner == owner ? 1 : shield.ownerLeft;
        }
    }
    for (std::vector<HealingField>& fields : roomHealingFields) {
        for (HealingField& field : fields) {
            field.ownerLeft = field.owner == slot ? 1 : field.ownerLeft;
        }
    }
    for (ClientSlot& other : slots) {
        if (other.burner == slot) {
            other.burner = -1;
        }
        if (other.rampVictim == slot) {
            other.rampVictim = -1;
            other.rampSeconds = 0.0f;
        }
        for (DamageCredit& credit : other.damageCredits) {
            if (credit.attacker == slot) {
                credit = DamageCredit{};
            }
        }
    }
}

// Allows up to kRoomLinesPerSecond "created" lines and as many "closed" lines per summary window.
// Each line over budget is only counted, to be reported by PrintRoomLineSummary.
bool Server::RoomLineDue(bool created)
{
    RoomLineCounts& counts = roomLineCounts;
    int32_t& printed = created ? counts.createdLines : counts.closedLines;
    if (printed < kRoomLinesPerSecond) {
        ++printed;
        return true;
    }
    ++(created ? counts.createdUnprinted : counts.closedUnprinted);
    return false;
}

// Does nothing until the window is over. Then it reports the lines held back, if any, and resets
// every counter with a new window starting at 'time'.
void Server::PrintRoomLineSummary(double time)
{
    RoomLineCounts& counts = roomLineCounts;
    if (!SummarySecondOver(counts.windowStart, time)) {
        return;
    }
    if (counts.createdUnprinted > 0 || counts.closedUnprinted > 0) {
        std::printf("[server] %llu more rooms created and %llu more closed in the last second than are listed one "
                    "by one\n",
                    static_cast<unsigned long long>(counts.createdUnprinted),
                    static_cast<unsigned long long>(counts.closedUnprinted));
    }
    counts = RoomLineCounts{};
    counts.windowStart = time;
}

// The text is cut to kMaxNoticeLength and expires kLobbyNoticeSeconds from now. A slot out of
// range is ignored.
void Server::SetLobbyNotice(int slot, const std::string& text)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size())) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    client.notice = text.substr(0, kMaxNoticeLength);
    client.noticeUntil = now + kLobbyNoticeSeconds;
}

// Returns the new room's index, or -1. The first free room record is used, the caller becomes host
// on map 0, and the caller leaves any previous room before entering the new one.
int Server::CreateRoom(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return -1;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    // Pressing "create" twice must not leave a trail of empty rooms behind.
    if (ValidRoomIndex(client.room)) {
        const Room& current = rooms[static_cast<size_t>(client.room)];
        if (current.inUse && !current.started && current.host == slot) {
            return client.room;
        }
    }

    int index = -1;
    for (int i = 0; i < kMaxRooms; ++i) {
        if (!rooms[static_cast<size_t>(i)].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // Without a word the player could not tell a full server from a dead button.
        SetLobbyNotice(slot, "the server has no free room");
        return -1;
    }

    // Ids count 1..65535 and start again at 1; an id still held by a long-lived room is passed
    // over, so that a join by id can never reach the wrong room.
    uint16_t id = nextRoomId == 0 ? 1 : nextRoomId;
    while (FindRoomById(id) >= 0) {
        id = id == 65535 ? 1 : static_cast<uint16_t>(id + 1);
    }
    nextRoomId = id == 65535 ? 1 : static_cast<uint16_t>(id + 1);

    Room& room = rooms[static_cast<size_t>(index)];
    // The record is reset whole, so nothing from a room that used this index before carries over.
    room = Room{};
    room.inUse = 1;
    room.id = id;
    room.host = slot;
    room.settings.lives = ClampLives(tuning.match.startingLives);
    room.settings.mapIndex = 0;
    LoadRoomMap(0);

    // Players without a name get a room named after their slot number. The name is then cut to
    // kMaxRoomNameLength.
    room.name = client.name.empty() ? "Player " + std::to_string(slot) + "'s Room" : client.name + "'s Room";
    room.name.resize(std::min<size_t>(room.name.size(), kMaxRoomNameLength));

    // The old room is left only after the new one is marked in use, so any host hand-over or
    // closing there cannot claim this index.
    LeaveRoom(slot);
    client.room = index;
    client.chosenTeam = SideForNewcomer(index);
    EnterStanding(slot, index);
    SpawnPlayer(slot);
    // The creation line is rate-limited; the room is created whether or not it prints.
    if (RoomLineDue(true)) {
        std::printf("[server] client %d created room %u '%s'\n", slot, static_cast<unsigned>(room.id),
                    room.name.c_str());
    }
    return index;
}

// Checks are made in order. A missing room fails. A room the player is already in succeeds with no
// change. A started room without joiningAllowed fails, as does a full room, where bots count and
// the limit is the smaller of maxClients and kMaxRoomMembers. Last comes the password: the attempt
// is cut to kMaxPasswordLength before comparing, and a room with an empty password lets anyone in.
// Every failure leaves a lobby notice.
bool Server::JoinRoom(int slot, uint16_t roomId, const std::string& password)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return false;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    const int index = FindRoomById(roomId);
    if (index < 0) {
        SetLobbyNotice(slot, "that room is gone");
        return false;
    }
    if (client.room == index) {
        return true;
    }
    const Room& room = rooms[static_cast<size_t>(index)];
    if (room.started && !room.settings.joiningAllowed) {
        SetLobbyNotice(slot, "that match has already started");
        return false;
    }
    if (MemberCount(index) >= std::min(tuning.network.maxClients, kMaxRoomMembers)) {
        SetLobbyNotice(slot, "that room is full");
        return false;
    }
    if (!room.password.empty() && password.substr(0, kMaxPasswordLength) != room.password) {
        SetLobbyNotice(slot, "wrong password");
        std::printf("[server] client %d failed the password on room %u\n", slot, static_cast<unsigned>(room.id));
        return false;
    }

    // From here on it works as in CreateRoom: leave the old room, pick the weaker side, restore
    // any kept standing, spawn.
    LeaveRoom(slot);
    client.room = index;
    client.chosenTeam = SideForNewcomer(index);
    EnterStanding(slot, index);
    SpawnPlayer(slot);
    // Back in a match he had run out of lives in: he waits, as he did before he left.
    PlayerState& state = client.state;
    if (room.started && state.lives == 0 && !LivesUnlimited(TeamMode(index), room.settings.lives)) {
        state.health = 0;
        state.respawnTicks = 1;
    }
    std::printf("[server] client %d joined room %u (%d players)\n", slot, static_cast<unsigned>(room.id),
                MemberCount(index));
    return true;
}

// The client's room and chosen side are cleared first, even when the room is invalid. For a
// started match, the standing is kept so a rejoin can restore it. If a human remains, the host
// passes to the lowest-numbered human when the leaver was host, and the win check runs with the
// side the leaver played. Otherwise every bot in the room is freed and the room record reset.
void Server::LeaveRoom(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size())) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    const int index = client.room;
    // Read before anything is cleared, because CheckWinAfterLeave needs the side the leaver played
    // on.
    const uint8_t side = client.state.team;
    client.room = -1;
    client.chosenTeam = kSideNone;
    if (!ValidRoomIndex(index) || !rooms[static_cast<size_t>(index)].inUse) {
        return;
    }
    Room& room = rooms[static_cast<size_t>(index)];
    if (room.started) {
        KeepLeftStanding(slot, index);
    }
    ForgetAuthor(slot);

    size_t lowestHuman = slots.size();
    // The leaver's room is already -1, so the search cannot pick the leaver.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].inUse && !slots[i].bot && slots[i].room == index) {
            lowestHuman = i;
            break;
        }
    }
    if (lowestHuman < slots.size()) {
        if (room.host == slot) {
            room.host = static_cast<int32_t>(lowestHuman);
            std::printf("[server] room %u host -> client %zu\n", static_cast<unsigned>(room.id), lowestHuman);
        }
        CheckWinAfterLeave(index, side, now);
        return;
    }

    // Bots never outlive their room's last human: their slots go back to the server.
    int removed = 0;
    for (ClientSlot& other : slots) {
        if (other.inUse && other.bot && other.room == index) {
            other = ClientSlot{};
            ++removed;
        }
    }
    if (removed > 0) {
        RefreshHasBots();
    }
    if (RoomLineDue(false)) {
        std::printf("[server] room %u closed (empty, %d bot(s) removed)\n", static_cast<unsigned>(room.id), removed);
    }
    room = Room{};
}

// Works only for the host of an unstarted room removing another member of that room. Any other
// request is ignored silently.
void Server::RemoveMember(int hostSlot, int targetSlot)
{
    const int count = static_cast<int>(slots.size());
    if (hostSlot < 0 || hostSlot >= count || targetSlot < 0 || targetSlot >= count || hostSlot == targetSlot) {
        return;
    }
    const int index = slots[static_cast<size_t>(hostSlot)].room;
    if (!slots[static_cast<size_t>(hostSlot)].inUse || !ValidRoomIndex(index)) {
        return;
    }
    const Room& room = rooms[static_cast<size_t>(index)];
    ClientSlot& target = slots[static_cast<size_t>(targetSlot)];
    if (!room.inUse || room.started || room.host != hostSlot || !target.inUse || target.room != index) {
        return;
    }
    std::printf("[server] client %d removed client %d from room %u\n", hostSlot, targetSlot,
                static_cast<unsigned>(room.id));
    if (target.bot) {
        // A bot outside a room would hold its slot for ever: removing it frees the slot.
        target = ClientSlot{};
        RefreshHasBots();
        return;
    }
    LeaveRoom(targetSlot);
    SetLobbyNotice(targetSlot, "the host removed you from that room");
}

// Only the host can change settings, and only before the start. A map index or game mode out of
// range rejects the whole change. Each field is then clamped; a botSkill over 2 becomes 1. A
// password is replaced only when one is given. An empty one removes it, because JoinRoom treats an
// empty password as none.
void Server::ChangeRoomSettings(int slot, const RoomSettings& settings, const std::optional<std::string>& password)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return;
    }
    const int index = slots[static_cast<size_t>(slot)].room;
    if (!ValidRoomIndex(index)) {
        return;
    }
    Room& room = rooms[static_cast<size_t>(index)];
    if (!room.inUse || room.started || room.host != slot || settings.mapIndex >= GetMapCount() ||
        settings.gameMode >= 2) {
        return;
    }
    // The wire already clamps what it reads; settings from anywhere else get the same limits.
    room.settings = settings;
    room.settings.lives = ClampLives(settings.lives);
    room.settings.joiningAllowed = settings.joiningAllowed != 0 ? 1 : 0;
    room.settings.damagePercent = ClampPercent(settings.damagePercent);
    room.settings.speedPercent = ClampPercent(settings.speedPercent);
    room.settings.healthPercent = ClampPercent(settings.healthPercent);
    room.settings.botSkill = settings.botSkill <= 2 ? settings.botSkill : 1;
    room.settings.metalOn = settings.metalOn != 0 ? 1 : 0;
    room.settings.metalRatePercent = ClampPercent(settings.metalRatePercent);
    LoadRoomMap(room.settings.mapIndex);
    if (password) {
        room.password = password->substr(0, kMaxPasswordLength);
    }
}

// Lobby-only side change to 0 or 1. A player with no side yet may pick either. For example, a
// mover among 3 on side 0 facing 2 on side 1 may switch, since 2 is less than 3. With 2 against 2
// the switch is refused.
void Server::SwitchSide(int slot, uint8_t side)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    if (!ValidRoomIndex(client.room)) {
        return;
    }
    const Room& room = rooms[static_cast<size_t>(client.room)];
    if (!room.inUse || room.started || side > 1 || client.chosenTeam == side) {
        return;
    }
    // A move may even the sides or keep them as they are, never make them more uneven.
    if (client.chosenTeam != kSideNone && SideCount(client.room, side) >= SideCount(client.room, client.chosenTeam)) {
        return;
    }
    client.chosenTeam = side;
    client.state.team = side;
}

// Host-only and once per room. Bots get the room's skill and a fresh brain with their old seed.
// Spawns, kept standings, projectiles and flames are cleared. Every member's economy, upgrades,
// kills and deaths are zeroed before the seed is drawn and everyone is spawned.
void Server::StartMatch(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return;
    }
    const int index = slots[static_cast<size_t>(slot)].room;
    if (!ValidRoomIndex(index)) {
        return;
    }
    Room& room = rooms[static_cast<size_t>(index)];
    if (!room.inUse || room.started || room.host != slot) {
        return;
    }
    room.started = 1;

    const uint8_t botSkill = room.settings.botSkill <= 2 ? room.settings.botSkill : 1;
    for (ClientSlot& member : slots) {
        if (member.inUse && member.bot && member.room == index) {
            member.botSkill = botSkill;
            // A fresh mind for a fresh match, but the same bot: its seed stays.
            member.brain = BotBrain{};
            member.brain.seed = member.botSeed;
        }
    }
    roomRoaming[static_cast<size_t>(index)] = RoomRoaming{};

    room.teamSpawns[0].clear();
    room.teamSpawns[1].clear();
    room.spawnRotation = 0;
    room.leftStandings.clear();  // a new match: nobody has anything in it yet
    // What flies in the room belongs to the match that made it.
    roomProjectiles[static_cast<size_t>(index)].items.clear();
    roomFlames[static_cast<size_t>(index)].clear();

    for (size_t i = 0; i < slots.size(); ++i) {
        ClientSlot& member = slots[i];
        if (!member.inUse || member.room != index) {
            continue;
        }
        member.points = 0;
        member.pointsSpent = 0;
        member.pointsEarned = 0;
        member.bounty = 0;
        member.damageCredits.fill(DamageCredit{});
        for (uint8_t& level : member.state.upgradeLevels) {
            level = 0;
        }
    }
    // Each message lists the room's bounties, so it goes out once every member is cleared: sent
    // member by member, the early ones would still carry the later ones' old bounties.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].inUse && slots[i].room == index) {
            SendEconomy(static_cast<int>(i));
        }
    }

    room.winningSide = kSideNone;
    room.wonAt = 0.0;
    for (ClientSlot& member : slots) {
        if (member.inUse && member.room == index) {
            member.state.team = kSideNone;
            member.kills = 0;
            member.deaths = 0;
        }
    }

    // The arithmetic is unsigned and wraps modulo 2^32. The shift keeps bits 8 to 23 of the mix,
    // so the seed differs between rooms and start ticks.
    const uint32_t mixed = static_cast<uint32_t>(room.id) * 40503u - tick * 1640531535u;
    room.matchSeed = static_cast<uint16_t>(mixed >> 8);

    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].inUse && slots[i].room == index) {
            SpawnPlayer(static_cast<int>(i));
        }
    }
    std::printf("[server] room %u started with %d players on '%s'\n", static_cast<unsigned>(room.id),
                MemberCount(index), GetMapInfo(room.settings.mapIndex).displayName);
}

}  // namespace net
