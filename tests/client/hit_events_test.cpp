// The hits the server reports: their sounds (the death sound when the own player dies), the flash on the body part hit and the spark at the
// point; zones that are not bodies flash nobody, healing shows nothing here, and flashes fade.
#include <gtest/gtest.h>

#include "client/shot_presentation.h"
#include "shot_scene.h"

namespace hiteventstest {

using Hits = shotscene::HeardShotScene;

// Each case sends a single hit through PresentHits and checks which sounds play, whether one spark
// appears and which flash lights. For example, "a kill by the own shot" has attacker 3, which
// equals ownId, and lethal set, so the kill sound plays and slot 9 flashes.
TEST_F(Hits, EachZoneSoundsSparksAndFlashesAsItShould)
{
    // With ownId 3, attacker 3 stands for the own shot and victim 3 for the own player; every
    // other id is somebody else.
    frame.ownId = 3;
    const struct {
        const char* what;
        int attacker;
        uint8_t victim;
        uint8_t zone;
        int amount;
        bool lethal;
        bool healing;
        bool hitSound;
        bool killSound;
        bool deathSound;
        bool spark;
        int flashedSlot;   // -1 nobody, -2 the own character
    } cases[] = {
        {"an arm of another player", 5, 9, 2, 20, false, false, true, false, false, true, 9},
        {"the own head", 5, 3, 0, 20, false, false, true, false, false, true, -2},
        {"the own death", 5, 3, 0, 60, true, false, true, false, true, true, -2},
        {"a kill by the own shot", 3, 9, 1, 40, true, false, true, true, false, true, 9},
        {"a kill by somebody else", 5, 9, 1, 40, true, false, true, false, false, true, 9},
        {"zone 6 is no body", 3, 9, 6, 20, false, false, true, false, false, true, -1},
        {"a thing breaking whose id is the own", 5, 3, 6, 20, true, false, true, false, false, true, -1},
        {"zone 7 is no body", 3, 9, 7, 20, false, false, true, false, false, true, -1},
        {"no damage, no hit sound", 5, 9, 1, 0, false, false, false, false, false, true, 9},
        {"zones past 7 are ignored", 3, 9, 8, 20, true, false, false, false, false, false, -1},
        {"healing the own player", 5, 3, 1, 15, false, true, false, false, false, false, -1},
        {"healing by the own player", 3, 9, 1, 15, false, true, false, false, false, false, -1},
        {"the own death by what a leaver left", net::kNoAttacker, 3, 0, 60, true, false, true, false, true, true, -2},
        {"another player hurt by nobody's fire", net::kNoAttacker, 9, 1, 3, false, false, true, false, false, true, 9},
    };
    for (const auto& c : cases) {
        // The ASSERTs below need the sounds of the previous case to have played out, or a leftover
        // sound would be counted against this case.
        audiotest::Render(audio, 0.3);  // the last case's sounds play out
        ASSERT_EQ(Playing(sounds.hit), 0);
        ASSERT_EQ(Playing(sounds.kill), 0);
        ASSERT_EQ(Playing(sounds.death), 0);
        // Effects and every flash are cleared so that each case sees only what its own hit
        // produced.
        effects.Clear();
        characters->ownHitFlash.Clear();
        for (HitFlash& flash : characters->hitFlashes) {
            flash.Clear();
        }
        net::HitEventMessage hit;
        hit.attacker = c.attacker;
        hit.victim = c.victim;
        hit.kind = c.zone;
        hit.amount = c.amount;
        hit.lethal = c.lethal;
        hit.healing = c.healing;
        hit.position = glm::vec3(2.0f, 1.0f, -4.0f);
        // In "the own death by what a leaver left", attacker kNoAttacker kills victim 3. That
        // gives the hit and death sounds and the own flash, but no kill sound, since no shot was
        // the own.
        PresentHits(frame, *characters, {hit});

        EXPECT_EQ(Playing(sounds.hit) > 0, c.hitSound) << c.what;
        EXPECT_EQ(Playing(sounds.kill) > 0, c.killSound) << c.what;
        EXPECT_EQ(Playing(sounds.death) > 0, c.deathSound) << c.what;
        // ASSERT rather than EXPECT, because particles[0] is read just below.
        ASSERT_EQ(effects.particles.size(), c.spark ? 1u : 0u) << c.what;
        if (c.spark) {
            EXPECT_EQ(effects.particles[0].position, hit.position) << c.what;
            EXPECT_EQ(effects.particles[0].colour, glm::vec3(1.0f, 0.32f, 0.24f)) << c.what;
            EXPECT_FLOAT_EQ(effects.particles[0].lifetime, 0.09f) << c.what;
        }
        EXPECT_EQ(characters->ownHitFlash.Any(), c.flashedSlot == -2) << c.what;
        // Every slot is checked, so a flash on the wrong slot fails too. The own character flashes
        // only through ownHitFlash, so for "the own head" slot 3 must stay dark.
        for (int slot = 0; slot < net::kMaxPlayers; ++slot) {
            EXPECT_EQ(characters->hitFlashes[static_cast<size_t>(slot)].Any(), slot == c.flashedSlot)
                << c.what << ", slot " << slot;
        }
    }
}

TEST_F(Hits, FlashesLastTheirLengthAndFadeWithTheFrames)
{
    net::HitEventMessage hit;
    hit.attacker = 5;
    hit.victim = 9;
    hit.kind = kRegionTorso;
    hit.amount = 10;
    PresentHits(frame, *characters, {hit});
    hit.victim = 0;  // the own id
    hit.kind = kRegionHead;
    PresentHits(frame, *characters, {hit});
    // Both flashes start at the same length, set by the region that was hit.
    EXPECT_FLOAT_EQ(characters->hitFlashes[9].timers[kRegionTorso], 0.22f);
    EXPECT_FLOAT_EQ(characters->ownHitFlash.timers[kRegionHead], 0.22f);

    // A 0.2 s decay leaves 0.02 s, so both are still lit; another 0.05 s takes them to -0.03 s,
    // and both have gone out.
    DecayHitFlashes(*characters, 0.2f);
    EXPECT_TRUE(characters->hitFlashes[9].Any());
    EXPECT_TRUE(characters->ownHitFlash.Any());
    DecayHitFlashes(*characters, 0.05f);
    EXPECT_FALSE(characters->hitFlashes[9].Any());
    EXPECT_FALSE(characters->ownHitFlash.Any());
}

}  // namespace hiteventstest
