// Rockets and grenades on the server: aiming from the shoulder view, launching and throwing,
// stepping each room's list and the explosion's damage.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "game/shot_geometry.h"
#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

// Kind value for rockets. It is stored in each projectile and sent to clients in the spawn
// message. The detonation log calls anything other than a grenade a rocket.
constexpr uint8_t kRocketKind = 0;
// Kind value for grenades. Grenades are skipped by the proximity check in StepProjectiles, so they
// go off only through AdvanceProjectiles or a cooked throw.
constexpr uint8_t kGrenadeKind = 1;
// Hit kind sent with every HitEventMessage caused by a blast.
constexpr uint8_t kExplosionHitKind = 1;
// Distance in metres that the launch point sits below the top of the player's height.
constexpr float kLaunchBelowHead = 0.15f;
// Added to the rocket's tuned proximityDistance, so the trigger sphere reaches slightly further
// than the tuning says.
constexpr float kProximityMargin = 0.5f;

// True only for a room index in range whose room is in use and whose match has started.
// StepProjectiles empties the list of every room that fails this.
bool RunningRoom(const std::array<Room, kMaxRooms>& rooms, int room)
{
    return room >= 0 && room < kMaxRooms && rooms[static_cast<size_t>(room)].inUse &&
           rooms[static_cast<size_t>(room)].started;
}

// A player counts as live here when the slot is in use, sits in the given room, is not counting
// down a respawn and has health left.
bool LivePlayer(const ClientSlot& client, int room)
{
    return client.inUse && client.room == room && client.state.respawnTicks == 0 && client.state.health > 0;
}

}  // namespace

// Sweeps a zero-radius sphere, in effect a ray, from start along direction. With no hit it returns
// the far end at traceLength. A hit closer than minimumDistance is replaced by the point at
// minimumDistance along the ray. For example, with traceLength 100, minimumDistance 2 and a wall
// at 0.4, the result is start + direction * 2.
glm::vec3 TraceAimTarget(const CollisionWorld& world, const glm::vec3& start, const glm::vec3& direction,
                         float traceLength, float minimumDistance)
{
    const SweepHit hit = world.SweepSphere(start, start + direction * traceLength, 0.0f);
    if (!hit.hit) {
        return start + direction * traceLength;
    }
    // A wall right in front of the shoulder would turn the shot sideways; aim past it instead.
    if (glm::length(hit.point - start) < minimumDistance) {
        return start + direction * minimumDistance;
    }
    return hit.point;
}

// Returns the unit vector from 'from' to 'to'. The negated comparison also sends a NaN length to
// the fallback, as well as any length under 0.0001.
glm::vec3 DirectionToward(const glm::vec3& from, const glm::vec3& to, const glm::vec3& fallback)
{
    const glm::vec3 delta = to - from;
    const float length = glm::length(delta);
    if (!(length >= 0.0001f)) {
        return fallback;
    }
    return delta / length;
}

// Rebuilds the shoulder view on the server so that shots go where the player's camera points. The
// start sits above the feet by the two pivot heights and is pushed sideways by hipShoulderOffset
// along (-z, 0, x), which is the aim's horizontal direction turned a quarter turn. For aim (1, 0,
// 0), the shift is along +z. When aim is straight up or down, flat is 0 and no sideways shift is
// made.
glm::vec3 Server::AimTarget(int slot, const glm::vec3& aim)
{
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const tune::CameraTuning& camera = tuning.camera;
    glm::vec3 start = client.state.position + glm::vec3(0.0f, camera.viewPivotHeight + camera.viewPivotLowHeight, 0.0f);
    const float flat = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    if (flat > 0.0f) {
        start += glm::vec3(-aim.z, 0.0f, aim.x) / flat * camera.hipShoulderOffset;
    }
    // The trace uses the room's own map, so rooms on different maps aim against different walls.
    return TraceAimTarget(MapOfRoom(client.room).world, start, aim, camera.cameraFarLimit,
                          camera.cameraStartDistance);
}

namespace {

// Start point and unit direction that both launchers share.
struct Launch {
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f};
};

}  // namespace

// Projectiles leave from just below head height, not from the camera. The direction points from
// that launch point to the camera's aim target, so the shot converges on what the crosshair
// covers. If the target lands on the launch point, the raw aim direction is used instead.
static Launch LaunchOf(Server& server, int slot)
{
    const PlayerState& state = server.slots[static_cast<size_t>(slot)].state;
    const glm::vec3 aim = AimDirection(state);
    Launch launch;
    launch.point = state.position + glm::vec3(0.0f, state.height - kLaunchBelowHead, 0.0f);
    launch.direction = DirectionToward(launch.point, server.AimTarget(slot, aim), aim);
    return launch;
}

// Checks the slot range and that the slot's room is in use. Whether the match has started is not
// checked here.
static bool InRoom(const Server& server, int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= server.slots.size()) {
        return false;
    }
    const ClientSlot& client = server.slots[static_cast<size_t>(slot)];
    return client.inUse && client.room >= 0 && client.room < kMaxRooms &&
           server.rooms[static_cast<size_t>(client.room)].inUse;
}

// Spawns a rocket in the shooter's room at LaunchOf's point, moving at the tuned speed, then tells
// every client in the room about it. A slot outside any in-use room launches nothing.
void Server::LaunchRocket(int slot)
{
    if (!InRoom(*this, slot)) {
        return;
    }
    const int room = slots[static_cast<size_t>(slot)].room;
    const tune::RocketTuning& rocket = tuning.match.rocket;
    const Launch launch = LaunchOf(*this, slot);
    Projectile& spawned =
        SpawnProjectile(roomProjectiles[static_cast<size_t>(room)], static_cast<uint32_t>(slot), launch.point,
                        launch.direction * rocket.speed, kRocketKind, rocket.gravity, rocket.radius, rocket.fuseTime);
    // The side is fixed at launch. DetonateProjectile judges friendly fire by this stored team,
    // not by the owner's side at the moment of the blast.
    spawned.team = DeployableTeam(slot);
    std::printf("[server] room %u: player %d launched rocket %u\n",
                static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot, spawned.id);
    ProjectileSpawnedMessage message;
    message.id = spawned.id;
    message.kind = spawned.kind;
    message.owner = slot;
    message.position = spawned.position;
    message.velocity = spawned.velocity;
    SendToRoom(room, message);
}

// Either throws a grenade whose speed depends on how long it was cooked, or, when the state says
// the cook ran out, blows it up at the launch point at once.
void Server::ThrowGrenade(int slot)
{
    if (!InRoom(*this, slot)) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const int room = client.room;
    const tune::GrenadeTuning& grenade = tuning.grenade;
    const Launch launch = LaunchOf(*this, slot);
    if (client.state.cookedOff != 0) {
        // Held to the full cook time, it goes off in the hand; the record never joins the list.
        Projectile held;
        // It still takes an id of the list, so that the detonation names a real projectile.
        held.id = TakeNextId(roomProjectiles[static_cast<size_t>(room)]);
        held.owner = static_cast<uint32_t>(slot);
        held.team = DeployableTeam(slot);
        held.position = launch.point;
        held.kind = kGrenadeKind;
        std::printf("[server] room %u: player %d cooked a grenade\n",
                    static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot);
        // A direct of -1 means no victim takes the full-strength falloff; everyone in range is
        // hurt by distance.
        DetonateProjectile(room, held, -1);
        return;
    }
    // cookFraction runs from 0 to 255 and maps to 0..1, which blends the minimum and maximum throw
    // speeds. For example, 128 gives about 0.502, so with speeds 10 and 20 the throw is about
    // 15.02 m/s.
    const float cook = static_cast<float>(client.state.cookFraction) / 255.0f;
    const float speed = grenade.throwSpeedMin + (grenade.throwSpeedMax - grenade.throwSpeedMin) * cook;
    glm::vec3 direction = launch.direction;
    // Adding throwLift to the unit direction's y and renormalising tips the throw upward. If the
    // sum is zero, it falls back to the launch direction.
    direction.y += grenade.throwLift;
    direction = DirectionToward(glm::vec3(0.0f), direction, launch.direction);
    IdList<Projectile>& list = roomProjectiles[static_cast<size_t>(room)];
    // The thrower's own velocity is added, so a grenade thrown on the run carries that motion.
    SpawnProjectile(list, static_cast<uint32_t>(slot), launch.point, direction * speed + client.state.velocity,
                    kGrenadeKind, grenade.gravity, grenade.radius, grenade.fuseTime);
    // Bounce settings are applied through the list right after the spawn, and the new record is
    // then read back as the list's last item.
    SetProjectileBounce(list, grenade.restitution, grenade.bounceFriction, grenade.restSpeed);
    Projectile& spawned = list.items.back();
    spawned.team = DeployableTeam(slot);
    std::printf("[server] room %u: player %d threw grenade %u at %.0f%% (%.1f m/s)\n",
                static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot, spawned.id,
                static_cast<double>(cook * 100.0f), static_cast<double>(speed));
    ProjectileSpawnedMessage message;
    message.id = spawned.id;
    message.kind = spawned.kind;
    message.owner = slot;
    message.position = spawned.position;
    message.velocity = spawned.velocity;
    SendToRoom(room, message);
}

// Runs one tick for the projectiles of every room. The two scratch vectors are reused from room to
// room. Projectiles collected by AdvanceProjectiles explode with no direct victim. Each remaining
// rocket that is within reach of a live, unprotected player other than its owner explodes with
// that player as the direct victim. The first such player in slot order wins.
void Server::StepProjectiles(float dt)
{
    const float reach = tuning.match.rocket.proximityDistance + kProximityMargin;
    // Distances are measured to a point at half the standing height above the feet, not to the
    // feet.
    const float centre = tuning.movement.standingHeight * 0.5f;
    std::vector<Projectile> detonated;
    std::vector<std::pair<Projectile, int>> exploding;
    for (int room = 0; room < kMaxRooms; ++room) {
        IdList<Projectile>& projectiles = roomProjectiles[static_cast<size_t>(room)];
        if (!RunningRoom(rooms, room)) {
            projectiles.items.clear();
            continue;
        }
        if (projectiles.items.empty()) {
            continue;
        }
        detonated.clear();
        exploding.clear();
        AdvanceProjectiles(projectiles, dt, MapOfRoom(room).world, detonated);
        for (const Projectile& projectile : detonated) {
            exploding.emplace_back(projectile, -1);
        }
        // The proximity check ignores sides, so a rocket also triggers next to a team-mate.
        // Whether that blast hurts is decided in DetonateProjectile.
        for (const Projectile& projectile : projectiles.items) {
            if (projectile.kind == kGrenadeKind) {
                continue;
            }
            for (size_t s = 0; s < slots.size(); ++s) {
                const ClientSlot& other = slots[s];
                if (!LivePlayer(other, room) || s == projectile.owner || other.state.spawnProtectionTicks != 0) {
                    continue;
                }
                const glm::vec3 point = other.state.position + glm::vec3(0.0f, centre, 0.0f);
                if (glm::length(point - projectile.position) <= reach) {
                    exploding.emplace_back(projectile, static_cast<int>(s));
                    break;
                }
            }
        }
        // The whole batch is taken out of the list before any detonation runs.
        for (const auto& [projectile, direct] : exploding) {
            RemoveProjectile(projectiles, projectile.id);
        }
        for (const auto& [projectile, direct] : exploding) {
            DetonateProjectile(room, projectile, direct);
        }
    }
}

// Announces the blast to the room, damages shields in the radius with the full scaled damage, then
// hurts each player inside explosionRadius. Grenades use the rocket's radius and damage tuning
// too.
void Server::DetonateProjectile(int room, const Projectile& projectile, int direct)
{
    if (room < 0 || room >= kMaxRooms) {
        return;
    }
    std::printf("[server] %s %u detonated at %.1f %.1f %.1f\n", projectile.kind == kGrenadeKind ? "grenade" : "rocket",
                projectile.id,
                static_cast<double>(projectile.position.x), static_cast<double>(projectile.position.y),
                static_cast<double>(projectile.position.z));
    ProjectileDetonatedMessage detonated;
    detonated.id = projectile.id;
    detonated.position = projectile.position;
    SendToRoom(room, detonated);

    const tune::RocketTuning& rocket = tuning.match.rocket;
    // An owner outside the slot range becomes -1. With -1 no player is skipped as the owner, and
    // damage is scaled and credited for nobody.
    const int owner = static_cast<size_t>(projectile.owner) < slots.size() ? static_cast<int>(projectile.owner) : -1;
    const float scale = DamageScale(owner);
    // The sides are those the projectile was made with: its owner may have left since.
    DamageShieldsInRadius(room, projectile.team, projectile.position, rocket.explosionRadius,
                          scale * rocket.explosionDamage, owner);

    const bool friendlyFire = tuning.match.friendlyFire != 0;
    const float centre = tuning.movement.standingHeight * 0.5f;
    for (size_t s = 0; s < slots.size(); ++s) {
        ClientSlot& other = slots[s];
        const int victim = static_cast<int>(s);
        // Shooters are never hurt by their own blasts, and spawn-protected players take nothing.
        if (!LivePlayer(other, room) || other.state.spawnProtectionTicks != 0 || victim == owner) {
            continue;
        }
        // Same-side players are spared only when friendly fire is off and the projectile was made
        // with a side.
        if (!friendlyFire && projectile.team != kSideNone && other.state.team == projectile.team) {
            continue;
        }
        const glm::vec3 point = other.state.position + glm::vec3(0.0f, centre, 0.0f);
        const float distance = glm::length(point - projectile.position);
        if (!(distance <= rocket.explosionRadius)) {
            continue;
        }
        // Damage falls off with the square of the remaining distance, but never below the
        // minFalloff share. With damage 100, minFalloff 0.2 and radius 5: at distance 2.5, near is
        // 0.5, falloff 0.25 and the factor 0.4, giving 40. At the edge it gives 20. The direct
        // victim gets 100.
        const float near = 1.0f - distance / rocket.explosionRadius;
        const float falloff = victim == direct ? 1.0f : near * near;
        // Adding 0.5 before truncating rounds to the nearest whole point. The clamp keeps the
        // value between 0 and kMaxHitAmount.
        const double raw = std::trunc(static_cast<double>(scale * rocket.explosionDamage *
                                                          (rocket.minFalloff + (1.0f - rocket.minFalloff) * falloff)) +
                                      0.5);
        const int damage = static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(kMaxHitAmount)));
        if (damage <= 0) {
            continue;
        }
        RecordDamageCredit(victim, owner, now);
        // A hit of at least the remaining health goes to KillPlayer. Otherwise the subtraction
        // stays above zero, because the damage is smaller than the health.
        const bool lethal = damage >= other.state.health;
        if (lethal) {
            KillPlayer(victim, now, owner);
        } else {
            other.state.health = static_cast<uint16_t>(other.state.health - damage);
        }
        HitEventMessage hit;  // the blast of a player who left names nobody
        hit.attacker = HitAttacker(owner);
        hit.victim = static_cast<uint8_t>(victim);
        hit.kind = kExplosionHitKind;
        hit.amount = damage;
        hit.lethal = lethal;
        // The reported position is the victim's mid-body point, not the blast centre.
        hit.position = point;
        SendToRoom(room, hit);
    }
}

}  // namespace net
