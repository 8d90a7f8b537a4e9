// Death drops rolled out of bodies standing all over each shipped map, stepped with the game's own
// drop step until they rest. Bodies stand on a 0.5 m grid of columns, on every top a player can
// stand on (slopes included) where a body stands clear and players go: beside a node of the bots'
// graph, which holds only what the spawns reach (the tops of the outer walls are left out). Each
// dies four times ("--deaths <n>" for more), each death with a seed of its own (the drop number
// mixed as the server mixes it). Prints, per map:
//   - bodies, deaths, drops rolled;
//   - fell out: removed below the kill height (the lowest point of the map minus the tuning's depth);
//   - passed under a surface: a step of the drop moved its centre across a surface (a ray from where
//     it was to where it is hits the level past its start);
//   - came to rest, still moving when their lifetime ran out, and the time the stepping took;
//   - the first few failures (body, seed, drop) to reproduce.
// With "--save <file>" the rest positions are written; with "--compare <file>" they are compared with
// an earlier run's: how many drops ended otherwise, how many rest elsewhere and by how much.
// Run from the folder that holds "assets" (the build's bin folder).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/collision_world.h"
#include "game/death_drop.h"
#include "game/tuning.h"
#include "net/nav_graph.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr int kShown = 6;

struct MapCase {
  const char* name;
  const char* path;
};
const MapCase kMaps[] = {{"SUBLEVEL", "maps/Map One/map_one.glb"}, {"MESA", "maps/Map Two/Map_Two.glb"}};

enum class End : uint8_t { kRested, kFellOut, kExpired };

struct DropRecord {
  glm::vec3 rest{0.0f};
  uint8_t end = 0;
  uint8_t crossed = 0;
};

struct Tally {
  long bodies = 0;
  long deaths = 0;
  long drops = 0;
  long fellOut = 0;
  long passedUnder = 0;
  long rested = 0;
  long expired = 0;
  long steps = 0;
  int shownFellOut = 0;
  int shownUnder = 0;
};

// A standing point within a column of a node of the graph, at about its height.
bool BesideGraph(const net::NavGraph& graph, const glm::vec3& feet) {
  const int node = graph.Nearest(feet);
  if (node < 0) return false;
  const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
  const float dx = n.x - feet.x;
  const float dz = n.z - feet.z;
  return dx * dx + dz * dz <= graph.spacing * graph.spacing && std::fabs(n.y - feet.y) <= 1.0f;
}

// Steps one drop alone (drops do not meet each other) until it rests or is removed.
DropRecord Follow(const CollisionWorld& world, const tune::DropTuning& tuning, float killHeight, const DeathDrop& drop,
                  long& steps) {
  IdList<DeathDrop> one;
  one.items.push_back(drop);
  DropRecord record;
  for (;;) {
    const glm::vec3 before = one.items[0].position;
    AdvanceDrops(one, kDt, world, tuning, killHeight);
    ++steps;
    if (one.items.empty()) {
      record.end = static_cast<uint8_t>(before.y < killHeight ? End::kFellOut : End::kExpired);
      record.rest = before;
      return record;
    }
    const DeathDrop& now = one.items[0];
    // A drop set exactly on a face may leave it: a hit where the ray starts is no crossing.
    const SweepHit path = world.SweepSphere(before, now.position, 0.0f);
    if (path.hit && path.fraction > 0.0f) record.crossed = 1;
    if (now.resting != 0) {
      record.end = static_cast<uint8_t>(End::kRested);
      record.rest = now.position;
      return record;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* saveTo = nullptr;
  const char* compareWith = nullptr;
  int deathsPerBody = 4;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--save") == 0) saveTo = argv[i + 1];
    if (std::strcmp(argv[i], "--compare") == 0) compareWith = argv[i + 1];
    if (std::strcmp(argv[i], "--deaths") == 0) deathsPerBody = std::max(std::atoi(argv[i + 1]), 1);
  }
  const tune::Tuning tuning;
  const tune::DropTuning& drops = tuning.match.drops;
  std::vector<DropRecord> all;
  for (const MapCase& mapCase : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(mapCase.path);
    if (!map.loaded) {
      std::printf("%s: '%s' did not load\n", mapCase.name, mapCase.path);
      return 1;
    }
    const float killHeight = map.bounds.min.y - tuning.match.killFloorDepth;
    std::vector<glm::vec3> spawns;
    for (const GeneratedMapSpawn& spawn : map.spawns) spawns.push_back(spawn.feet);
    net::NavGraph graph;
    graph.Build(map.world, tuning, spawns);
    std::vector<glm::vec3> bodies;
    for (const glm::vec3& feet : WalkableStandingPoints(map, tuning, 0.5f)) {
      if (BesideGraph(graph, feet)) bodies.push_back(feet);
    }
    Tally tally;
    uint32_t sequence = 0x9E3779B9u;
    const auto started = std::chrono::steady_clock::now();
    for (const glm::vec3& body : bodies) {
      ++tally.bodies;
      for (int death = 0; death < deathsPerBody; ++death) {
        ++tally.deaths;
        const uint32_t seed = net::HashMix(sequence);
        sequence += 1;
        IdList<DeathDrop> rolled;
        std::vector<DeathDrop> spawned;
        RollDeathDrop(rolled, body, seed, drops, spawned);
        for (size_t d = 0; d < spawned.size(); ++d) {
          ++tally.drops;
          const DropRecord record = Follow(map.world, drops, killHeight, spawned[d], tally.steps);
          all.push_back(record);
          const End end = static_cast<End>(record.end);
          if (end == End::kRested) ++tally.rested;
          if (end == End::kExpired) ++tally.expired;
          if (end == End::kFellOut) ++tally.fellOut;
          if (record.crossed != 0) ++tally.passedUnder;
          const bool show = end == End::kFellOut ? tally.shownFellOut++ < kShown
                                                 : record.crossed != 0 && tally.shownUnder++ < kShown;
          if (show) {
            std::printf("%s: body (%.9g, %.9g, %.9g) seed 0x%08x drop %zu: %s%s\n", mapCase.name, double(body.x),
                        double(body.y), double(body.z), seed, d, end == End::kFellOut ? "fell out" : "stayed",
                        record.crossed != 0 ? ", passed under a surface" : "");
          }
        }
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %ld bodies, %ld deaths, %ld drops rolled: %ld fell out, %ld passed under a surface, "
                "%ld came to rest, %ld still moving at the end of their lifetime; %ld steps in %.2f s\n",
                mapCase.name, tally.bodies, tally.deaths, tally.drops, tally.fellOut, tally.passedUnder,
                tally.rested, tally.expired, tally.steps, seconds);
  }
  if (saveTo != nullptr) {
    FILE* file = std::fopen(saveTo, "wb");
    if (file == nullptr || std::fwrite(all.data(), sizeof(DropRecord), all.size(), file) != all.size()) {
      std::printf("could not write %s\n", saveTo);
      return 1;
    }
    std::fclose(file);
  }
  if (compareWith != nullptr) {
    std::vector<DropRecord> before(all.size());
    FILE* file = std::fopen(compareWith, "rb");
    if (file == nullptr || std::fread(before.data(), sizeof(DropRecord), before.size(), file) != before.size()) {
      std::printf("could not read %zu drops from %s\n", all.size(), compareWith);
      return 1;
    }
    std::fclose(file);
    long bothRested = 0, moved = 0, over1mm = 0, over1cm = 0, over10cm = 0, over1m = 0, endChanged = 0;
    float farthest = 0.0f;
    for (size_t i = 0; i < all.size(); ++i) {
      if (before[i].end != all[i].end) ++endChanged;
      if (before[i].end != static_cast<uint8_t>(End::kRested) || all[i].end != static_cast<uint8_t>(End::kRested)) {
        continue;
      }
      ++bothRested;
      const glm::vec3 d = all[i].rest - before[i].rest;
      const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (distance > 0.0f) ++moved;
      if (distance > 0.001f) ++over1mm;
      if (distance > 0.01f) ++over1cm;
      if (distance > 0.1f) ++over10cm;
      if (distance > 1.0f) ++over1m;
      farthest = std::max(farthest, distance);
    }
    std::printf("compared with %s: %ld drops ended otherwise; of %ld resting in both, %ld rest elsewhere, %ld by "
                "over 1 mm, %ld by over 1 cm, %ld by over 10 cm, %ld by over 1 m, farthest %.4f m\n",
                compareWith, endChanged, bothRested, moved, over1mm, over1cm, over10cm, over1m, double(farthest));
  }
  return 0;
}
