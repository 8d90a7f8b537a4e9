// Choosing where a body is put into the level: it stands clear with walkable ground under it, in
// sight of its spawn point, out of the spots already given, and as near the wanted spot as that
// allows.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/spawn_spot.h"
#include "game/tuning.h"

namespace {

// A block given by its low and high corners.
void AddBlock(CollisionWorld& world, const glm::vec3& low, const glm::vec3& high) {
  world.AddBox(0.5f * (low + high), 0.5f * (high - low));
}

CollisionWorld OpenFloor() {
  CollisionWorld world;
  world.Clear();
  return world;
}

// A wall 2 m thick across x = -1..1.
CollisionWorld ThickWall() {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-1.0f, 0.0f, -10.0f}, {1.0f, 4.0f, 10.0f});
  return world;
}

// A solid block (x -2..6, z -4..4, 3 m high) holding a closed room (x 1..3, z -1..1, 2.5 m high).
CollisionWorld BlockWithAPocket() {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-2.0f, 0.0f, -4.0f}, {1.0f, 3.0f, 4.0f});
  AddBlock(world, {3.0f, 0.0f, -4.0f}, {6.0f, 3.0f, 4.0f});
  AddBlock(world, {1.0f, 0.0f, -4.0f}, {3.0f, 3.0f, -1.0f});
  AddBlock(world, {1.0f, 0.0f, 1.0f}, {3.0f, 3.0f, 4.0f});
  AddBlock(world, {1.0f, 2.5f, -1.0f}, {3.0f, 3.0f, 1.0f});
  return world;
}

// Ground only for x up to 2; beyond it nothing.
CollisionWorld Ledge() {
  CollisionWorld world;
  world.Clear();
  world.hasFloor = false;
  AddBlock(world, {-10.0f, -1.0f, -10.0f}, {2.0f, 0.0f, 10.0f});
  return world;
}

// A platform 0.3 m high (x -1..1, z -1..1) on the floor.
CollisionWorld LowPlatform() {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-1.0f, 0.0f, -1.0f}, {1.0f, 0.3f, 1.0f});
  return world;
}

// A shaft 1 m square with walls 3 m high around the origin.
CollisionWorld NarrowShaft() {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-1.5f, 0.0f, -1.5f}, {-0.5f, 3.0f, 1.5f});
  AddBlock(world, {0.5f, 0.0f, -1.5f}, {1.5f, 3.0f, 1.5f});
  AddBlock(world, {-0.5f, 0.0f, -1.5f}, {0.5f, 3.0f, -0.5f});
  AddBlock(world, {-0.5f, 0.0f, 0.5f}, {0.5f, 3.0f, 1.5f});
  return world;
}

bool Overlap(const glm::vec3& a, const glm::vec3& b, const tune::MovementTuning& movement) {
  const float width = 2.0f * movement.bodyRadius;
  return std::fabs(a.x - b.x) < width && std::fabs(a.z - b.z) < width &&
         std::fabs(a.y - b.y) < movement.standingHeight;
}

float Horizontal(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(SpawnSpot, StandingClearNeedsRoomForTheBodyAndWalkableGroundWithinAStep) {
  const tune::MovementTuning movement;
  const CollisionWorld platform = LowPlatform();
  const CollisionWorld ledge = Ledge();
  const struct {
    const char* what;
    const CollisionWorld& world;
    glm::vec3 feet;
    bool clear;
  } cases[] = {
      {"on the floor", platform, {4.0f, 0.0f, 0.0f}, true},
      {"touching the platform's side", platform, {1.35f, 0.0f, 0.0f}, true},
      {"a millimetre into its side", platform, {1.349f, 0.0f, 0.0f}, false},
      {"on the platform", platform, {0.0f, 0.3f, 0.0f}, true},
      {"a step above the floor", platform, {4.0f, 0.44f, 0.0f}, true},
      {"more than a step above it", platform, {4.0f, 0.5f, 0.0f}, false},
      {"half over the ledge", ledge, {2.3f, 0.0f, 0.0f}, true},
      {"past the ledge", ledge, {2.4f, 0.0f, 0.0f}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandsClear(c.world, c.feet, movement), c.clear) << c.what;
  }
}

TEST(SpawnSpot, AWantedSpotThatStandsClearIsKeptAndOneThatDoesNotGoesToTheNearestOnThePointsSide) {
  const tune::MovementTuning movement;
  const CollisionWorld wall = ThickWall();
  const CollisionWorld pocket = BlockWithAPocket();
  const CollisionWorld ledge = Ledge();
  const CollisionWorld platform = LowPlatform();
  const struct {
    const char* what;
    const CollisionWorld& world;
    glm::vec3 point;
    glm::vec3 wanted;
    float lowestX;   // where the spot must be
    float highestX;
    float distance;  // how far it may be from the wanted spot
  } cases[] = {
      {"clear: kept", wall, {-3.0f, 0.0f, 0.0f}, {-4.1f, 0.0f, 2.3f}, -4.1f, -4.1f, 0.0f},
      // The far face of the wall is nearer; the point's side is the one that counts.
      {"in a wall", wall, {-3.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f}, -1.7f, -1.35f, 2.5f},
      // The closed room inside the block is nearer still, but a spot there is no spawn.
      {"in a block with a pocket", pocket, {-6.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, -2.7f, -2.35f, 3.2f},
      {"over nothing", ledge, {-3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 2.0f, 2.35f, 1.0f},
      {"in a step's riser: on the step", platform, {-4.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 0.5f, 0.5f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<glm::vec3> spot = FindSpawnSpot(c.world, c.point, c.wanted, {}, movement);
    ASSERT_TRUE(spot.has_value());
    EXPECT_TRUE(StandsClear(c.world, *spot, movement)) << spot->x << " " << spot->y << " " << spot->z;
    EXPECT_GE(spot->x, c.lowestX);
    EXPECT_LE(spot->x, c.highestX);
    EXPECT_LE(Horizontal(*spot, c.wanted), c.distance + 1e-4f);
    if (c.distance == 0.0f && c.wanted.y == 0.0f && StandsClear(c.world, c.wanted, movement)) {
      EXPECT_EQ(*spot, c.wanted) << "a spot that stands clear is kept to the bit";
    }
  }
  // The step's top, not the floor beside it.
  const std::optional<glm::vec3> onStep = FindSpawnSpot(platform, {-4.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {}, movement);
  ASSERT_TRUE(onStep.has_value());
  EXPECT_NEAR(onStep->y, 0.3f, 0.002f);
}

TEST(SpawnSpot, SpotsAlreadyGivenAreLeftFreeWhereTheLevelLeavesRoom) {
  const tune::MovementTuning movement;
  const CollisionWorld floor = OpenFloor();
  std::vector<glm::vec3> taken;
  const glm::vec3 point(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 12; ++i) {
    const std::optional<glm::vec3> spot = FindSpawnSpot(floor, point, point, taken, movement);
    ASSERT_TRUE(spot.has_value());
    for (const glm::vec3& other : taken) {
      EXPECT_FALSE(Overlap(*spot, other, movement)) << i;
    }
    // Packed as close as the bodies allow: twelve bodies fit within 2 m of the point.
    EXPECT_LE(Horizontal(*spot, point), 2.0f) << i;
    taken.push_back(*spot);
  }

  // In a shaft with room for one body, a second one shares the only spot there is.
  const CollisionWorld shaft = NarrowShaft();
  const std::optional<glm::vec3> shared =
      FindSpawnSpot(shaft, point, point, {glm::vec3(0.0f, 0.0f, 0.0f)}, movement);
  ASSERT_TRUE(shared.has_value());
  EXPECT_TRUE(StandsClear(shaft, *shared, movement));
  EXPECT_LE(Horizontal(*shared, point), 0.16f);
}

TEST(SpawnSpot, APointInsideTheLevelIsMovedOutFirstAndNothingIsFoundWhereNothingStands) {
  const tune::MovementTuning movement;
  const CollisionWorld wall = ThickWall();
  const std::optional<glm::vec3> spot = FindSpawnSpot(wall, {-0.6f, 0.0f, 0.0f}, {-0.6f, 0.0f, 0.0f}, {}, movement);
  ASSERT_TRUE(spot.has_value());
  EXPECT_TRUE(StandsClear(wall, *spot, movement));
  EXPECT_NEAR(spot->x, -1.35f, 0.26f);

  // A level that is one block 20 m wide: no spot within reach of its middle.
  CollisionWorld solid = OpenFloor();
  AddBlock(solid, {-10.0f, 0.0f, -10.0f}, {10.0f, 4.0f, 10.0f});
  EXPECT_FALSE(FindSpawnSpot(solid, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {}, movement).has_value());
}

// A spot the search calls clear is one the move leaves where it stands, and one it does not is one
// the move pushes out: a body set from a rounding's depth to a millimetre into a wall's side or
// under a ceiling is judged alike by both.
TEST(SpawnSpot, TheSearchAndTheMoveAgreeOnWhatTouchesTheLevel) {
  const tune::MovementTuning movement;
  const CollisionWorld platform = LowPlatform();
  CollisionWorld ceiling = OpenFloor();
  AddBlock(ceiling, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f});
  AddBlock(ceiling, {-5.0f, 1.8f, -5.0f}, {5.0f, 3.0f, 5.0f});
  const float depths[] = {0.0f, 0.00001f, 0.00003f, 0.00004f, 0.00006f, 0.00008f, 0.0002f, 0.001f};
  for (const float depth : depths) {
    const struct {
      const char* what;
      const CollisionWorld& world;
      glm::vec3 feet;
    } cases[] = {
        {"into the platform's side", platform, {1.0f + movement.bodyRadius - depth, 0.0f, 0.0f}},
        {"under a ceiling", ceiling, {0.0f, depth, 0.0f}},
    };
    for (const auto& c : cases) {
      glm::vec3 moved = c.feet;
      const bool leftAlone = PushOutOfLevel(c.world, moved, glm::vec3(0.0f), movement.bodyRadius,
                                            movement.standingHeight) == PushOut::kClear;
      EXPECT_EQ(StandsClear(c.world, c.feet, movement), leftAlone) << c.what << ", " << depth << " m";
    }
  }
}

// A body held in a wall 0.3 m thick (x -0.15..0.15), 0.6 m in from where it touched it, its centre
// inside the wall and the far side nearer than its own: it comes out on the side it came from, on
// the floor at the wall's foot when it was held 1.2 m up the wall. Not knowing where it came from,
// it comes out on the nearer side.
TEST(SpawnSpot, AHeldBodyIsReleasedOnTheSideItCameFrom) {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-0.15f, 0.0f, -10.0f}, {0.15f, 4.0f, 10.0f});
  const tune::MovementTuning movement = tune::Tuning{}.movement;
  const float touching = 0.15f + movement.bodyRadius + 0.001f;
  for (const float side : {-1.0f, 1.0f}) {
    for (const float up : {0.0f, 1.2f}) {
      const glm::vec3 cameFrom(side * touching, up, 2.0f);
      const glm::vec3 held(side * (touching - 0.6f), up, 2.0f);
      const std::string what = "from x " + std::to_string(cameFrom.x) + ", " + std::to_string(up) + " m up";
      ASSERT_TRUE(BodyInsideLevel(world, held, movement.bodyRadius, movement.standingHeight)) << what;
      const std::optional<glm::vec3> spot = FindReleaseSpot(world, held, &cameFrom, {}, movement);
      ASSERT_TRUE(spot.has_value()) << what;
      EXPECT_GT(spot->x * side, touching - 0.001f) << what << ": released to x " << spot->x;
      EXPECT_LT(spot->x * side, touching + 0.25f) << what << ": released to x " << spot->x;
      EXPECT_NEAR(spot->y, 0.0f, 0.002f) << what;
      EXPECT_TRUE(StandsClear(world, *spot, movement)) << what;

      const std::optional<glm::vec3> anySide = FindReleaseSpot(world, held, nullptr, {}, movement);
      ASSERT_TRUE(anySide.has_value()) << what;
      EXPECT_LT(anySide->x * side, 0.0f) << what << ": the nearer side is the far one";
    }
  }
}

// Nearness counts the height. A body held in a wall (x -0.35..0.5) at the edge of a platform 2 m
// high (x 0.5..6): beyond the wall's other face the floor at its foot is nearer across (0.75 m) but
// 2 m down; the platform's top, 1 m across at his own height, is the nearer spot, and he is put
// there, not dropped to the floor.
TEST(SpawnSpot, AReleaseTakesTheNearestSpotCountingItsHeight) {
  CollisionWorld world = OpenFloor();
  AddBlock(world, {-0.35f, 0.0f, -5.0f}, {0.5f, 6.0f, 5.0f});
  AddBlock(world, {0.5f, 0.0f, -5.0f}, {6.0f, 2.0f, 5.0f});
  const tune::MovementTuning movement = tune::Tuning{}.movement;
  const glm::vec3 held(0.0f, 2.0f, 0.0f);
  ASSERT_TRUE(BodyInsideLevel(world, held, movement.bodyRadius, movement.standingHeight));
  const std::optional<glm::vec3> spot = FindReleaseSpot(world, held, nullptr, {}, movement);
  ASSERT_TRUE(spot.has_value());
  EXPECT_NEAR(spot->y, 2.0f, 0.002f) << "released to (" << spot->x << ", " << spot->y << ", " << spot->z << ")";
  EXPECT_GT(spot->x, 0.5f + movement.bodyRadius - 0.001f);
  EXPECT_LT(Horizontal(*spot, held), 1.3f);
  EXPECT_TRUE(StandsClear(world, *spot, movement));
}

// A release takes the nearest clear spot its columns find: near a held body the columns stand a
// quarter of a metre apart, so none of those within 0.75 m that stands clear is nearer than the
// spot it is put on. Where several stand clear, one farther out never wins over the nearest: the
// end of a wall (x -0.5..0.5, z -5..0.1) is clear beyond it (z 0.45 on) and beside it (x 0.85 on),
// and a wall's face (x up to 0.2) clear from x 0.55 on, everything farther out clear as well.
TEST(SpawnSpot, AReleaseTakesTheNearestOfTheColumnsThatStandClear) {
  const tune::MovementTuning movement = tune::Tuning{}.movement;
  CollisionWorld wallEnd = OpenFloor();
  AddBlock(wallEnd, {-0.5f, 0.0f, -5.0f}, {0.5f, 4.0f, 0.1f});
  CollisionWorld wallFace = OpenFloor();
  AddBlock(wallFace, {-5.0f, 0.0f, -5.0f}, {0.2f, 4.0f, 5.0f});
  const struct {
    const char* what;
    const CollisionWorld& world;
    glm::vec3 held;
  } cases[] = {
      {"the end of a wall, held in its middle", wallEnd, {0.0f, 0.0f, 0.0f}},
      {"the end of a wall, held off its middle", wallEnd, {-0.3f, 0.0f, -0.2f}},
      {"the end of a wall, held near its corner", wallEnd, {0.4f, 0.0f, 0.05f}},
      {"the end of a wall, held deeper in", wallEnd, {0.1f, 0.0f, -0.3f}},
      {"a wall's face", wallFace, {0.0f, 0.0f, 0.0f}},
      {"a wall's face, held off the grid", wallFace, {-0.1f, 0.0f, 0.3f}},
  };
  const float step = 0.25f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(BodyInsideLevel(c.world, c.held, movement.bodyRadius, movement.standingHeight));
    // The nearest of the columns within 0.75 m where a body stands clear on the floor.
    float nearest = -1.0f;
    glm::vec3 nearestSpot(0.0f);
    for (int i = -3; i <= 3; ++i) {
      for (int k = -3; k <= 3; ++k) {
        const glm::vec3 feet(c.held.x + static_cast<float>(i) * step, 0.0f, c.held.z + static_cast<float>(k) * step);
        const float across = Horizontal(feet, c.held);
        if (across > 0.75f + 1e-4f || !StandsClear(c.world, feet, movement)) continue;
        if (nearest < 0.0f || across < nearest) {
          nearest = across;
          nearestSpot = feet;
        }
      }
    }
    ASSERT_GE(nearest, 0.0f) << "a column near the body stands clear";
    const std::optional<glm::vec3> spot = FindReleaseSpot(c.world, c.held, nullptr, {}, movement);
    ASSERT_TRUE(spot.has_value());
    EXPECT_TRUE(StandsClear(c.world, *spot, movement));
    EXPECT_NEAR(spot->y, 0.0f, 0.002f);
    EXPECT_NEAR(Horizontal(*spot, c.held), nearest, 1e-4f)
        << "released to (" << spot->x << ", " << spot->z << "), the nearest column is (" << nearestSpot.x << ", "
        << nearestSpot.z << ")";
  }
}

// Where the body last stood clear is a spot the release tries besides its columns: off their grid,
// it is the nearest clear spot when the body was held a few centimetres past it, and the only one
// in a corridor no wider than the body (x 0.125..0.845 between two walls) whose clear line falls
// between the columns, which find nothing there.
TEST(SpawnSpot, AReleaseTakesWhereTheBodyLastStoodClearWhenNoColumnIsNearer) {
  const tune::MovementTuning movement = tune::Tuning{}.movement;
  CollisionWorld wall = OpenFloor();
  AddBlock(wall, {0.0f, 0.0f, -5.0f}, {3.0f, 4.0f, 5.0f});
  CollisionWorld corridor = OpenFloor();
  AddBlock(corridor, {-8.0f, 0.0f, -10.0f}, {0.125f, 4.0f, 10.0f});
  AddBlock(corridor, {0.845f, 0.0f, -10.0f}, {8.0f, 4.0f, 10.0f});
  const float touching = movement.bodyRadius + 0.01f;
  const struct {
    const char* what;
    const CollisionWorld& world;
    glm::vec3 cameFrom;
    glm::vec3 held;
    bool columnsFindASpot;
  } cases[] = {
      {"beside a wall", wall, {-touching, 0.0f, 1.0f}, {0.2f, 0.0f, 1.05f}, true},
      {"in a corridor as wide as the body", corridor, {0.485f, 0.0f, 2.0f}, {0.785f, 0.0f, 2.1f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StandsClear(c.world, c.cameFrom, movement));
    ASSERT_TRUE(BodyInsideLevel(c.world, c.held, movement.bodyRadius, movement.standingHeight));
    const std::optional<glm::vec3> spot = FindReleaseSpot(c.world, c.held, &c.cameFrom, {}, movement);
    ASSERT_TRUE(spot.has_value());
    EXPECT_EQ(spot->x, c.cameFrom.x) << "released to (" << spot->x << ", " << spot->z << ")";
    EXPECT_EQ(spot->z, c.cameFrom.z) << "released to (" << spot->x << ", " << spot->z << ")";
    EXPECT_NEAR(spot->y, c.cameFrom.y, 0.002f);
    EXPECT_TRUE(StandsClear(c.world, *spot, movement));
    // What the columns alone find: a spot farther from the held body, or none.
    const std::optional<glm::vec3> fromColumns = FindReleaseSpot(c.world, c.held, nullptr, {}, movement);
    EXPECT_EQ(fromColumns.has_value(), c.columnsFindASpot);
    if (fromColumns) {
      EXPECT_GT(Horizontal(*fromColumns, c.held), Horizontal(c.cameFrom, c.held) + 0.1f);
    }
  }
}
