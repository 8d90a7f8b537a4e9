#include "game/death_drop.h"

#include <cmath>
#include <set>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/tuning.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

namespace {

tune::DropTuning Drops() { return tune::Tuning{}.match.drops; }

constexpr float kDropStep = 1.0f / 64.0f;

// What became of the drops of one list stepped until they all rest (10 s at most).
struct DropsOutcome {
  size_t stepped = 0;
  size_t rested = 0;     // came to rest, above the kill height
  size_t removed = 0;    // fell below the kill height (nothing else removes a drop that young)
  int crossings = 0;     // steps that carried a drop's centre across a surface
  glm::vec3 firstCrossingFrom{0.0f};
  glm::vec3 firstCrossingTo{0.0f};
};

DropsOutcome StepUntilRest(IdList<DeathDrop>& drops, const CollisionWorld& world, float killHeight) {
  const tune::DropTuning tuning = Drops();
  DropsOutcome outcome;
  outcome.stepped = drops.items.size();
  std::vector<DeathDrop> before;
  for (int step = 0; step < 64 * 10; ++step) {
    before = drops.items;
    AdvanceDrops(drops, kDropStep, world, tuning, killHeight);
    for (const DeathDrop& now : drops.items) {
      for (const DeathDrop& was : before) {
        if (was.id != now.id) continue;
        // A ray from where the drop was to where it is: a hit past its start is a surface crossed (a
        // drop set exactly on a face may leave it).
        const SweepHit path = world.SweepSphere(was.position, now.position, 0.0f);
        if (path.hit && path.fraction > 0.0f && outcome.crossings++ == 0) {
          outcome.firstCrossingFrom = was.position;
          outcome.firstCrossingTo = now.position;
        }
      }
    }
    bool allRest = true;
    for (const DeathDrop& d : drops.items) allRest = allRest && d.resting != 0;
    if (allRest) break;
  }
  outcome.removed = outcome.stepped - drops.items.size();
  for (const DeathDrop& d : drops.items) {
    if (d.resting != 0 && d.position.y > killHeight) ++outcome.rested;
  }
  return outcome;
}

DropsOutcome FollowDeath(const CollisionWorld& world, float killHeight, const glm::vec3& body, uint32_t seed) {
  IdList<DeathDrop> drops;
  std::vector<DeathDrop> spawned;
  RollDeathDrop(drops, body, seed, Drops(), spawned);
  return StepUntilRest(drops, world, killHeight);
}

float KillHeight(const GeneratedMap& map) { return map.bounds.min.y - tune::Tuning{}.match.killFloorDepth; }

// One drop at `from` with `velocity`, stepped until it rests.
DropsOutcome FollowOneDrop(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& velocity) {
  IdList<DeathDrop> drops;
  DeathDrop drop;
  drop.id = 1;
  drop.position = from;
  drop.velocity = velocity;
  drops.items.push_back(drop);
  return StepUntilRest(drops, world, -25.0f);
}

Triangle Tri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  Triangle t;
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  return t;
}

// A rectangle of two triangles from its four corners in order.
void AddQuad(std::vector<Triangle>& triangles, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
             const glm::vec3& d) {
  triangles.push_back(Tri(a, b, c));
  triangles.push_back(Tri(a, c, d));
}

}  // namespace

TEST(DropRand01, ASeedOfZeroActsLikeTheGoldenRatioSeed) {
  uint32_t zero = 0;
  uint32_t golden = 0x9E3779B9u;
  for (int i = 0; i < 5; ++i) {
    const float a = DropRand01(zero);
    EXPECT_EQ(a, DropRand01(golden));
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 1.0f);
  }
  EXPECT_EQ(zero, golden);
}

TEST(RollDeathDrop, CountStaysWithinTheLimits) {
  tune::DropTuning tuning = Drops();
  tuning.minCount = 2;
  tuning.maxCount = 4;
  std::set<size_t> seen;
  for (uint32_t seed = 0; seed < 400; ++seed) {
    IdList<DeathDrop> drops;
    std::vector<DeathDrop> spawned;
    RollDeathDrop(drops, glm::vec3(0.0f), seed * 2654435761u, tuning, spawned);
    EXPECT_GE(spawned.size(), 2u);
    EXPECT_LE(spawned.size(), 4u);
    EXPECT_EQ(spawned.size(), drops.items.size());
    seen.insert(spawned.size());
  }
  EXPECT_EQ(seen, (std::set<size_t>{2, 3, 4}));

  tuning.minCount = 0;
  tuning.maxCount = 0;
  IdList<DeathDrop> drops;
  std::vector<DeathDrop> spawned;
  RollDeathDrop(drops, glm::vec3(0.0f), 99, tuning, spawned);
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(drops.nextId, 1u);
}

TEST(RollDeathDrop, DropsBurstFromAboveTheBody) {
  tune::DropTuning tuning = Drops();
  tuning.minCount = 3;
  tuning.maxCount = 3;
  IdList<DeathDrop> drops;
  drops.nextId = 40;
  std::vector<DeathDrop> spawned;
  const glm::vec3 body(5.0f, 2.0f, -1.0f);
  RollDeathDrop(drops, body, 1234, tuning, spawned);
  ASSERT_EQ(spawned.size(), 3u);
  for (size_t i = 0; i < spawned.size(); ++i) {
    const DeathDrop& d = spawned[i];
    EXPECT_EQ(d.id, 40u + i);
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.position, glm::vec3(5.0f, 2.0f + tuning.spawnHeight, -1.0f));
    const float horizontal = std::sqrt(d.velocity.x * d.velocity.x + d.velocity.z * d.velocity.z);
    EXPECT_GE(horizontal, tuning.horizontalSpeedLow - 1e-5f);
    EXPECT_LE(horizontal, tuning.horizontalSpeedHigh + 1e-5f);
    EXPECT_GE(d.velocity.y, tuning.verticalSpeedLow);
    EXPECT_LE(d.velocity.y, tuning.verticalSpeedHigh);
    EXPECT_GE(d.spin, 0.0f);
    EXPECT_LT(d.spin, 6.2831855f);
    EXPECT_EQ(d.id, drops.items[i].id);
  }
  EXPECT_EQ(drops.nextId, 43u);
  // The same seed rolls the same drops.
  IdList<DeathDrop> again;
  again.nextId = 40;
  std::vector<DeathDrop> spawnedAgain;
  RollDeathDrop(again, body, 1234, tuning, spawnedAgain);
  for (size_t i = 0; i < spawned.size(); ++i) {
    EXPECT_EQ(spawned[i].velocity, spawnedAgain[i].velocity);
    EXPECT_EQ(spawned[i].spin, spawnedAgain[i].spin);
  }
}

TEST(AdvanceDrops, DropsComeToRestJustAboveTheFloor) {
  const tune::DropTuning tuning = Drops();
  CollisionWorld world;  // the floor plane at 0
  IdList<DeathDrop> drops;
  std::vector<DeathDrop> spawned;
  tune::DropTuning many = tuning;
  many.minCount = 6;
  many.maxCount = 6;
  RollDeathDrop(drops, glm::vec3(0.0f), 77, many, spawned);
  const float dt = 1.0f / 64.0f;
  for (int i = 0; i < 64 * 5; ++i) AdvanceDrops(drops, dt, world, tuning, -25.0f);
  ASSERT_EQ(drops.items.size(), 6u);
  for (const DeathDrop& d : drops.items) {
    EXPECT_EQ(d.resting, 1);
    EXPECT_EQ(d.velocity, glm::vec3(0.0f));
    EXPECT_NEAR(d.position.y, 0.02f, 1e-6);
  }
}

TEST(AdvanceDrops, ADropComesToRestOnABlock) {
  const tune::DropTuning tuning = Drops();
  CollisionWorld world;
  world.AddBox(glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(3.0f, 0.5f, 3.0f));
  IdList<DeathDrop> drops;
  DeathDrop drop;
  drop.id = 1;
  drop.position = glm::vec3(0.0f, 3.0f, 0.0f);
  drop.velocity = glm::vec3(0.5f, 2.0f, 0.0f);
  drops.items.push_back(drop);
  for (int i = 0; i < 64 * 4; ++i) AdvanceDrops(drops, 1.0f / 64.0f, world, tuning, -25.0f);
  ASSERT_EQ(drops.items.size(), 1u);
  EXPECT_EQ(drops.items[0].resting, 1);
  EXPECT_NEAR(drops.items[0].position.y, 1.02f, 1e-5);
}

TEST(AdvanceDrops, ExpiresFallsOutAndFloatsAwayWhenTaken) {
  tune::DropTuning tuning = Drops();
  CollisionWorld world;
  world.SetTriangles({});  // nothing solid: drops fall forever
  IdList<DeathDrop> drops;
  for (uint32_t id = 1; id <= 3; ++id) {
    DeathDrop d;
    d.id = id;
    d.position = glm::vec3(float(id), 0.0f, 0.0f);
    drops.items.push_back(d);
  }
  drops.items[0].age = tuning.lifetime - 0.001f;  // expires in the next step
  drops.items[1].position.y = -24.9f;              // falls below the kill height soon
  MarkDropTaken(drops, 3);
  const float dt = 1.0f / 64.0f;
  AdvanceDrops(drops, dt, world, tuning, -25.0f);
  ASSERT_EQ(drops.items.size(), 2u);
  // The last drop moved into the freed place and was stepped there too.
  EXPECT_EQ(drops.items[0].id, 3u);
  EXPECT_NEAR(drops.items[0].position.y, dt * tuning.riseSpeed, 1e-6);
  EXPECT_EQ(drops.items[1].id, 2u);
  for (int i = 0; i < 64 && drops.items.size() > 0; ++i) AdvanceDrops(drops, dt, world, tuning, -25.0f);
  EXPECT_TRUE(drops.items.empty());
}

TEST(FindNearestDrop, PicksTheNearestOldEnoughUntakenDrop) {
  const tune::DropTuning tuning = Drops();
  IdList<DeathDrop> drops;
  auto add = [&](uint32_t id, glm::vec3 p, float age) {
    DeathDrop d;
    d.id = id;
    d.position = p;
    d.age = age;
    drops.items.push_back(d);
  };
  add(1, glm::vec3(0.0f), 0.1f);              // at the feet but too young
  add(2, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
  add(3, glm::vec3(0.0f, 0.0f, -0.5f), 1.0f);
  add(4, glm::vec3(0.0f, 0.0f, 0.5f), 1.0f);  // as near as 3: the first wins
  add(5, glm::vec3(3.0f, 0.0f, 0.0f), 1.0f);  // outside the pickup radius
  EXPECT_EQ(FindNearestDrop(drops, glm::vec3(0.0f), tuning), 3u);
  MarkDropTaken(drops, 3);
  EXPECT_EQ(FindNearestDrop(drops, glm::vec3(0.0f), tuning), 4u);
  EXPECT_EQ(FindNearestDrop(drops, glm::vec3(3.0f, 0.0f, 0.0f), tuning), 5u);
  EXPECT_EQ(FindNearestDrop(drops, glm::vec3(10.0f, 0.0f, 0.0f), tuning), 0u);
}

TEST(MarkDropTaken, OnlyTheFirstTimeCounts) {
  IdList<DeathDrop> drops;
  DeathDrop d;
  d.id = 8;
  d.velocity = glm::vec3(1.0f, 2.0f, 3.0f);
  drops.items.push_back(d);
  MarkDropTaken(drops, 8);
  EXPECT_EQ(drops.items[0].taken, 1);
  EXPECT_EQ(drops.items[0].velocity, glm::vec3(0.0f));
  drops.items[0].takenTime = 0.2f;
  MarkDropTaken(drops, 8);
  EXPECT_EQ(drops.items[0].takenTime, 0.2f);
  MarkDropTaken(drops, 99);
  EXPECT_EQ(drops.items.size(), 1u);
}

TEST(AddDropIfMissing, AddsOnceAndRaisesTheCounter) {
  IdList<DeathDrop> drops;
  DeathDrop d;
  d.id = 12;
  AddDropIfMissing(drops, d);
  AddDropIfMissing(drops, d);
  EXPECT_EQ(drops.items.size(), 1u);
  EXPECT_EQ(drops.nextId, 13u);
  d.id = 5;
  AddDropIfMissing(drops, d);
  EXPECT_EQ(drops.items.size(), 2u);
  EXPECT_EQ(drops.nextId, 13u);
}

// Deaths on MESA whose drops once left the level: some met a steep face beside a slope and were set
// off the face under the slope, some ended a move exactly on a slope and slipped through it on the
// next. Each is a body's feet and the seed of its death.
TEST(AdvanceDrops, DropsOfDeathsBesideMesaCreasesComeToRestInTheLevel) {
  const GeneratedMap map = LoadGeneratedMap("maps/Map Two/Map_Two.glb");
  ASSERT_TRUE(map.loaded);
  struct Death {
    glm::vec3 body;
    uint32_t seed;
  };
  const Death deaths[] = {
      // set off a steep face under the slope beside it, then fell out
      {{-61.75f, 2.20240545f, -5.75f}, 0x590c9422u},
      {{-34.25f, 0.939230323f, -41.25f}, 0x6addc195u},
      {{60.25f, 1.71449447f, 9.25f}, 0xe105297cu},
      {{60.75f, 2.28734303f, -2.75f}, 0xef22c7bau},
      // set off a steep face under the slope beside it, then came to rest under it
      {{-62.25f, 2.48795366f, 0.75f}, 0x67b2075au},
      {{-61.75f, 2.34668136f, 8.25f}, 0x0114f62au},
      // ended a move on a slope and fell through it on the next
      {{16.75f, 1.15954638f, 36.75f}, 0x75d02118u},
      {{44.25f, 2.37986875f, -60.25f}, 0x06f983fau},
      {{51.25f, 1.60688066f, 53.25f}, 0x18d5153eu},
  };
  for (const Death& death : deaths) {
    SCOPED_TRACE(testing::Message() << "body (" << death.body.x << ", " << death.body.y << ", " << death.body.z
                                    << ") seed " << std::hex << death.seed);
    const DropsOutcome outcome = FollowDeath(map.world, KillHeight(map), death.body, death.seed);
    ASSERT_GT(outcome.stepped, 0u);
    EXPECT_EQ(outcome.removed, 0u);
    EXPECT_EQ(outcome.rested, outcome.stepped);
    EXPECT_EQ(outcome.crossings, 0) << "first from (" << outcome.firstCrossingFrom.x << ", "
                                    << outcome.firstCrossingFrom.y << ", " << outcome.firstCrossingFrom.z
                                    << ") to (" << outcome.firstCrossingTo.x << ", " << outcome.firstCrossingTo.y
                                    << ", " << outcome.firstCrossingTo.z << ")";
  }
}

// Wherever a body dies on either map, every drop comes to rest in the level and no step carries one
// across a surface: bodies on a coarse grid over every top a player stands on, two deaths each.
TEST(AdvanceDrops, DropsFromBodiesAllOverBothMapsRestWithoutCrossingASurface) {
  const char* const maps[] = {"maps/Map One/map_one.glb", "maps/Map Two/Map_Two.glb"};
  const tune::Tuning tuning;
  for (const char* path : maps) {
    SCOPED_TRACE(path);
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded);
    uint32_t seed = 0x9E3779B9u;
    size_t deaths = 0, drops = 0;
    for (const glm::vec3& body : WalkableStandingPoints(map, tuning, 2.5f)) {
      // The tops of the outer walls stand over nothing: a drop thrown off them leaves the level.
      if (body.x < map.bounds.min.x + 4.0f || body.x > map.bounds.max.x - 4.0f || body.z < map.bounds.min.z + 4.0f ||
          body.z > map.bounds.max.z - 4.0f) {
        continue;
      }
      for (int death = 0; death < 2; ++death) {
        seed = seed * 1664525u + 1013904223u;
        const DropsOutcome outcome = FollowDeath(map.world, KillHeight(map), body, seed);
        ++deaths;
        drops += outcome.stepped;
        EXPECT_EQ(outcome.removed, 0u) << "body (" << body.x << ", " << body.y << ", " << body.z << ") seed " << seed;
        EXPECT_EQ(outcome.rested, outcome.stepped) << "body (" << body.x << ", " << body.y << ", " << body.z
                                                   << ") seed " << seed;
        EXPECT_EQ(outcome.crossings, 0) << "body (" << body.x << ", " << body.y << ", " << body.z << ") seed "
                                        << seed;
      }
    }
    EXPECT_GT(deaths, 1000u);
    EXPECT_GT(drops, 1000u);
  }
}

// Drops thrown at the foot of every wall beside a walkable top of either map, where the wall meets
// the ground or a slope: aimed from 0.5 mm to 2 cm above the crease, at a drop's own speeds (3.2 m/s
// across, 1.3 m/s down), each comes to rest in the level without crossing a surface.
TEST(AdvanceDrops, DropsThrownIntoTheCreasesOfBothMapsRestWithoutCrossingASurface) {
  const char* const maps[] = {"maps/Map One/map_one.glb", "maps/Map Two/Map_Two.glb"};
  const tune::Tuning tuning;
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  for (const char* path : maps) {
    SCOPED_TRACE(path);
    const GeneratedMap map = LoadGeneratedMap(path);
    ASSERT_TRUE(map.loaded);
    size_t thrown = 0, fellOut = 0, crossed = 0, moving = 0;
    std::string first;
    for (const glm::vec3& feet : WalkableStandingPoints(map, tuning, 2.5f)) {
      for (int way = 0; way < 8; ++way) {
        const float angle = 0.7853982f * static_cast<float>(way) + 0.3f;
        const glm::vec3 dir(std::sin(angle), 0.0f, std::cos(angle));
        const glm::vec3 low = feet + up * 0.3f;
        const SweepHit wall = map.world.SweepSphere(low, low + dir * 2.0f, 0.0f);
        if (!wall.hit || std::fabs(wall.normal.y) > 0.5f) continue;
        const glm::vec3 beside = wall.point - dir * 0.05f;
        const SweepHit foot = map.world.SweepSphere(wall.point - dir * 0.001f, wall.point - dir * 0.001f - up * 2.0f, 0.0f);
        if (!foot.hit) continue;
        for (int k = 0; k < 20; ++k) {
          const glm::vec3 aim = foot.point + up * (0.0005f + 0.001f * static_cast<float>(k)) + dir * 0.011f;
          const glm::vec3 start = aim - dir * 0.05f + up * 0.02f;
          // Only from the open air beside the wall.
          if (map.world.SweepSphere(beside, start, 0.0f).hit) continue;
          const glm::vec3 velocity = (aim - start) * 64.0f + up * (kDropStep * Drops().gravity);
          const DropsOutcome outcome = FollowOneDrop(map.world, start, velocity);
          ++thrown;
          fellOut += outcome.removed;
          crossed += outcome.crossings > 0 ? 1 : 0;
          moving += outcome.stepped - outcome.removed - outcome.rested;
          if (first.empty() && (outcome.removed != 0 || outcome.crossings != 0 || outcome.rested != 1)) {
            first = testing::PrintToString(std::vector<float>{start.x, start.y, start.z, velocity.x, velocity.y,
                                                              velocity.z});
          }
        }
      }
    }
    EXPECT_GT(thrown, 1000u);
    EXPECT_EQ(fellOut, 0u) << "of " << thrown << "; the first failing drop from (position, velocity) " << first;
    EXPECT_EQ(crossed, 0u) << "of " << thrown << "; the first failing drop from (position, velocity) " << first;
    EXPECT_EQ(moving, 0u) << "of " << thrown << "; the first failing drop from (position, velocity) " << first;
  }
}

// A drop falling past a wall into the crease where a 45-degree slope meets it: set 2 cm off the wall
// it would lie under the slope.
TEST(AdvanceDrops, ADropMeetingAWallInACreaseStaysAboveTheSlope) {
  std::vector<Triangle> triangles;
  AddQuad(triangles, {0.0f, -5.0f, -5.0f}, {0.0f, 5.0f, -5.0f}, {0.0f, 5.0f, 5.0f}, {0.0f, -5.0f, 5.0f});  // wall x = 0
  AddQuad(triangles, {0.0f, 0.0f, -5.0f}, {-3.0f, 3.0f, -5.0f}, {-3.0f, 3.0f, 5.0f}, {0.0f, 0.0f, 5.0f});  // y = -x
  CollisionWorld world;
  ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
  const DropsOutcome outcome = FollowOneDrop(world, {-0.01f, 0.015f, 0.0f}, {4.0f, -1.0f, 0.0f});
  EXPECT_EQ(outcome.removed, 0u);
  EXPECT_EQ(outcome.rested, 1u);
  EXPECT_EQ(outcome.crossings, 0);
}

// A drop skimming into a gap under a low overhang meets the ground there: set 2 cm off the ground it
// would lie on top of the overhang.
TEST(AdvanceDrops, ADropMeetingTheGroundUnderALowOverhangStaysUnderIt) {
  std::vector<Triangle> triangles;
  AddQuad(triangles, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f});
  AddQuad(triangles, {0.0f, 0.015f, -5.0f}, {5.0f, 0.015f, -5.0f}, {5.0f, 0.015f, 5.0f}, {0.0f, 0.015f, 5.0f});
  CollisionWorld world;
  ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
  IdList<DeathDrop> drops;
  DeathDrop drop;
  drop.id = 1;
  drop.position = glm::vec3(-0.05f, 0.01f, 0.0f);
  drop.velocity = glm::vec3(6.0f, 0.0f, 0.0f);
  drops.items.push_back(drop);
  const DropsOutcome outcome = StepUntilRest(drops, world, -25.0f);
  EXPECT_EQ(outcome.removed, 0u);
  EXPECT_EQ(outcome.rested, 1u);
  EXPECT_EQ(outcome.crossings, 0);
  ASSERT_EQ(drops.items.size(), 1u);
  EXPECT_GT(drops.items[0].position.y, 0.0f);
  EXPECT_LT(drops.items[0].position.y, 0.015f);
}

// A drop landing into the narrow crease under a sloping overhang, slowly enough to rest there: the
// spot 2 cm above the ground it met lies inside the overhang, so it stops 2 cm short of the ground
// along its way and rests there, against the ground where it landed, not a whole step before it.
TEST(AdvanceDrops, ADropLandingWhereTheSpotOffTheGroundIsShutRestsTwoCentimetresShortOfIt) {
  const struct {
    float overhangRise;  // the overhang's height per metre from the crease
    glm::vec3 from;
    glm::vec3 velocity;  // before this step's gravity
  } cases[] = {
      {1.0f, {-0.06f, 0.02f, 0.0f}, {4.0f, -1.21875f, 0.0f}},
      {2.0f, {-0.05f, 0.025f, 0.0f}, {3.0f, -1.4f, 0.0f}},
      {0.6f, {-0.07f, 0.018f, 0.0f}, {3.5f, -0.9f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overhangRise);
    std::vector<Triangle> triangles;
    AddQuad(triangles, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f});
    const float top = 3.0f * c.overhangRise;
    AddQuad(triangles, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}, {-3.0f, top, 5.0f}, {-3.0f, top, -5.0f});
    CollisionWorld world;
    ASSERT_TRUE(world.SetTriangles(std::move(triangles)));
    IdList<DeathDrop> drops;
    DeathDrop drop;
    drop.id = 1;
    drop.position = c.from;
    drop.velocity = c.velocity;
    drops.items.push_back(drop);
    // Where this step's move meets the ground, and that the spot 2 cm above it is shut off.
    const glm::vec3 v(c.velocity.x, c.velocity.y - kDropStep * Drops().gravity, c.velocity.z);
    const SweepHit landing = world.SweepSphere(c.from, c.from + v * kDropStep, 0.0f);
    ASSERT_TRUE(landing.hit);
    ASSERT_GT(landing.normal.y, 0.5f);
    ASSERT_TRUE(world.SweepSphere(c.from, landing.point + glm::vec3(0.0f, 0.02f, 0.0f), 0.0f).hit);
    ASSERT_GT(glm::length(landing.point - c.from), 0.03f);

    AdvanceDrops(drops, kDropStep, world, Drops(), -25.0f);
    ASSERT_EQ(drops.items.size(), 1u);
    const DeathDrop& rest = drops.items[0];
    EXPECT_EQ(rest.resting, 1);
    EXPECT_NEAR(glm::length(landing.point - rest.position), 0.02f, 0.0005f);
    EXPECT_GT(rest.position.y, 0.0f);
    EXPECT_FALSE(world.SweepSphere(c.from, rest.position, 0.0f).hit);
  }
}
