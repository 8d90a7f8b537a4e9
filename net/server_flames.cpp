// The flame weapon on the server: particles emitted in a narrow cone, dragged, swept through the
// level, hurting shields and players they touch and setting players alight.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "game/shot_geometry.h"
#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

// EmitFlame adds one particle per shot to its room's list, aimed inside a cone by ShotSpread from
// two random values seeded by the shot count. StepFlames then runs each started room.
// AdvanceFlameParticles drags, ages and sweeps the particles, dropping those that touch the level
// or outlive their lifetime, and the survivors damage shields and players within their age-grown
// radius. Each shield and each player takes at most one flame hit per hit interval, and a player
// who survives a hit is set alight through SetAlight. Rooms not in use or not started lose all
// their particles.
constexpr uint8_t kFlameHitKind = 1;
// The particle starts this far below state.height above the player's position.
constexpr float kLaunchBelowHead = 0.15f;
constexpr float kPlayerReach = 0.35f;  // a body's radius beyond the particle's own

// Xorshift step with shifts 13, 17 and 5; EmitFlame feeds each output back in, so r1 and r2 are
// two successive values. An input of zero stays zero.
uint32_t Xorshift32(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Keeps the low 24 bits and scales them by 2^-24, giving a value in [0, 1): 0 maps to 0 and
// 0xFFFFFF to just under 1. 24 bits fit a float's significand exactly, so no two inputs round
// together.
float UnitOf(uint32_t bits)
{
    return static_cast<float>(bits & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

}  // namespace

// Appends one particle at origin, moving at particleSpeed along a direction inside the cone around
// direction; u1 sets how far it leans off the axis and u2 which way round, both expected in [0,
// 1).
void ShotSpread(std::vector<FlameParticle>& particles, int owner, const glm::vec3& origin, const glm::vec3& direction,
                const tune::FlameTuning& flame, float u1, float u2)
{
    const glm::vec3 n = DirectionToward(glm::vec3(0.0f), direction, glm::vec3(0.0f, 0.0f, -1.0f));
    // Both candidates are perpendicular to n by construction, but the second shrinks toward zero
    // length when n is nearly vertical (x and z both small), so the first is used there; w
    // completes the frame.
    glm::vec3 u = std::fabs(n.y) > 0.99f ? glm::vec3(0.0f, n.z, -n.y) : glm::vec3(-n.z, 0.0f, n.x);
    u = glm::normalize(u);
    const glm::vec3 w = glm::cross(u, n);
    const float halfAngle = flame.coneHalfAngle * 3.14159265358979f / 180.0f;
    // The angle off the axis is sqrt(u1) times the half angle, and its tangent is the sideways
    // offset per unit along n. Example: a half angle of 10 degrees with u1 = 0.25 gives 5 degrees,
    // an offset of about 0.087.
    const float t = std::tan(std::sqrt(u1) * halfAngle);
    const float phase = u2 * 2.0f * 3.14159265358979f;
    const glm::vec3 turned = glm::normalize(n + t * (std::cos(phase) * u + std::sin(phase) * w));
    FlameParticle particle;
    particle.owner = owner;
    particle.position = origin;
    particle.velocity = turned * flame.particleSpeed;
    particle.age = 0.0f;
    particles.push_back(particle);
}

float FlameRadius(float age, const tune::FlameTuning& flame)
{
    // A lifetime that is zero, negative or NaN would break the division below, so the particle has
    // its end radius from birth.
    if (!(flame.particleLifetime > 0.0f)) {
        return flame.endRadius;
    }
    // Linear growth over the lifetime, clamped at both ends: start 0.2 and end 1.0 give 0.6 at
    // half the lifetime, and an older particle stays at 1.0.
    const float t = std::clamp(age / flame.particleLifetime, 0.0f, 1.0f);
    return flame.startRadius + (flame.endRadius - flame.startRadius) * t;
}

void AdvanceFlameParticles(std::vector<FlameParticle>& particles, float dt, const CollisionWorld& world,
                           const tune::FlameTuning& flame)
{
    // Velocity is scaled by exp(-dragRate*dt) each step, so the slowing over a second does not
    // depend on how it is split into steps; dragRate 2 with dt 0.05 keeps about 90% of the speed.
    const float drag = std::exp(-dt * flame.dragRate);
    for (size_t i = 0; i < particles.size();) {
        FlameParticle& particle = particles[i];
        particle.age += dt;
        // The level is swept with half the particle's current radius, a smaller sphere than the
        // one that deals damage, and the particle then takes the sweep's point.
        const SweepHit hit = world.SweepSphere(particle.position, particle.position + particle.velocity * dt,
                                               FlameRadius(particle.age, flame) * 0.5f);
        particle.position = hit.point;
        particle.velocity *= drag;
        if (hit.hit || particle.age >= flame.particleLifetime) {
            // The last particle moves into this place and i is not advanced, so the moved particle
            // is still processed this step; the list's order is not kept.
            particles[i] = particles.back();
            particles.pop_back();
            continue;
        }
        ++i;
    }
}

void Server::EmitFlame(int slot)
{
    // Nothing is emitted when RoomOfPlayer gives no room for the slot.
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const PlayerState& state = client.state;
    const glm::vec3 aim = AimDirection(state);
    const glm::vec3 point = state.position + glm::vec3(0.0f, state.height - kLaunchBelowHead, 0.0f);
    // The flame heads from the launch point toward AimTarget, with the plain aim as the fallback
    // direction.
    const glm::vec3 direction = DirectionToward(point, AimTarget(slot, aim), aim);
    // Seeded by the shot count, so the same shot spreads the same way wherever it is replayed.
    const uint32_t seed = 0x9E3779B9u - state.shotsFired * 1640531535u;
    const uint32_t r1 = Xorshift32(seed);
    const uint32_t r2 = Xorshift32(r1);
    std::vector<FlameParticle>& flames = roomFlames[static_cast<size_t>(room)];
    ShotSpread(flames, slot, point, direction, tuning.match.flame, UnitOf(r1), UnitOf(r2));
    // ShotSpread always appends, so back() is the new particle; its team is fixed here at
    // emission.
    flames.back().team = DeployableTeam(slot);
}

void Server::SetAlight(int slot, int attacker, double time)
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];
    const tune::FlameTuning& flame = tuning.match.flame;
    // A player not already burning gets a fresh schedule, with his first burn one burnInterval
    // from now, and is logged; a player already burning keeps his next burn time.
    if (time >= client.burningUntil) {
        client.nextBurn = time + flame.burnInterval;
        std::printf("[server] player %d set alight by %d\n", slot, attacker);
    }
    // Every call makes this attacker the burner and restarts the burn to last burnTime from now,
    // so repeated hits keep a player alight.
    client.burner = attacker;
    client.burningUntil = time + flame.burnTime;
}

void Server::StepFlames(float dt, double time)
{
    const tune::FlameTuning& flame = tuning.match.flame;
    const bool friendlyFire = tuning.match.friendlyFire != 0;
    for (int room = 0; room < kMaxRooms; ++room) {
        std::vector<FlameParticle>& particles = roomFlames[static_cast<size_t>(room)];
        const Room& record = rooms[static_cast<size_t>(room)];
        if (!record.inUse || !record.started) {
            particles.clear();
            continue;
        }
        if (particles.empty()) {
            continue;
        }
        AdvanceFlameParticles(particles, dt, MapOfRoom(room).world, flame);

        // Shields: at most one flame hit per hit interval each.
        IdList<Shield>& shields = roomShields[static_cast<size_t>(room)];
        for (size_t i = 0; i < shields.items.size(); ++i) {
            // A broken shield (no hit points), or one hit within the last hitInterval, is passed
            // over before any particle is tested.
            if (shields.items[i].hitPoints == 0 || time - shields.items[i].lastFlameDamageTime < flame.hitInterval) {
                continue;
            }
            for (const FlameParticle& particle : particles) {
                Shield& shield = shields.items[i];
                if (IsFriendlyDeployable(room, particle.owner, shield.team, CreditedOwner(shield))) {
                    continue;
                }
                const glm::vec3 nearest = ClosestPointOnShield(shield, tuning.shield, particle.position);
                // The test is a negated <=, so a NaN distance counts as a miss.
                if (!(glm::length(nearest - particle.position) <= FlameRadius(particle.age, flame))) {
                    continue;
                }
                shield.lastFlameDamageTime = time;
                const int owner = particle.owner;
                // A particle whose owner is outside the slot range deals no damage, yet it still
                // marks the shield as hit and ends the search.
                if (owner >= 0 && static_cast<size_t>(owner) < slots.size()) {
                    // Damage is DamageScale times damagePerHit, rounded half up and clamped to [0,
                    // kMaxHitAmount]: a scale of 1.5 with 7 per hit gives 10.5, which rounds to
                    // 11.
                    const double raw = std::trunc(static_cast<double>(DamageScale(owner) * flame.damagePerHit) + 0.5);
                    const int damage = static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(kMaxHitAmount)));
                    BreakShield(room, shield.id, damage, owner);
                    HitEventMessage hit;
                    hit.attacker = owner;
                    hit.victim = static_cast<uint8_t>(owner);
                    hit.kind = kFlameHitKind;
                    hit.amount = damage;
                    hit.position = nearest;
                    SendToRoom(room, hit);
                }
                // Only the first touching particle counts for this shield in this step.
                break;
            }
        }

        // Players: each at most once per hit interval, however many particles touch him.
        const float height = tuning.movement.standingHeight;
        for (const FlameParticle& particle : particles) {
            const int owner = particle.owner;
            const float reach = FlameRadius(particle.age, flame) + kPlayerReach;
            for (size_t s = 0; s < slots.size(); ++s) {
                ClientSlot& other = slots[s];
                const int victim = static_cast<int>(s);
                PlayerState& state = other.state;
                // Players who are respawning, dead or spawn-protected are never hurt, and neither
                // is the particle's owner.
                if (!other.inUse || other.room != room || state.respawnTicks != 0 || state.health == 0 ||
                    state.spawnProtectionTicks != 0 || victim == owner) {
                    continue;
                }
                // The side the flame was made with: its owner may have left since.
                if (!friendlyFire && particle.team != kSideNone && state.team == particle.team) {
                    continue;
                }
                // This gate is per victim and is shared by every particle and every owner.
                if (time - other.lastFlameHit < flame.hitInterval) {
                    continue;
                }
                // The body is a vertical segment at the player's x and z, from his feet up to
                // standingHeight; the particle's height is clamped onto it to find the nearest
                // point, which must lie within the radius plus kPlayerReach.
                const float y = std::clamp(particle.position.y, state.position.y, state.position.y + height);
                const glm::vec3 nearest(state.position.x, y, state.position.z);
                if (!(glm::length(nearest - particle.position) <= reach)) {
                    continue;
                }
                other.lastFlameHit = time;
                const double raw = std::trunc(static_cast<double>(DamageScale(owner) * flame.damagePerHit) + 0.5);
                const int damage = static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(kMaxHitAmount)));
                RecordDamageCredit(victim, owner, time);
                // A lethal hit kills through KillPlayer and does not set the player alight;
                // otherwise health drops by the damage and the burn starts or is refreshed.
                const bool lethal = damage >= state.health;
                if (lethal) {
                    KillPlayer(victim, time, owner);
                } else {
                    state.health = static_cast<uint16_t>(state.health - damage);
                    SetAlight(victim, owner, time);
                }
                HitEventMessage hit;  // the flame of a player who left names nobody
                hit.attacker = HitAttacker(owner);
                hit.victim = static_cast<uint8_t>(victim);
                hit.kind = kFlameHitKind;
                hit.amount = damage;
                hit.lethal = lethal;
                hit.position = state.position;
                SendToRoom(room, hit);
            }
        }
    }
}

}  // namespace net
