/*
 * Tests how a skeleton gets hitboxes, how rays find them and how hit flashes fade. BuildHitboxes
 * matches the skeleton's joint names against HitboxTable rows, filling the set's boxes and a
 * region entry for every joint. RaycastHitboxes takes that set with one matrix per joint and a
 * model matrix, and reports the nearest box a ray meets along with its region, joint, distance,
 * point and normal. HitFlash keeps one timer per region, and JointWeights spreads those timers
 * over joints through the set's jointRegion, so a set must be built before it is queried or
 * weighed.
 */
#include "game/hit_volumes.h"

#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "game/anim_test_clips.h"

namespace {

TEST(BuildHitboxes, PutsFifteenBoxesOnTheNamedJoints) {
    anim::Skeleton skeleton = anim_test::MakeHumanoid();
    skeleton.jointNames.push_back("foot.l");  // only the names count here
    skeleton.jointNames.push_back("foot.r");
    HitboxSet set;
    ASSERT_TRUE(BuildHitboxes(set, skeleton));
    ASSERT_EQ(set.boxes.size(), 15u);
    // jointRegion has one entry per joint name, including joints that carry no box.
    ASSERT_EQ(set.jointRegion.size(), skeleton.jointNames.size());
    for (size_t i = 0; i < set.boxes.size(); ++i) {
        const HitboxRow& row = HitboxTable()[i];
        const Hitbox& box = set.boxes[i];
        EXPECT_EQ(skeleton.jointNames[box.joint], row.joint);
        EXPECT_EQ(box.region, row.region);
        // Column 3 of localMatrix is its translation, so each row's offset must land there with w
        // = 1.
        EXPECT_EQ(box.localMatrix[3], glm::vec4(row.offset[0], row.offset[1], row.offset[2], 1.0f));
        EXPECT_EQ(set.jointRegion[box.joint], row.region);
    }
    // The feet belong to their legs; joints without a box: the pelvis and the shoulders.
    EXPECT_EQ(set.jointRegion[16], kRegionLeftLeg);
    EXPECT_EQ(set.jointRegion[17], kRegionRightLeg);
    EXPECT_EQ(set.jointRegion[0], kRegionNone);
    EXPECT_EQ(set.jointRegion[8], kRegionNone);
    EXPECT_EQ(set.jointRegion[12], kRegionNone);
}

TEST(BuildHitboxes, MissingJointsLoseTheirRowsOnly) {
    anim::Skeleton skeleton = anim_test::MakeHumanoid();
    // Renaming one joint makes its row find no match, and BuildHitboxes still succeeds with the
    // rest.
    skeleton.jointNames[7] = "Head";  // case matters
    HitboxSet set;
    ASSERT_TRUE(BuildHitboxes(set, skeleton));
    EXPECT_EQ(set.boxes.size(), 12u);  // the thirteen rows on the joints it has, but the head's
    EXPECT_EQ(set.jointRegion[7], kRegionNone);
    for (const Hitbox& box : set.boxes) EXPECT_NE(box.region, kRegionHead);

    const anim::Skeleton nothing = anim_test::MakeSkeleton({{"root", -1, {0, 0, 0}}});
    // The set still holds the earlier build here; after a failing build its boxes are empty and
    // jointRegion is one kRegionNone per joint, so nothing from the earlier build remains.
    EXPECT_FALSE(BuildHitboxes(set, nothing));
    EXPECT_TRUE(set.boxes.empty());
    EXPECT_EQ(set.jointRegion, std::vector<uint8_t>{kRegionNone});
}

// A head box on joint 0 and a torso box on joint 1, one unit apart.
struct TwoBoxes {
    anim::Skeleton skeleton = anim_test::MakeSkeleton({{"head", -1, {0, 0, 0}}, {"torso_top", -1, {0, 0, 0}}});
    HitboxSet set;
    // The head joint is raised one unit and the torso joint stays at the origin, so the head box
    // sits above the torso box.
    std::vector<glm::mat4> joints = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)), glm::mat4(1.0f)};
    TwoBoxes() { BuildHitboxes(set, skeleton); }
};

TEST(RaycastHitboxes, ReportsTheNearestFaceWithItsNormal) {
    const TwoBoxes rig;
    const HitboxHit hit = RaycastHitboxes(rig.set, rig.joints, glm::mat4(1.0f), glm::vec3(0.0f, 1.2126736f, -5.0f),
                                          glm::vec3(0, 0, 1), 100.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.region, kRegionHead);
    EXPECT_TRUE(IsHeadshot(hit.region));
    EXPECT_EQ(hit.joint, 0);
    // From z = -5 the ray meets the head box's near face at z = -0.2427295, so the distance is 5 -
    // 0.2427295 = 4.7572705, and the normal points back at the ray.
    EXPECT_NEAR(hit.distance, 5.0f - 0.2427295f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(hit.point.z, -0.2427295f, 1e-5f);
}

TEST(RaycastHitboxes, MissesAndShortRaysLeaveTheDefaultResult) {
    const TwoBoxes rig;
    struct Case {
        glm::vec3 origin, direction;
        float maxDistance;
    };
    const Case cases[] = {
        {{3.0f, 1.2f, -5.0f}, {0, 0, 1}, 100.0f},   // passes beside
        {{0.0f, 1.2f, -5.0f}, {0, 0, -1}, 100.0f},  // points away
        {{0.0f, 1.2f, -5.0f}, {0, 0, 1}, 4.0f},     // ends before the box
    };
    for (const Case& c : cases) {
        const HitboxHit hit = RaycastHitboxes(rig.set, rig.joints, glm::mat4(1.0f), c.origin, c.direction, c.maxDistance);
        EXPECT_FALSE(hit.hit);
        // On a miss the result keeps its defaults: distance equals maxDistance, region
        // kRegionTorso and joint -1.
        EXPECT_EQ(hit.distance, c.maxDistance);
        EXPECT_EQ(hit.region, kRegionTorso);
        EXPECT_EQ(hit.joint, -1);
    }
}

TEST(RaycastHitboxes, ARayFromInsideTheHeadReportsTheNextBox) {
    const TwoBoxes rig;
    const HitboxHit hit =
        RaycastHitboxes(rig.set, rig.joints, glm::mat4(1.0f), glm::vec3(0, 1.2126736f, 0), glm::vec3(0, -1, 0), 10.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.region, kRegionTorso);
    EXPECT_EQ(hit.joint, 1);
    // Starting inside the head box and heading down, the ray is reported at the torso box's top
    // face, y = 0.0369872 + 0.0924088 = 0.129396, which is 1.0832776 below the origin.
    EXPECT_NEAR(hit.distance, 1.2126736f - (0.0369872f + 0.0924088f), 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
}

TEST(RaycastHitboxes, ARayAlongAFacePlaneStillHits) {
    const TwoBoxes rig;
    // x exactly on the head box's +x face, travelling along z: parallel to that face's slab.
    const float half = 0.235621f;
    const HitboxHit hit = RaycastHitboxes(rig.set, rig.joints, glm::mat4(1.0f), glm::vec3(half, 1.2126736f, -5.0f),
                                          glm::vec3(0, 0, 1), 100.0f);
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.region, kRegionHead);
}

TEST(RaycastHitboxes, FollowsTheModelMatrixAtEveryYaw) {
    const TwoBoxes rig;
    for (float yaw : {0.0f, 37.0f, 90.0f, 180.0f, 271.0f}) {
        // Translation, a yaw and a uniform scale of 1.882, so the box centres are carried through
        // the same matrix before the rays are aimed at them.
        const glm::mat4 model = glm::scale(
            glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, -4)), glm::radians(yaw), glm::vec3(0, 1, 0)),
            glm::vec3(1.882f));
        const glm::vec3 headCentre = glm::vec3(model * glm::vec4(0.0f, 1.2126736f, 0.0f, 1.0f));
        const glm::vec3 torsoCentre = glm::vec3(model * glm::vec4(0.0f, 0.0369872f, 0.0146107f, 1.0f));
        for (const glm::vec3& from : {glm::vec3(0, 2, 30), glm::vec3(-25, 1, -4), glm::vec3(10, 3, -40)}) {
            const HitboxHit head =
                RaycastHitboxes(rig.set, rig.joints, model, from, glm::normalize(headCentre - from), 100.0f);
            ASSERT_TRUE(head.hit) << "yaw " << yaw;
            EXPECT_EQ(head.region, kRegionHead) << "yaw " << yaw;
            const HitboxHit torso =
                RaycastHitboxes(rig.set, rig.joints, model, from, glm::normalize(torsoCentre - from), 100.0f);
            ASSERT_TRUE(torso.hit) << "yaw " << yaw;
            EXPECT_EQ(torso.region, kRegionTorso) << "yaw " << yaw;
            // The ray must stop on the torso box's surface, short of its centre.
            EXPECT_LT(torso.distance, glm::length(torsoCentre - from));
        }
    }
}

TEST(RaycastHitboxes, JointsOutsideTheMatrixListAreSkipped) {
    const TwoBoxes rig;
    // With only one joint matrix, the torso box's joint 1 has no matrix, so the ray aimed at the
    // torso finds nothing.
    const std::vector<glm::mat4> onlyHead = {rig.joints[0]};
    const HitboxHit hit =
        RaycastHitboxes(rig.set, onlyHead, glm::mat4(1.0f), glm::vec3(0, 0.05f, -5.0f), glm::vec3(0, 0, 1), 100.0f);
    EXPECT_FALSE(hit.hit);
}

TEST(HitFlash, TimersTriggerDecayAndWeighJoints) {
    HitFlash flash;
    EXPECT_FALSE(flash.Any());
    // kRegionNone starts no flash.
    flash.Trigger(kRegionNone, 1.0f);
    EXPECT_FALSE(flash.Any());
    flash.Trigger(kRegionLeftArm, 0.2f);
    flash.Trigger(kRegionLeftArm, 0.1f);  // a shorter trigger does not cut a running flash
    EXPECT_FLOAT_EQ(flash.timers[kRegionLeftArm], 0.2f);
    flash.Decay(0.05f);
    EXPECT_FLOAT_EQ(flash.timers[kRegionLeftArm], 0.15f);

    HitboxSet set;
    BuildHitboxes(set, anim_test::MakeHumanoid());
    // The stale entry shows that JointWeights resizes and overwrites the output.
    std::vector<float> weights = {9.0f};
    // A zero duration yields all zeros rather than a division by zero.
    HitFlash::JointWeights(set, flash, 0.0f, weights);
    EXPECT_EQ(weights, std::vector<float>(set.jointRegion.size(), 0.0f));
    HitFlash::JointWeights(set, flash, 0.3f, weights);
    ASSERT_EQ(weights.size(), set.jointRegion.size());
    for (size_t j = 0; j < weights.size(); ++j) {
        // Weight is the region's timer over the duration: 0.15 / 0.3 = 0.5 on left-arm joints.
        const float expected = set.jointRegion[j] == kRegionLeftArm ? 0.15f / 0.3f : 0.0f;
        EXPECT_NEAR(weights[j], expected, 1e-6f) << "joint " << j;
    }

    // Decaying past the remaining time leaves the timer at exactly zero.
    flash.Decay(1.0f);
    EXPECT_EQ(flash.timers[kRegionLeftArm], 0.0f);
    EXPECT_FALSE(flash.Any());
    flash.Trigger(kRegionHead, 3.0f);
    flash.Clear();
    EXPECT_FALSE(flash.Any());
}

}  // namespace
