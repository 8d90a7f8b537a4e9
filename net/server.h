#pragma once
// The authoritative match server: one object that owns the UDP socket, the worker pool, every
// client slot, the 32 rooms, the cached map worlds and the snapshot history. One thread runs all
// of it through Update(now); only SimulateTick hands per-player jobs to the worker pool.
//
// One time base: the `now` given to Update is the only clock that the intake, the tick, the
// history stamps, round trips, time-outs and statistics read. Tests drive it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "game/accessory_catalogue.h"
#include "game/collision_world.h"
#include "game/death_drop.h"
#include "game/input_command.h"
#include "game/map_geometry.h"
#include "game/player_movement.h"
#include "game/player_state.h"
#include "game/projectile.h"
#include "game/sentry.h"
#include "game/shield.h"
#include "game/skin_catalogue.h"
#include "game/tuning.h"
#include "net/bit_stream.h"
#include "net/bot_brain.h"
#include "net/combat_pose.h"
#include "net/flame_particles.h"
#include "net/input_message.h"
#include "net/moderators.h"
#include "net/nav_graph.h"
#include "net/protocol.h"
#include "net/quantized_player.h"
#include "net/room_settings.h"
#include "net/snapshot_codec.h"
#include "net/stranger_intake.h"
#include "net/udp_socket.h"
#include "net/worker_pool.h"

namespace net {

constexpr int kMaxRooms = 32;
// Members of one room, bots included: what the lobby state lists and every screen is laid out for.
constexpr int kMaxRoomMembers = 32;
constexpr int kMaxMaps = 16;
constexpr int kHistoryLength = 32;
constexpr int kInputQueueCapacity = 64;
constexpr int kPosedRingLength = 64;
constexpr int kDamageCreditCount = 8;
constexpr int kMaxMessagesPerClientTick = 4;
constexpr size_t kMaxAccountNameLength = 64;
// The receive queue the server asks for (the system reports twice this).
constexpr int kServerReceiveQueueBytes = 16 * 1024 * 1024;
// Past what the thread can read, a flood must give way, not the tick: a tick's pass reads the
// socket for at most this share of a tick and ends its strangers' work (reading, then answering)
// within the second share, so the simulation keeps the rest whatever the socket holds. What a
// pass leaves unread waits in the socket for the reading between ticks, which ends when the tick
// is due; the answers it leaves go out between ticks while the reading keeps up with the socket,
// and those still left when the next pass closes are dropped (their strangers ask again). Past
// what the reading can take, the kernel drops at the full socket.
constexpr double kPassReadShareOfTick = 1.0 / 16.0;
constexpr double kPassStrangerShareOfTick = 1.0 / 4.0;
// The read and answer loops look at the clock once per this many datagrams: a pass always reads
// and answers at least this many.
constexpr int kDatagramsPerClockLook = 16;
// "connected" and "disconnected" lines printed one by one per second; the rest are counted into
// the once-a-second summary.
constexpr int kConnectionLinesPerSecond = 5;
// "created room" and "room closed" lines likewise.
constexpr int kRoomLinesPerSecond = 5;
constexpr uint8_t kSideNone = kTeamNone;
constexpr double kLobbyStateInterval = 0.2;
constexpr double kLobbyNoticeSeconds = 6.0;
constexpr uint32_t kNoProjectileOwner = UINT32_MAX;  // its thrower left: nobody is credited
// KillPlayer's killer for a player who fell below the map's kill height: there is no killer, the
// last players to hurt him are not credited either, and his body, out of the level, drops nothing.
constexpr int kFellOutOfLevel = -2;
// How long the movement may hold a player inside the level (no clear spot in reach of its push-out)
// before the server moves him out: long enough for a correction or his own moves to free him, short
// enough that he does not stand frozen for an enemy to find.
constexpr float kHeldInsideSeconds = 3.0f;
// How near the spot where a held player last stood clear must be to tell the side he came from: a
// step's move and the push-out's reach take a body no farther. One farther off was left by a move
// of the server's own, and says nothing of the surfaces around where he is held.
constexpr float kCameFromReach = 3.0f;

// The world of one built-in map, shared by every room on it. Filled once by LoadRoomMap.
struct ServerMap {
    MapGeometry geometry;
    CollisionWorld world;         // cell size 4.0
    float floorHeight = -1000.0f;  // below this a body falls out of the level
    NavGraph nav;                  // empty on the greybox level
    bool loaded = false;
    // Where the member of each side with a given order on his side spawns (SideSpawnSpot): worked
    // out as the map is loaded for both sides together, order by order, from the spawn points they
    // were worked out from.
    std::array<std::vector<glm::vec3>, 2> sideSpawnSpots;
    int spawnSpotOrders = 0;
    std::vector<SpawnPoint> spawnSpotsFrom;
};

struct PosedRingEntry {
    uint32_t tick = kNoTick;  // the tick it was posed for
    PosedSet volumes;
    uint8_t isProtected = 0;  // spawn protection: never hit
};

struct DamageCredit {
    int32_t attacker = -1;
    double time = 0.0;
};

// Who a player is, as far as the server can tell across a reconnect: his account when the
// server knows it, else his address without the port (a new connection comes from a new port)
// together with the value his installation of the game sends, so that two people behind one
// address never take each other's standing.
struct PlayerKey {
    std::string account;
    uint32_t ip = 0;            // only without an account
    uint64_t installation = 0;  // only without an account
    bool operator==(const PlayerKey& other) const = default;
};

// A player's place in one match: lives, upgrade levels, score and the match's currency. The
// running match keeps it when he leaves, so that leaving never buys a fresh set of lives.
struct MatchStanding {
    PlayerKey who;
    uint8_t side = kSideNone;
    uint8_t lives = 0;
    std::array<uint8_t, kUpgradeTrackCount> upgradeLevels{};
    uint16_t kills = 0;
    uint16_t deaths = 0;
    uint32_t points = 0;
    uint32_t pointsSpent = 0;
    uint32_t pointsEarned = 0;
    double incomeRemainder = 0.0;
};
// The standings a match keeps of those who left it; past this the oldest is forgotten.
constexpr size_t kMaxLeftStandings = 256;

// One player id. Bots are slots too. Freeing a slot assigns a default record, so nothing of a
// former occupant survives.
struct ClientSlot {
    uint8_t inUse = 0;
    uint8_t bot = 0;
    uint32_t botSeed = 0;  // drawn when the bot is added; its purchases and its brain hash it
    uint8_t botSkill = 1;
    // The bot's mind, including its route: the brain asks for a route (pending flag, start node,
    // goal node or -1 to roam) and follows it (index); the tick answers on its own thread by
    // clearing the flag and writing the nodes, length, index 0, destination and retry times.
    BotBrain brain;
    // A bot's: the network address of the host who added it, which its place in that address's
    // share is charged to for as long as the bot stays, whoever hosts its room later.
    uint32_t botAddedFrom = 0;

    Address address;          // zero for bots
    // The address of ours the client sends to; everything to it goes out from there, as it hears
    // no other (0: from whichever the route picks).
    uint32_t localIp = 0;
    double lastHeard = 0.0;   // server time of the last accepted message
    double admittedAt = 0.0;  // server time of the client's admission
    uint8_t queuedThisPass = 0;  // datagrams of this client waiting in the receive queue
    int32_t room = -1;        // room index, -1 in no room
    uint8_t chosenTeam = kSideNone;  // the side in the room; none lets the room choose at spawn

    // Damage ramp of the shooter.
    int32_t rampVictim = -1;
    float rampSeconds = 0.0f;
    double rampLastHit = 0.0;

    std::array<PosedRingEntry, kPosedRingLength> posedRing{};
    CombatPose combat;
    // What the push-out at the start of this tick's movement found. A body left inside the level is
    // reported once, and again only after it was free in between.
    PushOut pushOut = PushOut::kClear;
    uint8_t insideLevelReported = 0;
    uint16_t heldTicks = 0;  // ticks in a row the movement held the body inside the level
    // Where the body last stood clear of the level, alive: the latest spot a tick's movement began
    // from and found clear (where the tick before ended, or where the server put the body), never
    // the end of a step that left it even grazing a face. The side of the surfaces it came from,
    // where a body held inside the level is released to. None since the last spawn.
    glm::vec3 lastClearSpot{0.0f};
    uint8_t hasClearSpot = 0;

    // Input pacing: how far the client's ticks may run ahead of real time.
    uint8_t hasFirstInput = 0;
    uint32_t firstInputTick = 0;
    uint32_t lastQueuedTick = 0;
    double firstInputTime = 0.0;

    // Messages taken in one tick.
    uint32_t messageTick = kNoTick;
    int32_t messagesThisTick = 0;

    double smallestRoundTrip = -1.0;  // seconds; negative while none was measured
    std::array<uint32_t, kHistoryLength> sentTicks = FilledTicks();

    // Burning.
    double burningUntil = 0.0;
    double nextBurn = 0.0;
    int32_t burner = -1;  // -1 once its occupant left: nobody is credited
    double lastFlameHit = -1.0e9;  // far past: the first flame always hurts

    uint64_t installation = 0;  // the value the client's installation sends with its lobby requests
    std::string accountName;  // at most 64 characters
    uint8_t role = 0;
    std::string gameTicket;   // at most 64 characters
    double lastTicketCheck = -1.0e9;  // when the account service was last asked about a ticket

    // Chat.
    uint8_t matchMute = 0;      // muted until the slot is freed
    double mutedUntil = 0.0;    // a timed mute lasts while the server's time is below this
    float chatTokens = 0.0f;    // the chat allowance
    double lastChatTime = 0.0;  // the last line that reached the rate limit

    float overhealAccumulator = 0.0f;

    // Loadout; the requested looks as asked, the accepted ones after the catalogue checks.
    uint8_t armour = 0;
    uint8_t primaryWeapon = 0;
    uint8_t secondaryWeapon = 0;
    uint8_t power = 0;
    std::array<uint8_t, 4> requestedAccessories{};
    uint8_t requestedSkin = 0;
    std::array<uint8_t, 4> accessories{};
    uint8_t skin = 0;
    std::vector<uint16_t> ownedSkins;
    std::vector<uint8_t> ownedAccessories;

    std::string name;          // at most 14 printable characters
    std::string notice;        // lobby notice, at most 64 characters
    double noticeUntil = 0.0;

    // Match statistics and economy.
    uint16_t kills = 0;
    uint16_t deaths = 0;
    uint32_t points = 0;
    uint32_t pointsSpent = 0;
    uint32_t pointsEarned = 0;
    double incomeRemainder = 0.0;
    uint32_t bounty = 0;
    std::array<DamageCredit, kDamageCreditCount> damageCredits{};

    PlayerState state;

    std::array<InputCommand, kInputQueueCapacity> inputQueue{};
    int32_t queueHead = 0;
    int32_t queueCount = 0;
    InputCommand lastCommand;
    uint32_t lastCommandTick = 0;  // reported in snapshots as the last simulated input tick
    uint32_t latestInputTick = 0;  // the newest command taken into the queue
    uint32_t acknowledgedTick = kNoTick;  // the snapshot baseline
    // Spawned and not yet sent a snapshot: the first one goes out in the tick of the spawn, before
    // any command of the player's can turn the spawn's facing away.
    uint8_t spawnUnsent = 0;
    std::array<PlayerMask, kHistoryLength> sentMasks{};

    uint16_t snapshotSequence = 0;
    uint64_t snapshotsSent = 0;
    uint64_t snapshotBytes = 0;  // each datagram with 28 bytes of packet overhead

    static constexpr std::array<uint32_t, kHistoryLength> FilledTicks()
    {
        std::array<uint32_t, kHistoryLength> ticks{};
        ticks.fill(kNoTick);
        return ticks;
    }
};

struct Room {
    uint8_t inUse = 0;
    uint16_t id = 0;          // public id, never 0
    std::string name;         // at most 23 characters
    int32_t host = -1;
    uint8_t started = 0;
    uint8_t winningSide = kSideNone;
    double wonAt = 0.0;
    uint16_t matchSeed = 0;
    RoomSettings settings;
    std::string password;     // at most 24 characters; empty = none
    // The spawn rotation SpawnPlayer keeps: each side's spawn points and a counter.
    std::array<std::vector<SpawnPoint>, 2> teamSpawns;
    uint32_t spawnRotation = 0;
    // Of the running match: what each player who left it had, the latest last. A player who
    // comes back takes his own back, whatever slot he now has.
    std::vector<MatchStanding> leftStandings;
};

// Where a room's bots have been lately and where they are headed: per navigation node of the
// room's map, the last time a player stood near it and the time until which it is taken as a
// roaming destination; the cursor walks the slots, two per tick.
struct RoomRoaming {
    std::vector<double> lastVisited;
    std::vector<double> reservedUntil;
    uint32_t cursor = 0;
};

struct HistoryEntry {
    uint32_t tick = kNoTick;
    double time = 0.0;  // server time of the tick
    std::array<QuantizedPlayer, kMaxPlayers> records{};
    PlayerMask alive;
};

// ---- Deployables ----
constexpr int kMaxShieldsPerRoom = 24;
constexpr int kMaxHealingFieldsPerRoom = 8;
constexpr double kDeployableStatesInterval = 0.05;

// A healing field dropped by the healing power; its id travels in 16 bits.
struct HealingField {
    uint32_t id = 0;
    int32_t owner = -1;
    uint8_t team = kSideNone;
    glm::vec3 position = glm::vec3(0.0f);
    float age = 0.0f;             // seconds
    float sinceLastPulse = 0.0f;  // seconds
    uint8_t ownerLeft = 0;        // its owner left: it heals as nobody's
};

// The slot a deployable's work is credited to: its owner, or -1 once the owner left, so that
// whoever takes the slot next inherits nothing. The owner's slot still travels, for drawing.
inline int CreditedOwner(const Sentry& sentry)
{
    return sentry.ownerLeft != 0 ? -1 : static_cast<int>(sentry.owner);
}
inline int CreditedOwner(const Shield& shield)
{
    return shield.ownerLeft != 0 ? -1 : static_cast<int>(shield.owner);
}
inline int CreditedOwner(const HealingField& field)
{
    return field.ownerLeft != 0 ? -1 : field.owner;
}

// Every field ages by dt (its pulse timer too); fields at the end of their lifetime are removed.
void AgeHealingFields(std::vector<HealingField>& fields, float dt, float lifetime);
bool InHealingField(const HealingField& field, const glm::vec3& point, float radius);

// ---- Shot resolution records ----
constexpr int kMaxShotPelletCount = 32;
constexpr int kHitListCapacity = 32;

// What one pellet met: a player (slot and body zone), a sentry or a shield, and where it ended.
struct PelletHit {
    int32_t slot = -1;
    int32_t zone = kRegionTorso;
    uint32_t sentryId = 0;
    uint32_t shieldId = 0;
    glm::vec3 end = glm::vec3(0.0f);
};

// One shooter's shot of one tick. Written only by that shooter's trace job, read by ResolveShot.
struct ShotTrace {
    int32_t valid = 0;
    int32_t shooter = -1;
    int32_t room = -1;
    uint32_t rewindTick = kNoTick;
    glm::vec3 muzzle = glm::vec3(0.0f);
    uint8_t weapon = 0;
    uint8_t pelletCount = 0;
    glm::vec3 tracerOrigin = glm::vec3(0.0f);  // what the shot event carries
    std::array<PelletHit, kMaxShotPelletCount> pellets{};
};

// One victim's share of a shot: a player zone below 6, a sentry (6) or a shield (7).
struct HitEntry {
    int32_t victim = -1;
    int32_t kind = kRegionTorso;
    int32_t damage = 0;
    uint8_t killed = 0;
    glm::vec3 position = glm::vec3(0.0f);
};

struct HitList {
    std::array<HitEntry, kHitListCapacity> entries{};
    int32_t count = 0;
    int32_t capacity = kHitListCapacity;
};

void InitHitList(HitList& list, int capacity);
// Merges into the victim's entry (a head hit makes it a head hit), else appends while room is left.
void AddHit(HitList& list, int victim, int kind, int damage, bool killed, const glm::vec3& position);
// The shot event's body after the shooter; false when the record is not sendable.
bool WriteShotRecord(BitWriter& writer, const ShotTrace& record);

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // ---- Object and run loop ----
    // Ready to run when true: Open, then FinishStart, so that every map a room can pick is loaded
    // before the server takes a player; false after a fatal start-up failure (the line is printed)
    // or a stop asked for while the maps load.
    bool Start(const tune::Tuning& tuning);
    // The start-up up to the maps: the socket, the lists and catalogues, the worker pool, the rig,
    // the slots; sets the running flag. False after a fatal failure (the line is printed).
    bool Open(const tune::Tuning& tuning);
    // The rest of the start-up: loads every map a room can pick (a pick then costs the tick of every
    // room nothing), then prints the listening line. The in-process server runs it on its own
    // thread, so that the game's window goes on drawing; a client that asks meanwhile waits in the
    // socket's queue. Stops between maps once the running flag is cleared or a stop signal arrives,
    // and returns false without the listening line; the server is then not to run.
    bool FinishStart();
    // The fixed-rate loop on Clock(); returns once the running flag is cleared.
    void Run();
    // One server frame, one tick, at server time `now`.
    void Update(double now);
    void Stop();
    void PrintTickStats(double now);
    static double Clock();
    int CountClients() const;
    ServerMap& MapOfRoom(int room);

    // ---- Connection intake ----
    // Handles what the receive queue holds and what is waiting on the socket, within the budgets
    // of one pass.
    void ReceivePackets(double now);
    // Reads what is waiting on the socket into the receive queues: players' datagrams up to their
    // per-tick allowance, strangers' Connects up to theirs; the rest is read and thrown away, so
    // that the kernel's queue stays short under a flood. Stops once `workClock` reads `until` or
    // later, what is left waiting in the socket; true when it stopped with the socket empty. `now`
    // decides the version refusals.
    bool DrainSocket(double now, double until);
    // Until `seconds` have passed on `workClock`: waits on the socket and drains what arrives, and
    // while the socket is empty sends the answers the last pass left.
    void WaitForTraffic(double seconds);
    // Up to `count` of the answers the last pass left; false when none is left.
    bool AnswerLeftStrangers(size_t count);
    // A datagram from an address that holds no slot, into the intake of strangers' current pass.
    // `localIp` is the address of ours it was sent to, which a reply goes out from.
    void TakeStranger(const Address& from, uint32_t localIp, const void* bytes, int length, double now);
    // One received datagram through the checks and the dispatch; one from an address that no
    // longer holds a slot goes to the intake of strangers. `localIp` as above.
    void HandleDatagram(const Address& from, const void* bytes, int length, double now, uint32_t localIp = 0);
    // A Connect from an address that holds a slot: our Accept was lost, so it is sent again.
    void AnswerRepeatedConnect(int slot, uint32_t protocol, uint64_t cookie);
    // Answers a Connect that asks for the value (`value` carries it), one of another protocol, or an
    // echo from an address that holds its limit of slots (the refusal says why); never with more
    // bytes than the Connect's `length`.
    void AnswerStranger(const StrangerConnect& connect);
    // An address the intake admits, having echoed its value (`cookie`) to our `localIp`: a slot,
    // or the refusal of a full server.
    void AdmitClient(const Address& from, uint32_t localIp, uint64_t cookie, double now);
    void HandleInput(int slot, BitReader& reader, double now);
    // Reads and validates an input body; false refuses the whole message.
    static bool ReadInputCommands(BitReader& reader, InputMessage& batch, int32_t minimumPitch,
                                  int32_t maximumPitch);
    void DisconnectClient(int slot, const char* reason);
    int FindClientByAddress(const Address& address) const;
    // The attacker a hit event names for the credited `owner`: its slot, or nobody (kNoAttacker)
    // for what a player who left made.
    int HitAttacker(int owner) const;
    // Slots held by clients (not bots) from this IPv4 address, whatever their ports.
    int CountClientsFromHost(uint32_t ip) const;
    // Once a second at most: what strangers and over-eager players caused, as counts.
    void PrintIntakeSummary(double now);
    // True once a second has passed since a summary's window opened (the first call, or a clock
    // that went back, opens it at `now`).
    static bool SummarySecondOver(double& windowStart, double now);
    // The kicked message with `reason` to every client whose address answered; nobody is freed.
    void NotifyClientsOfShutdown(const std::string& reason);

    // ---- Tick ----
    void SimulateTick();
    // Job 1: one bot's perception of its room and its command for this tick.
    void RunBotJob(int slot);
    // On the tick thread after the bot jobs: the routes the bots asked for.
    void ServeBotRoutes();
    int PickRoamTarget(int room, int from, uint32_t seed);
    void ReserveRoamArea(int room, int node);
    void MarkVisitedNodes(int room);
    void SpawnPlayer(int slot);
    // Where a member of `team` with the slot spawns, and the way he faces there.
    glm::vec3 ChooseSpawnSpot(int slot, uint8_t team, float& yaw);
    // A player the movement has held inside the level for kHeldInsideSeconds: moved to the nearest
    // spot where he stands clear on the side he came from, or to a spot of his side's spawn where
    // there is none; he keeps everything else he had.
    void ReleaseHeldPlayer(int slot);
    std::optional<SpawnPoint> PickSpawnPoint(int room, int slot);
    // Maximum health of the slot's player: armour, HEALTH upgrades and the room's percentage.
    uint16_t MaxHealth(int slot) const;
    // Allies never hurt each other; in a free-for-all room nobody is anyone's ally.
    bool SameTeam(int a, int b) const;
    // The room index of an in-use slot whose room is in use; -1 otherwise.
    int RoomOfPlayer(int slot) const;

    // ---- Match rules ----
    // Whether `slot` counts as a friend of a deployable owned by `ownerSlot` of `ownerTeam`.
    bool IsFriendlyDeployable(int room, int slot, uint8_t ownerTeam, int ownerSlot) const;
    bool HasTeams(int room) const;
    // A server text to every human of the room.
    void SendRoomNotice(int room, const std::string& text);
    // The damage multiplier of the slot's shots: armour, DAMAGE upgrades and the room's percentage.
    float DamageScale(int slot) const;
    void RefreshMaxHealth(int slot);
    int ScaledReward(int room, int amount) const;
    void RecordDamageCredit(int victim, int attacker, double now);
    // Kills the victim (killer -1 for none, kFellOutOfLevel for a fall below the kill height):
    // lives, rewards, the drop, the kill event, the win check.
    void KillPlayer(int victim, double now, int killer);
    void AwardKill(int victim, int killer, double now);
    void CheckWin(int room, double now);
    // After `side` lost a member: a running two-sided match with lives to lose that has nobody
    // left on that side goes to the other side, when it has anyone; else the usual win check.
    void CheckWinAfterLeave(int room, uint8_t side, double now);
    void AnnounceWinner(int room, uint8_t team, double now);
    int CountTeamMembers(int room, uint8_t team) const;
    int CountTeamStanding(int room, uint8_t team) const;
    // Sends one message to every human in use in the room (bots receive nothing).
    template <class Message>
    void SendToRoom(int room, const Message& message)
    {
        MessageBuffer<Message> words{};
        const int length = EncodeMessage(message, words);
        if (length <= 0 || room < 0 || room >= kMaxRooms) {
            return;
        }
        for (const ClientSlot& client : slots) {
            if (client.inUse && !client.bot && client.room == room) {
                SendDatagram(client, words.data(), length);
            }
        }
    }
    // A level purchase: one level, or with `repeat` as many as the points pay for.
    void BuyLevel(int slot, uint8_t track, bool repeat);
    // Passive income, bounties and the economy messages, at most once a second.
    void EconomyStep(double now);
    // A bot buys one of its cheapest affordable levels.
    void AutoPurchase(int slot);
    void DropOnDeath(int room, const glm::vec3& position);
    void StepDrops(float dt);
    void StepBurning(double now);

    // ---- Powers and deployables ----
    // The power of a changed power-use count; outside a room nothing.
    void UsePower(int slot);
    void PlantSentry(int slot);
    void PutUpShield(int slot);       // refused silently at the room's shield limit
    void DropHealingField(int slot);  // refused silently at the room's field limit
    // The field with the room's next 16-bit id; nullptr when the room is full or invalid.
    HealingField* SpawnHealingField(int room, int owner, uint8_t team, const glm::vec3& position);
    void StepSentries(float dt);
    void StepShields(float dt);
    void StepHealingFields();
    // A room's states when their interval allows; without a room, every running room's.
    // Whether a room's sentry or shield states are due: at most one message per interval, and
    // again at once when the clock went backwards. Stamps `last` when due.
    bool DeployableStatesDue(double& last) const;
    void SendSentryStates(int room);
    void SendSentryStates();
    void SendShieldStates(int room);
    void SendShieldStates();
    // Damage to a deployable; true when this damage destroyed or broke it.
    bool DestroySentry(int room, uint32_t sentryId, int damage, int attacker);
    bool BreakShield(int room, uint32_t shieldId, int damage, int attacker);
    // The side a new deployable of the slot belongs to: none in a room without sides.
    uint8_t DeployableTeam(int slot) const;
    void DamageShieldsInRadius(int room, uint8_t exemptTeam, const glm::vec3& centre, float radius,
                               float maximumDamage, int attacker);

    // ---- Projectiles and flames ----
    // The point the slot's player aims at along `aim`, traced from the shoulder view.
    glm::vec3 AimTarget(int slot, const glm::vec3& aim);
    void LaunchRocket(int slot);
    void ThrowGrenade(int slot);
    void StepProjectiles(float dt);
    // The explosion of a rocket or grenade; `direct` is the slot it struck, or -1.
    void DetonateProjectile(int room, const Projectile& projectile, int direct);
    void EmitFlame(int slot);
    void StepFlames(float dt, double now);
    void SetAlight(int slot, int attacker, double now);

    // ---- History and snapshots ----
    void RecordHistory();
    void BuildPlayerGrid();
    void GatherNearbyPlayers(int slot, std::vector<int>& out);
    void BuildSnapshot(double now);
    void BroadcastLobbyState(double now);

    // ---- Rooms and lobby ----
    void HandleLobbyRequest(int slot, BitReader& reader);
    int CreateRoom(int slot);
    bool JoinRoom(int slot, uint16_t roomId, const std::string& password);
    void LeaveRoom(int slot);
    void RemoveMember(int hostSlot, int targetSlot);
    void StartMatch(int slot);
    // Without a password the room keeps its own: a host who takes a room over without knowing its
    // password must not open it by changing the map.
    void ChangeRoomSettings(int slot, const RoomSettings& settings, const std::optional<std::string>& password);
    void SwitchSide(int slot, uint8_t side);
    void SetLobbyNotice(int slot, const std::string& text);
    // Whether a room's "created" (else "closed") line is printed: the first few each second are,
    // the rest are counted for the summary.
    bool RoomLineDue(bool created);
    // Once a second: how many room lines were counted instead of printed.
    void PrintRoomLineSummary(double now);
    // `wanted` when no other member of the room bears it (letter case aside), else the lowest
    // free number appended ("GUEST2") with the name cut to keep within 14 characters.
    std::string UniqueName(int room, int slot, const std::string& wanted) const;
    // The slot's standing on entering a room: what its player had when he left this very match,
    // else the room's defaults.
    void EnterStanding(int slot, int room);
    // The running match of the slot's room keeps what the slot's player has there.
    void KeepLeftStanding(int slot, int room);
    PlayerKey KeyOf(int slot) const;
    // Everything in the world that names `slot` as its author stops doing so: the slot's next
    // occupant, or its occupant in another room, must never be credited with it.
    void ForgetAuthor(int slot);
    int FindRoomById(uint16_t id) const;
    ServerMap& LoadRoomMap(int mapIndex);
    int MemberCount(int room) const;
    int SideCount(int room, uint8_t side) const;
    uint8_t SideForNewcomer(int room) const;  // 1 when side 1 has fewer members, else 0
    uint8_t TeamMode(int room) const;
    bool MetalOn(int room) const;
    float MetalRate(int room) const;
    void RefreshHasBots();
    // Bots hold at most half of the server's slots between them, so that people always find the
    // other half; a room's bots are bounded by its member limit, and the bots added from one
    // network address (127.0.0.1 aside), in whatever rooms, share one room's worth: each counts
    // against the address that added it until it goes.
    int BotSlotLimit() const;
    int CountBots() const;
    int CountBotsAddedFrom(uint32_t ip) const;
    void AddBot(int slot, bool sideOne);
    // The bot in `botSlot` when it is one of the host's room, else that room's last bot.
    void RemoveBot(int slot, int botSlot);

    // ---- Roles ----
    static std::vector<RankedAccount> LoadModerators(const std::string& path);
    uint8_t RankOf(const std::string& account) const;

    // ---- Chat, slash commands and moderation ----
    void HandleChat(int slot, BitReader& reader, double now);
    void HandleCommand(int slot, BitReader& reader, double now);
    // The chat allowance, spent by chat lines, commands and mute answers alike: true takes one
    // token; false drops the line, counted for the summary.
    bool TakeChatToken(int slot, double now);
    // The slot of the player in `room` whom `query` names: the first whole name, else the only
    // name that begins with it; -1 when none or several (then `ambiguous` is set).
    int FindPlayerByName(int room, const std::string& query, bool* ambiguous = nullptr) const;
    void GiveCoins(int slot, const std::vector<std::string>& args);
    // Sends the kick notice three times and frees the slot.
    void KickClient(int slot, const std::string& reason);
    // A server text to one human.
    void SendServerText(int slot, const std::string& text);

    // ---- Identity through the account service ----
    // Stores the ticket and, with the account service on, redeems it for the player's account,
    // role and owned skins and accessories.
    void VerifyIdentity(int slot, const std::string& ticket);
    // The accepted accessories from the requested ones, ownership enforced when the account
    // service is on.
    void SanitizeSlotAccessories(int slot);

    // ---- Combat rig and posed volumes ----
    static bool LoadCombatRig(CombatRig& rig, const tune::Tuning& tuning);
    static void BindAnimator(CombatPose& pose, const CombatRig* rig, const tune::Tuning* tuning);
    static void ResetAnimator(CombatPose& pose);
    static void AdvanceAnimation(CombatPose& pose, const PlayerState& state, float dt);
    static PosedVolumeHit RaycastPosedVolumes(const PosedSet& set, const glm::vec3& origin,
                                              const glm::vec3& direction, float maxDistance);

    // ---- Shot resolution ----
    // Job 4: one shooter's pellets at the rewind tick into its record; changes nothing else.
    void TraceShot(int shooter, ShotTrace& record);
    // On the tick thread, in shooter order: damage, kills, hit events and the shot event.
    void ResolveShot(const ShotTrace& record);
    std::vector<ShotTrace> shotRecords;  // one per shooter-list entry, rebuilt every tick

    // ---- Sending ----
    // Sends one message to an address from our `localIp` (0: as the route picks), counting its
    // bytes; false when it was not sent.
    template <class Message>
    bool SendMessage(const Address& to, uint32_t localIp, const Message& message)
    {
        MessageBuffer<Message> words{};
        const int length = EncodeMessage(message, words);
        return length > 0 && SendDatagram(to, localIp, words.data(), length);
    }
    bool SendDatagram(const Address& to, uint32_t localIp, const void* bytes, int length);
    // To a client, from the address of ours it sends to.
    template <class Message>
    bool SendMessage(const ClientSlot& client, const Message& message)
    {
        return SendMessage(client.address, client.localIp, message);
    }
    bool SendDatagram(const ClientSlot& client, const void* bytes, int length)
    {
        return SendDatagram(client.address, client.localIp, bytes, length);
    }
    // The economy message to one human client: its metal figures and the bounties of its room.
    void SendEconomy(int slot);

    // ---- State, in this order ----
    tune::Tuning tuning{};
    std::array<ServerMap, kMaxMaps> maps;
    double lastEconomyStep = 0.0;
    uint8_t hasBots = 0;
    CombatRig combatRig;
    double now = 0.0;  // the current server time, written first by every Update
    std::vector<RankedAccount> moderators;
    AccessoryCatalogue accessoryCatalogue;
    SkinCatalogue skinCatalogue;
    std::vector<std::string> armourNames;  // lower case, one per armour row
    uint32_t dropSequence = 0x9E3779B9u;
    UdpSocket socket;
    // How long the intake's work has taken, and when the wait between ticks ends, is read on this
    // clock: Clock() unless a test charges the work itself. The server's time stays `now`.
    std::function<double()> workClock = &Server::Clock;
    uint64_t datagramsRead = 0;  // taken off the socket since the start, thrown-away ones too
    // The closed pass's answers, sent from `answersFirst` round, `answersSent` of them so far.
    std::span<const StrangerConnect> answersDue;
    size_t answersFirst = 0;
    size_t answersSent = 0;
    StrangerIntake strangers;
    // Datagrams read between two passes, handled by the next one in arrival order.
    struct QueuedDatagram {
        Address from;
        uint32_t localIp = 0;
        int length = 0;
        std::array<uint32_t, kDatagramWords> words{};
    };
    std::vector<QueuedDatagram> receiveQueue;  // players' datagrams
    size_t receiveQueued = 0;
    // The socket is read up to the next look at the clock in one system call, into these.
    std::vector<std::array<uint32_t, kDatagramWords>> readAheadWords;
    std::vector<void*> readAheadBuffers;
    std::array<UdpSocket::Received, kDatagramsPerClockLook> readAhead{};
    std::unique_ptr<WorkerPool> workers;
    // Job lists, rebuilt every tick.
    std::vector<int> activeSlots;
    std::vector<std::array<uint32_t, 2>> counterPairs;  // shots fired, power uses before movement
    std::vector<int> shooters;
    std::vector<ClientSlot> slots;
    std::vector<std::vector<BotTarget>> botTargets;  // per slot, rebuilt by its bot job
    std::array<Room, kMaxRooms> rooms;
    std::array<RoomRoaming, kMaxRooms> roomRoaming;
    std::array<IdList<DeathDrop>, kMaxRooms> roomDrops;
    std::array<IdList<Sentry>, kMaxRooms> roomSentries;
    std::array<IdList<Shield>, kMaxRooms> roomShields;
    std::array<std::vector<HealingField>, kMaxRooms> roomHealingFields;
    std::array<IdList<Projectile>, kMaxRooms> roomProjectiles;
    std::array<std::vector<FlameParticle>, kMaxRooms> roomFlames;
    std::array<uint32_t, kMaxRooms> nextHealingFieldId = FilledIds();
    std::array<double, kMaxRooms> lastSentryStates = FilledTimes();
    std::array<double, kMaxRooms> lastShieldStates = FilledTimes();
    static constexpr std::array<uint32_t, kMaxRooms> FilledIds()
    {
        std::array<uint32_t, kMaxRooms> ids{};
        ids.fill(1u);
        return ids;
    }
    static constexpr std::array<double, kMaxRooms> FilledTimes()
    {
        std::array<double, kMaxRooms> times{};
        times.fill(-1.0);
        return times;
    }
    uint16_t nextRoomId = 1;
    std::string lobbyNotice;
    std::array<HistoryEntry, kHistoryLength> history;
    uint32_t tick = 0;
    // Area-of-interest grid over x and z.
    std::vector<int32_t> gridCells;
    std::vector<int32_t> gridNext;
    int32_t gridCellsPerSide = 0;
    float gridCellSize = 0.0f;
    float gridOrigin = -1024.0f;
    // Reused by the snapshot pass.
    std::vector<int> nearbyPlayers;
    std::vector<std::pair<float, int>> nearbySorted;
    double lastLobbyBroadcast = -1.0;
    // Counts for the intake summary line, cleared when it is printed.
    struct IntakeCounts {
        double windowStart = -1.0;
        uint64_t refusedFull = 0;
        uint64_t handshakeReplies = 0;  // Accepts that took no slot yet
        int32_t connectedLines = 0;
        uint64_t connectedUnprinted = 0;
        int32_t disconnectedLines = 0;
        uint64_t disconnectedUnprinted = 0;
        uint64_t chatDropped = 0;
        int32_t lastChatDropper = -1;
        std::string lastChatDropperName;
    } intakeCounts;
    // Counts for the room lines' summary, cleared when it is printed.
    struct RoomLineCounts {
        double windowStart = -1.0;
        int32_t createdLines = 0;
        uint64_t createdUnprinted = 0;
        int32_t closedLines = 0;
        uint64_t closedUnprinted = 0;
    } roomLineCounts;
    std::atomic<bool> running{false};
    // Statistics of the current reporting window.
    double statsWindowStart = 0.0;
    uint64_t statsBytesSent = 0;
    uint64_t statsDatagramsSent = 0;
    double statsSimulateSeconds = 0.0;
    double statsSendSeconds = 0.0;
    int32_t statsTicks = 0;
};

// Runs the dedicated server until `seconds` have passed (when above 0), SIGINT or SIGTERM, and
// returns the process exit code: 1 when start-up fails, else 0.
int RunDedicatedServer(const tune::Tuning& tuning, double seconds);

// The in-process server of a hosting client, on a thread of its own.
struct ServerHost {
    std::unique_ptr<Server> server;
    std::thread thread;
    uint16_t port = 0;  // the bound port while it runs
};

namespace LocalServer {
// True when the server runs (also when it already ran); false when it could not start.
bool Start(ServerHost& host, const tune::Tuning& tuning);
// Stops and joins the server thread; nothing when none runs.
void Stop(ServerHost& host);
}  // namespace LocalServer

}  // namespace net
