#include "client/front_end_pass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/chat_completion.h"
#include "client/chat_history.h"
#include "client/client_app.h"
#include "client/match_hud.h"
#include "client/screen_focus.h"
#include "client/shop_screen.h"
#include "client/store_panel.h"
#include "client/title_notice.h"
#include "client/update_actions.h"
#include "net/lobby_messages.h"
#include "net/protocol.h"
#include "online/updater.h"
#include "ui/chat_box.h"
#include "ui/front_end_fit.h"
#include "ui/menu_palette.h"
#include "ui/multiplayer_screen.h"
#include "ui/server_lookup_screen.h"
#include "ui/loadout_screen.h"
#include "ui/loadout_sync.h"
#include "ui/sign_in_screen.h"
#include "ui/skin_ownership.h"
#include "ui/skins_screen.h"
#include "ui/stardust_store_screen.h"
#include "ui/sheet_icon.h"
#include "ui/title_screen.h"

namespace {

constexpr int kKeyLeftShift = 340;
constexpr int kKeyRightShift = 344;
constexpr int kMouseLeft = 0;

// Widget ids of the title's corner buttons, clear of the title screen's own.
constexpr uint32_t kStardustButtonId = 40;
constexpr uint32_t kShopButtonId = 41;
// The painted menu, one widget for the press rule of the widget context.
constexpr uint32_t kPaintedMenuId = 42;
// The painted menu's PLAY and SIGN OUT actions.
constexpr uint32_t kPaintedPlay = 1;
constexpr uint32_t kPaintedSignOut = 5;

// The mouse in the front end's units: window pixels, or more of them in a window below the
// smallest size, where the front end is drawn scaled down.
ui::Input PointerInput(const ClientApp& app, double now, float pixelsPerUnit = 1.0f)
{
    ui::Input input;
    input.time = now;
    input.mouseX = float(app.sampler.lastCursorX) / pixelsPerUnit;
    input.mouseY = float(app.sampler.lastCursorY) / pixelsPerUnit;
    input.mouseDown = app.sampler.IsMouseButtonDown(kMouseLeft) ? 1 : 0;
    input.mousePressed = app.sampler.MouseButtonPressed(kMouseLeft) ? 1 : 0;
    return input;
}

// In a match the widgets see only what is open: the upgrades panel the mouse and Shift, the chat
// the typing and the mouse; with neither, nothing, so the HUD does not react to the mouse.
// The chat's line is typed by the frame's keys, in their order (frame_key_actions.cpp): the chat box
// only shows it. The chat takes the keyboard over the upgrades panel, which it may be opened over.
ui::Input MatchInput(ClientApp& app, double now)
{
    const bool unshown = app.window.TakeUnshownTyping();
    app.window.scroll = 0.0f;  // a match's wheel is not the menus' to read afterwards
    // What the menus' fields held back is no line of the chat; the presses and releases among it
    // keep their places and their points.
    std::string& carried = app.ui.carriedEdits;
    carried.erase(std::remove_if(carried.begin(), carried.end(),
                                 [](char edit) { return edit != ui::kPressEdit && edit != ui::kReleaseEdit; }),
                  carried.end());
    const FrameLoopState& loop = app.loop;
    // The panels' widgets take the left button's presses and releases where they were made; the
    // keys are the chat's (frame_key_actions.cpp).
    if (loop.chatOpen) {
        ui::Input input = PointerInput(app, now);
        input.text = PointerEdits(app.sampler.keys);
        input.presses = PressPoints(app.sampler.keys, 1.0f);
        input.unshown = unshown ? 1 : 0;
        return input;
    }
    if (loop.upgradesOpen) {
        ui::Input input = PointerInput(app, now);
        input.text = PointerEdits(app.sampler.keys);
        input.presses = PressPoints(app.sampler.keys, 1.0f);
        input.shift = app.sampler.IsKeyDown(kKeyLeftShift) || app.sampler.IsKeyDown(kKeyRightShift) ? 1 : 0;
        return input;
    }
    return ui::Input{};
}

ui::Input MenuInput(ClientApp& app, double now, float pixelsPerUnit)
{
    ui::Input input = PointerInput(app, now, pixelsPerUnit);
    input.text = TypedEdits(app.sampler.keys);
    input.presses = PressPoints(app.sampler.keys, pixelsPerUnit);
    input.unshown = app.window.TakeUnshownTyping() ? 1 : 0;
    input.enter = app.sampler.WasPressed(kKeyEnter) ? 1 : 0;
    // Shift+click in the vault adds to what is picked.
    input.shift = app.sampler.IsKeyDown(kKeyLeftShift) || app.sampler.IsKeyDown(kKeyRightShift) ? 1 : 0;
    input.wheel = app.window.scroll;
    app.window.scroll = 0.0f;
    return input;
}

void RunChat(ClientApp& app, float frameTime)
{
    FrameLoopState& loop = app.loop;
    GameSession& session = app.session;
    UpdateChatHistory(loop.chatHistory, frameTime, loop.chatOpen, loop.hideChat, session, loop.chatSettings);
    BuildCompletionContext(loop.completionContext, session.lobby, session.ownSlot);
    if (loop.chatOpen) {
        CompleteChatInput(loop.completion, loop.chatText, loop.completionContext);
    } else {
        loop.completion = CompletionState{};
    }
    int32_t ownTeam = 255;
    int32_t ownRole = 0;
    std::string ownName = session.playerName;
    if (const net::LobbyMember* own = net::FindLobbyMember(session.lobby, session.ownSlot)) {
        ownTeam = own->side;
        ownRole = own->role;
        if (!own->name.empty()) ownName = own->name;
    }
    hud::DrawChatBox(app.ui, loop.chatHistory, loop.chatOpen, loop.chatText, ownTeam, ownName.c_str(), ownRole,
                     loop.completion, loop.chatSettings);
}

void RunMatchPass(ClientApp& app, double now, float frameTime)
{
    app.ui.BeginFrame(app.window.framebufferWidth, app.window.framebufferHeight, MatchInput(app, now));
    RunChat(app, frameTime);
    DrawMatchHud(app, now);
    app.ui.EndFrame();
}

// Nothing a match left behind may linger under the menus: effects, positional sounds, hit
// flashes, the remote characters, the fallen ones and unread kill events.
void ClearMatchLeftovers(ClientApp& app)
{
    if (app.effectsReady) app.effects.Clear();
    app.audio.StopAll();
    for (HitFlash& flash : app.characters.hitFlashes) flash.Clear();
    app.characters.ownHitFlash.Clear();
    app.characters.remotes.clear();
    LiftFallen(app.characters);
    app.session.TakeKillEvents();
}

void TitleAction(ClientApp& app, int32_t action)
{
    const tune::Tuning& tuning = tune::g_tuning;
    if (action != menu::kTitleNothing) {
        DismissTitleNotices(app.session);
    }
    switch (action) {
    case menu::kTitleJoinServer:
        app.join.typedAddress = app.configuredServer;
        JoinServer(app.join, app.session, tuning);
        break;
    case menu::kTitleMultiplayer:
        HostAndJoinLocal(app.join, app.session, tuning);
        break;
    case menu::kTitleLoadout:
        app.join.screen = Screen::Loadout;
        break;
    case menu::kTitleShop:
        app.join.screen = Screen::Shop;
        break;
    case menu::kTitleSignOut:
        app.account.SignOut();
        app.signedOutHere = true;
        app.join.screen = Screen::SignIn;
        break;
    case menu::kTitleQuit:
        app.window.RequestClose();
        break;
    default:
        break;
    }
}

// The painted menu's buttons as title actions: its quit (4) is the title's 6.
int32_t PaintedMenuAction(int32_t painted)
{
    switch (painted) {
    case 1:
    case 2:
    case 3:
    case 5:
        return painted;
    case 4:
        return menu::kTitleQuit;
    default:
        return menu::kTitleNothing;
    }
}

// Signed in, either title menu offers the stardust store in the top right corner, and the painted
// one the shop beside it, since its art has no shop of its own; with the demonstration vault, the
// painted one offers the shop signed out too.
void AccountCornerButtons(ClientApp& app, bool painted)
{
    const bool signedIn = app.account.state == net::AccountClient::SignedIn;
    const float right = float(app.ui.batch.width) - 24.0f;
    if (signedIn &&
        app.ui.Button(kStardustButtonId, right - 190.0f, 24.0f, 190.0f, 44.0f, "STARDUST", true, menu::kStandardFill, 2.0f)) {
        net::OpenStardustStore(app.store, menu::kStoreBundles, "");
    }
    // The demonstration vault needs no account.
    if (painted && (signedIn || app.demoVault) &&
        app.ui.Button(kShopButtonId, right - 390.0f, 24.0f, 190.0f, 44.0f, "SHOP", true, menu::kStandardFill, 2.0f)) {
        app.join.screen = Screen::Shop;
    }
}

void TitleScreen(ClientApp& app, double now, float frameTime)
{
    if (app.paintedMenu && app.menuArt.ready) {
        // As on the classic title: no PLAY without a server to join, no SIGN OUT while signed out.
        const bool signedIn = app.account.state == net::AccountClient::SignedIn;
        app.menuArt.disabledActions = (app.configuredServer.empty() ? 1u << kPaintedPlay : 0u) |
                                      (signedIn ? 0u : 1u << kPaintedSignOut);
        // It takes only the presses the widgets would: not one that opened the title, say.
        const uint32_t key = ui::WidgetKey(kPaintedMenuId, uint32_t(0));
        ui::Input input = app.ui.input;
        if (!app.ui.PressReaches(key, 0.0f, 0.0f, float(app.ui.batch.width), float(app.ui.batch.height))) {
            input.mousePressed = 0;
        }
        const int32_t painted = app.menuArt.Draw(app.ui.batch.width, app.ui.batch.height, input, float(now), frameTime);
        if (painted != 0) app.ui.NoteClick();
        TitleAction(app, PaintedMenuAction(painted));
        AccountCornerButtons(app, true);
        DrawPaintedTitleNotices(app.ui, app.session, app.account);
        return;
    }
    const char* kickReason = app.session.kicked ? app.session.kickReason.c_str() : nullptr;
    const bool signedIn = app.account.state == net::AccountClient::SignedIn;
    const std::string accountName = signedIn ? net::AccountDisplayName(app.account.account) : std::string();
    TitleAction(app, menu::DrawTitleScreen(app.ui, app.configuredServer.c_str(), accountName.c_str(), now, kickReason,
                                           app.demoVault));
    AccountCornerButtons(app, false);
    DrawTitleNotice(app.ui, TitleNotice(app.session, app.account));
}

void SignInScreen(ClientApp& app)
{
    // A saved sign-in the account server could not check is not a signed-out player: the title
    // says so and the game plays offline while it is tried again.
    if (!app.signedOutHere && app.account.sessionUnreached) {
        app.join.screen = Screen::Title;
        return;
    }
    switch (menu::DrawAccountScreen(app.ui, app.account, app.accountForm, app.signedOutHere)) {
    case 1:
        app.account.CancelGoogleLogin();
        app.signedOutHere = false;
        app.join.screen = Screen::Title;
        break;
    case 2:
        app.window.RequestClose();
        break;
    default:
        break;
    }
}

// The skins of the selected suit beside the loadout: an owned one is put on at once, a priced one
// is offered in the store.
void SkinsPanel(ClientApp& app, double now)
{
    const ClientLoadout& loadout = app.loadout;
    const bool signedIn = app.account.state == net::AccountClient::SignedIn;
    const menu::SuitSkins suit = menu::BuildSuitSkins(app.skins.catalogue, tune::g_tuning.Armor(loadout.armour),
                                                      signedIn, app.account.locker, app.ownEverything);
    std::string purchase;
    if (menu::DrawSkinsScreen(app.ui, suit, app.skinName, now, purchase)) {
        app.characterPresentation.ownPhysics.Reset();
    }
    if (!purchase.empty()) net::OpenStardustStore(app.store, menu::kStoreSkinOffer, purchase);
}

void LoadoutScreen(ClientApp& app, double now)
{
    SkinsPanel(app, now);
    menu::DrawLoadoutDragHint(app.ui);
    ClientLoadout& loadout = app.loadout;
    int32_t armour = loadout.armour;
    int32_t primary = loadout.primary;
    int32_t secondary = loadout.secondary;
    int32_t power = loadout.power;
    // Signed in the account's items, else the local inventory the demonstration vault fills.
    const LootContext loot = MakeLootContext(app, now);
    const bool signedIn = AccountSignedIn(loot);
    const menu::LockerView locker = menu::BuildLockerView(
        CurrentInventory(loot), signedIn ? app.account.locker.capacity : app.loot.inventoryLimit, signedIn,
        !signedIn || app.account.locker.loaded, app.accessories.catalogue, &app.accessoryIconList);
    const bool back = menu::DrawLoadoutScreen(app.ui, tune::g_tuning, armour, primary, secondary, power,
                                              app.loop.loadoutScreen, locker, now, app.portraits, app.weaponIcons,
                                              app.powerIcons);
    loadout.armour = uint8_t(armour);
    loadout.primary = uint8_t(primary);
    loadout.secondary = uint8_t(secondary);
    loadout.power = uint8_t(power);
    if (back) app.join.screen = Screen::Title;
}

void JoinedScreen(ClientApp& app, double now)
{
    if (app.join.lookup.Pending()) {
        if (menu::DrawServerLookup(app.ui, app.join.shownAddress.c_str())) {
            CancelServerLookup(app.join);
        }
        return;
    }
    CheckForNewerServerBuild(app, now);
    const net::Updater::Status updater = ShownUpdaterStatus(app);
    const int32_t action = menu::DrawMultiplayerScreen(app.ui, app.session, app.join.shownAddress.c_str(),
                                                       app.join.localServerRunning,
                                                       !app.accountHost.empty(), updater,
                                                       app.portraits, app.mapPreviewIcons);
    if (action == 1) {
        LeaveGame(app.join, app.session);
    } else if (action == 2) {
        RunUpdaterPrimary(app, updater.state);
    } else if (action == 3) {
        app.updater.Cancel();
    }
}

void RunMenuPass(ClientApp& app, double now, float frameTime)
{
    ClearMatchLeftovers(app);
    const ui::FrontEndFit fit = ui::FitFrontEnd(app.window.framebufferWidth, app.window.framebufferHeight);
    app.ui.BeginFrame(fit.width, fit.height, MenuInput(app, now, fit.pixelsPerUnit));
    SuspendUnderStorePanel(app);
    switch (app.join.screen) {
    case Screen::Update:
        RunUpdateScreen(app);
        break;
    case Screen::Title:
        TitleScreen(app, now, frameTime);
        break;
    case Screen::Loadout:
        LoadoutScreen(app, now);
        break;
    case Screen::Joined:
        JoinedScreen(app, now);
        break;
    case Screen::SignIn:
        SignInScreen(app);
        break;
    case Screen::Shop:
        RunShopScreen(app, now, frameTime);
        break;
    }
    RunStorePanel(app, now);
    app.ui.EndFrame();
}

}  // namespace

void RunFrontEndPass(ClientApp& app, double now, float frameTime)
{
    ForgetFocusOfLeftScreen(app);
    if (app.loop.playing) {
        RunMatchPass(app, now, frameTime);
    } else {
        RunMenuPass(app, now, frameTime);
    }
}
