/*
 * Runs the vault shop screen each frame. A LootContext is built over the app's state, account shop
 * events are applied, and the 3D vault scene is resynced when the account's vault revision
 * changes. The scene is then advanced and its events played as sounds, mouse presses are filtered
 * into it, and the screen's panel is drawn with its chosen action carried out. InitVault decides
 * through vaultReady whether any scene step runs at all. DrawVaultRoom renders the scene
 * separately and scales its viewport into pixels.
 */
#include "client/shop_screen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "client/client_app.h"
#include "client/rand01.h"
#include "client/test_hooks.h"
#include "ui/accessory_icons.h"
#include "ui/front_end_fit.h"
#include "ui/loadout_sync.h"
#include "ui/vault_glue.h"
#include "ui/vault_pointer.h"
#include "ui/vault_screen.h"

namespace {

// The vault's scene, one widget for the press rule of the widget context.
constexpr uint32_t kVaultSceneId = 43;

// The front-end sounds by their place in the start-up table.
enum FrontEndSound : int {
    kLaserBeam = 1,
    kWoosh = 2,
    kFootstep = 3,
    kExplosion = 4,
    kUpgrade = 6,
    kDoorOpen = 8,
    kDoorClose = 9,
    kFlames = 10,
    kGain = 11,
    kFanfare = 13,
};

// A row is picked by event kind. Its volume is multiplied by the event's volume and then by the
// tuning's eventSoundVolume.
struct VaultSound {
    int sound;
    float volume;       // times the event's strength
    float pitch;
    float pitchSpread;  // a random share of it is added
};

// What each of the scene's events sounds like, by its kind.
constexpr VaultSound kVaultSounds[8] = {
    {kLaserBeam, 0.45f, 1.0f, 0.0f},  // an item is on its way: its beam
    {kWoosh, 0.5f, 1.1f, 0.2f},       // its body drops from the beam
    {kFootstep, 0.7f, 0.8f, 0.4f},    // an impact
    {kGain, 0.6f, 1.0f, 0.1f},        // landed and revealed
    {kFanfare, 0.9f, 1.0f, 0.0f},     // an omega item
    {kDoorOpen, 0.8f, 1.0f, 0.0f},    // the pit opens
    {kDoorClose, 0.8f, 1.0f, 0.0f},   // and closes
    {kFlames, 0.6f, 1.0f, 0.15f},     // an item burns in the lava or dissolves
};

// In the front end's units, which the mouse and the screen's panels use.
vault::VaultViewport SceneViewport(const ClientApp& app)
{
    // Fits the framebuffer into front-end units, then takes the panel layout's viewport rectangle,
    // truncated to whole units.
    const ui::FrontEndFit fit = ui::FitFrontEnd(app.window.framebufferWidth, app.window.framebufferHeight);
    const menu::VaultLayout layout = menu::VaultPanelLayout(float(fit.width), float(fit.height));
    return {int(layout.viewportX), int(layout.viewportY), int(layout.viewportWidth), int(layout.viewportHeight)};
}

void PlayFrontEnd(ClientApp& app, int sound, float volume, float pitch)
{
    // Indices outside the front-end table play nothing.
    if (sound < 0 || sound >= audio::kFrontEndSoundCount) return;
    app.audio.Play(app.sounds.frontEnd[sound], volume * tune::g_tuning.eventSoundVolume, pitch);
}

void PlayVaultEvents(ClientApp& app, LootContext& loot)
{
    for (const vault::VaultEvent& event : app.vault.TakeEvents()) {
        // Kinds 8 and above play no sound but are still checked for landing. For example, if
        // Rand01 gives 0.75 for the woosh, the pitch is 1.1 + 0.2 × 0.25 = 1.15.
        if (event.kind < 8) {
            const VaultSound& sound = kVaultSounds[event.kind];
            const float pitch = sound.pitch + sound.pitchSpread * (Rand01() - 0.5f);
            PlayFrontEnd(app, sound.sound, sound.volume * event.volume, pitch);
        }
        if (event.kind == vault::kVaultItemLanded) {
            // A landed item is shown as revealed in the panel, and the time is noted for tests.
            ShowRevealedItem(loot, event.name);
            NoteVaultItemLandedForTest(loot.now);
        }
    }
}

std::vector<std::string> EveryItemName(const LootContext& loot)
{
    std::vector<std::string> names;
    // The account's entries, not the scene's, so destroy-all covers everything the account lists.
    for (const vault::VaultEntry& entry : VaultEntries(loot)) names.push_back(entry.name);
    return names;
}

void TakeVaultAction(ClientApp& app, LootContext& loot, int32_t action, const std::string& offer)
{
    // Delete and DestroyAll only arm this shared confirmation. Confirm carries out whichever one
    // is armed and then disarms it, while Cancel disarms it without acting.
    int32_t& confirmation = app.vaultConfirmation;
    switch (action) {
    case menu::kVaultBuy:
        HandleVaultBuy(loot, offer);
        break;
    case menu::kVaultMainMenu:
        // Leaving for the title clears the selection and restarts the screen's timer.
        app.vault.SelectOnly("");
        app.vaultScreenTime = 0.0;
        app.join.screen = Screen::Title;
        break;
    case menu::kVaultMove:
        HandleVaultMove(loot, app.vault.selection);
        break;
    case menu::kVaultDelete:
        if (!app.vault.selection.empty()) confirmation = menu::kConfirmDeletePicked;
        break;
    case menu::kVaultDestroyAll:
        if (app.vault.CountItems() > 0) confirmation = menu::kConfirmDestroyAll;
        break;
    case menu::kVaultConfirm:
        if (confirmation == menu::kConfirmDestroyAll) {
            HandleVaultDestroy(loot, EveryItemName(loot), true);
        } else if (confirmation == menu::kConfirmDeletePicked) {
            HandleVaultDestroy(loot, app.vault.selection, false);
        }
        confirmation = menu::kConfirmNone;
        break;
    case menu::kVaultCancel:
        confirmation = menu::kConfirmNone;
        break;
    default:
        break;
    }
}

}  // namespace

LootContext MakeLootContext(ClientApp& app, double now)
{
    LootContext loot(app.loot, app.loadout, app.loop.loadoutScreen.worn, app.skinName, tune::g_tuning,
                     app.accessories.catalogue, app.skins.catalogue);
    loot.account = &app.account;
    // The scene is null when the vault failed to set up, so the loot helpers never reach a scene
    // that was not initialised. The context is rebuilt each frame with the current time.
    loot.scene = app.vaultReady ? &app.vault : nullptr;
    loot.audio = &app.audio;
    loot.frontEndSounds = app.sounds.frontEnd;
    loot.volume = tune::g_tuning.eventSoundVolume;
    loot.ownEverything = app.ownEverything;
    loot.demo = app.demoVault;
    loot.now = now;
    loot.chosenSlot = &app.loop.loadoutScreen.slot;
    loot.heldWeapon = &app.loop.selectedWeapon;
    loot.heldSlot = &app.loop.selectedSlot;
    loot.accessoryPreview = app.hatFromOptions;
    return loot;
}

void InitVault(ClientApp& app)
{
    app.vaultReady = app.vault.Init(&app.vaultSettings);
    if (!app.vaultReady) {
        std::printf("[shop] the vault could not be set up; the shop shows its panel alone\n");
        return;
    }
    std::vector<vault::VaultItemModel> models;
    // Each accessory icon source gives one item model, posed on the first armour model's skeleton.
    for (const AccessoryIconSource& source : AccessoryIconSources(app.accessories, app.armours.models[0].skeleton)) {
        models.push_back(vault::VaultItemModel{source.model, source.transform});
    }
    app.vault.SetItemModels(models);
}

void RunShopScreen(ClientApp& app, double now, float frameTime)
{
    LootContext loot = MakeLootContext(app, now);
    if (app.revealOnShopEntry) {
        app.revealOnShopEntry = false;
        // The entry reveal runs once, because the flag is cleared first; 0.5 is passed as its
        // timing.
        ScheduleReveal(loot, app.firstReveal, app.firstRevealOffer, 0.5);
    }
    net::AccountClient::ShopEvent event;
    while (app.account.PollShopEvent(event)) ApplyShopEvent(loot, event);
    if (app.vaultReady) {
        const uint32_t revision = VaultRevision(loot);
        // The scene is resynced only when the revision differs from the last one shown.
        if (revision != app.vaultShownRevision) {
            app.vaultShownRevision = revision;
            app.vault.SyncWithAccount(VaultEntries(loot));
        }
    }
    if (LocalVault(loot)) RunPendingReveal(loot);
    app.vaultScreenTime += frameTime;
    if (app.vaultReady) {
        app.vault.Update(frameTime, float(now));
        PlayVaultEvents(app, loot);
        // The scene takes only the presses the widgets would: not a double-click's second press
        // after the click that opened the vault or closed its dialog.
        const vault::VaultViewport view = SceneViewport(app);
        // The pointer is turned off while a confirmation dialog is open.
        const bool pointerOn = app.vaultConfirmation == menu::kConfirmNone;
        ui::Input input = app.ui.input;
        const uint32_t key = ui::WidgetKey(kVaultSceneId, uint32_t(0));
        if (!pointerOn ||
            !app.ui.PressReaches(key, float(view.x), float(view.y), float(view.width), float(view.height))) {
            // Only this copy is changed, so the widgets still read the unaltered app.ui.input.
            input.mousePressed = 0;
        }
        const menu::VaultPointerResult pointer =
            menu::HandleVaultPointer(app.vault, app.vaultPointer, input, view, pointerOn);
        if (pointer.pickedUp) PlayFrontEnd(app, kWoosh, 0.5f, 1.3f);
        if (pointer.moveSelection) HandleVaultMove(loot, app.vault.selection);
    }
    std::string offer;
    // DrawVaultScreen fills `offer` alongside the action, and TakeVaultAction uses both.
    const int32_t action = int32_t(menu::DrawVaultScreen(app.ui, app.vaultSettings,
                                                 BuildVaultScreenView(loot, app.vaultConfirmation), offer));
    TakeVaultAction(app, loot, action, offer);
}

void DrawVaultRoom(ClientApp& app, const tune::LightingTuning& lighting, double now)
{
    // Draws only when the vault is set up and the Shop screen is showing.
    if (!app.vaultReady || app.join.screen != Screen::Shop) return;
    const ui::FrontEndFit fit = ui::FitFrontEnd(app.window.framebufferWidth, app.window.framebufferHeight);
    const vault::VaultViewport units = SceneViewport(app);
    if (fit.pixelsPerUnit == 1.0f) {
        app.vault.Draw(app.renderer, lighting, units, app.window.framebufferHeight, float(now));
        return;
    }
    // Drawn into the pixels the scaled-down screen leaves it; the pointer keeps the screen's units.
    const float k = fit.pixelsPerUnit;
    // For example, with 0.5 pixels per unit, a viewport at x 100 and width 600 units is drawn at x
    // 50 and width 300 pixels.
    const vault::VaultViewport pixels = {int(std::lround(float(units.x) * k)), int(std::lround(float(units.y) * k)),
                                         int(std::lround(float(units.width) * k)),
                                         int(std::lround(float(units.height) * k))};
    app.vault.Draw(app.renderer, lighting, pixels, app.window.framebufferHeight, float(now));
    // Set after drawing, so the scene's viewport holds front-end units rather than the pixel
    // rectangle it was just drawn into.
    app.vault.viewport = units;
}
