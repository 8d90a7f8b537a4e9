#include "game/grenade_pose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/tuning.h"
#include "support/sloped_plane.h"

namespace {

constexpr float kTick = 1.0f / 64.0f;
constexpr float kFrame = 1.0f / 60.0f;
// A box of the grenade model's proportions: a body with a fuse on top, longest along y.
const glm::vec3 kBoundsMin(-0.018f, -0.021f, -0.017f);
const glm::vec3 kBoundsMax(0.017f, 0.033f, 0.017f);

CollisionWorld Slope(float degrees) {
  CollisionWorld world;
  EXPECT_TRUE(BuildSlopedPlane(world, degrees));
  return world;
}

void Throw(IdList<Projectile>& list, const glm::vec3& from, const glm::vec3& velocity) {
  const tune::GrenadeTuning g = tune::Tuning{}.grenade;
  SpawnProjectile(list, 2, from, velocity, kGrenadeProjectileKind, g.gravity, g.radius, g.fuseTime);
  SetProjectileBounce(list, g.restitution, g.bounceFriction, g.restSpeed);
}

glm::vec3 Corner(int corner) {
  return glm::vec3((corner & 1) ? kBoundsMax.x : kBoundsMin.x, (corner & 2) ? kBoundsMax.y : kBoundsMin.y,
                   (corner & 4) ? kBoundsMax.z : kBoundsMin.z);
}

// The signed heights of the drawn box's corners over the plane through the origin with normal n.
void CornerHeights(const glm::mat4& matrix, const glm::vec3& n, float& lowest, float& highest) {
  for (int corner = 0; corner < 8; ++corner) {
    const float height = glm::dot(n, glm::vec3(matrix * glm::vec4(Corner(corner), 1.0f)));
    lowest = corner == 0 ? height : std::min(lowest, height);
    highest = corner == 0 ? height : std::max(highest, height);
  }
}

}  // namespace

// Thrown across level ground and a 22-degree slope, stepped by the shared step and drawn by the
// frame: at rest the lowest point of the drawn model lies on the surface along its normal, the
// model lies on its side there, and it stays so while its fuse burns down.
TEST(GrenadeModelMatrix, AtRestItsLowestPointLiesOnTheSurfaceAndItStaysStill) {
  const tune::Tuning tuning;
  const float scale = GrenadeDrawScale(tuning);
  for (const float degrees : {0.0f, 22.0f}) {
    for (const glm::vec3& velocity : {glm::vec3(0.0f), glm::vec3(2.5f, 1.0f, 0.4f), glm::vec3(-1.0f, 0.5f, -3.0f)}) {
      SCOPED_TRACE(std::to_string(degrees) + " degrees, thrown at " + std::to_string(velocity.x) + " " +
                   std::to_string(velocity.z));
      const CollisionWorld world = Slope(degrees);
      const glm::vec3 n(-std::sin(glm::radians(degrees)), std::cos(glm::radians(degrees)), 0.0f);
      IdList<Projectile> list;
      Throw(list, glm::vec3(0.0f, 0.6f, 0.0f), velocity);
      std::vector<GrenadeTumble> tumbles;
      std::vector<Projectile> detonated;
      float restAge = -1.0f;
      glm::mat4 settled(0.0f);
      for (int tick = 0; tick < 110 && !list.items.empty(); ++tick) {
        AdvanceProjectiles(list, kTick, world, detonated);
        StepGrenadeTumbles(tumbles, list, kTick, tuning.grenade.spinRate);
        if (list.items.empty() || list.items[0].resting == 0) continue;
        const Projectile& grenade = list.items[0];
        if (restAge < 0.0f) restAge = grenade.age;
        if (grenade.age < restAge + 90.0f / tuning.grenade.spinRate + kTick) continue;
        const glm::mat4 matrix = GrenadeModelMatrix(grenade, FindGrenadeTumble(tumbles, grenade),
                                                    &world, kBoundsMin, kBoundsMax, scale);
        float lowest = 0.0f;
        float highest = 0.0f;
        CornerHeights(matrix, n, lowest, highest);
        EXPECT_NEAR(lowest, 0.0f, 1e-4f) << "at age " << grenade.age;
        // On its side: the model's long axis lies along the surface.
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(matrix[1])), n), 0.0f, 1e-4f);
        EXPECT_NEAR(highest - lowest, (kBoundsMax.z - kBoundsMin.z) * scale, 1e-4f);
        if (settled == glm::mat4(0.0f)) {
          settled = matrix;
        } else {
          EXPECT_EQ(matrix, settled) << "turned or moved at rest, at age " << grenade.age;
        }
      }
      EXPECT_GE(restAge, 0.0f) << "never came to rest";
      EXPECT_NE(settled, glm::mat4(0.0f)) << "went off before it had settled";
    }
  }
}

TEST(GrenadeDrawScale, IsTheCharacterModelsTimesTheGrip) {
  tune::Tuning tuning;
  EXPECT_FLOAT_EQ(GrenadeDrawScale(tuning), tuning.movement.pose.modelScale);
  tuning.grenade.gripScale = 1.5f;
  EXPECT_FLOAT_EQ(GrenadeDrawScale(tuning), tuning.movement.pose.modelScale * 1.5f);
  // In flight the matrix carries that scale on each axis, and the grenade is where its sphere is.
  IdList<Projectile> list;
  Throw(list, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(4.0f, 3.0f, -2.0f));
  const std::vector<GrenadeTumble> none;
  const glm::mat4 matrix = GrenadeModelMatrix(list.items[0], FindGrenadeTumble(none, list.items[0]), nullptr,
                                              kBoundsMin, kBoundsMax, 2.0f);
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(glm::length(glm::vec3(matrix[axis])), 2.0f, 1e-5f);
  EXPECT_EQ(glm::vec3(matrix[3]), list.items[0].position);
}

// The spin follows motion: a grenade in flight turns by the spin rate for each second it moves,
// end over end about the axis across its throw; at rest it turns only to lie on its side, never
// more than the spin rate allows, and then no further however long its fuse burns.
TEST(StepGrenadeTumbles, TurnsWhileMovingAndStopsAtRest) {
  const float rate = 620.0f;
  IdList<Projectile> list;
  Throw(list, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(3.0f, 2.0f, 0.0f));
  std::vector<GrenadeTumble> tumbles;
  StepGrenadeTumbles(tumbles, list, kFrame, rate);
  ASSERT_EQ(tumbles.size(), 1u);
  EXPECT_EQ(tumbles[0].id, list.items[0].id);
  EXPECT_NEAR(tumbles[0].angle, rate * kFrame, 1e-3f);
  // Its x axis lies across the throw.
  const glm::vec3 across = glm::vec3(glm::rotate(glm::mat4(1.0f), tumbles[0].yaw, glm::vec3(0, 1, 0))[0]);
  EXPECT_NEAR(glm::dot(across, glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-5f);
  for (int i = 0; i < 10; ++i) StepGrenadeTumbles(tumbles, list, kFrame, rate);
  EXPECT_NEAR(tumbles[0].angle, std::fmod(rate * kFrame * 11.0f, 360.0f), 1e-2f);

  // Resting at an angle 50 degrees from lying on its side: it turns there by the rate, and stops.
  list.items[0].resting = 1;
  list.items[0].velocity = glm::vec3(0.0f);
  tumbles[0].angle = 40.0f;
  StepGrenadeTumbles(tumbles, list, kFrame, rate);
  EXPECT_NEAR(tumbles[0].angle, 40.0f + rate * kFrame, 1e-3f);
  for (int i = 0; i < 60; ++i) {
    list.items[0].age += kFrame;
    StepGrenadeTumbles(tumbles, list, kFrame, rate);
  }
  EXPECT_FLOAT_EQ(tumbles[0].angle, 90.0f);
  // Nearer the other side it turns the other way round.
  tumbles[0].angle = 300.0f;
  for (int i = 0; i < 60; ++i) StepGrenadeTumbles(tumbles, list, kFrame, rate);
  EXPECT_FLOAT_EQ(tumbles[0].angle, 270.0f);
  // A time step that is not a number turns nothing.
  StepGrenadeTumbles(tumbles, list, std::numeric_limits<float>::quiet_NaN(), rate);
  StepGrenadeTumbles(tumbles, list, -1.0f, rate);
  EXPECT_FLOAT_EQ(tumbles[0].angle, 270.0f);
}

TEST(StepGrenadeTumbles, KeepsOneRecordPerGrenadeOfTheList) {
  IdList<Projectile> list;
  SpawnProjectile(list, 1, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -40.0f), 0, 6.0f, 0.18f, 6.0f);  // a rocket
  Throw(list, glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f));
  Throw(list, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  std::vector<GrenadeTumble> tumbles;
  StepGrenadeTumbles(tumbles, list, kFrame, 620.0f);
  ASSERT_EQ(tumbles.size(), 2u);
  StepGrenadeTumbles(tumbles, list, kFrame, 620.0f);
  ASSERT_EQ(tumbles.size(), 2u);
  const uint32_t kept = list.items[2].id;
  RemoveProjectile(list, list.items[1].id);
  StepGrenadeTumbles(tumbles, list, kFrame, 620.0f);
  ASSERT_EQ(tumbles.size(), 1u);
  EXPECT_EQ(tumbles[0].id, kept);
  EXPECT_NEAR(tumbles[0].angle, 3.0f * 620.0f * kFrame, 1e-3f);
}

// With no world, or nothing under it, a resting grenade lies on level ground where the step
// leaves one on a floor.
TEST(GroundUnderGrenade, IsLevelGroundUnderTheSphereWhenNothingIsFound) {
  IdList<Projectile> list;
  Throw(list, glm::vec3(1.0f, 5.0f, 2.0f), glm::vec3(0.0f));
  const Projectile& grenade = list.items[0];
  const CollisionWorld empty;
  for (const CollisionWorld* world : {static_cast<const CollisionWorld*>(nullptr), &empty}) {
    const GrenadeGround ground = GroundUnderGrenade(grenade, world);
    EXPECT_EQ(ground.normal, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(grenade.position.y - ground.point.y, grenade.radius * 1.05f + 0.002f, 1e-6f);
  }
}
