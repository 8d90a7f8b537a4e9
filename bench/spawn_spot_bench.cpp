// What choosing spawn spots costs: the spots of both sides of a full room (32 orders each), worked
// out once per map at its first spawn, on each generated map; and one search that finds nothing in
// its whole reach, the most a single spot can cost.

#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/asset_paths.h"
#include "game/collision_world.h"
#include "game/match_options.h"
#include "game/spawn_spot.h"
#include "game/tuning.h"
#include "net/server.h"
#include "net/server_maps.h"

namespace {

void BM_SideSpawnSpotsOfAFullRoom(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const tune::Tuning tuning;
    auto map = std::make_unique<net::ServerMap>();
    const MapInfo& info = GetMapInfo(index);
    if (!net::FillServerMap(*map, index, info.displayName, AssetPath(info.mapFile), tuning)) {
        state.SkipWithError("generated map did not load");
        return;
    }
    for (auto _ : state) {
        map->sideSpawnSpots = {};
        map->spawnSpotOrders = 0;
        map->spawnSpotsFrom.clear();
        benchmark::DoNotOptimize(net::SideSpawnSpot(*map, kTeamRed, 0, tuning));
    }
    state.SetLabel(info.displayName);
}
BENCHMARK(BM_SideSpawnSpotsOfAFullRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SpawnSpotSearchThatFindsNothing(benchmark::State& state)
{
    const tune::MovementTuning movement;
    CollisionWorld world;
    world.Clear();
    world.AddBox(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(10.0f, 2.0f, 10.0f));
    const std::vector<glm::vec3> taken;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FindSpawnSpot(world, glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), taken, movement).has_value());
    }
}
BENCHMARK(BM_SpawnSpotSearchThatFindsNothing)->Unit(benchmark::kMillisecond);

}  // namespace
