// Bodies set into each shipped map's corners and walls, moved by the game's own step. Prints, per map:
//   - corners: bodies 2 to 30 cm into both walls of an inside corner (still, walking into it, and
//     sliding along one of the walls at 8 m/s): how many the first step leaves inside the level, and
//     how many are still inside after 1 s;
//   - deep: bodies 0.35 to 0.6 m into a wall (the centre at or past its face), still and walking on
//     into it for 1 s: how many stay inside for good, how many had their centre carried across a
//     surface, and how many fell more than 1 m (through the floor or out of the level);
//   - grazing: bodies set 5 to 200 micrometres into the upright walls beside every standing point
//     (0.5 m apart, 8 ways) where a body a millimetre out of the wall stands clear, standing and
//     crouched, still and sliding along the wall; and corners: bodies touching such a wall swept
//     along it, both ways and down, and from the floor so met along it both ways, into the next
//     face they meet, and bodies 40 to 200 micrometres into the wall swept down onto the floor,
//     each set 5 to 200 micrometres into the face met: how many were inside, held, freed
//     farther than 1 mm and than 0.5 m, the farthest push-out and the most faces (apart by more
//     than 2.5 degrees) one body touched or reached into;
//   - the first few of each that failed.
// Run from the folder that holds "assets" (the build's bin folder).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/player_state.h"
#include "game/tuning.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"
#include "support/player_sim.h"

namespace {

using testsim::Command;
using testsim::kDt;
constexpr int kTicks = 64;
constexpr int kShown = 4;

glm::vec3 Centre(const glm::vec3& feet, float height) { return feet + glm::vec3(0.0f, 0.5f * height, 0.0f); }

// The yaw that looks along a horizontal direction (yaw 0 looks along -z, 90 along -x).
float YawAlong(const glm::vec3& way) { return std::atan2(-way.x, -way.z) * 57.29578f; }

struct Outcome {
  bool insideAfterFirst = false;
  bool insideAtEnd = false;
  bool crossed = false;
  bool under = false;
};

Outcome Run(const GeneratedMap& map, const tune::Tuning& tuning, const BodyInLevel& body, float yaw, int8_t forward,
            uint8_t buttons, const glm::vec3& velocity) {
  const float radius = tuning.movement.bodyRadius;
  PlayerState state = testsim::SpawnedPlayer(body.feet, 1, tuning);
  state.velocity = velocity;
  Outcome outcome;
  for (int i = 0; i < kTicks; ++i) {
    const glm::vec3 before = Centre(state.position, state.height);
    InputCommand cmd = Command(yaw, forward, buttons, 1);
    cmd.tick = static_cast<uint32_t>(i + 1);
    MovePlayer(state, cmd, kDt, tuning, map.world);
    // A ball of a millimetre, not a bare ray: a centre set exactly on a face may leave it freely.
    if (map.world.SweepSphere(before, Centre(state.position, state.height), 0.001f).hit) outcome.crossed = true;
    if (i == 0) outcome.insideAfterFirst = InsideLevel(map.world, state.position, radius, state.height);
  }
  outcome.insideAtEnd = InsideLevel(map.world, state.position, radius, state.height);
  outcome.under = state.position.y < body.feet.y - 1.0f;
  return outcome;
}

struct GrazeTally {
  long cases = 0;
  long inside = 0;
  long held = 0;
  long over1mm = 0;
  long thrown = 0;
  float farthest = 0.0f;
  int mostFaces = 0;
  int shown = 0;

  void Add(const char* name, const char* kind, const CollisionWorld& world, const glm::vec3& feet, float height,
           const glm::vec3& velocity, float radius) {
    ++cases;
    if (!BodyInsideLevel(world, feet, radius, height)) return;
    ++inside;
    glm::vec3 ways[64];
    mostFaces = std::max(mostFaces, world.OverlappedFaceWays(MakeBodyBox(feet, radius, height), ways, 64));
    glm::vec3 position = feet;
    const PushOut pushOut = PushOutOfLevel(world, position, velocity, radius, height);
    const glm::vec3 d = position - feet;
    const float moved = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (pushOut == PushOut::kStuck) ++held;
    if (moved > 0.001f) ++over1mm;
    if (moved > 0.5f) ++thrown;
    farthest = std::max(farthest, moved);
    if ((pushOut == PushOut::kStuck || moved > 0.001f) && shown++ < kShown) {
      std::printf("%s: %s body at (%.9g, %.9g, %.9g) height %.1f moving (%.1f, %.1f, %.1f) %s\n", name, kind,
                  double(feet.x), double(feet.y), double(feet.z), double(height), double(velocity.x),
                  double(velocity.y), double(velocity.z),
                  pushOut == PushOut::kStuck ? "held" : ("freed by " + std::to_string(moved) + " m").c_str());
    }
  }
  void Print(const char* name, const char* kind) const {
    std::printf("%s: %s %ld cases, %ld inside, %ld held, %ld freed by over 1 mm, %ld by over 0.5 m, farthest "
                "%.6f m; at most %d faces apart touched at once\n",
                name, kind, cases, inside, held, over1mm, thrown, double(farthest), mostFaces);
  }
};

void MeasureGrazing(const char* name, const GeneratedMap& map, const tune::Tuning& tuning) {
  const float radius = tuning.movement.bodyRadius;
  const float depths[] = {0.000005f, 0.00001f, 0.00002f, 0.00005f, 0.0001f, 0.0002f};
  GrazeTally grazing, corners;
  for (const glm::vec3& feet : StandingPoints(map, tuning, 0.5f)) {
    const glm::vec3 centre = Centre(feet, tuning.movement.standingHeight);
    for (int way = 0; way < 8; ++way) {
      const float angle = 0.7853982f * static_cast<float>(way);
      const SweepHit wall =
          map.world.SweepSphere(centre, centre + glm::vec3(std::sin(angle), 0.0f, std::cos(angle)) * 2.0f, 0.0f);
      if (!wall.hit || std::fabs(wall.normal.y) > 0.02f) continue;
      const float flat = std::hypot(wall.normal.x, wall.normal.z);
      const glm::vec3 n(wall.normal.x / flat, 0.0f, wall.normal.z / flat);
      const float across = radius * (std::fabs(n.x) + std::fabs(n.z));
      // The feet moved along the wall's way so that the box's nearest corner is `depth` into it.
      auto into = [&](float depth) {
        const float now = n.x * (feet.x - wall.point.x) + n.z * (feet.z - wall.point.z);
        return feet + n * (across - depth - now);
      };
      const glm::vec3 along(-n.z, 0.0f, n.x);
      for (const float height : {tuning.movement.standingHeight, tuning.movement.crouchHeight}) {
        // Only where the body, a millimetre out of the wall, stands clear: into that wall alone.
        if (BodyInsideLevel(map.world, into(-0.001f), radius, height)) continue;
        for (const float depth : depths) {
          for (const glm::vec3& velocity : {glm::vec3(0.0f), along * 7.2f}) {
            grazing.Add(name, "grazing", map.world, into(depth), height, velocity, radius);
          }
        }
        // Touching the wall, swept along it (both ways, and down) into the next face met.
        const glm::vec3 touching = into(-0.00001f);
        if (BodyInsideLevel(map.world, touching, radius, height)) continue;
        // And from there on the floor (touching it too), along the wall into the next face met.
        auto sweepInto = [&](const glm::vec3& from, const glm::vec3& way, glm::vec3* contact) {
          const glm::vec3 motion = way * 3.0f;
          const SweepHit next = map.world.SweepShape(MakeBodyBox(from, radius, height), motion);
          if (!next.hit) return;
          const float facing = -(next.normal.x * way.x + next.normal.y * way.y + next.normal.z * way.z);
          if (facing < 0.05f) return;
          const glm::vec3 at = from + motion * next.fraction;
          if (contact != nullptr) *contact = at;
          for (const float depth : depths) {
            corners.Add(name, "corner", map.world, at + way * (depth / facing), height, way * 7.2f, radius);
          }
        };
        sweepInto(touching, along, nullptr);
        sweepInto(touching, -along, nullptr);
        glm::vec3 onFloor(0.0f, -1e9f, 0.0f);
        sweepInto(touching, glm::vec3(0.0f, -1.0f, 0.0f), &onFloor);
        if (onFloor.y > -1e8f && !BodyInsideLevel(map.world, onFloor, radius, height)) {
          sweepInto(onFloor, along, nullptr);
          sweepInto(onFloor, -along, nullptr);
        }
        // Already in the wall, swept down along it onto the floor and set into the floor too.
        for (const float wallDepth : {0.00004f, 0.0001f, 0.0002f}) {
          sweepInto(into(wallDepth), glm::vec3(0.0f, -1.0f, 0.0f), nullptr);
        }
      }
    }
  }
  grazing.Print(name, "grazing");
  corners.Print(name, "corners");
}

void Measure(const char* name, const char* path, const tune::Tuning& tuning) {
  const GeneratedMap map = LoadGeneratedMap(path);
  if (!map.loaded) {
    std::printf("%s: could not load %s\n", name, path);
    return;
  }
  int cornerCases = 0, leftInside = 0, stayedInside = 0, cornerCrossed = 0, shown = 0;
  for (const float depth : {0.02f, 0.05f, 0.1f, 0.2f, 0.3f}) {
    for (const BodyInLevel& body : BodiesInCorners(map, tuning, depth)) {
      // Along the wall met along z, into the one met along x.
      const glm::vec3 along(body.inward.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
      const struct {
        float yaw;
        int8_t forward;
        glm::vec3 velocity;
      } moves[] = {{YawAlong(body.inward), 0, glm::vec3(0.0f)},
                   {YawAlong(body.inward), 127, body.inward * 5.0f},
                   {YawAlong(along), 127, along * 8.0f}};
      for (const auto& move : moves) {
        ++cornerCases;
        const Outcome o = Run(map, tuning, body, move.yaw, move.forward, kButtonSprint, move.velocity);
        leftInside += o.insideAfterFirst ? 1 : 0;
        stayedInside += o.insideAtEnd ? 1 : 0;
        cornerCrossed += o.crossed ? 1 : 0;
        if ((o.insideAfterFirst || o.crossed) && shown++ < kShown) {
          std::printf("%s: corner body at (%.9g, %.9g, %.9g), %.2f m in%s%s\n", name, double(body.feet.x),
                      double(body.feet.y), double(body.feet.z), double(depth), o.insideAtEnd ? ", inside for good" : "",
                      o.crossed ? ", crossed a surface" : "");
        }
      }
    }
  }
  std::printf("%s: corners %d cases, %d left inside by the first step, %d inside after 1 s, %d crossed a surface\n",
              name, cornerCases, leftInside, stayedInside, cornerCrossed);

  int deepCases = 0, stuck = 0, crossed = 0, under = 0;
  shown = 0;
  for (const float depth : {0.35f, 0.4f, 0.5f, 0.6f}) {
    for (const BodyInLevel& body : BodiesInWalls(map, tuning, depth)) {
      for (const int8_t forward : {int8_t{0}, int8_t{127}}) {
        ++deepCases;
        const Outcome o = Run(map, tuning, body, YawAlong(body.inward), forward, 0,
                              forward != 0 ? body.inward * 4.6f : glm::vec3(0.0f));
        stuck += o.insideAtEnd ? 1 : 0;
        crossed += o.crossed ? 1 : 0;
        under += o.under ? 1 : 0;
        if ((o.crossed || o.under) && shown++ < kShown) {
          std::printf("%s: deep body at (%.9g, %.9g, %.9g), %.2f m in, %s%s%s\n", name, double(body.feet.x),
                      double(body.feet.y), double(body.feet.z), double(depth), forward != 0 ? "walking" : "still",
                      o.crossed ? ", crossed a surface" : "", o.under ? ", fell" : "");
        }
      }
    }
  }
  std::printf("%s: deep %d cases, %d inside for good, %d crossed a surface, %d fell\n", name, deepCases,
              stuck, crossed, under);
  MeasureGrazing(name, map, tuning);
}

}  // namespace

int main() {
  const tune::Tuning tuning;
  Measure("MESA", "maps/Map Two/Map_Two.glb", tuning);
  Measure("SUBLEVEL", "maps/Map One/map_one.glb", tuning);
  return 0;
}
