#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/ui_renderer.h"
#include "ui/press_point.h"

// The one immediate-mode widget context of the client. Each frame the shell hands it the frame's
// input and the window size, screens and HUD elements call widgets that draw at once through the
// batch and return what the user did, and EndFrame renders. Widgets are known only by a caller's
// non-zero id; the context remembers which id is hot (under the mouse this frame), active (a
// button held since its press) and focused (the text field that takes typing). Main thread only.
//
// A press reaches only what the player saw under the pointer when it began: a widget drawn in the
// previous frame at that place (so a face that replaced another this frame is deaf to it), and,
// for the second press of a double-click, only a widget that was there when the first click was
// made (so a face that the first click opened is deaf to the second, while a button that stayed,
// whatever it reads now, takes it).
namespace ui {

// In a frame's typed text, one Backspace: it takes the byte before it away.
constexpr char kEraseEdit = '\b';
// In a frame's typed text, one Tab: the typing after it goes to the next field.
constexpr char kTabEdit = '\t';
// In a frame's typed text, one Enter: the field that has the typing is submitted with what came
// before it; what follows is for what is open after it, and waits for the next frame.
constexpr char kEnterEdit = '\r';
// In a frame's typed text, one press of the mouse's button, where it came among the keys: what was
// typed before it goes to the field that had the typing then, the press and what follows it wait for
// the next frame, where the field the press gave the typing to takes them.
constexpr char kPressEdit = '\x01';
// In a frame's typed text, one release of the mouse's button that was pressed in an earlier frame
// (a press's own release, when it came before the press was read, goes with the press). It acts in
// the frame that reads it, where it was made: a button held since then is clicked only when it
// was let go over it.
constexpr char kReleaseEdit = '\x02';

// Window pixels, origin top-left; byte flags for keys pressed during this frame.
struct Input {
    float mouseX = 0.0f, mouseY = 0.0f;
    uint8_t mouseDown = 0;
    uint8_t mousePressed = 0;
    // The frame's edits in the order they were made: each byte typed, kEraseEdit for each
    // Backspace (held, once per repeat), kTabEdit for each Tab, kEnterEdit for each Enter,
    // kPressEdit for each press of the mouse's button and kReleaseEdit for each release of one.
    std::string text;
    // Where each kPressEdit and kReleaseEdit of `text` was made, in their order (a release's point is
    // its release point); one not listed is judged at the pointer.
    std::vector<PressPoint> presses;
    // This frame's press (BeginFrame sets it); PressOf reads it.
    PressPoint press;
    // This frame's release of a press an earlier frame read (BeginFrame sets it): `released` set,
    // with where it was let go. A frame holds it or a press, never both.
    PressPoint release;
    uint8_t unshown = 0;  // a character was typed that the font cannot show (outside 32..126): not in `text`
    // Enter was pressed this frame. A text holding no kEnterEdit reads it as an Enter after all
    // of its edits.
    uint8_t enter = 0;
    float wheel = 0.0f;
    uint8_t shift = 0;
    double time = 0.0;  // the frame's clock in seconds: tells the second press of a double-click
};

// Where the input's press was made: at the pointer when that is not known.
inline PressPoint PressOf(const Input& input) {
    if (input.press.placed) return input.press;
    PressPoint atPointer;
    atPointer.x = input.mouseX;
    atPointer.y = input.mouseY;
    return atPointer;
}

// Whether the button pressed in an earlier frame is let go in this one, and where: at this frame's
// release when the input holds one, else at the pointer once the button is up.
inline bool LetGoOf(const Input& input, float& x, float& y) {
    if (input.release.released) {
        x = input.release.releaseX;
        y = input.release.releaseY;
        return true;
    }
    x = input.mouseX;
    y = input.mouseY;
    return !input.mouseDown;
}

// Where a text field's notes stand.
enum class FieldNotes : uint8_t { Beside, Under };

// Two presses this close in time and place make a double-click.
constexpr double kDoubleClickSeconds = 0.5;
constexpr float kDoubleClickDistance = 8.0f;

// An id for a widget of a list: the list's id with the entry's name (or index), so that the
// entries keep their own identity for the press rule when the list changes.
uint32_t WidgetKey(uint32_t id, const char* label);
uint32_t WidgetKey(uint32_t id, uint32_t index);

// The standard palette, 0xAABBGGRR.
constexpr uint32_t kButtonIdle = 0xff40322c;
constexpr uint32_t kButtonHover = 0xff5a463c;
constexpr uint32_t kButtonPressed = 0xff362a24;
constexpr uint32_t kOutlineLit = 0xff5cd334;
constexpr uint32_t kOutline = 0xff58463e;
constexpr uint32_t kLabelText = 0xfff0e8e2;
constexpr uint32_t kLabelDarkText = 0xff120c0a;  // a label on a pale fill (green, red)
constexpr uint32_t kDisabledFill = 0xff2a221e;
constexpr uint32_t kDisabledText = 0xffa8968c;
// Opaque: text stands on panels over the world, and the frame blends in linear light, where the
// twelfth of a white wall that a 92 % panel lets through lifts it a third of the way to white.
constexpr uint32_t kPanelFill = 0xff281e1a;
constexpr uint32_t kScreenDim = 0xc8120c0a;
constexpr uint32_t kCaret = 0xff5cd334;

struct Context {
    Input savedInput;
    bool suspended = false;
    render::UiRenderer batch;
    Input input;
    uint32_t hotId = 0;
    uint32_t activeId = 0;
    uint32_t focusedId = 0;
    uint32_t firstFieldId = 0;
    uint8_t focusNext = 0;
    // How much of the frame's typed text the fields have taken: each field takes its part up to a
    // Tab, the next field the part after it.
    size_t editsTaken = 0;
    // What follows a Tab on the last field of a frame: the first field takes it in the next frame.
    // What follows an Enter that submitted a field, likewise: the next frame shows what is open
    // after the submission.
    std::string carriedEdits;
    // Where each press and release among the carried edits was made, in their order; cleared with
    // them.
    std::vector<PressPoint> carriedPresses;
    uint8_t editsHeld = 0;  // an Enter submitted a field: no field takes more of this frame's edits
    // The form (a view with fields) drawn in the previous frame and in this one; the first empty
    // field of a form just opened takes the focus.
    uint32_t shownForm = 0;
    uint32_t drawnForm = 0;
    uint8_t focusFirstEmpty = 0;
    uint8_t focusFromForm = 0;  // the focused field took the focus as its form opened
    uint32_t frameCounter = 0;
    uint32_t refusedFieldId = 0;  // the field that was last typed a character it cannot show

    // Where each widget that takes presses was drawn, in the previous frame and in this one.
    struct WidgetPlace {
        uint32_t id = 0;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    };
    std::vector<WidgetPlace> shownWidgets;
    std::vector<WidgetPlace> drawnWidgets;
    // Where and when the last click was made, and the widgets on screen then: the second press of
    // a double-click reaches only those.
    bool clickMade = false;
    std::vector<WidgetPlace> widgetsAtClick;
    float lastClickX = 0.0f, lastClickY = 0.0f;
    double lastClickTime = 0.0;
    uint32_t lastClickFrame = 0;

    void BeginFrame(int32_t width, int32_t height, const Input& frameInput);
    // A screen that asks for typing names its current view `form` every frame, before its fields:
    // in the frame a form opens, the focus goes to its first empty field, and a Tab with no field
    // focused goes to its first field. Outside a form a field takes typing once clicked.
    void BeginForm(uint32_t form);
    void EndFrame();
    // On: the input is put aside and widgets see no mouse, buttons or typing until switched off.
    void SetTextEntry(bool on);

    bool MouseIn(float x, float y, float w, float h) const;
    // Whether this frame's press was made inside the box (false in a frame without a press).
    bool PressIn(float x, float y, float w, float h) const;
    // Whether `id` is among `places` with the point (px, py) inside it.
    static bool PlacedAt(const std::vector<WidgetPlace>& places, uint32_t id, float px, float py);
    // Notes the widget `id` as drawn at (x, y, w, h) this frame; true when the mouse went down this
    // frame inside it and the press may reach it (see above). Widgets that act on a press ask this,
    // and read where it was made in `input.press`.
    bool PressReaches(uint32_t id, float x, float y, float w, float h);
    // A widget acted on the pointer this frame: a press here within a double-click's time reaches
    // only the widgets the player saw now.
    void NoteClick();
    // Text at (x, y), or centred on cx. An opaque label reads at least kMinLabelContrast
    // (label_contrast.h) as drawn over whatever lies under it: on a fill of this frame a colour that
    // would not is moved towards one that does; over the world, or over a see-through fill where no
    // colour reads over every world, the label stands on a dark plate of its own.
    void Label(float x, float y, const char* text, float scale, uint32_t colour);
    void LabelCentered(float cx, float y, const char* text, float scale, uint32_t colour);
    void Panel(float x, float y, float w, float h);
    void DimScreen();
    // True on the frame the button is released over itself after a press on it.
    bool Button(uint32_t id, float x, float y, float w, float h, const char* label, bool enabled, uint32_t fill,
                float scale);
    // Edits `value` in place while focused, in the order the keys were pressed; true when Enter was
    // pressed in it. While focused, a note beside the field says when it is full, or that a
    // character typed into it could not be shown (it is not added: the text is what the field
    // shows, a masked one too); that note stays until the field loses the focus or is emptied.
    // `notes` places it: right of the field where the window has room, else (or with Under, for a
    // field with controls at its right) just under it, ending no further right than the field
    // when it is wider than the field.
    bool TextField(uint32_t id, float x, float y, float w, float h, std::string& value, const char* placeholder,
                   bool masked, int32_t maxLength, FieldNotes notes = FieldNotes::Beside);
};

}  // namespace ui
