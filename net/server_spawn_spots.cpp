// Where the members of a side stand when they spawn on a map: the side's points in turn, then a
// spiral around each, every spot one where the body stands clear of the level.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/spawn_spot.h"
#include "net/server_maps.h"

namespace net {
namespace {

constexpr float kSpiralAngle = 2.399963f;  // the golden angle: spiral arms never line up
// A room holds at most this many members, so no side has an order beyond it.
constexpr int kSideOrders = kMaxRoomMembers;

bool SamePoints(const std::vector<SpawnPoint>& a, const std::vector<SpawnPoint>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SpawnPoint& p, const SpawnPoint& q) {
        return p.position == q.position && p.team == q.team;
    });
}

// Works out the spots of every order up to `orders` (exclusive), both sides in turn, each clear of
// the spots worked out before it. Orders already worked out stay as they are, so extending the
// list gives what working it out whole at once would.
void WorkOutSpots(ServerMap& map, int orders, const tune::Tuning& tuning)
{
    std::array<std::vector<const SpawnPoint*>, 2> points;
    CollectTeamSpawns(map.geometry, kTeamRed, points[0]);
    CollectTeamSpawns(map.geometry, kTeamBlue, points[1]);
    std::vector<glm::vec3> taken;
    for (int order = map.spawnSpotOrders; order < orders; ++order) {
        for (size_t side = 0; side < 2; ++side) {
            if (points[side].empty()) {
                continue;
            }
            const int count = static_cast<int>(points[side].size());
            const glm::vec3& point = points[side][static_cast<size_t>(order % count)]->position;
            glm::vec3 wanted = point;
            // More members than spawn points: later arrivals stand on a spiral around the point.
            const int k = order / count;
            if (k > 0) {
                const float radius = std::sqrt(static_cast<float>(k)) * tuning.match.spawnClearance;
                const float angle = static_cast<float>(k) * kSpiralAngle;
                wanted.x += std::cos(angle) * radius;
                wanted.z += std::sin(angle) * radius;
            }
            taken.clear();
            taken.insert(taken.end(), map.sideSpawnSpots[0].begin(), map.sideSpawnSpots[0].end());
            taken.insert(taken.end(), map.sideSpawnSpots[1].begin(), map.sideSpawnSpots[1].end());
            map.sideSpawnSpots[side].push_back(
                FindSpawnSpot(map.world, point, wanted, taken, tuning.movement).value_or(wanted));
        }
    }
    map.spawnSpotOrders = std::max(map.spawnSpotOrders, orders);
}

}  // namespace

void WorkOutSideSpawnSpots(ServerMap& map, const tune::Tuning& tuning)
{
    map.sideSpawnSpots = {};
    map.spawnSpotOrders = 0;
    map.spawnSpotsFrom = map.geometry.spawns;
    WorkOutSpots(map, kSideOrders, tuning);
}

std::optional<glm::vec3> SideSpawnSpot(ServerMap& map, uint8_t side, int order, const tune::Tuning& tuning)
{
    if (side > kTeamBlue || order < 0) {
        return std::nullopt;
    }
    if (!SamePoints(map.spawnSpotsFrom, map.geometry.spawns)) {
        WorkOutSideSpawnSpots(map, tuning);
    }
    if (order >= map.spawnSpotOrders) {
        WorkOutSpots(map, order + 1, tuning);
    }
    const std::vector<glm::vec3>& spots = map.sideSpawnSpots[side];
    if (static_cast<size_t>(order) >= spots.size()) {
        return std::nullopt;
    }
    return spots[static_cast<size_t>(order)];
}

}  // namespace net
