/*
 * Builds a graph of standing points from collision triangles and searches it. Build lays a grid of
 * square columns over the level's bounding box and drops a ray down each column centre to find
 * standing floors. Nodes are stored cell by cell, so each cell owns a contiguous node range. Build
 * then links floors in the eight neighbouring columns by walk or one-way drop tests, prunes nodes
 * no seed reaches, and packs each node's links together. Nearest maps a position to a node through
 * the grid, and FindPath runs A* using per-node arrays that Build sizes, so Build must come before
 * both.
 */
#include "net/nav_graph.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include "game/deterministic_math.h"

namespace net {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kThirdsOfSpacing = 0.6666667f;  // the float nearest 2/3: columns per metre
// A hit closer than this below the last accepted floor in the same column does not become a node.
constexpr float kMinimumFloorGap = 0.6f;
// The headroom ray runs from this height above the floor up to kHeadroomEnd; any hit along it
// rejects the floor.
constexpr float kHeadroomStart = 0.1f;
constexpr float kHeadroomEnd = 1.85f;
constexpr float kScanStepBelowHit = 0.05f;
// The box used for standing and passage tests is 92 percent of the body radius, a little narrower
// than the body.
constexpr float kProbeRadiusFactor = 0.92f;
// A downward link falls at most this far; a larger drop gets no link.
constexpr float kMaximumDrop = 2.2f;
// Height change is charged on top of 3D distance: 4 per unit for walks and 3 for drops.
constexpr float kWalkHeightCost = 4.0f;
constexpr float kDropHeightCost = 3.0f;
// A body sweep that stops short of this fraction counts as blocked; contact right at the far end
// does not.
constexpr float kPassageFraction = 0.999f;

float Distance3(const NavNode& a, float x, float y, float z)
{
    const float dx = x - a.x;
    const float dy = y - a.y;
    const float dz = z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool RayHitsNothing(const CollisionWorld& world, const glm::vec3& from, const glm::vec3& to)
{
    // A sweep with radius 0 acts as a ray test.
    return !world.SweepSphere(from, to, 0.0f).hit;
}

// One column's standing points, highest first, appended to `nodes`.
void ScanColumn(const CollisionWorld& world, float x, float z, float maxY, float minY, float cosineLimit,
                float probeRadius, float step, float bodyHeight, std::vector<NavNode>& nodes, int16_t& count)
{
    // The first ray starts one unit above the level's top, and lastFloor begins 1000 above that,
    // so the first hit always passes the gap test.
    float probe = maxY + 1.0f;
    float lastFloor = maxY + 1001.0f;
    while (count < kNavMaxFloorsPerColumn) {
        if (probe <= minY - 1.0f) {
            return;
        }
        // Each ray runs from the probe down past the level's bottom, and the next one starts 0.05
        // below the last hit, so surfaces are met in descending order.
        const SweepHit hit = world.SweepSphere(glm::vec3(x, probe, z), glm::vec3(x, minY - 1.0f, z), 0.0f);
        if (!hit.hit) {
            return;
        }
        const float h = hit.point.y;
        // A floor needs a normal within the slope limit, enough gap below the previous floor, a
        // body box clear from step height upward, and a clear headroom ray.
        const bool standable =
            hit.normal.y >= cosineLimit && lastFloor - h >= kMinimumFloorGap &&
            !world.OverlapsBox(MakeBodyBox(glm::vec3(x, h + step, z), probeRadius, bodyHeight - step)) &&
            RayHitsNothing(world, glm::vec3(x, h + kHeadroomStart, z), glm::vec3(x, h + kHeadroomEnd, z));
        if (standable) {
            NavNode node;
            node.x = x;
            node.y = h;
            node.z = z;
            // floor is the node's position within its column, 0 for the highest.
            node.floor = count;
            nodes.push_back(node);
            ++count;
            lastFloor = h;
        }
        probe = h - kScanStepBelowHit;
    }
}

// Marks every node an undirected walk reaches from a seed's nearest node; returns the marks.
std::vector<uint8_t> MarkReachable(const NavGraph& graph, const std::vector<std::vector<NavLink>>& lists,
                                   const std::vector<glm::vec3>& seeds)
{
    const size_t count = graph.nodes.size();
    std::vector<std::vector<int32_t>> neighbours(count);
    // Links are one-way because drops only go down, so both directions are recorded and
    // reachability ignores direction.
    for (size_t a = 0; a < count; ++a) {
        for (const NavLink& link : lists[a]) {
            neighbours[a].push_back(link.target);
            neighbours[static_cast<size_t>(link.target)].push_back(static_cast<int32_t>(a));
        }
    }
    std::vector<uint8_t> marked(count, 0);
    std::vector<int32_t> stack;
    for (const glm::vec3& seed : seeds) {
        // A seed with no node nearby (Nearest gives -1) adds nothing, and a seed whose node is
        // already marked is skipped.
        const int start = graph.Nearest(seed);
        if (start < 0 || marked[static_cast<size_t>(start)]) {
            continue;
        }
        marked[static_cast<size_t>(start)] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int32_t node = stack.back();
            stack.pop_back();
            for (const int32_t next : neighbours[static_cast<size_t>(node)]) {
                if (!marked[static_cast<size_t>(next)]) {
                    marked[static_cast<size_t>(next)] = 1;
                    stack.push_back(next);
                }
            }
        }
    }
    return marked;
}

// Deletes the unmarked nodes, keeping the survivors' order, and renumbers links and cells.
void RemoveUnmarked(NavGraph& graph, std::vector<std::vector<NavLink>>& lists, const std::vector<uint8_t>& marked)
{
    const size_t oldCount = graph.nodes.size();
    std::vector<int32_t> renumbered(oldCount, -1);
    std::vector<NavNode> nodes;
    std::vector<std::vector<NavLink>> keptLists;
    for (size_t i = 0; i < oldCount; ++i) {
        if (marked[i]) {
            // renumbered maps old indices to new ones, with -1 for deleted nodes; survivors keep
            // their relative order.
            renumbered[i] = static_cast<int32_t>(nodes.size());
            nodes.push_back(graph.nodes[i]);
            keptLists.push_back(std::move(lists[i]));
        }
    }
    for (std::vector<NavLink>& list : keptLists) {
        std::vector<NavLink> kept;
        // Links that point to deleted nodes are dropped.
        for (const NavLink& link : list) {
            const int32_t target = renumbered[static_cast<size_t>(link.target)];
            if (target >= 0) {
                kept.push_back({target, link.cost});
            }
        }
        list = std::move(kept);
    }
    int32_t running = 0;
    graph.columnsWithNodes = 0;
    graph.columnsWithSeveralNodes = 0;
    for (NavCell& cell : graph.cells) {
        int16_t survivors = 0;
        // This relies on each cell's nodes forming a contiguous range in the old order, as Build
        // produces. For example, a cell holding old nodes 4..6 with 5 unmarked keeps 2 nodes,
        // placed right after the survivors of earlier cells.
        for (int32_t i = cell.firstNode; i < cell.firstNode + cell.nodeCount; ++i) {
            survivors = static_cast<int16_t>(survivors + (marked[static_cast<size_t>(i)] ? 1 : 0));
        }
        cell.firstNode = running;
        cell.nodeCount = survivors;
        running += survivors;
        graph.columnsWithNodes += survivors >= 1 ? 1 : 0;
        graph.columnsWithSeveralNodes += survivors >= 2 ? 1 : 0;
    }
    graph.unreachableRemoved = static_cast<int32_t>(oldCount - nodes.size());
    graph.nodes = std::move(nodes);
    lists = std::move(keptLists);
}

}  // namespace

uint32_t HashMix(uint32_t x)
{
    // A multiply and xor-shift mix, so nearby seeds give unrelated results while the same input
    // always gives the same output.
    uint32_t h = 0x9E3779B9u - x * 0x61C8864Fu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h = h ^ (h >> 15);
    return h;
}

int PickHashed(const NavGraph& graph, uint32_t seed)
{
    if (graph.nodes.empty()) {
        return -1;
    }
    // The same seed and the same graph always pick the same node; an empty graph gives -1.
    return static_cast<int>(HashMix(seed) % static_cast<uint32_t>(graph.nodes.size()));
}

void NavGraph::Clear()
{
    nodes.clear();
    links.clear();
    cells.clear();
    columns = 0;
    rows = 0;
    columnsWithNodes = 0;
    nodeCount = 0;
    linkCount = 0;
    columnsWithSeveralNodes = 0;
    unreachableRemoved = 0;
    dropLinks = 0;
    buildSeconds = 0.0;
}

bool NavGraph::CellIndex(int cx, int cz, int& index) const
{
    if (cx < 0 || cz < 0 || cx >= columns || cz >= rows) {
        return false;
    }
    // Cells are stored row by row, each row holding columns cells.
    index = cz * columns + cx;
    return true;
}

void NavGraph::Build(const CollisionWorld& world, const tune::Tuning& tuning, const std::vector<glm::vec3>& seeds)
{
    const auto started = std::chrono::steady_clock::now();
    Clear();
    if (world.triangles.empty()) {
        return;
    }

    glm::vec3 low = world.triangles[0].v[0];
    glm::vec3 high = low;
    for (const Triangle& triangle : world.triangles) {
        for (const glm::vec3& v : triangle.v) {
            low = glm::vec3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
            high = glm::vec3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
        }
    }
    // The grid starts one spacing before the lowest vertex on x and z, which leaves a margin
    // column on each side.
    originX = low.x - kNavSpacing;
    originZ = low.z - kNavSpacing;
    minimumY = low.y;
    spacing = kNavSpacing;
    bodyRadius = tuning.movement.bodyRadius;
    bodyHeight = tuning.movement.standingHeight;
    // The span plus one spacing of margin on each side, divided by the spacing and rounded up,
    // with at least 1.
    const double columnsWanted = std::max(1.0, std::ceil(static_cast<double>((high.x + kNavSpacing - originX) * kThirdsOfSpacing)));
    const double rowsWanted = std::max(1.0, std::ceil(static_cast<double>((high.z + kNavSpacing - originZ) * kThirdsOfSpacing)));
    // Written as !(a <= b) so that a NaN product also aborts. An oversized grid leaves the graph
    // empty, with buildSeconds reset by Clear.
    if (!(columnsWanted * rowsWanted <= kNavMaxColumns)) {
        Clear();
        return;
    }
    columns = static_cast<int32_t>(columnsWanted);
    rows = static_cast<int32_t>(rowsWanted);
    cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), NavCell{});

    const float slope = tuning.movement.maxWalkableSlope * kDegreesToRadians;
    const float cosineLimit = DetCos(slope);
    // cosineLimit is compared with a surface normal's y, and tanLimit is the rise allowed per unit
    // of horizontal distance.
    const float tanLimit = DetSin(slope) / cosineLimit;
    const float probeRadius = bodyRadius * kProbeRadiusFactor;
    const float step = tuning.movement.stepHeight;

    for (int32_t cz = 0; cz < rows; ++cz) {
        for (int32_t cx = 0; cx < columns; ++cx) {
            const float x = (static_cast<float>(cx) + 0.5f) * kNavSpacing + originX;
            const float z = (static_cast<float>(cz) + 0.5f) * kNavSpacing + originZ;
            NavCell& cell = cells[static_cast<size_t>(cz * columns + cx)];
            // Nodes are appended in cell order, so each cell's range starts here. ScanColumn
            // increments cell.nodeCount through its reference.
            cell.firstNode = static_cast<int32_t>(nodes.size());
            ScanColumn(world, x, z, high.y, low.y, cosineLimit, probeRadius, step, bodyHeight, nodes, cell.nodeCount);
            columnsWithNodes += cell.nodeCount >= 1 ? 1 : 0;
            columnsWithSeveralNodes += cell.nodeCount >= 2 ? 1 : 0;
        }
    }

    std::vector<std::vector<NavLink>> lists(nodes.size());
    for (int32_t cz = 0; cz < rows; ++cz) {
        for (int32_t cx = 0; cx < columns; ++cx) {
            const NavCell& cell = cells[static_cast<size_t>(cz * columns + cx)];
            for (int32_t ia = cell.firstNode; ia < cell.firstNode + cell.nodeCount; ++ia) {
                const NavNode& a = nodes[static_cast<size_t>(ia)];
                for (int dz = -1; dz <= 1; ++dz) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int neighbourIndex = 0;
                        if ((dx == 0 && dz == 0) || !CellIndex(cx + dx, cz + dz, neighbourIndex)) {
                            continue;
                        }
                        const NavCell& neighbour = cells[static_cast<size_t>(neighbourIndex)];
                        for (int32_t ib = neighbour.firstNode; ib < neighbour.firstNode + neighbour.nodeCount; ++ib) {
                            const NavNode& b = nodes[static_cast<size_t>(ib)];
                            const float dy = b.y - a.y;
                            const float ex = b.x - a.x;
                            const float ez = b.z - a.z;
                            const float horizontal = std::sqrt(ex * ex + ez * ez);
                            // With tanLimit 1 and points 1.5 apart horizontally, a rise up to 1.5
                            // passes this first test. A rise within one step always passes,
                            // however close the points are.
                            const float allowedRise = std::max(horizontal * tanLimit, step);
                            bool walk = std::fabs(dy) <= allowedRise;
                            if (walk && std::fabs(dy) > step) {
                                // A climb above a step is a walk only up a slope: the floor half way
                                // lies within half the rise of both ends. A ledge between two
                                // diagonal columns is within the slope limit of their distance, but
                                // no body walks up its wall.
                                const float halfRise = std::max(0.5f * horizontal * tanLimit, step);
                                // The probe starts one step above the higher end at the midpoint
                                // and sweeps down by the rise plus two steps, far enough to reach
                                // a floor below the lower end.
                                const glm::vec3 middle(a.x + 0.5f * ex, std::max(a.y, b.y) + step, a.z + 0.5f * ez);
                                const glm::vec3 below = middle - glm::vec3(0.0f, std::fabs(dy) + 2.0f * step, 0.0f);
                                const SweepHit floor = world.SweepSphere(middle, below, 0.0f);
                                walk = floor.hit && std::fabs(floor.point.y - a.y) <= halfRise &&
                                       std::fabs(b.y - floor.point.y) <= halfRise;
                            }
                            // A pair that fails as a walk can still be a drop when b lies less
                            // than kMaximumDrop below a. A climb that fails gets no link, so drops
                            // are one-way.
                            const bool drop = !walk && dy > -kMaximumDrop && dy < 0.0f;
                            if (!walk && !drop) {
                                continue;
                            }
                            const float top = std::max(a.y, b.y);
                            // The swept box starts one step above the higher end, so the
                            // step-height part of the body is left out and small lips do not block
                            // the passage.
                            const Aabb box = MakeBodyBox(glm::vec3(a.x, top + step, a.z), probeRadius, bodyHeight - step);
                            const SweepHit passage = world.SweepShape(box, glm::vec3(ex, 0.0f, ez));
                            if (passage.hit && passage.fraction < kPassageFraction) {
                                continue;
                            }
                            // Example: points 1.5 apart horizontally with a rise of 0.3 as a walk
                            // cost sqrt(2.25 + 0.09) ≈ 1.53 plus 0.3 × 4 = 1.2, about 2.73 in
                            // total.
                            const float cost =
                                Distance3(a, b.x, b.y, b.z) + std::fabs(dy) * (walk ? kWalkHeightCost : kDropHeightCost);
                            lists[static_cast<size_t>(ia)].push_back({ib, cost});
                            dropLinks += drop ? 1 : 0;
                        }
                    }
                }
            }
        }
    }

    // Pruning runs only when seeds are given; without them every scanned node stays.
    if (!seeds.empty() && !nodes.empty()) {
        RemoveUnmarked(*this, lists, MarkReachable(*this, lists, seeds));
    }

    for (size_t i = 0; i < nodes.size(); ++i) {
        // Each node's links become one contiguous slice of links, found by firstLink and
        // linkCount.
        nodes[i].firstLink = static_cast<int32_t>(links.size());
        nodes[i].linkCount = static_cast<int16_t>(lists[i].size());
        links.insert(links.end(), lists[i].begin(), lists[i].end());
    }

    // The search arrays need one entry per node. A stamp of 0 with generation 0 means nothing is
    // visited yet, and the first search raises generation to 1.
    g.assign(nodes.size(), 0.0f);
    f.assign(nodes.size(), 0.0f);
    parent.assign(nodes.size(), -1);
    stamp.assign(nodes.size(), 0u);
    generation = 0;
    nodeCount = static_cast<int32_t>(nodes.size());
    linkCount = static_cast<int32_t>(links.size());
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    buildSeconds = static_cast<double>(elapsed.count()) * 1e-9;
}

int NavGraph::Nearest(const glm::vec3& point) const
{
    if (nodes.empty()) {
        return -1;
    }
    // This cell may lie outside the grid; CellIndex rejects such cells as the rings are walked.
    const float fx = std::floor((point.x - originX) / spacing);
    const float fz = std::floor((point.z - originZ) / spacing);
    // Far outside the grid no ring can reach it (and the float would not fit an int).
    if (!(std::fabs(fx) < 1.0e8f) || !(std::fabs(fz) < 1.0e8f)) {
        return -1;
    }
    const int cx = static_cast<int>(fx);
    const int cz = static_cast<int>(fz);
    int best = -1;
    float bestScore = 0.0f;
    // Rings 0 and 1 are always searched, and ring 2 only when they found nothing.
    for (int ring = 0; ring <= 2; ++ring) {
        if (ring == 2 && best >= 0) {
            break;
        }
        for (int dz = -ring; dz <= ring; ++dz) {
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dz)) != ring) {
                    continue;
                }
                int index = 0;
                if (!CellIndex(cx + dx, cz + dz, index)) {
                    continue;
                }
                const NavCell& cell = cells[static_cast<size_t>(index)];
                for (int32_t i = cell.firstNode; i < cell.firstNode + cell.nodeCount; ++i) {
                    const NavNode& node = nodes[static_cast<size_t>(i)];
                    const float ex = node.x - point.x;
                    const float ey = node.y - point.y;
                    const float ez = node.z - point.z;
                    // Vertical distance weighs 16 times in the squared score, which is 4 times in
                    // distance. A node 1 directly above scores 16 and loses to a node 3 away on
                    // the same level, which scores 9.
                    const float score = ex * ex + ez * ez + 16.0f * ey * ey;
                    if (best < 0 || score < bestScore) {
                        best = i;
                        bestScore = score;
                    }
                }
            }
        }
    }
    return best;
}

int NavGraph::FindPath(int start, int goal, int32_t* path, int maxLength, bool orNearest)
{
    const int count = static_cast<int>(nodes.size());
    // start == goal gives 0, as does any index out of range, a maxLength below 1 or a null path.
    if (start < 0 || goal < 0 || maxLength < 1 || start >= count || goal >= count || start == goal || path == nullptr) {
        return 0;
    }
    // Raising generation makes every old stamp unequal without clearing the arrays. When it wraps
    // to 0, all stamps are cleared once.
    if (++generation == 0) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        generation = 1;
    }
    const NavNode& goalNode = nodes[static_cast<size_t>(goal)];
    // Straight-line distance never exceeds a link's cost, which is that distance plus a height
    // charge, so the estimate never overestimates.
    const auto estimate = [&](int node) {
        const NavNode& n = nodes[static_cast<size_t>(node)];
        return Distance3(n, goalNode.x, goalNode.y, goalNode.z);
    };
    const auto s = static_cast<size_t>(start);
    g[s] = 0.0f;
    f[s] = estimate(start);
    parent[s] = -1;
    stamp[s] = generation;

    using Entry = std::pair<float, int32_t>;
    const auto byCost = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(byCost)> open(byCost);
    open.push({f[s], start});
    int pops = 0;
    bool reached = false;
    int32_t nearest = start;
    float nearestEstimate = f[s];
    while (!open.empty()) {
        const Entry top = open.top();
        open.pop();
        const int32_t node = top.second;
        if (node == goal) {
            reached = true;
            break;
        }
        // The search stops after kNavMaxSearchPops pops; after that only the nearest fallback can
        // give a result.
        if (++pops > kNavMaxSearchPops) {
            break;
        }
        const auto n = static_cast<size_t>(node);
        // The queue keeps old entries when a node's f is lowered, and an entry costing more than
        // the node's current f is skipped.
        if (top.first > f[n] + 0.0001f) {
            continue;
        }
        const NavNode& from = nodes[n];
        for (int32_t l = from.firstLink; l < from.firstLink + from.linkCount; ++l) {
            const NavLink& link = links[static_cast<size_t>(l)];
            const auto t = static_cast<size_t>(link.target);
            const float tentative = g[n] + link.cost;
            if (stamp[t] != generation || tentative < g[t]) {
                stamp[t] = generation;
                g[t] = tentative;
                const float left = estimate(link.target);
                f[t] = tentative + left;
                parent[t] = node;
                open.push({f[t], link.target});
                // nearest tracks the pushed node with the smallest remaining estimate, which is
                // the target when orNearest is set and the goal was not reached.
                if (left < nearestEstimate) {
                    nearest = link.target;
                    nearestEstimate = left;
                }
            }
        }
    }
    // When the goal was not reached, the result is 0 unless orNearest is set and some node got
    // closer than start.
    if (!reached && (!orNearest || nearest == start)) {
        return 0;
    }
    const int32_t end = reached ? goal : nearest;
    int length = 0;
    // The first walk of the parent chain counts the steps; start itself is not counted.
    for (int32_t node = end; node != start; node = parent[static_cast<size_t>(node)]) {
        ++length;
    }
    const int result = std::min(maxLength, length);
    int position = length - 1;
    // The second walk fills path from the back, so path[0] is the step right after start. When the
    // route is longer than maxLength, only its first maxLength steps are kept. For example,
    // start→A→B→C with maxLength 2 writes A and B and returns 2.
    for (int32_t node = end; node != start; node = parent[static_cast<size_t>(node)], --position) {
        if (position < result) {
            path[position] = node;
        }
    }
    return result;
}

}  // namespace net
