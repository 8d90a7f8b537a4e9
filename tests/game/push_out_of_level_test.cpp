// A body that starts a step inside the level is moved only to a clear spot it reaches without its
// centre crossing a surface, never to the far side of a wall or under the floor; with no such spot
// it stays where it is.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/tuning.h"
#include "support/generated_map.h"
#include "support/player_sim.h"

using testsim::Command;
using testsim::SpawnedPlayer;

namespace {

const char* const kMaps[] = {"maps/Map One/map_one.glb", "maps/Map Two/Map_Two.glb"};

glm::vec3 Centre(const glm::vec3& feet, float height) { return feet + glm::vec3(0.0f, 0.5f * height, 0.0f); }

// A straight line between two points that meets no surface of the level.
bool Unbroken(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& to) {
  return !world.SweepSphere(from, to, 0.0f).hit;
}

struct WallCase {
  glm::vec3 feet{0.0f};   // the body's feet, reaching `depth` into the wall
  glm::vec3 inward{0.0f};  // the way into the wall
  float depth = 0.0f;
};

// Bodies standing on the level's walkable tops (a grid of points 2.5 m apart), moved toward the
// walls beside them (a ray at the body's centre height along the four axes) until they reach into
// each wall by `depth`; the centre stays on the near side.
std::vector<WallCase> BodiesInWalls(const GeneratedMap& map, const tune::Tuning& tuning, float depth) {
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  const glm::vec3 ways[4] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
  std::vector<WallCase> cases;
  for (float x = map.bounds.min.x + 0.75f; x < map.bounds.max.x; x += 2.5f) {
    for (float z = map.bounds.min.z + 0.75f; z < map.bounds.max.z; z += 2.5f) {
      // Every floor under the point, roofs and galleries included.
      glm::vec3 from(x, map.bounds.max.y + 1.0f, z);
      for (;;) {
        const SweepHit top = map.world.SweepSphere(from, glm::vec3(x, map.bounds.min.y - 1.0f, z), 0.0f);
        if (!top.hit) break;
        from = top.point - glm::vec3(0.0f, 0.01f, 0.0f);
        if (top.normal.y < 0.9f) continue;
        const glm::vec3 feet = top.point + glm::vec3(0.0f, 0.01f, 0.0f);
        if (BodyOverlaps(map.world, feet, radius, height)) continue;
        const glm::vec3 centre = Centre(feet, height);
        for (const glm::vec3& way : ways) {
          const SweepHit wall = map.world.SweepSphere(centre, centre + way * 2.0f, 0.0f);
          if (!wall.hit || std::fabs(wall.normal.y) > 0.5f) continue;
          const float along = wall.fraction * 2.0f - (radius - depth);
          if (along < 0.0f) continue;
          const glm::vec3 placed = feet + way * along;
          if (!BodyOverlaps(map.world, placed, radius, height)) continue;
          cases.push_back({placed, way, depth});
        }
      }
    }
  }
  return cases;
}

}  // namespace

TEST(PushOutOfLevel, BodiesSetIntoWallsNeverEndPastTheWallOrUnderTheLevel) {
  const tune::Tuning tuning;
  const float height = tuning.movement.standingHeight;
  for (const char* path : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    int cases = 0;
    int moved = 0;
    for (const float depth : {0.1f, 0.3f}) {
      for (const WallCase& c : BodiesInWalls(map, tuning, depth)) {
        // Still, and walking on into the wall at 5 m/s.
        for (const float speed : {0.0f, 5.0f}) {
          ++cases;
          PlayerState state = SpawnedPlayer(c.feet, 1, tuning);
          state.velocity = c.inward * speed;
          const glm::vec3 start = Centre(c.feet, height);
          const std::string where = std::string(path) + " body at (" + std::to_string(c.feet.x) + ", " +
                                    std::to_string(c.feet.y) + ", " + std::to_string(c.feet.z) + ") " +
                                    std::to_string(c.depth) + " m into the wall along (" +
                                    std::to_string(c.inward.x) + ", " + std::to_string(c.inward.z) +
                                    "), speed " + std::to_string(speed);
          testsim::RunTicks(state, 1, [&](int) { return Command(0.0f, 0, 0, 1); }, tuning, map.world);
          const glm::vec3 after = Centre(state.position, state.height);
          ASSERT_TRUE(Unbroken(map.world, start, after))
              << where << ": ended at (" << state.position.x << ", " << state.position.y << ", "
              << state.position.z << "), past a surface";
          ASSERT_GE(state.position.y, c.feet.y - 0.25f) << where << ": ended below the floor it stood on";
          ASSERT_TRUE(map.world.SweepSphere(after, after - glm::vec3(0.0f, 100.0f, 0.0f), 0.0f).hit)
              << where << ": nothing of the level under it";
          const glm::vec3 inner = state.position + glm::vec3(0.0f, 0.0005f, 0.0f);
          if (!BodyOverlaps(map.world, inner, tuning.movement.bodyRadius - 0.0005f, state.height - 0.001f)) {
            ++moved;
          }
          // Left standing, it comes to rest on the level's ground (maybe after a drop from a ledge
          // beside it), never through a surface.
          for (uint32_t tick = 2; tick < 66 && (tick < 4 || state.onGround == 0); ++tick) {
            const glm::vec3 before = Centre(state.position, state.height);
            testsim::RunTicks(state, 1, [&](int) { return Command(0.0f, 0, 0, 1); }, tuning, map.world, tick);
            ASSERT_TRUE(Unbroken(map.world, before, Centre(state.position, state.height))) << where;
          }
          ASSERT_EQ(state.onGround, 1) << where;
          ASSERT_GE(state.position.y, map.bounds.min.y - 0.01f) << where;
        }
      }
    }
    // Enough walls met to mean something, and nearly every body set into one freed from it.
    EXPECT_GT(cases, 100) << path;
    EXPECT_GT(moved, cases * 9 / 10) << path << ": " << moved << " of " << cases << " bodies freed";
  }
}

TEST(PushOutOfLevel, TheBodyThatWentUnderTheFloorStaysOnTheLevel) {
  // A body 0.301 m into a wall of Map One used to be pushed 2 m down, under the floor, and fell.
  const tune::Tuning tuning;
  const GeneratedMap map = LoadGeneratedMap("maps/Map One/map_one.glb");
  ASSERT_TRUE(map.loaded);
  const glm::vec3 feet(-8.737f, 0.020f, 16.150f);
  for (const float speed : {0.0f, 5.0f}) {
    PlayerState state = SpawnedPlayer(feet, 1, tuning);
    ASSERT_TRUE(BodyOverlaps(map.world, feet, tuning.movement.bodyRadius, state.height));
    state.velocity = glm::vec3(0.0f, 0.0f, speed);
    testsim::RunTicks(state, 1, [&](int) { return Command(0.0f, 0, 0, 1); }, tuning, map.world);
    EXPECT_TRUE(Unbroken(map.world, Centre(feet, state.height), Centre(state.position, state.height)))
        << "speed " << speed << ": at (" << state.position.x << ", " << state.position.y << ", "
        << state.position.z << ")";
    EXPECT_FALSE(BodyOverlaps(map.world, state.position + glm::vec3(0.0f, 0.0005f, 0.0f),
                              tuning.movement.bodyRadius - 0.0005f, state.height - 0.001f))
        << "speed " << speed;
    testsim::RunTicks(state, 128, [&](int) { return Command(0.0f, 0, 0, 1); }, tuning, map.world, 2);
    EXPECT_EQ(state.onGround, 1) << "speed " << speed;
    EXPECT_NEAR(state.position.y, 0.0f, 0.05f) << "speed " << speed;
  }
}

TEST(PushOutOfLevel, ABodyWithNoClearSpotInReachStaysWhereItIs) {
  // Buried in a block 10 m wide: every spot within 2 m is inside it too.
  const tune::Tuning tuning;
  CollisionWorld world;
  world.Clear();
  world.AddBox(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(5.0f, 5.0f, 5.0f));
  const glm::vec3 feet(0.5f, 3.0f, -0.25f);
  for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(0.0f, -5.0f, 3.0f)}) {
    glm::vec3 position = feet;
    EXPECT_EQ(PushOutOfLevel(world, position, velocity, tuning.movement.bodyRadius, tuning.movement.standingHeight),
              PushOut::kStuck);
    EXPECT_EQ(position, feet);
  }
  PlayerState state = SpawnedPlayer(feet, 1, tuning);
  EXPECT_EQ(MovePlayer(state, Command(0.0f, 0, 0, 1), testsim::kDt, tuning, world), PushOut::kStuck);
  // Clear of the block, the step finds nothing to push.
  PlayerState outside = SpawnedPlayer(glm::vec3(8.0f, 0.0f, 0.0f), 1, tuning);
  EXPECT_EQ(MovePlayer(outside, Command(0.0f, 0, 0, 1), testsim::kDt, tuning, world), PushOut::kClear);
}
