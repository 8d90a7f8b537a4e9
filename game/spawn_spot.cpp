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

// The feet of a body standing in the column at (x, z), near `level`: from the level (or a step
// above it when the body does not fit there), raised by up to a step under any ceiling, then
// lowered onto walkable ground no more than `drop` below the level.
std::optional<glm::vec3> StandingInColumn(const CollisionWorld& world, float x, float z, float level, float drop,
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
  if (!IsWalkable(SweepBody(world, feet, glm::vec3(0.0f, -down, 0.0f), radius, height), settings)) {
    return std::nullopt;
  }
  if (!StandsClear(world, feet, settings)) return std::nullopt;
  return feet;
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
  for (const GridOffset& offset : OffsetsNearestFirst()) {
    const float ox = static_cast<float>(offset.x) * kGridStep;
    const float oz = static_cast<float>(offset.z) * kGridStep;
    const float across = ox * ox + oz * oz;
    if (best && !(across < bestDistance)) break;
    const std::optional<glm::vec3> feet =
        StandingInColumn(world, held.x + ox, held.z + oz, held.y, kReleaseDrop, settings);
    if (!feet) continue;
    const float rise = feet->y - held.y;
    const float distance = across + rise * rise;
    if (best && !(distance < bestDistance)) continue;
    if (cameFrom != nullptr && !InSight(world, *cameFrom, *feet, settings)) continue;
    if (StandsInTakenSpot(*feet, taken, settings)) continue;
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
