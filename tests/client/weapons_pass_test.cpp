// What characters hold and wear: the hand matrices, the preview's accessories and the weapons
// pass's rules (a grenade in place of the weapon, invisible characters between pulses showing
// nothing, accessories that cannot be drawn left out).
#include <algorithm>
#include <memory>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "character_scene.h"
#include "client/light_flicker.h"
#include "client/weapons_pass.h"
#include "client/world_effects.h"
#include "game/grenade_pose.h"

namespace weaponspasstest {

using clienttest::CharacterScene;

// Compares each of the four columns by the length of their difference, so a failure names the
// column that is off by more than 1e-5.
void ExpectNear(const glm::mat4& a, const glm::mat4& b, const char* what)
{
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(glm::length(a[c] - b[c]), 0.0f, 1e-5f) << what << " column " << c;
    }
}

// Draws are matched by the model's address, so only draws of that very model object are counted.
int CountModel(const std::vector<StaticDraw>& draws, const render::StaticModel& model)
{
    int n = 0;
    for (const StaticDraw& draw : draws) {
        n += draw.model == &model ? 1 : 0;
    }
    return n;
}

TEST(WeaponsPass, AGripScaleOfExactlyOneLeavesTheHandUnscaledAndTheOffsetApplied)
{
    const tune::Tuning tuning;
    WorldModels models;
    // The M4's grip matrix is built from its tuning and stored where HeldWeaponMatrix reads it.
    models.weapons[kWeaponM4].grip = WeaponGripMatrix(tuning.Weapon(kWeaponM4));
    // The model matrix moves to (4, 0, 2), and the hand turns a quarter turn about z, which
    // carries the bone's y axis onto -x.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 0.0f, 2.0f));
    const glm::mat4 hand = glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f));

    const glm::mat4 held = HeldWeaponMatrix(model, hand, kWeaponM4, models);
    // The held weapon is model times hand times grip, in that order.
    ExpectNear(held, model * hand * models.weapons[kWeaponM4].grip, "weapon");
    // The table's grip offset lies along the hand bone's y axis, which the hand turns onto -x.
    EXPECT_NEAR(held[3].x, 4.0f - tuning.Weapon(kWeaponM4).gripOffset[1], 1e-5f);

    tune::GrenadeTuning grenade = tuning.grenade;
    // The default grip scale must be exactly 1, where the grenade's hand matrix is just model
    // times hand times offset, with no scale factor.
    ASSERT_EQ(grenade.gripScale, 1.0f);
    const glm::mat4 offset = glm::translate(
        glm::mat4(1.0f), glm::vec3(grenade.gripOffset[0], grenade.gripOffset[1], grenade.gripOffset[2]));
    ExpectNear(GrenadeHandMatrix(model, hand, grenade), model * hand * offset, "grenade at scale 1");
    // At scale 2 the scale sits between the hand and the offset, so the offset doubles too: an
    // offset of 0.1 along y ends up 0.2 from the hand.
    grenade.gripScale = 2.0f;
    ExpectNear(GrenadeHandMatrix(model, hand, grenade),
               model * hand * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)) * offset, "grenade at scale 2");
}

TEST(WeaponsPass, ThePreviewShowsTheHoveredAccessoryToggled)
{
    // Three head items and one back item; a worn list holds a catalogue index plus one, with 0 for
    // an empty position.
    AccessoryCatalogue catalogue(4);
    catalogue[0].slot = kSlotHead;
    catalogue[1].slot = kSlotHead;
    catalogue[2].slot = kSlotHead;
    catalogue[3].slot = kSlotBack;
    const struct {
        const char* what;
        WornAccessories worn;
        int hovered;
        WornAccessories shown;
    } cases[] = {
        {"nothing hovered", {1, 0, 4, 0}, -1, {1, 0, 4, 0}},
        {"a worn hat is shown taken off", {1, 2, 0, 0}, 0, {2, 0, 0, 0}},
        {"an unworn hat with both head positions taken replaces the older", {1, 2, 0, 0}, 2, {2, 3, 0, 0}},
        {"an unworn back item is shown worn", {1, 0, 0, 0}, 3, {1, 0, 4, 0}},
        {"an index past the catalogue changes nothing", {1, 0, 0, 0}, 9, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A hovered index of -1, or of 9 past the four entries, leaves the worn list as it is.
        EXPECT_EQ(PreviewAccessories(c.worn, c.hovered, catalogue), c.shown) << c.what;
    }
}

class WeaponsPassScene : public testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<CharacterScene>();
        // These tests need a generated character rig, so they are skipped when the scene cannot be
        // built.
        if (!scene->Build()) {
            GTEST_SKIP() << "no generated character";
        }
    }
    std::unique_ptr<CharacterScene> scene;
};

TEST_F(WeaponsPassScene, AGrenadeInTheHandTakesThePlaceOfTheWeapon)
{
    const render::StaticModel& grenade = scene->models.grenade;
    const render::StaticModel& rifle = scene->models.weapons[kWeaponM4].model;
    // A nonzero cookTicks puts a grenade in the own character's hand, as the counts below show.
    scene->frame.display.cookTicks = 5;
    // Remote 3 is throwing and remote 4 is not, so only remote 4 holds a rifle.
    RemotePlayerView& thrower = scene->AddRemote(3, glm::vec3(1.0f, 0.0f, -6.0f));
    thrower.throwing = true;
    scene->AddRemote(4, glm::vec3(-1.0f, 0.0f, -6.0f));
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);

    // While the own character holds a grenade, its weapon is not placed and its muzzle is left at
    // the origin.
    EXPECT_FALSE(scene->characters.own.weaponPlaced);
    EXPECT_EQ(scene->characters.own.muzzle, glm::vec3(0.0f));
    // The own grenade and the thrower's (just thrown), one rifle: the other remote's.
    EXPECT_EQ(CountModel(scene->presentation.draws, grenade), 2);
    EXPECT_EQ(CountModel(scene->presentation.draws, rifle), 1);

    // Past the hand time the thrown grenade has left the hand; the own one stays while held.
    scene->characters.throwTimes[3] = scene->tuning.grenade.releaseTime;
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    EXPECT_EQ(CountModel(scene->presentation.draws, grenade), 1);
    EXPECT_EQ(CountModel(scene->presentation.draws, rifle), 1);

    // With no ticks of cooking the own rifle comes back; the scene is posed again before the pass
    // reads it.
    scene->frame.display.cookTicks = 0;
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    EXPECT_TRUE(scene->characters.own.weaponPlaced);
    EXPECT_EQ(CountModel(scene->presentation.draws, rifle), 2);
}

// One grenade: thrown, in flight or at rest, it is drawn as large as the one in the hand of the
// generated rig, and the one in the hand is outlined as the thrown one is.
TEST_F(WeaponsPassScene, TheThrownGrenadeIsAsLargeAsTheOneInTheHand)
{
    const render::StaticModel& grenade = scene->models.grenade;
    scene->frame.display.cookTicks = 5;
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    // Finds the grenade held in the own hand; it must be drawn with an outline.
    const auto held = std::find_if(scene->presentation.draws.begin(), scene->presentation.draws.end(),
                                   [&grenade](const StaticDraw& draw) { return draw.model == &grenade; });
    ASSERT_NE(held, scene->presentation.draws.end());
    EXPECT_TRUE(held->outline);

    IdList<Projectile> thrown;
    // A grenade projectile is spawned and stepped once by 0.1 s at the tuned spin rate, so it has
    // a tumble for ThrownGrenadeMatrix to read.
    SpawnProjectile(thrown, 0, glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, 2.0f, -9.0f), kGrenadeProjectileKind,
                    17.0f, 0.11f, 1.8f);
    std::vector<GrenadeTumble> tumbles;
    StepGrenadeTumbles(tumbles, thrown, 0.1f, scene->tuning.grenade.spinRate);
    for (const uint8_t resting : {uint8_t(0), uint8_t(1)}) {
        thrown.items[0].resting = resting;
        const glm::mat4 matrix = ThrownGrenadeMatrix(thrown.items[0], tumbles, scene->frame);
        for (int axis = 0; axis < 3; ++axis) {
            // The length of each of the first three columns is that axis's scale, so rotation and
            // position do not enter the comparison.
            EXPECT_NEAR(glm::length(glm::vec3(matrix[axis])), glm::length(glm::vec3(held->matrix[axis])), 1e-4f)
                << "axis " << axis << (resting != 0 ? ", at rest" : ", in flight");
        }
    }
}

TEST_F(WeaponsPassScene, AnInvisibleCharacterBetweenPulsesShowsNothingItHoldsOrWears)
{
    // One head accessory, loaded and hung from the head joint of the first armour's skeleton.
    scene->accessories.catalogue.resize(1);
    scene->accessories.catalogue[0].slot = kSlotHead;
    scene->accessories.records.resize(1);
    scene->accessories.records[0].loaded = true;
    scene->accessories.records[0].joint = FindJointByName(scene->armours.models[0].skeleton, "head");
    scene->game.hasLobbyView = true;
    net::LobbyMember member;
    member.slot = 3;
    member.accessories = {1, 0, 0, 0};
    // The lobby member in slot 3 wears catalogue entry 0, written as 1, so the remote in slot 3
    // should wear it.
    scene->game.lobby.members.push_back(member);
    RemotePlayerView& ghost = scene->AddRemote(3, glm::vec3(0.0f, 0.0f, -6.0f));
    ghost.powerActive = true;

    // A moment between two of its pulses, and one inside a pulse.
    double between = 0.0;
    // Steps of 0.05 s up to the first moment with no light, between pulses; the next loop steps
    // 0.01 s up to the first moment with light, inside a pulse.
    while (LightFlicker(between, 3, scene->tuning.invisibility) > 0.0f) {
        between += 0.05;
    }
    double inside = 0.0;
    while (LightFlicker(inside, 3, scene->tuning.invisibility) <= 0.0f) {
        inside += 0.01;
    }
    scene->frame.now = between;
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    // Between pulses only the own rifle is drawn: the invisible character shows neither its rifle
    // nor its hat.
    EXPECT_EQ(CountModel(scene->presentation.draws, scene->models.weapons[kWeaponM4].model), 1);  // the own
    EXPECT_EQ(CountModel(scene->presentation.draws, scene->accessories.records[0].model), 0);

    scene->frame.now = inside;
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    // Inside a pulse both rifles and the hat are drawn, with the hat's opacity equal to the scaled
    // flicker at that moment.
    EXPECT_EQ(CountModel(scene->presentation.draws, scene->models.weapons[kWeaponM4].model), 2);
    ASSERT_EQ(CountModel(scene->presentation.draws, scene->accessories.records[0].model), 1);
    for (const StaticDraw& draw : scene->presentation.draws) {
        if (draw.model == &scene->accessories.records[0].model) {
            EXPECT_FLOAT_EQ(draw.opacity, LightFlickerScaled(inside, 3, scene->tuning.invisibility));
        }
    }
}

TEST_F(WeaponsPassScene, AccessoriesThatCannotBeDrawnAreSkippedWithoutTheOthers)
{
    AccessoryModels& accessories = scene->accessories;
    accessories.catalogue.resize(3);
    accessories.records.resize(3);
    const int head = FindJointByName(scene->armours.models[0].skeleton, "head");
    // Record 0 did not load, record 1 loaded but has no joint set, and only record 2 is both
    // loaded and placed on the head, 0.1 above the joint.
    accessories.records[0] = {};  // its model did not load
    accessories.records[0].joint = head;
    accessories.records[1].loaded = true;  // its bone is not on the rig
    accessories.records[2].loaded = true;
    accessories.records[2].joint = head;
    accessories.records[2].attachment = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.1f, 0.0f));

    std::vector<StaticDraw> draws;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.0f, 0.0f));
    // Of the worn values, 200 is past the catalogue, 1 and 2 name records 0 and 1, which are
    // skipped, and 3 names record 2, the single draw; the opacity passed in is kept.
    DrawAccessories(draws, accessories, {200, 1, 2, 3}, model, scene->ownAnimator, 0.5f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model, &accessories.records[2].model);
    EXPECT_FALSE(draws[0].coloured);
    EXPECT_FLOAT_EQ(draws[0].opacity, 0.5f);
    ExpectNear(draws[0].matrix, model * scene->ownAnimator.JointMatrix(head) * accessories.records[2].attachment,
               "hung from the head");

    draws.clear();
    // Wearing record 0 alone, which did not load, at opacity 0, and wearing nothing at opacity 1,
    // both add no draw.
    DrawAccessories(draws, accessories, {3, 0, 0, 0}, model, scene->ownAnimator, 0.0f);
    DrawAccessories(draws, accessories, {0, 0, 0, 0}, model, scene->ownAnimator, 1.0f);
    EXPECT_TRUE(draws.empty());
}

TEST_F(WeaponsPassScene, TheLoadoutPreviewHoldsTheLoadoutsPrimaryAndNothingOfTheMatch)
{
    // Screen 2, neither joined nor playing, is the loadout preview, which holds the loadout's
    // primary weapon.
    scene->frame.screen = 2;
    scene->frame.joined = false;
    scene->frame.playing = false;
    scene->frame.loadoutPrimary = kWeaponShotgun;
    scene->frame.display.health = 0;  // the preview stands whatever the match state says
    scene->frame.previewTurn = 90.0f;
    scene->Pose();
    CollectWeaponsPass(scene->presentation, scene->characters, scene->frame, scene->assets);
    const OwnCharacterView& own = scene->characters.own;
    EXPECT_TRUE(own.shown);
    EXPECT_GE(own.firstBone, 0);
    EXPECT_FLOAT_EQ(own.opacity, 1.0f);
    // Exactly one draw, the shotgun: nothing from the match, and no remote characters.
    ASSERT_EQ(scene->presentation.draws.size(), 1u);
    EXPECT_EQ(scene->presentation.draws[0].model, &scene->models.weapons[kWeaponShotgun].model);
    EXPECT_TRUE(scene->characters.remotes.empty());
}

}  // namespace weaponspasstest
