#pragma once

// Where a body may be put into the level: a spot where it stands clear of the level with walkable
// ground under its feet. The server chooses every spawn with it; the choice reads only the level,
// the spots asked for and the movement settings, so it is the same on every run.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "game/collision_world.h"
#include "game/tuning.h"

// True when a standing body (the settings' radius and standing height) with its feet here does not
// reach into the level (touching within rounding is not overlapping) and, swept down by the step
// height, lands on walkable ground.
bool StandsClear(const CollisionWorld& world, const glm::vec3& feet, const tune::MovementTuning& settings);

// True when a standing body with its feet here stands in one standing at any of the `taken` spots.
bool StandsInTakenSpot(const glm::vec3& feet, const std::vector<glm::vec3>& taken,
                       const tune::MovementTuning& settings);

// The spot for a body wanted at `wanted`, placed from the spawn point `from` (the spot is wanted
// near it, on its level). `wanted` itself when it stands clear, is in sight of the point's standing
// body and no body at a `taken` spot stands in it; otherwise the nearest spot on a grid around
// `wanted` (within 6 m, at most a step's height above or below it) that is all of these. Where
// every such spot is taken, the nearest one of them; where there is none at all, the point itself
// when a body stands clear there, else nothing. A point that is not clear itself is first moved
// the same way to the nearest spot where a body stands clear, and the spots are seen from there.
std::optional<glm::vec3> FindSpawnSpot(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& wanted,
                                       const std::vector<glm::vec3>& taken, const tune::MovementTuning& settings);

// The spot for a body the movement has held inside the level at `held`, on the side it came from:
// the nearest spot around `held` (within 6 m, its feet from a step above `held` down to 6 m below;
// nearness counts the height) where a body stands clear with walkable ground under it, in sight of
// a body standing at `cameFrom` (where it last stood clear; with none, every spot counts as in
// sight), and in no body at a `taken` spot; nothing where there is none. The spots tried are
// `cameFrom` brought down onto its ground, and columns on a grid around `held`, a quarter of a
// metre apart within 0.75 m and coarser farther out (89 columns in all).
std::optional<glm::vec3> FindReleaseSpot(const CollisionWorld& world, const glm::vec3& held, const glm::vec3* cameFrom,
                                         const std::vector<glm::vec3>& taken, const tune::MovementTuning& settings);
