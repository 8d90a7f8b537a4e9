#pragma once

// A plane through the origin for tests that drop things on level or sloping ground.

#include "game/collision_world.h"

// Two triangles 40 m across rising along +x by `degrees`; false when the world refuses them.
bool BuildSlopedPlane(CollisionWorld& world, float degrees);
