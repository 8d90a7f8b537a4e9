#include "client/test_aim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "game/collision_world.h"
#include "game/shot_geometry.h"

namespace {

constexpr float kSightRadius = 0.05f;
constexpr float kRadiansToDegrees = 57.29578f;

uint8_t TeamOf(const RemotePlayerView& player)
{
    return player.teamBlue ? kTeamBlue : kTeamRed;
}

bool IsEnemy(const RemotePlayerView& player, uint8_t ownTeam)
{
    return ownTeam == kTeamNone || TeamOf(player) != ownTeam;
}

// The middle of the body, where a small spread still lands on it.
glm::vec3 Chest(const RemotePlayerView& player, const tune::Tuning& tuning)
{
    return player.position + glm::vec3(0.0f, 0.55f * tuning.movement.standingHeight, 0.0f);
}

// Turns `command` from `origin` to `target`, or with `walk` level toward it and forward, sliding
// along a wall that holds the player on the straight way, one way and then the other, so that a
// player walled off from it still finds a way round.
void TurnTo(InputCommand& command, const PlayerState& own, const glm::vec3& origin, const glm::vec3& target, bool walk)
{
    glm::vec3 d = target - origin;
    if (walk) {
        command.forward = 127;
        d.y = 0.0f;
        const float speed = std::sqrt(own.velocity.x * own.velocity.x + own.velocity.z * own.velocity.z);
        if (speed < 1.0f) command.side = (own.lastCommandTick / 256u) % 2u == 0u ? 127 : -127;
    }
    const float yaw = std::atan2(-d.x, -d.z) * kRadiansToDegrees;
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadiansToDegrees;
    const double wrapped = std::fmod(double(yaw) + 360.0, 360.0);
    command.yaw = uint16_t(std::min(std::trunc(wrapped * double(65536.0 / 360.0)), 65535.0));
    command.pitch = int16_t(std::clamp(std::trunc(pitch * (65536.0f / 360.0f)), -32768.0f, 32767.0f));
}

// The next standing point on the walkable way from `from` to `to`, at the height of `to`; `to`
// itself when the graph knows no way (or both stand at one point).
glm::vec3 NextWaypoint(net::NavGraph& nav, const glm::vec3& from, const glm::vec3& to)
{
    const int start = nav.Nearest(from);
    const int goal = nav.Nearest(to);
    if (start < 0 || goal < 0 || start == goal) return to;
    std::array<int32_t, 2> path{};
    const int length = nav.FindPath(start, goal, path.data(), static_cast<int>(path.size()));
    if (length <= 0) return to;
    // A point the player already stands on leads nowhere: the one after it does.
    const net::NavNode* next = &nav.nodes[static_cast<size_t>(path[0])];
    const float dx = next->x - from.x;
    const float dz = next->z - from.z;
    if (length > 1 && dx * dx + dz * dz < 0.25f * nav.spacing * nav.spacing) {
        next = &nav.nodes[static_cast<size_t>(path[1])];
    }
    return glm::vec3(next->x, to.y, next->z);
}

}  // namespace

bool AimAtNearestEnemy(InputCommand& command, const GameSession& session, const tune::Tuning& tuning,
                       const CollisionWorld& world, net::NavGraph* nav)
{
    const PlayerState& own = session.own;
    command.forward = 0;
    command.side = 0;
    // The trigger stays held, at a wall too, so that the first round leaves as soon as an enemy shows.
    command.buttons = own.ammo == 0 ? kButtonReload : kButtonFire;
    const glm::vec3 origin = ViewOrigin(own, tuning, world);
    std::optional<glm::vec3> best;
    std::optional<glm::vec3> hidden;  // the nearest enemy out of sight, walked toward while none is in it
    glm::vec3 hiddenFeet(0.0f);
    float bestDistance = 0.0f;
    float hiddenDistance = 0.0f;
    for (const RemotePlayerView& player : session.remotePlayers) {
        if (!IsEnemy(player, own.team) || player.spawnProtected) continue;
        const glm::vec3 target = Chest(player, tuning);
        const float distance = glm::length(target - origin);
        if (world.SweepSphere(origin, target, kSightRadius).hit) {
            if (!hidden || distance < hiddenDistance) {
                hidden = target;
                hiddenFeet = player.position;
                hiddenDistance = distance;
            }
            continue;
        }
        if (!best || distance < bestDistance) {
            best = target;
            bestDistance = distance;
        }
    }
    if (!best && !hidden) return false;
    if (!best && nav != nullptr && !nav->nodes.empty()) {
        hidden = NextWaypoint(*nav, own.position, hiddenFeet) + (*hidden - hiddenFeet);
    }
    TurnTo(command, own, origin, best ? *best : *hidden, !best);
    return true;
}

bool LookAtNearestTeamMate(InputCommand& command, const GameSession& session, const tune::Tuning& tuning,
                           const CollisionWorld& world, float nearEnough)
{
    const PlayerState& own = session.own;
    command.forward = 0;
    command.side = 0;
    command.buttons = 0;
    if (own.team == kTeamNone) return false;
    const RemotePlayerView* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const RemotePlayerView& player : session.remotePlayers) {
        if (TeamOf(player) != own.team) continue;
        const float distance = glm::length(player.position - own.position);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &player;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) return false;
    TurnTo(command, own, ViewOrigin(own, tuning, world), Chest(*nearest, tuning), nearestDistance > nearEnough);
    return true;
}
