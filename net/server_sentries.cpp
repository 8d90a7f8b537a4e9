// Sentries on the server: planting one, targeting with line of sight, fire, damage from shots, and
// the room's sentry states.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

// Converts the player's yaw, which is kept in degrees, into the radians that std::sin and std::cos
// take.
constexpr float kDegreesToRadians = 0.017453292f;
// Turns the std::acos result back into degrees so it can be compared with the tuning's
// aimTolerance.
constexpr float kRadiansToDegrees = 57.29577951f;
// How far above the player's feet the forward placement sweep runs.
constexpr float kSentryProbeHeight = 0.4f;
// A player 1.8 tall is aimed at 0.99 above his feet.
constexpr float kSentryAimHeight = 0.55f;  // of the player height, above the feet
// A very thin sphere is used for the sentry's line-of-sight sweep, so any collision geometry
// between eye and aim point hides the candidate.
constexpr float kSightRadius = 0.02f;
// Value placed in HitEventMessage.kind when a sentry shot lands on a shield rather than on a
// player.
constexpr uint8_t kSentryShieldHitKind = 1;
constexpr uint8_t kSentryPlayerHitKind = 0;

// Sentries live only in rooms that are in use and started; StepSentries empties the list of any
// other room.
bool RoomRunning(const Room& room)
{
    return room.inUse && room.started;
}

}  // namespace

uint8_t Server::DeployableTeam(int slot) const
{
    // A slot index that is negative or past the slot table belongs to no side.
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return kSideNone;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    // Without sides a deployable belongs to its owner alone; no side byte may make it anyone's ally.
    return HasTeams(client.room) ? client.state.team : kSideNone;
}

// The placement spot is found in two sweeps: forward along the player's facing, stopping at the
// first obstacle, then straight down to find a floor. With no floor, nothing is planted.
void Server::PlantSentry(int slot)
{
    // A negative room means the player is in no room, so nothing is planted.
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const tune::SentryTuning& sentryTuning = tuning.sentry;
    const PlayerState& state = client.state;
    const CollisionWorld& world = MapOfRoom(room).world;
    const float yaw = state.yaw * kDegreesToRadians;
    const float reach = sentryTuning.placementDistance;
    const glm::vec3 from = state.position + glm::vec3(0.0f, kSentryProbeHeight, 0.0f);
    // Yaw 0 points along -z. For example, yaw 90 degrees with a reach of 2 moves the spot 2 along
    // -x and leaves z unchanged.
    const glm::vec3 wanted(state.position.x - reach * std::sin(yaw), from.y, state.position.z - reach * std::cos(yaw));
    const SweepHit ahead = world.SweepSphere(from, wanted, sentryTuning.probeRadius);
    // When the forward sweep meets something, the sentry stands at that point rather than at full
    // reach.
    const glm::vec3 stand = ahead.hit ? ahead.point : wanted;
    // The probe starts lower than its own radius above the feet, so on level ground it already
    // rests in the floor and a sweep from there meets nothing; the drop search starts one radius
    // higher and reaches as far down as before.
    const glm::vec3 dropFrom = stand + glm::vec3(0.0f, sentryTuning.probeRadius, 0.0f);
    const SweepHit down = world.SweepSphere(
        dropFrom, stand - glm::vec3(0.0f, sentryTuning.dropSearch, 0.0f), sentryTuning.probeRadius);
    if (!down.hit) {
        std::printf("[server] player %d found no floor to plant a sentry on\n", slot);
        return;
    }
    // The foot point is taken one probe radius below the point where the downward sweep stopped.
    IdList<Sentry>& sentries = roomSentries[static_cast<size_t>(room)];
    const Sentry& sentry =
        SpawnSentry(sentries, static_cast<uint32_t>(slot), DeployableTeam(slot),
                    down.point - glm::vec3(0.0f, sentryTuning.probeRadius, 0.0f), state.yaw, sentryTuning);
    // An id of 0 means the spawn was refused. The entry at the back of the list, the one just
    // spawned, is removed at once so no sentry with id 0 stays in the room.
    if (sentry.id == 0) {
        sentries.items.pop_back();
        return;
    }
    std::printf("[server] room %u: player %d planted sentry %u facing %.0f deg\n",
                static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot, sentry.id,
                static_cast<double>(state.yaw));
    // The room is told at once, subject to the throttling in DeployableStatesDue.
    SendSentryStates(room);
}

// Returns true only on the call that brings hit points to zero. The sentry itself is removed
// later, by StepSentries. A negative attacker skips the owner and friend checks. For example, 50
// hit points take 30 and are left at 20 (false); a second 30 reaches 0 (true).
bool Server::DestroySentry(int room, uint32_t sentryId, int damage, int attacker)
{
    if (room < 0 || room >= kMaxRooms) {
        return false;
    }
    Sentry* sentry = FindById(roomSentries[static_cast<size_t>(room)], sentryId);
    if (sentry == nullptr || sentry->hitPoints == 0) {
        return false;
    }
    const int owner = CreditedOwner(*sentry);
    if (attacker >= 0 && owner == attacker) {
        return false;
    }
    if (tuning.match.friendlyFire == 0 && attacker >= 0 && IsFriendlyDeployable(room, attacker, sentry->team, owner)) {
        return false;
    }
    // Negative damage is clamped to 0 and takes nothing off, because a sentry with 0 hit points
    // has already returned false above.
    const int amount = std::clamp(damage, 0, kMaxHitAmount);
    if (amount >= sentry->hitPoints) {
        sentry->hitPoints = 0;
        std::printf("[server] player %d destroyed sentry %u\n", attacker, sentry->id);
        return true;
    }
    sentry->hitPoints = static_cast<uint16_t>(sentry->hitPoints - amount);
    return false;
}

void Server::StepSentries(float dt)
{
    const tune::SentryTuning& sentryTuning = tuning.sentry;
    const bool friendlyFire = tuning.match.friendlyFire != 0;
    // The sentry's eye is the pivot height scaled with the model; for example, a pivot of 0.5 with
    // a scale of 2 gives 1.0 above its foot point.
    const float eyeHeight = sentryTuning.pivotHeight * sentryTuning.modelScale;
    for (int room = 0; room < kMaxRooms; ++room) {
        IdList<Sentry>& sentries = roomSentries[static_cast<size_t>(room)];
        if (!RoomRunning(rooms[static_cast<size_t>(room)])) {
            sentries.items.clear();
            continue;
        }
        if (sentries.items.empty()) {
            continue;
        }
        const CollisionWorld& world = MapOfRoom(room).world;
        // The index advances only for a sentry that stays; after RemoveById the loop looks at
        // index i again.
        for (size_t i = 0; i < sentries.items.size();) {
            Sentry& sentry = sentries.items[i];
            // The cooldown counts down only while positive and may end slightly below zero; any
            // value not above zero lets the sentry fire.
            if (sentry.fireCooldown > 0.0f) {
                sentry.fireCooldown -= dt;
            }
            sentry.age += dt;
            // Destroyed sentries are removed here on the next step rather than inside
            // DestroySentry.
            if (sentry.hitPoints == 0 || sentry.age >= sentryTuning.lifetime) {
                std::printf("[server] sentry %u is gone (%s)\n", sentry.id,
                            sentry.hitPoints == 0 ? "destroyed" : "expired");
                RemoveById(sentries, sentry.id);
                continue;
            }
            ++i;
            const int owner = CreditedOwner(sentry);
            const glm::vec3 eye = sentry.position + glm::vec3(0.0f, eyeHeight, 0.0f);
            int target = -1;
            float nearest = 0.0f;
            glm::vec3 aimPoint(0.0f);
            for (size_t s = 0; s < slots.size(); ++s) {
                const ClientSlot& other = slots[s];
                const int candidate = static_cast<int>(s);
                const PlayerState& state = other.state;
                // Sentries never target their credited owner, dead or respawning players, or
                // spawn-protected players.
                if (!other.inUse || other.room != room || candidate == owner || state.respawnTicks != 0 ||
                    state.health == 0 || state.spawnProtectionTicks != 0) {
                    continue;
                }
                if (!friendlyFire && IsFriendlyDeployable(room, candidate, sentry.team, owner)) {
                    continue;
                }
                const glm::vec3 point = state.position + glm::vec3(0.0f, kSentryAimHeight * state.height, 0.0f);
                const float distance = glm::length(point - eye);
                // A candidate must be strictly nearer than the current best, so on equal distance
                // the lower slot is kept. The sweep below runs only for candidates that pass this
                // cheaper test.
                if (distance > sentryTuning.targetRange || (target >= 0 && distance >= nearest)) {
                    continue;
                }
                if (world.SweepSphere(eye, point, kSightRadius).hit) {
                    continue;
                }
                target = candidate;
                nearest = distance;
                aimPoint = point;
            }
            // The target is stored even when it is -1, so state messages show that the sentry has
            // no target.
            sentry.target = target;
            if (target < 0) {
                continue;
            }
            // The sentry turns first and fires only once its aim lies within aimTolerance. For
            // example, with a tolerance of 5, a cosine of 0.999 gives about 2.56 degrees and it
            // fires when its cooldown allows.
            SentryTurnToward(sentry, aimPoint, dt, sentryTuning);
            const glm::vec3 toTarget = aimPoint - eye;
            const float length = glm::length(toTarget);
            // A target at the eye itself, shorter than 0.0001, is treated as perfectly aligned.
            const float cosine =
                length > 0.0001f ? std::clamp(glm::dot(SentryAimDirection(sentry), toTarget / length), -1.0f, 1.0f) : 1.0f;
            if (std::acos(cosine) * kRadiansToDegrees > sentryTuning.aimTolerance || sentry.fireCooldown > 0.0f) {
                continue;
            }
            ++sentry.shotCount;
            // The cooldown is 60 / rateOfFire in dt's units; for example, a rate of 120 gives 0.5.
            // Rates below 1 count as 1.
            sentry.fireCooldown = 60.0f / std::max(1.0f, sentryTuning.rateOfFire);
            // The damage is rounded half up and clamped to 0..kMaxHitAmount. For example, a scale
            // of 1.5 on 7 per shot gives 10.5, which becomes 11.
            const double scaled = std::trunc(static_cast<double>(DamageScale(owner)) *
                                                 static_cast<double>(sentryTuning.damagePerShot) +
                                             0.5);
            const int damage = static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(kMaxHitAmount)));
            const glm::vec3 muzzle = SentryMuzzle(sentry, sentryTuning);
            const uint8_t shooterTeam = HasTeams(room) ? sentry.team : kSideNone;
            glm::vec3 shieldPoint(0.0f);
            // When the owner has no slot, shields see the shot as coming from kNoProjectileOwner.
            const uint32_t shooterId = owner >= 0 ? static_cast<uint32_t>(owner) : kNoProjectileOwner;
            // A nonzero id means a shield on the muzzle-to-target line takes the whole shot
            // instead of the player.
            const uint32_t shieldId = TraceShields(roomShields[static_cast<size_t>(room)], shooterTeam, shooterId,
                                                   muzzle, aimPoint, tuning.shield, &shieldPoint);
            HitEventMessage hit;
            hit.attacker = owner;
            hit.amount = damage;
            if (shieldId != 0) {
                // The lethal flag reports whether this shot broke the shield.
                hit.lethal = BreakShield(room, shieldId, damage, owner);
                hit.victim = static_cast<uint8_t>(owner);
                hit.kind = kSentryShieldHitKind;
                hit.position = shieldPoint;
            } else {
                PlayerState& victim = slots[static_cast<size_t>(target)].state;
                hit.victim = static_cast<uint8_t>(target);
                hit.kind = kSentryPlayerHitKind;
                hit.position = aimPoint;
                // A shot with zero damage records no credit and cannot kill.
                if (damage > 0) {
                    RecordDamageCredit(target, owner, now);
                    if (damage >= victim.health) {
                        hit.lethal = true;
                        KillPlayer(target, now, owner);
                    } else {
                        victim.health = static_cast<uint16_t>(victim.health - damage);
                    }
                }
            }
            // A hit on a player is told even when the sentry's owner left (with no attacker named);
            // a shield's hit names its attacker as its victim, so without an owner it goes untold.
            if (shieldId == 0 || (owner >= 0 && static_cast<size_t>(owner) < slots.size())) {
                SendToRoom(room, hit);
            }
        }
    }
}

// Sends at most kMaxSentriesPerMessage entries; later sentries are left out of this message. An
// empty list is still sent, so clients learn that the sentries are gone.
void Server::SendSentryStates(int room)
{
    if (room < 0 || room >= kMaxRooms || !RoomRunning(rooms[static_cast<size_t>(room)])) {
        return;
    }
    if (!DeployableStatesDue(lastSentryStates[static_cast<size_t>(room)])) {
        return;
    }
    SentryStatesMessage message;
    for (const Sentry& sentry : roomSentries[static_cast<size_t>(room)].items) {
        if (message.sentries.size() >= kMaxSentriesPerMessage) {
            break;
        }
        SentryStateEntry entry;
        entry.id = sentry.id;
        entry.owner = static_cast<int>(sentry.owner);
        entry.team = sentry.team;
        entry.position = sentry.position;
        entry.baseYaw = sentry.baseYaw;
        entry.yaw = sentry.yaw;
        entry.pitch = sentry.pitch;
        entry.hitPoints = sentry.hitPoints;
        entry.shotsFired = sentry.shotCount;
        entry.target = sentry.target;
        message.sentries.push_back(entry);
    }
    SendToRoom(room, message);
}

// Rooms that are not running, or not yet due, are skipped inside the per-room overload.
void Server::SendSentryStates()
{
    for (int room = 0; room < kMaxRooms; ++room) {
        SendSentryStates(room);
    }
}

}  // namespace net
