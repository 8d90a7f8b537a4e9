// Bodies set into each shipped map's corners and walls, moved by the game's own step. Prints, per map:
//   - corners: bodies 2 to 30 cm into both walls of an inside corner (still, walking into it, and
//     sliding along one of the walls at 8 m/s): how many the first step leaves inside the level, and
//     how many are still inside after 1 s;
//   - deep: bodies 0.35 to 0.6 m into a wall (the centre at or past its face), still and walking on
//     into it for 1 s: how many stay inside for good, how many had their centre carried across a
//     surface, and how many fell more than 1 m (through the floor or out of the level);
//   - the first few of each that failed.
// Run from the folder that holds "assets" (the build's bin folder).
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
}

}  // namespace

int main() {
  const tune::Tuning tuning;
  Measure("MESA", "maps/Map Two/Map_Two.glb", tuning);
  Measure("SUBLEVEL", "maps/Map One/map_one.glb", tuning);
  return 0;
}
