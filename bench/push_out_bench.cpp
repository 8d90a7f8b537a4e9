// The push-out of a body inside the level, through the movement step on SUBLEVEL (the map with the
// most walls and corners): the first step of a body 2 to 30 cm into a wall or a corner, and a step
// of a body buried too deep to be freed, tick after tick. Each runs in repetitions whose median is
// the figure to read.

#include <vector>

#include <benchmark/benchmark.h>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/player_state.h"
#include "game/tuning.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"
#include "support/player_sim.h"

namespace {

struct PushOutScene {
  GeneratedMap map;
  std::vector<PlayerState> inside;  // bodies the first step frees or not
  PlayerState buried;              // centre inside a 1 m thick outer wall
};

const PushOutScene& Scene() {
  static const PushOutScene* scene = [] {
    auto* s = new PushOutScene;
    const tune::Tuning tuning;
    s->map = LoadGeneratedMap("maps/Map One/map_one.glb");
    for (const float depth : {0.02f, 0.1f, 0.3f}) {
      for (const BodyInLevel& body : BodiesInWalls(s->map, tuning, depth)) {
        s->inside.push_back(testsim::SpawnedPlayer(body.feet, 1, tuning));
      }
      for (const BodyInLevel& body : BodiesInCorners(s->map, tuning, depth)) {
        s->inside.push_back(testsim::SpawnedPlayer(body.feet, 1, tuning));
      }
    }
    // The west outer wall stands from x = -25 to -24: a body 0.6 m into it has its centre inside
    // the wall, and every clear spot lies past one of the wall's faces.
    s->buried = testsim::SpawnedPlayer(glm::vec3(-24.25f, 0.01f, 0.0f), 1, tuning);
    return s;
  }();
  return *scene;
}

void BM_PushOutFirstStepOfABodyInside(benchmark::State& bench) {
  const PushOutScene& scene = Scene();
  const tune::Tuning tuning;
  const InputCommand cmd = testsim::Command(0.0f, 0, 0, 1);
  size_t next = 0;
  for (auto _ : bench) {
    PlayerState state = scene.inside[next];
    next = (next + 1) % scene.inside.size();
    benchmark::DoNotOptimize(MovePlayer(state, cmd, testsim::kDt, tuning, scene.map.world));
    benchmark::DoNotOptimize(state.position);
  }
  bench.counters["bodies"] = static_cast<double>(scene.inside.size());
}
BENCHMARK(BM_PushOutFirstStepOfABodyInside)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PushOutStepOfABodyThatCannotBeFreed(benchmark::State& bench) {
  const PushOutScene& scene = Scene();
  const tune::Tuning tuning;
  PlayerState state = scene.buried;
  uint32_t tick = 0;
  for (auto _ : bench) {
    InputCommand cmd = testsim::Command(0.0f, 0, 0, 1);
    cmd.tick = ++tick;
    benchmark::DoNotOptimize(MovePlayer(state, cmd, testsim::kDt, tuning, scene.map.world));
    benchmark::DoNotOptimize(state.position);
  }
}
BENCHMARK(BM_PushOutStepOfABodyThatCannotBeFreed)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
