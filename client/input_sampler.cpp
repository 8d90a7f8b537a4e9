/*
 * Keeps one sampler's view angles, key and mouse edges and button bits from frame to frame. Bind
 * attaches the window and asks for a fresh cursor baseline. Once per frame, SampleMouseLook reads
 * the cursor, turns the view through TurnView, copies key edges and strokes, updates the mouse
 * arrays and sets the movement axes and button bits. Once per fixed step, SampleMoveInput packs
 * these into a command and spends the latched bits. FaceSpawnView overwrites the angles when the
 * session hands over a spawn view.
 */
#include "client/input_sampler.h"

#include <algorithm>

#include <GLFW/glfw3.h>

#include "client/game_session.h"
#include "client/input_commands.h"

void InputSampler::Bind(Window& target)
{
    window = &target;
    // Without a fresh baseline, the first sampling after binding would turn the view by the whole
    // distance from the old cursor position.
    firstSample = true;
}

bool InputSampler::IsKeyDown(int code) const
{
    // Reads the window live, so it is false before Bind; WasPressed instead reads what the last
    // sampling stored.
    return window != nullptr && window->IsKeyDown(code);
}

bool InputSampler::WasPressed(int code) const
{
    // Negative or too-large codes read as not pressed instead of indexing out of the array.
    return code >= 0 && code < kWindowKeyCount && pressed[static_cast<size_t>(code)] != 0;
}

bool InputSampler::IsMouseButtonDown(int button) const
{
    return button >= 0 && button < kSampledMouseButtons && mouseDown[static_cast<size_t>(button)] != 0;
}

bool InputSampler::MouseButtonPressed(int button) const
{
    return button >= 0 && button < kSampledMouseButtons && mousePressed[static_cast<size_t>(button)] != 0;
}

void TurnView(InputSampler& sampler, float dx, float dy, const tune::CameraTuning& look, bool aimZoomAllowed)
{
    // Smoothing is capped at 0.9 so new motion always moves the view. With s = 0.5 and a steady dx
    // of 10, the smoothed value goes 5, 7.5, 8.75.
    const float s = std::clamp(look.lookSmoothing, 0.0f, 0.9f);
    if (s > 0.0f) {
        sampler.smoothedDx = s * sampler.smoothedDx + (1.0f - s) * dx;
        sampler.smoothedDy = s * sampler.smoothedDy + (1.0f - s) * dy;
        dx = sampler.smoothedDx;
        dy = sampler.smoothedDy;
    }
    // heldButtons still holds the previous sampling's bits here, because SampleMouseLook sets it
    // only after turning the view.
    const float zoom = aimZoomAllowed && (sampler.heldButtons & kButtonSecondary) != 0 ? look.aimSensitivityScale : 1.0f;
    const float k = look.mouseSensitivity * look.sensitivityMultiplier * zoom;
    sampler.yaw -= k * dx;
    // Cursor y grows downward, so with invertPitch 0 moving the mouse down (dy > 0) lowers the
    // pitch.
    sampler.pitch += k * (look.invertPitch != 0 ? dy : -dy);
    sampler.pitch = std::clamp(sampler.pitch, look.minPitch, look.maxPitch);
    // A single wrap brings yaw back into [-180, 180] when one turn moved it out by less than a
    // full circle.
    if (sampler.yaw > 180.0f) {
        sampler.yaw -= 360.0f;
    } else if (sampler.yaw < -180.0f) {
        sampler.yaw += 360.0f;
    }
}

void SampleMouseLook(InputSampler& sampler, const tune::CameraTuning& look,
                     const int32_t (&bindings)[tune::kKeyBindingCount], bool aimZoomAllowed)
{
    if (sampler.window == nullptr) {
        return;
    }
    Window& window = *sampler.window;
    const bool captured = window.cursorCaptured;

    // Without a window handle the cursor stays at its last position, so dx and dy come out 0.
    double x = sampler.lastCursorX;
    double y = sampler.lastCursorY;
    if (window.handle != nullptr) {
        glfwGetCursorPos(window.handle, &x, &y);
    }
    if (sampler.firstSample) {
        sampler.lastCursorX = x;
        sampler.lastCursorY = y;
        sampler.firstSample = false;
    }
    // While the cursor is free, motion is dropped but the position is still tracked, so capturing
    // it again does not jump the view.
    const float dx = captured ? static_cast<float>(x - sampler.lastCursorX) : 0.0f;
    const float dy = captured ? static_cast<float>(y - sampler.lastCursorY) : 0.0f;
    sampler.lastCursorX = x;
    sampler.lastCursorY = y;

    TurnView(sampler, dx, dy, look, aimZoomAllowed);

    for (int code = 0; code < kWindowKeyCount; ++code) {
        sampler.pressed[static_cast<size_t>(code)] = window.WasPressed(code) ? 1 : 0;
    }
    sampler.keys = window.TakeKeyStrokes();
    // A click pressed and let go since the last sampling reads as down for this one (so a menu
    // button sees its press, then its release) but reaches the commands as a tap, like a key.
    std::array<bool, kSampledMouseButtons> mouseHeld{};
    for (int button = 0; button < kSampledMouseButtons; ++button) {
        const size_t b = static_cast<size_t>(button);
        const bool edge = window.WasMouseButtonPressed(button);
        const bool held = window.handle != nullptr && glfwGetMouseButton(window.handle, button) == GLFW_PRESS;
        mouseHeld[b] = held;
        sampler.mouseDownLast[b] = sampler.mouseDown[b];
        sampler.mouseDown[b] = held || edge ? 1 : 0;
        // A press comes either from the window's edge or from a rise from up to down between
        // samplings, so a press missed as an edge still counts once.
        sampler.mousePressed[b] = edge || (sampler.mouseDown[b] != 0 && sampler.mouseDownLast[b] == 0) ? 1 : 0;
    }

    sampler.forward = 0.0f;
    sampler.right = 0.0f;
    if (window.IsKeyDown(bindings[tune::kKeyForward])) {
        sampler.forward += 1.0f;
    }
    if (window.IsKeyDown(bindings[tune::kKeyBack])) {
        sampler.forward -= 1.0f;
    }
    if (window.IsKeyDown(bindings[tune::kKeyRight])) {
        sampler.right += 1.0f;
    }
    if (window.IsKeyDown(bindings[tune::kKeyLeft])) {
        sampler.right -= 1.0f;
    }

    // Held keys give their bits to every command of the frame; a key tapped between two frames
    // still reaches the next command through the latch.
    uint8_t held = 0;
    uint8_t tapped = 0;
    for (const ButtonKey& k : kButtonKeys) {
        const int code = bindings[k.binding];
        held |= window.IsKeyDown(code) ? k.bit : 0;
        tapped |= sampler.WasPressed(code) ? k.bit : 0;
    }
    // Mouse buttons fire or aim only while the cursor is captured, so clicking a free cursor on a
    // menu sets no fire bit.
    if (captured) {
        held |= mouseHeld[GLFW_MOUSE_BUTTON_LEFT] ? kButtonFire : 0;
        held |= mouseHeld[GLFW_MOUSE_BUTTON_RIGHT] ? kButtonSecondary : 0;
        tapped |= sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_LEFT) ? kButtonFire : 0;
        tapped |= sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_RIGHT) ? kButtonSecondary : 0;
    }
    sampler.heldButtons = held;
    // Latched bits build up over frames until SampleMoveInput spends them, so several frames
    // between two steps merge into one command.
    sampler.latchedButtons |= static_cast<uint8_t>(held | tapped);
}

InputCommand SampleMoveInput(InputSampler& sampler, uint32_t tick)
{
    MoveIntent intent;
    intent.forward = sampler.forward;
    intent.right = sampler.right;
    // Held and latched bits are joined, then the latch is cleared, so a tap reaches only the next
    // command.
    intent.buttons = static_cast<uint8_t>(sampler.heldButtons | sampler.latchedButtons);
    intent.yaw = sampler.yaw;
    intent.pitch = sampler.pitch;
    sampler.latchedButtons = 0;
    return QuantizeMoveCommand(tick, intent);
}

void FaceSpawnView(InputSampler& sampler, GameSession& session)
{
    float yaw = 0.0f;
    float pitch = 0.0f;
    // The angles change only when the session has a spawn view to give.
    if (session.TakeSpawnView(yaw, pitch)) {
        sampler.yaw = yaw;
        sampler.pitch = pitch;
    }
}
