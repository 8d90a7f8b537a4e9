// The server tick on a server put together by hand: the order of its steps as the players see
// it, spawning, the spawn choice, the match rules it needs, and movement that matches a local
// replay of the shared step bit for bit, serially and on worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/collision_world.h"
#include "game/input_command.h"
#include "game/map_geometry.h"
#include "game/match_options.h"
#include "game/player_movement.h"
#include "game/progression.h"
#include "game/spawn_spot.h"
#include "net/protocol.h"
#include "net/server.h"
#include "net/snapshot_codec.h"
#include "net/udp_socket.h"
#include "server_bare_setup.h"
#include "support/player_sim.h"

namespace ticktest {

constexpr float kTickDt = 1.0f / 64.0f;

InputCommand Move(uint32_t tick, float yawDegrees, int8_t forward, uint8_t buttons, uint8_t weapon, uint8_t power)
{
    InputCommand command = testsim::Command(yawDegrees, forward, buttons, weapon, power);
    command.tick = tick;
    return command;
}

// A player who runs, turns, strafes, jumps and fires, so that every path of the step is taken.
InputCommand BusyCommand(uint32_t tick, uint32_t player, uint8_t weapon)
{
    uint32_t x = tick * 0x9E3779B1u + player * 40503u + 1u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    InputCommand command;
    command.tick = tick;
    command.yaw = static_cast<uint16_t>((tick + player * 977u) * 91u);
    command.pitch = static_cast<int16_t>(static_cast<int32_t>((tick * 37u + player) % 4096u) - 2048);
    command.forward = ((tick / 64u + player) % 5u == 4u) ? -90 : 127;
    command.side = static_cast<int8_t>(static_cast<int32_t>(x % 255u) - 127);
    command.buttons = static_cast<uint8_t>((x >> 8) & (kButtonJump | kButtonSprint | kButtonFire | kButtonSecondary));
    if ((tick + player) % 97u < 10u) {
        command.buttons |= kButtonCrouch;
    }
    command.weapon = weapon;
    return command;
}

// The state a client predicts, compared as a client compares it: the six fields the server
// owns (health, team, lives and three timers) are taken from the server's state first.
uint64_t PredictedHash(PlayerState predicted, const PlayerState& server)
{
    predicted.health = server.health;
    predicted.team = server.team;
    predicted.lives = server.lives;
    predicted.respawnTicks = server.respawnTicks;
    predicted.spawnProtectionTicks = server.spawnProtectionTicks;
    predicted.overhealHoldTicks = server.overhealHoldTicks;
    return testsim::HashPlayerState(predicted);
}

bool SamePosedSet(const net::PosedSet& a, const net::PosedSet& b)
{
    if (a.count != b.count || a.posed != b.posed || std::memcmp(&a.centre, &b.centre, sizeof a.centre) != 0 ||
        std::memcmp(&a.radius, &b.radius, sizeof a.radius) != 0 ||
        std::memcmp(&a.position, &b.position, sizeof a.position) != 0) {
        return false;
    }
    for (int i = 0; i < a.count; ++i) {
        const net::PosedVolume& va = a.volumes[static_cast<size_t>(i)];
        const net::PosedVolume& vb = b.volumes[static_cast<size_t>(i)];
        if (std::memcmp(&va.inverseWorld, &vb.inverseWorld, sizeof va.inverseWorld) != 0 ||
            std::memcmp(&va.halfExtents, &vb.halfExtents, sizeof va.halfExtents) != 0 || va.joint != vb.joint ||
            va.region != vb.region) {
            return false;
        }
    }
    return true;
}

class ServerTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = baresrv::MakeBareServer(16);
        baresrv::UseGreybox(*server, {
                                         {{20.0f, 0.0f, 20.0f}, 90.0f, kTeamRed},
                                         {{30.0f, 0.0f, 20.0f}, 45.0f, kTeamRed},
                                         {{20.0f, 0.0f, 40.0f}, 180.0f, kTeamBlue},
                                     });
        ASSERT_TRUE(net::Server::LoadCombatRig(server->combatRig, server->tuning));
    }

    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            server->now += 1.0 / 64.0;
            server->SimulateTick();
        }
    }

    std::unique_ptr<net::Server> server;
};

TEST_F(ServerTickTest, SilentClientKeepsViewWeaponAndPowerButNeitherMovesNorPresses)
{
    baresrv::OpenRoom(*server, 0, true);
    net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, kWeaponM4, kPowerShield);
    const CollisionWorld& world = server->maps[0].world;
    PlayerState local = client.state;

    // Right after the spawn a silent client faces the spawn yaw.
    Tick(3);
    for (int i = 0; i < 3; ++i) {
        InputCommand neutral;
        neutral.weapon = kWeaponM4;
        neutral.power = kPowerShield;
        neutral.yaw = 16384;  // 90 degrees
        MovePlayer(local, neutral, kTickDt, server->tuning, world);
    }
    EXPECT_EQ(client.state.yaw, 90.0f);
    EXPECT_EQ(testsim::HashPlayerState(client.state), PredictedHash(local, client.state));

    // Running and firing, then silence: the last command is repeated without stick or buttons.
    std::vector<InputCommand> script;
    for (uint32_t t = 1; t <= 10; ++t) {
        script.push_back(Move(t, 45.0f, 127, kButtonFire | kButtonSprint | kButtonPower, kWeaponM4, kPowerShield));
    }
    for (const InputCommand& command : script) {
        baresrv::Queue(client, command);
    }
    Tick(10);
    for (const InputCommand& command : script) {
        MovePlayer(local, command, kTickDt, server->tuning, world);
    }
    ASSERT_GT(client.state.shotsFired, 0u);
    ASSERT_GT(client.state.powerUses, 0u);
    const uint32_t shots = client.state.shotsFired;
    const uint32_t uses = client.state.powerUses;

    Tick(40);
    InputCommand idle = script.back();
    idle.forward = 0;
    idle.side = 0;
    idle.buttons = 0;
    for (int i = 0; i < 40; ++i) {
        MovePlayer(local, idle, kTickDt, server->tuning, world);
    }
    EXPECT_EQ(testsim::HashPlayerState(client.state), PredictedHash(local, client.state));
    EXPECT_EQ(client.state.shotsFired, shots);  // an automatic weapon stops with the trigger
    EXPECT_EQ(client.state.powerUses, uses);
    EXPECT_EQ(client.state.weapon, kWeaponM4);
    EXPECT_EQ(client.state.power, kPowerShield);
    EXPECT_FLOAT_EQ(client.state.yaw, 45.0f);
    EXPECT_EQ(client.state.velocity.x, 0.0f);
    EXPECT_EQ(client.state.velocity.z, 0.0f);
    EXPECT_EQ(client.lastCommand.buttons, script.back().buttons);  // what it sent stays recorded
    EXPECT_EQ(client.lastCommandTick, 10u);
}

TEST_F(ServerTickTest, ShotsOfTracedWeaponsAreListedInActiveOrderAndProjectileWeaponsNever)
{
    baresrv::OpenRoom(*server, 0, true);
    baresrv::OpenRoom(*server, 1, false);  // a lobby: nobody there is simulated
    const struct {
        int slot;
        int room;
        uint8_t weapon;
    } players[] = {
        {6, 0, kWeaponShotgun}, {1, 0, kWeaponM4}, {3, 0, kWeaponRpg},
        {4, 0, kWeaponFlamer},  {2, 0, kWeaponM4}, {5, 1, kWeaponM4},
    };
    for (const auto& p : players) {
        baresrv::Occupy(*server, p.slot, p.room, kTeamRed, p.weapon);
    }
    // Everyone pulls the trigger this tick except slot 2.
    for (const auto& p : players) {
        if (p.slot != 2) {
            baresrv::Queue(server->slots[static_cast<size_t>(p.slot)], Move(1, 0.0f, 0, kButtonFire, p.weapon, 0));
        }
    }
    Tick();

    EXPECT_EQ(server->activeSlots, (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(server->shooters, (std::vector<int>{1, 6}));
    EXPECT_EQ(server->slots[3].state.shotsFired, 1u);  // the rocket and the flame did go off
    EXPECT_EQ(server->slots[4].state.shotsFired, 1u);
    EXPECT_EQ(server->slots[5].queueCount, 1);  // the lobby player's command waits
    EXPECT_EQ(server->slots[5].state.shotsFired, 0u);
}

TEST_F(ServerTickTest, PlayerWithoutLivesWaitsUnlessTheRoomDoesNotCountLives)
{
    const struct {
        uint8_t livesSetting;
        uint8_t mode;
        uint8_t livesLeft;
        bool respawns;
        uint8_t livesAfter;
    } cases[] = {
        {3, 0, 0, false, 0},
        {3, 0, 2, true, 2},
        {100, 0, 0, true, 0},
        {3, 1, 0, true, 0},  // free for all never runs out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lives " << int(c.livesSetting) << " mode " << int(c.mode) << " left "
                                        << int(c.livesLeft));
        baresrv::OpenRoom(*server, 0, true, c.mode, c.livesSetting);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
        client.state.health = 0;
        client.state.respawnTicks = 2;
        client.state.lives = c.livesLeft;
        Tick(2);
        if (c.respawns) {
            EXPECT_EQ(client.state.respawnTicks, 0);
            EXPECT_EQ(client.state.health, 100);
            EXPECT_EQ(client.state.lives, c.livesAfter);
        } else {
            EXPECT_EQ(client.state.respawnTicks, 1);
            EXPECT_EQ(client.state.health, 0);
            Tick(200);
            EXPECT_EQ(client.state.respawnTicks, 1);
        }
    }
}

TEST_F(ServerTickTest, SpawnSpreadsATeamOverItsPointsAndThenAlongASpiral)
{
    net::Room& room = baresrv::OpenRoom(*server, 0, true);
    room.settings.speedPercent = 150;
    for (int slot = 0; slot < 6; ++slot) {
        baresrv::Occupy(*server, slot, 0, slot == 3 ? kTeamBlue : kTeamRed);
    }
    const glm::vec3 red0(20.0f, 0.0f, 20.0f);
    const glm::vec3 red1(30.0f, 0.0f, 20.0f);
    const struct {
        int slot;
        glm::vec3 point;
        float facing;
        int k;  // the spiral ring: order / number of the team's points
    } expected[] = {
        {0, red0, 90.0f, 0}, {1, red1, 45.0f, 0}, {2, red0, 90.0f, 1},
        {4, red1, 45.0f, 1}, {5, red0, 90.0f, 2}, {3, glm::vec3(20.0f, 0.0f, 40.0f), 180.0f, 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.slot);
        const PlayerState& state = server->slots[static_cast<size_t>(e.slot)].state;
        glm::vec3 point = e.point;
        if (e.k > 0) {
            const float r = std::sqrt(static_cast<float>(e.k)) * 1.6f;
            point.x += std::cos(static_cast<float>(e.k) * 2.399963f) * r;
            point.z += std::sin(static_cast<float>(e.k) * 2.399963f) * r;
        }
        EXPECT_FLOAT_EQ(state.position.x, point.x);
        EXPECT_FLOAT_EQ(state.position.y, point.y);
        EXPECT_FLOAT_EQ(state.position.z, point.z);
        EXPECT_NEAR(std::hypot(state.position.x - e.point.x, state.position.z - e.point.z),
                    std::sqrt(static_cast<float>(e.k)) * 1.6f, 1e-4f);
        EXPECT_EQ(state.yaw, e.facing);
        EXPECT_EQ(state.bodyYaw, e.facing);
        EXPECT_EQ(state.speedPercent, 150);
    }

    // A team without spawn points of its own stands at the fallback point.
    server->maps[0].geometry.spawns.pop_back();
    server->SpawnPlayer(3);
    EXPECT_EQ(server->slots[3].state.position, glm::vec3(0.0f, 0.0f, 6.0f));
    EXPECT_EQ(server->slots[3].state.yaw, 0.0f);
}

TEST_F(ServerTickTest, SpawnGivesAFreshLifeAndStartsTheConnectionOver)
{
    net::Room& room = baresrv::OpenRoom(*server, 0, true, 0, 7);
    room.settings.healthPercent = 150;
    net::ClientSlot& client = server->slots[2];
    client.inUse = 1;
    client.room = 0;
    client.chosenTeam = kTeamRed;
    client.armour = 1;  // 160 hit points
    client.primaryWeapon = kWeaponShotgun;
    client.power = kPowerSentry;
    // What a former life leaves behind.
    client.state.upgradeLevels[kTrackHealth] = 2;
    client.state.upgradeLevels[kTrackSpeed] = 5;
    client.state.shotsFired = 77;
    client.state.position = glm::vec3(1.0f, 2.0f, 3.0f);
    client.queueHead = 5;
    client.queueCount = 3;
    client.lastCommand.buttons = kButtonFire;
    client.lastCommand.tick = 900;
    client.lastCommandTick = 900;
    client.latestInputTick = 903;
    client.hasFirstInput = 1;
    client.messageTick = 12;
    client.messagesThisTick = 3;
    client.rampVictim = 4;
    client.rampSeconds = 1.5f;
    client.burningUntil = 50.0;
    client.burner = 6;
    client.overhealAccumulator = 0.5f;
    client.sentTicks[3] = 35;
    client.acknowledgedTick = 35;
    client.sentMasks[3].set(9);
    client.posedRing[7].tick = 7;
    client.posedRing[7].volumes.count = net::kCombatVolumeCount;

    server->SpawnPlayer(2);

    const PlayerState& state = client.state;
    const uint16_t maxHealth = static_cast<uint16_t>(StatMultiplier(2) * 160.0f * 150.0f * 0.01f + 0.5f);
    EXPECT_EQ(state.maxHealth, maxHealth);
    EXPECT_EQ(state.health, maxHealth);
    EXPECT_EQ(state.lives, 7);  // new to the match: the room's count
    EXPECT_EQ(state.team, kTeamRed);
    EXPECT_EQ(state.armor, 1);
    EXPECT_EQ(state.weapon, kWeaponShotgun);
    EXPECT_EQ(state.ammo, server->tuning.Weapon(kWeaponShotgun).magazineSize);
    EXPECT_EQ(state.power, kPowerSentry);
    EXPECT_EQ(state.upgradeLevels[kTrackHealth], 2);
    EXPECT_EQ(state.upgradeLevels[kTrackSpeed], 5);
    EXPECT_EQ(state.shotsFired, 0u);
    EXPECT_EQ(state.spawnProtectionTicks, 128);
    EXPECT_EQ(state.height, server->tuning.movement.standingHeight);
    EXPECT_EQ(state.position, glm::vec3(20.0f, 0.0f, 20.0f));

    EXPECT_EQ(client.queueCount, 0);
    EXPECT_EQ(client.lastCommand.tick, 0u);
    EXPECT_EQ(client.lastCommand.claimedViewTick, kNoViewTick);
    EXPECT_EQ(client.lastCommand.buttons, 0);
    EXPECT_EQ(client.lastCommand.forward, 0);
    EXPECT_EQ(client.lastCommand.weapon, kWeaponShotgun);
    EXPECT_EQ(client.lastCommand.power, kPowerSentry);
    EXPECT_EQ(client.lastCommand.yaw, 16384);  // the spawn's 90 degrees
    EXPECT_EQ(client.lastCommand.pitch, 0);
    EXPECT_EQ(client.lastCommandTick, 0u);
    EXPECT_EQ(client.latestInputTick, 0u);
    EXPECT_EQ(client.hasFirstInput, 0);
    EXPECT_EQ(client.messageTick, net::kNoTick);
    EXPECT_EQ(client.messagesThisTick, 0);
    EXPECT_EQ(client.rampVictim, -1);
    EXPECT_EQ(client.rampSeconds, 0.0f);
    EXPECT_EQ(client.burningUntil, 0.0);
    EXPECT_EQ(client.burner, -1);
    EXPECT_EQ(client.overhealAccumulator, 0.0f);
    EXPECT_EQ(client.sentTicks, net::ClientSlot::FilledTicks());
    EXPECT_EQ(client.acknowledgedTick, net::kNoTick);
    for (const net::PlayerMask& mask : client.sentMasks) {
        EXPECT_TRUE(mask.none());
    }
    for (const net::PosedRingEntry& entry : client.posedRing) {
        EXPECT_EQ(entry.tick, net::kNoTick);
        EXPECT_EQ(entry.volumes.count, 0);
    }
    // Posed once at rest on the server's rig.
    EXPECT_EQ(client.combat.rig, &server->combatRig);
    EXPECT_EQ(client.combat.set.posed, 1);
    EXPECT_EQ(client.combat.set.count, net::kCombatVolumeCount);

    // Coming back in the same match keeps the lives left.
    client.state.lives = 2;
    client.state.health = 0;
    server->SpawnPlayer(2);
    EXPECT_EQ(client.state.lives, 2);

    // A room that does not count lives gives none; outside a room the tuning's count applies.
    room.settings.lives = 100;
    server->SpawnPlayer(2);
    EXPECT_EQ(client.state.lives, 0);
    client.room = -1;
    client.state.team = kTeamNone;
    server->SpawnPlayer(2);
    EXPECT_EQ(client.state.lives, 3);
    EXPECT_EQ(client.state.speedPercent, 100);
}

TEST_F(ServerTickTest, SpawnWithoutASideTakesTheRoomsChoice)
{
    baresrv::OpenRoom(*server, 0, true);
    baresrv::Occupy(*server, 0, 0, net::kSideNone);
    EXPECT_NE(server->slots[0].chosenTeam, net::kSideNone);
    EXPECT_EQ(server->slots[0].state.team, server->slots[0].chosenTeam);
}

TEST_F(ServerTickTest, FreeForAllSpawnIsFarthestFromTheLivingWithSeededTies)
{
    baresrv::OpenRoom(*server, 0, true, 1);
    baresrv::OpenRoom(*server, 1, true, 1);
    std::vector<SpawnPoint>& spawns = server->maps[0].geometry.spawns;
    spawns = {
        {{20.0f, 0.0f, 0.0f}, 0.0f, kTeamNone},
        {{40.0f, 0.0f, 0.0f}, 0.0f, kTeamRed},
        {{60.0f, 0.0f, 0.0f}, 0.0f, kTeamBlue},
    };
    baresrv::Occupy(*server, 1, 0, kTeamRed);
    server->slots[1].state.position = glm::vec3(22.0f, 0.0f, 0.0f);
    // Nobody else counts: a dead player, one in another room, and the spawning player himself.
    baresrv::Occupy(*server, 2, 0, kTeamRed).state.health = 0;
    server->slots[2].state.position = glm::vec3(60.0f, 0.0f, 0.0f);
    baresrv::Occupy(*server, 3, 1, kTeamRed).state.position = glm::vec3(60.0f, 0.0f, 0.0f);
    server->slots[0].inUse = 1;
    server->slots[0].room = 0;
    server->slots[0].state.position = glm::vec3(60.0f, 0.0f, 0.0f);
    server->slots[0].state.health = 100;

    const std::optional<SpawnPoint> farthest = server->PickSpawnPoint(0, 0);
    ASSERT_TRUE(farthest.has_value());
    EXPECT_EQ(farthest->position, spawns[2].position);

    // Two points equally far from the only other player: the seeded draw decides, and each wins
    // for some slot and tick.
    spawns = {
        {{22.0f, 0.0f, -20.0f}, 10.0f, kTeamNone},
        {{22.0f, 0.0f, 20.5f}, 20.0f, kTeamNone},
        {{22.0f, 0.0f, 5.0f}, 30.0f, kTeamNone},  // far worse than both
    };
    int firstWins = 0;
    for (uint32_t tick = 0; tick < 8; ++tick) {
        server->tick = tick;
        for (int slot = 4; slot < 16; ++slot) {
            uint32_t random = static_cast<uint32_t>(slot) * 40503u - tick * 1640531535u + 1u;
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            const float expected = random % 2u == 0 ? 20.0f : 10.0f;
            const std::optional<SpawnPoint> point = server->PickSpawnPoint(0, slot);
            ASSERT_TRUE(point.has_value());
            EXPECT_EQ(point->facing, expected) << "slot " << slot << " tick " << tick;
            EXPECT_EQ(server->PickSpawnPoint(0, slot)->facing, point->facing);
            firstWins += point->facing == 10.0f ? 1 : 0;
        }
    }
    EXPECT_GT(firstWins, 0);
    EXPECT_LT(firstWins, 96);

    // Through SpawnPlayer: a free-for-all spawn takes the picked point whatever the side.
    server->tick = 3;
    const float picked = server->PickSpawnPoint(0, 5)->facing;
    baresrv::Occupy(*server, 5, 0, kTeamBlue);
    EXPECT_EQ(server->slots[5].state.yaw, picked);

    spawns.clear();
    EXPECT_FALSE(server->PickSpawnPoint(0, 5).has_value());
}

TEST_F(ServerTickTest, MaximumHealthFollowsArmourUpgradesAndTheRoom)
{
    const struct {
        int hitPoints;
        uint8_t healthLevel;
        bool inRoom;
        uint16_t percent;
        uint16_t expected;
    } cases[] = {
        {100, 0, false, 300, 100},     // outside a room the room's percentage does not apply
        {100, 0, true, 150, 150},
        {160, 1, true, 100, 173},      // 1.08 x 160 = 172.8
        {100, 0, true, 0, 1},          // never below 1
        {0, 0, true, 100, 1},          // an armour row without hit points counts as 1
        {60000, 20, true, 10000, 65535},
    };
    baresrv::OpenRoom(*server, 0, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        server->tuning.armors[3].hitPoints = c.hitPoints;
        server->rooms[0].settings.healthPercent = c.percent;
        net::ClientSlot& client = server->slots[1];
        client.inUse = 1;
        client.room = c.inRoom ? 0 : -1;
        client.state.armor = 3;
        client.state.upgradeLevels[kTrackHealth] = c.healthLevel;
        EXPECT_EQ(server->MaxHealth(1), c.expected);
    }
    // Armour 5 or above reads row 0.
    server->slots[1].room = -1;
    server->slots[1].state.armor = 9;
    server->slots[1].state.upgradeLevels[kTrackHealth] = 0;
    EXPECT_EQ(server->MaxHealth(1), server->tuning.armors[0].hitPoints);
}

TEST_F(ServerTickTest, AlliesShareATeamOnlyWhereTeamsExist)
{
    baresrv::OpenRoom(*server, 0, false, 0);
    baresrv::OpenRoom(*server, 1, false, 1);
    const auto put = [&](int slot, int room, uint8_t team) {
        server->slots[static_cast<size_t>(slot)].inUse = 1;
        server->slots[static_cast<size_t>(slot)].room = room;
        server->slots[static_cast<size_t>(slot)].state.team = team;
    };
    put(0, 0, kTeamRed);
    put(1, 0, kTeamRed);
    put(2, 0, kTeamBlue);
    put(3, 1, kTeamRed);
    put(4, 1, kTeamRed);
    const struct {
        int a;
        int b;
        bool same;
    } cases[] = {
        {0, 1, true}, {1, 0, true}, {0, 2, false}, {3, 4, false}, {3, 3, true},
        {0, 0, true}, {-1, 0, false}, {0, 16, false}, {16, 16, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server->SameTeam(c.a, c.b), c.same) << c.a << " and " << c.b;
    }
}

TEST_F(ServerTickTest, TimersCountDownAndOverhealDecaysAfterItsHold)
{
    baresrv::OpenRoom(*server, 0, true);
    net::ClientSlot& decaying = baresrv::Occupy(*server, 0, 0, kTeamRed);
    net::ClientSlot& held = baresrv::Occupy(*server, 1, 0, kTeamRed);
    net::ClientSlot& barely = baresrv::Occupy(*server, 2, 0, kTeamRed);
    decaying.state.health = 150;
    held.state.health = 150;
    held.state.overhealHoldTicks = 65;
    barely.state.health = 101;
    ASSERT_EQ(decaying.state.spawnProtectionTicks, 128);

    Tick(64);  // one second at 12 health per second
    EXPECT_EQ(decaying.state.health, 138);
    EXPECT_EQ(held.state.health, 150);
    EXPECT_EQ(held.state.overhealHoldTicks, 1);
    EXPECT_EQ(barely.state.health, 100);  // never below the maximum
    EXPECT_EQ(barely.overhealAccumulator, 0.0f);
    EXPECT_EQ(decaying.state.spawnProtectionTicks, 64);

    Tick(64);
    EXPECT_EQ(decaying.state.health, 126);
    EXPECT_EQ(decaying.state.spawnProtectionTicks, 0);
    EXPECT_EQ(held.state.health, 138);  // the decay starts in the tick the hold runs out
    Tick(64);
    EXPECT_EQ(decaying.state.spawnProtectionTicks, 0);
}

TEST_F(ServerTickTest, FinishedMatchReturnsToItsLobbyAfterTheDelay)
{
    net::Room& room = baresrv::OpenRoom(*server, 0, true);
    baresrv::Occupy(*server, 0, 0, kTeamRed);
    room.winningSide = kTeamBlue;
    room.wonAt = server->now;
    Tick(511);  // 7.98 s
    EXPECT_EQ(room.started, 1);
    EXPECT_GT(server->slots[0].state.health, 0);
    Tick();
    EXPECT_EQ(room.started, 0);
    EXPECT_EQ(room.winningSide, net::kSideNone);
    EXPECT_EQ(server->slots[0].state.health, 0);
    EXPECT_EQ(server->slots[0].state.viewDistance, 3.0f);
    EXPECT_EQ(server->slots[0].state.team, kTeamNone);
}

TEST_F(ServerTickTest, LivePlayersArePosedIntoTheirRingByTick)
{
    baresrv::OpenRoom(*server, 0, true);
    net::ClientSlot& alive = baresrv::Occupy(*server, 0, 0, kTeamRed);
    net::ClientSlot& dead = baresrv::Occupy(*server, 1, 0, kTeamRed);
    dead.state.health = 0;
    alive.state.spawnProtectionTicks = 2;

    Tick();
    const net::PosedRingEntry& first = alive.posedRing[server->tick % net::kPosedRingLength];
    EXPECT_EQ(first.tick, server->tick);
    EXPECT_EQ(first.volumes.count, net::kCombatVolumeCount);
    EXPECT_GT(first.volumes.radius, 0.0f);
    EXPECT_EQ(first.isProtected, 1);
    EXPECT_TRUE(SamePosedSet(first.volumes, alive.combat.set));
    for (const net::PosedRingEntry& entry : dead.posedRing) {
        EXPECT_EQ(entry.tick, net::kNoTick);
    }

    Tick();  // protection has run out
    EXPECT_EQ(alive.posedRing[server->tick % net::kPosedRingLength].isProtected, 0);
    Tick(64);
    EXPECT_EQ(alive.posedRing[server->tick % net::kPosedRingLength].tick, server->tick);
}

TEST_F(ServerTickTest, ABodyLeftInsideTheLevelIsReportedOnceUntilItIsFree)
{
    // A block 10 m wide far from the greybox's own: a body standing in it has no clear spot in reach.
    server->maps[0].world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(5.0f, 5.0f, 5.0f));
    baresrv::OpenRoom(*server, 0, true);
    net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
    const glm::vec3 buried(80.0f, 0.0f, 80.0f);
    const std::string line = "[server] player 0 is inside the level at (80.00, 0.00, 80.00) with no clear spot in "
                             "reach; it stays there\n";
    auto count = [&](const std::string& log) {
        size_t found = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
        return found;
    };

    client.state.position = buried;
    testing::internal::CaptureStdout();
    Tick(64);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(log), 1u) << log;
    EXPECT_EQ(client.state.position, buried);

    // Free for a tick, then buried again: reported again, once.
    client.state.position = glm::vec3(60.0f, 0.0f, 60.0f);
    Tick();
    client.state.position = buried;
    testing::internal::CaptureStdout();
    Tick(8);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(log), 1u) << log;
}

TEST_F(ServerTickTest, APlayerHeldInsideTheLevelIsMovedOutAfterAFewSeconds)
{
    // Buried in a block far from the greybox's own: 10 m wide, a clear spot stands 5.35 m from the
    // body (within the search around it); 20 m wide, none does, and he goes back to his side's spot.
    // Either way the line names the spot he is moved to: he is only moved, as he was.
    const struct {
        float half;
        const char* line;
    } cases[] = {
        {5.0f, "[server] player 0 was held inside the level; moved to (%.2f, %.2f, %.2f)\n"},
        {10.0f, "[server] player 0 was held inside the level with no clear spot near; moved to a spawn spot "
                "(%.2f, %.2f, %.2f), keeping his life\n"},
    };
    const int holdTicks = static_cast<int>(64.0f * net::kHeldInsideSeconds);
    for (const auto& c : cases) {
        SetUp();
        server->maps[0].world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(c.half, 5.0f, c.half));
        baresrv::OpenRoom(*server, 0, true);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
        baresrv::Occupy(*server, 1, 0, kTeamBlue);
        const glm::vec3 buried(80.0f, 0.0f, 80.0f);
        client.state.position = buried;
        client.state.health = 40;
        testing::internal::CaptureStdout();
        Tick(holdTicks - 1);
        EXPECT_EQ(client.state.position, buried) << c.half;
        EXPECT_EQ(client.pushOut, PushOut::kStuck) << c.half;
        Tick();
        const std::string log = testing::internal::GetCapturedStdout();
        char line[200];
        std::snprintf(line, sizeof line, c.line, static_cast<double>(client.state.position.x),
                      static_cast<double>(client.state.position.y), static_cast<double>(client.state.position.z));
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_TRUE(StandsClear(server->maps[0].world, client.state.position, server->tuning.movement))
            << c.half << ": at (" << client.state.position.x << ", " << client.state.position.z << ")";
        EXPECT_EQ(client.spawnUnsent, 1) << c.half << ": the client hears of the new spot at once";
        // Moved out or back at his side's spot, he keeps his life as it was.
        EXPECT_EQ(client.state.health, 40) << c.half;
        Tick(64);
        EXPECT_NE(client.pushOut, PushOut::kStuck) << c.half;
    }
}

// The release is no shot, no power use and no death: a player who has fired and used his power
// before he was held, buried in a block 10 m wide (moved out beside it) or 20 m wide (no clear spot
// near: back at his side's spot), presses nothing; his rockets, flames, traced shots, sentries,
// shields, grenades and healing fields stay where they were, and he keeps his health, rounds,
// lives and the protection he had.
TEST_F(ServerTickTest, AReleasedPlayerFiresNothingAndKeepsWhatHeHad)
{
    const struct {
        uint8_t weapon;
        uint8_t power;
    } loadouts[] = {
        {kWeaponRpg, kPowerSentry},
        {kWeaponFlamer, kPowerShield},
        {kWeaponM4, kPowerGrenade},
        {kWeaponShotgun, kPowerHealthBomb},
    };
    const int holdTicks = static_cast<int>(64.0f * net::kHeldInsideSeconds);
    for (const float half : {5.0f, 10.0f}) {
        for (const auto& loadout : loadouts) {
            SetUp();
            server->maps[0].world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(half, 5.0f, half));
            baresrv::OpenRoom(*server, 0, true);
            net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, loadout.weapon, loadout.power);
            const uint8_t livesBefore = client.state.lives;
            client.state.position = glm::vec3(80.0f, 0.0f, 80.0f);
            client.state.health = 40;
            client.state.ammo = 1;
            client.state.shotsFired = 3;
            client.state.powerUses = 2;
            client.state.powerCooldown = 0;
            client.state.spawnProtectionTicks = 0;
            const std::string what = "half " + std::to_string(half) + ", weapon " + std::to_string(loadout.weapon) +
                                     ", power " + std::to_string(loadout.power);
            testing::internal::CaptureStdout();
            bool shooterListed = false;
            for (int i = 0; i < holdTicks; ++i) {
                Tick();
                shooterListed = shooterListed || !server->shooters.empty();
            }
            const std::string log = testing::internal::GetCapturedStdout();
            ASSERT_NE(log.find("[server] player 0 was held inside the level"), std::string::npos) << what << log;
            EXPECT_EQ(log.find("launched rocket"), std::string::npos) << what << log;
            EXPECT_FALSE(shooterListed) << what;
            EXPECT_EQ(server->roomProjectiles[0].items.size(), 0u) << what;
            EXPECT_EQ(server->roomFlames[0].size(), 0u) << what;
            EXPECT_EQ(server->roomSentries[0].items.size(), 0u) << what;
            EXPECT_EQ(server->roomShields[0].items.size(), 0u) << what;
            EXPECT_EQ(server->roomHealingFields[0].size(), 0u) << what;
            EXPECT_EQ(client.state.shotsFired, 3u) << what;
            EXPECT_EQ(client.state.powerUses, 2u) << what;
            EXPECT_EQ(client.state.health, 40) << what;
            EXPECT_EQ(client.state.ammo, 1) << what;
            EXPECT_EQ(client.state.weapon, loadout.weapon) << what;
            EXPECT_EQ(client.state.spawnProtectionTicks, 0) << what;
            EXPECT_EQ(client.state.lives, livesBefore) << what;
            EXPECT_EQ(client.state.respawnTicks, 0) << what;
            EXPECT_EQ(client.deaths, 0) << what;
            EXPECT_TRUE(StandsClear(server->maps[0].world, client.state.position, server->tuning.movement)) << what;
        }
    }
}

// The release keeps out of the room's live players: with one standing on the spot it would take,
// the released body stands beside him, not in him.
TEST_F(ServerTickTest, AReleasedPlayerStandsInNoLivePlayer)
{
    const int holdTicks = static_cast<int>(64.0f * net::kHeldInsideSeconds);
    glm::vec3 alone(0.0f);
    for (const bool someoneThere : {false, true}) {
        SetUp();
        server->maps[0].world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(5.0f, 5.0f, 5.0f));
        baresrv::OpenRoom(*server, 0, true);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
        net::ClientSlot& other = baresrv::Occupy(*server, 1, 0, kTeamBlue);
        if (someoneThere) {
            other.state.position = alone;
        }
        client.state.position = glm::vec3(80.0f, 0.0f, 80.0f);
        testing::internal::CaptureStdout();
        Tick(holdTicks);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(log.find("[server] player 0 was held inside the level; moved to ("), std::string::npos) << log;
        if (!someoneThere) {
            alone = client.state.position;
            continue;
        }
        EXPECT_LT(std::hypot(other.state.position.x - alone.x, other.state.position.z - alone.z), 0.01f)
            << "the other player stood still";
        EXPECT_FALSE(StandsInTakenSpot(client.state.position, {other.state.position}, server->tuning.movement))
            << "released to (" << client.state.position.x << ", " << client.state.position.z << ") beside one at ("
            << alone.x << ", " << alone.z << ")";
        EXPECT_TRUE(StandsClear(server->maps[0].world, client.state.position, server->tuning.movement));
        EXPECT_LT(std::hypot(client.state.position.x - 80.0f, client.state.position.z - 80.0f), 6.5f);
    }
}

// A player put inside the level by a move of the server's own, far from where he last stood clear
// and out of its sight behind a wall: that spot says nothing of his side, and he is moved out beside
// the block he is in, not sent back to his side's spot.
TEST_F(ServerTickTest, APlayerHeldFarFromWhereHeLastStoodIsMovedOutBesideIt)
{
    CollisionWorld& world = server->maps[0].world;
    world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(5.0f, 5.0f, 5.0f));
    world.AddBox(glm::vec3(60.5f, 5.0f, 80.0f), glm::vec3(0.5f, 5.0f, 40.0f));
    baresrv::OpenRoom(*server, 0, true);
    net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
    const glm::vec3 stood = client.state.position;
    Tick(4);
    ASSERT_LT(std::hypot(client.state.position.x - stood.x, client.state.position.z - stood.z), 0.01f);
    client.state.position = glm::vec3(80.0f, 0.0f, 80.0f);
    testing::internal::CaptureStdout();
    Tick(static_cast<int>(64.0f * net::kHeldInsideSeconds));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[server] player 0 was held inside the level; moved to ("), std::string::npos) << log;
    EXPECT_LT(std::hypot(client.state.position.x - 80.0f, client.state.position.z - 80.0f), 6.5f);
    EXPECT_TRUE(StandsClear(world, client.state.position, server->tuning.movement));
}

// The released player hears of his new spot in the tick of the release, not at the next snapshot:
// with snapshots once a second, a snapshot of the release tick carries him where he was put, moved
// out beside the block or back at his side's spot.
TEST_F(ServerTickTest, AReleasedPlayerIsSentHisNewSpotInTheTickOfTheRelease)
{
    ASSERT_TRUE(net::StartupSockets());
    const int holdTicks = static_cast<int>(64.0f * net::kHeldInsideSeconds);
    for (const float half : {5.0f, 10.0f}) {
        SetUp();
        server->tuning.network.snapshotRate = 1;
        ASSERT_EQ(server->tuning.loop.tickRate, 64);
        net::UdpSocket receiver;
        ASSERT_TRUE(server->socket.Open(0));
        ASSERT_TRUE(receiver.Open(0));
        server->maps[0].world.AddBox(glm::vec3(80.0f, 5.0f, 80.0f), glm::vec3(half, 5.0f, half));
        baresrv::OpenRoom(*server, 0, true);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed);
        client.address = net::LoopbackAddress(receiver.Port());
        auto update = [&] {
            server->now += 1.0 / 64.0;
            server->SimulateTick();
            server->RecordHistory();
            server->BuildSnapshot(server->now);
        };
        update();  // the spawn's own snapshot
        const glm::vec3 buried(80.0f, 0.0f, 80.0f);
        client.state.position = buried;
        testing::internal::CaptureStdout();
        for (int i = 0; i < holdTicks; ++i) {
            update();
        }
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(log.find("[server] player 0 was held inside the level"), std::string::npos) << log;
        ASSERT_NE(client.state.position, buried);
        const uint32_t releaseTick = server->tick;
        ASSERT_NE(releaseTick % 64u, 0u) << "the release tick must not be a snapshot tick of its own";

        // Datagrams of earlier ticks are passed over; one of the release tick must come.
        bool heard = false;
        std::array<uint32_t, 512> words{};
        for (int tries = 0; tries < 20000 && !heard; ++tries) {
            net::Address from;
            const int length = receiver.ReceiveFrom(from, words.data(), static_cast<int>(sizeof words));
            if (length == net::UdpSocket::kNothingWaiting) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            ASSERT_GT(length, 0);
            net::OpenedDatagram opened;
            net::SnapshotHeader header;
            if (!net::OpenClientDatagram(words.data(), length, opened) || opened.type != net::MessageType::Snapshot ||
                !net::ReadSnapshotHeader(opened.reader, header) || header.serverTick != releaseTick) {
                continue;
            }
            net::SnapshotBody body;
            ASSERT_EQ(header.baselineTick, net::kNoTick);
            ASSERT_TRUE(net::ReadSnapshotBody(opened.reader, nullptr, body));
            EXPECT_EQ(body.own.position, client.state.position) << half;
            heard = true;
        }
        EXPECT_TRUE(heard) << half << ": no snapshot of tick " << releaseTick;
    }
}

TEST_F(ServerTickTest, MovementOnTheGeneratedMapEqualsALocalReplay)
{
    ASSERT_TRUE(baresrv::UseGeneratedMap(*server, 0));
    ASSERT_FALSE(server->maps[0].geometry.spawns.empty());
    net::Room& room = baresrv::OpenRoom(*server, 0, true, 1);
    room.settings.speedPercent = 125;
    net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, kWeaponSmg);
    PlayerState local = client.state;
    const CollisionWorld& world = server->maps[0].world;
    for (uint32_t t = 1; t <= 400; ++t) {
        const InputCommand command = BusyCommand(t, 0, t < 200 ? kWeaponSmg : kWeaponShotgun);
        if (t % 50 >= 45) {
            // A few silent ticks now and then: the server repeats without movement.
            InputCommand idle = client.lastCommand;
            idle.forward = 0;
            idle.side = 0;
            idle.buttons = 0;
            Tick();
            MovePlayer(local, idle, kTickDt, server->tuning, world);
        } else {
            baresrv::Queue(client, command);
            Tick();
            MovePlayer(local, command, kTickDt, server->tuning, world);
        }
        ASSERT_EQ(testsim::HashPlayerState(client.state), PredictedHash(local, client.state)) << "tick " << t;
    }
    EXPECT_GT(client.state.shotsFired, 0u);
}

// Walks on MESA whose bodies graze the mesa's walls, turned off the axes, by a few hundredths of a
// millimetre: forward along the yaw, a jump on every tick where tick % 90 == 30.
struct MesaWalk {
    glm::vec3 start;
    uint16_t yaw;
    uint8_t weapon;
    uint8_t buttons;
};
const MesaWalk kMesaGrazingWalks[] = {
    {{33.750f, 1.880f, 24.750f}, 57625, kWeaponNone, kButtonCrouch | kButtonSprint},
    {{47.250f, 0.421f, 42.750f}, 57602, kWeaponNone, kButtonCrouch | kButtonSprint},
    {{-53.250f, 1.127f, 48.750f}, 58916, kWeaponLaser, 0},
    {{-32.250f, 2.865f, -27.750f}, 25085, kWeaponSniper, kButtonCrouch},
};

InputCommand MesaWalkCommand(const MesaWalk& walk, uint32_t tick)
{
    InputCommand command;
    command.tick = tick;
    command.yaw = walk.yaw;
    command.forward = 127;
    command.weapon = walk.weapon;
    command.buttons = static_cast<uint8_t>(walk.buttons | (tick % 90 == 30 ? kButtonJump : 0));
    return command;
}

// The MESA walks, commands queued into the slot as the intake queues them: each of them was once
// held for good or thrown a metre or more in one tick. No tick holds a body or moves it more than
// half a metre, and each walk gets on its way.
TEST(ServerTickWalks, WalksGrazingMesasWallsAreNeitherHeldNorThrown)
{
    for (const MesaWalk& walk : kMesaGrazingWalks) {
        auto server = baresrv::MakeBareServer(4);
        ASSERT_TRUE(baresrv::UseGeneratedMap(*server, 1));
        baresrv::OpenRoom(*server, 0, true, 0, 3, 1);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, walk.weapon);
        client.state.position = walk.start;
        const std::string from = "from (" + std::to_string(walk.start.x) + ", " + std::to_string(walk.start.z) + ")";
        for (int i = 0; i < 64 * 6; ++i) {
            const InputCommand command = MesaWalkCommand(walk, server->tick + 1);
            baresrv::Queue(client, command);
            const glm::vec3 before = client.state.position;
            server->now += 1.0 / 64.0;
            server->SimulateTick();
            const glm::vec3 moved = client.state.position - before;
            ASSERT_NE(client.pushOut, PushOut::kStuck) << from << ", tick " << command.tick;
            ASSERT_LT(std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z), 0.5f)
                << from << ", tick " << command.tick << " to (" << client.state.position.x << ", "
                << client.state.position.y << ", " << client.state.position.z << ")";
        }
        EXPECT_GT(std::hypot(client.state.position.x - walk.start.x, client.state.position.z - walk.start.z), 5.0f)
            << from;
    }
}

// A step may end a body grazing a face, a few hundredths of a millimetre in, as the MESA walks do
// now and then. Where a player last stood clear is the latest spot where a tick of his ended with
// his body clear of the level (known as this tick ends, or as the next begins from it), never a
// spot where a step left him grazing a face: a body held later is released in sight of it.
TEST(ServerTickWalks, WhereAPlayerLastStoodClearIsWhereATickEndedWithHimClear)
{
    int endedInside = 0;
    for (const MesaWalk& walk : kMesaGrazingWalks) {
        auto server = baresrv::MakeBareServer(4);
        ASSERT_TRUE(baresrv::UseGeneratedMap(*server, 1));
        baresrv::OpenRoom(*server, 0, true, 0, 3, 1);
        net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, walk.weapon);
        client.state.position = walk.start;
        const CollisionWorld& world = server->maps[1].world;
        const float radius = server->tuning.movement.bodyRadius;
        // The latest clear spot before this tick's end, and with it.
        std::optional<glm::vec3> clearBefore;
        std::optional<glm::vec3> clearNow;
        if (!BodyInsideLevel(world, client.state.position, radius, client.state.height)) {
            clearNow = client.state.position;
        }
        for (int i = 0; i < 64 * 6; ++i) {
            baresrv::Queue(client, MesaWalkCommand(walk, server->tick + 1));
            server->now += 1.0 / 64.0;
            server->SimulateTick();
            const PlayerState& state = client.state;
            clearBefore = clearNow;
            if (BodyInsideLevel(world, state.position, radius, state.height)) {
                ++endedInside;
            } else {
                clearNow = state.position;
            }
            if (client.hasClearSpot == 0) {
                ASSERT_FALSE(clearBefore.has_value()) << "tick " << server->tick << ": stood clear, none recorded";
                continue;
            }
            const glm::vec3& recorded = client.lastClearSpot;
            ASSERT_TRUE((clearNow && recorded == *clearNow) || (clearBefore && recorded == *clearBefore))
                << "from (" << walk.start.x << ", " << walk.start.z << "), tick " << server->tick << ": recorded ("
                << recorded.x << ", " << recorded.y << ", " << recorded.z << "), "
                << (recorded == state.position ? "where the step left the body inside the level"
                                               : "not the latest spot where it stood clear");
        }
    }
    EXPECT_GT(endedInside, 0) << "no tick ended grazing a face: the walks no longer meet what this test is about";
}

// Where a standing body at these feet is clear of the level (touching within rounding aside) and
// meets walkable ground when it is swept down by a step's height: asked of the level itself.
bool StandsOnTheLevel(const CollisionWorld& world, const glm::vec3& feet, const tune::MovementTuning& movement)
{
    const glm::vec3 inner(feet.x, feet.y + 0.0005f, feet.z);
    if (world.OverlapsBox(MakeBodyBox(inner, movement.bodyRadius - 0.0005f, movement.standingHeight - 0.001f))) {
        return false;
    }
    const SweepHit below = world.SweepShape(MakeBodyBox(feet, movement.bodyRadius, movement.standingHeight),
                                            glm::vec3(0.0f, -movement.stepHeight, 0.0f));
    return below.hit && below.normal.y >= std::cos(movement.maxWalkableSlope * 3.14159265f / 180.0f);
}

bool BodiesOverlap(const glm::vec3& a, const glm::vec3& b, const tune::MovementTuning& movement)
{
    const float width = 2.0f * movement.bodyRadius - 0.001f;
    return std::fabs(a.x - b.x) < width && std::fabs(a.z - b.z) < width &&
           std::fabs(a.y - b.y) < movement.standingHeight;
}

// True when one of eight two-second walks, with or without a jump, takes the body a metre away.
bool WalksAway(const glm::vec3& feet, const tune::Tuning& tuning, const CollisionWorld& world)
{
    for (int way = 0; way < 8; ++way) {
        for (const uint8_t buttons : {uint8_t{0}, uint8_t{kButtonJump}}) {
            PlayerState state = testsim::SpawnedPlayer(feet, 1, tuning);
            testsim::RunTicks(
                state, 128,
                [&](int i) { return testsim::Command(45.0f * static_cast<float>(way), 127, i < 8 ? buttons : 0, 1); },
                tuning, world);
            if (std::hypot(state.position.x - feet.x, state.position.z - feet.z) > 1.0f) {
                return true;
            }
        }
    }
    return false;
}

// The first live member of the room but `slot` whose body stands in the body at `feet`, or -1.
int LivePlayerStandingIn(const net::Server& server, int slot, const glm::vec3& feet)
{
    for (size_t other = 0; other < server.slots.size(); ++other) {
        const net::ClientSlot& client = server.slots[other];
        if (static_cast<int>(other) != slot && client.inUse && client.room == 0 && client.state.health > 0 &&
            client.state.respawnTicks == 0 && BodiesOverlap(feet, client.state.position, server.tuning.movement)) {
            return static_cast<int>(other);
        }
    }
    return -1;
}

// A straight line from the centre of a body standing at `point` to the centre of one standing at
// these feet meets nothing of the level.
bool InSight(const CollisionWorld& world, const glm::vec3& point, const glm::vec3& feet, float standingHeight)
{
    const glm::vec3 half(0.0f, 0.5f * standingHeight, 0.0f);
    return !world.SweepSphere(point + half, feet + half, 0.0f).hit;
}

// A body standing at one of the map's spawn points, within the spot search's 6 m, sees these feet.
bool InSightOfASpawnPoint(const net::ServerMap& map, const glm::vec3& feet, float standingHeight)
{
    return std::any_of(map.geometry.spawns.begin(), map.geometry.spawns.end(), [&](const SpawnPoint& point) {
        return std::hypot(point.position.x - feet.x, point.position.z - feet.z) <= 6.0f &&
               InSight(map.world, point.position, feet, standingHeight);
    });
}

// A bare server of `members` slots with a built-in map loaded and the combat rig; nothing when
// either does not load.
std::unique_ptr<net::Server> ServerOnBuiltInMap(int members, uint8_t mapIndex)
{
    std::unique_ptr<net::Server> server = baresrv::MakeBareServer(members);
    if (!baresrv::UseGeneratedMap(*server, mapIndex) ||
        !net::Server::LoadCombatRig(server->combatRig, server->tuning)) {
        return nullptr;
    }
    return server;
}

// How many play on each side of a room.
struct SideLayout {
    int red;
    int blue;
};

// The side of a slot in a room of `red` against `blue`: sides interleaved, as players join a room.
uint8_t SideOfSlot(int slot, int red, int blue)
{
    const bool isRed = slot < 2 * std::min(red, blue) ? slot % 2 == 0 : red > blue;
    return isRed ? kTeamRed : kTeamBlue;
}

// A side of up to 31 on either built-in map: every first spawn and every respawn stands clear of
// the level with the level under it, can walk away, and no two members of the room stand in each
// other; a respawn, after the match has moved everyone, stands where the first spawn stood when no
// live player stands there, and in no live player.
TEST(ServerTickSpawnSpots, EveryMemberOfACrowdedRoomSpawnsStandingOnTheLevel)
{
    const SideLayout layouts[] = {{1, 31}, {31, 1}, {16, 16}, {20, 12}};
    for (const uint8_t mapIndex : {uint8_t{0}, uint8_t{1}}) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(testing::Message() << "map " << int(mapIndex) << ", " << layout.red << " red against "
                                            << layout.blue << " blue");
            const int members = layout.red + layout.blue;
            const std::unique_ptr<net::Server> server = ServerOnBuiltInMap(members, mapIndex);
            ASSERT_TRUE(server);
            const CollisionWorld& world = server->maps[mapIndex].world;
            const tune::MovementTuning& movement = server->tuning.movement;
            baresrv::OpenRoom(*server, 0, true, 0, 3, mapIndex);
            std::vector<glm::vec3> firstSpots;
            for (int slot = 0; slot < members; ++slot) {
                baresrv::Occupy(*server, slot, 0, SideOfSlot(slot, layout.red, layout.blue));
                firstSpots.push_back(server->slots[static_cast<size_t>(slot)].state.position);
            }
            for (int slot = 0; slot < members; ++slot) {
                const glm::vec3& feet = firstSpots[static_cast<size_t>(slot)];
                SCOPED_TRACE(testing::Message() << "slot " << slot << " at (" << feet.x << ", " << feet.y << ", "
                                                << feet.z << ")");
                EXPECT_TRUE(StandsOnTheLevel(world, feet, movement));
                EXPECT_TRUE(WalksAway(feet, server->tuning, world));
                for (int other = 0; other < slot; ++other) {
                    EXPECT_FALSE(BodiesOverlap(feet, firstSpots[static_cast<size_t>(other)], movement))
                        << "slot " << other;
                }
            }

            // Everyone runs about for two seconds, then each dies and comes back in turn.
            for (uint32_t t = 1; t <= 128; ++t) {
                for (int slot = 0; slot < members; ++slot) {
                    baresrv::Queue(server->slots[static_cast<size_t>(slot)],
                                   BusyCommand(t, static_cast<uint32_t>(slot), 1));
                }
                server->now += 1.0 / 64.0;
                server->SimulateTick();
            }
            for (int slot = 0; slot < members; ++slot) {
                net::ClientSlot& client = server->slots[static_cast<size_t>(slot)];
                client.state.health = 0;
                client.state.respawnTicks = 1;
                client.state.lives = 2;
                const glm::vec3& first = firstSpots[static_cast<size_t>(slot)];
                const bool ownSpotFree = LivePlayerStandingIn(*server, slot, first) == -1;
                server->SpawnPlayer(slot);
                if (ownSpotFree) {
                    EXPECT_EQ(client.state.position, first) << "slot " << slot;
                }
                EXPECT_EQ(LivePlayerStandingIn(*server, slot, client.state.position), -1) << "slot " << slot;
            }
        }
    }
}

// Plays `rounds` rounds of the started match of a server whose slots are all in room 0: everyone
// runs about for half a second, then three in four die, and `comeBack` gets the round (from 1) and
// the dead, in slot order, to bring back as the tick does.
void PlayRoundsWhereThreeInFourDie(net::Server& server, int rounds,
                                   const std::function<void(int, const std::vector<int>&)>& comeBack)
{
    const int members = static_cast<int>(server.slots.size());
    for (int round = 1; round <= rounds; ++round) {
        for (uint32_t t = 1; t <= 32; ++t) {
            const uint32_t tick = static_cast<uint32_t>(round - 1) * 32 + t;
            for (int slot = 0; slot < members; ++slot) {
                baresrv::Queue(server.slots[static_cast<size_t>(slot)],
                               BusyCommand(tick, static_cast<uint32_t>(slot), 1));
            }
            server.now += 1.0 / 64.0;
            server.SimulateTick();
        }
        testing::internal::CaptureStdout();
        for (int k = 0; k < members * 3 / 4; ++k) {
            server.KillPlayer((round * 5 + 3 * k) % members, server.now, -1);
        }
        testing::internal::GetCapturedStdout();
        std::vector<int> dead;
        for (int slot = 0; slot < members; ++slot) {
            if (server.slots[static_cast<size_t>(slot)].state.respawnTicks != 0) {
                dead.push_back(slot);
            }
        }
        comeBack(round, dead);
    }
}

// A free-for-all room of 32 on either built-in map: every first spawn and every respawn during
// play stands clear of the level with the level under it, in sight of a spawn point and in no
// live player, also when many come into the match in the same tick.
TEST(ServerTickSpawnSpots, NobodyInAFreeForAllOf32SpawnsInAnother)
{
    constexpr int kMembers = 32;
    for (const uint8_t mapIndex : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(testing::Message() << "map " << int(mapIndex));
        const std::unique_ptr<net::Server> server = ServerOnBuiltInMap(kMembers, mapIndex);
        ASSERT_TRUE(server);
        const net::ServerMap& map = server->maps[mapIndex];
        const tune::MovementTuning& movement = server->tuning.movement;
        auto checkSpawn = [&](int slot) {
            const glm::vec3& feet = server->slots[static_cast<size_t>(slot)].state.position;
            SCOPED_TRACE(testing::Message() << "slot " << slot << " at (" << feet.x << ", " << feet.y << ", "
                                            << feet.z << ") on tick " << server->tick);
            EXPECT_TRUE(StandsOnTheLevel(map.world, feet, movement));
            EXPECT_TRUE(InSightOfASpawnPoint(map, feet, movement.standingHeight));
            EXPECT_EQ(LivePlayerStandingIn(*server, slot, feet), -1);
        };
        // The host starts the match: everyone spawns in the same tick.
        baresrv::OpenRoom(*server, 0, false, 1, 3, mapIndex).host = 0;
        for (int slot = 0; slot < kMembers; ++slot) {
            baresrv::Occupy(*server, slot, 0, static_cast<uint8_t>(slot % 2));
        }
        testing::internal::CaptureStdout();
        server->StartMatch(0);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(server->rooms[0].started);
        for (int slot = 0; slot < kMembers; ++slot) {
            checkSpawn(slot);
        }
        // Everyone runs about; now and then three in four die and come back in one tick, more
        // than the map has points.
        PlayRoundsWhereThreeInFourDie(*server, 6, [&](int, const std::vector<int>& dead) {
            for (const int slot : dead) {
                // As the tick brings them back: one after another, in slot order.
                server->slots[static_cast<size_t>(slot)].state.respawnTicks = 0;
                server->SpawnPlayer(slot);
                checkSpawn(slot);
            }
        });
    }
}

// A team room of 16 against 16 or 20 against 12 on either built-in map, lives unlimited: rounds
// of play where three in four die and come back in one tick, one after another, while some of the
// living stand on the spots of the dead. Nobody spawns inside a live player of either side (those
// back earlier in the tick among them); every spawn stands clear with the level under it, in sight
// of its side's point and within the search's 6 m of its first spot; a respawn stands where its
// first spawn stood whenever no live player stands there.
TEST(ServerTickSpawnSpots, NobodyInATeamRoomSpawnsInALivePlayer)
{
    const SideLayout layouts[] = {{16, 16}, {20, 12}};
    for (const uint8_t mapIndex : {uint8_t{0}, uint8_t{1}}) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(testing::Message() << "map " << int(mapIndex) << ", " << layout.red << " red against "
                                            << layout.blue << " blue");
            const int members = layout.red + layout.blue;
            const std::unique_ptr<net::Server> server = ServerOnBuiltInMap(members, mapIndex);
            ASSERT_TRUE(server);
            const net::ServerMap& map = server->maps[mapIndex];
            const tune::MovementTuning& movement = server->tuning.movement;
            baresrv::OpenRoom(*server, 0, false, 0, 100, mapIndex).host = 0;
            for (int slot = 0; slot < members; ++slot) {
                baresrv::Occupy(*server, slot, 0, SideOfSlot(slot, layout.red, layout.blue));
            }
            testing::internal::CaptureStdout();
            server->StartMatch(0);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(server->rooms[0].started);

            // Each member's point: the side's points in turn, by the member's order on the side.
            std::array<std::vector<const SpawnPoint*>, 2> sidePoints;
            CollectTeamSpawns(map.geometry, kTeamRed, sidePoints[0]);
            CollectTeamSpawns(map.geometry, kTeamBlue, sidePoints[1]);
            ASSERT_FALSE(sidePoints[0].empty() || sidePoints[1].empty());
            std::vector<glm::vec3> points;
            std::vector<glm::vec3> firstSpots;
            int orders[2] = {0, 0};
            for (int slot = 0; slot < members; ++slot) {
                const std::vector<const SpawnPoint*>& own = sidePoints[SideOfSlot(slot, layout.red, layout.blue)];
                int& order = orders[SideOfSlot(slot, layout.red, layout.blue)];
                points.push_back(own[static_cast<size_t>(order++) % own.size()]->position);
                firstSpots.push_back(server->slots[static_cast<size_t>(slot)].state.position);
            }
            auto checkSpawn = [&](int slot) {
                const glm::vec3& feet = server->slots[static_cast<size_t>(slot)].state.position;
                const glm::vec3& first = firstSpots[static_cast<size_t>(slot)];
                SCOPED_TRACE(testing::Message() << "slot " << slot << " at (" << feet.x << ", " << feet.y << ", "
                                                << feet.z << ") on tick " << server->tick);
                EXPECT_TRUE(StandsOnTheLevel(map.world, feet, movement));
                EXPECT_TRUE(InSight(map.world, points[static_cast<size_t>(slot)], feet, movement.standingHeight));
                EXPECT_LE(std::hypot(feet.x - first.x, feet.z - first.z), 6.0f);
                EXPECT_EQ(LivePlayerStandingIn(*server, slot, feet), -1);
            };
            for (int slot = 0; slot < members; ++slot) {
                checkSpawn(slot);
            }

            // Everyone runs about; now and then three in four die, half the living walk onto the
            // spots of the dead, and the dead come back in one tick.
            int searched = 0;
            PlayRoundsWhereThreeInFourDie(*server, 4, [&](int round, const std::vector<int>& dead) {
                std::vector<int> living;
                for (int slot = 0; slot < members; ++slot) {
                    if (!std::binary_search(dead.begin(), dead.end(), slot)) {
                        living.push_back(slot);
                    }
                }
                ASSERT_FALSE(dead.empty());
                for (size_t i = 0; i < living.size(); i += 2) {
                    server->slots[static_cast<size_t>(living[i])].state.position =
                        firstSpots[static_cast<size_t>(dead[(i * 5 + static_cast<size_t>(round)) % dead.size()])];
                }
                for (const int slot : dead) {
                    net::ClientSlot& client = server->slots[static_cast<size_t>(slot)];
                    const glm::vec3& firstSpot = firstSpots[static_cast<size_t>(slot)];
                    const bool ownSpotFree = LivePlayerStandingIn(*server, slot, firstSpot) == -1;
                    // As the tick brings them back: one after another, in slot order.
                    client.state.respawnTicks = 0;
                    server->SpawnPlayer(slot);
                    checkSpawn(slot);
                    if (ownSpotFree) {
                        EXPECT_EQ(client.state.position, firstSpot) << "slot " << slot;
                    } else {
                        ++searched;
                    }
                }
            });
            // The rounds did put live players on the spots of those coming back.
            EXPECT_GT(searched, 0);
        }
    }
}

// Where a body stands touching a wall of the map, and the way out of that wall.
struct WallTouch {
    glm::vec3 feet;
    glm::vec3 out;  // horizontal, unit
};

// From every `stride`-th standing point of the map's navigation graph, a body swept up to 4 m each of
// 8 ways until it meets a wall (a face within 30 degrees of upright, of any height): touching it on
// the ground and, where the wall goes on up, 1.2 m up it.
std::vector<WallTouch> WallTouches(const net::ServerMap& map, const tune::MovementTuning& movement, size_t stride)
{
    std::vector<WallTouch> touches;
    for (size_t n = 0; n < map.nav.nodes.size(); n += stride) {
        const net::NavNode& node = map.nav.nodes[n];
        for (int way = 0; way < 8; ++way) {
            const float angle = 0.7853982f * static_cast<float>(way) + 0.3f;
            glm::vec3 feet(node.x, node.y + 0.002f, node.z);
            if (BodyInsideLevel(map.world, feet, movement.bodyRadius, movement.standingHeight)) {
                continue;
            }
            const SweepHit hit = SweepBody(map.world, feet, glm::vec3(4.0f * std::sin(angle), 0.0f, 4.0f * std::cos(angle)),
                                           movement.bodyRadius, movement.standingHeight);
            const float flat = std::hypot(hit.normal.x, hit.normal.z);
            if (!hit.hit || std::fabs(hit.normal.y) > 0.5f || flat < 0.5f) {
                continue;
            }
            const glm::vec3 out(hit.normal.x / flat, 0.0f, hit.normal.z / flat);
            touches.push_back({feet, out});
            const glm::vec3 up(feet.x, feet.y + 1.2f, feet.z);
            glm::vec3 pressed = up;
            if (!BodyInsideLevel(map.world, up, movement.bodyRadius, movement.standingHeight) &&
                SweepBody(map.world, pressed, -0.05f * out, movement.bodyRadius, movement.standingHeight).hit) {
                touches.push_back({up, out});
            }
        }
    }
    return touches;
}

// Bodies touching the walls of either built-in map, set 0.40 to 0.60 m into them and pressing on.
// Every one the movement holds is released after 3 s where a body stands on the level, on the side
// of the wall it came from (its centre in sight of where it touched), without a shot, a power use
// or a death, with the health, rounds and protection it had.
TEST(ServerTickReleases, BodiesSetIntoTheWallsOfBothMapsAreReleasedOnTheirSideAsTheyWere)
{
    for (const uint8_t mapIndex : {uint8_t{0}, uint8_t{1}}) {
        std::unique_ptr<net::Server> server = ServerOnBuiltInMap(2, mapIndex);
        ASSERT_NE(server, nullptr);
        net::ServerMap& map = server->maps[mapIndex];
        const tune::MovementTuning& movement = server->tuning.movement;
        std::vector<glm::vec3> spawnPositions;
        for (const SpawnPoint& spawn : map.geometry.spawns) {
            spawnPositions.push_back(spawn.position);
        }
        map.nav.Build(map.world, server->tuning, spawnPositions);
        ASSERT_FALSE(map.nav.nodes.empty());
        const std::vector<WallTouch> touches = WallTouches(map, movement, mapIndex == 0 ? 23 : 13);
        ASSERT_GT(touches.size(), 100u);
        int held = 0;
        int released = 0;
        int pastTheWall = 0;
        int offTheLevel = 0;
        int changed = 0;
        int fired = 0;
        std::string firstFault;
        testing::internal::CaptureStdout();
        for (size_t i = 0; i < touches.size(); ++i) {
            const WallTouch& touch = touches[i];
            const float depth = 0.40f + 0.05f * static_cast<float>(i % 5);
            baresrv::OpenRoom(*server, 0, true, 0, 3, mapIndex);
            server->roomProjectiles[0].items.clear();
            server->roomSentries[0].items.clear();
            net::ClientSlot& client = baresrv::Occupy(*server, 0, 0, kTeamRed, kWeaponRpg, kPowerSentry);
            PlayerState& state = client.state;
            state.position = touch.feet;
            state.health = 37;
            state.ammo = 1;
            state.shotsFired = 3;
            state.powerUses = 1;
            state.spawnProtectionTicks = 0;
            const uint8_t lives = state.lives;
            const float yaw = std::atan2(touch.out.x, touch.out.z) * 57.29578f;
            auto press = [&] {
                InputCommand command = testsim::Command(yaw, 127, 0, kWeaponRpg, kPowerSentry);
                command.tick = server->tick + 1;
                baresrv::Queue(client, command);
                server->now += 1.0 / 64.0;
                server->SimulateTick();
            };
            press();
            const glm::vec3 into = touch.feet - depth * touch.out;
            state.position = into;
            state.velocity = -4.6f * touch.out;
            press();
            if (client.pushOut != PushOut::kStuck) {
                continue;
            }
            ++held;
            for (int t = 0; t < 200 && state.position == into; ++t) {
                press();
            }
            if (state.position == into) {
                continue;
            }
            ++released;
            const glm::vec3 at = state.position;
            std::string fault;
            if (!StandsOnTheLevel(map.world, at, movement)) {
                ++offTheLevel;
                fault = "off the level";
            }
            if (!InSight(map.world, touch.feet, at, movement.standingHeight)) {
                ++pastTheWall;
                fault = "past the wall";
            }
            if (state.health != 37 || state.ammo != 1 || state.spawnProtectionTicks != 0 || state.lives != lives ||
                state.respawnTicks != 0 || client.deaths != 0) {
                ++changed;
                fault = "health " + std::to_string(state.health) + ", rounds " + std::to_string(state.ammo);
            }
            if (state.shotsFired != 3 || state.powerUses != 1 || !server->roomProjectiles[0].items.empty() ||
                !server->roomSentries[0].items.empty()) {
                ++fired;
                fault = "fired";
            }
            if (!fault.empty() && firstFault.empty()) {
                firstFault = fault + ": touching (" + std::to_string(touch.feet.x) + ", " + std::to_string(touch.feet.y) +
                             ", " + std::to_string(touch.feet.z) + "), released to (" + std::to_string(at.x) + ", " +
                             std::to_string(at.y) + ", " + std::to_string(at.z) + ")";
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();
        const auto count = [&log](const std::string& text) {
            size_t found = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            return found;
        };
        const size_t toASpawnSpot = count("with no clear spot near");
        std::printf("[walls] %s: %zu bodies set into walls, %d held, %d released (%zu moved near, %zu to a spawn "
                    "spot): %d past the wall, %d off the level, %d with health, rounds or protection changed, %d "
                    "firing\n",
                    GetMapInfo(mapIndex).displayName, touches.size(), held, released,
                    count("was held inside the level; moved to"), toASpawnSpot, pastTheWall, offTheLevel, changed,
                    fired);
        EXPECT_GT(held, 50);
        EXPECT_EQ(toASpawnSpot, 0u) << "a body held up a wall comes down at its foot";
        EXPECT_EQ(released, held);
        EXPECT_EQ(pastTheWall, 0) << firstFault;
        EXPECT_EQ(offTheLevel, 0) << firstFault;
        EXPECT_EQ(changed, 0) << firstFault;
        EXPECT_EQ(fired, 0) << firstFault;
    }
}

// The same many-player match on a pool with threads and on one without: every state, ring entry
// and shooter list must agree bit for bit, tick after tick.
TEST(ServerTickThreaded, WorkerThreadsGiveTheSameTickAsTheServerThreadAlone)
{
    std::unique_ptr<net::Server> servers[2] = {baresrv::MakeBareServer(96, 4), baresrv::MakeBareServer(96, -1)};
    ASSERT_EQ(servers[0]->workers->ThreadCount(), 4);
    ASSERT_EQ(servers[1]->workers->ThreadCount(), 0);
    for (std::unique_ptr<net::Server>& server : servers) {
        ASSERT_TRUE(baresrv::UseGeneratedMap(*server, 0));
        ASSERT_TRUE(baresrv::UseGeneratedMap(*server, 1));
        ASSERT_TRUE(net::Server::LoadCombatRig(server->combatRig, server->tuning));
        for (int room = 0; room < 4; ++room) {
            baresrv::OpenRoom(*server, room, true, static_cast<uint8_t>(room % 2), 100, static_cast<uint8_t>(room % 2));
        }
        for (int slot = 0; slot < 96; ++slot) {
            baresrv::Occupy(*server, slot, slot % 4, static_cast<uint8_t>(slot % 2),
                            static_cast<uint8_t>(1 + slot % 9));
        }
    }
    for (uint32_t t = 1; t <= 96; ++t) {
        for (std::unique_ptr<net::Server>& server : servers) {
            for (int slot = 0; slot < 96; ++slot) {
                if ((slot + t) % 11 != 0) {  // some players are silent each tick
                    baresrv::Queue(server->slots[static_cast<size_t>(slot)],
                                   BusyCommand(t, static_cast<uint32_t>(slot), static_cast<uint8_t>(1 + slot % 9)));
                }
            }
            server->now += 1.0 / 64.0;
            server->SimulateTick();
        }
        ASSERT_EQ(servers[0]->shooters, servers[1]->shooters) << "tick " << t;
        for (size_t slot = 0; slot < 96; ++slot) {
            const net::ClientSlot& a = servers[0]->slots[slot];
            const net::ClientSlot& b = servers[1]->slots[slot];
            ASSERT_EQ(testsim::HashPlayerState(a.state), testsim::HashPlayerState(b.state))
                << "slot " << slot << " tick " << t;
            const net::PosedRingEntry& ra = a.posedRing[t % net::kPosedRingLength];
            const net::PosedRingEntry& rb = b.posedRing[t % net::kPosedRingLength];
            ASSERT_EQ(ra.tick, rb.tick);
            ASSERT_TRUE(SamePosedSet(ra.volumes, rb.volumes)) << "slot " << slot << " tick " << t;
        }
    }
    size_t posed = 0;
    for (const net::ClientSlot& client : servers[0]->slots) {
        posed += client.posedRing[96 % net::kPosedRingLength].volumes.count == net::kCombatVolumeCount ? 1 : 0;
    }
    EXPECT_GT(posed, 48u);
}

}  // namespace ticktest
