/*
 * Starts and stops the windowed client. StartWindowedClient builds its parts in a fixed order:
 * window, renderer, UI batch, map, armour models, sheets, effects, audio, animators, accessories,
 * vault, loadout, weapon models and hitboxes, then the account and the update check. A fatal
 * failure before the renderer exists destroys only the window; a later one calls DestroyGraphics,
 * which releases what holds GL objects and then the window. Failures that are not fatal print a
 * line and start-up goes on without that part. ChooseFirstScreen runs last, once everything
 * exists, and ShutDownWindowedClient reverses the order: network, local server, audio, graphics.
 */
#include "client/shop_screen.h"
#include "ui/loadout_sync.h"
#include "client/client_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/held_window_size.h"
#include "client/install_wait.h"
#include "client/stranded_build_restart.h"
#include "client/test_hooks.h"
#include "client/update_actions.h"
#include "game/asset_paths.h"
#include "game/match_options.h"
#include "game/progression.h"
#include "game/team.h"
#include "net/address_lookup.h"
#include "net/udp_socket.h"
#include "online/install_repair.h"
#include "online/installation_value.h"
#include "platform/clock.h"
#include "render/sky_settings.h"

namespace {

constexpr const char* kWindowTitle = "Zell War -- third person";
// The highest row --weapon may pick as the primary; for example --weapon 12 becomes row 9.
constexpr int kHighestPrimaryRow = 9;

// Used only when the renderer failed to start, so nothing but the window has to go.
void DestroyWindowOnly(ClientApp& app)
{
    app.window.Destroy();
}

// Everything that holds GL objects, then the window: the way out of a fatal step once the
// renderer exists.
void DestroyGraphics(ClientApp& app)
{
    // The flagged parts are released only when their Init succeeded, and each flag is cleared so
    // the same part is not released twice.
    if (app.effectsReady) {
        app.effects.Destroy();
        app.effectsReady = false;
    }
    app.healthBomb.Destroy();
    DestroyWorldModels(app.worldModels);
    DestroyAccessoryModels(app.accessories);
    for (SpriteSheet& sheet : app.mapPreviews) sheet.Destroy();
    app.mapPreviews.clear();
    app.mapPreviewIcons.clear();
    app.metalSheet.Destroy();
    for (HudSheet* sheet : {&app.characterSheet, &app.weaponSheet, &app.powerSheet, &app.statSheet}) {
        sheet->sprites.Destroy();
    }
    app.resourcesSheet.Destroy();
    if (app.uiReady) {
        app.ui.batch.Shutdown();
        app.uiReady = false;
    }
    app.menuArt.Shutdown();
    app.vault.Shutdown();
    app.vaultReady = false;
    app.accessoryIcons.Release();
    app.accessoryIconList.clear();
    app.lights.Destroy();
    DestroySkinModels(app.skins);
    DestroyMap(app.map);
    DestroyArmourModels(app.armours);
    // The renderer goes after everything that was drawn with it, and the window goes last of all.
    if (app.rendererReady) {
        app.renderer.Destroy();
        app.rendererReady = false;
    }
    app.window.Destroy();
}

// The HUD's pictures of the armours, weapons, powers and stats, each looked up by its row label.
void LoadHudSheets(ClientApp& app, const tune::Tuning& tuning)
{
    // Each call passes a label prefix, a row count and a lambda giving each row's id, so each icon
    // sits at its tuning row's index.
    LoadHudSheet(app.characterSheet, "sprites/character_portraits.png", "sprites/character_portraits.json",
                 "character", tune::Tuning::kArmorCount, [&](int32_t i) { return tuning.Armor(i).id; });
    LoadHudSheet(app.weaponSheet, "sprites/weapons-sheet.png", "sprites/weapons.json", "weapon",
                 tune::Tuning::kWeaponCount, [&](int32_t i) { return tuning.Weapon(i).id; });
    LoadHudSheet(app.powerSheet, "sprites/powers.png", "sprites/powers.json", "power", tune::Tuning::kPowerCount,
                 [&](int32_t i) { return tuning.Power(i).id; });
    app.portraits = HudSheetIcons(app.characterSheet);
    app.weaponIcons = HudSheetIcons(app.weaponSheet);
    app.powerIcons = HudSheetIcons(app.powerSheet);
    // The stat sheet is keyed by upgrade track through StatKey, and the ability picture is found
    // by its label alone.
    LoadHudSheet(app.statSheet, "sprites/stats.png", "sprites/stats.json", "stat", kUpgradeTrackCount,
                 [](int32_t i) { return StatKey(uint8_t(i)); });
    app.statIcons = HudSheetIcons(app.statSheet);
    app.abilityIcon = HudSheetLabelIcon(app.statSheet, "ability");
}

void LoadSheets(ClientApp& app, const tune::Tuning& tuning)
{
    // The grid size comes from the drop tuning; a failed load only means the drops are not drawn.
    if (!app.resourcesSheet.Load(AssetPath("sprites/resources.png"), tuning.match.drops.sheetColumns,
                                  tuning.match.drops.sheetRows)) {
        std::printf("[resources] sprite sheet unavailable; drops will not be drawn\n");
    }
    // LoadSkyFile returns how many settings it read, and the line is printed only when there are
    // some.
    const int skySettings = LoadSkyFile();
    if (skySettings > 0) {
        std::printf("[sky] %d settings from assets/skies\n", skySettings);
    }
    LoadHudSheets(app, tuning);
    const char* metalPath = "sprites/metal.png";
    if (!app.metalSheet.Load(AssetPath(metalPath), 1, 1)) {
        std::printf("[metal] no %s; the HUD will show the number alone\n", metalPath);
    }
    // One sheet per map, so a preview's index is its map's index.
    app.mapPreviews.resize(size_t(GetMapCount()));
    for (int i = 0; i < GetMapCount(); ++i) {
        const MapInfo& info = GetMapInfo(i);
        // An empty previewImage skips the load, so that map's sheet stays unloaded and the picker
        // shows its name.
        const bool loaded = info.previewImage[0] != '\0' && app.mapPreviews[size_t(i)].Load(AssetPath(info.previewImage), 1, 1);
        if (!loaded) {
            std::printf("[maps] no preview for %s; the picker will use its name\n", info.displayName);
        }
    }
    app.mapPreviewIcons.clear();
    for (const SpriteSheet& sheet : app.mapPreviews) {
        // Every sheet gets an icon, loaded or not, so mapPreviewIcons stays indexed by map like
        // mapPreviews.
        app.mapPreviewIcons.push_back(
            SheetIcon{sheet.texture, sheet.columns, sheet.rows, sheet.textureWidth, sheet.textureHeight, 0, 0});
    }
}

// The own animator and every slot animator take armour 0's skeleton and clips, so this must run
// after LoadArmourModels. The throw times start at -1, the value NextThrowTime gives when no
// grenade is held or thrown.
void ResetAnimators(ClientApp& app, const tune::Tuning& tuning)
{
    const render::SkinnedModel& rig = app.armours.models[0];
    app.ownAnimator.Reset(&rig.skeleton, &rig.clips, tuning.rig, tuning.movement.pose);
    for (anim::Animator& animator : app.characters.slotAnimators) {
        animator.Reset(&rig.skeleton, &rig.clips, tuning.rig, tuning.movement.pose);
    }
    app.characters.throwTimes.fill(-1.0f);
    // Stays -1 when the rig has no "hand.r" joint.
    app.handJoint = FindJointByName(rig.skeleton, "hand.r");
}

// An empty name changes nothing, and an unknown name prints a line. A known one is toggled into
// the loadout's accessories, which the fresh loadout leaves empty, so the hat is worn.
void WearHatOption(ClientApp& app, const std::string& name)
{
    if (name.empty()) return;
    const AccessoryCatalogue& catalogue = app.accessories.catalogue;
    const int index = FindAccessory(catalogue, name);
    if (index < 0) {
        std::fprintf(stderr, "[accessories] --hat %s: no such accessory\n", name.c_str());
        return;
    }
    ToggleWornAccessory(app.loadout.accessories, catalogue[size_t(index)].slot, AccessoryIdOf(index), 0);
}

// The hitboxes are built on armour 0's skeleton; when none are built, shots pass through players.
void BuildHitboxesOnRig(ClientApp& app)
{
    const anim::Skeleton& rig = app.armours.models[0].skeleton;
    app.hitboxesBuilt = BuildHitboxes(app.hitboxes, rig);
    if (!app.hitboxesBuilt) {
        std::fprintf(stderr, "[hit] no hitboxes built; shots pass through players\n");
    } else {
        std::printf("[hit] %zu hitboxes from %d joints\n", app.hitboxes.boxes.size(), int(rig.jointNames.size()));
    }
}

// The local player as the loadout shows it before any match.
void ResetLocalPlayer(ClientApp& app, const tune::Tuning& tuning)
{
    PlayerState player;
    player.height = tuning.movement.standingHeight;
    player.armor = app.loadout.armour;
    player.weapon = app.loadout.primary;
    // A negative magazineSize gives 0 rounds, and health is at least 1; for example, hitPoints 0
    // gives maxHealth 1.
    player.ammo = uint16_t(std::max(0, tuning.Weapon(app.loadout.primary).magazineSize));
    player.maxHealth = uint16_t(std::max(1, tuning.Armor(app.loadout.armour).hitPoints));
    player.health = player.maxHealth;
    player.team = kTeamNone;
    // All three states start equal, so the display interpolates from the same state it lands on.
    app.loop.current = player;
    app.loop.previous = player;
    app.loop.display = player;
    app.loop.selectedWeapon = app.loadout.primary;
    // The camera is snapped to the view pivot above the player's feet rather than easing in from
    // wherever it was.
    Camera::Snap(app.camera, player.position + glm::vec3(0.0f, tuning.camera.viewPivotHeight, 0.0f));
}

void PrintControls()
{
    std::printf("\n"
                "  WASD move | Space jump | Shift sprint | Ctrl crouch\n"
                "  RMB aim   | 1 unarmed  | 2 primary | 3 secondary | Q swap\n"
                "  F upgrades | E power | R reload | Z wireframe | F6 tracers\n"
                "  Esc releases the mouse, click to recapture\n"
                "\n");
}

}  // namespace

// The armour is clamped to the tuning's armour rows. A --weapon of 0 or more is capped at
// kHighestPrimaryRow; without one, --shotgun picks row 2 and otherwise row 1.
ClientLoadout LoadoutFromOptions(const Options& options)
{
    ClientLoadout loadout;
    loadout.armour = uint8_t(std::clamp(options.armor, 0, tune::Tuning::kArmorCount - 1));
    if (options.weapon >= 0) {
        loadout.primary = uint8_t(std::min(options.weapon, kHighestPrimaryRow));
    } else {
        loadout.primary = options.shotgun ? 2 : 1;
    }
    loadout.secondary = 8;
    loadout.power = 0;
    return loadout;
}

// The options are tried in a fixed order: --connect, then --join, then --autohost, then --loadout,
// then --shop. Only the first that is given takes effect.
bool ChooseFirstScreen(ClientApp& app, const Options& options, const Config& config)
{
    const tune::Tuning& tuning = tune::g_tuning;
    // With an account service the update check comes first, unless an option leads elsewhere.
    app.join.screen = config.accountHost.empty() ? Screen::Title : Screen::Update;
    if (!options.connectAddress.empty()) {
        // A server that cannot be found leaves the player where the game starts, with its line; a
        // name is looked up while the window draws, and the frame loop carries the join on.
        app.join.typedAddress = options.connectAddress;
        // Only a missing socket stops start-up; any other lookup outcome leaves the frame loop to
        // carry the join on.
        if (JoinServer(app.join, app.session, tuning) == LookupOutcome::NoSocket) {
            return false;
        }
    } else if (options.join) {
        app.join.typedAddress = config.server;
        // The outcome of joining the configured server is not checked, so start-up always goes on.
        JoinServer(app.join, app.session, tuning);
    } else if (options.autohost) {
        HostAndJoinLocal(app.join, app.session, tuning);
    } else if (options.loadout) {
        app.join.screen = Screen::Loadout;
    } else if (options.shop) {
        app.join.screen = Screen::Shop;
    }
    return true;
}

bool StartWindowedClient(ClientApp& app, const Options& options, const Config& config)
{
    tune::Tuning& tuning = tune::g_tuning;

    if (options.width > 0 || options.height > 0) {
        // --size is held between the smallest window and the screen, with a line when it was not
        // taken as asked.
        int screenWidth = 0;
        int screenHeight = 0;
        Window::ScreenSize(screenWidth, screenHeight);
        const HeldWindowSize held =
            HoldWindowSize(tuning.loop.windowWidth, tuning.loop.windowHeight, screenWidth, screenHeight);
        std::fputs(held.line.c_str(), stdout);
        tuning.loop.windowWidth = held.width;
        tuning.loop.windowHeight = held.height;
    }
    if (!app.window.Create(tuning.loop.windowWidth, tuning.loop.windowHeight, kWindowTitle,
                           tuning.loop.multisampleSamples, tuning.loop.swapInterval)) {
        return false;
    }
    // The tuning records 0 samples when the window could not be multisampled, so later code sees
    // the real count.
    if (!app.window.multisampled) tuning.loop.multisampleSamples = 0;
    app.sampler.Bind(app.window);
    app.window.SetCursorCaptured(false);

    if (!app.renderer.Init(tuning)) {
        std::fprintf(stderr, "renderer init failed\n");
        DestroyWindowOnly(app);
        return false;
    }
    app.rendererReady = true;

    if (!app.ui.batch.Init()) {
        std::fprintf(stderr, "UI init failed\n");
        DestroyGraphics(app);
        return false;
    }
    app.uiReady = true;

    LoadMap(app.map, 0, tuning);

    // Armour 0's model is the rig that the animators, hitboxes, accessories and weapon models are
    // all built on, so without it start-up stops.
    if (!LoadArmourModels(app.armours, tuning)) {
        DestroyGraphics(app);
        return false;
    }
    LoadSkinModels(app.skins, app.armours, tuning);

    app.profiler.enabled = options.profile || options.profilePhases;
    app.profiler.phases = options.profilePhases;

    if (!app.lights.CreateBuffer()) {
        std::fprintf(stderr, "[light] the light buffer could not be made; only the sun will light the world\n");
    }
    LoadSheets(app, tuning);
    app.paintedMenu = config.paintedMenu;
    if (!app.menuArt.Init()) {
        std::printf("[menuart] not available; using the classic menu\n");
    }

    // Effects are fatal to start-up, while the health bomb volume below only prints a line.
    if (!app.effects.Init()) {
        std::fprintf(stderr, "effects init failed\n");
        DestroyGraphics(app);
        return false;
    }
    app.effectsReady = true;
    if (!app.healthBomb.Init()) {
        std::fprintf(stderr, "[healthbomb] volume shader failed; fields will be invisible\n");
    }

    app.audio.Init(true);
    app.sounds = audio::LoadStartupSounds(app.audio, tuning, AssetsDir());

    ResetAnimators(app, tuning);

    LoadAccessoryModels(app.accessories, app.armours.models[0].skeleton, tuning, AssetsDir());
    // The accessory pictures are rendered with the renderer and lights made above, at the window's
    // framebuffer size.
    app.accessoryIcons.Bake(app.renderer, app.lights, tuning,
                            AccessoryIconSources(app.accessories, app.armours.models[0].skeleton),
                            app.window.framebufferWidth, app.window.framebufferHeight);

    app.accessoryIconList = AccessoryIconList(app.accessoryIcons);
    InitVault(app);

    app.loadout = LoadoutFromOptions(options);
    app.ownEverything = options.ownAll;
    app.skinName = options.skin;
    app.demoVault = options.shopDemo;
    // A --shop-buy value of -1 or more turns the reveal on; a value below -1 leaves it off.
    app.revealOnShopEntry = options.shopBuy >= -1;
    app.firstReveal = options.shopBuy;
    app.firstRevealOffer = options.shopOffer;
    WearHatOption(app, options.hat);
    // A hat from the command line is worn as a preview: the locker's worn items do not replace it.
    app.hatFromOptions = !options.hat.empty();
    const LootContext loot = MakeLootContext(app, 0.0);
    // Both loot slots start as copies of the loadout taken at time 0.
    app.loot.slots[0] = app.loot.slots[1] = CaptureLoadout(loot);

    LoadWeaponModels(app.worldModels, tuning, app.armours.models[0].skeleton);
    LoadPowerModels(app.worldModels, tuning);

    if (options.rifle || options.shotgun) app.ownAnimator.SetHoldStyle(1);
    BuildHitboxesOnRig(app);
    // The assets hold addresses of app's members, so they stay valid only as long as app does not
    // move.
    app.characterAssets = CharacterAssets{&tuning, &app.armours, &app.skins, &app.worldModels, &app.accessories,
                                          &app.hitboxes, app.handJoint};

    // The screen is set back to Title here; ChooseFirstScreen may change it at the end of
    // start-up.
    app.join.screen = Screen::Title;
    app.join.typedAddress = options.connectAddress;
    app.configuredServer = config.server;

    // With a service configured, the session kept from the last run is restored at once; without
    // one the account client stays off: no thread, no socket.
    app.account.Start(config.accountHost, int32_t(config.accountPort), config.accountKey);
    app.account.RestoreSession();
    app.session.installation = net::LoadInstallationValue();

    ResetLocalPlayer(app, tuning);
    app.loop.previousScreen = app.join.screen;

    app.accountHost = config.accountHost;
    app.accountPort = config.accountPort;
    app.accountKey = config.accountKey;
    // The install folder is replaced by the path RepairInterruptedInstall returns before the
    // install outcome is read from it.
    app.updater.places.installFolder = net::RepairInterruptedInstall(app.updater.places.installFolder);
    app.updater.ReadInstallOutcome();
    StartUpdateCheck(app);
    app.session.titleNotice = TakeStartNotice();
    if (!app.session.titleNotice.empty()) {
        std::printf("[updater] %s\n", app.session.titleNotice.c_str());
    }

    // Before the first screen: a test build may answer the lookup of a --connect name itself.
    InstallTestHooks(app);
    if (!ChooseFirstScreen(app, options, config)) {
        return false;
    }
    // Set again because ChooseFirstScreen may have changed the screen since the earlier
    // assignment.
    app.loop.previousScreen = app.join.screen;
    PrintControls();
    return true;
}

// Both notices are taken even when only one is shown. The put-back notice wins: when both are
// present, the put-back text is returned.
std::string TakeStartNotice()
{
    // Both markers are taken, so that nothing this game starts sees either.
    const std::string mended = TakeMendedInstallNotice();
    const std::string putBack = TakePutBackNotice();
    return putBack.empty() ? mended : putBack;
}

// The network goes first, then a local server only when one was started, then audio, and graphics
// last.
void ShutDownWindowedClient(ClientApp& app)
{
    app.session.Disconnect();
    if (app.join.localServerRunning) {
        net::LocalServer::Stop(app.join.localServer);
        app.join.localServerRunning = false;
    }
    app.audio.Shutdown();
    DestroyGraphics(app);
}
