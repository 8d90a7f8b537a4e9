// Shields on the server: putting one up, damage from shots, sentries, flames and explosions, their
// ageing, and the room's shield states.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

// Converts the player's yaw, which is kept in degrees, into radians for std::sin and std::cos.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kShieldProbeRadius = 0.3f;
constexpr float kShieldProbeHeight = 0.6f;
// The floor search uses a thinner sphere than the forward probe and looks up to 2.5 below the
// stand point.
constexpr float kShieldFloorProbeRadius = 0.1f;
constexpr float kShieldFloorSearch = 2.5f;
// Kind used for the hit events that explosions on shields send back to their attacker.
constexpr uint8_t kDeployableHitKind = 1;

// Shields live only in rooms that are in use and started; StepShields empties the list of any
// other room.
bool RoomRunning(const Room& room)
{
    return room.inUse && room.started;
}

}  // namespace

// Unlike a sentry, a shield is never refused for lack of floor: it then stands at the player's own
// foot height. The only limit is the per-room count.
void Server::PutUpShield(int slot)
{
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    IdList<Shield>& shields = roomShields[static_cast<size_t>(room)];
    if (static_cast<int>(shields.items.size()) >= kMaxShieldsPerRoom) {
        return;
    }
    const PlayerState& state = client.state;
    const CollisionWorld& world = MapOfRoom(room).world;
    const float yaw = state.yaw * kDegreesToRadians;
    const float reach = tuning.shield.placementDistance;
    const glm::vec3 from = state.position + glm::vec3(0.0f, kShieldProbeHeight, 0.0f);
    const glm::vec3 wanted(state.position.x - reach * std::sin(yaw), from.y, state.position.z - reach * std::cos(yaw));
    const SweepHit ahead = world.SweepSphere(from, wanted, kShieldProbeRadius);
    const glm::vec3 stand = ahead.hit ? ahead.point : wanted;
    const SweepHit down =
        world.SweepSphere(stand, stand - glm::vec3(0.0f, kShieldFloorSearch, 0.0f), kShieldFloorProbeRadius);
    // The floor lies one floor-probe radius below the point where the downward sweep stopped.
    const float floor = down.hit ? down.point.y - kShieldFloorProbeRadius : state.position.y;
    const Shield& shield = SpawnShield(shields, static_cast<uint32_t>(slot), DeployableTeam(slot),
                                       glm::vec3(stand.x, floor, stand.z), state.yaw, tuning.shield);
    // An id of 0 means the spawn was refused; the just-spawned entry at the back of the list is
    // removed.
    if (shield.id == 0) {
        shields.items.pop_back();
        return;
    }
    std::printf("[server] room %u: player %d put up shield %u facing %.0f deg\n",
                static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot, shield.id,
                static_cast<double>(state.yaw));
    SendShieldStates(room);
}

// Returns true only on the call that breaks the shield. A negative attacker skips the friend
// check.
bool Server::BreakShield(int room, uint32_t shieldId, int damage, int attacker)
{
    if (room < 0 || room >= kMaxRooms) {
        return false;
    }
    Shield* shield = FindById(roomShields[static_cast<size_t>(room)], shieldId);
    if (shield == nullptr || shield->hitPoints == 0) {
        return false;
    }
    // Its owner and, in a room with sides, its side never hurt it, whatever the friendly-fire setting.
    if (attacker >= 0 && IsFriendlyDeployable(room, attacker, shield->team, CreditedOwner(*shield))) {
        return false;
    }
    const int amount = std::clamp(damage, 0, kMaxHitAmount);
    if (amount >= shield->hitPoints) {
        shield->hitPoints = 0;
        std::printf("[server] shield %u broken by player %d\n", shield->id, attacker);
        return true;
    }
    shield->hitPoints = static_cast<uint16_t>(shield->hitPoints - amount);
    return false;
}

// Damage falls off linearly from the centre. For example, a maximum of 40 over a radius of 4 at
// distance 1 gives 30; at distance 4 it gives 0 and the shield is skipped. A NaN or non-positive
// radius or damage does nothing.
void Server::DamageShieldsInRadius(int room, uint8_t exemptTeam, const glm::vec3& centre, float radius,
                                   float maximumDamage, int attacker)
{
    if (room < 0 || room >= kMaxRooms || !(radius > 0.0f) || !(maximumDamage > 0.0f)) {
        return;
    }
    const bool teams = HasTeams(room);
    bool anyHit = false;
    IdList<Shield>& shields = roomShields[static_cast<size_t>(room)];
    for (size_t i = 0; i < shields.items.size(); ++i) {
        const Shield& shield = shields.items[i];
        // Without sides the exempt team protects nobody but the attacker's own shields.
        const bool exempt = (teams && exemptTeam != kSideNone && shield.team == exemptTeam) ||
                            (attacker >= 0 && CreditedOwner(shield) == attacker);
        if (shield.hitPoints == 0 || exempt) {
            continue;
        }
        const glm::vec3 nearest = ClosestPointOnShield(shield, tuning.shield, centre);
        const float distance = glm::length(nearest - centre);
        // The negated test also skips a NaN distance.
        if (!(distance <= radius)) {
            continue;
        }
        const double scaled =
            std::trunc(static_cast<double>(maximumDamage) - static_cast<double>(distance) * maximumDamage / radius + 0.5);
        const int damage = static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(kMaxHitAmount)));
        if (damage <= 0) {
            continue;
        }
        const uint32_t id = shield.id;
        const bool broken = BreakShield(room, id, damage, attacker);
        // anyHit is set for every shield that reaches this point, even when BreakShield refuses
        // the damage.
        anyHit = true;
        // The event names the attacker as its victim and is sent only when the attacker holds a
        // slot.
        if (attacker >= 0 && static_cast<size_t>(attacker) < slots.size()) {
            HitEventMessage hit;
            hit.attacker = attacker;
            hit.victim = static_cast<uint8_t>(attacker);
            hit.kind = kDeployableHitKind;
            hit.amount = damage;
            hit.lethal = broken;
            hit.position = nearest;
            SendToRoom(room, hit);
        }
    }
    // The room gets one state message after the loop, not one per shield.
    if (anyHit) {
        SendShieldStates(room);
    }
}

void Server::StepShields(float dt)
{
    for (int room = 0; room < kMaxRooms; ++room) {
        IdList<Shield>& shields = roomShields[static_cast<size_t>(room)];
        if (!RoomRunning(rooms[static_cast<size_t>(room)])) {
            shields.items.clear();
            continue;
        }
        for (size_t i = 0; i < shields.items.size();) {
            Shield& shield = shields.items[i];
            shield.age += dt;
            // Broken shields are removed on this step; BreakShield only sets their hit points to
            // zero.
            if (shield.hitPoints == 0 || shield.age >= tuning.shield.lifetime) {
                std::printf("[server] shield %u is gone (%s)\n", shield.id,
                            shield.hitPoints == 0 ? "broken" : "expired");
                RemoveById(shields, shield.id);
                continue;
            }
            ++i;
        }
    }
}

// A negative last value means nothing has been sent yet. A clock that reads earlier than last also
// lets a message through. Otherwise messages go out at most once per interval. For example, with
// an interval of 0.1 and last at 5.0, a time of 5.05 returns false, and 5.2 returns true and
// stores 5.2.
bool Server::DeployableStatesDue(double& last) const
{
    if (last >= 0.0 && now >= last && now - last < kDeployableStatesInterval) {
        return false;
    }
    last = now;
    return true;
}

void Server::SendShieldStates(int room)
{
    if (room < 0 || room >= kMaxRooms || !RoomRunning(rooms[static_cast<size_t>(room)])) {
        return;
    }
    if (!DeployableStatesDue(lastShieldStates[static_cast<size_t>(room)])) {
        return;
    }
    ShieldStatesMessage message;
    for (const Shield& shield : roomShields[static_cast<size_t>(room)].items) {
        // At most kMaxShieldsPerMessage shields are sent; an empty list is still sent, so clients
        // see the shields removed.
        if (message.shields.size() >= kMaxShieldsPerMessage) {
            break;
        }
        ShieldStateEntry entry;
        entry.id = shield.id;
        entry.owner = static_cast<int>(shield.owner);
        entry.team = shield.team;
        entry.position = shield.position;
        entry.yaw = shield.yaw;
        entry.hitPoints = shield.hitPoints;
        entry.age = shield.age;
        entry.ownerLeft = shield.ownerLeft != 0;
        message.shields.push_back(entry);
    }
    SendToRoom(room, message);
}

// Rooms that are not running, or not yet due, are skipped inside the per-room overload.
void Server::SendShieldStates()
{
    for (int room = 0; room < kMaxRooms; ++room) {
        SendShieldStates(room);
    }
}

}  // namespace net
