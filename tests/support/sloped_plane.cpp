/*
 * Builds the plane from two triangles over a 40 m square, each corner raised by x times the
 * angle's tangent, so 45 degrees rises one metre per metre.
 */
#include "support/sloped_plane.h"

#include <cmath>
#include <vector>

#include <glm/trigonometric.hpp>

bool BuildSlopedPlane(CollisionWorld& world, float degrees) {
  const float rise = std::tan(glm::radians(degrees));
  const auto at = [rise](float x, float z) { return glm::vec3(x, x * rise, z); };
  Triangle a;
  a.v[0] = at(-20.0f, -20.0f);
  a.v[1] = at(-20.0f, 20.0f);
  a.v[2] = at(20.0f, 20.0f);
  Triangle b;
  b.v[0] = at(-20.0f, -20.0f);
  b.v[1] = at(20.0f, 20.0f);
  b.v[2] = at(20.0f, -20.0f);
  return world.SetTriangles({a, b});
}
