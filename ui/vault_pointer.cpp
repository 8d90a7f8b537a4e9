/*
 * Turns one frame of mouse and keyboard input into press, click, drag and hover calls on the
 * scene, keeping what it needs between frames in the caller's VaultPointer. A press inside the
 * viewport resets that pointer and records the item under the press point. Later frames either
 * start and steer a drag once the mouse has moved far enough, or, on release, select the pressed
 * item, with shift toggling it instead. The result reports a drag that began this frame and an
 * Enter press made while something is selected.
 */
#include "ui/vault_pointer.h"

#include <cmath>

#include <glm/vec2.hpp>

#include "ui/vault_scene.h"

namespace menu {

namespace {

bool Inside(const vault::VaultViewport& view, float x, float y)
{
    return x >= float(view.x) && y >= float(view.y) && x < float(view.x + view.width) &&
           y < float(view.y + view.height);
}

// Ends the scene's drag only when this pointer started it, then puts every pointer field back to
// its default.
void Release(vault::VaultScene& scene, VaultPointer& pointer)
{
    if (pointer.dragging) scene.EndDrag();
    pointer = VaultPointer{};
}

}  // namespace

VaultPointerResult HandleVaultPointer(vault::VaultScene& scene, VaultPointer& pointer, const ui::Input& input,
                                      const vault::VaultViewport& view, bool enabled)
{
    VaultPointerResult result;
    if (!enabled) {
        Release(scene, pointer);
        scene.SetHovered("");
        return result;
    }
    const glm::vec2 mouse(input.mouseX, input.mouseY);
    const bool shift = input.shift != 0;

    // A press acts where it was made; one let go before its frame was read is a click there.
    const ui::PressPoint pressPoint = ui::PressOf(input);
    const glm::vec2 press(pressPoint.x, pressPoint.y);
    bool letGoWithPress = false;
    // A press outside the viewport is ignored and leaves any earlier pointer state as it was.
    if (input.mousePressed && Inside(view, press.x, press.y)) {
        pointer = VaultPointer{};
        pointer.held = true;
        pointer.pressed = scene.PickItem(press, view);
        pointer.pressX = press.x;
        pointer.pressY = press.y;
        // When the press was also let go before this frame was read, the held branch below is
        // skipped, so the release branch treats it as a click in this same frame.
        letGoWithPress = pressPoint.released != 0;
        // Pressing empty space clears the selection; with shift held the selection is kept.
        if (pointer.pressed.empty() && !shift) scene.SelectOnly("");
    }

    if (pointer.held && input.mouseDown && !letGoWithPress) {
        const float moved = std::hypot(mouse.x - pointer.pressX, mouse.y - pointer.pressY);
        // BeginDrag can refuse, for example while the pit is not closed or while the item still
        // has no body; a refused drag is tried again on each later frame while the button is held.
        if (!pointer.dragging && !pointer.pressed.empty() && moved > kVaultDragStart &&
            scene.BeginDrag(pointer.pressed)) {
            pointer.dragging = true;
            result.pickedUp = true;
        }
        // The scene ends a drag itself when its item goes.
        if (pointer.dragging && scene.dragged.empty()) pointer.dragging = false;
        if (pointer.dragging) scene.UpdateDrag(mouse);
    } else if (pointer.held) {
        if (!pointer.dragging && !pointer.pressed.empty()) {
            if (shift) {
                scene.ToggleSelected(pointer.pressed);
            } else {
                scene.SelectOnly(pointer.pressed);
            }
        }
        Release(scene, pointer);
    }

    // While dragging, the hover stays on the dragged item even when the cursor leaves it.
    scene.SetHovered(pointer.dragging ? scene.dragged : scene.PickItem(mouse, view));
    result.moveSelection = input.enter != 0 && !scene.selection.empty();
    return result;
}

}  // namespace menu
