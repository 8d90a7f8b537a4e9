// The body a player sees is the body that is hit: level rays from every side, at every height of
// a generated character standing and moving at each of its speeds, against its posed skinned mesh
// and against its posed hit volumes. Prints per 10 cm band the share of rays that meet the drawn body but no volume (over
// all sides, and from the worst side), and the share that meet a volume but not the drawn body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "game/character_animator.h"
#include "game/gltf_document.h"
#include "game/hit_volumes.h"
#include "game/tuning.h"
#include "render/skinned_mesh_reader.h"

namespace {

struct Band {
    int rays = 0;
    int mesh = 0;
    int volumes = 0;
    int meshOnly = 0;
    int volumesOnly = 0;

    void Add(const Band& other)
    {
        rays += other.rays;
        mesh += other.mesh;
        volumes += other.volumes;
        meshOnly += other.meshOnly;
        volumesOnly += other.volumesOnly;
    }
    double MeshOnlyShare() const { return mesh ? 100.0 * meshOnly / mesh : 0.0; }
    double VolumesOnlyShare() const { return volumes ? 100.0 * volumesOnly / volumes : 0.0; }
};

constexpr int kSides = 16;
constexpr float kBand = 0.1f;
constexpr int kBands = 21;  // up to 2.1 m

// Ray (unit direction) against a triangle: the distance along it, or -1.
float RayTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& a, const glm::vec3& b,
                  const glm::vec3& c)
{
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(direction, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return -1.0f;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) / det;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    const float t = glm::dot(e2, q) / det;
    return t >= 0.0f ? t : -1.0f;
}

struct Character {
    render::SkinnedMeshData mesh;
    HitboxSet set;
};

// Level rays from 16 sides (side 0 from straight ahead of the character, then every 22.5 degrees),
// 3 cm apart across the body, every 2 cm of height, at the animator's pose: per side and band.
void MeasurePose(const Character& character, const anim::Animator& animator, const tune::Tuning& tuning,
                 std::vector<Band>& bands, float& top)
{
    std::vector<glm::mat4> skin;
    anim::Animator posedAnimator = animator;
    posedAnimator.ComputeJointMatrices(0.0f, 0.0f, skin);
    const tune::ModelPoseTuning& pose = tuning.movement.pose;
    const glm::mat4 model = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.0f),
                                   glm::vec3(0.0f, pose.modelHeightOffset + pose.modelScale * posedAnimator.rootBob, 0.0f)),
                    glm::radians(pose.modelYawOffset), glm::vec3(0, 1, 0)),
        glm::vec3(pose.modelScale));

    // The skinned mesh in the world, placed as the server places the character facing yaw 0 (-z).
    const render::SkinnedMeshData& mesh = character.mesh;
    std::vector<glm::vec3> posed(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const render::SkinnedVertex& v = mesh.vertices[i];
        glm::mat4 blend(0.0f);
        for (int k = 0; k < 4; ++k) {
            if (v.weights[k] != 0 && v.joints[k] < skin.size()) blend += skin[v.joints[k]] * (float(v.weights[k]) / 255.0f);
        }
        posed[i] = glm::vec3(model * blend * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f));
    }
    top = 0.0f;
    for (const glm::vec3& p : posed) top = std::max(top, p.y);

    for (float height = 0.01f; height < top + 0.05f; height += 0.02f) {
        // The triangles that reach this height.
        std::vector<uint32_t> near;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const float y0 = posed[mesh.indices[i]].y, y1 = posed[mesh.indices[i + 1]].y, y2 = posed[mesh.indices[i + 2]].y;
            if (std::min({y0, y1, y2}) <= height && std::max({y0, y1, y2}) >= height) near.push_back(uint32_t(i));
        }
        const int b = std::min(int(height / kBand), kBands - 1);
        std::vector<glm::vec2> spans;
        for (int side = 0; side < kSides; ++side) {
            Band& band = bands[size_t(side * kBands + b)];
            // Side 0 is shot from ahead of the character, toward +z; the others turn around it.
            const float yaw = float(side) * 22.5f * 0.017453292f;
            const glm::vec3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
            const glm::vec3 across(direction.z, 0.0f, -direction.x);
            // A ray meets a triangle only where its offset lies within the triangle's span across.
            spans.clear();
            for (uint32_t i : near) {
                const float a = glm::dot(posed[mesh.indices[i]], across);
                const float b2 = glm::dot(posed[mesh.indices[i + 1]], across);
                const float c = glm::dot(posed[mesh.indices[i + 2]], across);
                spans.push_back({std::min({a, b2, c}) - 0.0001f, std::max({a, b2, c}) + 0.0001f});
            }
            for (float offset = -0.7f; offset <= 0.7f; offset += 0.03f) {
                const glm::vec3 origin = glm::vec3(0.0f, height, 0.0f) - direction * 5.0f + across * offset;
                bool meshHit = false;
                for (size_t n = 0; n < near.size(); ++n) {
                    if (offset < spans[n].x || offset > spans[n].y) continue;
                    const uint32_t i = near[n];
                    if (RayTriangle(origin, direction, posed[mesh.indices[i]], posed[mesh.indices[i + 1]],
                                    posed[mesh.indices[i + 2]]) >= 0.0f) {
                        meshHit = true;
                        break;
                    }
                }
                const bool volumeHit =
                    RaycastHitboxes(character.set, posedAnimator.jointMatrices, model, origin, direction, 10.0f).hit;
                if (!meshHit && !volumeHit) continue;
                band.rays += 1;
                band.mesh += meshHit;
                band.volumes += volumeHit;
                band.meshOnly += meshHit && !volumeHit;
                band.volumesOnly += volumeHit && !meshHit;
            }
        }
    }
}

// Prints the table of one pose and checks it: a shot at the drawn body hits it, whatever the
// height (the feet included) and whichever side it comes from; and the volumes stand where the
// body is drawn.
void CheckBands(const char* what, const std::vector<Band>& bands, float top)
{
    std::printf("%s\n", what);
    std::printf("height band   rays  drawn but no volume: all sides, worst side  volume but not drawn\n");
    Band whole;
    for (int b = 0; b < kBands; ++b) {
        Band all;
        int worstSide = 0;
        double worst = 0.0;
        for (int side = 0; side < kSides; ++side) {
            const Band& band = bands[size_t(side * kBands + b)];
            all.Add(band);
            if (band.MeshOnlyShare() > worst) {
                worst = band.MeshOnlyShare();
                worstSide = side;
            }
            EXPECT_LE(band.MeshOnlyShare(), 8.0) << what << ": shots pass through the drawn body at " << double(b) * kBand
                                                 << " m from " << side * 22.5 << " degrees off ahead";
        }
        if (all.rays == 0) continue;
        whole.Add(all);
        std::printf("%.1f-%.1f m   %5d  %5.1f %%  %5.1f %% at %5.1f deg      %5.1f %%\n", double(b) * kBand,
                    double(b + 1) * kBand, all.rays, all.MeshOnlyShare(), worst, worstSide * 22.5,
                    all.VolumesOnlyShare());
        // Boxes round rounded armour leave some air in their corners; the band of the helmet's
        // rounded top, under the head box's flat one, is left out.
        if (double(b + 1) * kBand <= double(top)) {
            EXPECT_LE(all.VolumesOnlyShare(), 40.0) << what << ": shots hit empty air at " << double(b) * kBand << " m";
        }
    }
    std::printf("whole body: drawn but no volume %.1f %%, volume but not drawn %.1f %%\n", whole.MeshOnlyShare(),
                whole.VolumesOnlyShare());
}

struct MovingSpeed {
    std::string what;
    float speed = 0.0f;
};

// The speeds a character moves at on the ground: walking, sprinting and crouching, forward, to the
// side and backward, in each armour. Above the run clip's full-weight speed the pose follows only
// the clip's playback rate, so of speeds played at the same rate (all those below the slowest
// rate's speed) one is kept.
std::vector<MovingSpeed> MovingSpeeds(const tune::Tuning& tuning)
{
    const tune::MovementTuning& m = tuning.movement;
    const tune::RigTuning& rig = tuning.rig;
    const auto rate = [&](float speed) {
        return std::clamp(speed / rig.runClockReferenceSpeed, rig.runClockRateMin, rig.runClockRateMax);
    };
    const struct {
        const char* what;
        float speed;
    } gaits[] = {
        {"walking", m.walkSpeed},
        {"sprinting", m.sprintSpeed},
        {"crouching", m.crouchSpeed},
        {"walking sideways", m.walkSpeed * m.strafeFactor},
        {"walking backward", m.walkSpeed * m.backwardFactor},
        {"crouching backward", m.crouchSpeed * m.backwardFactor},
    };
    std::vector<MovingSpeed> speeds;
    for (const auto& gait : gaits) {
        for (int armour = 0; armour < tune::Tuning::kArmorCount; ++armour) {
            const float speed = gait.speed * tuning.Armor(armour).speedFactor;
            bool seen = false;
            for (const MovingSpeed& s : speeds) {
                seen = seen || std::fabs(s.speed - speed) < 0.01f ||
                       (speed >= rig.runWeightReferenceSpeed && rate(speed) == rate(s.speed));
            }
            if (seen) continue;
            char what[96];
            std::snprintf(what, sizeof what, "%s in %s at %.2f m/s", gait.what, tuning.Armor(armour).displayName,
                          double(speed));
            speeds.push_back({what, speed});
        }
    }
    return speeds;
}

TEST(CharacterHitShare, TheDrawnBodyAndTheHitVolumesAgreeAtEveryHeightFromEverySide)
{
    const tune::Tuning tuning;
    GltfDocument doc;
    Character character;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadGltfDocument(doc, AssetPath(tuning.Armor(0).model), "[model]"));
    ASSERT_TRUE(render::ReadSkinnedMesh(doc, character.mesh));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(BuildHitboxes(character.set, character.mesh.skeleton));

    // Standing at rest, as a target usually stands.
    anim::Animator animator;
    animator.Reset(&character.mesh.skeleton, &character.mesh.clips, tuning.rig, tuning.movement.pose);
    for (int i = 0; i < 64; ++i) animator.Advance(1.0f / 64.0f, 0.0f, true);
    std::vector<Band> standing(size_t(kSides * kBands));
    float top = 0.0f;
    MeasurePose(character, animator, tuning, standing, top);
    CheckBands("standing", standing, top);

    // Moving at every speed a character moves at: each from that stand, a second to get going,
    // then eight poses a tenth of a second apart over the strides.
    for (const MovingSpeed& moving : MovingSpeeds(tuning)) {
        anim::Animator mover = animator;
        for (int i = 0; i < 64; ++i) mover.Advance(1.0f / 64.0f, moving.speed, true);
        std::vector<Band> running(size_t(kSides * kBands));
        float runningTop = 0.0f;
        for (int pose = 0; pose < 8; ++pose) {
            for (int i = 0; i < 6; ++i) mover.Advance(1.0f / 64.0f, moving.speed, true);
            float poseTop = 0.0f;
            MeasurePose(character, mover, tuning, running, poseTop);
            runningTop = std::max(runningTop, poseTop);
        }
        CheckBands(moving.what.c_str(), running, runningTop);
    }
}

}  // namespace
