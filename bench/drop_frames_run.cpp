// Death drops as the server steps them against the same drops as a client steps them, at several
// frame rates: where each comes to rest on either side. Bodies stand on a grid of columns (1 m, or
// "--spacing <m>") on every top a player can stand on beside a node of the bots' graph, as in the
// drop run; each dies once ("--deaths <n>" for more), rolled as the server rolls a death and
// stepped by the real server's drop step, tick by tick. The client takes the same roll as its
// session hands it over and steps it with its world objects, frame by frame, from a frame phase
// that moves on with each death. Prints, per map and frame rate: drops, how many rest other than bit for bit
// where the server's does, by over 10 cm and by over 1.2 m, the farthest, and the first such drop.
// Run from the folder that holds "assets" (the build's bin folder).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "client/game_session.h"
#include "client/match_frame.h"
#include "client/world_objects.h"
#include "game/tuning.h"
#include "net/nav_graph.h"
#include "net/server.h"
#include "net/server_bare_setup.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

namespace {

constexpr double kTick = 1.0 / 64.0;
constexpr double kGiveUpAfter = 60.0;  // seconds of play

struct FrameRate {
  const char* name;
  float low;  // a frame lasts between low and high seconds, drawn afresh each frame
  float high;
  int longFrame;  // the frame after the death that lasts 0.25 s, -1 none
};
const FrameRate kFrameRates[] = {
    {"20 fps", 1.0f / 20.0f, 1.0f / 20.0f, -1},     {"30 fps", 1.0f / 30.0f, 1.0f / 30.0f, -1},
    {"64 fps", 1.0f / 64.0f, 1.0f / 64.0f, -1},     {"144 fps", 1.0f / 144.0f, 1.0f / 144.0f, -1},
    {"240 fps", 1.0f / 240.0f, 1.0f / 240.0f, -1},  {"30-144 fps", 1.0f / 144.0f, 1.0f / 30.0f, -1},
    {"60 fps, one 0.25 s frame", 1.0f / 60.0f, 1.0f / 60.0f, 6},
};

struct MapCase {
  int index;
  const char* name;
  const char* path;
};
const MapCase kMaps[] = {{0, "SUBLEVEL", "maps/Map One/map_one.glb"}, {1, "MESA", "maps/Map Two/Map_Two.glb"}};

float Next01(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state >> 8) * 5.9604645e-08f;
}

bool BesideGraph(const net::NavGraph& graph, const glm::vec3& feet) {
  const int node = graph.Nearest(feet);
  if (node < 0) return false;
  const net::NavNode& n = graph.nodes[static_cast<size_t>(node)];
  const float dx = n.x - feet.x;
  const float dz = n.z - feet.z;
  return dx * dx + dz * dz <= graph.spacing * graph.spacing && std::fabs(n.y - feet.y) <= 1.0f;
}

bool AllRest(const IdList<DeathDrop>& drops) {
  for (const DeathDrop& drop : drops.items) {
    if (drop.resting == 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  float spacing = 1.0f;
  int deathsPerBody = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--spacing") == 0) spacing = std::max(static_cast<float>(std::atof(argv[i + 1])), 0.25f);
    if (std::strcmp(argv[i], "--deaths") == 0) deathsPerBody = std::max(std::atoi(argv[i + 1]), 1);
  }
  const tune::Tuning tuning;
  for (const MapCase& mapCase : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(mapCase.path);
    if (!map.loaded) {
      std::printf("%s: '%s' did not load\n", mapCase.name, mapCase.path);
      return 1;
    }
    std::vector<glm::vec3> spawns;
    for (const GeneratedMapSpawn& spawn : map.spawns) spawns.push_back(spawn.feet);
    net::NavGraph graph;
    graph.Build(map.world, tuning, spawns);
    std::vector<glm::vec3> bodies;
    for (const glm::vec3& feet : WalkableStandingPoints(map, tuning, spacing)) {
      if (BesideGraph(graph, feet)) bodies.push_back(feet);
    }
    // The real server with the map in a running room of nobody: its roll and its drop step.
    std::unique_ptr<net::Server> server = baresrv::MakeBareServer(1);
    if (!baresrv::UseGeneratedMap(*server, mapCase.index)) return 1;
    baresrv::OpenRoom(*server, 0, true, 0, 3, static_cast<uint8_t>(mapCase.index));
    const uint32_t firstSequence = server->dropSequence;
    for (const FrameRate& rate : kFrameRates) {
      // Every frame rate sees the same deaths.
      server->dropSequence = firstSequence;
      GameSession session;
      MatchFrame frame;
      frame.tuning = &tuning;
      frame.game = &session;
      frame.world = &map.world;
      frame.joined = true;
      frame.playing = true;
      frame.screen = 4;
      uint32_t frames = 0x2545F491u;
      long drops = 0, apart = 0, over10cm = 0, over1m = 0, serverLost = 0, unsettled = 0;
      float farthest = 0.0f;
      bool shown = false;
      const auto started = std::chrono::steady_clock::now();
      for (const glm::vec3& body : bodies) {
        for (int death = 0; death < deathsPerBody; ++death) {
          IdList<DeathDrop>& served = server->roomDrops[0];
          served.items.clear();
          // The server's roll, seeded as it seeds each death (its own lines left out).
          const uint32_t seed = net::HashMix(server->dropSequence);
          server->dropSequence += 1;
          std::vector<DeathDrop> spawned;
          RollDeathDrop(served, body, seed, server->tuning.match.drops, spawned);
          if (served.items.empty()) continue;
          // The client, playing for a moment before the roll reaches it, so that its step phase
          // differs from death to death.
          WorldObjects objects;
          double projectileAccumulator = 0.0;
          const int framesBefore = 1 + static_cast<int>(Next01(frames) * 4.0f);
          for (int f = 0; f < framesBefore; ++f) {
            frame.dt = rate.low + (rate.high - rate.low) * Next01(frames);
            StepWorldObjects(objects, frame, projectileAccumulator);
          }
          for (const DeathDrop& drop : spawned) {
            net::DropSpawnEntry entry;
            entry.id = drop.id;
            entry.kind = drop.kind;
            entry.position = drop.position;
            entry.velocity = drop.velocity;
            entry.spin = drop.spin;
            session.dropsSpawned.push_back(entry);
          }
          TakeWorldEvents(objects, frame);
          double clientClock = 0.0;
          double serverClock = 0.0;
          for (int f = 0; clientClock < kGiveUpAfter; ++f) {
            frame.dt = f == rate.longFrame ? 0.25f : rate.low + (rate.high - rate.low) * Next01(frames);
            clientClock += static_cast<double>(frame.dt);
            while (serverClock + kTick <= clientClock) {
              serverClock += kTick;
              server->StepDrops(static_cast<float>(kTick));
            }
            StepWorldObjects(objects, frame, projectileAccumulator);
            if (AllRest(served) && AllRest(objects.drops)) break;
          }
          for (const DeathDrop& here : objects.drops.items) {
            ++drops;
            const DeathDrop* there = FindById(served, here.id);
            if (there == nullptr) {
              ++serverLost;
              continue;
            }
            if (here.resting == 0 || there->resting == 0) ++unsettled;
            if (here.position.x == there->position.x && here.position.y == there->position.y &&
                here.position.z == there->position.z) {
              continue;
            }
            ++apart;
            const glm::vec3 d = here.position - there->position;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            over10cm += distance > 0.1f ? 1 : 0;
            over1m += distance > 1.2f ? 1 : 0;
            farthest = std::max(farthest, distance);
            if (distance > 1.2f && !shown) {
              shown = true;
              std::printf("%s, %s: body (%.9g, %.9g, %.9g) seed 0x%08x drop %u: client (%.2f, %.2f, %.2f), server "
                          "(%.2f, %.2f, %.2f)\n",
                          mapCase.name, rate.name, double(body.x), double(body.y), double(body.z), seed, here.id,
                          double(here.position.x), double(here.position.y), double(here.position.z),
                          double(there->position.x), double(there->position.y), double(there->position.z));
            }
          }
        }
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      const double share = drops > 0 ? 100.0 / static_cast<double>(drops) : 0.0;
      std::printf("%s, %s: %zu bodies, %ld drops: %ld (%.2f %%) rest apart from the server's, %ld (%.2f %%) by over "
                  "10 cm, %ld (%.3f %%) by over 1.2 m, farthest %.2f m; %ld gone on the server only, %ld not at rest "
                  "on one side; %.1f s\n",
                  mapCase.name, rate.name, bodies.size(), drops, apart, apart * share, over10cm, over10cm * share,
                  over1m, over1m * share, double(farthest), serverLost, unsettled, seconds);
      std::fflush(stdout);
    }
  }
  return 0;
}
