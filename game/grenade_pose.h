#pragma once
// How a thrown grenade is posed where it is drawn: as large as in a character's hand, tumbling end
// over end about the axis across its throw while it moves, and once it rests lying on its side,
// still, with its lowest point on the surface under it (along that surface's normal on a slope).
// The client's frame and the render check both pose it with these functions.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "game/collision_world.h"
#include "game/id_list.h"
#include "game/projectile.h"
#include "game/tuning.h"

constexpr uint8_t kGrenadeProjectileKind = 1;

// What the drawing keeps of one grenade from frame to frame.
struct GrenadeTumble {
  uint32_t id = 0;     // the projectile's
  float yaw = 0.0f;    // radians about the vertical; turns the model's x axis across the throw
  float angle = 0.0f;  // degrees turned about that axis, in [0, 360)
};

// The surface a resting grenade lies on: a point of it and its normal (up when none was found).
struct GrenadeGround {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// The scale the grenade model is drawn at, in the hand and thrown: the character model's scale
// times the grenade's grip scale (the hand joint itself is unscaled).
float GrenadeDrawScale(const tune::Tuning& tuning);

// Keeps one record per grenade of the list, in the list's order. A new record takes its yaw from
// the grenade's velocity. A grenade in motion turns by spinRate (degrees per second) x dt; a resting
// one turns by at most as much toward the nearer angle at which it lies on its side (90 or 270),
// and then stays: its age no longer turns it.
void StepGrenadeTumbles(std::vector<GrenadeTumble>& tumbles, const IdList<Projectile>& projectiles, float dt,
                        float spinRate);

// The record of the projectile with that id; a fresh record with its yaw when there is none.
GrenadeTumble FindGrenadeTumble(const std::vector<GrenadeTumble>& tumbles, const Projectile& projectile);

// The surface under a resting grenade: its sphere swept a radius down from where it rests gives
// the contact and the normal there; level ground where the step leaves a grenade on a floor when
// nothing is hit or there is no world.
GrenadeGround GroundUnderGrenade(const Projectile& projectile, const CollisionWorld* world);

// The grenade model's matrix: at the projectile, turned by the yaw and the tumble, scaled by
// `scale`. A resting grenade is also tilted onto the normal of the ground under it
// (GroundUnderGrenade) and moved along it until the lowest corner of the model's box (boundsMin,
// boundsMax) lies on the ground.
glm::mat4 GrenadeModelMatrix(const Projectile& projectile, const GrenadeTumble& tumble, const CollisionWorld* world,
                             const glm::vec3& boundsMin, const glm::vec3& boundsMax, float scale);
