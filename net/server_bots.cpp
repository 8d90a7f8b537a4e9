// Server-side bots: adding and removing them in a room's lobby, what each one perceives and
// thinks every tick, the routes they ask for, where they roam, and the levels they buy.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/deterministic_math.h"
#include "game/progression.h"
#include "net/lobby_messages.h"
#include "net/server.h"

namespace net {
namespace {

// Yaw and pitch are stored in degrees, and this converts them to radians for DetSin and DetCos.
constexpr float kDegreesToRadians = 0.017453292f;
// The aim point is raised by this fraction of the target's height above his feet. For example, a
// height of 1.8 puts the aim point 1.44 above the feet.
constexpr float kAimHeightFactor = 0.8f;
// A target with an active power counts as hidden once he is farther than this from the bot's eye.
// Within this range he can still be seen if the sweep is clear.
constexpr float kInvisibleSightRange = 6.0f;
// This is the dot-product threshold for counting a target as aiming at the bot. It is about a 15
// degree cone around his view direction.
constexpr float kFacingDot = 0.965f;
// After a route request finds no path, the bot waits this many seconds before asking again.
constexpr double kRouteRetry = 1.0;
// PickRoamTarget scores this many hashed candidate nodes in each pass.
constexpr int kRoamCandidates = 48;
// Horizontal distances are compared squared, so these radii are stored as squares and no square
// root is needed.
constexpr float kRoamMinimumSquared = 144.0f;   // 12 m
constexpr float kReserveSquared = 196.0f;       // 14 m
constexpr double kReserveSeconds = 25.0;
constexpr float kVisitedSquared = 49.0f;        // 7 m
constexpr float kVisitedHeight = 3.0f;
// The time since a visit is capped at this in the roam score. Nodes unvisited for 60 s or more all
// score the same on that term.
constexpr double kVisitedMemory = 60.0;
// AutoPurchase skips any track already at or above this level.
constexpr uint8_t kTopLevel = 20;

constexpr const char* kBotSurnames[16] = {
    "Vasquez", "Okafor",  "Lindqvist", "Moreau",  "Tanaka",  "Kowalski", "Adeyemi", "Novak",
    "Castellano", "Brennan", "Haddad", "Sorensen", "Ivanova", "Mbeki",   "Fischer", "Delacroix-Brandt",
};

// The 32-bit hash of a bot's loadout and purchases.
uint32_t BotHash(uint32_t x)
{
    // Each xor with a right shift followed by a multiply spreads high bits into low ones, so the
    // low bits later taken with % still vary. AddBot chains calls to draw several values from one
    // seed.
    x = (x ^ (x >> 15)) * 739982445u;
    x = (x ^ (x >> 12)) * 0x297A2D39u;
    return x ^ (x >> 15);
}

bool IsAlive(const PlayerState& state)
{
    // A player counts as alive only when he is not waiting to respawn and also has positive
    // health.
    return state.respawnTicks == 0 && state.health > 0;
}

float HorizontalSquared(const NavNode& node, float x, float z)
{
    // Height is ignored here, so nodes on floors above or below can fall inside a radius.
    // MarkVisitedNodes adds its own height test.
    const float dx = node.x - x;
    const float dz = node.z - z;
    return dx * dx + dz * dz;
}

glm::vec3 ViewDirection(const PlayerState& state)
{
    // The result is a unit vector. Yaw 0 and pitch 0 give (0, 0, -1), facing down negative z, and
    // a positive pitch raises y.
    const float yaw = state.yaw * kDegreesToRadians;
    const float pitch = state.pitch * kDegreesToRadians;
    const float flat = DetCos(pitch);
    return glm::vec3(-DetSin(yaw) * flat, DetSin(pitch), -DetCos(yaw) * flat);
}

// The room's per-node lists follow its map's graph; a new size starts them afresh.
bool FitRoaming(RoomRoaming& roaming, size_t nodeCount)
{
    // Both lists are reset together and zeroed, so every node reads as visited and reserved at
    // time 0, and the cursor restarts. The return value is ignored by both callers here.
    if (roaming.lastVisited.size() != nodeCount || roaming.reservedUntil.size() != nodeCount) {
        roaming.lastVisited.assign(nodeCount, 0.0);
        roaming.reservedUntil.assign(nodeCount, 0.0);
        roaming.cursor = 0;
        return false;
    }
    return true;
}

// The room the slot hosts, or -1.
int HostedRoom(const Server& server, int slot)
{
    // Bounds and in-use checks come before indexing. A room index is returned only if the slot is
    // that room's host, so non-hosts can neither add nor remove bots.
    if (slot < 0 || static_cast<size_t>(slot) >= server.slots.size() || !server.slots[static_cast<size_t>(slot)].inUse) {
        return -1;
    }
    const int index = server.slots[static_cast<size_t>(slot)].room;
    if (index < 0 || index >= kMaxRooms) {
        return -1;
    }
    const Room& room = server.rooms[static_cast<size_t>(index)];
    return room.inUse && room.host == slot ? index : -1;
}

}  // namespace

int Server::BotSlotLimit() const
{
    // Bots may fill at most half the slots, rounded down. For example, 33 slots allow 16 bots.
    return static_cast<int>(slots.size()) / 2;
}

int Server::CountBots() const
{
    int count = 0;
    for (const ClientSlot& client : slots) {
        count += client.inUse && client.bot ? 1 : 0;
    }
    return count;
}

int Server::CountBotsAddedFrom(uint32_t ip) const
{
    int count = 0;
    for (const ClientSlot& client : slots) {
        count += client.inUse && client.bot && client.botAddedFrom == ip ? 1 : 0;
    }
    return count;
}

void Server::AddBot(int slot, bool sideOne)
{
    // Each refusal below sets a notice for the host and returns before any slot is touched. A
    // non-host gets no notice at all.
    const int index = HostedRoom(*this, slot);
    if (index < 0) {
        return;
    }
    const Room& room = rooms[static_cast<size_t>(index)];
    if (room.started) {
        SetLobbyNotice(slot, "cannot add bots once the match has started");
        return;
    }
    if (MemberCount(index) >= kMaxRoomMembers) {
        SetLobbyNotice(slot, "the room is full");
        return;
    }
    // The bots added from one address share one room's worth, so that the bots one player could take
    // by opening more rooms, or by handing a room on and opening another, are left for other hosts.
    const uint32_t from = slots[static_cast<size_t>(slot)].address.ip;
    // The loopback address is exempt. Any other address may own at most kMaxRoomMembers - 1 bots
    // across all rooms, which is one room's worth less its host.
    if (from != LoopbackAddress(0).ip && CountBotsAddedFrom(from) >= kMaxRoomMembers - 1) {
        SetLobbyNotice(slot, "your network address has its share of the server's bots");
        return;
    }
    if (CountBots() >= BotSlotLimit()) {
        SetLobbyNotice(slot, "the server keeps its other slots for players");
        return;
    }
    int free = -1;
    // The lowest-indexed free slot is taken.
    for (size_t i = 0; i < slots.size() && free < 0; ++i) {
        if (!slots[i].inUse) {
            free = static_cast<int>(i);
        }
    }
    if (free < 0) {
        SetLobbyNotice(slot, "the server is full");
        return;
    }

    ClientSlot& bot = slots[static_cast<size_t>(free)];
    // Resetting the whole slot clears anything left by its previous occupant before the bot fields
    // are set.
    bot = ClientSlot{};
    bot.inUse = 1;
    bot.bot = 1;
    bot.botAddedFrom = from;
    bot.room = index;
    // In game mode 1 a bot takes no side. Otherwise sideOne chooses side 1, logged as blue, over
    // side 0, logged as red.
    bot.chosenTeam = room.settings.gameMode == 1 ? kSideNone : (sideOne ? 1 : 0);
    // A skill setting above 2 falls back to 1.
    bot.botSkill = room.settings.botSkill <= 2 ? room.settings.botSkill : 1;
    // The seed mixes the tick with the slot index, so two bots added in the same tick still get
    // different seeds. The brain is given the same seed.
    bot.botSeed = tick * 40503u - static_cast<uint32_t>(free) * 1640531535u + 0x9E3779B9u;
    bot.brain.seed = bot.botSeed;

    const uint32_t h1 = BotHash(bot.botSeed);
    const uint32_t h2 = BotHash(h1);
    const uint32_t h3 = BotHash(h2);
    const uint32_t h4 = BotHash(h3);
    // Each weapon is h % 9 + 1, in the range 1..9. A secondary that equals the primary moves to
    // the next weapon and wraps, so a primary of 9 gives a secondary of 1.
    bot.primaryWeapon = static_cast<uint8_t>(h1 % 9 + 1);
    bot.secondaryWeapon = static_cast<uint8_t>(h2 % 9 + 1);
    if (bot.secondaryWeapon == bot.primaryWeapon) {
        bot.secondaryWeapon = static_cast<uint8_t>(bot.primaryWeapon % 9 + 1);
    }
    // Armour and power each fall in the range 0..4.
    bot.armour = static_cast<uint8_t>(h3 % 5);
    bot.power = static_cast<uint8_t>(h4 % 5);

    // A separate mix of the seed picks one of the 16 surnames. The name is cut to the maximum
    // length before UniqueName gets it.
    uint32_t g = (bot.botSeed ^ (bot.botSeed >> 16)) * 2146121005u;
    g ^= g >> 15;
    bot.name = UniqueName(index, free, std::string(kBotSurnames[g % 16]).substr(0, kMaxPlayerNameLength));

    // Setting this flag marks that the server has at least one bot. RemoveBot recomputes it
    // through RefreshHasBots.
    hasBots = 1;
    const char* side = bot.chosenTeam == 0 ? "red" : (bot.chosenTeam == 1 ? "blue" : "no side");
    std::printf("[server] bot '%s' added to room %u on %s\n", bot.name.c_str(), static_cast<unsigned>(room.id), side);
}

void Server::RemoveBot(int slot, int botSlot)
{
    const int index = HostedRoom(*this, slot);
    // Removal is refused silently for non-hosts and once the match has started.
    if (index < 0 || rooms[static_cast<size_t>(index)].started) {
        return;
    }
    const auto isRoomBot = [&](int i) {
        const ClientSlot& other = slots[static_cast<size_t>(i)];
        return other.inUse && other.bot && other.room == index;
    };
    int target = -1;
    // A valid botSlot that holds a bot of this room is removed. Otherwise the scan runs downward
    // and removes the highest-indexed bot of the room.
    if (botSlot >= 0 && static_cast<size_t>(botSlot) < slots.size() && isRoomBot(botSlot)) {
        target = botSlot;
    } else {
        for (int i = static_cast<int>(slots.size()) - 1; i >= 0 && target < 0; --i) {
            target = isRoomBot(i) ? i : -1;
        }
    }
    if (target < 0) {
        return;
    }
    // Resetting the slot to its default state is what frees it.
    slots[static_cast<size_t>(target)] = ClientSlot{};
    RefreshHasBots();
}

void Server::RunBotJob(int slot)
{
    ClientSlot& bot = slots[static_cast<size_t>(slot)];
    const int room = bot.room;
    if (!bot.inUse || !bot.bot || room < 0 || room >= kMaxRooms) {
        return;
    }
    const ServerMap& map = MapOfRoom(room);
    std::vector<BotTarget>& targets = botTargets[static_cast<size_t>(slot)];
    // The per-slot list is reused and cleared every tick. It is filled in slot order up to
    // kMaxBotTargets, so lower slots win when it fills.
    targets.clear();
    const glm::vec3 eye = Bot::EyePoint(bot.state);
    for (size_t i = 0; i < slots.size() && targets.size() < static_cast<size_t>(kMaxBotTargets); ++i) {
        const ClientSlot& other = slots[i];
        if (static_cast<int>(i) == slot || !other.inUse || other.room != room || !IsAlive(other.state) ||
            SameTeam(slot, static_cast<int>(i))) {
            continue;
        }
        BotTarget target;
        target.id = static_cast<int32_t>(i);
        target.feet = other.state.position;
        target.aimPoint = target.feet + glm::vec3(0.0f, kAimHeightFactor * other.state.height, 0.0f);
        const glm::vec3 toAim = target.aimPoint - eye;
        // The distance is measured from the bot's eye to the aim point, not to the feet.
        target.distance = std::sqrt(toAim.x * toAim.x + toAim.y * toAim.y + toAim.z * toAim.z);
        target.health = static_cast<float>(other.state.health);
        const bool hidden = other.state.powerActive > 0 && target.distance > kInvisibleSightRange;
        // A target is visible only if he is not hidden and a zero-radius sweep from the eye to his
        // aim point hits nothing.
        target.visible = !hidden && !map.world.SweepSphere(eye, target.aimPoint, 0.0f).hit ? 1 : 0;
        // aimingAtMe is only computed for visible targets more than 0.5 away, which also keeps the
        // division below away from zero. Other targets keep the BotTarget default.
        if (target.visible && target.distance > 0.5f) {
            const glm::vec3 view = ViewDirection(other.state);
            // toBot is the unit direction from the target's aim point back to the bot's eye. It is
            // compared with the target's own view direction.
            const glm::vec3 toBot = -toAim / target.distance;
            target.aimingAtMe = view.x * toBot.x + view.y * toBot.y + view.z * toBot.z > kFacingDot ? 1 : 0;
        }
        targets.push_back(target);
    }

    BotContext context;
    context.world = &map.world;
    context.graph = &map.nav;
    context.tuning = &tuning;
    // The context points into this tick's target vector and map. Those pointers are only good
    // during Think, because the next run clears the vector.
    context.targets = targets.data();
    context.targetCount = static_cast<int32_t>(targets.size());
    context.now = now;
    // The tick rate is clamped to at least 1 to avoid dividing by zero. For example, a rate of 60
    // gives dt = 1/60 s.
    context.dt = 1.0f / static_cast<float>(std::max(tuning.loop.tickRate, 1));
    context.primaryWeapon = bot.primaryWeapon;
    context.secondaryWeapon = bot.secondaryWeapon;
    context.power = bot.power;
    context.skill = bot.botSkill;

    InputCommand command;
    Bot::Think(command, bot.brain, bot.state, context);
    // Its own command of this tick: nothing to rewind, nothing to pace.
    command.tick = tick;
    command.claimedViewTick = tick;
    // The queue is replaced by this single command every tick, so a bot never builds up a backlog.
    bot.inputQueue[0] = command;
    bot.queueHead = 0;
    bot.queueCount = 1;
    bot.latestInputTick = tick;
}

void Server::ServeBotRoutes()
{
    for (const int slot : activeSlots) {
        ClientSlot& bot = slots[static_cast<size_t>(slot)];
        BotBrain& brain = bot.brain;
        if (!bot.inUse || !bot.bot || !brain.pathRequestPending) {
            continue;
        }
        // The flag is cleared first, so each request is served exactly once whether or not a path
        // is found.
        brain.pathRequestPending = 0;
        NavGraph& graph = MapOfRoom(bot.room).nav;
        // A negative goal node means the bot wants to roam. The server then chooses the
        // destination, seeded by tick + seed so the pick varies per tick and per bot.
        const bool roaming = brain.requestGoalNode < 0;
        const int destination =
            roaming ? PickRoamTarget(bot.room, brain.requestStartNode, tick + bot.brain.seed) : brain.requestGoalNode;
        int length = 0;
        if (destination >= 0) {
            // A chase leads toward its target even when he is too far to search all the way to.
            length = graph.FindPath(brain.requestStartNode, destination, brain.path.data(), kBotPathCapacity, !roaming);
        }
        brain.pathLength = length;
        brain.pathIndex = 0;
        // pathGoal is -1 whenever no path was found.
        brain.pathGoal = length > 0 ? destination : -1;
        if (length > 0) {
            if (roaming) {
                // The area around the roam destination is reserved so other roaming bots prefer
                // elsewhere for the next 25 s.
                ReserveRoamArea(bot.room, destination);
            }
        } else {
            // On failure the bot may not ask again for kRouteRetry seconds, and its repath time is
            // set to now.
            brain.nextPathRequestTime = now + kRouteRetry;
            brain.repathTime = now;
        }
    }
}

int Server::PickRoamTarget(int room, int from, uint32_t seed)
{
    if (room < 0 || room >= kMaxRooms) {
        return -1;
    }
    const NavGraph& graph = MapOfRoom(room).nav;
    // An empty graph or an out-of-range start node yields -1.
    if (graph.nodes.empty() || from < 0 || static_cast<size_t>(from) >= graph.nodes.size()) {
        return -1;
    }
    RoomRoaming& roaming = roomRoaming[static_cast<size_t>(room)];
    // The per-node lists must match the graph before they are indexed below.
    FitRoaming(roaming, graph.nodes.size());
    const NavNode& start = graph.nodes[static_cast<size_t>(from)];
    const auto pick = [&](bool avoidReserved) {
        int best = -1;
        double bestScore = 0.0;
        for (uint32_t i = 0; i < static_cast<uint32_t>(kRoamCandidates); ++i) {
            const int candidate = PickHashed(graph, i * 7919u - seed * 1640531535u);
            // A candidate is skipped if it is invalid, if it is the start node, or, in the first
            // pass, if it is still reserved.
            if (candidate < 0 || candidate == from ||
                (avoidReserved && roaming.reservedUntil[static_cast<size_t>(candidate)] > now)) {
                continue;
            }
            const float squared = HorizontalSquared(graph.nodes[static_cast<size_t>(candidate)], start.x, start.z);
            // Nodes closer than 12 m horizontally are skipped, so each roam covers some distance.
            if (squared < kRoamMinimumSquared) {
                continue;
            }
            const double sinceVisit =
                std::min(now - roaming.lastVisited[static_cast<size_t>(candidate)], kVisitedMemory);
            // Staleness dominates and distance only breaks close calls. A node unvisited for 60 s
            // at 20 m scores 120 - 7 = 113, while one visited 10 s ago at 12 m scores 20 - 4.2 =
            // 15.8.
            const double score = 2.0 * sinceVisit - 0.35 * static_cast<double>(std::sqrt(squared));
            // The first valid candidate is always taken. Later ones replace it only with a
            // strictly higher score, so ties keep the earlier one.
            if (best < 0 || score > bestScore) {
                best = candidate;
                bestScore = score;
            }
        }
        return best;
    };
    // Reserved areas are avoided while any candidate is free. When many bots share a small map
    // every candidate can be reserved, and a bot waiting for the reservations to run out would
    // stand idle for most of their 25 s, so then a reserved one is taken.
    const int free = pick(true);
    // The result is -1 only if no candidate qualifies even with reservations ignored.
    return free >= 0 ? free : pick(false);
}

void Server::ReserveRoamArea(int room, int node)
{
    if (room < 0 || room >= kMaxRooms || node < 0) {
        return;
    }
    const NavGraph& graph = MapOfRoom(room).nav;
    RoomRoaming& roaming = roomRoaming[static_cast<size_t>(room)];
    // The lists are not resized here. If they do not match the graph, nothing is reserved.
    if (graph.nodes.empty() || roaming.reservedUntil.size() != graph.nodes.size() ||
        static_cast<size_t>(node) >= graph.nodes.size()) {
        return;
    }
    const NavNode& centre = graph.nodes[static_cast<size_t>(node)];
    // Every node within 14 m horizontally of the destination, itself included, is reserved for 25
    // s from now. Reserving again extends the time.
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        if (HorizontalSquared(graph.nodes[i], centre.x, centre.z) < kReserveSquared) {
            roaming.reservedUntil[i] = now + kReserveSeconds;
        }
    }
}

void Server::MarkVisitedNodes(int room)
{
    // The empty-slots guard also prevents a modulo by zero below.
    if (room < 0 || room >= kMaxRooms || slots.empty()) {
        return;
    }
    const NavGraph& graph = MapOfRoom(room).nav;
    RoomRoaming& roaming = roomRoaming[static_cast<size_t>(room)];
    FitRoaming(roaming, graph.nodes.size());
    // Each call checks two slots and advances the cursor round-robin over all slots, including
    // those in other rooms. A slot is therefore revisited about every slots/2 calls.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t slot = roaming.cursor % slots.size();
        roaming.cursor = static_cast<uint32_t>((slot + 1) % slots.size());
        const ClientSlot& player = slots[slot];
        if (!player.inUse || player.room != room || !IsAlive(player.state)) {
            continue;
        }
        const glm::vec3& at = player.state.position;
        for (size_t i = 0; i < graph.nodes.size(); ++i) {
            const NavNode& node = graph.nodes[i];
            // A node is marked only if it is within 7 m horizontally and less than 3 m vertically,
            // so floors above and below stay unmarked.
            if (HorizontalSquared(node, at.x, at.z) < kVisitedSquared && std::fabs(node.y - at.y) < kVisitedHeight) {
                roaming.lastVisited[i] = now;
            }
        }
    }
}

void Server::AutoPurchase(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return;
    }
    const ClientSlot& bot = slots[static_cast<size_t>(slot)];
    // Bots buy only in rooms where MetalOn holds.
    if (!bot.inUse || !bot.bot || !MetalOn(bot.room)) {
        return;
    }
    uint8_t candidates[kUpgradeTrackCount] = {};
    int count = 0;
    int lowest = 0;
    // Only the cheapest affordable tracks are kept, and a strictly cheaper cost restarts the list.
    // With 4 points and costs 3, 5, 3, tracks 0 and 2 remain.
    for (uint8_t track = 0; track < kUpgradeTrackCount; ++track) {
        const uint8_t level = bot.state.upgradeLevels[track];
        const int cost = StatUpgradeCost(level);
        if (level >= kTopLevel || static_cast<uint32_t>(cost) > bot.points) {
            continue;
        }
        if (count == 0 || cost < lowest) {
            count = 0;
            lowest = cost;
        }
        if (cost == lowest) {
            candidates[count++] = track;
        }
    }
    if (count == 0) {
        return;
    }
    // One level is bought per call. The track is picked among tied candidates by a hash of the
    // tick plus the bot's seed.
    const uint32_t h = BotHash(tick + bot.botSeed);
    BuyLevel(slot, candidates[h % static_cast<uint32_t>(count)], false);
}

}  // namespace net
