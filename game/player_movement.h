#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "game/collision_world.h"
#include "game/input_command.h"
#include "game/player_state.h"
#include "game/tuning.h"

// What the push-out at the start of a step found: the body clear of the level, moved out of it, or
// inside it with no clear spot within reach (it then stays where it is).
enum class PushOut : uint8_t { kClear, kMoved, kStuck };

// One deterministic step of one player: the command applied to the state over dt seconds, moving the
// body through the level and running the weapon, reload, burst, charge and power timers. Client
// prediction and the server run this same function and must reach the same bits; it reads only its
// arguments and writes only the state. Returns what the push-out found (clear for a frozen player).
PushOut MovePlayer(PlayerState& state, const InputCommand& cmd, float dt, const tune::Tuning& tuning,
                const CollisionWorld& world);

// The result of a slide or step: the velocity left after the surfaces met, and the last hit.
struct MoveResult {
  glm::vec3 velocity{0.0f};
  SweepHit hit;
};

// Adds up to accel x dt of speed along wishDir until the speed along it reaches wishSpeed.
void Accelerate(glm::vec3& velocity, const glm::vec3& wishDir, float wishSpeed, float accel, float dt);

// Ground friction on the horizontal velocity.
void ApplyFriction(glm::vec3& velocity, const tune::MovementTuning& settings, float dt);

// Sweeps the body down by `distance`; when it meets a steep face first, the rest of the way slides
// down that face. True, with the position advanced, when it so lands on walkable ground.
bool SweepDownToGround(const CollisionWorld& world, glm::vec3& position, float distance,
                       const tune::MovementTuning& settings, float height);

// True when walkable ground lies within the probe distance below the state's feet, straight down or
// down the foot of a steep face the body rests against.
bool ProbeGround(const CollisionWorld& world, const PlayerState& state, const tune::MovementTuning& settings,
                 float height);

bool IsWalkable(const SweepHit& hit, const tune::MovementTuning& settings);

// Sweeps the body box along motion and advances position to the contact, stopping 0.001 short of the
// surface along its normal so that the next sweep does not start touching it.
SweepHit SweepBody(const CollisionWorld& world, glm::vec3& position, const glm::vec3& motion, float radius,
                   float height);

// The vertical motion `rest` slid along a face of this normal (the motion projected onto its plane).
SweepHit SlideDownFace(const CollisionWorld& world, glm::vec3& position, float rest, const glm::vec3& normal,
                       float radius, float height);

// The vector nearest to velocity that does not point into any of the planes.
glm::vec3 ClipVelocity(const glm::vec3& velocity, const glm::vec3* planes, int count);

// Collide-and-slide of the body along motion, at most 6 contacts.
MoveResult SlideMove(const CollisionWorld& world, glm::vec3& position, const glm::vec3& motion,
                     const glm::vec3& velocity, const tune::MovementTuning& settings, float height);

// A slide that, when blocked and allowed, also tries the same move lifted by the step height and keeps
// whichever gets farther.
MoveResult StepMove(const CollisionWorld& world, glm::vec3& position, const glm::vec3& motion,
                    const glm::vec3& velocity, const tune::MovementTuning& settings, float height,
                    bool allowStep);

bool BodyOverlaps(const CollisionWorld& world, const glm::vec3& position, float radius, float height);

// True when the body reaches into the level deeper than the sweeps' touching depth: the one test of
// whether a body stands clear of the level, for the step and for every spot a body is put at.
bool BodyInsideLevel(const CollisionWorld& world, const glm::vec3& position, float radius, float height);

// When the body reaches into the level by more than a touch (deeper than a sweep takes for
// touching), moves it to the nearest of the spots found by going out against its velocity, up,
// sideways, down, along every face it reaches into or touches and along each two of those at once
// (0.05 to 2 m, then back to the surface gone through; a body no deeper in than the margin a sweep
// keeps, which only grazes a face, first 0.05 to 2 mm; the first reach that finds one ends the
// search) that is clear (touching allowed), that its centre (a ball of a millimetre) reaches in a
// straight line without crossing a surface, and that has the level under it. Where none is, the
// body stays.
PushOut PushOutOfLevel(const CollisionWorld& world, glm::vec3& position, const glm::vec3& velocity, float radius,
                    float height);
