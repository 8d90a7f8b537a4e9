// Players walked with the game's own step from every other standing point of each shipped map's
// navigation graph (every one with the argument "1"), in 8 directions, 4 s each: sprinting half the
// time, crouching a quarter of it, a jump every 1.4 s; every other start point unarmed, the others
// with the rifle (which walks a little slower). After the walk the player lets go for 0.5 s. Prints, per map:
//   - walks: how many were run;
//   - hangs: walks in which the player stays in the air (not on the ground) without moving for 0.5 s,
//     while walking or letting go;
//   - trapped: walks that end so, and from which no way out works: letting go for 2 s, a jump, or a
//     1 s walk in any of the 8 directions, with or without a jump, never brings the player to the
//     ground;
//   - the first few hangs, where they started and where they ended.
// Run from the folder that holds "assets" (the build's bin folder).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/asset_paths.h"
#include "game/collision_world.h"
#include "game/input_command.h"
#include "game/map_geometry.h"
#include "game/player_movement.h"
#include "game/player_state.h"
#include "game/tuning.h"
#include "net/nav_graph.h"
#include "support/player_sim.h"

namespace {

using testsim::Command;
using testsim::kDt;
constexpr int kWalkTicks = 64 * 4;
constexpr int kJumpEveryTicks = 90;  // 1.4 s
constexpr int kStillTicks = 32;      // 0.5 s
constexpr int kShownHangs = 8;

struct Runner {
    const tune::Tuning& tuning;
    const CollisionWorld& world;
    uint32_t tick = 1;

    void Step(PlayerState& state, InputCommand cmd)
    {
        cmd.tick = tick++;
        MovePlayer(state, cmd, kDt, tuning, world);
    }
    void Run(PlayerState& state, int ticks, const InputCommand& cmd)
    {
        for (int i = 0; i < ticks; ++i) Step(state, cmd);
    }
};

float Distance(const glm::vec3& a, const glm::vec3& b)
{
    const glm::vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Whether one of the ways out brings a hanging player back to the ground.
bool FindsAWayOut(const PlayerState& hanging, Runner& runner)
{
    std::vector<std::vector<InputCommand>> tries;
    tries.push_back(std::vector<InputCommand>(128, Command(hanging.yaw, 0, 0, hanging.weapon)));
    std::vector<InputCommand> jump(64, Command(hanging.yaw, 0, 0, hanging.weapon));
    jump[0].buttons = kButtonJump;
    tries.push_back(jump);
    for (int direction = 0; direction < 8; ++direction) {
        for (int jumping = 0; jumping < 2; ++jumping) {
            std::vector<InputCommand> walk(64, Command(45.0f * float(direction), 127, 0, hanging.weapon));
            if (jumping != 0) walk[0].buttons = kButtonJump;
            walk.resize(96, Command(45.0f * float(direction), 0, 0, hanging.weapon));
            tries.push_back(walk);
        }
    }
    for (const std::vector<InputCommand>& commands : tries) {
        PlayerState state = hanging;
        for (const InputCommand& cmd : commands) {
            runner.Step(state, cmd);
            if (state.onGround != 0) return true;
        }
    }
    return false;
}

void Measure(const std::string& name, const std::string& relative, const tune::Tuning& tuning, size_t stride)
{
    MapGeometry geometry;
    if (!LoadMapGeometry(geometry, AssetPath(relative), MapScale(tuning))) {
        std::printf("%s: could not load %s\n", name.c_str(), relative.c_str());
        return;
    }
    std::vector<glm::vec3> seeds;
    for (const SpawnPoint& spawn : geometry.spawns) seeds.push_back(spawn.position);
    CollisionWorld world;
    world.SetTriangles(std::move(geometry.triangles));
    net::NavGraph graph;
    graph.Build(world, tuning, seeds);

    const auto begun = std::chrono::steady_clock::now();
    Runner runner{tuning, world};
    int walks = 0, hangs = 0, trapped = 0;
    for (size_t n = 0; n < graph.nodes.size(); n += stride) {
        const net::NavNode& node = graph.nodes[n];
        const glm::vec3 feet{node.x, node.y, node.z};
        const uint8_t weapon = (n / stride) % 2 == 0 ? 0 : 1;
        for (int direction = 0; direction < 8; ++direction) {
            const float yaw = 45.0f * float(direction);
            PlayerState state = testsim::SpawnedPlayer(feet, weapon, tuning);
            int stillInTheAir = 0;
            bool hung = false;
            for (int i = 0; i < kWalkTicks + kStillTicks; ++i) {
                uint8_t buttons = 0;
                if (i % 128 < 64) buttons |= kButtonSprint;
                if (i % 128 >= 96) buttons |= kButtonCrouch;
                if (i % kJumpEveryTicks == 0) buttons |= kButtonJump;
                const glm::vec3 before = state.position;
                runner.Step(state, i < kWalkTicks ? Command(yaw, 127, buttons, weapon) : Command(yaw, 0, 0, weapon));
                const bool still = state.onGround == 0 && Distance(state.position, before) < 0.0001f;
                stillInTheAir = still ? stillInTheAir + 1 : 0;
                if (stillInTheAir >= kStillTicks) hung = true;
            }
            ++walks;
            if (!hung) continue;
            ++hangs;
            const bool caught = stillInTheAir >= kStillTicks && !FindsAWayOut(state, runner);
            if (caught) ++trapped;
            if (hangs <= kShownHangs) {
                std::printf("%s: hang walking at yaw %.0f from (%.3f, %.3f, %.3f): at (%.3f, %.3f, %.3f), vertical "
                            "speed %.2f m/s%s\n",
                            name.c_str(), double(yaw), double(feet.x), double(feet.y), double(feet.z),
                            double(state.position.x), double(state.position.y), double(state.position.z),
                            double(state.velocity.y), caught ? ", no way out" : "");
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::printf("%s: %d standing points, %d walks, %d hangs, %d trapped (%.1f s)\n", name.c_str(),
                int(graph.nodes.size()), walks, hangs, trapped, seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t stride = argc > 1 && std::string(argv[1]) == "1" ? 1 : 2;
    const tune::Tuning tuning;
    Measure("MESA", "maps/Map Two/Map_Two.glb", tuning, stride);
    Measure("SUBLEVEL", "maps/Map One/map_one.glb", tuning, stride);
    return 0;
}
