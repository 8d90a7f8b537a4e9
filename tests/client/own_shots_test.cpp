// The own shots shown the frame they are predicted: at most four a frame, none again later, a
// counter that goes back resynchronises, and each pellet stops where the server's trace would.
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "client/shot_presentation.h"
#include "shot_scene.h"

namespace ownshotstest {

using OwnShots = shotscene::ShotScene;

// Each case runs three frames on one presentation. The first frame's counter jump above four shows
// only four shots, yet the counter is taken whole, so the surplus shots are never shown. For
// example, the shotgun row's counters 6, 6, 7 give 4×9 = 36 tracers and 4 flashes, then none, then
// 9 and 1. The flamer's 6 shots give 4×4 = 16 particles.
TEST_F(OwnShots, AtMostFourShotsAFrameAreShownAndTheRestNever)
{
    const struct {
        const char* what;
        uint8_t row;
        uint32_t counters[3];     // the predicted counter in three frames
        size_t tracers[3];        // new tracers each frame
        size_t particles[3];      // new muzzle flashes or flame particles each frame
    } cases[] = {
        {"six rifle shots, then none, then one", kWeaponM4, {6, 6, 7}, {4, 0, 1}, {4, 0, 1}},
        {"six shotgun shots of nine pellets", kWeaponShotgun, {6, 6, 7}, {36, 0, 9}, {4, 0, 1}},
        {"laser shots trace but flash nothing", kWeaponLaser, {2, 9, 9}, {2, 4, 0}, {0, 0, 0}},
        {"rockets flash but are not traced", kWeaponRpg, {1, 6, 6}, {0, 0, 0}, {1, 4, 0}},
        {"flames burst four particles a shot", kWeaponFlamer, {6, 7, 7}, {0, 0, 0}, {16, 4, 0}},
    };
    for (const auto& c : cases) {
        // A fresh presentation per case starts its last counter at 0, so the first frame's counter
        // is the whole jump.
        ShotPresentation shots;
        // The fixture's effects persist across cases, so they are emptied here and measured below
        // as per-frame differences.
        effects.Clear();
        frame.display.weapon = c.row;
        for (int f = 0; f < 3; ++f) {
            const size_t tracersBefore = effects.tracers.size();
            const size_t particlesBefore = effects.particles.size();
            frame.display.shotsFired = c.counters[f];
            PresentOwnShots(shots, frame, *characters);
            EXPECT_EQ(effects.tracers.size() - tracersBefore, c.tracers[f]) << c.what << ", frame " << f;
            EXPECT_EQ(effects.particles.size() - particlesBefore, c.particles[f]) << c.what << ", frame " << f;
            // The counter is taken as predicted even when fewer shots were drawn, which is what
            // keeps the rest from appearing later.
            EXPECT_EQ(shots.lastOwnShot, c.counters[f]) << c.what;
        }
    }
}

TEST_F(OwnShots, ACounterThatGoesBackShowsNothingAndResynchronises)
{
    ShotPresentation shots;
    frame.display.shotsFired = 10;
    // Brings the last counter to 10; the clear then drops that frame's effects so only the later
    // frames are checked.
    PresentOwnShots(shots, frame, *characters);
    effects.Clear();

    frame.display.shotsFired = 8;  // a reconciliation replayed fewer shots
    // A counter below the last one draws nothing but is adopted, so counting restarts from 8.
    PresentOwnShots(shots, frame, *characters);
    EXPECT_TRUE(effects.tracers.empty());
    EXPECT_TRUE(effects.particles.empty());
    EXPECT_EQ(shots.lastOwnShot, 8u);

    frame.display.shotsFired = 9;
    // One above the resynchronised 8, so exactly one new shot is drawn.
    PresentOwnShots(shots, frame, *characters);
    EXPECT_EQ(effects.tracers.size(), 1u);
}

TEST_F(OwnShots, NothingIsShownOutsideAMatch)
{
    ShotPresentation shots;
    // With the match not playing, neither effects are drawn nor is the counter taken.
    frame.playing = false;
    frame.display.shotsFired = 3;
    PresentOwnShots(shots, frame, *characters);
    EXPECT_TRUE(effects.tracers.empty());
    EXPECT_EQ(shots.lastOwnShot, 0u);
}

// The shot runs down -z from the eye, and the tracer must end where the nearest stopping object is
// met. With the own team 1, a body flagged blue counts as a teammate and is passed. With
// kTeamNone, every body stops the shot. A shield owned by slot 0 is passed as the own one unless
// its owner left. A sentry at 8 m stops the shot at 7.54 m and a shield at 5 m at 4.18 m.
TEST_F(OwnShots, EachTracerEndsAtTheNearestWallBodySentryOrShieldThatStopsIt)
{
    // Everything stands on the line of sight down -z; the tracer runs from the muzzle to where the
    // pellet from the eye stops.
    const struct {
        const char* what;
        uint8_t ownTeam;
        float wall;          // 0: none
        float body;          // 0: none
        bool bodyTeamBlue;
        float sentry;        // 0: none
        float shield;        // 0: none
        int shieldOwner;
        uint8_t shieldTeam;
        bool shieldOwnerLeft;
        float reach;         // expected, from the eye
        // Bodies get 0.4 because their stopping surface is only known roughly; flat obstacles get
        // 0.01.
        float tolerance;
    } cases[] = {
        {"nothing: the row's range", kTeamNone, 0, 0, false, 0, 0, 0, 0, false, 400.0f, 0.01f},
        {"a wall", kTeamNone, 30, 0, false, 0, 0, 0, 0, false, 30.0f, 0.01f},
        {"a body before the wall", kTeamNone, 30, 12, false, 0, 0, 0, 0, false, 11.8f, 0.4f},
        {"a teammate's body is passed", 1, 30, 12, true, 0, 0, 0, 0, false, 30.0f, 0.01f},
        {"an enemy's body stops it", 1, 30, 12, false, 0, 0, 0, 0, false, 11.8f, 0.4f},
        {"a sentry's box", kTeamNone, 30, 0, false, 8, 0, 0, 0, false, 7.54f, 0.01f},
        {"a free-for-all enemy's shield", kTeamNone, 30, 0, false, 0, 5, 3, kTeamNone, false, 4.18f, 0.01f},
        {"the own shield is passed", kTeamNone, 30, 0, false, 0, 5, 0, kTeamNone, false, 30.0f, 0.01f},
        {"a teammate's shield is passed", 0, 30, 0, false, 0, 5, 3, 0, false, 30.0f, 0.01f},
        {"the shield of the slot's leaver stops it", kTeamNone, 30, 0, false, 0, 5, 0, kTeamNone, true, 4.18f, 0.01f},
    };
    for (const auto& c : cases) {
        // Every case rebuilds the scene from empty so an obstacle of the previous case cannot stop
        // this case's pellet.
        world.Clear();
        game->remotePlayers.clear();
        game->sentries.clear();
        game->shields.clear();
        characters->remotes.clear();
        effects.Clear();
        if (c.wall > 0.0f) {
            AddWall(c.wall);
        }
        if (c.body > 0.0f) {
            // Slot 4 stands on the line of sight at the body's distance.
            AddRemote(4, glm::vec3(0.0f, 0.0f, -c.body));
            game->remotePlayers.back().teamBlue = c.bodyTeamBlue;
        }
        if (c.sentry > 0.0f) {
            net::SentryStateEntry sentry;
            sentry.id = 7;
            sentry.owner = 3;
            sentry.position = glm::vec3(0.0f, 0.5f, -c.sentry);  // planted on a ledge, its box at eye height
            sentry.hitPoints = 75;
            game->sentries.push_back(sentry);
        }
        if (c.shield > 0.0f) {
            net::ShieldStateEntry shield;
            shield.id = 9;
            shield.owner = c.shieldOwner;
            shield.team = c.shieldTeam;
            shield.ownerLeft = c.shieldOwnerLeft;
            shield.position = glm::vec3(0.0f, 0.0f, -c.shield);
            shield.hitPoints = 150;
            game->shields.push_back(shield);
        }
        // Compared with the body's blue flag and the shield's team to decide who is a teammate.
        frame.display.team = c.ownTeam;
        ShotPresentation shots;
        frame.display.shotsFired = 1;
        PresentOwnShots(shots, frame, *characters);
        ASSERT_EQ(effects.tracers.size(), 1u) << c.what;
        // Measured from the eye, not the tracer's start, because the stop point comes from the
        // eye's trace while the tracer is drawn from the muzzle.
        const float reach = glm::length(effects.tracers[0].to - frame.camera.eye);
        EXPECT_NEAR(reach, c.reach, c.tolerance) << c.what;
    }
}

using OwnShotSounds = shotscene::HeardShotScene;

TEST_F(OwnShotSounds, OneFireSoundAFrameOfShotsAndAReloadSoundWhenAReloadStarts)
{
    ShotPresentation shots;
    frame.display.position = glm::vec3(0.0f, 0.0f, -5.0f);
    frame.display.shotsFired = 3;
    PresentOwnShots(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponFire[kWeaponM4]), 1) << "one sound for the frame's three shots";
    EXPECT_EQ(Playing(sounds.weaponSecond[kWeaponM4]), 0);

    // Both frames keep the counter at 3, so no new shots play. The 100 then 99 reload ticks show
    // that a reload already under way does not replay its sound.
    frame.display.reloadTicks = 100;
    PresentOwnShots(shots, frame, *characters);
    frame.display.reloadTicks = 99;
    PresentOwnShots(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponSecond[kWeaponM4]), 1) << "once, as the reload starts";

    // A continuous row loops its own hum elsewhere: its shots play nothing here.
    frame.display.reloadTicks = 0;
    // Two new shots of a continuous row, counted from 3 to 5.
    frame.display.weapon = kWeaponLaser;
    frame.display.shotsFired = 5;
    PresentOwnShots(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponFire[kWeaponLaser]), 0);
}

}  // namespace ownshotstest
