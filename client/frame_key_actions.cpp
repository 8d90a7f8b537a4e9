#include "client/frame_key_actions.h"

#include <cstdio>

#include "client/chat_completion.h"
#include "client/chat_submission.h"
#include "client/input_sampler.h"
#include "client/screen_focus.h"
#include "game/input_command.h"
#include "render/sky_settings.h"
#include "ui/chat_box.h"
#include "ui/vault_screen.h"

namespace {

constexpr int kKeyF5 = 294;
constexpr int kKeyF6 = 295;
constexpr int kKeyF7 = 296;
constexpr int kKeyF8 = 297;
constexpr int kMouseLeft = 0;

// The front end's dialogs take Escape before the screen behind them: the store panel over the
// screen, the vault's confirmation, then the text field that has the typing (a room's password,
// an address, a sign-in field). False when none was open.
bool CloseFrontEndDialog(ClientApp& app)
{
    if (app.store.open) {
        app.store.open = false;
        return true;
    }
    if (app.vaultConfirmation != menu::kConfirmNone) {
        app.vaultConfirmation = menu::kConfirmNone;
        return true;
    }
    // In a match the front end's fields are not drawn; a focus they left behind is no dialog.
    // A field that took the focus as its form opened is no dialog the player opened.
    if (!app.loop.playing && app.ui.focusedId != 0 && !app.ui.focusFromForm) {
        app.ui.focusedId = 0;
        return true;
    }
    return false;
}

// Once a side has won, the final score takes the screen and no panel covers it.
bool MatchDecided(const ClientApp& app)
{
    return app.session.lobby.winningSide != kTeamNone;
}

void EscapeKey(ClientApp& app)
{
    FrameLoopState& loop = app.loop;
    const bool joined = app.join.screen == Screen::Joined;
    if (loop.chatOpen) {
        loop.chatOpen = false;
        loop.chatText.clear();
    } else if (loop.upgradesOpen) {
        // Closed as F closes it: the view comes back, the match goes on.
        loop.upgradesOpen = false;
        app.window.SetCursorCaptured(true);
    } else if (CloseFrontEndDialog(app)) {
    } else if (loop.playing && app.window.cursorCaptured) {
        app.window.SetCursorCaptured(false);
    } else if (loop.playing) {
        app.session.QueueLobbyAction(net::LobbyAction::LeaveRoom, 0);
    } else if (joined && app.session.hasLobbyView && app.session.lobby.place == net::LobbyPlace::RoomLobby) {
        app.session.QueueLobbyAction(net::LobbyAction::LeaveRoom, 0);
    } else if (joined) {
        LeaveGame(app.join, app.session);
    } else if (app.join.screen == Screen::Loadout || app.join.screen == Screen::Shop) {
        app.join.screen = Screen::Title;
    } else {
        app.window.RequestClose();
    }
}

void UpgradesKey(ClientApp& app)
{
    FrameLoopState& loop = app.loop;
    const bool joined = app.join.screen == Screen::Joined;
    const bool allowed = !joined || (app.session.hasLobbyView && app.session.lobby.settings.metalOn != 0);
    if (!allowed || MatchDecided(app)) return;
    loop.upgradesOpen = !loop.upgradesOpen;
    app.window.SetCursorCaptured(!loop.upgradesOpen);
}

void ReloadShadersKey(ClientApp& app)
{
    if (app.renderer.ReloadShaders()) std::printf("[shader] reloaded\n");
    std::printf("[sky] reloaded, %d settings from files\n", LoadSkyFile());
}

// The command's button bit of a key bound to one (jump, sprint, crouch, reload, power); 0 for others.
uint8_t ButtonBitOfKey(const tune::Tuning& tuning, int32_t code)
{
    uint8_t bits = 0;
    for (const ButtonKey& k : kButtonKeys) {
        if (code != kTypedCharacter && tuning.keyBindings[k.binding] == code) bits |= k.bit;
    }
    return bits;
}

// The switches act whatever has the typing.
bool SwitchKey(ClientApp& app, int32_t code)
{
    switch (code) {
    case kKeyF7:
        if (app.menuArt.ready) {
            app.paintedMenu = !app.paintedMenu;
            std::printf("[menuart] %s menu\n", app.paintedMenu ? "painted" : "classic");
        }
        return true;
    case kKeyF8: ToggleLightingMode(tune::g_tuning); return true;
    case kKeyF6: ToggleTracerMode(tune::g_tuning); return true;
    case kKeyF5: ReloadShadersKey(app); return true;
    default: return false;
    }
}

// A stroke while the chat is open: a letter of the line, a correction, Tab's completion, Enter
// that sends the line, Escape that drops it. Once the line is sent or dropped the strokes after it
// are the match's again.
void ChatStroke(ClientApp& app, const KeyStroke& stroke)
{
    FrameLoopState& loop = app.loop;
    if (stroke.key == kTypedCharacter) {
        if (loop.chatText.size() < size_t(hud::kChatInputLimit)) loop.chatText.push_back(stroke.character);
    } else if (stroke.key == kKeyBackspace) {
        if (!loop.chatText.empty()) loop.chatText.pop_back();
    } else if (stroke.key == kKeyTab) {
        ApplyChatCompletion(loop.chatText, CompleteChatInput(loop.completion, loop.chatText, loop.completionContext));
    } else if (stroke.key == kKeyEnter) {
        SubmitChatLine(loop.chatText, loop.chatOpen, loop.hideChat, loop.chatHistory, app.session, loop.playing,
                       loop.chatSettings);
    } else if (stroke.key == tune::g_tuning.keyBindings[tune::kKeyMenu]) {
        EscapeKey(app);
    } else {
        SwitchKey(app, stroke.key);
    }
    // Sent or dropped, the line gives the typing back at once: the keys after it are the match's.
    if (!loop.chatOpen && app.ui.focusedId == hud::kChatFieldId) app.ui.focusedId = 0;
}

// A key pressed while the chat is closed: in a match the match's keys, on the front end the keys
// that type no character (the text fields take the typing there).
void KeyOutsideTheChat(ClientApp& app, int32_t code)
{
    tune::Tuning& tuning = tune::g_tuning;
    FrameLoopState& loop = app.loop;
    const auto bound = [&](tune::KeyBinding binding) { return tuning.keyBindings[binding] == code; };
    if (SwitchKey(app, code)) return;
    if (bound(tune::kKeyMenu)) {
        EscapeKey(app);
        return;
    }
    if (loop.playing && code == kKeyEnter) {
        loop.chatOpen = true;
        loop.chatText.clear();
        return;
    }
    if (loop.playing) {
        loop.matchTaps |= ButtonBitOfKey(tuning, code);
        if (bound(tune::kKeyUpgrades)) UpgradesKey(app);
    }
    // On the front end a key that types a character is never a command, nor one pressed while a
    // text field has the typing.
    if ((!loop.playing && TypesCharacter(code)) || app.ui.focusedId != 0) return;
    if (bound(tune::kKeyWireframe)) {
        loop.wireframe = !loop.wireframe;
        app.renderer.SetWireframe(loop.wireframe);
    }
    if (bound(tune::kKeyWeaponNone)) SelectWeapon(loop, app.loadout, WeaponKey::None);
    if (bound(tune::kKeyPrimary)) SelectWeapon(loop, app.loadout, WeaponKey::Primary);
    if (bound(tune::kKeySecondary)) SelectWeapon(loop, app.loadout, WeaponKey::Secondary);
    if (bound(tune::kKeySwap)) SelectWeapon(loop, app.loadout, WeaponKey::Swap);
}

}  // namespace

bool TypesCharacter(int keyCode)
{
    // GLFW's printable keys lie below its first special key, Escape (256).
    return keyCode >= 32 && keyCode < 256;
}

void ToggleLightingMode(tune::Tuning& tuning)
{
    tuning.lighting.lit = tuning.lighting.lit != 0 ? 0 : 1;
    std::printf("[light] %s\n", tuning.lighting.lit != 0 ? "rendered" : "fast");
}

void ToggleTracerMode(tune::Tuning& tuning)
{
    tuning.shotFeedback.tracerTravelling = tuning.shotFeedback.tracerTravelling != 0 ? 0 : 1;
    std::printf("[tracers] %s\n", tuning.shotFeedback.tracerTravelling == 1 ? "travelling" : "instant");
}

void SelectWeapon(FrameLoopState& loop, const ClientLoadout& loadout, WeaponKey key)
{
    const auto selectSlot = [&](uint8_t slot) {
        loop.selectedSlot = slot;
        loop.selectedWeapon = slot == 0 ? loadout.primary : loadout.secondary;
    };
    switch (key) {
        case WeaponKey::None: loop.selectedWeapon = 0; break;
        case WeaponKey::Primary: selectSlot(0); break;
        case WeaponKey::Secondary: selectSlot(1); break;
        case WeaponKey::Swap:
            selectSlot(loop.selectedWeapon == 0 ? loop.selectedSlot : uint8_t(1 - loop.selectedSlot));
            break;
    }
}

void TakeFrameKeyActions(ClientApp& app)
{
    tune::Tuning& tuning = tune::g_tuning;
    FrameLoopState& loop = app.loop;
    const bool chatWasOpen = loop.chatOpen;
    bool enterPressed = false;
    uint8_t typedTaps = 0;  // button keys pressed while typing into the chat

    ForgetFocusOfLeftScreen(app);
    if (loop.playing) BuildCompletionContext(loop.completionContext, app.session.lobby, app.session.ownSlot);
    // One stroke at a time, in the order they came: what is open when a stroke comes decides what
    // it does, so a frame that holds many of them does what the same keys do a frame apiece.
    for (const KeyStroke& stroke : app.sampler.keys) {
        enterPressed = enterPressed || stroke.key == kKeyEnter;
        if (loop.chatOpen && loop.playing) {
            typedTaps |= ButtonBitOfKey(tuning, stroke.key);
            ChatStroke(app, stroke);
        } else if (stroke.key != kTypedCharacter && stroke.key != kPointerPress) {
            KeyOutsideTheChat(app, stroke.key);
        }
    }
    // Keys typed into the chat are letters of the line; those pressed for the match stay.
    app.sampler.latchedButtons = uint8_t((app.sampler.latchedButtons & ~typedTaps) | loop.matchTaps);

    if (loop.playing && !chatWasOpen && !loop.chatOpen && !enterPressed &&
        app.sampler.MouseButtonPressed(kMouseLeft) && !loop.upgradesOpen && !app.window.cursorCaptured) {
        app.window.SetCursorCaptured(true);
    }
    if (!loop.playing || MatchDecided(app)) loop.upgradesOpen = false;
}
