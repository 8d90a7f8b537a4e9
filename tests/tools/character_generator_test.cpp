/*
 * Checks what the character generator builds. The rig must name every joint the hitbox table and
 * tuning ask for, and its bones must chain end to end. The bind pose must survive a round trip
 * through local transforms, and the arm reach must put the wrist on its target. The skinned body
 * and the cape strip must have unit weights, unit normals and sound winding, and the clips must be
 * keyed at 30 keys a second. Generating twice must also write identical files. Each test builds
 * what it needs from the generator functions, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "game/hit_volumes.h"
#include "game/tuning.h"
#include "support/temp_folder.h"
#include "tools/assetgen/cape_strip.h"
#include "tools/assetgen/character_clips.h"
#include "tools/assetgen/character_mesh.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/humanoid_rig.h"

namespace {

// A linear search by name that returns -1 when no joint matches; the callers' EXPECT_GE(..., 0)
// turns a missing name into a failure.
int JointNamed(const char* name) {
    for (int j = 0; j < kRigJointCount; ++j) {
        if (std::strcmp(RigJoints()[j].name, name) == 0) return j;
    }
    return -1;
}

TEST(HumanoidRig, NamesEveryJointTheGameLooksFor) {
    for (int row = 0; row < kHitboxTableRows; ++row) EXPECT_GE(JointNamed(HitboxTable()[row].joint), 0) << HitboxTable()[row].joint;
    const tune::Tuning tuning{};
    for (const char* bone : tuning.rig.upperBodyBones) EXPECT_GE(JointNamed(bone), 0) << bone;
    EXPECT_GE(JointNamed(tuning.Weapon(1).attachBone), 0);
    // Parents come before their children; limbs continue where their parent bone ends.
    for (int j = 0; j < kRigJointCount; ++j) {
        const RigJoint& joint = RigJoints()[j];
        // A joint's parent index must be below its own, which also lets a root carry a negative
        // parent.
        EXPECT_LT(joint.parent, j);
        // Only joints whose parent lies on a side (side not 0) are checked for meeting the parent
        // bone's end; roots and joints hanging from centre-line joints are skipped.
        if (joint.parent < 0 || RigJoints()[joint.parent].side == 0) continue;
        const RigJoint& parent = RigJoints()[joint.parent];
        // The parent bone's end is its head plus its local +Y axis, turned by its rotation and
        // scaled by its length.
        const glm::vec3 end = parent.head + parent.rotation * glm::vec3(0, parent.length, 0);
        EXPECT_LT(glm::length(joint.head - end), 1e-5f) << joint.name;
    }
}

TEST(HumanoidRig, BindPoseRoundTripsThroughLocalTransforms) {
    // Composes the bind pose's local transforms into world matrices and compares each, element by
    // element, with the bind world the rig states directly.
    const std::array<glm::mat4, kRigJointCount> world = RigPoseWorld(RigBindPose());
    for (int j = 0; j < kRigJointCount; ++j) {
        const glm::mat4 expected = RigBindWorld(j);
        // glm indexes a matrix by column first, so c is the column and r the row.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(world[j][c][r], expected[c][r], 1e-5f) << RigJoints()[j].name;
        }
    }
}

TEST(HumanoidRig, ReachArmPutsTheWristOnTargetsWithinReach) {
    RigPose pose = RigBindPose();
    // Round the right shoulder, which stands kRigTorsoDrop below the line these were set out from.
    const glm::vec3 targets[] = {{-0.1f, 0.15f, 0.12f}, {-0.2f, 0.05f, 0.05f}, {-0.05f, 0.3f, 0.1f}};
    for (glm::vec3 target : targets) {
        // The drop is added to each target's height, so the targets keep their place relative to
        // the lowered shoulder.
        target.y += kRigTorsoDrop;
        RigReachArm(pose, -1, target, {-0.4f, 0.0f, -0.2f});
        // The wrist must land within 1 mm of the target.
        EXPECT_LT(glm::length(RigWorldHead(pose, kRigHandR) - target), 1e-3f);
    }
}

TEST(CharacterMesh, IsSkinnedWithUnitWeightsAndStandsOnTheSoles) {
    const GlbPrimitive mesh = BuildCharacterMesh();
    const size_t n = mesh.positions.size();
    ASSERT_GT(n, 1000u);
    ASSERT_EQ(mesh.normals.size(), n);
    ASSERT_EQ(mesh.uvs.size(), n);
    ASSERT_EQ(mesh.joints.size(), n);
    ASSERT_EQ(mesh.weights.size(), n);
    float lowest = 1.0f, highest = -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec4 w = mesh.weights[i];
        // Each vertex's four weights must sum to 1.
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
        for (int k = 0; k < 4; ++k) EXPECT_LT(mesh.joints[i][k], kRigJointCount);
        EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-4f);
        lowest = std::min(lowest, mesh.positions[i].y);
        highest = std::max(highest, mesh.positions[i].y);
    }
    for (uint32_t index : mesh.indices) ASSERT_LT(index, n);
    // The lowest vertex must sit within 5 mm of the sole height.
    EXPECT_NEAR(lowest, kRigSoleHeight, 0.005f);
    // About two metres tall once scaled by 1.882.
    EXPECT_NEAR((highest - lowest) * 1.882f, 2.05f, 0.15f);
}

TEST(CharacterMesh, DamageVolumesSitOnTheBodyPartsTheyName) {
    const GlbPrimitive mesh = BuildCharacterMesh();
    for (int row = 0; row < kHitboxTableRows; ++row) {
        const HitboxRow& box = HitboxTable()[row];
        const int joint = JointNamed(box.joint);
        // The bounds start inverted, so the first vertex sets both; a joint that owns no vertex
        // leaves them inverted, and every axis check below fails.
        glm::vec3 low(1e9f), high(-1e9f);
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            // A body part is the set of vertices whose first joint is this one with at least half
            // their weight.
            if (mesh.joints[i].x != joint || mesh.weights[i].x < 0.5f) continue;
            low = glm::min(low, mesh.positions[i]);
            high = glm::max(high, mesh.positions[i]);
        }
        const glm::vec3 centre =
            glm::vec3(RigBindWorld(joint) * glm::vec4(box.offset[0], box.offset[1], box.offset[2], 1.0f));
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis allows 3 cm of slack outside the part's bounds.
            EXPECT_GE(centre[axis], low[axis] - 0.03f) << box.joint << " axis " << axis;
            EXPECT_LE(centre[axis], high[axis] + 0.03f) << box.joint << " axis " << axis;
        }
    }
}

TEST(CharacterClips, KeyEveryJointAtThirtyKeysASecond) {
    const GlbPrimitive mesh = BuildCharacterMesh();
    const std::vector<GlbAnimation> clips = BuildCharacterClips(mesh, 1);
    const tune::Tuning tuning{};
    ASSERT_EQ(clips.size(), 13u);
    for (const char* name : tuning.rig.clipNames) {
        const auto clip = std::find_if(clips.begin(), clips.end(), [&](const GlbAnimation& c) { return c.name == name; });
        ASSERT_NE(clip, clips.end()) << name;
        // There are two more channels than nodes, and every node lies in 1..kRigJointCount, so at
        // least one node carries more than one channel.
        EXPECT_EQ(clip->channels.size(), static_cast<size_t>(kRigJointCount + 2));
        for (const GlbChannel& channel : clip->channels) {
            EXPECT_GE(channel.node, 1);
            EXPECT_LE(channel.node, kRigJointCount);
            ASSERT_GE(channel.times.size(), 2u);
            for (size_t k = 0; k < channel.times.size(); ++k) {
                // Key k falls at k / 30 s; for example, key 15 falls at 0.5 s.
                EXPECT_NEAR(channel.times[k], static_cast<float>(k) / 30.0f, 1e-6f) << name;
            }
            // Rotation values are 4-component quaternions; every other path takes 3 components per
            // key.
            const size_t components = channel.path == GlbPath::Rotation ? 4 : 3;
            EXPECT_EQ(channel.values.size(), channel.times.size() * components);
        }
    }
    // One-shot clips end on a repeated key; loops end where they began.
    for (const GlbAnimation& clip : clips) {
        // Channel 0's values are read 4 to a key, so this check takes that channel to be a
        // rotation.
        const std::vector<float>& v = clip.channels[0].values;
        const size_t keys = clip.channels[0].times.size();
        const bool oneShot = clip.name == "jumping" || clip.name == "dying" || clip.name == "throw";
        // With 20 keys, a one-shot clip compares key 19 with key 18, while a loop compares key 19
        // with key 0.
        const size_t a = oneShot ? keys - 2 : 0;
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[4 * (keys - 1) + c], v[4 * a + c], 1e-5f) << clip.name;
    }
}

TEST(CapeStrip, HangsBehindTheBackOnThreeChainedJointsWithBlendedWeights) {
    // Each joint's local transform, applied to its parent's bind pose, gives its own.
    glm::mat4 parent = RigBindWorld(kRigTorsoTop);
    for (int c = 0; c < kCapeJointCount; ++c) {
        const glm::mat4 local =
            glm::translate(glm::mat4(1.0f), CapeLocalTranslation(c)) * glm::mat4_cast(CapeLocalRotation(c));
        const glm::mat4 world = parent * local;
        const glm::mat4 expected = CapeBindWorld(c);
        for (int k = 0; k < 4; ++k) {
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(world[k][r], expected[k][r], 1e-5f) << CapeJoints()[c].name;
        }
        // The next joint is chained from the expected matrix, so an error in one joint does not
        // spill into the checks of the joints below it.
        parent = expected;
    }

    // The cape's joint indices start right after the rig's own joints.
    const int first = kRigJointCount;
    const GlbPrimitive cape = BuildCapeStrip(first);
    const size_t n = cape.positions.size();
    ASSERT_GT(n, 100u);
    ASSERT_EQ(cape.normals.size(), n);
    ASSERT_EQ(cape.uvs.size(), n);
    ASSERT_EQ(cape.joints.size(), n);
    ASSERT_EQ(cape.weights.size(), n);
    int carried[kCapeJointCount] = {};
    int blended = 0;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec4 w = cape.weights[i];
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-6f);
        for (int k = 0; k < 4; ++k) {
            // Only slots with a non-zero weight must name a cape joint; a zero-weight slot may
            // hold any index.
            if (w[k] > 0.0f) {
                EXPECT_GE(cape.joints[i][k], first);
                EXPECT_LT(cape.joints[i][k], first + kCapeJointCount);
            }
        }
        // A vertex counts as blended when its second weight is non-zero.
        blended += w.y > 0.0f ? 1 : 0;
        // Each vertex is counted for the heavier of its first two joints; every cape joint must
        // end up carrying more than 20 vertices.
        ++carried[cape.joints[i][w.y > w.x ? 1 : 0] - first];
        EXPECT_NEAR(glm::length(cape.normals[i]), 1.0f, 1e-5f);
        // Behind the backpack, from the collar (just around the neck) to above the knees.
        EXPECT_LT(cape.positions[i].z, -0.16f);
        EXPECT_GT(cape.positions[i].y, RigJoints()[kRigLowerLegL].head.y);
        EXPECT_LT(cape.positions[i].y, RigJoints()[kRigHead].head.y + 0.02f);
    }
    for (const int count : carried) EXPECT_GT(count, 20);
    EXPECT_GT(blended, 50);
    // Every triangle is wound counter-clockwise seen from the side its normals face.
    ASSERT_EQ(cape.indices.size() % 3, 0u);
    for (size_t t = 0; t < cape.indices.size(); t += 3) {
        ASSERT_LT(cape.indices[t + 2], n);
        const glm::vec3& a = cape.positions[cape.indices[t]];
        const glm::vec3 face =
            glm::cross(cape.positions[cape.indices[t + 1]] - a, cape.positions[cape.indices[t + 2]] - a);
        // For a triangle wound counter-clockwise as seen from its normals' side, (b - a) x (c - a)
        // points along the normal, so its dot product with the first vertex's normal is positive.
        EXPECT_GT(glm::dot(face, cape.normals[cape.indices[t]]), 0.0f) << t / 3;
    }
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GenerateCharacters, WritesTheSameBytesEveryRun) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder;
    const fs::path base = folder.Path();
    // Captures what the generator prints so it stays out of the test log; the captured text is
    // thrown away.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GenerateCharacters((base / "a").string()));
    ASSERT_TRUE(GenerateCharacters((base / "b").string()));
    testing::internal::GetCapturedStdout();
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base / "a")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The same relative path under b. A file missing from b reads as empty, so the comparison
        // fails for it.
        const fs::path twin = base / "b" / fs::relative(entry.path(), base / "a");
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(twin)) << entry.path();
    }
    // Twelve regular files are expected in all.
    EXPECT_EQ(files, 5 + 5 + 2);
}

}  // namespace
