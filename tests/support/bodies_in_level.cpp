/*
 * Generates test placements for the player body in a generated map by casting zero-radius sweeps
 * through the collision world. StandingPoints and WalkableStandingPoints walk a horizontal grid
 * and step a ray down each column, so every top in the column is visited, not just the highest.
 * BodiesInWalls and BodiesInCorners start from StandingPoints, find walls with DistanceToWall, and
 * shift the body so its box reaches `depth` into them. InsideLevel is BodyOverlaps on a box shrunk
 * by half a millimetre, so surfaces that only touch do not count.
 */
#include "support/bodies_in_level.h"

#include <cmath>
#include <set>
#include <tuple>

#include "game/player_movement.h"

namespace {

// The four horizontal axis directions. Entries 0 and 1 run along x and entries 2 and 3 along z;
// BodiesInCorners pairs them by these indices.
const glm::vec3 kAxisWays[4] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
// A wall more than 2 m from the body's centre is not found, and DistanceToWall reports none.
constexpr float kWallSearch = 2.0f;

// The point half the body's height above its feet, where the wall rays are cast.
glm::vec3 Centre(const glm::vec3& feet, float height) { return feet + glm::vec3(0.0f, 0.5f * height, 0.0f); }

// How far the centre of the body at `feet` is from a wall (a face steeper than 60 degrees) along
// `way`; negative when no wall is within the search.
float DistanceToWall(const CollisionWorld& world, const glm::vec3& feet, const glm::vec3& way, float height) {
  const glm::vec3 centre = Centre(feet, height);
  // A sweep with radius 0 acts as a ray from the centre out to 2 m along `way`.
  const SweepHit wall = world.SweepSphere(centre, centre + way * kWallSearch, 0.0f);
  // A face with |normal.y| above 0.5 is within 60 degrees of level (cos 60° = 0.5), so floors and
  // ceilings are not walls. A fraction of 0.3 means the wall is 0.3 × 2 = 0.6 m away.
  if (!wall.hit || std::fabs(wall.normal.y) > 0.5f) return -1.0f;
  return wall.fraction * kWallSearch;
}

}  // namespace

bool InsideLevel(const CollisionWorld& world, const glm::vec3& feet, float radius, float height) {
  // Feet are raised 0.5 mm, the radius cut by 0.5 mm and the height by 1 mm, so the box shrinks
  // 0.5 mm at the bottom, the top and every side.
  return BodyOverlaps(world, feet + glm::vec3(0.0f, 0.0005f, 0.0f), radius - 0.0005f, height - 0.001f);
}

std::vector<glm::vec3> StandingPoints(const GeneratedMap& map, const tune::Tuning& tuning, float spacing) {
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  std::vector<glm::vec3> points;
  // The grid starts 0.75 m inside the minimum bound and stops before the maximum.
  for (float x = map.bounds.min.x + 0.75f; x < map.bounds.max.x; x += spacing) {
    for (float z = map.bounds.min.z + 0.75f; z < map.bounds.max.z; z += spacing) {
      glm::vec3 from(x, map.bounds.max.y + 1.0f, z);
      // Each hit restarts the ray 1 cm below it. Roofs, galleries and the floors beneath them in
      // one column are all visited. The column ends when the ray reaches the bottom bound without
      // a hit.
      for (;;) {
        const SweepHit top = map.world.SweepSphere(from, glm::vec3(x, map.bounds.min.y - 1.0f, z), 0.0f);
        if (!top.hit) break;
        from = top.point - glm::vec3(0.0f, 0.01f, 0.0f);
        // A normal.y of 0.9 accepts only tops within about 26 degrees of level. Steeper faces are
        // passed through.
        if (top.normal.y < 0.9f) continue;
        // Feet sit 1 cm above the hit, so the body does not start out touching the top it stands
        // on.
        const glm::vec3 feet = top.point + glm::vec3(0.0f, 0.01f, 0.0f);
        if (!BodyOverlaps(map.world, feet, radius, height)) points.push_back(feet);
      }
    }
  }
  return points;
}

std::vector<glm::vec3> WalkableStandingPoints(const GeneratedMap& map, const tune::Tuning& tuning, float spacing) {
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  // Degrees become radians here, and the cosine is the least normal.y allowed. A 45-degree limit
  // gives about 0.707.
  const float walkable = std::cos(tuning.movement.maxWalkableSlope * 0.017453292f);
  std::vector<glm::vec3> points;
  for (float x = map.bounds.min.x + 0.25f; x < map.bounds.max.x; x += spacing) {
    for (float z = map.bounds.min.z + 0.25f; z < map.bounds.max.z; z += spacing) {
      glm::vec3 from(x, map.bounds.max.y + 1.0f, z);
      for (;;) {
        const SweepHit top = map.world.SweepSphere(from, glm::vec3(x, map.bounds.min.y - 1.0f, z), 0.0f);
        if (!top.hit) break;
        from = top.point - glm::vec3(0.0f, 0.01f, 0.0f);
        if (top.normal.y < walkable) continue;
        // The body is placed 1 m above the top, must be clear there, and its box is swept down at
        // most 1.5 m. With fraction 0.6 it drops 0.9 m, leaving the feet 0.101 m above the hit
        // point: the box lands on the slope's high side.
        const glm::vec3 above = top.point + glm::vec3(0.0f, 1.0f, 0.0f);
        if (BodyOverlaps(map.world, above, radius, height)) continue;
        const SweepHit down = map.world.SweepShape(MakeBodyBox(above, radius, height), glm::vec3(0.0f, -1.5f, 0.0f));
        // No landing within 1.5 m means the top is not reachable from this height, so the point is
        // skipped.
        if (!down.hit) continue;
        const glm::vec3 feet = above + glm::vec3(0.0f, -1.5f * down.fraction + 0.001f, 0.0f);
        if (!BodyOverlaps(map.world, feet, radius, height)) points.push_back(feet);
      }
    }
  }
  return points;
}

std::vector<BodyInLevel> BodiesInWalls(const GeneratedMap& map, const tune::Tuning& tuning, float depth) {
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  std::vector<BodyInLevel> cases;
  for (const glm::vec3& feet : StandingPoints(map, tuning, 2.5f)) {
    for (const glm::vec3& way : kAxisWays) {
      const float distance = DistanceToWall(map.world, feet, way, height);
      if (distance < 0.0f) continue;
      // Moving the centre by distance − (radius − depth) puts the box face `depth` past the wall.
      // For example, radius 0.4, depth 0.1 and a wall 1.0 m away give a move of 0.7 m; the face
      // ends at 1.1 m, 0.1 m in. A negative move means the body already reaches that far, so the
      // case is skipped.
      const float along = distance - (radius - depth);
      if (along < 0.0f) continue;
      const glm::vec3 placed = feet + way * along;
      // The ray samples only the centre height, so the placed box is checked to really overlap the
      // level.
      if (!BodyOverlaps(map.world, placed, radius, height)) continue;
      cases.push_back({placed, way, depth});
    }
  }
  return cases;
}

std::vector<BodyInLevel> BodiesInCorners(const GeneratedMap& map, const tune::Tuning& tuning, float depth) {
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  // Backing off by depth plus 2 mm is enough to take the box fully out of a surface it reaches
  // `depth` into.
  const float backOff = depth + 0.002f;
  std::vector<BodyInLevel> cases;
  // Corners are keyed to the nearest millimetre, so the many 0.5 m grid points that lead to the
  // same corner add it once.
  std::set<std::tuple<long, long, long>> seen;
  for (const glm::vec3& feet : StandingPoints(map, tuning, 0.5f)) {
    for (int xi = 0; xi < 2; ++xi) {
      const glm::vec3& xWay = kAxisWays[xi];
      const float xDistance = DistanceToWall(map.world, feet, xWay, height);
      if (xDistance < 0.0f) continue;
      for (int zi = 2; zi < 4; ++zi) {
        const glm::vec3& zWay = kAxisWays[zi];
        const float zDistance = DistanceToWall(map.world, feet, zWay, height);
        if (zDistance < 0.0f) continue;
        // The x and z moves follow the same rule as BodiesInWalls, each using its own wall
        // distance.
        const glm::vec3 corner = feet + xWay * (xDistance - (radius - depth)) + zWay * (zDistance - (radius - depth));
        const auto key = std::make_tuple(std::lround(corner.x * 1000.0f), std::lround(corner.y * 1000.0f),
                                         std::lround(corner.z * 1000.0f));
        if (seen.count(key) != 0) continue;
        const glm::vec3 freed = corner - (xWay + zWay) * backOff;
        // Several checks keep the corner. The body must overlap at the corner. It must stay
        // overlapping when backed off from the x wall alone and from the z wall alone. It must be
        // clear when backed off from both. No wall may lie between the start and the corner, or
        // between the corner and the freed spot.
        if (!InsideLevel(map.world, corner, radius, height) ||
            !InsideLevel(map.world, corner - xWay * backOff, radius, height) ||
            !InsideLevel(map.world, corner - zWay * backOff, radius, height) ||
            InsideLevel(map.world, freed, radius, height) ||
            map.world.SweepSphere(Centre(feet, height), Centre(corner, height), 0.0f).hit ||
            map.world.SweepSphere(Centre(corner, height), Centre(freed, height), 0.0f).hit) {
          continue;
        }
        seen.insert(key);
        const glm::vec3 inward = xWay + zWay;
        // Two perpendicular unit axes sum to a vector of length √2, so dividing by it gives the
        // unit `inward`.
        cases.push_back({corner, inward / std::sqrt(2.0f), depth});
      }
    }
  }
  return cases;
}
