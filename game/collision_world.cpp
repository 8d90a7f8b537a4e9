/*
 * Static level collision made of axis-aligned blocks, a triangle mesh binned into a uniform grid
 * over x and z, and an optional floor plane. BuildGrid lists each triangle in every cell its
 * bounds cover, as offsets (cellStart) into one index array (cellTriangles). SweepSphere walks the
 * cells along the segment, scanning the neighbours as well when the radius is positive. SweepShape
 * runs a swept separating-axis test of a box against blocks, grid triangles and the floor.
 * OverlapsBox and OverlappedFaceWays test a standing box, and the free functions below give the
 * segment, sphere and box tests these methods use.
 */
#include "game/collision_world.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The largest finite float, used as the start value of extents and as "never" for a crossing.
constexpr float kFloatMax = 3.4028235e38f;
// A grid beyond these is refused: a broken or hostile map must not make the loader allocate without
// bound. 4M cells of 4 m cover about 8 x 8 km; 64M listings are 256 MB of indices.
constexpr int64_t kMaxCells = int64_t(1) << 22;
constexpr uint64_t kMaxListings = uint64_t(1) << 26;
// How far a box that only touches a surface may move into it in one sweep and still count as
// touching it.
constexpr double kTouchingSlack = 0.000001;

// The exact sweep tests run in doubles.
struct Vec3d {
    double x, y, z;
};

Vec3d ToDouble(const glm::vec3& v) { return {double(v.x), double(v.y), double(v.z)}; }
Vec3d Sub(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const glm::vec3& a, const glm::vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

glm::vec3 TriangleMin(const Triangle& t) {
    return {std::fmin(std::fmin(t.v[0].x, t.v[1].x), t.v[2].x), std::fmin(std::fmin(t.v[0].y, t.v[1].y), t.v[2].y),
            std::fmin(std::fmin(t.v[0].z, t.v[1].z), t.v[2].z)};
}

glm::vec3 TriangleMax(const Triangle& t) {
    return {std::fmax(std::fmax(t.v[0].x, t.v[1].x), t.v[2].x), std::fmax(std::fmax(t.v[0].y, t.v[1].y), t.v[2].y),
            std::fmax(std::fmax(t.v[0].z, t.v[1].z), t.v[2].z)};
}

// floor((value - origin) / size) clamped to 0..count-1, decided in float so that a far-away or
// non-finite point cannot overflow the conversion.
int32_t CellIndex(float value, float origin, float size, int32_t count) {
    // For example, origin -4, size 4 and value 5 give floor(9 / 4) = 2. A NaN fails the >= test
    // and lands in cell 0.
    const float cell = std::floor((value - origin) / size);
    if (!(cell >= 0.0f)) return 0;
    if (cell >= float(count - 1)) return count - 1;
    return int32_t(cell);
}

// The point of the triangle (0, b, c) nearest to p (all relative to the first vertex).
Vec3d ClosestPointOnTriangle(const Vec3d& p, const Vec3d& b, const Vec3d& c) {
    // The closest point is found region by region: the corner at 0, corner b, edge 0-b, corner c,
    // edge 0-c, edge b-c, and otherwise the face through barycentric weights.
    const double d1 = Dot(b, p);
    const double d2 = Dot(c, p);
    // p lies behind both edges out of the first corner, so that corner is nearest.
    if (d1 <= 0.0 && d2 <= 0.0) return {0, 0, 0};
    const Vec3d bp = Sub(p, b);
    const double d3 = Dot(b, bp);
    const double d4 = Dot(c, bp);
    if (d3 >= 0.0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    // p projects onto edge 0-b; v is its fraction along that edge.
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double v = d1 / (d1 - d3);
        return {b.x * v, b.y * v, b.z * v};
    }
    const Vec3d cp = Sub(p, c);
    const double d5 = Dot(b, cp);
    const double d6 = Dot(c, cp);
    if (d6 >= 0.0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    // p projects onto edge 0-c.
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double w = d2 / (d2 - d6);
        return {c.x * w, c.y * w, c.z * w};
    }
    const double va = d3 * d6 - d5 * d4;
    // p projects onto edge b-c, at fraction w from b.
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {b.x + (c.x - b.x) * w, b.y + (c.y - b.y) * w, b.z + (c.z - b.z) * w};
    }
    // p projects inside the face; v and w are its barycentric weights on b and c.
    const double denominator = 1.0 / (va + vb + vc);
    const double v = vb * denominator;
    const double w = vc * denominator;
    return {b.x * v + c.x * w, b.y * v + c.y * w, b.z * v + c.z * w};
}

// Whether p, a point of the triangle's plane, lies within the triangle (0, b, c) whose normal n
// follows its winding (b x c): on the inner side of all three edges, the edges themselves included.
bool InsideTriangle(const Vec3d& p, const Vec3d& b, const Vec3d& c, const Vec3d& n) {
    const Vec3d bc = Sub(c, b);
    const Vec3d pb = Sub(p, b);
    const Vec3d pc = Sub(p, c);
    return Dot(Cross(b, p), n) >= 0.0 && Dot(Cross(bc, pb), n) >= 0.0 &&
           Dot(Cross(Sub(Vec3d{0, 0, 0}, c), pc), n) >= 0.0;
}

// The running state of the swept separating-axis test of one block or triangle.
struct SweptAxes {
    double tEnter = -std::numeric_limits<double>::infinity();
    double tExit = std::numeric_limits<double>::infinity();
    double minPenetration = std::numeric_limits<double>::infinity();
    Vec3d entryNormal{0, 0, 0};
    Vec3d penetrationNormal{0, 0, 0};
};

// One axis of the swept test; [lo, hi] is the surface's extent on the unit axis relative to the box
// centre. Returns false when this axis separates the surface from the whole motion.
bool SweepAxis(SweptAxes& s, const Vec3d& axis, double lo, double hi, const Vec3d& half, const Vec3d& motion) {
    // r is the box's half extent projected onto the axis.
    const double r = std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
    const double v = Dot(axis, motion);
    // pushMinus is how far the box must move along -axis to clear the surface, and pushPlus how
    // far along +axis. Both are positive only while they overlap on this axis.
    const double pushMinus = r - lo;
    const double pushPlus = hi + r;
    // A box that reaches into a surface on this axis by no more than the rounding of a 32-bit
    // position only touches it, and stays clear of it as long as it does not move further in (by
    // more than the slack a slide leaves against a plane): otherwise a body resting against a face
    // would catch on the face's own edges and on the walls behind it, and hang there.
    if (pushMinus > 0.0 && pushMinus < kTouchingDepth && v <= kTouchingSlack) return false;
    if (pushPlus > 0.0 && pushPlus < kTouchingDepth && v >= -kTouchingSlack) return false;
    // The smaller push is this axis's overlap depth. The least depth over all axes gives the
    // normal used when the box already starts inside.
    const double push = pushMinus < pushPlus ? pushMinus : pushPlus;
    if (push < s.minPenetration) {
        s.minPenetration = push;
        s.penetrationNormal = pushPlus >= pushMinus ? Vec3d{-axis.x, -axis.y, -axis.z} : axis;
    }
    if (std::fabs(v) >= 1e-12) {
        // t0 is when the box's leading side reaches lo, and t1 when its trailing side leaves hi,
        // as fractions of the motion. Moving along +axis enters at t0 and meets a face pointing
        // -axis.
        const double t0 = (lo - r) / v;
        const double t1 = (hi + r) / v;
        double entry, exit;
        Vec3d normal;
        if (t0 <= t1) {
            entry = t0;
            exit = t1;
            normal = {-axis.x, -axis.y, -axis.z};
        } else {
            entry = t1;
            exit = t0;
            normal = axis;
        }
        if (entry > s.tEnter) {
            s.tEnter = entry;
            s.entryNormal = normal;
        }
        if (exit < s.tExit) s.tExit = exit;
        // The axis separates when the common entry and exit interval is empty, ends before the
        // start or begins after the end of the motion.
        return !(s.tEnter >= s.tExit || s.tExit <= 0.0 || s.tEnter > 1.0);
    }
    // With no motion along the axis, it separates unless the box already overlaps the surface on
    // it by more than 1e-8.
    return lo - r < -1e-8 && hi + r > 1e-8;
}

// After a surface was not separated: a hit only when the box moves into it.
void ApplyHitRule(const SweptAxes& s, const Vec3d& motion, SweepHit& result) {
    // No contact falls within the motion.
    if (!(s.tExit > 0.0 && s.tEnter <= 1.0)) return;
    // A contact at or after the start uses the entry normal. A box already inside (negative entry)
    // uses the least-penetration normal.
    const Vec3d normal = s.tEnter >= -1e-8 ? s.entryNormal : s.penetrationNormal;
    // A box moving away from the surface or along it gets no hit, so a body can slide along a
    // surface or leave it.
    if (!(Dot(motion, normal) < -1e-10)) return;
    const float t = float(s.tEnter > 0.0 ? s.tEnter : 0.0);
    // Only a strictly earlier fraction replaces a hit; at equal fractions the first surface tested
    // holds.
    if (result.hit && !(t < result.fraction)) return;
    result.fraction = t;
    result.normal = {float(normal.x), float(normal.y), float(normal.z)};
    result.hit = true;
}

void SweepShapeBlock(const Vec3d& centre, const Vec3d& half, const Vec3d& motion, const Aabb& block,
                     SweepHit& result) {
    SweptAxes s;
    const double mins[3] = {double(block.min.x), double(block.min.y), double(block.min.z)};
    const double maxs[3] = {double(block.max.x), double(block.max.y), double(block.max.z)};
    const double centres[3] = {centre.x, centre.y, centre.z};
    for (int i = 0; i < 3; ++i) {
        // The three world axes, one at a time; any axis that separates ends the test without a
        // hit.
        const Vec3d axis{i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
        if (!SweepAxis(s, axis, mins[i] - centres[i], maxs[i] - centres[i], half, motion)) return;
    }
    ApplyHitRule(s, motion, result);
}

bool SweepTriangleAxis(SweptAxes& s, const Vec3d& rawAxis, const Vec3d& a, const Vec3d& b, const Vec3d& c,
                       const Vec3d& half, const Vec3d& motion) {
    const double length = std::sqrt(Dot(rawAxis, rawAxis));
    if (length < 1e-12) return true;  // a degenerate axis never separates
    const Vec3d axis{rawAxis.x / length, rawAxis.y / length, rawAxis.z / length};
    const double pa = Dot(a, axis);
    const double pb = Dot(b, axis);
    const double pc = Dot(c, axis);
    const double lo = std::fmin(std::fmin(pa, pb), pc);
    const double hi = std::fmax(std::fmax(pa, pb), pc);
    return SweepAxis(s, axis, lo, hi, half, motion);
}

void SweepShapeTriangleAt(const Vec3d& centre, const Vec3d& half, const Vec3d& motion, const Triangle& triangle,
                          SweepHit& result) {
    const Vec3d a = Sub(ToDouble(triangle.v[0]), centre);
    const Vec3d b = Sub(ToDouble(triangle.v[1]), centre);
    const Vec3d c = Sub(ToDouble(triangle.v[2]), centre);
    const Vec3d e0 = Sub(b, a);
    const Vec3d e1 = Sub(c, b);
    const Vec3d e2 = Sub(a, c);
    const Vec3d n = Cross(e0, e1);
    // A degenerate triangle never stops the box.
    if (Dot(n, n) < 1e-24) return;
    SweptAxes s;
    // The face normal is tested first.
    if (!SweepTriangleAxis(s, n, a, b, c, half, motion)) return;
    const Vec3d edges[3] = {e0, e1, e2};
    // World axis X, then X x e0, X x e1, X x e2; the same for Y and Z.
    if (!SweepTriangleAxis(s, {1, 0, 0}, a, b, c, half, motion)) return;
    for (const Vec3d& e : edges) {
        // X × e = (0, -e.z, e.y).
        if (!SweepTriangleAxis(s, {0.0, -e.z, e.y}, a, b, c, half, motion)) return;
    }
    if (!SweepTriangleAxis(s, {0, 1, 0}, a, b, c, half, motion)) return;
    for (const Vec3d& e : edges) {
        // Y × e = (e.z, 0, -e.x).
        if (!SweepTriangleAxis(s, {e.z, 0.0, -e.x}, a, b, c, half, motion)) return;
    }
    if (!SweepTriangleAxis(s, {0, 0, 1}, a, b, c, half, motion)) return;
    for (const Vec3d& e : edges) {
        // Z × e = (-e.y, e.x, 0).
        if (!SweepTriangleAxis(s, {-e.y, e.x, 0.0}, a, b, c, half, motion)) return;
    }
    ApplyHitRule(s, motion, result);
}

bool StaticAxisSeparates(const glm::vec3& rawAxis, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                         const glm::vec3& half) {
    const float lengthSquared = Dot(rawAxis, rawAxis);
    // A degenerate axis never separates.
    if (lengthSquared < 1e-12f) return false;
    const float length = std::sqrt(lengthSquared);
    const glm::vec3 axis{rawAxis.x / length, rawAxis.y / length, rawAxis.z / length};
    const float r = std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
    const float a = Dot(p0, axis);
    const float b = Dot(p1, axis);
    const float c = Dot(p2, axis);
    const float lo = std::fmin(std::fmin(a, b), c);
    const float hi = std::fmax(std::fmax(a, b), c);
    // A projection that only touches ±r counts as separated, so touching is not overlapping.
    return lo >= r || hi <= -r;
}

bool StrictlyOverlaps(const glm::vec3& aMin, const glm::vec3& aMax, const Aabb& b) {
    // The strict comparisons let boxes that share a face not overlap.
    return aMax.x > b.min.x && aMin.x < b.max.x && aMax.y > b.min.y && aMin.y < b.max.y && aMax.z > b.min.z &&
           aMin.z < b.max.z;
}

// Calls visit(triangle index) for every triangle listed in the cells under the query box whose own
// bounds strictly overlap it: cells z outer, x inner, each list in order; a triangle listed in several
// of those cells is passed on once per cell. visit returns true to stop.
template <typename Visit>
void VisitTriangles(const CollisionWorld& world, const Aabb& query, Visit&& visit) {
    // Without a grid, no triangle is visited.
    if (world.cellsX <= 0 || world.cellsZ <= 0) return;
    int32_t x0, z0, x1, z1;
    world.CellRange(query.min, query.max, x0, z0, x1, z1);
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            const size_t cell = size_t(z) * size_t(world.cellsX) + size_t(x);
            for (int32_t i = world.cellStart[cell]; i < world.cellStart[cell + 1]; ++i) {
                const uint32_t index = world.cellTriangles[size_t(i)];
                const Triangle& t = world.triangles[index];
                // The cheap bounds test runs before the caller's exact test.
                if (!StrictlyOverlaps(TriangleMin(t), TriangleMax(t), query)) continue;
                if (visit(index)) return;
            }
        }
    }
}

}  // namespace

void CollisionWorld::Clear() {
    boxes.clear();
    triangles.clear();
    cellStart.clear();
    cellTriangles.clear();
    cellsX = 0;
    cellsZ = 0;
    // Clear leaves an empty world with the floor at y 0 turned on; SetTriangles turns it off.
    hasFloor = true;
    floorY = 0.0f;
}

void CollisionWorld::AddBox(const glm::vec3& centre, const glm::vec3& halfExtents) {
    boxes.push_back(Aabb{centre - halfExtents, centre + halfExtents});
}

bool CollisionWorld::SetTriangles(std::vector<Triangle> input) {
    Clear();
    triangles = std::move(input);
    hasFloor = false;
    // A refused level is cleared again, leaving no boxes, no triangles and the floor at y 0 turned
    // on.
    if (BuildGrid()) return true;
    Clear();
    return false;
}

bool CollisionWorld::BuildGrid() {
    cellStart.clear();
    cellTriangles.clear();
    cellsX = 0;
    cellsZ = 0;
    // An empty mesh gives a grid of 0 by 0 cells, which every triangle query skips.
    if (triangles.empty()) return true;

    float minX = kFloatMax, minY = kFloatMax, minZ = kFloatMax;
    // The grid spans x and z only, so no largest y is needed.
    float maxX = -kFloatMax, maxZ = -kFloatMax;
    for (const Triangle& t : triangles) {
        for (const glm::vec3& v : t.v) {
            // fmin and fmax pass over a NaN, and y takes no part in the extent: test every value.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                std::fprintf(stderr, "[collision] refusing a level with a non-finite vertex coordinate\n");
                return false;
            }
            minX = std::fmin(minX, v.x);
            minY = std::fmin(minY, v.y);
            minZ = std::fmin(minZ, v.z);
            maxX = std::fmax(maxX, v.x);
            maxZ = std::fmax(maxZ, v.z);
        }
    }
    // A margin of one cell lies on every side.
    originX = minX - cellSize;
    originY = minY - cellSize;
    originZ = minZ - cellSize;
    // For example, minX 0, maxX 10 and cellSize 4 give originX -4 and ceil(18 / 4) = 5 cells,
    // covering -4 to 16.
    const float spanX = std::ceil((maxX + cellSize - originX) / cellSize);
    const float spanZ = std::ceil((maxZ + cellSize - originZ) / cellSize);
    const bool finite = std::isfinite(spanX) && std::isfinite(spanZ) && cellSize > 0.0f;
    // The spans are checked one by one and then as a product in 64 bits, so the cell count cannot
    // overflow before it is refused.
    if (!finite || spanX > float(kMaxCells) || spanZ > float(kMaxCells) ||
        int64_t(spanX < 1.0f ? 1.0f : spanX) * int64_t(spanZ < 1.0f ? 1.0f : spanZ) > kMaxCells) {
        std::fprintf(stderr, "[collision] refusing a grid over %.0f x %.0f m: the level is too large\n",
                     double(maxX - minX), double(maxZ - minZ));
        return false;
    }
    // There is always at least one cell on each axis.
    cellsX = spanX < 1.0f ? 1 : int32_t(spanX);
    cellsZ = spanZ < 1.0f ? 1 : int32_t(spanZ);
    const size_t cellCount = size_t(cellsX) * size_t(cellsZ);

    // Counting pass (in 64 bits first, so a level of huge triangles is refused before allocating).
    std::vector<uint32_t> counts(cellCount, 0);
    uint64_t total = 0;
    for (const Triangle& t : triangles) {
        int32_t x0, z0, x1, z1;
        CellRange(TriangleMin(t), TriangleMax(t), x0, z0, x1, z1);
        // Each triangle adds one listing per cell its bounds cover. The running total is checked
        // before any listing array is allocated.
        total += uint64_t(x1 - x0 + 1) * uint64_t(z1 - z0 + 1);
        if (total > kMaxListings) {
            std::fprintf(stderr, "[collision] refusing a grid of more than %llu triangle listings\n",
                         static_cast<unsigned long long>(kMaxListings));
            cellsX = 0;
            cellsZ = 0;
            return false;
        }
        for (int32_t z = z0; z <= z1; ++z) {
            for (int32_t x = x0; x <= x1; ++x) ++counts[size_t(z) * size_t(cellsX) + size_t(x)];
        }
    }
    cellStart.assign(cellCount + 1, 0);
    // The sum fits in int32, since it is at most kMaxListings (2^26).
    int32_t sum = 0;
    for (size_t c = 0; c < cellCount; ++c) {
        // Cell c's triangles lie at [cellStart[c], cellStart[c + 1]) of cellTriangles.
        cellStart[c] = sum;
        sum += int32_t(counts[c]);
    }
    cellStart[cellCount] = sum;

    // Filling pass: the cursors reuse the counters.
    cellTriangles.assign(size_t(sum), 0);
    // Each cursor starts at its cell's offset and advances as the cell is filled, so every cell
    // lists its triangles in index order.
    for (size_t c = 0; c < cellCount; ++c) counts[c] = uint32_t(cellStart[c]);
    for (size_t index = 0; index < triangles.size(); ++index) {
        int32_t x0, z0, x1, z1;
        CellRange(TriangleMin(triangles[index]), TriangleMax(triangles[index]), x0, z0, x1, z1);
        for (int32_t z = z0; z <= z1; ++z) {
            for (int32_t x = x0; x <= x1; ++x) {
                cellTriangles[counts[size_t(z) * size_t(cellsX) + size_t(x)]++] = uint32_t(index);
            }
        }
    }
    return true;
}

void CollisionWorld::CellRange(const glm::vec3& a, const glm::vec3& b, int32_t& x0, int32_t& z0, int32_t& x1,
                               int32_t& z1) const {
    // Only x and z matter; points outside the grid clamp to its edge cells.
    x0 = CellIndex(a.x, originX, cellSize, cellsX);
    z0 = CellIndex(a.z, originZ, cellSize, cellsZ);
    x1 = CellIndex(b.x, originX, cellSize, cellsX);
    z1 = CellIndex(b.z, originZ, cellSize, cellsZ);
}

void CollisionWorld::BuildGreybox() {
    Clear();
    // Five steps 1.2 m apart whose tops rise by 0.25 m each. Every box's centre height equals its
    // half height, so each one stands on the floor at y 0.
    for (int i = 0; i < 5; ++i) {
        const float x = float(i) * 1.2f + 6.0f;
        const float h = float(i + 1) * 0.125f;
        AddBox({x, h, -4.0f}, {0.6f, h, 2.0f});
    }
    AddBox({-4.0f, 0.5f, 2.0f}, {1.0f, 0.5f, 1.0f});
    AddBox({-4.0f, 1.5f, 4.5f}, {1.0f, 1.5f, 1.0f});
    AddBox({2.0f, 0.35f, 5.0f}, {1.5f, 0.35f, 1.5f});
    AddBox({-8.0f, 1.0f, -6.0f}, {2.0f, 1.0f, 2.0f});
    AddBox({0.0f, 2.0f, -12.0f}, {12.0f, 2.0f, 0.5f});
    AddBox({-12.0f, 2.0f, 0.0f}, {0.5f, 2.0f, 12.0f});
    AddBox({4.0f, 1.5f, 0.0f}, {0.4f, 1.5f, 3.0f});
}

SweepHit CollisionWorld::SweepSphere(const glm::vec3& start, const glm::vec3& end, float radius) const {
    const glm::vec3 motion{end.x - start.x, end.y - start.y, end.z - start.z};
    SweepHit result;
    auto take = [&](float t, const glm::vec3& normal) {
        result.fraction = t;
        result.normal = normal;
        // The hit point is the start plus the motion scaled by the fraction.
        result.point = {start.x + motion.x * t, start.y + motion.y * t, start.z + motion.z * t};
        result.hit = true;
    };

    // A sphere against a block is tested as the centre's segment against the block grown by the
    // radius on every side.
    for (const Aabb& box : boxes) {
        const glm::vec3 grownMin{box.min.x - radius, box.min.y - radius, box.min.z - radius};
        const glm::vec3 grownMax{box.max.x + radius, box.max.y + radius, box.max.z + radius};
        glm::vec3 normal;
        const float t = SegmentBoxTest(start, motion, grownMin, grownMax, normal);
        if (t >= 0.0f && t < result.fraction) take(t, normal);
    }

    if (!triangles.empty() && cellsX > 0 && cellsZ > 0) {
        const float length = std::sqrt(motion.x * motion.x + motion.y * motion.y + motion.z * motion.z);
        // Only a ray (radius 0) uses the direction, and a ray skips every triangle when the motion
        // is this short.
        const glm::vec3 direction =
            length > 1e-6f ? glm::vec3{motion.x / length, motion.y / length, motion.z / length}
                           : glm::vec3{0.0f, 0.0f, -1.0f};
        const float r = radius > 0.0f ? radius : 0.0f;
        int32_t cellX, cellZ, unusedX, unusedZ;
        // The walk starts in the start point's cell, clamped into the grid.
        CellRange(start, start, cellX, cellZ, unusedX, unusedZ);
        const int32_t stepX = motion.x > 0.0f ? 1 : (motion.x < 0.0f ? -1 : 0);
        const int32_t stepZ = motion.z > 0.0f ? 1 : (motion.z < 0.0f ? -1 : 0);
        // Each border crossing is worked out afresh from the cell index in 64-bit floats, where the cell
        // borders are exact: summing a step per cell in 32 bits drifts off the path on a long level and
        // ends the walk short of surfaces the segment reaches.
        const double size = double(cellSize);
        // The fraction of the motion at which the segment crosses the next border in the step's
        // direction. An axis with no motion gives the float maximum, so it is never stepped.
        auto crossing = [size](int32_t cell, int32_t step, float origin, float from, float delta) -> double {
            if (step > 0) return (double(origin) + double(cell + 1) * size - double(from)) / double(delta);
            if (step < 0) return (double(origin) + double(cell) * size - double(from)) / double(delta);
            return double(kFloatMax);
        };
        double tMaxX = crossing(cellX, stepX, originX, start.x, motion.x);
        double tMaxZ = crossing(cellZ, stepZ, originZ, start.z, motion.z);
        // A positive radius also scans the eight neighbouring cells. That reaches every triangle
        // the sphere can touch as long as the radius is at most one cell.
        const int32_t reach = r > 0.0f ? 1 : 0;
        double deepest = 0.0;        // of the triangles the sphere starts in, the deepest holds the hit
        int64_t heldTriangle = -1;  // the triangle that holds the hit, -1 for none or a block
        // A straight segment crosses at most cellsX + cellsZ cells; the extra 4 are a margin.
        const int32_t maxSteps = cellsX + cellsZ + 4;
        for (int32_t step = 0; step < maxSteps; ++step) {
            for (int32_t dz = -reach; dz <= reach; ++dz) {
                for (int32_t dx = -reach; dx <= reach; ++dx) {
                    const int32_t x = cellX + dx;
                    const int32_t z = cellZ + dz;
                    if (x < 0 || x >= cellsX || z < 0 || z >= cellsZ) continue;
                    const size_t cell = size_t(z) * size_t(cellsX) + size_t(x);
                    for (int32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
                        const Triangle& tri = triangles[cellTriangles[size_t(i)]];
                        glm::vec3 normal;
                        float t;
                        double depth = 0.0;
                        if (r > 0.0f) {
                            t = SweepSphereTriangle(start, motion, r, tri, normal, depth);
                        } else {
                            const float distance = SegmentTriangleTest(start, direction, tri, normal);
                            // The ray's distance along the unit direction becomes a fraction of
                            // the motion.
                            if (!(distance >= 0.0f && length > 1e-6f)) continue;
                            t = distance / length;
                        }
                        // Contacts before the start or past the end of the segment are ignored.
                        if (!(t >= 0.0f && t <= 1.0f)) continue;
                        const int64_t index = int64_t(cellTriangles[size_t(i)]);
                        bool better = t < result.fraction;
                        if (!better && r > 0.0f && t == result.fraction && result.hit) {
                            // A sphere meets the edge two triangles share at one fraction, with
                            // normals that differ in the last bits: whatever order the cells are
                            // walked in, the deepest start overlap and then the lowest index hold.
                            better = (t == 0.0f && depth != deepest)
                                         ? depth > deepest
                                         : heldTriangle >= 0 && index < heldTriangle;
                        }
                        if (better) {
                            take(t, normal);
                            deepest = depth;
                            heldTriangle = index;
                        }
                    }
                }
            }
            const double tNext = tMaxX < tMaxZ ? tMaxX : tMaxZ;
            // The walk stops once the next border lies past the segment's end or past the hit
            // already found.
            if (tNext > 1.0 || tNext > double(result.fraction)) break;
            // Ties step z.
            if (tMaxX >= tMaxZ) {
                cellZ += stepZ;
                tMaxZ = crossing(cellZ, stepZ, originZ, start.z, motion.z);
            } else {
                cellX += stepX;
                tMaxX = crossing(cellX, stepX, originX, start.x, motion.x);
            }
            // The walk stops once it is more than one cell off the grid.
            if (cellX < -1 || cellZ < -1 || cellX > cellsX || cellZ > cellsZ) break;
        }
    }

    if (hasFloor && motion.y < -1e-7f) {
        // The sphere's centre meets the floor at floorY + radius, and only while moving down.
        const float t = (radius + floorY - start.y) / motion.y;
        if (t >= 0.0f && t < result.fraction) take(t, glm::vec3{0.0f, 1.0f, 0.0f});
    }
    // Without a hit, the point is the end of the segment.
    if (!result.hit) result.point = end;
    return result;
}

SweepHit CollisionWorld::SweepShape(const Aabb& box, const glm::vec3& motion) const {
    SweepHit result;
    const Vec3d lo = ToDouble(box.min);
    const Vec3d hi = ToDouble(box.max);
    // The box is taken as its centre and half extents in doubles.
    const Vec3d centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const Vec3d half{(hi.x - lo.x) / 2.0, (hi.y - lo.y) / 2.0, (hi.z - lo.z) / 2.0};
    const Vec3d d = ToDouble(motion);

    for (const Aabb& block : boxes) SweepShapeBlock(centre, half, d, block, result);

    if (!triangles.empty()) {
        Aabb swept;
        // The query box covers the box at both ends of the motion, grown by 1 mm.
        swept.min = {std::fmin(box.min.x, box.min.x + motion.x) - 0.001f,
                     std::fmin(box.min.y, box.min.y + motion.y) - 0.001f,
                     std::fmin(box.min.z, box.min.z + motion.z) - 0.001f};
        swept.max = {std::fmax(box.max.x, box.max.x + motion.x) + 0.001f,
                     std::fmax(box.max.y, box.max.y + motion.y) + 0.001f,
                     std::fmax(box.max.z, box.max.z + motion.z) + 0.001f};
        VisitTriangles(*this, swept, [&](uint32_t index) {
            SweepShapeTriangleAt(centre, half, d, triangles[index], result);
            // Returning false visits every listed triangle.
            return false;
        });
    }

    if (hasFloor && motion.y < 0.0f) {
        float t = (floorY - box.min.y) / motion.y;
        // A box already below the floor while moving down is stopped at once.
        if (t < 0.0f) t = 0.0f;
        if (t <= 1.0f && (!result.hit || t < result.fraction)) {
            result.fraction = t;
            result.normal = {0.0f, 1.0f, 0.0f};
            result.hit = true;
        }
    }
    const glm::vec3 middle{(box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f,
                           (box.min.z + box.max.z) / 2.0f};
    // The point is the box's centre moved by the hit fraction of the motion.
    result.point = {middle.x + motion.x * result.fraction, middle.y + motion.y * result.fraction,
                    middle.z + motion.z * result.fraction};
    return result;
}

bool CollisionWorld::OverlapsBox(const Aabb& box) const {
    for (const Aabb& block : boxes) {
        // Blocks are checked before triangles.
        if (StrictlyOverlaps(box.min, box.max, block)) return true;
    }
    bool overlaps = false;
    VisitTriangles(*this, box, [&](uint32_t index) {
        overlaps = BoxOverlapsTriangle(box, triangles[index]);
        // The visit stops at the first triangle that overlaps the box.
        return overlaps;
    });
    return overlaps;
}

namespace {

// Appends `way` unless the list is full or holds one within about 2.5 degrees of it.
void AddDistinctWay(glm::vec3* ways, int& count, int capacity, const glm::vec3& way) {
    if (count >= capacity) return;
    for (int i = 0; i < count; ++i) {
        if (Dot(ways[i], way) > 0.999f) return;
    }
    ways[count++] = way;
}

}  // namespace

int CollisionWorld::OverlappedFaceWays(const Aabb& box, glm::vec3* ways, int capacity) const {
    int count = 0;
    for (const Aabb& block : boxes) {
        if (!StrictlyOverlaps(box.min, box.max, block)) continue;
        // How far the box would move along +x, -x, +y, -y, +z, -z to leave the block; the first of
        // the least holds.
        const float leave[6] = {block.max.x - box.min.x, box.max.x - block.min.x, block.max.y - box.min.y,
                                box.max.y - block.min.y, block.max.z - box.min.z, box.max.z - block.min.z};
        int least = 0;
        for (int i = 1; i < 6; ++i) {
            if (leave[i] < leave[least]) least = i;
        }
        glm::vec3 way(0.0f);
        // least / 2 picks the axis and an even index the positive way; for example, least 3 gives
        // -y.
        way[least / 2] = least % 2 == 0 ? 1.0f : -1.0f;
        AddDistinctWay(ways, count, capacity, way);
    }
    const glm::vec3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                           (box.min.z + box.max.z) * 0.5f);
    VisitTriangles(*this, box, [&](uint32_t index) {
        const Triangle& t = triangles[index];
        if (!BoxOverlapsTriangle(box, t)) return false;
        glm::vec3 n = Cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
        const float length = std::sqrt(Dot(n, n));
        if (!(length > 1e-9f)) return false;
        n = glm::vec3(n.x / length, n.y / length, n.z / length);
        // The triangle's normal is turned toward the box's centre, so it points the way out.
        if (Dot(n, centre - t.v[0]) < 0.0f) n = glm::vec3(-n.x, -n.y, -n.z);
        AddDistinctWay(ways, count, capacity, n);
        // The visit ends once the ways list is full.
        return count >= capacity;
    });
    return count;
}

Aabb MakeBodyBox(const glm::vec3& position, float radius, float height) {
    // The position is the body's feet: the box rises by height and spreads by radius in x and z.
    return Aabb{{position.x - radius, position.y, position.z - radius},
                {position.x + radius, position.y + height, position.z + radius}};
}

float SegmentBoxTest(const glm::vec3& origin, const glm::vec3& motion, const glm::vec3& boxMin,
                     const glm::vec3& boxMax, glm::vec3& normal) {
    // A slab test over fractions 0 to 1 of the motion. It returns the entry fraction, 0 when the
    // origin starts inside, and -1 when there is no contact.
    float tNear = 0.0f;
    float tFar = 1.0f;
    normal = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(motion[i]) >= 1e-7f) {
            const float t1 = (boxMin[i] - origin[i]) / motion[i];
            const float t2 = (boxMax[i] - origin[i]) / motion[i];
            float entry, exit, sign;
            if (t1 > t2) {
                entry = t2;
                exit = t1;
                // Entering through the max face while moving toward -axis gives a normal along
                // +axis.
                sign = 1.0f;
            } else {
                entry = t1;
                exit = t2;
                sign = -1.0f;
            }
            if (entry > tNear) {
                tNear = entry;
                normal = {0.0f, 0.0f, 0.0f};
                normal[i] = sign;
            }
            if (exit < tFar) tFar = exit;
            if (tNear > tFar) return -1.0f;
        } else if (origin[i] < boxMin[i] || origin[i] > boxMax[i]) {
            return -1.0f;
        }
    }
    return tNear;
}

float SegmentTriangleTest(const glm::vec3& origin, const glm::vec3& direction, const Triangle& triangle,
                          glm::vec3& normal) {
    const glm::vec3& p0 = triangle.v[0];
    const glm::vec3 e1{triangle.v[1].x - p0.x, triangle.v[1].y - p0.y, triangle.v[1].z - p0.z};
    const glm::vec3 e2{triangle.v[2].x - p0.x, triangle.v[2].y - p0.y, triangle.v[2].z - p0.z};
    const glm::vec3 p = Cross(direction, e2);
    const float det = Dot(e1, p);
    // A direction parallel to the plane never hits.
    if (std::fabs(det) < 1e-9f) return -1.0f;
    const glm::vec3 s{origin.x - p0.x, origin.y - p0.y, origin.z - p0.z};
    const float sp = Dot(s, p);
    const float u = sp / det;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const glm::vec3 q = Cross(s, e1);
    const float rq = Dot(direction, q);
    const float v = rq / det;
    // A point with u + v beyond 1 lies outside the third edge.
    if (v < 0.0f || (sp + rq) / det > 1.0f) return -1.0f;
    const float t = Dot(e2, q) / det;
    if (t < 0.0f) return -1.0f;
    glm::vec3 n = Cross(e1, e2);
    const float length = std::sqrt(Dot(n, n));
    n = length > 1e-9f ? glm::vec3{n.x / length, n.y / length, n.z / length} : glm::vec3{0.0f, 1.0f, 0.0f};
    // The normal is turned to face against the direction.
    if (Dot(direction, n) > 0.0f) n = {-n.x, -n.y, -n.z};
    normal = n;
    return t;
}

float SweepSphereTriangle(const glm::vec3& origin, const glm::vec3& motion, float radius, const Triangle& triangle,
                          glm::vec3& normal, double& depth) {
    // depth is non-zero only when the sphere starts overlapping the triangle.
    depth = 0.0;
    // The triangle's bounds grown by the radius are the quick rejection: no contact can come before
    // the segment enters them.
    const glm::vec3 lo = TriangleMin(triangle);
    const glm::vec3 hi = TriangleMax(triangle);
    glm::vec3 boxNormal;
    const float entry = SegmentBoxTest(origin, motion, {lo.x - radius, lo.y - radius, lo.z - radius},
                                       {hi.x + radius, hi.y + radius, hi.z + radius}, boxNormal);
    // The segment never enters the grown bounds, so there is no contact.
    if (entry < 0.0f) return -1.0f;

    // The exact test runs in 64-bit float relative to the first vertex, so that a level's large
    // coordinates do not eat the precision of the contact.
    const Vec3d a = ToDouble(triangle.v[0]);
    const Vec3d b = Sub(ToDouble(triangle.v[1]), a);
    const Vec3d c = Sub(ToDouble(triangle.v[2]), a);
    const Vec3d s = Sub(ToDouble(origin), a);
    const Vec3d d = ToDouble(motion);
    const double r = double(radius);
    const double rr = r * r;
    Vec3d n = Cross(b, c);
    const double nn = Dot(n, n);
    if (!(nn > 1e-24)) return -1.0f;
    const double nLength = std::sqrt(nn);
    n = {n.x / nLength, n.y / nLength, n.z / nLength};
    // The winding normal is kept for InsideTriangle; n itself is turned toward the side the centre
    // starts on.
    const Vec3d winding = n;
    double distance = Dot(s, n);
    if (distance < 0.0) {
        n = {-n.x, -n.y, -n.z};
        distance = -distance;
    }
    auto found = [&normal](const Vec3d& v) {
        normal = {float(v.x), float(v.y), float(v.z)};
    };

    // Already touching: stopped at once while moving in, free to leave or slide otherwise.
    const Vec3d closest = ClosestPointOnTriangle(s, b, c);
    const Vec3d gap = Sub(s, closest);
    const double gapSquared = Dot(gap, gap);
    if (gapSquared < rr) {
        Vec3d away = n;
        // A centre exactly on the triangle uses the face normal as the way out.
        if (gapSquared > 1e-18) {
            const double gapLength = std::sqrt(gapSquared);
            away = {gap.x / gapLength, gap.y / gapLength, gap.z / gapLength};
        }
        // An overlapping sphere that is not moving into the triangle gets no hit.
        if (!(Dot(d, away) < -1e-10)) return -1.0f;
        found(away);
        // depth is how far the sphere reaches into the triangle at the start.
        depth = r - std::sqrt(gapSquared);
        return 0.0f;
    }

    // The face: the centre reaches the plane's offset by the radius; the first contact when the
    // touching point lies within the triangle, since every edge and corner lies in the plane.
    const double approach = Dot(d, n);
    if (approach < -1e-12 && distance >= r) {
        // The fraction at which the centre's distance to the plane falls to the radius.
        const double t = (r - distance) / approach;
        // The plane is reached only past the end of the motion, so nothing is touched.
        if (t > 1.0) return -1.0f;
        const Vec3d centre{s.x + d.x * t, s.y + d.y * t, s.z + d.z * t};
        const Vec3d touch{centre.x - n.x * r, centre.y - n.y * r, centre.z - n.z * r};
        // A touching point outside the triangle falls through to the edge and corner tests.
        if (InsideTriangle(touch, b, c, winding)) {
            found(n);
            return float(t);
        }
    }

    // The edges (cylinders about their lines, limited to the segment) and the corners (spheres).
    double best = 2.0;
    Vec3d bestNormal{0, 0, 0};
    auto consider = [&](double t, const Vec3d& surfacePoint) {
        if (!(t >= 0.0 && t <= 1.0 && t < best)) return;
        const Vec3d centre{s.x + d.x * t, s.y + d.y * t, s.z + d.z * t};
        const Vec3d out = Sub(centre, surfacePoint);
        const double outLength = std::sqrt(Dot(out, out));
        if (!(outLength > 1e-12)) return;
        const Vec3d unit{out.x / outLength, out.y / outLength, out.z / outLength};
        // A contact is kept only when the motion heads toward the surface point.
        if (!(Dot(d, unit) < 0.0)) return;
        best = t;
        bestNormal = unit;
    };
    const double dd = Dot(d, d);
    const Vec3d zero{0, 0, 0};
    const Vec3d corners[3] = {zero, b, c};
    for (int i = 0; i < 3; ++i) {
        const Vec3d& p = corners[i];
        const Vec3d edge = Sub(corners[(i + 1) % 3], p);
        const Vec3d m = Sub(s, p);
        const double ee = Dot(edge, edge);
        const double me = Dot(m, edge);
        const double de = Dot(d, edge);
        // A quadratic in t for the moment the distance to the edge's line equals the radius. It is
        // scaled by the edge's squared length to avoid dividing by it.
        const double qa = dd * ee - de * de;
        const double qb = Dot(m, d) * ee - me * de;
        const double qc = (Dot(m, m) - rr) * ee - me * me;
        // Motion (nearly) parallel to the edge is skipped; the corner spheres cover it.
        if (qa > 1e-18 * ee * dd) {
            const double disc = qb * qb - qa * qc;
            if (disc >= 0.0) {
                // The smaller root is the first contact.
                const double t = (-qb - std::sqrt(disc)) / qa;
                const double along = (me + de * t) / ee;
                // A closest point beyond either end of the edge is left to the corner tests.
                if (along >= 0.0 && along <= 1.0) {
                    consider(t, {p.x + edge.x * along, p.y + edge.y * along, p.z + edge.z * along});
                }
            }
        }
        // The corner p as a sphere.
        if (dd > 0.0) {
            const double hb = Dot(m, d);
            const double hc = Dot(m, m) - rr;
            const double disc = hb * hb - dd * hc;
            // hb < 0 means the centre is approaching the corner.
            if (hb < 0.0 && disc >= 0.0) consider((-hb - std::sqrt(disc)) / dd, p);
        }
    }
    // No edge or corner is met within the motion.
    if (best > 1.0) return -1.0f;
    found(bestNormal);
    return float(best);
}

void SweepShapeTriangle(const Aabb& box, const glm::vec3& motion, const Triangle& triangle, SweepHit& result) {
    const Vec3d lo = ToDouble(box.min);
    const Vec3d hi = ToDouble(box.max);
    const Vec3d centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    const Vec3d half{(hi.x - lo.x) / 2.0, (hi.y - lo.y) / 2.0, (hi.z - lo.z) / 2.0};
    SweepShapeTriangleAt(centre, half, ToDouble(motion), triangle, result);
}

bool BoxOverlapsTriangle(const Aabb& box, const Triangle& triangle) {
    const glm::vec3 centre{(box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f,
                           (box.min.z + box.max.z) / 2.0f};
    const glm::vec3 half{(box.max.x - box.min.x) / 2.0f, (box.max.y - box.min.y) / 2.0f,
                         (box.max.z - box.min.z) / 2.0f};
    const glm::vec3 p0{triangle.v[0].x - centre.x, triangle.v[0].y - centre.y, triangle.v[0].z - centre.z};
    const glm::vec3 p1{triangle.v[1].x - centre.x, triangle.v[1].y - centre.y, triangle.v[1].z - centre.z};
    const glm::vec3 p2{triangle.v[2].x - centre.x, triangle.v[2].y - centre.y, triangle.v[2].z - centre.z};
    const glm::vec3 f0{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const glm::vec3 f1{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    const glm::vec3 f2{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const glm::vec3 n = Cross(f0, f1);
    // A degenerate triangle never overlaps.
    if (Dot(n, n) < 1e-18f) return false;
    // The nine edge-by-axis cross products are tested, then the three box axes, then the face
    // normal; any separating axis means no overlap.
    for (const glm::vec3& f : {f0, f1, f2}) {
        if (StaticAxisSeparates({0.0f, -f.z, f.y}, p0, p1, p2, half)) return false;
        if (StaticAxisSeparates({f.z, 0.0f, -f.x}, p0, p1, p2, half)) return false;
        if (StaticAxisSeparates({-f.y, f.x, 0.0f}, p0, p1, p2, half)) return false;
    }
    if (StaticAxisSeparates({1.0f, 0.0f, 0.0f}, p0, p1, p2, half)) return false;
    if (StaticAxisSeparates({0.0f, 1.0f, 0.0f}, p0, p1, p2, half)) return false;
    if (StaticAxisSeparates({0.0f, 0.0f, 1.0f}, p0, p1, p2, half)) return false;
    return !StaticAxisSeparates(n, p0, p1, p2, half);
}
