// The other players' shots as seen and heard: the tracers of reported shots, the muzzles of flame
// and projectile shots, and the sounds their shown records give away.
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "client/shot_presentation.h"
#include "client/tracer_style.h"
#include "net/lobby_messages.h"
#include "net/world_messages.h"
#include "platform/clock.h"
#include "session_test_server.h"
#include "shot_scene.h"

namespace remoteshotstest {

using RemoteShots = shotscene::ShotScene;

// The shown shooter's tracers start at its placed muzzle, and the unshown shooter's at its
// reported origin. Each shot with tracers also gets one flash 0.06 m ahead of its start, +z for
// the shown one along its aim, -z for the other towards its end.
TEST_F(RemoteShots, ReportedShotsLeaveTheShownShootersMuzzleElseTheirOwnOrigin)
{
    RemoteCharacterView& shown = AddRemote(6, glm::vec3(0.0f, 0.0f, -10.0f));
    shown.weaponPlaced = true;
    shown.muzzle = glm::vec3(0.3f, 1.3f, -9.5f);
    shown.aim = glm::vec3(0.0f, 0.0f, 1.0f);

    ShotEventRecord fromShown;
    fromShown.shooter = 6;
    fromShown.weapon = kWeaponShotgun;
    fromShown.origin = glm::vec3(0.0f, 1.0f, -10.0f);
    fromShown.pelletCount = 3;
    fromShown.pelletEnds = {glm::vec3(1.0f, 1.0f, 5.0f), glm::vec3(0.0f, 1.0f, 5.0f), glm::vec3(-1.0f, 1.0f, 5.0f)};
    // The copy keeps three pellet ends, but a pellet count of 1 means only the first is drawn.
    ShotEventRecord fromElsewhere = fromShown;
    fromElsewhere.shooter = 40;  // not shown
    fromElsewhere.weapon = kWeaponM4;
    fromElsewhere.origin = glm::vec3(5.0f, 1.0f, 0.0f);
    fromElsewhere.pelletCount = 1;
    fromElsewhere.pelletEnds[0] = glm::vec3(5.0f, 1.0f, -10.0f);
    // The laser copy adds no tracer and no flash, which the counts of four tracers and two
    // particles confirm.
    ShotEventRecord laser = fromShown;
    laser.weapon = kWeaponLaser;

    PresentShotEvents(frame, *characters, {fromShown, fromElsewhere, laser});
    ASSERT_EQ(effects.tracers.size(), 4u) << "three pellets and one, the laser's none";
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(effects.tracers[k].from, shown.muzzle);
        EXPECT_EQ(effects.tracers[k].to, fromShown.pelletEnds[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(effects.tracers[3].from, fromElsewhere.origin);
    ASSERT_EQ(effects.particles.size(), 2u) << "one muzzle flash per shot";
    EXPECT_NEAR(glm::length(effects.particles[0].position - (shown.muzzle + glm::vec3(0.0f, 0.0f, 0.06f))), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(effects.particles[1].position - (fromElsewhere.origin + glm::vec3(0.0f, 0.0f, -0.06f))), 0.0f,
                1e-5f);
}

// A shot the server reports is taken by the session from its socket and shown as the frame loop
// shows it. Whatever points it names, each tracer runs no further than the row's range from where it
// is drawn from, so it lives no longer than that range takes at the tracer's speed; the longest
// such life is the longest-ranged traced row's. A point within reach is drawn where it was reported.
TEST_F(RemoteShots, AReportedShotsTracersRunNoFurtherThanItsRowReaches)
{
    // Connects as slot 3 and puts the session in a match before shot events are sent to it.
    sessiontest::StandInServer server;
    sessiontest::ConnectAs(server, *game, 3, 1.0);
    net::LobbyStateMessage match;
    match.place = net::LobbyPlace::Match;
    match.roomId = 1;
    match.ownSlot = 3;
    server.SendTo(*game, match);
    // The session's clock: each poll a hundredth of a second on, so that a message is waited for
    // while the server is heard often enough to keep the connection.
    double now = 1.0;
    const auto poll = [&] {
        now += 0.01;
        game->PollNetwork(now, nullptr);
    };
    // Polling is bounded at 5000 polls, 50 s of session clock, so a missing lobby state fails the
    // assertion instead of hanging.
    for (int polls = 0; polls < 5000 && !(game->hasLobbyView && game->lobby.place == net::LobbyPlace::Match); ++polls) {
        poll();
    }
    ASSERT_EQ(game->lobby.place, net::LobbyPlace::Match);

    RemoteCharacterView& shown = AddRemote(6, glm::vec3(0.0f, 0.0f, -10.0f));
    shown.weaponPlaced = true;
    shown.muzzle = glm::vec3(0.3f, 1.3f, -9.5f);
    const glm::vec3 muzzle = shown.muzzle;
    // The origin lies near the scene, and the direction is a unit vector along which the reported
    // ends are laid.
    const glm::vec3 level(2.0f, 1.0f, 3.0f);
    const glm::vec3 away = glm::normalize(glm::vec3(1.0f, 0.2f, -3.0f));
    const struct {
        const char* what;
        uint8_t shooter;  // 6 is shown at `muzzle`; 40 is not, so its own origin is drawn from
        glm::vec3 origin;
        float reported;  // how far along `away` the pellets' ends lie from the origin, metres
    } cases[] = {
        {"ends a billion metres off", 40, level, 1e9f},
        {"ends a billion metres off, from a shown shooter", 6, level, 1e9f},
        {"ends at the largest float's tenth", 40, level, 3e37f},
        {"an origin a billion metres off, ends beside it", 40, level + away * 1e9f, 2e3f},
        {"an origin a million metres off", 40, level + away * 1e6f, 1e7f},
        {"ends just beyond the row's reach", 40, level, -1.0f},
        {"ends within reach", 40, level, 50.0f},
    };
    // Tracks the traced row whose tracer lives longest, which the final part relies on.
    float longestLife = 0.0f;
    const tune::WeaponTuning* longest = nullptr;
    for (uint8_t row = 1; row < tune::Tuning::kWeaponCount; ++row) {
        const tune::WeaponTuning& weapon = tuning.Weapon(row);
        // Beam and untraced rows draw their shots otherwise, so their tracers are not checked
        // here.
        if (weapon.notTraced != 0 || weapon.beam != 0) continue;
        const TracerStyle style = TracerStyleOf(tuning, row);
        ASSERT_GT(style.speed, 0.0f) << "travelling tracers by default";
        // A tracer's head covers the range and then its tail at the style's speed, so this is the
        // longest it can last.
        const float life = (weapon.range + style.tail) / style.speed;
        if (life > longestLife) {
            longestLife = life;
            longest = &weapon;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(weapon.displayName) + ": " + c.what);
            // A negative reported distance stands for half a metre beyond this row's range.
            const float reported = c.reported < 0.0f ? weapon.range + 0.5f : c.reported;
            net::ShotEventMessage shot;
            shot.shooter = c.shooter;
            shot.shot.weapon = row;
            shot.shot.origin = c.origin;
            // Every pellet's end lies at the same point. A row with no pellets still sends one
            // end.
            shot.shot.pelletEnds.assign(static_cast<size_t>(std::max(1, weapon.pellets)), c.origin + away * reported);
            server.SendTo(*game, shot);
            std::vector<ShotEventRecord> taken;
            for (int polls = 0; polls < 5000 && taken.empty(); ++polls) {
                poll();
                taken = game->TakeShotEvents();
            }
            ASSERT_EQ(taken.size(), 1u);
            effects.Clear();
            PresentShotEvents(frame, *characters, taken);
            // Tracers can be fewer than ends; their count is compared only when the start lies
            // near the scene.
            ASSERT_LE(effects.tracers.size(), shot.shot.pelletEnds.size());
            const glm::vec3 from = c.shooter == 6 ? muzzle : c.origin;
            for (const Effects::Tracer& tracer : effects.tracers) {
                EXPECT_EQ(tracer.from, from);
                // Each tracer is clamped to the row's range, with 0.1% slack for rounding.
                EXPECT_LE(glm::length(tracer.to - tracer.from), weapon.range * 1.001f);
                EXPECT_LE(tracer.lifetime, life * 1.001f) << "a tracer " << glm::length(tracer.to - tracer.from)
                                                          << " m long";
                if (c.reported > 0.0f && c.reported < weapon.range) {
                    EXPECT_EQ(tracer.to, shot.shot.pelletEnds[0]) << "drawn to the point reported";
                } else if (glm::length(from) < 1e4f) {
                    EXPECT_NEAR(glm::dot(glm::normalize(tracer.to - from), away), 1.0f, 1e-5f)
                        << "towards the point reported";
                    EXPECT_NEAR(glm::length(tracer.to - from), weapon.range, weapon.range * 1e-3f)
                        << "as far as it reaches";
                }
            }
            if (glm::length(from) < 1e4f) {
                EXPECT_EQ(effects.tracers.size(), shot.shot.pelletEnds.size()) << "a tracer for each pellet";
            }
        }
    }
    ASSERT_NE(longest, nullptr);
    // Of the traced rows, the sniper's long range gives the longest life, about 3.66 s.
    EXPECT_STREQ(longest->displayName, "SNIPER");
    EXPECT_NEAR(longestLife, 3.66f, 0.01f);

    // Every tracer of a hostile server's shots is gone once the longest life has passed.
    effects.Clear();
    // Even shots come from the shown shooter and odd ones from slot 40. The last four start 1e9 m
    // off, and every end lies a further billion metres out.
    for (int k = 0; k < 8; ++k) {
        net::ShotEventMessage shot;
        shot.shooter = k % 2 == 0 ? 6 : 40;
        shot.shot.weapon = kWeaponSniper;
        shot.shot.origin = level + away * (k < 4 ? 0.0f : 1e9f);
        shot.shot.pelletEnds.assign(1, level + away * 1e9f * static_cast<float>(k + 1));
        server.SendTo(*game, shot);
    }
    std::vector<ShotEventRecord> taken;
    // The eight events may arrive across several polls, so they are gathered until all are taken.
    for (int polls = 0; polls < 5000 && taken.size() < 8; ++polls) {
        poll();
        for (ShotEventRecord& record : game->TakeShotEvents()) taken.push_back(record);
    }
    ASSERT_EQ(taken.size(), 8u);
    PresentShotEvents(frame, *characters, taken);
    EXPECT_FALSE(effects.tracers.empty());
    // Steps the effects a frame at a time until just past the longest life; every tracer must have
    // expired by then.
    for (float aged = 0.0f; aged < longestLife * 1.001f; aged += frame.dt) effects.Update(frame.dt);
    EXPECT_TRUE(effects.tracers.empty()) << effects.tracers.size() << " tracers still flying, the longest to live "
                                         << (effects.tracers.empty() ? 0.0f : effects.tracers[0].lifetime) << " s";
}

// A flame burst puts four particles 0.08 m ahead of the muzzle along its aim, and a rocket one
// flash 0.06 m ahead. A rifle shows nothing here because its shots appear through reported events.
TEST_F(RemoteShots, FlameAndProjectileShotsShowAtTheMuzzleAfterTheFirstSight)
{
    const struct {
        const char* what;
        uint8_t row;
        size_t particles;
        float ahead;
    } cases[] = {
        {"a flame burst", kWeaponFlamer, 4, 0.08f},
        {"a rocket's flash", kWeaponRpg, 1, 0.06f},
        {"a rifle shot shows through its event", kWeaponM4, 0, 0.0f},
    };
    for (const auto& c : cases) {
        characters->remotes.clear();
        game->remotePlayers.clear();
        RemoteCharacterView& view = AddRemote(12, glm::vec3(0.0f, 0.0f, -10.0f));
        view.weaponPlaced = true;
        view.muzzle = glm::vec3(0.3f, 1.3f, -9.5f);
        view.aim = glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 muzzle = view.muzzle;
        game->remotePlayers.back().weapon = c.row;
        // A counter seen for the first time is only recorded, so 200 draws nothing; 201 then adds
        // one shot.
        game->remotePlayers.back().shotCount = 200;
        ShotPresentation shots;
        effects.Clear();

        PresentRemotePlayers(shots, frame, *characters);
        EXPECT_TRUE(effects.particles.empty()) << c.what << ": the first sight only records";
        game->remotePlayers.back().shotCount = 201;
        PresentRemotePlayers(shots, frame, *characters);
        ASSERT_EQ(effects.particles.size(), c.particles) << c.what;
        for (const Effects::Particle& particle : effects.particles) {
            EXPECT_NEAR(glm::length(particle.position - (muzzle + glm::vec3(0.0f, 0.0f, c.ahead))), 0.0f, 1e-5f) << c.what;
        }
        // The counter is unchanged, so no particle is added.
        PresentRemotePlayers(shots, frame, *characters);
        EXPECT_EQ(effects.particles.size(), c.particles) << c.what << ": nothing new without a new shot";
    }
}

using RemoteSounds = shotscene::HeardShotScene;

// A firing continuous row loops its fire sound under the key slot + 1 while snapshots keep
// arriving. The cases show 0.1 s old counts as fresh and 0.7 s as stopped.
TEST_F(RemoteSounds, ContinuousFireLoopsUnderTheSlotPlusOneWhileSnapshotsAreFresh)
{
    const struct {
        const char* what;
        uint32_t slot;
        bool firing;
        double snapshotAge;
        bool looping;
    } cases[] = {
        {"firing", 7, true, 0.1, true},
        {"slot 255 has a key of its own", 255, true, 0.1, true},
        {"not firing", 7, false, 0.1, false},
        {"snapshots stopped", 7, true, 0.7, false},
    };
    for (const auto& c : cases) {
        audio.SetListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        audio.PruneEmitters();
        characters->remotes.clear();
        game->remotePlayers.clear();
        AddRemote(c.slot, glm::vec3(0.0f, 0.0f, -10.0f));
        game->remotePlayers.back().weapon = kWeaponLaser;
        game->remotePlayers.back().firing = c.firing;
        // Backdates the newest snapshot by the case's age.
        game->newestSnapshotArrival = SecondsSinceStart() - c.snapshotAge;
        ShotPresentation shots;
        PresentRemotePlayers(shots, frame, *characters);
        EXPECT_EQ(audio.EmitterCount(), c.looping ? 1 : 0) << c.what;
        if (c.looping) {
            // The key is computed in 64 bits, so slot 255 gives 256 rather than wrapping to 0.
            EXPECT_EQ(audio.EmitterSound(uint64_t{c.slot} + 1), sounds.weaponFire[kWeaponLaser]) << c.what;
            EXPECT_EQ(audio.EmitterSound(0), -1) << c.what << ": key 0 is the own hum's";
        }
    }
}

// Unlike the own shots, a remote player plays one fire sound per new shot, so counter 5 to 7 plays
// two. A two-metre step plays one footstep. A reload, a throw and a power starting each play their
// sound once.
TEST_F(RemoteSounds, ShotsFootstepsAndEdgesPlayOnceAndForgottenSlotsStartAfresh)
{
    AddRemote(9, glm::vec3(0.0f, 0.0f, -10.0f));
    RemotePlayerView& player = game->remotePlayers.back();
    player.shotCount = 5;
    ShotPresentation shots;
    PresentRemotePlayers(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponFire[kWeaponM4]), 0) << "the first sight only records";

    player.shotCount = 7;
    player.position.x += 2.0f;  // one stride walked
    // Each flag rising from false plays its own sound: reload, woosh and invisibility.
    player.reloading = true;
    player.throwing = true;
    player.powerActive = true;
    PresentRemotePlayers(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponFire[kWeaponM4]), 2);
    int footsteps = 0;
    for (int32_t footstep : sounds.footsteps) {
        footsteps += Playing(footstep);
    }
    EXPECT_EQ(footsteps, 1);
    EXPECT_EQ(Playing(sounds.weaponSecond[kWeaponM4]), 1);
    EXPECT_EQ(Playing(sounds.woosh), 1);
    EXPECT_EQ(Playing(sounds.invisibility), 1);

    // Gone for a frame, then back with a different counter: seen anew, so silent.
    const std::vector<RemotePlayerView> kept = game->remotePlayers;
    game->remotePlayers.clear();
    // A frame without the player clears its slot's tracker.
    PresentRemotePlayers(shots, frame, *characters);
    EXPECT_FALSE(shots.trackers[9].seen);
    game->remotePlayers = kept;
    // The returning player's counter of 3 is below the old 7, but it is seen afresh and only
    // recorded.
    game->remotePlayers.back().shotCount = 3;
    // Stops the earlier frame's sounds so only this frame's playback is counted.
    audio.StopAll();
    PresentRemotePlayers(shots, frame, *characters);
    EXPECT_EQ(Playing(sounds.weaponFire[kWeaponM4]), 0);
}

}  // namespace remoteshotstest
