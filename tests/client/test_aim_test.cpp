// The aim of the game's test hook: the nearest enemy in sight, or a walk toward one out of sight
// that slides along a wall holding it, with the trigger held; team-mates and spawn-protected
// enemies are passed over. And the look for a team-mate: the nearest one, seen or not, walked
// toward while it stands far, with no button held.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "client/test_aim.h"
#include "game/collision_world.h"

namespace testaimtest {

// A wall across the x axis at z = -5, in front of a player at the origin looking along -z.
CollisionWorld WallInFront()
{
    CollisionWorld world;
    std::vector<Triangle> wall(2);
    wall[0].v[0] = glm::vec3(-20.0f, -5.0f, -5.0f);
    wall[0].v[1] = glm::vec3(20.0f, -5.0f, -5.0f);
    wall[0].v[2] = glm::vec3(20.0f, 20.0f, -5.0f);
    wall[1].v[0] = glm::vec3(-20.0f, -5.0f, -5.0f);
    wall[1].v[1] = glm::vec3(20.0f, 20.0f, -5.0f);
    wall[1].v[2] = glm::vec3(-20.0f, 20.0f, -5.0f);
    EXPECT_TRUE(world.SetTriangles(wall));
    return world;
}

// A floor 40 m square with a wall across it at z = -5 from its left edge to x = 4: the way from the
// origin to the far side goes round the wall's right end.
CollisionWorld FloorWalledUpToTheRight()
{
    const auto quad = [](std::vector<Triangle>& triangles, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        Triangle first;
        first.v[0] = a;
        first.v[1] = b;
        first.v[2] = c;
        Triangle second;
        second.v[0] = a;
        second.v[1] = c;
        second.v[2] = d;
        triangles.push_back(first);
        triangles.push_back(second);
    };
    std::vector<Triangle> triangles;
    quad(triangles, {-20.0f, 0.0f, -20.0f}, {-20.0f, 0.0f, 20.0f}, {20.0f, 0.0f, 20.0f}, {20.0f, 0.0f, -20.0f});
    quad(triangles, {-20.0f, 0.0f, -5.0f}, {4.0f, 0.0f, -5.0f}, {4.0f, 6.0f, -5.0f}, {-20.0f, 6.0f, -5.0f});
    CollisionWorld world;
    EXPECT_TRUE(world.SetTriangles(triangles));
    return world;
}

RemotePlayerView Player(int id, const glm::vec3& position, bool blue, bool spawnProtected = false)
{
    RemotePlayerView player;
    player.id = id;
    player.position = position;
    player.teamBlue = blue;
    player.spawnProtected = spawnProtected;
    return player;
}

// Degrees between two yaws the short way round. The shots leave from the view point behind the
// player, so the enemies off to a side stand far enough for its offset to matter little.
float AngleBetween(float from, float to)
{
    return std::fabs(std::remainder(from - to, 360.0f));
}

// The own player at the origin on `team`, looking along -z at full health, among `players`.
GameSession OwnPlayerAmong(const std::vector<RemotePlayerView>& players, uint8_t team, uint16_t ammo,
                           const glm::vec3& velocity, uint32_t lastCommandTick)
{
    GameSession session;
    session.own.position = glm::vec3(0.0f);
    session.own.team = team;
    session.own.health = 100;
    session.own.ammo = ammo;
    session.own.velocity = velocity;
    session.own.lastCommandTick = lastCommandTick;
    session.remotePlayers = players;
    return session;
}

// The command as the hook left it: moved and turned to `yaw` (degrees) when `turned`, else with the
// test's own yaw of 12345 kept.
void ExpectMoveAndTurn(const InputCommand& command, int8_t forward, int8_t side, bool turned, float yaw,
                       const char* name)
{
    EXPECT_EQ(command.forward, forward) << name;
    EXPECT_EQ(command.side, side) << name;
    if (turned) {
        EXPECT_LT(AngleBetween(CommandYawDegrees(command), yaw), 8.0f) << name;
    } else {
        EXPECT_EQ(command.yaw, 12345) << name;
    }
}

TEST(TestAim, TurnsToTheNearestEnemyInSightOrWalksTowardOneOutOfSight)
{
    const tune::Tuning tuning;
    const CollisionWorld walled = WallInFront();
    const CollisionWorld open;
    const struct {
        const char* name;
        const CollisionWorld* world;
        std::vector<RemotePlayerView> players;
        uint16_t ammo;
        bool turned;
        float yaw;  // degrees, when turned
        int8_t forward;
        uint8_t buttons;
        glm::vec3 velocity{0.0f, 0.0f, -5.0f};
        uint32_t tick = 0;
        int8_t side = 0;
    } cases[] = {
        {"an enemy ahead, a team-mate nearer", &open,
         {Player(1, {0.0f, 0.0f, -3.0f}, false), Player(2, {0.0f, 0.0f, -12.0f}, true)}, 30, true, 0.0f, 0, kButtonFire},
        {"the nearer enemy behind the wall, the other in sight to the right", &walled,
         {Player(1, {0.0f, 0.0f, -8.0f}, true), Player(2, {60.0f, 0.0f, 0.0f}, true)}, 30, true, 270.0f, 0, kButtonFire},
        {"an enemy only behind the wall: a walk toward it", &walled,
         {Player(1, {0.0f, 0.0f, -8.0f}, true)}, 30, true, 0.0f, 127, kButtonFire},
        {"held by the wall on the way to it: a slide one way", &walled,
         {Player(1, {0.0f, 0.0f, -8.0f}, true)}, 30, true, 0.0f, 127, kButtonFire, glm::vec3(0.0f), 255, 127},
        {"held by the wall later on: a slide the other way", &walled,
         {Player(1, {0.0f, 0.0f, -8.0f}, true)}, 30, true, 0.0f, 127, kButtonFire, glm::vec3(0.0f), 256, -127},
        {"an enemy in sight while standing still: no slide", &open,
         {Player(1, {0.0f, 0.0f, -12.0f}, true)}, 30, true, 0.0f, 0, kButtonFire, glm::vec3(0.0f)},
        {"an enemy to the left, the magazine empty", &open,
         {Player(1, {-60.0f, 0.0f, 0.0f}, true)}, 0, true, 90.0f, 0, kButtonReload},
        {"a spawn-protected enemy only", &open, {Player(1, {0.0f, 0.0f, -10.0f}, true, true)}, 30, false, 0.0f, 0,
         kButtonFire},
        {"team-mates only", &open, {Player(1, {0.0f, 0.0f, -10.0f}, false)}, 30, false, 0.0f, 0, kButtonFire},
    };
    for (const auto& c : cases) {
        const GameSession session = OwnPlayerAmong(c.players, kTeamRed, c.ammo, c.velocity, c.tick);
        InputCommand command;
        command.yaw = 12345;
        command.forward = 50;
        EXPECT_EQ(AimAtNearestEnemy(command, session, tuning, *c.world), c.turned) << c.name;
        EXPECT_EQ(command.buttons, c.buttons) << c.name;
        ExpectMoveAndTurn(command, c.forward, c.side, c.turned, c.yaw, c.name);
        if (c.forward != 0) {
            EXPECT_EQ(command.pitch, 0) << c.name;
        }
    }
}

TEST(TestAim, LooksAtTheNearestTeamMateAndWalksNearItWithoutFiring)
{
    const tune::Tuning tuning;
    const CollisionWorld walled = WallInFront();
    const CollisionWorld open;
    const struct {
        const char* name;
        const CollisionWorld* world;
        uint8_t team;
        std::vector<RemotePlayerView> players;
        float nearEnough;
        bool turned;
        float yaw;  // degrees, when turned
        int8_t forward;
        glm::vec3 velocity{0.0f, 0.0f, -5.0f};
        uint32_t tick = 0;
        int8_t side = 0;
    } cases[] = {
        {"a near team-mate to the left, an enemy nearer ahead", &open, kTeamRed,
         {Player(1, {0.0f, 0.0f, -3.0f}, true), Player(2, {-60.0f, 0.0f, 0.0f}, false)}, 80.0f, true, 90.0f, 0},
        {"the nearer of two team-mates, behind", &open, kTeamBlue,
         {Player(1, {0.0f, 0.0f, 90.0f}, true), Player(2, {0.0f, 0.0f, 60.0f}, true)}, 80.0f, true, 180.0f, 0},
        {"a spawn-protected team-mate to the right", &open, kTeamRed,
         {Player(1, {60.0f, 0.0f, 0.0f}, false, true)}, 80.0f, true, 270.0f, 0},
        {"a far team-mate ahead: a walk toward it", &open, kTeamRed,
         {Player(1, {0.0f, 0.0f, -30.0f}, false)}, 9.0f, true, 0.0f, 127},
        {"a near team-mate behind the wall: seen or not, no walk", &walled, kTeamRed,
         {Player(1, {0.0f, 0.0f, -8.0f}, false)}, 9.0f, true, 0.0f, 0},
        {"a far team-mate behind the wall that holds the player: a slide", &walled, kTeamRed,
         {Player(1, {0.0f, 0.0f, -30.0f}, false)}, 9.0f, true, 0.0f, 127, glm::vec3(0.0f), 256, -127},
        {"enemies only", &open, kTeamRed, {Player(1, {0.0f, 0.0f, -10.0f}, true)}, 9.0f, false, 0.0f, 0},
        {"no side: nobody is a team-mate", &open, kTeamNone, {Player(1, {0.0f, 0.0f, -10.0f}, false)}, 9.0f, false,
         0.0f, 0},
    };
    for (const auto& c : cases) {
        const GameSession session = OwnPlayerAmong(c.players, c.team, 30, c.velocity, c.tick);
        InputCommand command;
        command.yaw = 12345;
        command.forward = 50;
        command.buttons = kButtonFire;
        EXPECT_EQ(LookAtNearestTeamMate(command, session, tuning, *c.world, c.nearEnough), c.turned) << c.name;
        EXPECT_EQ(command.buttons, 0) << c.name;
        ExpectMoveAndTurn(command, c.forward, c.side, c.turned, c.yaw, c.name);
    }
}

// With the map's walkable ways known, a player walled off from the only enemy walks toward the way
// round the wall, not into it; an enemy in sight is still aimed at straight.
TEST(TestAim, WalksTheWayRoundAWallTowardAnEnemyOutOfSight)
{
    const tune::Tuning tuning;
    const CollisionWorld world = FloorWalledUpToTheRight();
    net::NavGraph nav;
    nav.Build(world, tuning, {glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -10.0f)});
    ASSERT_GT(nav.nodeCount, 0);
    const GameSession walledOff =
        OwnPlayerAmong({Player(1, {0.0f, 0.0f, -10.0f}, true)}, kTeamRed, 30, glm::vec3(0.0f, 0.0f, -5.0f), 0);
    InputCommand command;
    ASSERT_TRUE(AimAtNearestEnemy(command, walledOff, tuning, world, &nav));
    EXPECT_EQ(command.forward, 127);
    // Toward the wall's right end (yaw 270 is +x), forward and to the right, where straight on
    // would be yaw 0.
    EXPECT_GT(AngleBetween(CommandYawDegrees(command), 0.0f), 10.0f) << CommandYawDegrees(command);
    EXPECT_LT(AngleBetween(CommandYawDegrees(command), 270.0f), 90.0f) << CommandYawDegrees(command);
    ASSERT_TRUE(AimAtNearestEnemy(command, walledOff, tuning, world));
    EXPECT_LT(AngleBetween(CommandYawDegrees(command), 0.0f), 8.0f) << "without the ways: straight on";

    const GameSession inSight =
        OwnPlayerAmong({Player(1, {60.0f, 0.0f, 0.0f}, true)}, kTeamRed, 30, glm::vec3(0.0f), 0);
    ASSERT_TRUE(AimAtNearestEnemy(command, inSight, tuning, world, &nav));
    EXPECT_EQ(command.forward, 0);
    EXPECT_LT(AngleBetween(CommandYawDegrees(command), 270.0f), 8.0f);
}

}  // namespace testaimtest
