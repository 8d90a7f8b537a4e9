/*
 * Turns a fixed table of damage boxes into oriented boxes on a skeleton's joints, casts rays
 * against those boxes in the posed character, and times a hit tint for each body region.
 * BuildHitboxes must run first. It matches each row to a joint by name, bakes the row's rotation
 * and offset into a local matrix, and records each joint's region. RaycastHitboxes places every
 * box with model × joint × local and keeps the nearest hit. HitFlash keeps one timer per region,
 * and JointWeights maps those timers back onto joints through the region list that BuildHitboxes
 * filled in.
 */
#include "game/hit_volumes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The damage volumes of the character rig. The forearms' rows differ in the last digit of a half
// extent, as measured on the rig. The upper arms hold the whole pauldron and elbow pad, the upper
// torso the backpack, and the feet have volumes of their own that follow the ankle as it bends in
// a stride: a shot at the drawn body from any side, standing or moving at any speed, meets a volume.
const HitboxRow kRows[kHitboxTableRows] = {
    {"head", kRegionHead, {0.0f, 0.2126736f, 0.0f}, {0, 0, 0, 1}, {0.235621f, 0.2163548f, 0.2427295f}},
    {"torso_bottom", kRegionTorso, {0.0f, 0.0486952f, 0.0116392f}, {0, 0, 0, 1}, {0.144662f, 0.0719782f, 0.1191547f}},
    {"torso_top", kRegionTorso, {0.0f, 0.0369872f, 0.0035f}, {0, 0, 0, 1}, {0.144662f, 0.0924088f, 0.1335f}},
    {"upper_arm.l", kRegionLeftArm, {-0.0085f, 0.0625f, 0.0f}, {0, 0, 0, 1}, {0.0735f, 0.0995f, 0.077f}},
    {"forearm.l", kRegionLeftArm, {0.0095903f, 0.0083374f, -0.0052046f}, {0, 0, 0, 1}, {0.0542733f, 0.0470434f, 0.0781415f}},
    {"hand.l", kRegionLeftArm, {-0.0066395f, 0.0575563f, 0.0094105f}, {0, 0, 0, 1}, {0.0443537f, 0.0476058f, 0.0600741f}},
    {"upper_arm.r", kRegionRightArm, {0.0085f, 0.0625f, 0.0f}, {0, 0, 0, 1}, {0.0735f, 0.0995f, 0.077f}},
    {"forearm.r", kRegionRightArm, {-0.0095903f, 0.0083374f, -0.0052046f}, {0, 0, 0, 1}, {0.0542733f, 0.0470435f, 0.0781415f}},
    {"hand.r", kRegionRightArm, {0.0066395f, 0.0575563f, 0.0094105f}, {0, 0, 0, 1}, {0.0443537f, 0.0476058f, 0.0600741f}},
    {"upper_leg.l", kRegionLeftLeg, {0.0064386f, 0.0860311f, -0.0113768f}, {0, 0, 0, 1}, {0.0951328f, 0.067101f, 0.0782384f}},
    {"lower_leg.l", kRegionLeftLeg, {0.0f, 0.065f, -0.0005f}, {0, 0, 0, 1}, {0.057f, 0.108f, 0.085f}},
    {"upper_leg.r", kRegionRightLeg, {-0.0064386f, 0.0860311f, -0.0113768f}, {0, 0, 0, 1}, {0.0951328f, 0.067101f, 0.0782384f}},
    {"lower_leg.r", kRegionRightLeg, {0.0f, 0.065f, -0.0005f}, {0, 0, 0, 1}, {0.057f, 0.108f, 0.085f}},
    {"foot.l", kRegionLeftLeg, {0.0f, 0.004f, 0.0115f}, {0, 0, 0, 1}, {0.054f, 0.064f, 0.0515f}},
    {"foot.r", kRegionRightLeg, {0.0f, 0.004f, 0.0115f}, {0, 0, 0, 1}, {0.054f, 0.064f, 0.0515f}},
};

}  // namespace

const HitboxRow* HitboxTable() { return kRows; }

bool BuildHitboxes(HitboxSet& set, const anim::Skeleton& skeleton) {
    // The set starts empty, so a rebuild on another skeleton keeps no boxes from the last one;
    // every joint starts with kRegionNone, which JointWeights turns into 0.
    set.boxes.clear();
    set.jointRegion.assign(skeleton.jointNames.size(), kRegionNone);
    for (const HitboxRow& row : kRows) {
        // Linear search by name where the first matching joint wins; a row whose joint the
        // skeleton lacks is skipped, and the build does not fail.
        int32_t joint = -1;
        for (size_t j = 0; j < skeleton.jointNames.size(); ++j) {
            if (skeleton.jointNames[j] == row.joint) {
                joint = static_cast<int32_t>(j);
                break;
            }
        }
        if (joint < 0) continue;
        const float x = row.rotation[0], y = row.rotation[1], z = row.rotation[2], w = row.rotation[3];
        Hitbox box;
        box.offset = glm::vec3(row.offset[0], row.offset[1], row.offset[2]);
        box.halfExtents = glm::vec3(row.halfExtents[0], row.halfExtents[1], row.halfExtents[2]);
        box.joint = joint;
        box.region = row.region;
        glm::mat4& m = box.localMatrix;
        // These are the columns of a unit quaternion's rotation matrix. Every table row has (0, 0,
        // 0, 1), so x = y = z = 0 and w = 1 give the columns (1,0,0), (0,1,0) and (0,0,1), which
        // makes the local matrix a pure translation.
        m[0] = glm::vec4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
        m[1] = glm::vec4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
        m[2] = glm::vec4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
        m[3] = glm::vec4(box.offset, 1.0f);
        // A later row on the same joint overwrites an earlier row's region.
        set.jointRegion[joint] = row.region;
        set.boxes.push_back(box);
    }
    return !set.boxes.empty();
}

HitboxHit RaycastHitboxes(const HitboxSet& set, const std::vector<glm::mat4>& joints, const glm::mat4& model,
                          const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    HitboxHit result;
    // This also holds the nearest hit so far; each accepted box lowers it, and both tests below
    // then reject anything farther.
    result.distance = maxDistance;
    for (const Hitbox& box : set.boxes) {
        if (box.joint < 0 || static_cast<size_t>(box.joint) >= joints.size()) continue;
        const glm::mat4 world = model * joints[box.joint] * box.localMatrix;
        const glm::vec3 h = box.halfExtents;

        // Cheap sphere test around the box before the inverse.
        const glm::vec3 axis0(world[0]);
        // This is the squared length of the first world axis, the box's squared scale along it, so
        // the bounding radius is |h| times that scale.
        const float axisScale = axis0.x * axis0.x + axis0.y * axis0.y + axis0.z * axis0.z;
        const float radiusSquared = (h.x * h.x + h.y * h.y + h.z * h.z) * axisScale;
        const float radius = std::sqrt(radiusSquared);
        const glm::vec3 c = glm::vec3(world[3]) - origin;
        const float p = c.x * direction.x + c.y * direction.y + c.z * direction.z;
        // With a unit direction, p is the centre's distance along the ray; a sphere wholly behind
        // the origin or past the best hit cannot give a nearer one.
        if (p < -radius || p > result.distance + radius) continue;
        const glm::vec3 off = c - direction * p;
        if (off.x * off.x + off.y * off.y + off.z * off.z > radiusSquared) continue;

        // The ray goes into box space, where the box is axis-aligned with half extents h; an
        // affine map leaves the ray parameter t unchanged, so t values found here are world
        // distances.
        const glm::mat4 inverse = glm::inverse(world);
        const glm::vec3 o = glm::vec3(inverse * glm::vec4(origin, 1.0f));
        const glm::vec3 d = glm::vec3(inverse * glm::vec4(direction, 0.0f));
        float tNear = 0.0f;
        float tFar = result.distance;
        int axis = -1;
        float sign = 0.0f;
        bool missed = false;
        // Slab test: each axis gives the interval of t between its two faces, and the ray hits
        // when the latest entry is before the earliest exit. Example: o = (0,0,-1), d = (0,0,1)
        // and h = 0.5 give entry 0.5 and exit 1.5 on axis 2 with sign -1; axes 0 and 1 have d = 0
        // and |o| = 0, so tNear = 0.5 on the -z face.
        for (int i = 0; i < 3 && !missed; ++i) {
            if (std::fabs(d[i]) >= 1e-8f) {
                const float t1 = (-h[i] - o[i]) / d[i];
                const float t2 = (h[i] - o[i]) / d[i];
                float entry = t1, exit = t2, entrySign = -1.0f;
                if (t1 > t2) {
                    entry = t2;
                    exit = t1;
                    entrySign = 1.0f;
                }
                if (entry > tNear) {
                    tNear = entry;
                    axis = i;
                    sign = entrySign;
                }
                tFar = std::min(tFar, exit);
                if (tNear > tFar) missed = true;
            } else if (std::fabs(o[i]) > h[i]) {
                missed = true;
            }
        }
        // tNear starts at 0, so a ray that starts inside the box never raises it and is rejected;
        // the negated tests also reject NaN.
        if (missed || !(tNear > 0.0f) || !(tNear < result.distance)) continue;
        result.hit = true;
        result.distance = tNear;
        result.point = origin + direction * tNear;
        result.region = box.region;
        result.joint = box.joint;
        glm::vec3 local(0.0f);
        local[axis] = sign;  // tNear > 0 means some axis moved it
        // The entered face's local axis is carried into the world by the box's linear part and
        // then normalised; a zero length leaves the normal zero.
        const glm::vec3 n = glm::mat3(world) * local;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        result.normal = length > 0.0f ? n / length : glm::vec3(0.0f);
    }
    return result;
}

void HitFlash::Clear() {
    for (float& timer : timers) timer = 0.0f;
}

void HitFlash::Trigger(uint8_t region, float seconds) {
    // Only regions 0 to 5 have timers, so kRegionNone is ignored.
    if (region >= 6) return;
    // Keeps the longer of the running flash and the new one, so a short hit never cuts a longer
    // flash short.
    timers[region] = std::max(timers[region], seconds);
}

void HitFlash::Decay(float dt) {
    for (float& timer : timers) {
        if (timer > 0.0f) timer = std::max(timer - dt, 0.0f);
    }
}

bool HitFlash::Any() const {
    for (float timer : timers) {
        if (timer > 0.0f) return true;
    }
    return false;
}

void HitFlash::JointWeights(const HitboxSet& set, const HitFlash& flash, float duration, std::vector<float>& out) {
    out.assign(set.jointRegion.size(), 0.0f);
    // A duration that is not positive (NaN included), or no running timer, leaves every weight at
    // 0.
    if (!(duration > 0.0f) || !flash.Any()) return;
    const float scale = 1.0f / duration;
    for (size_t j = 0; j < set.jointRegion.size(); ++j) {
        const uint8_t region = set.jointRegion[j];
        // The weight is the fraction of the flash left, clamped: duration 0.2 with a timer of 0.1
        // gives 0.5, and a timer longer than the duration gives 1.
        if (region < 6) out[j] = std::clamp(flash.timers[region] * scale, 0.0f, 1.0f);
    }
}
