// Rockets, grenades and sentry sight on the shipped maps, with the game's own step: how often a
// projectile meets a surface that is not there. Prints, per map:
//   - the share of rockets fired level into at least 3 m of clear air that explode within 1 m of the
//     hand (and the farthest such explosion from any surface);
//   - the share of grenades thrown from standing points that are still within 0.5 m of the hand
//     after 1 s;
//   - the share of grenades dropped from 1 m onto open ground that come to rest more than 0.6 m above
//     it, or never come to rest in 10 s;
//   - the share of clearly visible targets (every point of the sight line at least 0.1 m from any
//     surface) that a sentry's sight test calls blocked.
// Run from the folder that holds "assets" (the build's bin folder).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/asset_paths.h"
#include "game/collision_world.h"
#include "game/id_list.h"
#include "game/map_geometry.h"
#include "game/projectile.h"
#include "game/tuning.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr float kDegreesToRadians = 0.017453292f;

struct Random {
    uint32_t state;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state & 0xFFFFFFu) / 16777216.0f;
    }
};

glm::vec3 ClosestOnTriangle(const glm::vec3& p, const Triangle& t)
{
    const glm::vec3 a = t.v[0], b = t.v[1], c = t.v[2];
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Distance from p to the nearest triangle, looked for within `limit` (limit when none is nearer).
float Clearance(const CollisionWorld& world, const glm::vec3& p, float limit)
{
    float best = limit;
    int32_t x0, z0, x1, z1;
    world.CellRange(p - glm::vec3(limit), p + glm::vec3(limit), x0, z0, x1, z1);
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            const size_t cell = size_t(z) * size_t(world.cellsX) + size_t(x);
            for (int32_t i = world.cellStart[cell]; i < world.cellStart[cell + 1]; ++i) {
                const Triangle& t = world.triangles[world.cellTriangles[size_t(i)]];
                best = std::fmin(best, glm::length(p - ClosestOnTriangle(p, t)));
            }
        }
    }
    return best;
}

// Whether every point of the segment, sampled every 5 cm, lies at least `margin` from any surface.
bool ClearSegment(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& to, float margin)
{
    const float length = glm::length(to - from);
    const int samples = int(length / 0.05f) + 1;
    for (int i = 0; i <= samples; ++i) {
        if (Clearance(world, from + (to - from) * (float(i) / float(samples)), margin) < margin) return false;
    }
    return true;
}

// A standing point: ground met straight down, walkable, with room for a standing body.
bool StandingPoint(const CollisionWorld& world, const Aabb& bounds, Random& random, glm::vec3& feet)
{
    const float x = bounds.min.x + (bounds.max.x - bounds.min.x) * random.Next();
    const float z = bounds.min.z + (bounds.max.z - bounds.min.z) * random.Next();
    const SweepHit down = world.SweepSphere({x, bounds.max.y + 1.0f, z}, {x, bounds.min.y - 1.0f, z}, 0.0f);
    if (!down.hit || down.normal.y < std::cos(46.0f * kDegreesToRadians)) return false;
    feet = down.point + glm::vec3(0.0f, 0.01f, 0.0f);
    return !world.OverlapsBox(MakeBodyBox(feet, 0.35f, 1.8f));
}

float GroundBelow(const CollisionWorld& world, const glm::vec3& p)
{
    const SweepHit down = world.SweepSphere(p, p - glm::vec3(0.0f, 100.0f, 0.0f), 0.0f);
    return down.hit ? down.point.y : -1e9f;
}

glm::vec3 Level(float yawDegrees)
{
    const float yaw = yawDegrees * kDegreesToRadians;
    return {-std::sin(yaw), 0.0f, -std::cos(yaw)};
}

void Measure(const std::string& name, const std::string& relative, const tune::Tuning& tuning)
{
    MapGeometry geometry;
    if (!LoadMapGeometry(geometry, AssetPath(relative), MapScale(tuning))) {
        std::printf("%s: could not load %s\n", name.c_str(), relative.c_str());
        return;
    }
    const Aabb bounds = geometry.bounds;
    CollisionWorld world;
    world.SetTriangles(std::move(geometry.triangles));
    Random random{0x2545F491u};
    const float handHeight = tuning.movement.standingHeight - 0.15f;

    // Rockets fired level into clear air.
    const tune::RocketTuning& rocket = tuning.match.rocket;
    int rockets = 0, rocketsAtHand = 0;
    float farthestFromSurface = 0.0f;
    while (rockets < 2000) {
        glm::vec3 feet;
        if (!StandingPoint(world, bounds, random, feet)) continue;
        const glm::vec3 hand = feet + glm::vec3(0.0f, handHeight, 0.0f);
        const glm::vec3 direction = Level(360.0f * random.Next());
        if (!ClearSegment(world, hand, hand + direction * 3.0f, rocket.radius + 0.02f)) continue;
        ++rockets;
        IdList<Projectile> list;
        SpawnProjectile(list, 0, hand, direction * rocket.speed, 0, rocket.gravity, rocket.radius, rocket.fuseTime);
        std::vector<Projectile> detonated;
        for (int tick = 0; tick < 64 * 8 && detonated.empty(); ++tick) AdvanceProjectiles(list, kDt, world, detonated);
        if (!detonated.empty() && glm::length(detonated[0].position - hand) < 1.0f) {
            ++rocketsAtHand;
            farthestFromSurface = std::fmax(farthestFromSurface, Clearance(world, detonated[0].position, 10.0f));
        }
    }

    // Grenades thrown from standing points.
    const tune::GrenadeTuning& grenade = tuning.grenade;
    int thrown = 0, thrownAtHand = 0;
    while (thrown < 2000) {
        glm::vec3 feet;
        if (!StandingPoint(world, bounds, random, feet)) continue;
        ++thrown;
        const glm::vec3 hand = feet + glm::vec3(0.0f, handHeight, 0.0f);
        const float pitch = (-10.0f + 40.0f * random.Next()) * kDegreesToRadians;
        glm::vec3 direction = Level(360.0f * random.Next()) * std::cos(pitch);
        direction.y = std::sin(pitch) + grenade.throwLift;
        direction = glm::normalize(direction);
        const float speed = grenade.throwSpeedMin + (grenade.throwSpeedMax - grenade.throwSpeedMin) * random.Next();
        IdList<Projectile> list;
        SpawnProjectile(list, 0, hand, direction * speed, 1, grenade.gravity, grenade.radius, grenade.fuseTime);
        SetProjectileBounce(list, grenade.restitution, grenade.bounceFriction, grenade.restSpeed);
        std::vector<Projectile> detonated;
        for (int tick = 0; tick < 64; ++tick) AdvanceProjectiles(list, kDt, world, detonated);
        if (!list.items.empty() && glm::length(list.items[0].position - hand) < 0.5f) ++thrownAtHand;
    }

    // Grenades dropped on open ground: where does each come to rest?
    int dropped = 0, restingHigh = 0, neverResting = 0;
    float highest = 0.0f;
    while (dropped < 2000) {
        glm::vec3 feet;
        if (!StandingPoint(world, bounds, random, feet)) continue;
        ++dropped;
        IdList<Projectile> list;
        SpawnProjectile(list, 0, feet + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), 1, grenade.gravity,
                        grenade.radius, 10.0f);
        SetProjectileBounce(list, grenade.restitution, grenade.bounceFriction, grenade.restSpeed);
        std::vector<Projectile> detonated;
        for (int tick = 0; tick < 64 * 10 && !list.items.empty() && list.items[0].resting == 0; ++tick) {
            AdvanceProjectiles(list, kDt, world, detonated);
        }
        if (list.items.empty() || list.items[0].resting == 0) {
            ++neverResting;
            continue;
        }
        const glm::vec3 at = list.items[0].position;
        const float above = at.y - grenade.radius - GroundBelow(world, at);
        highest = std::fmax(highest, above);
        if (above > 0.6f) ++restingHigh;
    }

    // Sentry sight to clearly visible targets.
    const float eyeHeight = tuning.sentry.pivotHeight * tuning.sentry.modelScale;
    int visible = 0, calledBlocked = 0;
    while (visible < 2000) {
        glm::vec3 sentryFeet, targetFeet;
        if (!StandingPoint(world, bounds, random, sentryFeet)) continue;
        if (!StandingPoint(world, bounds, random, targetFeet)) continue;
        const glm::vec3 eye = sentryFeet + glm::vec3(0.0f, eyeHeight, 0.0f);
        const glm::vec3 point = targetFeet + glm::vec3(0.0f, 0.55f * tuning.movement.standingHeight, 0.0f);
        if (glm::length(point - eye) > tuning.sentry.targetRange) continue;
        if (!ClearSegment(world, eye, point, 0.1f)) continue;
        ++visible;
        if (world.SweepSphere(eye, point, 0.02f).hit) ++calledBlocked;
    }

    std::printf("%s: rockets into clear air exploding within 1 m of the hand: %d of %d (%.1f %%), the farthest "
                "%.2f m from any surface\n",
                name.c_str(), rocketsAtHand, rockets, 100.0 * rocketsAtHand / rockets, double(farthestFromSurface));
    std::printf("%s: grenades thrown from standing points still at the hand after 1 s: %d of %d (%.1f %%)\n",
                name.c_str(), thrownAtHand, thrown, 100.0 * thrownAtHand / thrown);
    std::printf("%s: grenades dropped on open ground resting more than 0.6 m above it: %d of %d (%.1f %%), "
                "never resting in 10 s: %d, the highest %.2f m\n",
                name.c_str(), restingHigh, dropped, 100.0 * restingHigh / dropped, neverResting, double(highest));
    std::printf("%s: clearly visible targets a sentry calls blocked: %d of %d (%.1f %%)\n", name.c_str(),
                calledBlocked, visible, 100.0 * calledBlocked / visible);
}

}  // namespace

int main()
{
    const tune::Tuning tuning;
    Measure("MESA", "maps/Map Two/Map_Two.glb", tuning);
    Measure("SUBLEVEL", "maps/Map One/map_one.glb", tuning);
    return 0;
}
