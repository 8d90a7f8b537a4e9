#include "ui/ui_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/label_contrast.h"
#include "ui/text_fit.h"

namespace ui {

namespace {

constexpr float kNoMouse = -1000000.0f;
constexpr float kFieldTextScale = 2.0f;
constexpr float kFieldTextHeight = 16.0f;
constexpr uint32_t kCaretBlinkFrames = 30;
constexpr uint32_t kNoteColour = 0xff5abef0;  // amber
constexpr float kNoteGap = 8.0f;
constexpr float kNotePad = 4.0f;
constexpr uint32_t kNotePlate = 0xeb100c0a;

// FNV-1a, a word at a time as its four bytes.
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t HashWord(uint32_t hash, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((word >> shift) & 0xffu)) * kFnvPrime;
    return hash;
}

// A label reads over whatever the frame shows under it (label_contrast.h): in its colour moved, as
// little as it takes, towards one that reads, and on a plate of its own where none does.
uint32_t LabelColour(render::UiRenderer& batch, float x, float y, const char* text, float scale, uint32_t colour) {
    const float w = render::UiRenderer::MeasureText(text, scale), h = 8.0f * scale;
    const LabelLook look = LookOfLabel(batch, x, y, w, h, colour);
    if (look.plate && w > 0.0f) {
        const float pad = kLabelPlatePad * scale;
        batch.FillRect(x - pad, y - pad, w + 2.0f * pad, h + 2.0f * pad, kLabelPlate);
    }
    return look.colour;
}

}  // namespace

uint32_t WidgetKey(uint32_t id, const char* label) {
    uint32_t hash = HashWord(kFnvBasis, id);
    for (const char* c = label != nullptr ? label : ""; *c != '\0'; ++c) hash = (hash ^ uint8_t(*c)) * kFnvPrime;
    return hash == 0 ? 1 : hash;
}

uint32_t WidgetKey(uint32_t id, uint32_t index) {
    const uint32_t hash = HashWord(HashWord(kFnvBasis, id), index);
    return hash == 0 ? 1 : hash;
}

void Context::BeginFrame(int32_t width, int32_t height, const Input& frameInput) {
    input = frameInput;
    const auto pointerEdits = [](const std::string& text) {
        return size_t(std::count(text.begin(), text.end(), kPressEdit) +
                      std::count(text.begin(), text.end(), kReleaseEdit));
    };
    // Each press and release edit with where it was made: the carried ones first, then the frame's
    // own; one of the frame's own whose place is not known was made no later than this frame's
    // pointer reading.
    std::vector<PressPoint> points;
    points.swap(carriedPresses);
    points.resize(pointerEdits(carriedEdits));
    const size_t ownEdits = pointerEdits(frameInput.text);
    for (size_t i = 0; i < ownEdits; ++i) {
        PressPoint point;
        if (i < frameInput.presses.size() && frameInput.presses[i].placed) {
            point = frameInput.presses[i];
        } else {
            point.placed = 1;
            point.x = point.releaseX = frameInput.mouseX;
            point.y = point.releaseY = frameInput.mouseY;
        }
        points.push_back(point);
    }
    input.presses.clear();
    if (!carriedEdits.empty()) {
        input.text.insert(0, carriedEdits);
        carriedEdits.clear();
    }
    // A press at the head of the edits is this frame's; any later one waits, with what follows
    // it, for the next frame: the edits before it go to the field that has the typing now, and
    // each press is judged where it was made, one a frame.
    PressPoint press;
    bool pressFirst = false;
    if (!input.text.empty() && input.text[0] == kPressEdit) {
        input.text.erase(0, 1);
        pressFirst = true;
        press = points.front();
        points.erase(points.begin());
    }
    const size_t laterPress = input.text.find(kPressEdit);
    // The releases before it: the first lets go of this frame's press, when it was not let go with
    // it, or else of the press an earlier frame read. They leave the text.
    PressPoint release;
    const size_t cut = laterPress == std::string::npos ? input.text.size() : laterPress;
    std::string kept;
    for (size_t i = 0; i < input.text.size(); ++i) {
        if (i >= cut || input.text[i] != kReleaseEdit) {
            kept.push_back(input.text[i]);
            continue;
        }
        const PressPoint point = points.front();
        points.erase(points.begin());
        if (pressFirst && !press.released) {
            press.released = 1;
            press.releaseX = point.releaseX;
            press.releaseY = point.releaseY;
        } else if (!pressFirst && !release.released) {
            release.released = 1;
            release.placed = 1;
            release.x = release.releaseX = point.releaseX;
            release.y = release.releaseY = point.releaseY;
        }
    }
    input.text.swap(kept);
    input.press = press;
    input.release = release;
    const size_t laterPressKept = input.text.find(kPressEdit);
    if (laterPressKept != std::string::npos) {
        carriedEdits = input.text.substr(laterPressKept);
        carriedPresses = std::move(points);
        input.text.resize(laterPressKept);
        input.mousePressed = pressFirst ? 1 : 0;
        // The button is up where the frame's edits end: the press that waits was made after it.
        input.mouseDown = 0;
        if (carriedEdits.find(kEnterEdit) != std::string::npos) input.enter = 0;
    } else if (pressFirst) {
        input.mousePressed = 1;
    }
    ++frameCounter;
    hotId = 0;
    firstFieldId = 0;
    focusNext = 0;
    editsTaken = 0;
    editsHeld = 0;
    shownForm = drawnForm;
    drawnForm = 0;
    focusFirstEmpty = 0;
    shownWidgets.swap(drawnWidgets);
    drawnWidgets.clear();
    batch.BeginFrame(width, height);
}

void Context::EndFrame() {
    SetTextEntry(false);
    if (!input.mouseDown || input.release.released) activeId = 0;
    // Tab on the last field of the frame wraps round to the first, which takes what was typed
    // after the Tab in the next frame.
    if (focusNext) {
        focusedId = firstFieldId;
        focusNext = 0;
        if (editsTaken < input.text.size()) carriedEdits.insert(0, input.text.substr(editsTaken));
    }
    if (editsHeld && editsTaken < input.text.size()) carriedEdits.insert(0, input.text.substr(editsTaken));
    batch.Render();
}

void Context::BeginForm(uint32_t form) {
    drawnForm = form;
    if (form == shownForm) return;
    // The fields of what was shown before are gone.
    focusedId = 0;
    focusFromForm = 0;
    refusedFieldId = 0;
    focusFirstEmpty = 1;
}

void Context::SetTextEntry(bool on) {
    if (on == suspended) return;
    suspended = on;
    if (on) {
        savedInput = input;
        input = Input{};
        input.mouseX = kNoMouse;
        input.mouseY = kNoMouse;
    } else {
        input = savedInput;
    }
}

bool Context::MouseIn(float x, float y, float w, float h) const {
    return x <= input.mouseX && input.mouseX < x + w && y <= input.mouseY && input.mouseY < y + h;
}

bool Context::PressIn(float x, float y, float w, float h) const {
    const PressPoint press = PressOf(input);
    return input.mousePressed && x <= press.x && press.x < x + w && y <= press.y && press.y < y + h;
}

bool Context::PlacedAt(const std::vector<WidgetPlace>& places, uint32_t id, float px, float py) {
    for (const WidgetPlace& place : places) {
        if (place.id == id && place.x <= px && px < place.x + place.w && place.y <= py && py < place.y + place.h) {
            return true;
        }
    }
    return false;
}

bool Context::PressReaches(uint32_t id, float x, float y, float w, float h) {
    drawnWidgets.push_back(WidgetPlace{id, x, y, w, h});
    if (!PressIn(x, y, w, h)) return false;
    // On screen where the press began: drawn in the previous frame with the pointer over it.
    const PressPoint press = PressOf(input);
    if (!PlacedAt(shownWidgets, id, press.x, press.y)) return false;
    const double since = input.time - lastClickTime;
    const bool secondPress = clickMade && frameCounter != lastClickFrame && since >= 0.0 &&
                             since <= kDoubleClickSeconds &&
                             std::hypot(press.x - lastClickX, press.y - lastClickY) <= kDoubleClickDistance;
    return !secondPress || PlacedAt(widgetsAtClick, id, press.x, press.y);
}

void Context::NoteClick() {
    clickMade = true;
    widgetsAtClick = shownWidgets;
    // Where the click was made: where this frame's press was let go, or made, or where this frame's
    // release was made, or else the pointer.
    lastClickX = input.mouseX;
    lastClickY = input.mouseY;
    if (input.release.released) {
        lastClickX = input.release.releaseX;
        lastClickY = input.release.releaseY;
    } else if (input.mousePressed) {
        const PressPoint press = PressOf(input);
        lastClickX = press.released ? press.releaseX : press.x;
        lastClickY = press.released ? press.releaseY : press.y;
    }
    lastClickTime = input.time;
    lastClickFrame = frameCounter;
}

void Context::Label(float x, float y, const char* text, float scale, uint32_t colour) {
    const uint32_t drawn = LabelColour(batch, x, y, text, scale, colour);
    batch.DrawText(x, y, text, scale, drawn);
}

void Context::LabelCentered(float cx, float y, const char* text, float scale, uint32_t colour) {
    const float x = cx - render::UiRenderer::MeasureText(text, scale) * 0.5f;
    const uint32_t drawn = LabelColour(batch, x, y, text, scale, colour);
    batch.DrawTextCentered(cx, y, text, scale, drawn);
}

void Context::Panel(float x, float y, float w, float h) {
    batch.FillRect(x, y, w, h, kPanelFill);
    batch.StrokeRect(x, y, w, h, 1.0f, kOutline);
}

void Context::DimScreen() { batch.FillRect(0.0f, 0.0f, float(batch.width), float(batch.height), kScreenDim); }

bool Context::Button(uint32_t id, float x, float y, float w, float h, const char* label, bool enabled, uint32_t fill,
                     float scale) {
    const float labelY = y + (h - 8.0f * scale) / 2.0f;
    if (!enabled) {
        batch.FillRect(x, y, w, h, kDisabledFill);
        batch.StrokeRect(x, y, w, h, 1.0f, kOutline);
        batch.DrawTextCentered(x + w / 2.0f, labelY, label, scale, kDisabledText);
        return false;
    }
    const bool hovered = MouseIn(x, y, w, h);
    if (hovered) hotId = id;
    // A label that changes (a price, a count) leaves the button itself.
    const bool pressedNow = PressReaches(id, x, y, w, h);
    if (pressedNow) activeId = id;
    // A click is a press on the button followed by a release over it: where the press was let go,
    // when that came with it, else where this frame's release was made (LetGoOf).
    const PressPoint press = PressOf(input);
    const bool letGoWithPress = pressedNow && press.released;
    float rx = press.releaseX, ry = press.releaseY;
    const bool letGo = letGoWithPress || LetGoOf(input, rx, ry);
    bool clicked = false;
    if (activeId == id && letGo) {
        activeId = 0;
        clicked = x <= rx && rx < x + w && y <= ry && ry < y + h;
        if (clicked) NoteClick();
    }
    uint32_t colour = hovered && activeId == id ? kButtonPressed : hovered ? kButtonHover : kButtonIdle;
    uint32_t text = kLabelText;
    if ((fill & 0x00ffffffu) != (kButtonIdle & 0x00ffffffu)) {
        // A fill of its own picks the label that reads on it, and is lit under the pointer only as
        // far as the label stays readable.
        text = LabelColourOn(fill);
        colour = hovered ? HoveredFill(fill, text) : fill;
    }
    batch.FillRect(x, y, w, h, colour);
    batch.StrokeRect(x, y, w, h, 1.0f, hovered ? kOutlineLit : kOutline);
    batch.DrawTextCentered(x + w / 2.0f, labelY, label, scale, text);
    return clicked;
}

bool Context::TextField(uint32_t id, float x, float y, float w, float h, std::string& value, const char* placeholder,
                        bool masked, int32_t maxLength, FieldNotes notes) {
    if (firstFieldId == 0) firstFieldId = id;
    if (focusNext) {
        focusedId = id;
        focusNext = 0;
        focusFromForm = 0;
    }
    if (focusFirstEmpty && focusedId == 0 && value.empty()) {
        focusedId = id;
        focusFirstEmpty = 0;
        focusFromForm = 1;
    }
    // A Tab with no field focused enters a form (a view that asks for typing): its first field
    // takes the focus and what follows the Tab. Elsewhere a field takes typing only once clicked:
    // there Tab is the scores' key, and letters are a match's keys still pressed as a screen opens.
    if (focusedId == 0 && drawnForm != 0 && !editsHeld && editsTaken < input.text.size()) {
        const size_t tab = input.text.find(kTabEdit, editsTaken);
        if (tab != std::string::npos) {
            focusedId = id;
            editsTaken = tab + 1;
            focusFromForm = 0;
        }
    }
    const bool hovered = MouseIn(x, y, w, h);
    if (hovered) hotId = id;
    if (input.mousePressed) {
        if (PressIn(x, y, w, h)) {
            focusedId = id;
            focusFromForm = 0;
        } else if (focusedId == id) {
            focusedId = 0;
        }
    }

    bool entered = false;
    if (focusedId == id) {
        bool emptied = false;
        // This field's part of the typing: up to the next Tab, which passes the rest on, or up to
        // the next Enter, which submits what came before it and holds the rest for the next frame.
        const bool enterEdits = input.text.find(kEnterEdit) != std::string::npos;
        while (!editsHeld && editsTaken < input.text.size()) {
            const char c = input.text[editsTaken++];
            if (c == kTabEdit) {
                focusedId = 0;
                focusNext = 1;
                break;
            }
            if (c == kEnterEdit) {
                entered = true;
                editsHeld = 1;
                break;
            }
            if (c == kEraseEdit) {
                if (!value.empty()) value.pop_back();
                emptied = value.empty();
            } else if (int64_t(value.size()) < int64_t(maxLength)) {
                value.push_back(c);
                emptied = false;
            }
        }
        // The field holds less than was typed for as long as the refused character's note shows:
        // until the field is emptied (or loses the focus, below).
        if (input.unshown) {
            refusedFieldId = id;
        } else if (emptied && refusedFieldId == id) {
            refusedFieldId = 0;
        }
        if (!enterEdits && input.enter != 0) entered = true;
    }
    const bool focused = focusedId == id;

    batch.FillRect(x, y, w, h, kDisabledFill);
    batch.StrokeRect(x, y, w, h, 1.0f, focused ? kOutlineLit : kOutline);

    std::string stars;
    if (masked) stars.assign(value.size(), '*');
    const std::string& shown = masked ? stars : value;
    const float ty = y + (h - kFieldTextHeight) / 2.0f;
    const bool caretShown = focused && (frameCounter / kCaretBlinkFrames) % 2 == 0;
    if (shown.empty() && placeholder != nullptr && placeholder[0] != '\0') {
        // A hint longer than the field is written smaller, centred on the same line.
        const float scale = menu::FitScale(placeholder, kFieldTextScale, w - 16.0f, 1.0f);
        batch.DrawText(x + 8.0f, y + (h - 8.0f * scale) / 2.0f, placeholder, scale, kDisabledText);
    } else {
        // The end of the text stays in view: leading bytes go until the rest fits.
        const char* visible = shown.c_str();
        while (*visible != '\0' && render::UiRenderer::MeasureText(visible, kFieldTextScale) > w - 16.0f) ++visible;
        batch.DrawText(x + 8.0f, ty, visible, kFieldTextScale, kLabelText);
        if (caretShown) {
            const float textWidth = render::UiRenderer::MeasureText(visible, kFieldTextScale);
            batch.FillRect(x + 9.0f + textWidth, ty, 2.0f, kFieldTextHeight, kCaret);
        }
    }
    if (caretShown && shown.empty()) batch.FillRect(x + 8.0f, ty, 2.0f, kFieldTextHeight, kCaret);

    if (!focused && refusedFieldId == id) refusedFieldId = 0;
    char note[48] = "";
    if (focused && refusedFieldId == id) {
        std::snprintf(note, sizeof note, "ONLY LETTERS A-Z, DIGITS AND SYMBOLS");
    } else if (focused && maxLength > 0 && int64_t(value.size()) >= int64_t(maxLength)) {
        std::snprintf(note, sizeof note, "FULL: %d CHARACTERS", int(maxLength));
    }
    if (note[0] != '\0') {
        // Right of the field when the window has room for it there, else just under it; on a dark
        // plate, so that it reads over a bright world as well as over a panel.
        const float noteWidth = render::UiRenderer::MeasureText(note, 1.0f);
        float noteX = x + w + kNoteGap, noteY = y + (h - 8.0f) / 2.0f;
        if (notes == FieldNotes::Under) {
            noteX = std::max(kNotePad, std::min(x, x + w - noteWidth));
            noteY = y + h + 4.0f + kNotePad;
        } else if (noteX + noteWidth > float(batch.width) - kNoteGap) {
            noteX = std::max(kNotePad, std::min(x, float(batch.width) - noteWidth - kNotePad));
            noteY = y + h + 4.0f + kNotePad;
        }
        batch.FillRect(noteX - kNotePad, noteY - kNotePad, noteWidth + 2.0f * kNotePad, 8.0f + 2.0f * kNotePad,
                       kNotePlate);
        batch.DrawText(noteX, noteY, note, 1.0f, kNoteColour);
    }
    return entered;
}

}  // namespace ui
