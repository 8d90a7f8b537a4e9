/*
 * Lists, then draws, the rigid models that go with the characters: held weapons, grenades in the
 * hand, worn accessories, sentries and shields. `CollectWeaponsPass` rebuilds `presentation.draws`
 * from the own character and the remote views in `CharacterFrame` and from the match state in
 * `MatchFrame`. It hangs grenades and accessories from joint matrices that the own animator and
 * the per-slot animators supply. `DrawWeaponsPass` hands the list to the renderer in list order
 * and then refreshes the own continuous-fire loop.
 */
#include "client/weapons_pass.h"

#include <algorithm>

#include "client/audio_system.h"
#include "client/character_drawing.h"
#include "client/game_session.h"
#include "client/startup_sounds.h"
#include "game/shield.h"
#include "render/renderer.h"

namespace {

// Leaves the tint and outline at the defaults `StaticDraw` gives them.
StaticDraw Draw(const render::StaticModel& model, const glm::mat4& matrix, float opacity)
{
    StaticDraw draw;
    draw.model = &model;
    draw.matrix = matrix;
    draw.opacity = opacity;
    return draw;
}

// A weapon draw in the row's tint, which is a base colour only when its fourth value is above 0.
StaticDraw WeaponDraw(const WorldModels& models, const tune::Tuning& tuning, int row, const glm::mat4& matrix,
                      float opacity)
{
    // The row picks both the weapon's model record and its tuning entry.
    StaticDraw draw = Draw(models.weapons[static_cast<size_t>(row)].model, matrix, opacity);
    const float* tint = tuning.Weapon(row).tint;
    // A tint whose fourth value is 0, such as {1, 0, 0, 0}, leaves the model in its own colours.
    if (tint[3] > 0.0f) {
        draw.coloured = true;
        draw.colour = glm::vec4(tint[0], tint[1], tint[2], tint[3]);
    }
    return draw;
}

int ClampedRow(int row)
{
    // Out-of-range rows are pulled to the nearest end: -1 becomes 0, and kWeaponCount + 2 becomes
    // kWeaponCount - 1.
    return std::clamp(row, 0, tune::Tuning::kWeaponCount - 1);
}

}  // namespace

glm::mat4 HeldWeaponMatrix(const glm::mat4& model, const glm::mat4& handJoint, int row, const WorldModels& models)
{
    const WeaponModelRecord& record = models.weapons[static_cast<size_t>(ClampedRow(row))];
    // The record's grip already holds the table's scale and offset, so the hand is given scale 1
    // and no offset here.
    return PlaceInHand(model, handJoint, record.grip, 1.0f, glm::vec3(0.0f));
}

glm::mat4 GrenadeHandMatrix(const glm::mat4& model, const glm::mat4& handJoint, const tune::GrenadeTuning& grenade)
{
    const glm::vec3 offset(grenade.gripOffset[0], grenade.gripOffset[1], grenade.gripOffset[2]);
    // No grip matrix of its own (identity); the grenade's tuning scale and offset place it
    // instead.
    return PlaceInHand(model, handJoint, glm::mat4(1.0f), grenade.gripScale, offset);
}

bool OwnGrenadeInHand(const PlayerState& state)
{
    // Any nonzero timer counts, whichever way it runs.
    return state.cookTicks != 0 || state.throwTicks != 0;
}

bool OwnGrenadeShown(const PlayerState& state, const tune::Tuning& tuning)
{
    if (state.cookTicks > 0) {
        return true;
    }
    // Seconds per tick; the max keeps a tick rate of 0 from dividing by zero.
    const float step = 1.0f / static_cast<float>(std::max(tuning.loop.tickRate, 1));
    // The first throw tick counts as time 0. At 60 ticks per second with a release time of 0.25,
    // throw ticks 1 to 15 show the grenade and tick 16 (exactly 0.25) hides it.
    return state.throwTicks != 0 && static_cast<float>(state.throwTicks - 1) * step < tuning.grenade.releaseTime;
}

bool RemoteGrenadeShown(const RemoteCharacterView& view, float throwTime, const tune::GrenadeTuning& grenade)
{
    // A negative throw time keeps a thrown grenade hidden.
    return view.grenadeHeld || (view.grenadeThrown && throwTime >= 0.0f && throwTime < grenade.releaseTime);
}

WornAccessories PreviewAccessories(const WornAccessories& worn, int hovered, const AccessoryCatalogue& catalogue)
{
    // A hovered index of -1, or one past the catalogue, leaves the worn set as it is.
    WornAccessories ids = worn;
    if (hovered >= 0 && static_cast<size_t>(hovered) < catalogue.size()) {
        ToggleWornAccessory(ids, catalogue[static_cast<size_t>(hovered)].slot, AccessoryIdOf(hovered), 0);
    }
    return ids;
}

void DrawAccessories(std::vector<StaticDraw>& draws, const AccessoryModels& accessories, const WornAccessories& ids,
                     const glm::mat4& model, const anim::Animator& joints, float opacity)
{
    // Written as !(opacity > 0) so that a NaN opacity also draws nothing.
    if (!(opacity > 0.0f) || NoAccessories(ids)) {
        return;
    }
    for (const uint8_t id : ids) {
        // Ids are 1-based into the records and 0 is an empty place: id 3 uses records[2].
        if (id == 0 || static_cast<size_t>(id - 1) >= accessories.records.size()) {
            continue;
        }
        const AccessoryModelRecord& record = accessories.records[static_cast<size_t>(id - 1)];
        // A negative joint means the rig has no bone to hang the accessory from.
        if (!record.loaded || record.joint < 0) {
            continue;
        }
        // The attachment is applied in the bone's space, then the joint's pose, then the
        // character's model matrix.
        draws.push_back(Draw(record.model, model * joints.JointMatrix(record.joint) * record.attachment, opacity));
    }
}

void CollectWeaponsPass(CharacterPresentation& presentation, const CharacterFrame& characters,
                        const MatchFrame& frame, const CharacterAssets& assets)
{
    std::vector<StaticDraw>& draws = presentation.draws;
    // Emptied on each call, so nothing from the last frame is drawn again.
    draws.clear();
    const tune::Tuning& tuning = *frame.tuning;
    const WorldModels& models = *assets.models;
    const OwnCharacterView& own = characters.own;
    const anim::Animator* ownAnimator = presentation.ownAnimator;
    // Without a hand joint no grenade can be placed, for the own character or any remote one.
    const bool handExists = assets.handJoint >= 0;

    // On screen 2 only the preview character is dressed, at full opacity; no match models are
    // listed.
    if (frame.screen == 2) {
        if (!own.shown || ownAnimator == nullptr) {
            return;
        }
        if (own.weaponPlaced) {
            // The loadout's primary row is clamped before it indexes the model table.
            draws.push_back(WeaponDraw(models, tuning, ClampedRow(frame.loadoutPrimary), own.weapon, 1.0f));
        }
        if (assets.accessories != nullptr) {
            const WornAccessories ids =
                PreviewAccessories(frame.loadoutAccessories, frame.previewAccessory, assets.accessories->catalogue);
            DrawAccessories(draws, *assets.accessories, ids, own.model, *ownAnimator, 1.0f);
        }
        return;
    }

    const PlayerState& state = frame.display;
    // Own models are listed only while playing and alive, with an animator to read joints from.
    const bool ownInMatch = frame.playing && own.shown && own.alive && ownAnimator != nullptr;
    if (ownInMatch) {
        if (own.weaponPlaced) {
            draws.push_back(WeaponDraw(models, tuning, StateWeaponRow(state), own.weapon, own.opacity));
        }
        if (assets.accessories != nullptr) {
            // Once joined, the game state's record of what the own player wears; before that, the
            // loadout's.
            const WornAccessories ids = frame.joined && frame.game != nullptr
                                            ? PlayerAccessories(*frame.game, frame.ownId)
                                            : WornAccessories(frame.loadoutAccessories);
            DrawAccessories(draws, *assets.accessories, ids, own.model, *ownAnimator, own.opacity);
        }
    }

    if (frame.joined && frame.game != nullptr) {
        // Each sentry adds three draws: base, yaw mount and head, each from its own matrix.
        if (models.sentryLoaded) {
            for (const net::SentryStateEntry& entry : frame.game->sentries) {
                const SentryParts parts = SentryPartMatrices(entry.position, entry.baseYaw, entry.yaw, entry.pitch,
                                                             tuning.sentry.modelScale);
                draws.push_back(Draw(models.sentryBase, parts.base, 1.0f));
                draws.push_back(Draw(models.sentryMount, parts.yawMount, 1.0f));
                draws.push_back(Draw(models.sentryHead, parts.head, 1.0f));
            }
        }
    }

    // A grenade needs both its model and the hand joint.
    const bool grenadeReady = models.grenadeLoaded && handExists;
    if (ownInMatch && grenadeReady && OwnGrenadeShown(state, tuning)) {
        const glm::mat4 hand = ownAnimator->JointMatrix(assets.handJoint);
        draws.push_back(Draw(models.grenade, GrenadeHandMatrix(own.model, hand, tuning.grenade), own.opacity));
    }

    for (const RemoteCharacterView& view : characters.remotes) {
        // Throw times and slot animators are both indexed by the remote's id.
        if (!grenadeReady || !RemoteGrenadeShown(view, characters.throwTimes[view.id], tuning.grenade)) {
            continue;
        }
        // The remote's opacity, taken at `frame.now`, is used for its grenade; a grenade at zero
        // opacity is not listed.
        const float opacity = RemoteCharacterOpacity(view, frame.now, tuning);
        if (!(opacity > 0.0f)) {
            continue;
        }
        const glm::mat4 hand = characters.slotAnimators[view.id].JointMatrix(assets.handJoint);
        draws.push_back(Draw(models.grenade, GrenadeHandMatrix(view.model, hand, tuning.grenade), opacity));
    }
    for (const RemoteCharacterView& view : characters.remotes) {
        // A row of 0 or below draws no weapon; a grenade held or thrown hides the weapon, as does
        // a weapon whose model did not load.
        if (!view.inView || view.weaponRow <= 0 || view.grenadeHeld || view.grenadeThrown || !view.weaponPlaced ||
            !models.weapons[static_cast<size_t>(ClampedRow(view.weaponRow))].loaded) {
            continue;
        }
        const float opacity = RemoteCharacterOpacity(view, frame.now, tuning);
        if (opacity > 0.0f) {
            draws.push_back(WeaponDraw(models, tuning, ClampedRow(view.weaponRow), view.weapon, opacity));
        }
    }
    if (assets.accessories != nullptr) {
        for (const RemoteCharacterView& view : characters.remotes) {
            if (!view.inView || NoAccessories(view.accessories)) {
                continue;
            }
            // Zero opacity is caught inside `DrawAccessories`.
            DrawAccessories(draws, *assets.accessories, view.accessories, view.model,
                            characters.slotAnimators[view.id], RemoteCharacterOpacity(view, frame.now, tuning));
        }
    }
    // Shields last: their plates are see-through and blend over everything else of the pass.
    if (frame.joined && frame.game != nullptr && models.shieldLoaded) {
        for (const net::ShieldStateEntry& entry : frame.game->shields) {
            // Shields with no hit points left are not drawn.
            if (entry.hitPoints <= 0) {
                continue;
            }
            Shield shield;
            shield.position = entry.position;
            shield.yaw = entry.yaw;
            draws.push_back(Draw(models.shield, ShieldModelMatrix(shield, tuning.shield), 1.0f));
            // Shield plates are drawn without an outline.
            draws.back().outline = false;
        }
    }
}

void UpdateOwnHum(const CharacterFrame& characters, const MatchFrame& frame, const CharacterAssets& assets)
{
    // No loop when not playing, without audio, or while the own character is hidden or dead.
    if (!frame.playing || frame.audio == nullptr || !characters.own.shown || !characters.own.alive) {
        return;
    }
    const PlayerState& state = frame.display;
    const int row = StateWeaponRow(state);
    const tune::WeaponTuning& weapon = frame.tuning->Weapon(row);
    // Any of these stops the loop: a grenade in hand, a weapon without continuous fire, the
    // trigger up, an empty magazine or a reload under way.
    if (OwnGrenadeInHand(state) || weapon.continuousFireSound == 0 || state.fireHeld == 0 || state.ammo == 0 ||
        state.reloadTicks != 0) {
        return;
    }
    // The weapon model's own fire sound comes first, then the start-up sound table; below 0 means
    // there is none.
    int32_t sound = assets.models != nullptr ? assets.models->weapons[static_cast<size_t>(row)].fireSound : -1;
    if (sound < 0 && frame.sounds != nullptr) {
        sound = frame.sounds->weaponFire[row];
    }
    if (sound < 0) {
        return;
    }
    // Without a weapon in the hand there is no muzzle; the loop then sits at the player.
    const glm::vec3 at = characters.own.weaponPlaced ? characters.own.muzzle : state.position;
    const tune::SoundTuning& sounds = frame.tuning->sound;
    // Emitter key 0 is the one slot kept for this loop, so each frame's call refreshes the same
    // emitter.
    frame.audio->UpdateEmitter(sound, 0, at, sounds.fireSoundNear, sounds.fireSoundFar, weapon.fireVolume,
                               weapon.firePitch);
}

void DrawWeaponsPass(CharacterPresentation& presentation, const CharacterFrame& characters, const MatchFrame& frame,
                     const CharacterAssets& assets, render::Renderer& renderer)
{
    // The list is rebuilt before drawing, so `presentation.draws` always holds this frame's
    // models.
    CollectWeaponsPass(presentation, characters, frame, assets);
    for (const StaticDraw& draw : presentation.draws) {
        renderer.DrawStatic(*draw.model, draw.matrix, frame.viewProj, frame.lighting,
                            draw.coloured ? &draw.colour : nullptr, draw.outline, draw.opacity);
    }
    // The hum is refreshed after the draws, once per frame.
    UpdateOwnHum(characters, frame, assets);
}
