/*
 * Brute-force versions of the collision world's sphere sweep, box sweep and box overlap, plus a
 * gtest helper that sends seeded random queries to both and demands bit-identical answers. Each
 * sweep fills one SweepHit in a fixed order: blocks, then triangles, then the floor. A later
 * candidate replaces the held hit only when it is strictly earlier, or, for triangles already
 * touching at t = 0, deeper. ExpectGridMatchesReference stops each loop after five mismatches and
 * also requires more than a tenth of the queries to hit something, so an empty level cannot pass.
 */
#include "support/collision_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <glm/glm.hpp>

namespace testsupport {

namespace {

// Grows each block by the radius on every side and casts the bare segment against the grown box. A
// block replaces the hit only with a non-negative t strictly below the fraction so far, so of two
// blocks met at the same t the first in world.boxes is kept.
void BlocksSphere(const CollisionWorld& world, const glm::vec3& start, const glm::vec3& motion, float radius,
                  SweepHit& result) {
    for (const Aabb& box : world.boxes) {
        glm::vec3 normal;
        const float t = SegmentBoxTest(start, motion, box.min - glm::vec3(radius), box.max + glm::vec3(radius), normal);
        if (t >= 0.0f && t < result.fraction) {
            result = {t, {start.x + motion.x * t, start.y + motion.y * t, start.z + motion.z * t}, normal, true};
        }
    }
}

}  // namespace

SweepHit ReferenceSweepSphere(const CollisionWorld& world, const glm::vec3& start, const glm::vec3& end,
                              float radius) {
    const glm::vec3 motion{end.x - start.x, end.y - start.y, end.z - start.z};
    SweepHit result;
    BlocksSphere(world, start, motion, radius, result);
    // The unit direction is used only by the radius-zero triangle test. A zero-length motion gets
    // a fixed -z placeholder, but such queries skip every triangle anyway because the length check
    // below fails.
    const float length = std::sqrt(motion.x * motion.x + motion.y * motion.y + motion.z * motion.z);
    const glm::vec3 direction = length > 1e-6f ? glm::vec3{motion.x / length, motion.y / length, motion.z / length}
                                               : glm::vec3{0.0f, 0.0f, -1.0f};
    // A negative radius counts as zero for triangles and takes the ray path.
    const float r = radius > 0.0f ? radius : 0.0f;
    double deepest = 0.0;
    for (const Triangle& tri : world.triangles) {
        glm::vec3 normal;
        float t;
        double depth = 0.0;
        if (r > 0.0f) {
            t = SweepSphereTriangle(start, motion, r, tri, normal, depth);
        } else {
            // The ray test gives a distance along the unit direction, and dividing by the motion
            // length turns it into a fraction. For example, a distance of 1.5 on a motion of
            // length 3 gives t = 0.5. A negative distance is a miss.
            const float distance = SegmentTriangleTest(start, direction, tri, normal);
            if (!(distance >= 0.0f && length > 1e-6f)) continue;
            t = distance / length;
        }
        // t must lie in [0, 1]. At t == 0 a deeper triangle displaces an earlier touching one, and
        // deepest holds the depth of the triangle currently kept.
        if (t >= 0.0f && t <= 1.0f && (t < result.fraction || (t == 0.0f && depth > deepest))) {
            result = {t, {start.x + motion.x * t, start.y + motion.y * t, start.z + motion.z * t}, normal, true};
            deepest = depth;
        }
    }
    // The sphere centre may not pass below floorY + radius, and only downward motion can reach
    // that height. For example, start.y 3, floorY 0, radius 1 and motion.y -4 give t = (1 + 0 - 3)
    // / -4 = 0.5. A centre already below gives a negative t and is ignored.
    if (world.hasFloor && motion.y < -1e-7f) {
        const float t = (radius + world.floorY - start.y) / motion.y;
        if (t >= 0.0f && t < result.fraction) {
            result = {t, {start.x + motion.x * t, start.y + motion.y * t, start.z + motion.z * t}, {0, 1, 0}, true};
        }
    }
    // On a miss the point is the end of the motion, so point is where the sweep got to either way.
    if (!result.hit) result.point = end;
    return result;
}

// The world's own SweepShape handles the blocks on a copy of the world that holds only them.
// Triangles are then folded in one by one in a fixed order, and the floor comes last.
SweepHit ReferenceSweepShape(const CollisionWorld& world, const Aabb& box, const glm::vec3& motion) {
    // Blocks and the floor through a world that holds only them.
    CollisionWorld blocksOnly;
    blocksOnly.boxes = world.boxes;
    blocksOnly.hasFloor = false;
    SweepHit result = blocksOnly.SweepShape(box, motion);

    // The box's swept bounds, widened by 0.001, pick the grid cells the query covers. With cellsX
    // of zero the range stays empty (qx1 < qx0), so no triangle shares a cell.
    const glm::vec3 sweptMin = glm::min(box.min, box.min + motion) - glm::vec3(0.001f);
    const glm::vec3 sweptMax = glm::max(box.max, box.max + motion) + glm::vec3(0.001f);
    struct Entry {
        int64_t order;
        uint32_t index;
    };
    std::vector<Entry> order;
    int32_t qx0 = 0, qz0 = 0, qx1 = -1, qz1 = -1;
    if (world.cellsX > 0) world.CellRange(sweptMin, sweptMax, qx0, qz0, qx1, qz1);
    // last is beyond every key a cell can have, so triangles sharing no cell with the query sort
    // after all that do.
    const int64_t last = int64_t(world.cellsX + 1) * int64_t(world.cellsZ + 1);
    for (uint32_t i = 0; i < world.triangles.size(); ++i) {
        const Triangle& tri = world.triangles[i];
        int32_t x0, z0, x1, z1;
        world.CellRange(glm::min(glm::min(tri.v[0], tri.v[1]), tri.v[2]),
                        glm::max(glm::max(tri.v[0], tri.v[1]), tri.v[2]), x0, z0, x1, z1);
        // A triangle sharing cells with the query is keyed by its first shared cell in row-major
        // order. For example, cellsX 10 and a first shared cell at x 3, z 2 give key 2 * 10 + 3 =
        // 23.
        const int32_t fx = std::max(x0, qx0), fz = std::max(z0, qz0);
        const bool shared = fx <= std::min(x1, qx1) && fz <= std::min(z1, qz1);
        order.push_back({shared ? int64_t(fz) * world.cellsX + fx : last, i});
    }
    // stable_sort keeps world.triangles' own order among equal keys, and SweepShapeTriangle
    // updates result from each triangle in exactly this order.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& e : order) SweepShapeTriangle(box, motion, world.triangles[e.index], result);

    // Unlike the sphere's floor, a negative t is clamped to zero, so a box already below floorY
    // hits at fraction 0. For example, box.min.y 1, floorY 0 and motion.y -2 give t = (0 - 1) / -2
    // = 0.5.
    if (world.hasFloor && motion.y < 0.0f) {
        float t = (world.floorY - box.min.y) / motion.y;
        if (t < 0.0f) t = 0.0f;
        if (t <= 1.0f && (!result.hit || t < result.fraction)) {
            result.fraction = t;
            result.normal = {0.0f, 1.0f, 0.0f};
            result.hit = true;
        }
    }
    // The reported point is the box centre moved by the final fraction of the motion, whether or
    // not anything was hit.
    const glm::vec3 middle = (box.min + box.max) / 2.0f;
    result.point = {middle.x + motion.x * result.fraction, middle.y + motion.y * result.fraction,
                    middle.z + motion.z * result.fraction};
    return result;
}

// Block overlap uses strict inequalities, so a box that only shares a face with a block does not
// count.
bool ReferenceOverlapsBox(const CollisionWorld& world, const Aabb& box) {
    for (const Aabb& block : world.boxes) {
        if (box.max.x > block.min.x && box.min.x < block.max.x && box.max.y > block.min.y &&
            box.min.y < block.max.y && box.max.z > block.min.z && box.min.z < block.max.z) {
            return true;
        }
    }
    for (const Triangle& tri : world.triangles) {
        if (BoxOverlapsTriangle(box, tri)) return true;
    }
    return false;
}

// Compares raw bytes rather than values: 0.0 and -0.0 differ, and a NaN matches only an identical
// NaN.
bool SameBits(const SweepHit& a, const SweepHit& b) {
    return std::memcmp(&a.fraction, &b.fraction, sizeof(float)) == 0 &&
           std::memcmp(&a.point, &b.point, sizeof(glm::vec3)) == 0 &&
           std::memcmp(&a.normal, &b.normal, sizeof(glm::vec3)) == 0 && a.hit == b.hit;
}

}  // namespace testsupport

#include <gtest/gtest.h>

#include "support/random_queries.h"

namespace testsupport {

namespace {

// Picks the motion shape from kind modulo 5. Kinds 3 and 4 both fall to a free direction, so two
// queries in five move freely.
glm::vec3 RandomMotion(QueryRandom& random, float reach, int kind) {
    switch (kind % 5) {
        case 0: return {0.0f, random.Uniform(-reach, reach), 0.0f};                    // vertical
        case 1: return {random.Uniform(-reach, reach), 0.0f, random.Uniform(-reach, reach)};  // level
        case 2: return {random.Uniform(-reach, reach), 0.0f, 0.0f};                    // along x
        default: {
            const float x = random.Uniform(-reach, reach);
            const float y = random.Uniform(-reach, reach);
            const float z = random.Uniform(-reach, reach);
            return {x, y, z};
        }
    }
}

}  // namespace

// Starts are drawn from the level's bounds widened by margin, so some queries begin outside the
// level. Sphere queries alternate a zero radius with a random one. Box queries use a fixed 0.35 by
// 1.8 body except on every fourth query, with a long reach on every seventh and no motion at all
// on every eleventh.
void ExpectGridMatchesReference(const CollisionWorld& world, const glm::vec3& lo, const glm::vec3& hi,
                                uint64_t seed, int count) {
    QueryRandom random(seed);
    const glm::vec3 margin(4.0f, 2.0f, 4.0f);
    const glm::vec3 size = hi - lo;
    // The long reach is the wider horizontal span of the level, but never less than 8.
    const float longReach = std::max(std::max(size.x, size.z), 8.0f);
    int failures = 0;
    int hits = 0;
    // Overlap mismatches count toward the same limit of five as sweep mismatches.
    for (int i = 0; i < count && failures < 5; ++i) {
        const glm::vec3 start = random.PointIn(lo - margin, hi + margin);
        const float reach = (i % 3 == 0) ? longReach : 3.0f;
        const glm::vec3 end = start + RandomMotion(random, reach, i);
        const float radius = (i % 2 == 0) ? 0.0f : random.Uniform(0.05f, 1.0f);
        const SweepHit grid = world.SweepSphere(start, end, radius);
        const SweepHit reference = ReferenceSweepSphere(world, start, end, radius);
        hits += grid.hit;
        if (!SameBits(grid, reference)) {
            ++failures;
            ADD_FAILURE() << "sphere " << i << " from (" << start.x << ", " << start.y << ", " << start.z << ") to ("
                          << end.x << ", " << end.y << ", " << end.z << ") radius " << radius << ": grid "
                          << grid.fraction << " n(" << grid.normal.x << ", " << grid.normal.y << ", "
                          << grid.normal.z << "), reference " << reference.fraction << " n(" << reference.normal.x
                          << ", " << reference.normal.y << ", " << reference.normal.z << ")";
        }
    }
    // count / 10 is integer division: with count 1000, at least 101 queries must hit.
    EXPECT_GT(hits, count / 10) << "the sphere queries should meet the level often";
    failures = 0;
    hits = 0;
    for (int i = 0; i < count && failures < 5; ++i) {
        const glm::vec3 feet = random.PointIn(lo - margin, hi + margin);
        const float radius = (i % 4 == 0) ? random.Uniform(0.05f, 2.0f) : 0.35f;
        const float height = (i % 4 == 0) ? random.Uniform(0.1f, 3.0f) : 1.8f;
        const Aabb box = MakeBodyBox(feet, radius, height);
        const float reach = (i % 7 == 0) ? longReach : 1.0f;
        const glm::vec3 motion = (i % 11 == 0) ? glm::vec3(0.0f) : RandomMotion(random, reach, i);
        const SweepHit grid = world.SweepShape(box, motion);
        const SweepHit reference = ReferenceSweepShape(world, box, motion);
        hits += grid.hit;
        if (!SameBits(grid, reference)) {
            ++failures;
            ADD_FAILURE() << "box " << i << " at (" << feet.x << ", " << feet.y << ", " << feet.z << ") by ("
                          << motion.x << ", " << motion.y << ", " << motion.z << "): grid " << grid.fraction
                          << " n(" << grid.normal.x << ", " << grid.normal.y << ", " << grid.normal.z
                          << "), reference " << reference.fraction << " n(" << reference.normal.x << ", "
                          << reference.normal.y << ", " << reference.normal.z << ")";
        }
        const bool overlaps = world.OverlapsBox(box);
        if (overlaps != ReferenceOverlapsBox(world, box)) {
            ++failures;
            ADD_FAILURE() << "overlap " << i << " at (" << feet.x << ", " << feet.y << ", " << feet.z
                          << "): grid says " << overlaps;
        }
    }
    EXPECT_GT(hits, count / 10) << "the box queries should meet the level often";
}

}  // namespace testsupport
