/*
 * Builds each frame's character presentation: the own character, in a match or standing on the
 * loadout preview, and the remote characters the session's interpolation shows, followed by those
 * laid down by kill events. PoseCharacters clears the renderer's instances, then for each
 * character advances its animator, builds a model matrix, fills bones from a skin variant's
 * skeleton (with joint physics) or from the rig, appends them as instances and keeps the first
 * bone index, and places the held weapon and its muzzle. UploadCharacterInstances must run
 * afterwards: it reads those indices and skin joint maps to write per-joint hit-flash weights,
 * then uploads. Fallen state and per-slot animators live in CharacterFrame across frames.
 */
#include "client/character_instances.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "client/character_drawing.h"
#include "client/game_session.h"
#include "client/held_items.h"
#include "client/weapons_pass.h"
#include "game/angles.h"
#include "game/shot_geometry.h"
#include "render/renderer.h"
#include "render/skinned_model.h"

namespace {

// The model's yaw and the animator's upper- and lower-body turns for a view yaw and body yaw, by
// the torso mode of the pose settings.
void EnsureBoundToRig(anim::Animator& animator, const render::SkinnedModel& rig, const tune::Tuning& tuning)
{
    // Reset runs only when the animator is bound to another skeleton or none, so clip clocks carry
    // over between frames; remotes are always bound to armour row 0's skeleton, whatever model
    // draws them.
    if (animator.skeleton != &rig.skeleton) {
        animator.Reset(&rig.skeleton, &rig.clips, tuning.rig, tuning.movement.pose);
    }
}

// The bones of one character into `presentation.bones`: the skin's variant with its chains, else
// the rig's own joints.
void CharacterBones(CharacterPresentation& presentation, anim::JointPhysics& physics,
                    const render::SkinnedModel& model, const SkinVariantModel* variant,
                    const anim::Animator& animator, const glm::mat4& placement, const MatchFrame& frame)
{
    // A skin variant has its own skeleton, so its bones come from the joint map and chain physics
    // rather than straight from the rig.
    if (variant != nullptr) {
        SkinVariantBones(presentation, physics, *variant, animator, placement, frame.dt,
                         static_cast<float>(frame.now));
        return;
    }
    // Without a skin the chains rest; they are seeded again from the pose when one returns.
    physics.Reset();
    RigBones(animator, model, presentation.bones);
}

// Where a row's weapon sits in a hand and where its shots leave; false when it is not placed.
bool PlaceWeapon(const CharacterAssets& assets, const anim::Animator& animator, const glm::mat4& model, int row,
                 glm::mat4& weapon, glm::vec3& muzzle)
{
    // Row 0, rows at or past the weapon count, missing models or a hand joint below zero all
    // return false and leave `weapon` and `muzzle` untouched.
    if (row <= 0 || row >= tune::Tuning::kWeaponCount || assets.models == nullptr || assets.handJoint < 0) {
        return false;
    }
    const WeaponModelRecord& record = assets.models->weapons[static_cast<size_t>(row)];
    if (!record.loaded) {
        return false;
    }
    // The muzzle is derived from the finished weapon matrix, so shots leave from wherever the hand
    // has put the model this frame.
    weapon = HeldWeaponMatrix(model, WeaponHandJoint(animator, record), row, *assets.models);
    muzzle = MuzzlePoint(weapon, record);
    return true;
}

// Animates a remote character for the frame and places it: its model matrix, its bones when in
// view, and for a living one the weapon in its hand.
void PoseRemote(CharacterPresentation& presentation, CharacterFrame& characters, RemoteCharacterView& view,
                const BodyTurn& turn, float speed, bool onGround, const MatchFrame& frame,
                const CharacterAssets& assets, render::Renderer& renderer, const render::Frustum& frustum)
{
    const tune::Tuning& tuning = *frame.tuning;
    // Animators, throw times and chain physics are kept per player slot, so a player keeps its
    // animation state from frame to frame; the callers only pass ids below kMaxPlayers.
    const size_t slot = static_cast<size_t>(view.id);
    anim::Animator& animator = characters.slotAnimators[slot];
    EnsureBoundToRig(animator, assets.armours->models[0], tuning);
    characters.throwTimes[slot] =
        NextThrowTime(characters.throwTimes[slot], view.grenadeHeld, view.grenadeThrown, frame.dt);
    animator.throwClock = characters.throwTimes[slot];
    animator.SetHoldStyle(tuning.Weapon(view.weaponRow).holdStyle);
    // A negative frame time is clamped to zero so the animator never runs backwards.
    animator.Advance(std::max(frame.dt, 0.0f), speed, onGround);
    const SkinVariantModel* variant = nullptr;
    const render::SkinnedModel* model = CharacterSkinnedModel(assets, view.armour, view.skin, &variant);
    animator.ComputeJointMatrices(turn.upperYaw, turn.lowerYaw, presentation.bones);
    view.model = CharacterModelMatrix(view.position, turn.modelYaw, animator.rootBob, tuning.movement.pose);

    // The box spans the half width on x and z around the feet and the full character height above
    // them.
    const glm::vec3 reach(kCharacterBoundsHalfWidth, 0.0f, kCharacterBoundsHalfWidth);
    view.inView = render::BoxInFrustum(frustum, view.position - reach,
                                       view.position + reach + glm::vec3(0.0f, kCharacterBoundsHeight, 0.0f));
    // Characters out of view still animate, keeping their clocks running, but add no bone
    // instances and get no skinned model.
    if (view.inView) {
        view.skinned = model;
        view.skinJointMap = variant != nullptr ? &variant->jointMap : nullptr;
        CharacterBones(presentation, presentation.slotPhysics[slot], *model, variant, animator, view.model, frame);
        view.firstBone = renderer.AddInstances(presentation.bones, nullptr);
    }
    // A fallen character holds no weapon, so weaponPlaced keeps the default of a fresh view.
    if (!view.fallen) {
        view.weaponPlaced = PlaceWeapon(assets, animator, view.model, view.weaponRow, view.weapon, view.muzzle);
    }
}

// The frame's kill events lay their remote victims down; a fallen character that the live view
// shows again after leaving it out has respawned and stands up.
void UpdateFallen(CharacterFrame& characters, GameSession& game, int ownId)
{
    // The kill events are taken here, so each one lays its victim down in exactly one frame.
    for (const KillEventRecord& kill : game.TakeKillEvents()) {
        if (kill.victim == ownId) {
            continue;  // the own character falls by its own state
        }
        FallenCharacter& fallen = characters.fallen[kill.victim];
        fallen.down = true;
        fallen.seenGone = false;
        fallen.position = kill.position;
        fallen.yaw = kill.yaw;
        fallen.bodyYaw = kill.bodyYaw;
        fallen.armour = kill.armour;
        anim::Animator& animator = characters.slotAnimators[kill.victim];
        // Clearing `dead` first makes MarkDeath see a change and restart deathClock at zero.
        animator.dead = 0;  // a second death before standing up starts the fall again
        MarkDeath(animator, true);
    }
    std::array<bool, net::kMaxPlayers> shown{};
    for (const RemotePlayerView& view : game.remotePlayers) {
        if (view.id >= 0 && view.id < net::kMaxPlayers) {
            shown[static_cast<size_t>(view.id)] = true;
        }
    }
    for (size_t slot = 0; slot < characters.fallen.size(); ++slot) {
        FallenCharacter& fallen = characters.fallen[slot];
        if (!fallen.down) {
            continue;
        }
        // Standing up takes two steps: the slot must first drop out of the live view, then come
        // back. Example: killed while still listed at frame 10, it stays down; absent at frame 11
        // sets seenGone; listed again at frame 20, it is reset and stands.
        if (!shown[slot]) {
            fallen.seenGone = true;
        } else if (fallen.seenGone) {
            fallen = FallenCharacter{};
            MarkDeath(characters.slotAnimators[slot], false);
        }
    }
}

}  // namespace

void MarkDeath(anim::Animator& animator, bool dead)
{
    // Only a change of state resets deathClock, so calling this every frame with the same state
    // does not restart the death animation.
    if ((animator.dead != 0) == dead) {
        return;
    }
    animator.dead = dead ? 1 : 0;
    animator.deathClock = 0.0f;
}

void AnimateOwnInMatch(anim::Animator& animator, const PlayerState& display, const tune::Tuning& tuning, float dt,
                       std::vector<glm::mat4>& skinning)
{
    MarkDeath(animator, !CharacterAlive(display));
    animator.SetHoldStyle(tuning.Weapon(StateWeaponRow(display)).holdStyle);
    // throwTicks counts from 1: throwTicks 3 at a tick rate of 64 gives a throw clock of 2/64,
    // about 0.031 s. Cooking without a throw holds the clock at 0, and -1 means no throw, matching
    // NextThrowTime.
    if (display.throwTicks != 0) {
        animator.throwClock = float(display.throwTicks - 1) * float(1.0 / double(std::max(tuning.loop.tickRate, 1)));
    } else {
        animator.throwClock = display.cookTicks > 0 ? 0.0f : -1.0f;
    }
    // Only horizontal speed drives the gait, so falling or jumping does not look like running.
    const float speed = std::sqrt(display.velocity.x * display.velocity.x + display.velocity.z * display.velocity.z);
    animator.Advance(dt, speed, display.onGround != 0);
    const BodyTurn turn = TurnOf(display.yaw, display.bodyYaw, tuning.movement.pose);
    animator.ComputeJointMatrices(turn.upperYaw, turn.lowerYaw, skinning);
}

void LiftFallen(CharacterFrame& characters)
{
    // Every slot is cleared and its animator marked alive, whether or not it was down.
    for (size_t slot = 0; slot < characters.fallen.size(); ++slot) {
        characters.fallen[slot] = FallenCharacter{};
        MarkDeath(characters.slotAnimators[slot], false);
    }
}

bool CharacterAlive(const PlayerState& state)
{
    return state.health > 0 && state.respawnTicks == 0;
}

glm::mat4 CharacterModelMatrix(const glm::vec3& feet, float yawDegrees, float rootBob,
                               const tune::ModelPoseTuning& pose)
{
    // Translate, rotate, then scale, so the scale applies in model space. Example: feet y 0,
    // height offset 0.1, model scale 2 and bob 0.05 give an origin y of 0.2.
    const glm::vec3 origin(feet.x, feet.y + pose.modelHeightOffset + pose.modelScale * rootBob, feet.z);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), origin);
    model = glm::rotate(model, (yawDegrees + pose.modelYawOffset) * kDegToRad, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(model, glm::vec3(pose.modelScale));
}

float NextThrowTime(float previous, bool grenadeHeld, bool grenadeThrown, float dt)
{
    // Example with dt 0.016: a previous value of -1 and a thrown grenade give 0, the next frame
    // 0.016; holding it pins the clock to 0, neither case gives -1.
    if (grenadeHeld) {
        return 0.0f;
    }
    if (grenadeThrown) {
        return previous >= 0.0f ? previous + dt : 0.0f;
    }
    return -1.0f;
}

const render::SkinnedModel* CharacterSkinnedModel(const CharacterAssets& assets, int armour, uint8_t skin,
                                                   const SkinVariantModel** variant)
{
    *variant = assets.skins != nullptr ? SkinVariant(*assets.skins, armour, skin) : nullptr;
    // A skin variant wins; otherwise the armour's own model when its row is in range and usable,
    // else row 0, which armour 0 always gets.
    if (*variant != nullptr) {
        return &(*variant)->model;
    }
    if (armour >= 1 && armour < tune::Tuning::kArmorCount && assets.armours->usable[static_cast<size_t>(armour)]) {
        return &assets.armours->models[static_cast<size_t>(armour)];
    }
    return &assets.armours->models[0];
}

// The yaw that turns the loadout's preview character to face its camera, before any drag.
float PreviewFacing(const tune::CameraTuning& camera, const glm::vec3& feet)
{
    // atan2 of the x and z offsets from the preview eye to the feet gives a yaw measured from +z
    // toward +x. Example: eye at the origin and feet at (0, 0, 5) give 0 degrees.
    return glm::degrees(std::atan2(feet.x - camera.previewEye[0], feet.z - camera.previewEye[2]));
}

void RigBones(const anim::Animator& animator, const render::SkinnedModel& model, std::vector<glm::mat4>& bones)
{
    // The model's bind matrices are used when it has one per joint or the animator is unbound,
    // else the animator skeleton's; joints past the chosen list keep their raw joint matrix.
    const size_t n = animator.jointMatrices.size();
    const std::vector<glm::mat4>& binds =
        model.skeleton.inverseBindMatrices.size() >= n || animator.skeleton == nullptr
            ? model.skeleton.inverseBindMatrices
            : animator.skeleton->inverseBindMatrices;
    bones.resize(n);
    for (size_t j = 0; j < n; ++j) {
        bones[j] = j < binds.size() ? animator.jointMatrices[j] * binds[j] : animator.jointMatrices[j];
    }
}

void SkinVariantBones(CharacterPresentation& presentation, anim::JointPhysics& physics,
                      const SkinVariantModel& variant, const anim::Animator& animator, const glm::mat4& model,
                      float dt, float time)
{
    const anim::Skeleton& skeleton = variant.model.skeleton;
    const size_t n = skeleton.parents.size();
    // The physics is rebuilt only when the skeleton changes; joints without a box keep a default
    // ChainJointBox.
    if (physics.model != &skeleton) {
        presentation.boxes.assign(n, anim::ChainJointBox{});
        for (size_t j = 0; j < n && j < variant.model.jointBoxes.size(); ++j) {
            const render::JointBox& box = variant.model.jointBoxes[j];
            presentation.boxes[j] = {box.min, box.max, box.valid != 0};
        }
        physics.Build(skeleton, presentation.boxes, variant.jointMap);
    }
    std::vector<glm::mat4>& joints = presentation.joints;
    joints.resize(n);
    // A joint the rig lacks reads its parent's matrix written earlier in this pass, so
    // evaluationOrder has to list parents before their children.
    for (const int32_t j : skeleton.evaluationOrder) {
        const size_t index = static_cast<size_t>(j);
        const int32_t rigJoint = index < variant.jointMap.size() ? variant.jointMap[index] : -1;
        if (rigJoint >= 0) {
            joints[index] = animator.JointMatrix(rigJoint);
            continue;
        }
        // A joint the rig lacks hangs rigidly from its parent until the chains move it.
        const int32_t parent = skeleton.parents[index];
        const glm::mat4& above = parent < 0 ? skeleton.rootMatrix : joints[static_cast<size_t>(parent)];
        joints[index] = above * anim::JointLocalMatrix(skeleton.restPose[index]);
    }
    // The chains step with the character's model matrix, and only then are the bones formed as
    // joint times inverse bind.
    physics.Step(joints, model, dt, time, anim::JointPhysicsParameters{});
    presentation.bones.resize(n);
    for (size_t j = 0; j < n; ++j) {
        presentation.bones[j] =
            j < skeleton.inverseBindMatrices.size() ? joints[j] * skeleton.inverseBindMatrices[j] : joints[j];
    }
}

glm::mat4 WeaponHandJoint(const anim::Animator& animator, const WeaponModelRecord& record)
{
    // Without a hand joint the weapon is placed from the identity matrix.
    return record.handJoint >= 0 ? animator.JointMatrix(record.handJoint) : glm::mat4(1.0f);
}

void PoseCharacters(CharacterPresentation& presentation, CharacterFrame& characters, const MatchFrame& frame,
                    const CharacterAssets& assets, anim::Animator& ownAnimator, render::Renderer& renderer,
                    const render::Frustum& frustum)
{
    const tune::Tuning& tuning = *frame.tuning;
    const tune::ModelPoseTuning& pose = tuning.movement.pose;
    // Clearing first makes the first-bone indices that AddInstances returns count from a fresh
    // list this frame.
    renderer.ClearInstances();
    presentation.ownAnimator = &ownAnimator;

    // The own character: in a match, or standing on the loadout screen.
    OwnCharacterView& own = characters.own;
    // The own view is rebuilt every frame, so nothing placed in an earlier frame survives.
    own = OwnCharacterView{};
    const bool preview = frame.screen == 2;
    own.shown = preview || frame.playing;
    if (own.shown) {
        const PlayerState& state = frame.display;
        uint8_t skin = frame.loadoutSkin;
        int armour = frame.loadoutArmour;
        if (preview) {
            const float facing = PreviewFacing(tuning.camera, frame.previewFeet);
            // previewTurn adds the player's drag on top of the facing toward the camera.
            own.model = CharacterModelMatrix(frame.previewFeet, facing + frame.previewTurn, ownAnimator.rootBob, pose);
            own.alive = true;
        } else {
            const BodyTurn turn = TurnOf(state.yaw, state.bodyYaw, pose);
            own.model = CharacterModelMatrix(state.position, turn.modelYaw, ownAnimator.rootBob, pose);
            own.alive = CharacterAlive(state);
            // In a match the armour comes from the state, and the skin from the game only once
            // joined, else the loadout's.
            armour = StateArmorRow(state);
            if (frame.joined && frame.game != nullptr) {
                skin = PlayerSkin(*frame.game, frame.ownId);
            }
        }
        const SkinVariantModel* variant = nullptr;
        own.skinned = CharacterSkinnedModel(assets, armour, skin, &variant);
        own.skinJointMap = variant != nullptr ? &variant->jointMap : nullptr;
        CharacterBones(presentation, presentation.ownPhysics, *own.skinned, variant, ownAnimator, own.model, frame);
        own.firstBone = renderer.AddInstances(presentation.bones, nullptr);
        own.opacity = preview ? 1.0f : OwnMatchOpacity(frame);

        if (preview) {
            // The preview shows the loadout's primary, clamped into the weapon rows.
            const int row = std::clamp(static_cast<int>(frame.loadoutPrimary), 0, tune::Tuning::kWeaponCount - 1);
            own.weaponPlaced = PlaceWeapon(assets, ownAnimator, own.model, row, own.weapon, own.muzzle);
        } else if (own.alive && !OwnGrenadeInHand(state)) {
            own.weaponPlaced = PlaceWeapon(assets, ownAnimator, own.model, StateWeaponRow(state), own.weapon, own.muzzle);
        }
        // An unplaced weapon leaves the muzzle at the origin.
        if (!own.weaponPlaced) {
            own.muzzle = glm::vec3(0.0f);
        }
    }

    // The remote characters the interpolation shows, in its order, then the fallen ones.
    characters.remotes.clear();
    // Remotes are cleared even when not joined, but fallen state is then neither updated nor
    // drawn.
    if (frame.game == nullptr || !frame.joined) {
        return;
    }
    UpdateFallen(characters, *frame.game, frame.ownId);
    for (const RemotePlayerView& shown : frame.game->remotePlayers) {
        // A fallen player is skipped here so it is drawn once, lying down, by the loop below.
        if (shown.id < 0 || shown.id >= net::kMaxPlayers || characters.fallen[static_cast<size_t>(shown.id)].down) {
            continue;
        }
        RemoteCharacterView view;
        view.id = static_cast<uint32_t>(shown.id);
        view.position = shown.position;
        view.aim = ViewDirection(shown.yaw, shown.pitch);
        // An out-of-range weapon index falls back to row 0, which PlaceWeapon never places.
        view.weaponRow = shown.weapon < tune::Tuning::kWeaponCount ? shown.weapon : 0;
        view.accessories = PlayerAccessories(*frame.game, shown.id);
        view.skin = PlayerSkin(*frame.game, shown.id);
        view.armour = shown.armour;
        view.ember = shown.burning;
        view.firing = shown.firing;
        view.grenadeHeld = shown.cooking;
        view.grenadeThrown = shown.throwing;
        view.invisible = shown.powerActive;
        PoseRemote(presentation, characters, view, TurnOf(shown.yaw, shown.bodyYaw, pose), shown.speed,
                   shown.onGround, frame, assets, renderer, frustum);
        characters.remotes.push_back(view);
    }
    // Fallen characters come after the shown ones in `remotes`, posed with zero speed on the
    // ground.
    for (size_t slot = 0; slot < characters.fallen.size(); ++slot) {
        const FallenCharacter& fallen = characters.fallen[slot];
        if (!fallen.down) {
            continue;
        }
        RemoteCharacterView view;
        view.id = static_cast<uint32_t>(slot);
        view.fallen = true;
        view.position = fallen.position;
        view.aim = ViewDirection(fallen.yaw, 0.0f);
        view.accessories = PlayerAccessories(*frame.game, static_cast<int>(slot));
        view.skin = PlayerSkin(*frame.game, static_cast<int>(slot));
        view.armour = fallen.armour;
        PoseRemote(presentation, characters, view, TurnOf(fallen.yaw, fallen.bodyYaw, pose), 0.0f, true, frame,
                   assets, renderer, frustum);
        characters.remotes.push_back(view);
    }
}

void UploadCharacterInstances(CharacterFrame& characters, const CharacterAssets& assets, render::Renderer& renderer)
{
    // Each flash is weighted against this length to give per-joint flash values.
    const float length = assets.tuning->shotFeedback.hitFlashTime;
    const auto write = [&](int firstBone, const std::vector<int32_t>* jointMap, const HitFlash& flash) {
        // Characters without instances this frame, with no flash, or with no hitboxes get no
        // values written.
        if (firstBone < 0 || !flash.Any() || assets.hitboxes == nullptr) {
            return;
        }
        HitFlash::JointWeights(*assets.hitboxes, flash, length, characters.flashWeights);
        if (jointMap == nullptr) {
            renderer.SetInstanceValues(firstBone, characters.flashWeights);
            return;
        }
        // A skin's joints flash with the rig joint of the same name; its extra joints do not.
        characters.flashValues.resize(jointMap->size());
        for (size_t j = 0; j < jointMap->size(); ++j) {
            const int32_t rigJoint = (*jointMap)[j];
            characters.flashValues[j] = rigJoint >= 0 && static_cast<size_t>(rigJoint) < characters.flashWeights.size()
                                            ? characters.flashWeights[static_cast<size_t>(rigJoint)]
                                            : 0.0f;
        }
        renderer.SetInstanceValues(firstBone, characters.flashValues);
    };
    if (characters.own.shown) {
        write(characters.own.firstBone, characters.own.skinJointMap, characters.ownHitFlash);
    }
    for (const RemoteCharacterView& view : characters.remotes) {
        // Flashes are indexed by player slot, matching the id that PoseRemote uses.
        write(view.firstBone, view.skinJointMap, characters.hitFlashes[view.id]);
    }
    // Upload runs after every value is written, since the values go into instance storage.
    renderer.UploadInstances();
}

BodyTurn TurnOf(float yaw, float bodyYaw, const tune::ModelPoseTuning& pose)
{
    BodyTurn turn;
    turn.modelYaw = yaw;
    // Mode 0 turns the model with the body and the upper body toward the view yaw; mode 1 faces
    // the model to the view and turns the lower body back to the body yaw; any other mode faces
    // the view with both turns left at BodyTurn's defaults.
    if (pose.yawMode == 0) {
        turn.modelYaw = bodyYaw;
        turn.upperYaw = AngleDelta(bodyYaw, yaw);
    } else if (pose.yawMode == 1) {
        turn.lowerYaw = AngleDelta(yaw, bodyYaw);
    }
    return turn;
}
