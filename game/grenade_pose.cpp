/*
 * Poses thrown grenades for drawing. StepGrenadeTumbles keeps one record per grenade in the
 * projectile list: it drops stale records, adds fresh ones through FindGrenadeTumble and advances
 * each tumble angle. GrenadeModelMatrix builds a grenade's matrix from its projectile and its
 * record. For a resting grenade, it also calls GroundUnderGrenade to tilt the model onto the
 * surface and slide it until the box's lowest corner touches that surface.
 */
#include "game/grenade_pose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/geometric.hpp>

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Turns the model's x axis onto the horizontal axis across the velocity, (-vz, 0, vx); 0 when the
// velocity has no horizontal part.
float YawAcross(const glm::vec3& velocity) {
  const float horizontal = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
  // With less than 0.001 horizontal speed, as in a straight drop, the yaw is 0 instead of an angle
  // taken from rounding noise.
  return horizontal > 0.001f ? std::atan2(-velocity.x, -velocity.z) : 0.0f;
}

float WrapDegrees(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  angle = std::fmod(angle, 360.0f);
  // fmod keeps its input's sign, so -30 stays -30 and is lifted to 330.
  return angle < 0.0f ? angle + 360.0f : angle;
}

// From `from` to `to` the short way round, in (-180, 180].
float TurnBetween(float from, float to) {
  float turn = WrapDegrees(to - from);
  // E.g. from 350 to 90: -260 wraps to 100 and stays; from 10 to 270: 260 becomes -100.
  return turn > 180.0f ? turn - 360.0f : turn;
}

}  // namespace

float GrenadeDrawScale(const tune::Tuning& tuning) {
  return tuning.movement.pose.modelScale * tuning.grenade.gripScale;
}

GrenadeTumble FindGrenadeTumble(const std::vector<GrenadeTumble>& tumbles, const Projectile& projectile) {
  for (const GrenadeTumble& tumble : tumbles) {
    if (tumble.id == projectile.id) return tumble;
  }
  // The fresh record starts at angle 0 and is not stored here.
  GrenadeTumble fresh;
  fresh.id = projectile.id;
  fresh.yaw = YawAcross(projectile.velocity);
  return fresh;
}

void StepGrenadeTumbles(std::vector<GrenadeTumble>& tumbles, const IdList<Projectile>& projectiles, float dt,
                        float spinRate) {
  const auto gone = [&projectiles](const GrenadeTumble& tumble) {
    for (const Projectile& projectile : projectiles.items) {
      if (projectile.id == tumble.id && projectile.kind == kGrenadeProjectileKind) return false;
    }
    return true;
  };
  tumbles.erase(std::remove_if(tumbles.begin(), tumbles.end(), gone), tumbles.end());
  // A zero, negative or non-finite dt, or a non-finite spin rate, gives 0 and freezes every
  // tumble; the absolute value makes moving grenades only turn toward larger angles.
  const float most = std::isfinite(dt) && dt > 0.0f && std::isfinite(spinRate) ? std::fabs(spinRate) * dt : 0.0f;
  for (const Projectile& projectile : projectiles.items) {
    if (projectile.kind != kGrenadeProjectileKind) continue;
    auto found = std::find_if(tumbles.begin(), tumbles.end(),
                              [&projectile](const GrenadeTumble& tumble) { return tumble.id == projectile.id; });
    if (found == tumbles.end()) {
      tumbles.push_back(FindGrenadeTumble(tumbles, projectile));
      // push_back may move the storage, so the iterator is taken again.
      found = tumbles.end() - 1;
    }
    GrenadeTumble& tumble = *found;
    if (projectile.resting == 0) {
      tumble.angle = WrapDegrees(tumble.angle + most);
      continue;
    }
    const float toSide = TurnBetween(tumble.angle, 90.0f);
    const float toOtherSide = TurnBetween(tumble.angle, 270.0f);
    // Ties go to 90. E.g. angle 200, most 30: toSide -110, toOtherSide 70, clamped to 30, giving
    // 230.
    const float turn = std::fabs(toSide) <= std::fabs(toOtherSide) ? toSide : toOtherSide;
    tumble.angle = WrapDegrees(tumble.angle + std::clamp(turn, -most, most));
  }
}

GrenadeGround GroundUnderGrenade(const Projectile& projectile, const CollisionWorld* world) {
  GrenadeGround ground;
  const float radius = std::max(projectile.radius, 0.0f);
  // A zero-radius grenade still sweeps 0.05 down.
  const float reach = std::max(radius, 0.05f);
  SweepHit hit;
  if (world != nullptr) hit = world->SweepSphere(projectile.position, projectile.position - kUp * reach, radius);
  // Only upward-facing hits count; others fall to level ground, e.g. radius 0.1 puts the point
  // 0.107 below the centre.
  if (hit.hit && hit.normal.y > 0.0f) {
    ground.normal = glm::normalize(hit.normal);
    ground.point = hit.point - ground.normal * radius;
  } else {
    // Where the step leaves a grenade on level ground.
    ground.point = projectile.position - kUp * (radius * 1.05f + 0.002f);
  }
  return ground;
}

glm::mat4 GrenadeModelMatrix(const Projectile& projectile, const GrenadeTumble& tumble, const CollisionWorld* world,
                             const glm::vec3& boundsMin, const glm::vec3& boundsMax, float scale) {
  glm::mat4 turn = glm::rotate(glm::mat4(1.0f), tumble.yaw, kUp);
  turn = glm::rotate(turn, glm::radians(tumble.angle), glm::vec3(1.0f, 0.0f, 0.0f));
  turn = glm::scale(turn, glm::vec3(scale));
  if (projectile.resting == 0) return glm::translate(glm::mat4(1.0f), projectile.position) * turn;

  const GrenadeGround ground = GroundUnderGrenade(projectile, world);
  const glm::vec3 n = ground.normal;
  const glm::vec3 across = glm::cross(kUp, n);
  const float sine = glm::length(across);
  glm::mat4 tilt(1.0f);
  // Rotates up onto n about their cross product by the angle between them; on level ground sine is
  // 0 and no tilt is made.
  if (sine > 1e-6f) tilt = glm::rotate(glm::mat4(1.0f), std::atan2(sine, glm::dot(kUp, n)), across / sine);
  const glm::mat4 placed = tilt * turn;
  float lowest = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 c((corner & 1) ? boundsMax.x : boundsMin.x, (corner & 2) ? boundsMax.y : boundsMin.y,
                      (corner & 4) ? boundsMax.z : boundsMin.z);
    // w = 0 drops the translation, leaving the corner's offset from the origin along n.
    const float along = glm::dot(n, glm::vec3(placed * glm::vec4(c, 0.0f)));
    lowest = corner == 0 ? along : std::min(lowest, along);
  }
  // E.g. level ground 0.107 below and lowest -0.08: the origin drops 0.027, putting that corner on
  // the ground.
  const glm::vec3 at = projectile.position + n * (glm::dot(n, ground.point - projectile.position) - lowest);
  return glm::translate(glm::mat4(1.0f), at) * placed;
}
