#pragma once

// Bodies set into a generated map's walls and corners, for tests and runs of the push-out: each
// starts on a walkable top of the level and is moved toward the surfaces beside it until its box
// reaches into them by a given depth.

#include <vector>

#include <glm/vec3.hpp>

#include "game/tuning.h"
#include "support/generated_map.h"

struct BodyInLevel {
  glm::vec3 feet{0.0f};    // where the body stands, reaching into the level
  glm::vec3 inward{0.0f};  // the way it went in (unit, horizontal)
  float depth = 0.0f;      // how far its box reaches into each surface met
};

// Points 0.01 m above every walkable top of the level (roofs and galleries included) on a grid of
// this spacing, where a standing body is clear of the level.
std::vector<glm::vec3> StandingPoints(const GeneratedMap& map, const tune::Tuning& tuning, float spacing);

// Feet of a body let down onto every top a player can stand on, slopes up to the walkable limit
// included, on a grid of this spacing (from a metre above the top), where it stands clear.
std::vector<glm::vec3> WalkableStandingPoints(const GeneratedMap& map, const tune::Tuning& tuning, float spacing);

// Bodies moved from the standing points (2.5 m apart) along the four axes into the wall met there,
// by `depth` (a ray at the body's centre height finds the wall; a depth above the radius puts the
// centre past the wall's face).
std::vector<BodyInLevel> BodiesInWalls(const GeneratedMap& map, const tune::Tuning& tuning, float depth);

// Bodies moved from the standing points (0.5 m apart) into inside corners, where a wall met along x
// and one met along z both stand: `depth` into each. Only corners where freeing the body from one
// wall alone leaves it in the other, and from both leaves it clear, are kept; each corner once.
std::vector<BodyInLevel> BodiesInCorners(const GeneratedMap& map, const tune::Tuning& tuning, float depth);

// True when the body reaches into the level by more than the rounding of a position (half a
// millimetre on every side).
bool InsideLevel(const CollisionWorld& world, const glm::vec3& feet, float radius, float height);
