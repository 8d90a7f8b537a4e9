// The body a player sees is the body that is hit: level rays from every side, at every height of
// a generated character standing and moving at each of its speeds, against its posed skinned mesh
// and against its posed hit volumes. Prints per 10 cm band the share of rays that meet the drawn body but no volume (over
// all sides, and from the worst side), and the share that meet a volume but not the drawn body.
#include <algorithm>
#include <array>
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
#include "game/progression.h"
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
// 3 cm apart across the body, every 2 cm of height, at a posed animator (its skinning matrices
// `skin`): per side and band.
void MeasurePose(const Character& character, const anim::Animator& posedAnimator, const std::vector<glm::mat4>& skin,
                 const tune::Tuning& tuning, std::vector<Band>& bands, float& top)
{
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

    // Where each ray may meet something, worked out once for the pose: the heights each triangle
    // reaches and, from each side, the rays whose offset lies within its span across; each box's
    // corners. A ray is tried only against those triangles, and against the boxes that reach its
    // height and span its offset (the same answers as trying everything, sooner).
    std::vector<float> heights;
    for (float height = 0.01f; height < top + 0.05f; height += 0.02f) heights.push_back(height);
    std::vector<float> offsets;
    for (float offset = -0.7f; offset <= 0.7f; offset += 0.03f) offsets.push_back(offset);
    glm::vec3 across[kSides];
    glm::vec3 directions[kSides];
    for (int side = 0; side < kSides; ++side) {
        // Side 0 is shot from ahead of the character, toward +z; the others turn around it.
        const float yaw = float(side) * 22.5f * 0.017453292f;
        directions[side] = glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
        across[side] = glm::vec3(directions[side].z, 0.0f, -directions[side].x);
    }
    const size_t triangles = mesh.indices.size() / 3;
    std::vector<std::vector<uint32_t>> reachingHeight(heights.size());
    std::vector<uint8_t> firstOffset(triangles * kSides), endOffset(triangles * kSides);
    for (size_t t = 0; t < triangles; ++t) {
        const glm::vec3& p0 = posed[mesh.indices[3 * t]];
        const glm::vec3& p1 = posed[mesh.indices[3 * t + 1]];
        const glm::vec3& p2 = posed[mesh.indices[3 * t + 2]];
        const auto low = std::lower_bound(heights.begin(), heights.end(), std::min({p0.y, p1.y, p2.y}));
        const auto high = std::upper_bound(heights.begin(), heights.end(), std::max({p0.y, p1.y, p2.y}));
        for (auto h = low; h < high; ++h) reachingHeight[size_t(h - heights.begin())].push_back(uint32_t(3 * t));
        for (int side = 0; side < kSides; ++side) {
            const float a = glm::dot(p0, across[side]), b = glm::dot(p1, across[side]), c = glm::dot(p2, across[side]);
            firstOffset[t * kSides + size_t(side)] =
                uint8_t(std::lower_bound(offsets.begin(), offsets.end(), std::min({a, b, c}) - 0.0001f) - offsets.begin());
            endOffset[t * kSides + size_t(side)] =
                uint8_t(std::upper_bound(offsets.begin(), offsets.end(), std::max({a, b, c}) + 0.0001f) - offsets.begin());
        }
    }
    std::vector<std::array<glm::vec3, 8>> corners;
    for (const Hitbox& box : character.set.boxes) {
        std::array<glm::vec3, 8> c;
        c.fill(glm::vec3(0.0f, -1e9f, 0.0f));
        if (box.joint >= 0 && size_t(box.joint) < posedAnimator.jointMatrices.size()) {
            const glm::mat4 world = model * posedAnimator.jointMatrices[size_t(box.joint)] * box.localMatrix;
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 corner((k & 1) ? box.halfExtents.x : -box.halfExtents.x,
                                       (k & 2) ? box.halfExtents.y : -box.halfExtents.y,
                                       (k & 4) ? box.halfExtents.z : -box.halfExtents.z);
                c[size_t(k)] = glm::vec3(world * glm::vec4(corner, 1.0f));
            }
        }
        corners.push_back(c);
    }

    std::vector<size_t> reachingRows;
    std::vector<std::vector<uint32_t>> crossing(offsets.size());
    std::vector<HitboxSet> spanning(offsets.size());
    for (size_t h = 0; h < heights.size(); ++h) {
        const float height = heights[h];
        reachingRows.clear();
        for (size_t k = 0; k < corners.size(); ++k) {
            float low = 1e9f, high = -1e9f;
            for (const glm::vec3& c : corners[k]) {
                low = std::min(low, c.y);
                high = std::max(high, c.y);
            }
            if (low <= height + 0.001f && high >= height - 0.001f) reachingRows.push_back(k);
        }
        const int b = std::min(int(height / kBand), kBands - 1);
        for (int side = 0; side < kSides; ++side) {
            Band& band = bands[size_t(side * kBands + b)];
            for (std::vector<uint32_t>& list : crossing) list.clear();
            for (uint32_t i : reachingHeight[h]) {
                const size_t at = size_t(i / 3) * kSides + size_t(side);
                for (size_t o = firstOffset[at]; o < endOffset[at]; ++o) crossing[o].push_back(i);
            }
            for (HitboxSet& set : spanning) set.boxes.clear();
            for (size_t k : reachingRows) {
                float low = 1e9f, high = -1e9f;
                for (const glm::vec3& c : corners[k]) {
                    low = std::min(low, glm::dot(c, across[side]));
                    high = std::max(high, glm::dot(c, across[side]));
                }
                for (size_t o = 0; o < offsets.size(); ++o) {
                    if (offsets[o] >= low - 0.001f && offsets[o] <= high + 0.001f) {
                        spanning[o].boxes.push_back(character.set.boxes[k]);
                    }
                }
            }
            const glm::vec3& direction = directions[side];
            for (size_t n = 0; n < offsets.size(); ++n) {
                const glm::vec3 origin = glm::vec3(0.0f, height, 0.0f) - direction * 5.0f + across[side] * offsets[n];
                bool meshHit = false;
                for (uint32_t i : crossing[n]) {
                    if (RayTriangle(origin, direction, posed[mesh.indices[i]], posed[mesh.indices[i + 1]],
                                    posed[mesh.indices[i + 2]]) >= 0.0f) {
                        meshHit = true;
                        break;
                    }
                }
                const bool volumeHit =
                    !spanning[n].boxes.empty() &&
                    RaycastHitboxes(spanning[n], posedAnimator.jointMatrices, model, origin, direction, 10.0f).hit;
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

// The worst shares of one band over several checks, and where they were seen.
struct WorstBand {
    double meshOnly = 0.0;
    std::string meshOnlyWhere;
    double volumesOnly = 0.0;
    std::string volumesOnlyWhere;
};

// Checks the table of one pose or of a few poses together, printing it when asked, and keeps the
// worst shares per band in `worst`: a shot at the drawn body hits it, whatever the height (the feet
// included) and whichever side it comes from; and the volumes stand where the body is drawn.
void CheckBands(const char* what, const std::vector<Band>& bands, float top, bool print, std::vector<WorstBand>& worstBands)
{
    if (print) {
        std::printf("%s\n", what);
        std::printf("height band   rays  drawn but no volume: all sides, worst side  volume but not drawn\n");
    }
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
        if (print) {
            std::printf("%.1f-%.1f m   %5d  %5.1f %%  %5.1f %% at %5.1f deg      %5.1f %%\n", double(b) * kBand,
                        double(b + 1) * kBand, all.rays, all.MeshOnlyShare(), worst, worstSide * 22.5,
                        all.VolumesOnlyShare());
        }
        WorstBand& worstBand = worstBands[size_t(b)];
        if (worst > worstBand.meshOnly) {
            worstBand.meshOnly = worst;
            worstBand.meshOnlyWhere = std::string(what) + ", from " + std::to_string(int(worstSide * 22.5)) + " deg";
        }
        // Boxes round rounded armour leave some air in their corners; the band of the helmet's
        // rounded top, under the head box's flat one, is left out.
        if (double(b + 1) * kBand <= double(top)) {
            EXPECT_LE(all.VolumesOnlyShare(), 40.0) << what << ": shots hit empty air at " << double(b) * kBand << " m";
            if (all.VolumesOnlyShare() > worstBand.volumesOnly) {
                worstBand.volumesOnly = all.VolumesOnlyShare();
                worstBand.volumesOnlyWhere = what;
            }
        }
    }
    if (print) {
        std::printf("whole body: drawn but no volume %.1f %%, volume but not drawn %.1f %%\n", whole.MeshOnlyShare(),
                    whole.VolumesOnlyShare());
    }
}

struct MovingSpeed {
    std::string what;
    float speed = 0.0f;
};

// The speeds a character moves at on the ground: walking, sprinting and crouching, forward, to the
// side and backward, in each armour, with each weapon (scoped too, where a weapon has a scope), at
// each level of the speed upgrade. Above the run clip's full-weight speed the pose follows only
// the clip's playback rate, so of speeds played at the same rate (all those below the slowest
// rate's speed, and all those above the fastest's) one is kept. A room's speed setting scales them
// all, so every rate between the slowest and the fastest is added too, a hundredth apart.
std::vector<MovingSpeed> MovingSpeeds(const tune::Tuning& tuning)
{
    const tune::MovementTuning& m = tuning.movement;
    const tune::RigTuning& rig = tuning.rig;
    const auto rate = [&](float speed) {
        return std::clamp(speed / rig.runClockReferenceSpeed, rig.runClockRateMin, rig.runClockRateMax);
    };
    std::vector<MovingSpeed> speeds;
    const auto add = [&](const char* what, float speed) {
        for (const MovingSpeed& s : speeds) {
            if (s.speed == speed || (speed >= rig.runWeightReferenceSpeed && s.speed >= rig.runWeightReferenceSpeed &&
                                     rate(speed) == rate(s.speed))) {
                return;
            }
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s at %.2f m/s (clip rate %.3f)", what, double(speed), double(rate(speed)));
        speeds.push_back({line, speed});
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
        {"crouching sideways", m.crouchSpeed * m.strafeFactor},
        {"crouching backward", m.crouchSpeed * m.backwardFactor},
    };
    for (int level = 0; level <= 20; ++level) {
        for (const auto& gait : gaits) {
            for (int armour = 0; armour < tune::Tuning::kArmorCount; ++armour) {
                for (int weapon = 0; weapon < tune::Tuning::kWeaponCount; ++weapon) {
                    const tune::WeaponTuning& row = tuning.Weapon(weapon);
                    for (int scoped = 0; scoped <= (row.scoped != 0 ? 1 : 0); ++scoped) {
                        const float speed = StatMultiplier(level) * row.moveSpeedFactor * gait.speed *
                                            tuning.Armor(armour).speedFactor *
                                            (scoped != 0 ? row.scopedMoveSpeedFactor : 1.0f);
                        char what[128];
                        std::snprintf(what, sizeof what, "%s in %s with %s%s, speed level %d", gait.what,
                                      tuning.Armor(armour).displayName, row.displayName, scoped != 0 ? " scoped" : "",
                                      level);
                        add(what, speed);
                    }
                }
            }
        }
    }
    for (float r = rig.runClockRateMin; r <= rig.runClockRateMax + 0.001f; r += 0.01f) {
        add("at a room's speed setting", r * rig.runClockReferenceSpeed);
    }
    return speeds;
}

// One pose measured: the posed joints it was measured at, and its bands.
struct MeasuredPose {
    std::vector<glm::mat4> joints;
    float rootBob = 0.0f;
    std::vector<Band> bands;
    float top = 0.0f;
};

// The bands of the animator's pose, measured once: a pose equal joint for joint to one already
// measured (clips sampled at held keys come back to the same few poses) reuses its measure. Gives
// its place in `measured`.
size_t Measure(const Character& character, const anim::Animator& animator, const tune::Tuning& tuning,
                            std::vector<MeasuredPose>& measured)
{
    anim::Animator posed = animator;
    std::vector<glm::mat4> skin;
    posed.ComputeJointMatrices(0.0f, 0.0f, skin);
    for (size_t i = 0; i < measured.size(); ++i) {
        if (measured[i].rootBob == posed.rootBob && measured[i].joints == posed.jointMatrices) return i;
    }
    MeasuredPose m;
    m.joints = posed.jointMatrices;
    m.rootBob = posed.rootBob;
    m.bands.assign(size_t(kSides * kBands), Band{});
    MeasurePose(character, posed, skin, tuning, m.bands, m.top);
    measured.push_back(std::move(m));
    return measured.size() - 1;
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
    std::vector<MeasuredPose> measured;

    // Standing at rest, as a target usually stands.
    anim::Animator animator;
    animator.Reset(&character.mesh.skeleton, &character.mesh.clips, tuning.rig, tuning.movement.pose);
    for (int i = 0; i < 64; ++i) animator.Advance(1.0f / 64.0f, 0.0f, true);
    {
        std::vector<WorstBand> standingWorst(kBands);
        const MeasuredPose& standing = measured[Measure(character, animator, tuning, measured)];
        CheckBands("standing", standing.bands, standing.top, true, standingWorst);
    }

    // Moving at every speed a character moves at: each from that stand, a second to get going,
    // then eight poses a tenth of a second apart over the strides. Speeds that show the same poses
    // are checked once; the walk's table is printed, and the worst of each band over all speeds.
    const std::vector<MovingSpeed> speeds = MovingSpeeds(tuning);
    std::vector<WorstBand> worst(kBands);
    std::vector<std::vector<size_t>> seen;
    for (const MovingSpeed& moving : speeds) {
        anim::Animator mover = animator;
        for (int i = 0; i < 64; ++i) mover.Advance(1.0f / 64.0f, moving.speed, true);
        std::vector<size_t> shown;
        for (int pose = 0; pose < 8; ++pose) {
            for (int i = 0; i < 6; ++i) mover.Advance(1.0f / 64.0f, moving.speed, true);
            shown.push_back(Measure(character, mover, tuning, measured));
        }
        std::sort(shown.begin(), shown.end());
        if (std::find(seen.begin(), seen.end(), shown) != seen.end()) continue;
        seen.push_back(shown);
        std::vector<Band> moved(size_t(kSides * kBands));
        float movedTop = 0.0f;
        for (size_t m : shown) {
            for (size_t b = 0; b < moved.size(); ++b) moved[b].Add(measured[m].bands[b]);
            movedTop = std::max(movedTop, measured[m].top);
        }
        CheckBands(moving.what.c_str(), moved, movedTop, seen.size() == 1, worst);
    }
    std::printf("%zu speeds showing %zu sets of poses, %zu poses in all; the worst over all speeds:\n", speeds.size(),
                seen.size(), measured.size());
    std::printf("height band  drawn but no volume, worst side       volume but not drawn\n");
    for (int b = 0; b < kBands; ++b) {
        std::printf("%.1f-%.1f m   %5.1f %% (%s)   %5.1f %% (%s)\n", double(b) * kBand, double(b + 1) * kBand,
                    worst[size_t(b)].meshOnly, worst[size_t(b)].meshOnlyWhere.c_str(), worst[size_t(b)].volumesOnly,
                    worst[size_t(b)].volumesOnlyWhere.c_str());
    }
}

}  // namespace

