// The movement step on the generated maps: every spawn is standable, and bodies never end a step
// inside the level or below it, are never held there and never moved farther than their speed
// carries them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/tuning.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"
#include "support/player_sim.h"

using testsim::Command;
using testsim::RunTicks;
using testsim::SpawnedPlayer;

namespace {

const char* const kMovementMaps[] = {"maps/Map One/map_one.glb", "maps/Map Two/Map_Two.glb"};

}  // namespace

TEST(MovementOnMaps, EverySpawnIsStandable) {
  const tune::Tuning tuning;
  for (const char* path : kMovementMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    ASSERT_FALSE(map.spawns.empty()) << path;
    for (const GeneratedMapSpawn& spawn : map.spawns) {
      PlayerState state = SpawnedPlayer(spawn.feet, 1, tuning);
      state.onGround = 0;
      RunTicks(state, 64, [&](int) { return Command(spawn.facing, 0, 0, 1); }, tuning, map.world);
      EXPECT_EQ(state.onGround, 1) << path << " spawn at " << spawn.feet.x << " " << spawn.feet.z;
      EXPECT_NEAR(state.position.y, spawn.feet.y, 0.25f) << path;
      EXPECT_FALSE(BodyOverlaps(map.world, state.position, tuning.movement.bodyRadius, state.height)) << path;
    }
  }
}

TEST(MovementOnMaps, BodiesNeverEndAStepDeeperInThanAGrazeOrBelowTheLevel) {
  // A step's sweeps stop a millimetre short of a surface, but a position tens of metres from the
  // origin rounds by micrometres, so a step may end a body a few hundredths of a millimetre into a
  // face: grazing it, never deeper than that margin. The next step's push-out frees such a body in
  // place. Run, turn, hop and crouch for 12 seconds from every spawn; and walk on MESA where a
  // crouched sprint past a slanted wall ends steps grazing it.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  struct Walk {
    glm::vec3 feet;
    float facing;
    bool wanders;  // from a spawn: turning, strafing, hopping and crouching
    uint16_t yaw;
    uint8_t buttons;
  };
  int grazingEnds = 0;
  for (const char* path : kMovementMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    const float lowest = map.bounds.min.y;
    std::vector<Walk> walks;
    for (const GeneratedMapSpawn& spawn : map.spawns) walks.push_back({spawn.feet, spawn.facing, true, 0, 0});
    if (std::string(path) == "maps/Map Two/Map_Two.glb") {
      walks.push_back({{33.750f, 1.880f, 24.750f}, 0.0f, false, 57625, kButtonCrouch | kButtonSprint});
    }
    int steps = 0;
    for (size_t s = 0; s < walks.size(); ++s) {
      const Walk& walk = walks[s];
      PlayerState state = SpawnedPlayer(walk.feet, walk.wanders ? 1 : 0, tuning);
      for (int i = 0; i < 64 * 12; ++i) {
        InputCommand cmd;
        if (walk.wanders) {
          cmd = Command(walk.facing + float(i) * (s % 2 == 0 ? 0.7f : -0.9f), 127, 0, 1);
          cmd.side = static_cast<int8_t>((i / 50) % 3 == 0 ? 90 : 0);
          if (i % 90 < 4) cmd.buttons |= kButtonJump;
          if (i % 200 > 180) cmd.buttons |= kButtonCrouch;
          if (i % 128 < 64) cmd.buttons |= kButtonSprint;
        } else {
          cmd.yaw = walk.yaw;
          cmd.forward = 127;
          cmd.buttons = walk.buttons;
          if ((i + 1) % 90 == 30) cmd.buttons |= kButtonJump;
        }
        cmd.tick = uint32_t(i + 1);
        const PlayerState before = state;
        const PushOut pushOut = MovePlayer(state, cmd, testsim::kDt, tuning, map.world);
        ++steps;
        const std::string where = std::string(path) + " walk " + std::to_string(s) + " step " + std::to_string(i) +
                                  " at (" + std::to_string(state.position.x) + ", " +
                                  std::to_string(state.position.y) + ", " + std::to_string(state.position.z) + ")";
        ASSERT_GE(state.position.y, lowest - 0.01f) << where << ": fell through";
        ASSERT_NE(pushOut, PushOut::kStuck) << where << ": held";
        ASSERT_LE(glm::length(state.position - before.position), testsim::FarthestStep(before, state, tuning.movement))
            << where << ": thrown";
        if (!BodyInsideLevel(map.world, state.position, radius, state.height)) continue;
        ++grazingEnds;
        const glm::vec3 margin(0.0f, 0.001f, 0.0f);
        ASSERT_FALSE(BodyOverlaps(map.world, state.position + margin, radius - 0.001f, state.height - 0.002f))
            << where << ": deeper in than a graze";
        glm::vec3 freed = state.position;
        ASSERT_EQ(PushOutOfLevel(map.world, freed, state.velocity, radius, state.height), PushOut::kMoved) << where;
        ASSERT_LT(glm::length(freed - state.position), 0.001f) << where << ": not freed in place";
      }
    }
    EXPECT_GT(steps, 0) << path;
  }
  EXPECT_GT(grazingEnds, 0) << "no step ended grazing a face: the walks no longer meet what this test is about";
}

TEST(MovementOnMaps, CornersWhereFacesMeetHoldNoBodyInTheAir) {
  // Places where a body used to hang still in the air against a face: Map Two's mesa foot where its
  // 70-degree face meets the buttress walls (x = +-14.55, z = +-2), one of them walked into, and the
  // foot of Map One's 60-degree rubble at x = -22.85.
  const tune::Tuning tuning;
  struct Case {
    const char* what;
    const char* map;
    glm::vec3 start;
    float yaw;
    int walkTicks;
  };
  const Case cases[] = {
      {"walking west from against the buttress", "maps/Map Two/Map_Two.glb", {-14.90f, 0.31f, -2.35f}, 90.0f, 64},
      {"up the 70-degree face beside the buttress", "maps/Map Two/Map_Two.glb", {14.648f, 0.687f, 2.350f}, 0.0f, 0},
      {"at the foot of the rubble", "maps/Map One/map_one.glb", {-22.496f, 0.001f, -17.256f}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    const GeneratedMap map = LoadGeneratedMap(c.map);
    ASSERT_TRUE(map.loaded) << c.map;
    PlayerState state = SpawnedPlayer(c.start, 1, tuning);
    RunTicks(state, c.walkTicks, [&](int) { return Command(c.yaw, 127, 0, 1); }, tuning, map.world);
    RunTicks(state, 64, [&](int) { return Command(c.yaw, 0, 0, 1); }, tuning, map.world);
    EXPECT_EQ(state.onGround, 1) << c.what;
    EXPECT_LT(state.position.y, 0.01f) << c.what << ": on the floor at the foot";
    const glm::vec3 inner = state.position + glm::vec3(0.0f, 0.0005f, 0.0f);
    EXPECT_FALSE(BodyOverlaps(map.world, inner, tuning.movement.bodyRadius - 0.0005f, state.height - 0.001f))
        << c.what;
    if (c.walkTicks > 0) {
      EXPECT_GT(std::fabs(state.position.x - c.start.x), 2.0f) << c.what << ": the walk went on";
    }
    // A jump from there leaves the ground and lands again.
    const float before = state.position.y;
    float highest = before;
    for (int i = 0; i < 64; ++i) {
      RunTicks(state, 1, [&](int) { return Command(c.yaw, 0, i == 0 ? kButtonJump : 0, 1); }, tuning, map.world);
      highest = std::max(highest, state.position.y);
    }
    EXPECT_GT(highest, before + 1.0f) << c.what;
    EXPECT_EQ(state.onGround, 1) << c.what;
  }
}

TEST(MovementOnMaps, ABodyFlushWithTheSideOfMapTwosStairsFallsOrStands) {
  // Map Two's west staircase climbs from x = -28.548 to the mesa's foot at x = -14.548, each 0.7 m
  // step a block of its own with a side face at z = -2. A body sliding along that face reaching a
  // tenth of a millimetre into it (deeper than a sweep takes for touching, less than the push-out
  // took) used to hang 1.5 cm above the floor wherever its box's side was within a few millimetres
  // of a face between two steps. Dropped from 0.3 m there, still or sprinting along, it lands.
  const tune::Tuning tuning;
  const GeneratedMap map = LoadGeneratedMap("maps/Map Two/Map_Two.glb");
  ASSERT_TRUE(map.loaded);
  const float radius = tuning.movement.bodyRadius;
  int cases = 0;
  for (int step = 1; step < 20; ++step) {
    const float between = -28.548f + 0.7f * static_cast<float>(step);
    for (int mm = -2; mm <= 2; ++mm) {
      for (const float side : {-1.0f, 1.0f}) {
        for (const float z : {-2.3499f, -2.35f, 2.3499f}) {
          for (const float speed : {0.0f, 7.2f}) {
            ++cases;
            const float x = between + side * radius + 0.001f * static_cast<float>(mm);
            PlayerState state = SpawnedPlayer(glm::vec3(x, 0.3f, z), 0, tuning);
            state.onGround = 0;
            state.velocity = glm::vec3(speed, -1.0f, 0.0f);
            RunTicks(state, 64, [&](int) { return Command(speed >= 0.0f ? 270.0f : 90.0f, 0, 0, 0); }, tuning,
                     map.world);
            ASSERT_EQ(state.onGround, 1) << "dropped at (" << x << ", 0.3, " << z << ") moving " << speed
                                         << " m/s: hangs at (" << state.position.x << ", " << state.position.y
                                         << ", " << state.position.z << ")";
            ASSERT_LT(state.position.y, 0.01f) << "at " << x << ", " << z;
          }
        }
      }
    }
  }
  EXPECT_GT(cases, 1000);
}

TEST(MovementOnMaps, MapOnesStairsAndRampLeadToTheGalleryButRubbleDoesNot) {
  // Map One's north half: a staircase of 0.3 m risers climbs east along z = -18 from x = 3.5 to the
  // east gallery (3.6 m up); a 27-degree ramp climbs west from x = -3.5 to the west gallery; a
  // 60-degree rubble wedge leans on the west wall at z = -28.
  const tune::Tuning tuning;
  const GeneratedMap map = LoadGeneratedMap("maps/Map One/map_one.glb");
  ASSERT_TRUE(map.loaded);
  struct Case {
    const char* what;
    glm::vec3 start;
    float yaw;
    float endHeight;
    float endXLow, endXHigh;
  };
  const Case cases[] = {
      {"stairs", {2.0f, 0.0f, -18.0f}, 270.0f, 3.6f, 10.7f, 16.0f},
      {"ramp", {-2.5f, 0.0f, -18.0f}, 90.0f, 3.6f, -16.0f, -10.7f},
      {"rubble", {-20.0f, 0.0f, -28.0f}, 90.0f, 0.0f, -22.9f, -22.3f},  // its foot is at x = -22.85
  };
  for (const Case& c : cases) {
    PlayerState state = SpawnedPlayer(c.start, 0, tuning);
    float highest = 0.0f;
    for (int i = 0; i < 64 * 2 + 16; ++i) {
      RunTicks(state, 1, [&](int) { return Command(c.yaw, 127, 0, 0); }, tuning, map.world);
      highest = std::max(highest, state.position.y);
    }
    RunTicks(state, 32, [&](int) { return Command(c.yaw, 0, 0, 0); }, tuning, map.world);
    EXPECT_EQ(state.onGround, 1) << c.what;
    EXPECT_NEAR(state.position.y, c.endHeight, 0.01f) << c.what;
    EXPECT_GT(state.position.x, c.endXLow) << c.what;
    EXPECT_LT(state.position.x, c.endXHigh) << c.what;
    EXPECT_LT(highest, std::max(c.endHeight, 0.45f) + 0.05f) << c.what << ": walked, never flew";
  }
}

TEST(MovementOnMaps, WalksAlongMesasSlantedWallsNeitherHoldNorThrowABody) {
  // MESA's walls stand turned off the axes, and a body walking or sliding along one grazes it by a
  // few hundredths of a millimetre: from standing points beside such walls, bodies walk into them at
  // angles from head-on to glancing and along them both ways, sprinting or crouched, with jumps
  // landing beside them, for 2 s. None is held, none is moved farther than its speed carries it, and
  // a grazing body is freed by less than a millimetre.
  const tune::Tuning tuning;
  const tune::MovementTuning& movement = tuning.movement;
  const GeneratedMap map = LoadGeneratedMap("maps/Map Two/Map_Two.glb");
  ASSERT_TRUE(map.loaded);
  int walks = 0;
  int pushOuts = 0;
  int point = 0;
  int held = 0;
  int thrown = 0;
  int farPushOuts = 0;
  std::string faults;
  auto fault = [&](int& count, const char* what, const glm::vec3& feet, float turn, uint8_t buttons, uint32_t tick,
                   const PlayerState& state) {
    if (++count > 2) return;
    faults += std::string(what) + " from (" + std::to_string(feet.x) + ", " + std::to_string(feet.y) + ", " +
              std::to_string(feet.z) + ") turned " + std::to_string(turn) + ", buttons " + std::to_string(buttons) +
              ", tick " + std::to_string(tick) + " at (" + std::to_string(state.position.x) + ", " +
              std::to_string(state.position.y) + ", " + std::to_string(state.position.z) + ")\n";
  };
  for (const glm::vec3& feet : StandingPoints(map, tuning, 1.5f)) {
    const glm::vec3 centre = feet + glm::vec3(0.0f, 0.5f * movement.standingHeight, 0.0f);
    for (int way = 0; way < 8; ++way) {
      const float angle = 0.7853982f * static_cast<float>(way);
      const SweepHit wall =
          map.world.SweepSphere(centre, centre + glm::vec3(std::sin(angle), 0.0f, std::cos(angle)) * 2.0f, 0.0f);
      const float flat = std::hypot(wall.normal.x, wall.normal.z);
      if (!wall.hit || std::fabs(wall.normal.y) > 0.5f) continue;
      if (std::min(std::fabs(wall.normal.x), std::fabs(wall.normal.z)) < 0.05f * flat) continue;  // on an axis
      if (point++ % 3 != 0) continue;
      // The yaw that looks into the wall, turned by these many degrees; along the wall (turned 90
      // degrees) the side key leans into it.
      const float into = std::atan2(wall.normal.x, wall.normal.z) * 57.29578f;
      for (const float turn : {0.0f, 25.0f, -50.0f, 75.0f, -90.0f, 90.0f}) {
        for (const uint8_t buttons : {uint8_t{kButtonSprint}, uint8_t{kButtonCrouch | kButtonSprint}}) {
          ++walks;
          PlayerState state = SpawnedPlayer(feet, static_cast<uint8_t>(walks % 10), tuning);
          state.onGround = 0;
          for (uint32_t tick = 1; tick <= 128; ++tick) {
            InputCommand cmd = Command(into + turn, 127, buttons, static_cast<uint8_t>(walks % 10));
            if (tick % 90 == 30 || tick % 90 == 75) cmd.buttons |= kButtonJump;
            if (std::fabs(turn) == 90.0f) cmd.side = static_cast<int8_t>(turn > 0.0f ? 127 : -127);
            cmd.tick = tick;
            const PlayerState before = state;
            const PushOut pushOut = MovePlayer(state, cmd, testsim::kDt, tuning, map.world);
            if (pushOut == PushOut::kStuck) fault(held, "held", feet, turn, buttons, tick, state);
            if (glm::length(state.position - before.position) > testsim::FarthestStep(before, state, movement)) {
              fault(thrown, "thrown", feet, turn, buttons, tick, state);
            }
            if (pushOut == PushOut::kMoved) {
              ++pushOuts;
              glm::vec3 freed = before.position;
              PushOutOfLevel(map.world, freed, before.velocity, movement.bodyRadius, before.height);
              if (!(glm::length(freed - before.position) < 0.001f)) {
                fault(farPushOuts, "freed by a millimetre or more", feet, turn, buttons, tick, state);
              }
            }
          }
        }
      }
    }
  }
  std::printf("[test] %d walks along slanted walls, %d push-outs\n", walks, pushOuts);
  EXPECT_GT(walks, 500);
  EXPECT_EQ(held, 0) << faults;
  EXPECT_EQ(thrown, 0) << faults;
  EXPECT_EQ(farPushOuts, 0) << faults;
}
