#include "game/spawn_spot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/player_movement.h"

namespace {

// The spots tried around a wanted one: a square grid this fine, out to this many steps of it.
constexpr float kGridStep = 0.25f;
constexpr int kGridSteps = 24;
// How far below a held body's feet its release looks for ground: a body held up a wall comes down
// to the floor at its foot.
constexpr float kReleaseDrop = 6.0f;

struct GridOffset {
  int8_t x = 0;
  int8_t z = 0;
};

// Every grid offset within the search radius, nearest first; offsets equally near keep the order
// of the loops below, so the search tries them the same way on every machine.
const std::vector<GridOffset>& OffsetsNearestFirst() {
  static const std::vector<GridOffset> offsets = [] {
    std::vector<GridOffset> list;
    for (int x = -kGridSteps; x <= kGridSteps; ++x) {
      for (int z = -kGridSteps; z <= kGridSteps; ++z) {
        if (x * x + z * z <= kGridSteps * kGridSteps) {
          list.push_back({static_cast<int8_t>(x), static_cast<int8_t>(z)});
        }
      }
    }
    std::stable_sort(list.begin(), list.end(), [](const GridOffset& a, const GridOffset& b) {
      return a.x * a.x + a.z * a.z < b.x * b.x + b.z * b.z;
    });
    return list;
  }();
  return offsets;
}

bool ReachesIntoLevel(const CollisionWorld& world, const glm::vec3& feet, const tune::MovementTuning& settings) {
  return BodyInsideLevel(world, feet, settings.bodyRadius, settings.standingHeight);
}

// The centre of a standing body is in sight of another's: a straight line between them meets
// nothing of the level. A spot across a wall or in a sealed pocket is not.
bool InSight(const CollisionWorld& world, const glm::vec3& fromFeet, const glm::vec3& feet,
             const tune::MovementTuning& settings) {
  const float half = 0.5f * settings.standingHeight;
  return !world.SweepSphere(glm::vec3(fromFeet.x, fromFeet.y + half, fromFeet.z),
                            glm::vec3(feet.x, feet.y + half, feet.z), 0.0f)
              .hit;
}

// The feet of a body landing in the column at (x, z), near `level`: from the level (or a step above
// it when the body does not fit there), raised by up to a step under any ceiling, then lowered onto
// walkable ground no more than `drop` below the level. It is first lowered a step below the level,
// where the ground is as a rule, and only farther where there is none: a long sweep through the
// level costs several short ones.
std::optional<glm::vec3> LandingInColumn(const CollisionWorld& world, float x, float z, float level, float drop,
                                         const tune::MovementTuning& settings) {
  const float radius = settings.bodyRadius;
  const float height = settings.standingHeight;
  glm::vec3 feet(x, level, z);
  if (!ReachesIntoLevel(world, feet, settings)) {
    SweepBody(world, feet, glm::vec3(0.0f, settings.stepHeight, 0.0f), radius, height);
  } else {
    feet.y = level + settings.stepHeight;
    if (ReachesIntoLevel(world, feet, settings)) return std::nullopt;
  }
  const float down = feet.y - level + drop;
  const float nearDown = std::min(down, feet.y - level + settings.stepHeight);
  SweepHit ground = SweepBody(world, feet, glm::vec3(0.0f, -nearDown, 0.0f), radius, height);
  if (!ground.hit && down > nearDown) {
    ground = SweepBody(world, feet, glm::vec3(0.0f, nearDown - down, 0.0f), radius, height);
  }
  if (!IsWalkable(ground, settings)) return std::nullopt;
  return feet;
}

// The feet of a body standing in the column: landed there, and clear of the level.
std::optional<glm::vec3> StandingInColumn(const CollisionWorld& world, float x, float z, float level, float drop,
                                          const tune::MovementTuning& settings) {
  const std::optional<glm::vec3> feet = LandingInColumn(world, x, z, level, drop, settings);
  if (!feet || !StandsClear(world, *feet, settings)) return std::nullopt;
  return feet;
}

// The columns a release tries around a held body, nearest first: every grid step near the body,
// where a body held in a wall or a corner finds its spot, and farther out a grid twice as coarse
// each time the reach doubles, so that a release that finds nothing near tries 89 columns, not the
// 1,800 grid steps within the whole search (some milliseconds on a shipped map).
struct ReleaseBand {
  float reach;    // out to here
  float spacing;  // a column every this far along x and z
};
constexpr ReleaseBand kReleaseBands[] = {{0.75f, 0.25f}, {1.5f, 0.5f}, {3.0f, 1.0f}, {6.0f, 2.0f}};

struct ReleaseOffset {
  float x = 0.0f;
  float z = 0.0f;
  float across = 0.0f;  // x * x + z * z
};

const std::vector<ReleaseOffset>& ReleaseOffsetsNearestFirst() {
  static const std::vector<ReleaseOffset> offsets = [] {
    std::vector<ReleaseOffset> list;
    float innerSquared = -1.0f;  // the reach of the bands before, squared
    for (const ReleaseBand& band : kReleaseBands) {
      const int steps = static_cast<int>(band.reach / band.spacing);
      for (int i = -steps; i <= steps; ++i) {
        for (int k = -steps; k <= steps; ++k) {
          const float x = static_cast<float>(i) * band.spacing;
          const float z = static_cast<float>(k) * band.spacing;
          const float across = x * x + z * z;
          if (across <= band.reach * band.reach && across > innerSquared) list.push_back({x, z, across});
        }
      }
      innerSquared = band.reach * band.reach;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ReleaseOffset& a, const ReleaseOffset& b) { return a.across < b.across; });
    return list;
  }();
  return offsets;
}

struct SpotSearch {
  std::optional<glm::vec3> free;      // nearest spot that stands clear, in sight, and is not taken
  std::optional<glm::vec3> crowded;   // nearest spot that stands clear and is in sight
};

// The grid around `wanted`, nearest first, until a spot that is not taken turns up. With no
// `sightFrom`, every spot counts as in sight.
SpotSearch SearchAround(const CollisionWorld& world, const glm::vec3& wanted, const glm::vec3* sightFrom,
                        const std::vector<glm::vec3>& taken, const tune::MovementTuning& settings) {
  SpotSearch found;
  for (const GridOffset& offset : OffsetsNearestFirst()) {
    const float x = wanted.x + static_cast<float>(offset.x) * kGridStep;
    const float z = wanted.z + static_cast<float>(offset.z) * kGridStep;
    const std::optional<glm::vec3> feet = StandingInColumn(world, x, z, wanted.y, settings.stepHeight, settings);
    if (!feet) continue;
    if (sightFrom != nullptr && !InSight(world, *sightFrom, *feet, settings)) continue;
    if (!found.crowded) found.crowded = feet;
    if (!StandsInTakenSpot(*feet, taken, settings)) {
      found.free = feet;
      return found;
    }
  }
  return found;
}

}  // namespace

// Nearest counts the height too: columns are tried nearest first, until none left can be nearer
// than the spot found.
std::optional<glm::vec3> FindReleaseSpot(const CollisionWorld& world, const glm::vec3& held, const glm::vec3* cameFrom,
                                         const std::vector<glm::vec3>& taken, const tune::MovementTuning& settings) {
  std::optional<glm::vec3> best;
  float bestDistance = 0.0f;
  auto distanceTo = [&](const glm::vec3& feet) {
    const glm::vec3 d(feet.x - held.x, feet.y - held.y, feet.z - held.z);
    return d.x * d.x + d.y * d.y + d.z * d.z;
  };
  // Where the body last stood clear, brought down onto the ground under it, is a spot in sight of
  // itself: a step or two from the held body as a rule, so that only the few columns nearer than it
  // are tried.
  if (cameFrom != nullptr) {
    const std::optional<glm::vec3> feet =
        StandingInColumn(world, cameFrom->x, cameFrom->z, cameFrom->y, kReleaseDrop, settings);
    if (feet && feet->y <= held.y + settings.stepHeight && feet->y >= held.y - kReleaseDrop &&
        InSight(world, *cameFrom, *feet, settings) && !StandsInTakenSpot(*feet, taken, settings)) {
      best = feet;
      bestDistance = distanceTo(*feet);
    }
  }
  // The cheaper tests first: whether the body stands clear where it landed is asked last.
  for (const ReleaseOffset& offset : ReleaseOffsetsNearestFirst()) {
    if (best && !(offset.across < bestDistance)) break;
    const std::optional<glm::vec3> feet =
        LandingInColumn(world, held.x + offset.x, held.z + offset.z, held.y, kReleaseDrop, settings);
    if (!feet) continue;
    const float distance = distanceTo(*feet);
    if (best && !(distance < bestDistance)) continue;
    if (StandsInTakenSpot(*feet, taken, settings)) continue;
    if (cameFrom != nullptr && !InSight(world, *cameFrom, *feet, settings)) continue;
    if (!StandsClear(world, *feet, settings)) continue;
    best = feet;
    bestDistance = distance;
  }
  return best;
}

bool StandsClear(const CollisionWorld& world, const glm::vec3& feet, const tune::MovementTuning& settings) {
  if (ReachesIntoLevel(world, feet, settings)) return false;
  glm::vec3 probe = feet;
  return IsWalkable(SweepBody(world, probe, glm::vec3(0.0f, -settings.stepHeight, 0.0f), settings.bodyRadius,
                              settings.standingHeight),
                    settings);
}

std::optional<glm::vec3> FindSpawnSpot(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& wanted,
                                       const std::vector<glm::vec3>& taken, const tune::MovementTuning& settings) {
  std::optional<glm::vec3> point = from;
  if (!StandsClear(world, from, settings)) {
    point = SearchAround(world, from, nullptr, {}, settings).free;
  }
  const glm::vec3* sightFrom = point ? &*point : nullptr;
  if (StandsClear(world, wanted, settings) && (sightFrom == nullptr || InSight(world, *sightFrom, wanted, settings)) &&
      !StandsInTakenSpot(wanted, taken, settings)) {
    return wanted;
  }
  const SpotSearch search = SearchAround(world, wanted, sightFrom, taken, settings);
  if (search.free) return search.free;
  if (search.crowded) return search.crowded;
  return point;
}

bool StandsInTakenSpot(const glm::vec3& feet, const std::vector<glm::vec3>& taken,
                       const tune::MovementTuning& settings) {
  const float width = 2.0f * settings.bodyRadius;
  for (const glm::vec3& spot : taken) {
    if (std::fabs(feet.x - spot.x) < width && std::fabs(feet.z - spot.z) < width &&
        std::fabs(feet.y - spot.y) < settings.standingHeight) {
      return true;
    }
  }
  return false;
}
