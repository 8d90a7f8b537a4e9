/*
 * Loads the held-weapon models and the sentry, shield and grenade models, and gives the matrices
 * that place them. For each weapon row it loads the model, builds the grip matrix from tuning,
 * looks up the hand joint and reads the "barrel" socket. MuzzlePoint later carries that socket
 * through the weapon's drawn matrix. The sentry file is loaded three times, each time skipping the
 * other two parts' prefixes, so that base, yaw mount and head become separate models.
 * DestroyWorldModels releases every model and lowers the loaded flags.
 */
#include "client/world_models.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/character_models.h"
#include "game/asset_paths.h"
#include "game/grenade_pose.h"

namespace {

// The part prefixes inside the one sentry file, in the order of the sentryBase, sentryMount and
// sentryHead models that LoadPowerModels fills.
constexpr const char* kSentryParts[3] = {"sentry_base", "sentry_yaw_mount", "sentry_head"};

// Every prop model loads with the renderer's texture size cap; every other option keeps its
// default.
render::StaticModelOptions PropOptions(const tune::Tuning& tuning)
{
    render::StaticModelOptions options;
    options.textureSizeCap = tuning.renderer.textureSizeCap;
    return options;
}

// The longest side of the model's bounds, and on which axis.
float LongestSide(const render::StaticModel& model, int& axis)
{
    const glm::vec3 size = model.boundsMax - model.boundsMin;
    // Ties go to the earlier axis: a size of (0.2, 0.5, 0.5) picks y (1), and a cube picks x (0).
    axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    return size[axis];
}

}  // namespace

// The grip applies scale first, then rotation, then the offset.
glm::mat4 WeaponGripMatrix(const tune::WeaponTuning& row)
{
    const glm::vec3 offset(row.gripOffset[0], row.gripOffset[1], row.gripOffset[2]);
    // Tuning stores the quaternion as x, y, z, w, while glm's constructor takes w first, hence
    // index 3 leads.
    const glm::quat rotation(row.gripRotation[3], row.gripRotation[0], row.gripRotation[1], row.gripRotation[2]);
    const glm::vec3 scale(row.gripScale[0], row.gripScale[1], row.gripScale[2]);
    // Normalising the quaternion keeps a tuned value of non-unit length a pure rotation, so only
    // gripScale changes the size.
    return glm::scale(glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(glm::normalize(rotation)), scale);
}

void LoadWeaponModels(WorldModels& models, const tune::Tuning& tuning, const anim::Skeleton& rig)
{
    // Only a warning: every row is still loaded, and each row reports its own missing joint below.
    if (FindJointByName(rig, "hand.r") < 0) {
        std::fprintf(stderr, "[weapon] no hand.r joint; nothing will be held\n");
    }
    // Row 0 is never loaded; its record keeps whatever it held.
    for (int row = 1; row < tune::Tuning::kWeaponCount; ++row) {
        const tune::WeaponTuning& weapon = tuning.Weapon(row);
        WeaponModelRecord& record = models.weapons[static_cast<size_t>(row)];
        // An empty model name means the row has no model: its record is left untouched and nothing
        // is printed.
        if (weapon.model[0] == '\0') {
            continue;
        }
        // On a failed load the record is left as it was and the row is reported, so its loaded
        // flag is not raised here.
        if (!record.model.Load(AssetPath(weapon.model).c_str(), PropOptions(tuning))) {
            std::fprintf(stderr, "[weapon] %s: no model at %s\n", weapon.displayName, weapon.model);
            continue;
        }
        record.loaded = true;
        record.grip = WeaponGripMatrix(weapon);
        // A negative index is kept as it is and only reported.
        record.handJoint = FindJointByName(rig, weapon.attachBone);
        if (record.handJoint < 0) {
            std::fprintf(stderr, "[weapon] %s: no '%s' joint on the rig; it will sit at the character's origin\n",
                         weapon.displayName, weapon.attachBone);
        }
        // The identity is the fallback, so a weapon without the socket fires from the grip's
        // origin in MuzzlePoint.
        record.barrel = glm::mat4(1.0f);
        if (!record.model.FindSocket("barrel", record.barrel)) {
            std::fprintf(stderr, "[weapon] %s: no 'barrel' socket; firing from the grip\n", weapon.displayName);
        }
        int axis = 0;
        const float side = LongestSide(record.model, axis);
        // The largest of the three grip scale components stands for the size in the hand.
        const float gripScale = std::max({weapon.gripScale[0], weapon.gripScale[1], weapon.gripScale[2]});
        // The socket's place along the longest axis, as a fraction of the length measured from the
        // lower bound. For example, a lower bound of -0.1, a side of 0.8 and a socket at 0.5 give
        // 0.75, printed as 75%. A model of zero length prints 0.
        const float barrelAt = side > 0.0f ? (record.barrel[3][axis] - record.model.boundsMin[axis]) / side : 0.0f;
        std::printf("[weapon] %-8s %.2f m long in hand (gripScale %.2f), barrel at %.0f%% of its length\n",
                    weapon.displayName, side * gripScale, gripScale, barrelAt * 100.0f);
    }
}

void LoadPowerModels(WorldModels& models, const tune::Tuning& tuning)
{
    // One path serves all three part loads.
    const std::string sentryPath = AssetPath(tuning.sentry.model);
    render::StaticModel* parts[3] = {&models.sentryBase, &models.sentryMount, &models.sentryHead};
    // The flag starts true and is ANDed with each part's result, so one failed part makes it
    // false. The load sits on the left of &&, so all three parts are still attempted.
    models.sentryLoaded = true;
    for (int keep = 0; keep < 3; ++keep) {
        render::StaticModelOptions options = PropOptions(tuning);
        for (int other = 0; other < 3; ++other) {
            if (other != keep) {
                // For example, keep 1 skips "sentry_base" and "sentry_head" and leaves only the
                // yaw mount.
                options.skipPrefixes.push_back(kSentryParts[other]);
            }
        }
        models.sentryLoaded = parts[keep]->Load(sentryPath.c_str(), options) && models.sentryLoaded;
    }
    if (!models.sentryLoaded) {
        std::fprintf(stderr, "[sentry] no model at %s; turrets will be invisible\n", tuning.sentry.model);
    }
    models.shieldLoaded = models.shield.Load(AssetPath(tuning.shield.model).c_str(), PropOptions(tuning));
    if (!models.shieldLoaded) {
        std::fprintf(stderr, "[shield] no model at %s; plates will be invisible\n", tuning.shield.model);
    }
    models.grenadeLoaded = models.grenade.Load(AssetPath(tuning.grenade.model).c_str(), PropOptions(tuning));
    if (!models.grenadeLoaded) {
        std::fprintf(stderr, "[grenade] no model at %s; throws will be invisible\n", tuning.grenade.model);
        // Without a grenade model there is nothing to measure, so the size line is not printed.
        return;
    }
    int axis = 0;
    const float across = LongestSide(models.grenade, axis);
    std::printf("[grenade] %.2f m across in hand (gripScale %.2f), physics radius %.2f m\n",
                across * GrenadeDrawScale(tuning), tuning.grenade.gripScale, tuning.grenade.radius);
}

void DestroyWorldModels(WorldModels& models)
{
    // Each record is destroyed and its flag lowered, including rows that never loaded.
    for (WeaponModelRecord& record : models.weapons) {
        record.model.Destroy();
        record.loaded = false;
    }
    models.sentryBase.Destroy();
    models.sentryMount.Destroy();
    models.sentryHead.Destroy();
    models.shield.Destroy();
    models.grenade.Destroy();
    models.sentryLoaded = models.shieldLoaded = models.grenadeLoaded = false;
}

glm::vec3 MuzzlePoint(const glm::mat4& weaponMatrix, const WeaponModelRecord& record)
{
    // Column 3 of the product is the barrel socket's origin in the weapon matrix's space.
    return glm::vec3((weaponMatrix * record.barrel)[3]);
}
