// What choosing spawn spots costs: the spots of both sides of a full room (32 orders each), worked
// out once per map as it is loaded, on each generated map; one free-for-all spawn in a full room,
// clear of the 31 live players; one team spawn in a full room, at its own spot or, with a live
// player standing there, near it; and one search that finds nothing in its whole reach, the most a
// single spot can cost; and the release of a player held inside the level: beside the wall he
// walked into, in no wall's sight at all (the most a release's search can cost), and with nothing
// near.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/asset_paths.h"
#include "game/collision_world.h"
#include "game/match_options.h"
#include "game/spawn_spot.h"
#include "game/tuning.h"
#include "net/server.h"
#include "net/server_maps.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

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
        net::WorkOutSideSpawnSpots(*map, tuning);
        benchmark::DoNotOptimize(map->sideSpawnSpots[0].data());
    }
    state.SetLabel(info.displayName);
}
BENCHMARK(BM_SideSpawnSpotsOfAFullRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A server with a full room of 32 on the map (a free-for-all, or 16 against 16), everyone spawned;
// nothing when the generated map or the combat rig does not load.
std::unique_ptr<net::Server> FullRoomOnMap(int index, uint8_t gameMode)
{
    auto server = std::make_unique<net::Server>();
    server->tuning = tune::Tuning::CopyForServer(tune::Tuning{});
    server->slots.resize(net::kMaxRoomMembers);
    const MapInfo& info = GetMapInfo(index);
    net::ServerMap& map = server->maps[static_cast<size_t>(index)];
    map.loaded = net::FillServerMap(map, index, info.displayName, AssetPath(info.mapFile), server->tuning);
    if (!map.loaded || !net::Server::LoadCombatRig(server->combatRig, server->tuning)) {
        return nullptr;
    }
    net::Room& room = server->rooms[0];
    room.inUse = 1;
    room.started = 1;
    room.settings.gameMode = gameMode;
    room.settings.mapIndex = static_cast<uint8_t>(index);
    for (int slot = 0; slot < net::kMaxRoomMembers; ++slot) {
        net::ClientSlot& client = server->slots[static_cast<size_t>(slot)];
        client.inUse = 1;
        client.room = 0;
        client.chosenTeam = gameMode == 1 ? net::kSideNone : static_cast<uint8_t>(slot % 2);
        client.primaryWeapon = 1;
        server->SpawnPlayer(slot);
    }
    return server;
}

// A free-for-all room of 32 on the map, everyone alive; each spawn is one member's again, among
// the 31 others where the match has put them.
void BM_FreeForAllSpawnInAFullRoom(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const std::unique_ptr<net::Server> server = FullRoomOnMap(index, 1);
    if (!server) {
        state.SkipWithError("generated map or combat rig did not load");
        return;
    }
    int slot = 0;
    for (auto _ : state) {
        server->SpawnPlayer(slot);
        benchmark::DoNotOptimize(server->slots[static_cast<size_t>(slot)].state.position);
        slot = (slot + 1) % net::kMaxRoomMembers;
    }
    state.SetLabel(GetMapInfo(index).displayName);
}
BENCHMARK(BM_FreeForAllSpawnInAFullRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A room of 16 against 16 on the map, everyone alive; each spawn is one member's again, among the
// 31 others. With the second argument 1, the next member stands on the spot of the member's first
// spawn as he comes back.
void BM_TeamSpawnInAFullRoom(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const bool spotTaken = state.range(1) != 0;
    const std::unique_ptr<net::Server> server = FullRoomOnMap(index, 0);
    if (!server) {
        state.SkipWithError("generated map or combat rig did not load");
        return;
    }
    std::vector<glm::vec3> firstSpots;
    for (const net::ClientSlot& client : server->slots) {
        firstSpots.push_back(client.state.position);
    }
    int slot = 0;
    for (auto _ : state) {
        const int next = (slot + 1) % net::kMaxRoomMembers;
        if (spotTaken) {
            server->slots[static_cast<size_t>(next)].state.position = firstSpots[static_cast<size_t>(slot)];
        }
        server->SpawnPlayer(slot);
        benchmark::DoNotOptimize(server->slots[static_cast<size_t>(slot)].state.position);
        slot = next;
    }
    state.SetLabel(std::string(GetMapInfo(index).displayName) + (spotTaken ? ", spot taken" : ", spot free"));
}
BENCHMARK(BM_TeamSpawnInAFullRoom)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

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

void BM_ReleaseSearchThatFindsNothing(benchmark::State& state)
{
    const tune::MovementTuning movement;
    CollisionWorld world;
    world.Clear();
    world.AddBox(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(10.0f, 5.0f, 10.0f));
    const std::vector<glm::vec3> taken;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindReleaseSpot(world, glm::vec3(0.0f), nullptr, taken, movement).has_value());
    }
}
BENCHMARK(BM_ReleaseSearchThatFindsNothing)->Unit(benchmark::kMicrosecond);

// Bodies 0.5 m into the walls of the generated map (their centres past the wall's face), each
// release one of them in turn. With the second argument 0 the body last stood clear a centimetre
// short of the wall; with 1 where it is held, so that no spot is in sight and the search tries all
// it may.
void BM_ReleaseSearchFromAWall(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const bool nothingInSight = state.range(1) != 0;
    const tune::Tuning tuning;
    const GeneratedMap map = LoadGeneratedMap(GetMapInfo(index).mapFile);
    if (!map.loaded) {
        state.SkipWithError("generated map did not load");
        return;
    }
    const std::vector<BodyInLevel> bodies = BodiesInWalls(map, tuning, 0.5f);
    if (bodies.empty()) {
        state.SkipWithError("no body in a wall");
        return;
    }
    const std::vector<glm::vec3> taken;
    size_t next = 0;
    for (auto _ : state) {
        const BodyInLevel& body = bodies[next];
        const glm::vec3 cameFrom = nothingInSight ? body.feet : body.feet - body.inward * (body.depth + 0.01f);
        benchmark::DoNotOptimize(FindReleaseSpot(map.world, body.feet, &cameFrom, taken, tuning.movement).has_value());
        next = (next + 1) % bodies.size();
    }
    state.SetLabel(std::string(GetMapInfo(index).displayName) + (nothingInSight ? ", nothing in sight" : ", beside"));
}
BENCHMARK(BM_ReleaseSearchFromAWall)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
