// Players walked with the game's own step from every standing point of each shipped map a player
// can reach (points 0.01 m above every walkable top, 1.5 m apart, where the bots' navigation graph,
// grown from the spawns, has a node within 2 m; not the tops of the walls around it): 8 ways, each
// turned by a different amount at every point (within half the angle between two ways), sprinting
// or crouching (crouch and sprint held), with and without a jump on every tick where
// tick % 90 == 30, 3 s each; and the same into the nearest wall met within 2 m, head-on and at
// angles, and along it both ways, leaning into it, so sliding along it into whatever corner it
// ends in. Every other point is walked unarmed, the others with a weapon that changes from point to
// point. Prints, per map:
//   - walks and steps run;
//   - held: walks in which the step held the body inside the level (no clear spot in reach);
//   - push-outs: steps that moved a body out of the level, how many of them farther than 0.1 m and
//     the farthest;
//   - the farthest one step moved a body, and steps that moved it farther than 0.5 m;
//   - hangs: walks in which the body stays in the air without moving for 0.5 s;
//   - crossings: steps that took the centre (a ball of a millimetre) across a surface;
//   - out: walks that end below the level;
//   - the first few of each fault, where the walk began and where it went wrong.
// Optional arguments: "mesa" or "sublevel" for one map only (or "both"), then a point stride (1 =
// every point), then how many ways to walk from each point (8; more meet the walls at more angles).
// Run from the folder that holds "assets" (the build's bin folder).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/player_state.h"
#include "game/tuning.h"
#include "net/nav_graph.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"
#include "support/player_sim.h"

namespace {

using net::HashMix;
using testsim::kDt;
constexpr int kWalkTicks = 64 * 3;
constexpr int kStillTicks = 32;
constexpr int kShown = 6;
constexpr float kFarPush = 0.1f;
constexpr float kFarStep = 0.5f;

struct Walk {
  glm::vec3 feet{0.0f};
  uint16_t yaw = 0;
  int8_t side = 0;
  uint8_t buttons = 0;
  bool jumps = false;
  uint8_t weapon = 0;
};

struct Tally {
  long walks = 0;
  long steps = 0;
  long held = 0;
  long pushOuts = 0;
  long farPushOuts = 0;
  float farthestPush = 0.0f;
  long farSteps = 0;
  float farthestStep = 0.0f;
  long hangs = 0;
  long crossings = 0;
  long out = 0;
  std::vector<std::string> shown;

  void Add(const Tally& o) {
    walks += o.walks;
    steps += o.steps;
    held += o.held;
    pushOuts += o.pushOuts;
    farPushOuts += o.farPushOuts;
    farthestPush = std::max(farthestPush, o.farthestPush);
    farSteps += o.farSteps;
    farthestStep = std::max(farthestStep, o.farthestStep);
    hangs += o.hangs;
    crossings += o.crossings;
    out += o.out;
    for (const std::string& line : o.shown) {
      if (shown.size() < kShown * 4) shown.push_back(line);
    }
  }
};

float Distance(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

glm::vec3 Centre(const PlayerState& state) {
  return state.position + glm::vec3(0.0f, 0.5f * state.height, 0.0f);
}

uint16_t YawUnits(float degrees) {
  double turns = degrees / 360.0;
  turns -= std::floor(turns);
  return static_cast<uint16_t>(std::lround(turns * 65536.0) & 0xFFFF);
}

std::string Describe(const char* what, const Walk& walk, int tick, const PlayerState& state, float amount) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: from (%.3f, %.3f, %.3f) yaw %u side %d buttons %u%s weapon %u, tick %d at (%.4f, %.4f, %.4f)"
                " %.4f",
                what, double(walk.feet.x), double(walk.feet.y), double(walk.feet.z), unsigned(walk.yaw),
                int(walk.side), unsigned(walk.buttons), walk.jumps ? " jumping" : "", unsigned(walk.weapon), tick,
                double(state.position.x), double(state.position.y), double(state.position.z), double(amount));
  return line;
}

void Note(Tally& tally, long count, const std::string& line) {
  if (count <= 2 && tally.shown.size() < kShown * 4) tally.shown.push_back(line);
}

void RunWalk(const GeneratedMap& map, const tune::Tuning& tuning, const Walk& walk, Tally& tally) {
  const float radius = tuning.movement.bodyRadius;
  PlayerState state = testsim::SpawnedPlayer(walk.feet, walk.weapon, tuning);
  state.onGround = 0;
  bool held = false;
  bool hung = false;
  int stillInTheAir = 0;
  for (int i = 0; i < kWalkTicks; ++i) {
    InputCommand cmd;
    cmd.tick = static_cast<uint32_t>(i + 1);
    cmd.yaw = walk.yaw;
    cmd.forward = 127;
    cmd.side = walk.side;
    cmd.weapon = walk.weapon;
    cmd.buttons = walk.buttons;
    if (walk.jumps && cmd.tick % 90 == 30) cmd.buttons |= kButtonJump;
    const PlayerState before = state;
    const PushOut pushOut = MovePlayer(state, cmd, kDt, tuning, map.world);
    ++tally.steps;
    if (pushOut == PushOut::kStuck && !held) {
      held = true;
      ++tally.held;
      Note(tally, tally.held, Describe("held", walk, i + 1, state, 0.0f));
    }
    if (pushOut == PushOut::kMoved) {
      glm::vec3 pushed = before.position;
      PushOutOfLevel(map.world, pushed, before.velocity, radius, before.height);
      const float push = Distance(pushed, before.position);
      ++tally.pushOuts;
      tally.farthestPush = std::max(tally.farthestPush, push);
      if (push > kFarPush) {
        ++tally.farPushOuts;
        Note(tally, tally.farPushOuts, Describe("far push-out", walk, i + 1, state, push));
      }
    }
    const float moved = Distance(state.position, before.position);
    tally.farthestStep = std::max(tally.farthestStep, moved);
    if (moved > kFarStep) {
      ++tally.farSteps;
      Note(tally, tally.farSteps, Describe("far step", walk, i + 1, state, moved));
    }
    if (map.world.SweepSphere(Centre(before), Centre(state), 0.001f).hit) {
      ++tally.crossings;
      Note(tally, tally.crossings, Describe("crossing", walk, i + 1, state, moved));
    }
    const bool still = state.onGround == 0 && moved < 0.0001f && pushOut != PushOut::kStuck;
    stillInTheAir = still ? stillInTheAir + 1 : 0;
    if (stillInTheAir >= kStillTicks && !hung) {
      hung = true;
      ++tally.hangs;
      Note(tally, tally.hangs, Describe("hang", walk, i + 1, state, 0.0f));
    }
  }
  ++tally.walks;
  if (state.position.y < map.bounds.min.y - 0.01f) {
    ++tally.out;
    Note(tally, tally.out, Describe("out of the level", walk, kWalkTicks, state, 0.0f));
  }
}

// The walks from one standing point.
std::vector<Walk> WalksFrom(const GeneratedMap& map, const tune::Tuning& tuning, const glm::vec3& feet,
                            uint8_t weapon, int ways) {
  std::vector<Walk> walks;
  const int turn = 65536 / ways;
  for (int way = 0; way < ways; ++way) {
    // Each way turned by up to half the angle between two ways, differently at every point, so
    // that walls are met at every angle.
    const uint32_t hash = HashMix(static_cast<uint32_t>(std::lround(feet.x * 4.0f)) * 73856093u ^
                                  static_cast<uint32_t>(std::lround(feet.z * 4.0f)) * 19349663u ^
                                  static_cast<uint32_t>(way) * 83492791u);
    const int offset = static_cast<int>(hash % static_cast<uint32_t>(turn)) - turn / 2;
    const uint16_t yaw = static_cast<uint16_t>(way * turn + offset);
    for (const uint8_t buttons : {uint8_t{kButtonSprint}, uint8_t{kButtonCrouch | kButtonSprint}}) {
      for (const bool jumps : {false, true}) walks.push_back({feet, yaw, 0, buttons, jumps, weapon});
    }
  }
  // Into the nearest wall met within 2 m in one of 8 ways, head-on and at 25, 50 and 75 degrees,
  // and along it both ways leaning into it, each as above.
  const glm::vec3 centre = feet + glm::vec3(0.0f, 0.5f * tuning.movement.standingHeight, 0.0f);
  SweepHit nearest;
  for (int way = 0; way < 8; ++way) {
    const float angle = 0.7853982f * static_cast<float>(way);
    const SweepHit wall =
        map.world.SweepSphere(centre, centre + glm::vec3(std::sin(angle), 0.0f, std::cos(angle)) * 2.0f, 0.0f);
    if (wall.hit && std::fabs(wall.normal.y) <= 0.5f && wall.fraction < nearest.fraction) nearest = wall;
  }
  if (!nearest.hit) return walks;
  const float flat = std::hypot(nearest.normal.x, nearest.normal.z);
  const glm::vec3 n(nearest.normal.x / flat, 0.0f, nearest.normal.z / flat);
  const float into = std::atan2(n.x, n.z) * 57.29578f;  // the yaw that looks into the wall
  for (const float turn : {0.0f, 25.0f, -50.0f, 75.0f, 90.0f, -90.0f}) {
    // Along the wall (turned 90 degrees), the side key leans into it.
    const int8_t side = turn == 90.0f ? 127 : turn == -90.0f ? -127 : 0;
    for (const uint8_t buttons : {uint8_t{kButtonSprint}, uint8_t{kButtonCrouch | kButtonSprint}}) {
      for (const bool jumps : {false, true}) {
        walks.push_back({feet, YawUnits(into + turn), side, buttons, jumps, weapon});
      }
    }
  }
  return walks;
}

void Measure(const char* name, const std::string& relative, const tune::Tuning& tuning, size_t stride, int ways) {
  const GeneratedMap map = LoadGeneratedMap(relative);
  if (!map.loaded) {
    std::printf("%s: could not load %s\n", name, relative.c_str());
    return;
  }
  std::vector<glm::vec3> seeds;
  for (const GeneratedMapSpawn& spawn : map.spawns) seeds.push_back(spawn.feet);
  net::NavGraph graph;
  graph.Build(map.world, tuning, seeds);
  std::vector<glm::vec3> points;
  for (const glm::vec3& point : StandingPoints(map, tuning, 1.5f)) {
    const int node = graph.Nearest(point);
    if (node < 0) continue;
    const net::NavNode& near = graph.nodes[static_cast<size_t>(node)];
    if (std::fabs(near.y - point.y) < 1.0f && std::hypot(near.x - point.x, near.z - point.z) < 2.0f) {
      points.push_back(point);
    }
  }
  const auto begun = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  std::mutex mutex;
  Tally total;
  const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      Tally tally;
      for (size_t n = next.fetch_add(stride); n < points.size(); n = next.fetch_add(stride)) {
        const size_t index = n / stride;
        const uint8_t weapon = index % 2 == 0 ? 0 : static_cast<uint8_t>(1 + (index / 2) % 9);
        for (const Walk& walk : WalksFrom(map, tuning, points[n], weapon, ways)) RunWalk(map, tuning, walk, tally);
      }
      const std::lock_guard<std::mutex> lock(mutex);
      total.Add(tally);
    });
  }
  for (std::thread& thread : pool) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  std::printf("%s: %zu standing points, %ld walks, %ld steps; held %ld; push-outs %ld (%ld over %.1f m, farthest "
              "%.4f m); farthest step %.4f m (%ld over %.1f m); hangs %ld; crossings %ld; out %ld (%.1f s)\n",
              name, (points.size() + stride - 1) / stride, total.walks, total.steps, total.held, total.pushOuts,
              total.farPushOuts, double(kFarPush), double(total.farthestPush), double(total.farthestStep),
              total.farSteps, double(kFarStep), total.hangs, total.crossings, total.out, seconds);
  for (const std::string& line : total.shown) std::printf("  %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const size_t stride = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 1;
  const int ways = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 256) : 8;
  const tune::Tuning tuning;
  if (only != "sublevel") Measure("MESA", "maps/Map Two/Map_Two.glb", tuning, stride, ways);
  if (only != "mesa") Measure("SUBLEVEL", "maps/Map One/map_one.glb", tuning, stride, ways);
  return 0;
}
