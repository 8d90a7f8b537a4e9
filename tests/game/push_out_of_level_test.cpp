// A body that starts a step inside the level is moved only to a clear spot it reaches without its
// centre crossing a surface, never to the far side of a wall or under the floor; with no such spot
// it is held where it stands. Corners are left the way both of their walls point.

#include <cmath>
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
using testsim::SpawnedPlayer;

namespace {

const char* const kMaps[] = {"maps/Map One/map_one.glb", "maps/Map Two/Map_Two.glb"};

glm::vec3 Centre(const glm::vec3& feet, float height) { return feet + glm::vec3(0.0f, 0.5f * height, 0.0f); }

// A straight line between two points that meets no surface of the level.
bool Unbroken(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& to) {
  return !world.SweepSphere(from, to, 0.0f).hit;
}

// The same for a centre that may start on a face (a ray from there would meet the face at once): a
// ball of a millimetre swept from one point to the other, which leaves a face it starts on freely.
bool UnbrokenFromAFace(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& to) {
  return !world.SweepSphere(from, to, 0.001f).hit;
}

std::string Where(const char* path, const BodyInLevel& body) {
  return std::string(path) + " body at (" + std::to_string(body.feet.x) + ", " + std::to_string(body.feet.y) + ", " +
         std::to_string(body.feet.z) + ") " + std::to_string(body.depth) + " m in";
}

// The 12 triangles of a box whose footprint is turned `yaw` degrees about its centre.
void AddTurnedBox(std::vector<Triangle>& triangles, const glm::vec3& centre, const glm::vec3& half, float yaw) {
  const float c = std::cos(yaw * 0.017453292f);
  const float s = std::sin(yaw * 0.017453292f);
  glm::vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    const float x = (i & 1) != 0 ? half.x : -half.x;
    const float y = (i & 2) != 0 ? half.y : -half.y;
    const float z = (i & 4) != 0 ? half.z : -half.z;
    corner[i] = centre + glm::vec3(c * x + s * z, y, -s * x + c * z);
  }
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    triangles.push_back({{corner[f[0]], corner[f[1]], corner[f[2]]}});
    triangles.push_back({{corner[f[0]], corner[f[2]], corner[f[3]]}});
  }
}

// A floor 20 m across with its top at y = 0 and, on it, two 3 m high walls 0.3 m thick that meet in
// an inside corner at the origin, the whole turned `yaw` degrees: one wall runs along the turned x
// axis on the far side of the corner, the other along the turned z axis.
CollisionWorld CornerLevel(float yaw) {
  std::vector<Triangle> triangles;
  AddTurnedBox(triangles, glm::vec3(0.0f, -0.25f, 0.0f), glm::vec3(10.0f, 0.25f, 10.0f), 0.0f);
  const float c = std::cos(yaw * 0.017453292f);
  const float s = std::sin(yaw * 0.017453292f);
  auto turned = [&](float x, float z) { return glm::vec3(c * x + s * z, 0.0f, -s * x + c * z); };
  AddTurnedBox(triangles, turned(2.0f, -0.15f) + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(2.0f, 1.5f, 0.15f), yaw);
  AddTurnedBox(triangles, turned(-0.15f, 2.0f) + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.15f, 1.5f, 2.0f), yaw);
  CollisionWorld world;
  world.SetTriangles(std::move(triangles));
  return world;
}

}  // namespace

TEST(PushOutOfLevel, BodiesInTheMapsCornersAreFreedOnTheFirstStep) {
  // Inside corners of both maps' walls, the body 2 to 30 cm into both: still, walking into the
  // corner, and sliding along one wall into the other at 8 m/s.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  for (const char* path : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    int cases = 0;
    for (const float depth : {0.02f, 0.05f, 0.1f, 0.2f, 0.3f}) {
      for (const BodyInLevel& body : BodiesInCorners(map, tuning, depth)) {
        const glm::vec3 along(body.inward.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
        for (const glm::vec3& velocity : {glm::vec3(0.0f), body.inward * 5.0f, along * 8.0f}) {
          ++cases;
          PlayerState state = SpawnedPlayer(body.feet, 1, tuning);
          state.velocity = velocity;
          const std::string where = Where(path, body) + ", moving at (" + std::to_string(velocity.x) + ", " +
                                    std::to_string(velocity.z) + ")";
          EXPECT_EQ(MovePlayer(state, Command(0.0f, 0, 0, 1), testsim::kDt, tuning, map.world), PushOut::kMoved)
              << where;
          const glm::vec3 after = Centre(state.position, state.height);
          ASSERT_FALSE(InsideLevel(map.world, state.position, radius, state.height))
              << where << ": still inside at (" << state.position.x << ", " << state.position.y << ", "
              << state.position.z << ")";
          ASSERT_TRUE(Unbroken(map.world, Centre(body.feet, state.height), after)) << where << ": past a surface";
          ASSERT_TRUE(map.world.SweepSphere(after, after - glm::vec3(0.0f, 100.0f, 0.0f), 0.0f).hit) << where;
          testsim::RunTicks(state, 63, [&](int) { return Command(0.0f, 0, 0, 1); }, tuning, map.world, 2);
          ASSERT_FALSE(InsideLevel(map.world, state.position, radius, state.height)) << where << ", after 1 s";
          EXPECT_EQ(state.onGround, 1) << where;
        }
      }
    }
    EXPECT_GT(cases, 300) << path << ": enough corners met to mean something";
  }
}

TEST(PushOutOfLevel, ABodyGrazingASlantedWallIsFreedInPlace) {
  // A wall turned 5 or 10 degrees off the axes, as MESA's are, beside a floor and, over a crouched
  // body, a ceiling a hundredth of a millimetre from its head, either way (touching them, within a
  // sweep's touching depth, is not being inside them); the body's nearest corner 30 to 40
  // micrometres into the wall (deeper than a sweep takes for touching, well within the margin a
  // sweep keeps). A move of a fraction of a millimetre out of the wall frees it.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const glm::vec3 site(34.6f, 0.0f, 22.4f);
  for (const float yaw : {10.0f, 5.0f, -10.0f}) {
    for (const float height : {tuning.movement.standingHeight, tuning.movement.crouchHeight}) {
      for (const float touch : {0.00001f, -0.00001f}) {
        const float c = std::cos(yaw * 0.017453292f);
        const float s = std::sin(yaw * 0.017453292f);
        std::vector<Triangle> triangles;
        AddTurnedBox(triangles, site + glm::vec3(0.0f, -0.25f, 0.0f), glm::vec3(10.0f, 0.25f, 10.0f), 0.0f);
        AddTurnedBox(triangles, site + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.5f, 1.5f, 5.0f), yaw);
        const float feetY = site.y + touch;
        if (height < tuning.movement.standingHeight) {
          AddTurnedBox(triangles, site + glm::vec3(-2.0f, feetY + height + touch + 0.1f, 0.0f),
                       glm::vec3(1.5f, 0.1f, 3.0f), 0.0f);
        }
        CollisionWorld world;
        ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
        // The wall's face toward -x and the way out of it.
        const glm::vec3 out(-c, 0.0f, s);
        const glm::vec3 onFace = site + glm::vec3(-0.5f * c, 0.0f, 0.5f * s);
        for (const float depth : {0.00003f, 0.000035f, 0.00004f}) {
          const float reach = radius * (std::fabs(out.x) + std::fabs(out.z)) - depth;
          const glm::vec3 feet(onFace.x + out.x * reach, feetY, onFace.z + out.z * reach);
          const std::string where = "wall turned " + std::to_string(yaw) + ", height " + std::to_string(height) +
                                    ", " + std::to_string(depth * 1e6f) + " micrometres in, floor and ceiling " +
                                    std::to_string(touch * 1e6f) + " micrometres off";
          ASSERT_TRUE(BodyInsideLevel(world, feet, radius, height)) << where;
          for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(-out.z, -1.0f, out.x) * 4.0f}) {
            glm::vec3 position = feet;
            EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kMoved) << where;
            EXPECT_FALSE(BodyInsideLevel(world, position, radius, height)) << where;
            EXPECT_LT(glm::length(position - feet), 0.001f) << where << ": freed in place";
          }
        }
      }
    }
  }
}

TEST(PushOutOfLevel, AWallOverAFloorCutIntoManyFacesFreesTheBodyInPlace) {
  // A floor cut into 4 to 8 faces, each tilted 5 degrees down from a peak, and a wall beside the
  // peak turned off the axes: a body standing on the peak reaches 44 micrometres into every face of
  // the floor and 40 to 200 micrometres into the wall. The floor's faces come first in the level,
  // so they are met before the wall; the way out of the wall and those out of the wall and the
  // floor at once must still be tried, and a move of a fraction of a millimetre frees the body.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  const glm::vec3 peak(1.0f, 0.0f, 1.0f);
  const float drop = std::tan(5.0f * 0.017453292f);
  for (const int faces : {4, 5, 8}) {
    for (const float yaw : {35.0f, 0.0f, -20.0f}) {
      const float c = std::cos(yaw * 0.017453292f);
      const float s = std::sin(yaw * 0.017453292f);
      const glm::vec3 out(-c, 0.0f, s);  // the wall's face toward the body, and the way out of it
      for (const float depth : {0.00004f, 0.0001f, 0.0002f}) {
        std::vector<Triangle> triangles;
        for (int i = 0; i < faces; ++i) {
          const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(faces) + 0.3f;
          const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(faces) + 0.3f;
          const float reach = 5.0f;
          triangles.push_back({{peak, peak + glm::vec3(std::cos(a0) * reach, -drop * reach, std::sin(a0) * reach),
                                peak + glm::vec3(std::cos(a1) * reach, -drop * reach, std::sin(a1) * reach)}});
        }
        const float inset = radius * (std::fabs(out.x) + std::fabs(out.z)) - depth;
        const float halfThickness = 0.25f;
        AddTurnedBox(triangles, peak - out * (inset + halfThickness) + glm::vec3(0.0f, 1.0f, 0.0f),
                     glm::vec3(halfThickness, 2.0f, 2.0f), yaw);
        CollisionWorld world;
        ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
        const glm::vec3 feet(peak.x, peak.y - 0.000044f, peak.z);
        const std::string where = std::to_string(faces) + " floor faces, wall turned " + std::to_string(yaw) + ", " +
                                  std::to_string(depth * 1e6f) + " micrometres into it";
        ASSERT_TRUE(BodyInsideLevel(world, feet, radius, height)) << where;
        glm::vec3 ways[16];
        ASSERT_EQ(world.OverlappedFaceWays(MakeBodyBox(feet + glm::vec3(0.0f, 0.00002f, 0.0f), radius - 0.00002f,
                                                       height - 0.00004f),
                                           ways, 16),
                  faces + 1)
            << where << ": every face of the floor and the wall reached into";
        for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(-out.z, -1.0f, out.x) * 4.0f}) {
          glm::vec3 position = feet;
          EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kMoved) << where;
          EXPECT_FALSE(BodyInsideLevel(world, position, radius, height)) << where;
          EXPECT_LT(glm::length(position - feet), 0.001f)
              << where << ": freed at (" << position.x << ", " << position.y << ", " << position.z << ")";
        }
      }
    }
  }
}

TEST(PushOutOfLevel, AWallOverAFloorRisingFromItFreesABodyThatOnlyTouchesTheFloor) {
  // A floor rising 5 or 10 degrees away from a tall wall turned off the axes: a body 40 to 200
  // micrometres into the wall touches the floor, 10 to 19 micrometres into it, less than a sweep
  // takes for touching. The way out of the wall alone leads up the floor, deeper into it, and up
  // alone stays in the wall; out of both at once frees the body by a fraction of a millimetre.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const glm::vec3 onFace(1.0f, 0.0f, 1.0f);  // a point of the wall's foot
  for (const float slope : {5.0f, 10.0f}) {
    for (const float yaw : {35.0f, -20.0f}) {
      const float c = std::cos(yaw * 0.017453292f);
      const float s = std::sin(yaw * 0.017453292f);
      const glm::vec3 out(-c, 0.0f, s);  // the wall's face toward the body, and the way out of it
      const float rise = std::tan(slope * 0.017453292f);
      // The floor's height at p: it rises with the distance from the wall's face.
      auto floorAt = [&](const glm::vec3& p) { return rise * (out.x * (p.x - onFace.x) + out.z * (p.z - onFace.z)); };
      std::vector<Triangle> triangles;
      const glm::vec3 along(-out.z, 0.0f, out.x);
      glm::vec3 corner[4];
      for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = onFace + out * ((i & 1) != 0 ? 6.0f : -1.0f) + along * ((i & 2) != 0 ? 5.0f : -5.0f);
        corner[i] = glm::vec3(p.x, floorAt(p), p.z);
      }
      triangles.push_back({{corner[0], corner[1], corner[3]}});
      triangles.push_back({{corner[0], corner[3], corner[2]}});
      const float halfThickness = 0.25f;
      AddTurnedBox(triangles, onFace - out * halfThickness + glm::vec3(0.0f, 1.0f, 0.0f),
                   glm::vec3(halfThickness, 3.0f, 4.0f), yaw);
      CollisionWorld world;
      ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
      const float across = radius * (std::fabs(out.x) + std::fabs(out.z));
      for (const float height : {tuning.movement.standingHeight, tuning.movement.crouchHeight}) {
        for (const float depth : {0.00004f, 0.0001f, 0.0002f}) {
          for (const float floorDepth : {0.00001f, 0.000019f}) {
            glm::vec3 feet = onFace + out * (across - depth);
            // The box's corner farthest from the wall stands highest on the floor.
            feet.y = floorAt(feet + out * across) - floorDepth;
            const std::string where = "floor rising " + std::to_string(slope) + " degrees, wall turned " +
                                      std::to_string(yaw) + ", height " + std::to_string(height) + ", " +
                                      std::to_string(depth * 1e6f) + " micrometres into the wall, " +
                                      std::to_string(floorDepth * 1e6f) + " into the floor";
            ASSERT_TRUE(BodyInsideLevel(world, feet, radius, height)) << where;
            ASSERT_FALSE(BodyInsideLevel(world, feet + glm::vec3(0.0f, 0.0001f, 0.0f) + out * (depth + 0.0001f),
                                         radius, height))
                << where << ": clear a tenth of a millimetre out of both";
            for (const glm::vec3& velocity : {glm::vec3(0.0f), along * 7.2f, glm::vec3(0.0f, -4.0f, 0.0f)}) {
              glm::vec3 position = feet;
              EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kMoved) << where;
              EXPECT_FALSE(BodyInsideLevel(world, position, radius, height)) << where;
              EXPECT_LT(glm::length(position - feet), 0.001f)
                  << where << ": freed at (" << position.x << ", " << position.y << ", " << position.z << ")";
            }
          }
        }
      }
    }
  }
}

TEST(PushOutOfLevel, TheBodyAtMesasWallOverACreasedFloorIsFreedInPlace) {
  // On MESA, west of the middle, a wall turned 35 degrees stands over a floor of four faces tilted
  // about 5 degrees, with a ledge 1.83 m up beside it. A body 44 micrometres into the floor and
  // 37 to 197 micrometres into the wall used to be put on the ledge, 1.909 m up.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const GeneratedMap map = LoadGeneratedMap("maps/Map Two/Map_Two.glb");
  ASSERT_TRUE(map.loaded);
  const glm::vec3 out(-0.573578f, 0.0f, -0.819151f);  // the way out of the wall
  for (const float deeper : {0.0f, 0.00006f, 0.00016f}) {
    const glm::vec3 feet = glm::vec3(-35.98869f, -0.07817f, 15.86761f) - out * deeper;
    for (const bool crouched : {false, true}) {
      const float height = crouched ? tuning.movement.crouchHeight : tuning.movement.standingHeight;
      for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(-out.z, 0.0f, out.x) * 7.2f}) {
        const std::string where = std::to_string(deeper * 1e6f) + " micrometres deeper, height " +
                                  std::to_string(height) + ", moving at (" + std::to_string(velocity.x) + ", " +
                                  std::to_string(velocity.z) + ")";
        ASSERT_TRUE(BodyInsideLevel(map.world, feet, radius, height)) << where;
        glm::vec3 position = feet;
        EXPECT_EQ(PushOutOfLevel(map.world, position, velocity, radius, height), PushOut::kMoved) << where;
        EXPECT_FALSE(BodyInsideLevel(map.world, position, radius, height)) << where;
        EXPECT_LT(glm::length(position - feet), 0.001f)
            << where << ": freed at (" << position.x << ", " << position.y << ", " << position.z << "), "
            << glm::length(position - feet) << " m away";
      }
    }
  }
}

TEST(PushOutOfLevel, ACornerOfTwoWallsFreesTheBodyAtEveryDepthAndTurn) {
  // The body's box reaches `depth` into each of the two walls of the corner (along the walls' own
  // axes); for walls turned off the world's axes, that is the depth of the box's nearest corner.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  for (const float yaw : {0.0f, 30.0f, 45.0f, -70.0f}) {
    const CollisionWorld world = CornerLevel(yaw);
    const float c = std::cos(yaw * 0.017453292f);
    const float s = std::sin(yaw * 0.017453292f);
    // Half the body's footprint measured across a wall turned by `yaw`.
    const float across = radius * (std::fabs(c) + std::fabs(s));
    for (const float depth : {0.02f, 0.05f, 0.1f, 0.2f, 0.3f}) {
      const float inset = across - depth;
      const glm::vec3 feet(c * inset + s * inset, 0.001f, -s * inset + c * inset);
      const std::string where = "turned " + std::to_string(yaw) + ", " + std::to_string(depth) + " m in";
      ASSERT_TRUE(InsideLevel(world, feet, radius, height)) << where;
      for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(-c - s, 0.0f, s - c) * 3.0f}) {
        glm::vec3 position = feet;
        EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kMoved) << where;
        EXPECT_FALSE(InsideLevel(world, position, radius, height)) << where;
        EXPECT_TRUE(Unbroken(world, Centre(feet, height), Centre(position, height))) << where;
        EXPECT_LT(glm::length(position - feet), depth * 2.0f + 0.05f) << where << ": the nearest way out";
      }
    }
  }
}

TEST(PushOutOfLevel, ABodyInAGapNarrowerThanItselfIsNotPutThroughAWall) {
  // Two walls 0.1 m thick, 3 m high and 20 m long, 0.6 m apart: a body between them reaches 5 cm
  // into each, and every clear spot within reach lies past one of them.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  CollisionWorld world;
  world.Clear();
  world.AddBox(glm::vec3(-0.35f, 1.5f, 0.0f), glm::vec3(0.05f, 1.5f, 10.0f));
  world.AddBox(glm::vec3(0.35f, 1.5f, 0.0f), glm::vec3(0.05f, 1.5f, 10.0f));
  const glm::vec3 feet(0.0f, 0.0f, 0.0f);
  for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(4.0f, 0.0f, 0.0f), glm::vec3(-3.0f, 0.0f, 1.0f)}) {
    glm::vec3 position = feet;
    EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kStuck);
    EXPECT_EQ(position, feet);
    // Walking into either wall for a second leaves it where it stands.
    PlayerState state = SpawnedPlayer(feet, 1, tuning);
    state.velocity = velocity;
    testsim::RunTicks(state, 64, [&](int) { return Command(velocity.x > 0.0f ? 270.0f : 90.0f, 127, 0, 1); },
                      tuning, world);
    EXPECT_EQ(state.position, feet);
    // The step's note of the held spot only saves the search: a state without it (a correction
    // from the server carries none) steps to the same bits.
    PlayerState unnoted = state;
    unnoted.stuckHeight = 0.0f;
    InputCommand cmd = Command(0.0f, 127, kButtonJump, 1);
    cmd.tick = 65;
    EXPECT_EQ(MovePlayer(state, cmd, testsim::kDt, tuning, world), PushOut::kStuck);
    EXPECT_EQ(MovePlayer(unnoted, cmd, testsim::kDt, tuning, world), PushOut::kStuck);
    EXPECT_EQ(testsim::HashPlayerState(state), testsim::HashPlayerState(unnoted));
    EXPECT_EQ(state.position, feet);
  }
}

TEST(PushOutOfLevel, ABodyIsNeverPutWhereNothingOfTheLevelLiesUnderIt) {
  // A floor slab ends at x = 0 with a thin wall on its edge, 3 m high; past it there is nothing.
  // The body's centre is past the wall, over the void: the clear spots its centre reaches without
  // crossing the wall have nothing under them.
  const tune::Tuning tuning;
  const float radius = tuning.movement.bodyRadius;
  const float height = tuning.movement.standingHeight;
  std::vector<Triangle> triangles;
  AddTurnedBox(triangles, glm::vec3(-5.0f, -0.1f, 0.0f), glm::vec3(5.0f, 0.1f, 10.0f), 0.0f);
  AddTurnedBox(triangles, glm::vec3(0.05f, 1.5f, 0.0f), glm::vec3(0.05f, 1.5f, 10.0f), 0.0f);
  CollisionWorld world;
  ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
  const glm::vec3 feet(0.3f, 0.01f, 0.0f);
  for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(-2.0f, 0.0f, 0.0f)}) {
    glm::vec3 position = feet;
    EXPECT_EQ(PushOutOfLevel(world, position, velocity, radius, height), PushOut::kStuck);
    EXPECT_EQ(position, feet);
    PlayerState state = SpawnedPlayer(feet, 1, tuning);
    state.velocity = velocity;
    testsim::RunTicks(state, 64, [&](int) { return Command(90.0f, 0, 0, 1); }, tuning, world);
    EXPECT_EQ(state.position, feet) << "held where it stands, never dropped into the void";
  }
}

TEST(PushOutOfLevel, BodiesSetDeepIntoWallsAreNeverCarriedOnThroughThem) {
  // Bodies 0.35 to 0.6 m into the maps' walls: the centre at or past the wall's face. Where the
  // push-out cannot free one, the step holds it where it stands, walking on into the wall or not;
  // no tick takes its centre across a surface or drops it out of the level.
  const tune::Tuning tuning;
  for (const char* path : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    int held = 0;
    for (const float depth : {0.35f, 0.45f, 0.6f}) {
      for (const BodyInLevel& body : BodiesInWalls(map, tuning, depth)) {
        for (const int8_t forward : {int8_t{0}, int8_t{127}}) {
          PlayerState state = SpawnedPlayer(body.feet, 1, tuning);
          state.velocity = body.inward * (forward != 0 ? 4.6f : 0.0f);
          const float yaw = std::atan2(-body.inward.x, -body.inward.z) * 57.29578f;
          const std::string where = Where(path, body) + (forward != 0 ? ", walking in" : ", still");
          bool stuck = false;
          for (uint32_t tick = 1; tick <= 64; ++tick) {
            const glm::vec3 before = state.position;
            InputCommand cmd = Command(yaw, forward, 0, 1);
            cmd.tick = tick;
            const PushOut pushOut = MovePlayer(state, cmd, testsim::kDt, tuning, map.world);
            ASSERT_TRUE(
                UnbrokenFromAFace(map.world, Centre(before, state.height), Centre(state.position, state.height)))
                << where << ": tick " << tick << " took it across a surface to (" << state.position.x << ", "
                << state.position.y << ", " << state.position.z << ")";
            if (pushOut == PushOut::kStuck) {
              ASSERT_EQ(state.position, before) << where << ": moved while held";
              stuck = true;
            }
          }
          ASSERT_GE(state.position.y, map.bounds.min.y - 0.01f) << where;
          held += stuck ? 1 : 0;
        }
      }
    }
    EXPECT_GT(held, 100) << path << ": enough bodies past the walls' faces to mean something";
  }
}

TEST(PushOutOfLevel, BodiesSetIntoWallsNeverEndPastTheWallOrUnderTheLevel) {
  const tune::Tuning tuning;
  const float height = tuning.movement.standingHeight;
  for (const char* path : kMaps) {
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded) << path;
    int cases = 0;
    int moved = 0;
    for (const float depth : {0.1f, 0.3f}) {
      for (const BodyInLevel& c : BodiesInWalls(map, tuning, depth)) {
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
