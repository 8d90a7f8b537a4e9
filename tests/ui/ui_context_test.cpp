// The widget context's rules for buttons and text fields over scripted frames of input, and what
// each widget queues on the batch.
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/ui_box_record.h"
#include "ui_frame_support.h"

namespace ui_context_test {

using uitest::MouseAt;
using uitest::Quad;

constexpr uint32_t kButton = 7;
constexpr float kBx = 100, kBy = 100, kBw = 120, kBh = 40;
constexpr float kOnX = 150, kOnY = 120, kOffX = 400, kOffY = 400;

struct Step {
    float mouseX, mouseY;
    bool down, pressed;
    bool clicked;  // what the button returns in this frame
};

bool ButtonFrame(ui::Context& ctx, const ui::Input& input, bool enabled = true, uint32_t fill = ui::kButtonIdle) {
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
    return ctx.Button(kButton, kBx, kBy, kBw, kBh, "OK", enabled, fill, 2.0f);
}

// A frame with the button on screen and the mouse elsewhere: a press can only reach what was drawn.
void ShowButton(ui::Context& ctx, uint32_t fill = ui::kButtonIdle) {
    ButtonFrame(ctx, MouseAt(kOffX, kOffY), true, fill);
    uitest::EndFrameWithoutDrawing(ctx);
}

TEST(UiButton, ClicksOnlyForAPressAndAReleaseBothOnTheButton) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"press and release on it", {{kOnX, kOnY, true, true, false}, {kOnX, kOnY, false, false, true}}},
        {"press and release within one frame", {{kOnX, kOnY, false, true, true}}},
        {"press on it, release off it",
         {{kOnX, kOnY, true, true, false}, {kOffX, kOffY, true, false, false}, {kOffX, kOffY, false, false, false}}},
        {"press off it, release on it",
         {{kOffX, kOffY, true, true, false}, {kOnX, kOnY, true, false, false}, {kOnX, kOnY, false, false, false}}},
    };
    for (const Case& c : cases) {
        ui::Context ctx;
        ShowButton(ctx);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(ButtonFrame(ctx, MouseAt(s.mouseX, s.mouseY, s.down, s.pressed)), s.clicked)
                << c.name << ", frame " << i;
            uitest::EndFrameWithoutDrawing(ctx);
        }
        EXPECT_EQ(ctx.activeId, 0u) << c.name;
    }
}

TEST(UiButton, TheActiveIdIsClearedAtTheEndOfTheFrameTheButtonIsReleasedIn) {
    ui::Context ctx;
    ShowButton(ctx);
    ButtonFrame(ctx, MouseAt(kOnX, kOnY, true, true));
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(ctx.activeId, kButton);
    EXPECT_EQ(ctx.hotId, kButton);

    // Released while the button is not drawn at all.
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOffX, kOffY));
    EXPECT_EQ(ctx.hotId, 0u);
    EXPECT_EQ(ctx.activeId, kButton);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(ctx.activeId, 0u);
}

// A fill of its own takes the label that reads on it: the dark one on a pale fill.
TEST(UiButton, ColoursFollowHoverPressAndACustomFill) {
    struct Case {
        const char* name;
        uint32_t fill;
        bool hovered, held;
        uint32_t shown, outline, label;
    };
    constexpr uint32_t kLight = ui::kLabelText, kDark = ui::kLabelDarkText;
    const Case cases[] = {
        {"idle", ui::kButtonIdle, false, false, ui::kButtonIdle, ui::kOutline, kLight},
        {"hover", ui::kButtonIdle, true, false, ui::kButtonHover, ui::kOutlineLit, kLight},
        {"pressed", ui::kButtonIdle, true, true, ui::kButtonPressed, ui::kOutlineLit, kLight},
        {"standard colour with another alpha", 0x0040322c, true, false, ui::kButtonHover, ui::kOutlineLit, kLight},
        {"custom, idle", 0xffe0e0e0, false, false, 0xffe0e0e0, ui::kOutline, kDark},
        {"custom, hover saturates", 0xffe0e0e0, true, false, 0xffffffff, ui::kOutlineLit, kDark},
        {"custom, hover keeps alpha", 0x80d0d0d0, true, false, 0x80f8f8f8, ui::kOutlineLit, kDark},
        {"custom, hover at the saturation edge", 0xff00d7d8, true, false, 0xff28ffff, ui::kOutlineLit, kDark},
        {"custom, held shows the hover colour", 0xff102030, true, true, 0xff384858, ui::kOutlineLit, kLight},
        {"custom, lit less where the light label would fade", 0xff3a4a2e, true, false, 0xff5e6e52, ui::kOutlineLit,
         kLight},
    };
    for (const Case& c : cases) {
        ui::Context ctx;
        if (c.held) {
            ShowButton(ctx, c.fill);
            ButtonFrame(ctx, MouseAt(kOnX, kOnY, true, true), true, c.fill);
            uitest::EndFrameWithoutDrawing(ctx);
        }
        const float x = c.hovered ? kOnX : kOffX, y = c.hovered ? kOnY : kOffY;
        ButtonFrame(ctx, MouseAt(x, y, c.held, false), true, c.fill);
        const std::vector<Quad> quads = uitest::Quads(ctx);
        ASSERT_EQ(quads.size(), 7u) << c.name;  // fill, four sides, two glyphs
        EXPECT_EQ(quads[0].colour, c.shown) << c.name;
        EXPECT_EQ(quads[1].colour, c.outline) << c.name;
        EXPECT_EQ(quads[5].colour, c.label) << c.name;
        EXPECT_EQ(ctx.hotId, c.hovered ? kButton : 0u) << c.name;
    }
}

TEST(UiButton, LabelIsCentredInTheBox) {
    ui::Context ctx;
    ButtonFrame(ctx, MouseAt(kOffX, kOffY));
    const std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 7u);
    // "OK" at scale 2 is 32 x 16: centred on 160, with its top at 100 + (40 - 16) / 2.
    EXPECT_FLOAT_EQ(quads[5].x, 144.0f);
    EXPECT_FLOAT_EQ(quads[5].y, 112.0f);
    EXPECT_EQ(uitest::GlyphOf(quads[5]), 'O');
    EXPECT_EQ(uitest::GlyphOf(quads[6]), 'K');
}

TEST(UiButton, ADisabledButtonUnderTheMouseIsNeitherHotNorClicked) {
    ui::Context ctx;
    EXPECT_FALSE(ButtonFrame(ctx, MouseAt(kOnX, kOnY, true, true), false, 0xffe0e0e0));
    EXPECT_EQ(ctx.hotId, 0u);
    EXPECT_EQ(ctx.activeId, 0u);
    const std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 7u);
    EXPECT_EQ(quads[0].colour, ui::kDisabledFill);
    EXPECT_EQ(quads[1].colour, ui::kOutline);
    EXPECT_EQ(quads[5].colour, ui::kDisabledText);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_FALSE(ButtonFrame(ctx, MouseAt(kOnX, kOnY), false));
}

TEST(UiContext, MouseInIsHalfOpenAndRefusesNaN) {
    struct Case {
        float mx, my;
        bool inside;
    };
    for (const Case& c : {Case{10, 20, true}, Case{29.99f, 39.99f, true}, Case{30, 25, false}, Case{15, 40, false},
                          Case{9.99f, 25, false}, Case{std::nanf(""), 25, false}, Case{15, std::nanf(""), false}}) {
        ui::Context ctx;
        ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(c.mx, c.my));
        EXPECT_EQ(ctx.MouseIn(10, 20, 20, 20), c.inside) << c.mx << ", " << c.my;
    }
}

TEST(UiContext, PanelAndDimmingUseThePalette) {
    ui::Context ctx;
    ctx.BeginFrame(640, 360, ui::Input{});
    ctx.Panel(5, 6, 50, 60);
    ctx.DimScreen();
    const std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].colour, ui::kPanelFill);
    EXPECT_EQ(quads[1].colour, ui::kOutline);
    EXPECT_FLOAT_EQ(quads[1].h, 1.0f);
    EXPECT_EQ(quads[5].colour, ui::kScreenDim);
    EXPECT_FLOAT_EQ(quads[5].w, 640.0f);
    EXPECT_FLOAT_EQ(quads[5].h, 360.0f);
}

// --- Text fields ---

constexpr uint32_t kFieldA = 21, kFieldB = 22;
constexpr float kFx = 50, kFy = 50, kFw = 200, kFh = 40;

struct Fields {
    std::string a, b;
    bool enteredA = false, enteredB = false;
};

// Two fields, A above B, in one frame, of the form `form` when it is not 0; the caller ends the
// frame.
void FieldsFrame(ui::Context& ctx, const ui::Input& input, Fields& fields, int32_t maxLength = 32,
                 uint32_t form = 0) {
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
    if (form != 0) ctx.BeginForm(form);
    fields.enteredA = ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, fields.a, "name", false, maxLength);
    fields.enteredB = ctx.TextField(kFieldB, kFx, kFy + 60, kFw, kFh, fields.b, nullptr, false, maxLength);
}

ui::Input Typing(const char* text) {
    ui::Input input = MouseAt(-1, -1);
    input.text = text;
    return input;
}

void FocusA(ui::Context& ctx, Fields& fields) {
    FieldsFrame(ctx, MouseAt(kFx + 10, kFy + 10, true, true), fields);
    uitest::EndFrameWithoutDrawing(ctx);
    ASSERT_EQ(ctx.focusedId, kFieldA);
}

TEST(UiTextField, TypingStopsAtMaxLengthAndBackspaceRemovesTheLastByte) {
    ui::Context ctx;
    Fields fields;
    FocusA(ctx, fields);
    FieldsFrame(ctx, Typing("abc"), fields, 2);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(fields.a, "ab");
    EXPECT_EQ(fields.b, "") << "typing reaches only the focused field";

    ui::Input backspace = MouseAt(-1, -1);
    backspace.text = std::string(1, ui::kEraseEdit);
    for (const char* expected : {"a", "", ""}) {
        FieldsFrame(ctx, backspace, fields);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(fields.a, expected);
    }
}

// A frame's keys apply in the order they were pressed, each Backspace once: a quick correction
// is what was typed.
TEST(UiTextField, EditsApplyInTheOrderOfTheKeys) {
    const std::string erase(1, ui::kEraseEdit);
    struct Case {
        const char* before;
        std::string edits;
        const char* after;
    };
    const Case cases[] = {
        {"abc", erase + "d", "abd"},
        {"abc", "d" + erase, "abc"},
        {"2", "0" + erase + "5", "25"},
        {"abcd", erase + erase + erase, "a"},
        {"ab", erase + erase + erase + "x", "x"},
        {"abcdef", erase + "gh", "abcdeg"},  // the field holds 6: the erase makes room for one
    };
    for (const Case& c : cases) {
        ui::Context ctx;
        Fields fields;
        FocusA(ctx, fields);
        fields.a = c.before;
        FieldsFrame(ctx, Typing(c.edits.c_str()), fields, 6);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(fields.a, c.after) << c.before << " + " << testing::PrintToString(c.edits);
    }
}

TEST(UiTextField, EnterIsReportedOnlyByTheFocusedField) {
    ui::Context ctx;
    Fields fields;
    FocusA(ctx, fields);
    ui::Input enter = MouseAt(-1, -1);
    enter.enter = 1;
    FieldsFrame(ctx, enter, fields);
    EXPECT_TRUE(fields.enteredA);
    EXPECT_FALSE(fields.enteredB);
}

// An Enter among the frame's edits submits the field with what came before it; what came after it
// waits for the next frame, where it goes to what is open then: the same field here, or no field
// once the screen has taken the focus away on the submission. Every cut of the frames gives the
// field the same text at each Enter.
TEST(UiTextField, EnterSubmitsWhatCameBeforeItAndTheRestWaitsForTheNextFrame) {
    const std::string enter(1, ui::kEnterEdit);
    const std::string edits = "pw" + enter + "wasd" + enter + "x";
    for (const bool dropFocusOnEnter : {false, true}) {
        for (uint32_t bits = 0; bits < (1u << (edits.size() - 1)); ++bits) {
            ui::Context ctx;
            Fields fields;
            FocusA(ctx, fields);
            std::vector<std::string> submitted;
            std::string frame;
            for (size_t i = 0; i <= edits.size(); ++i) {
                if (i < edits.size()) frame.push_back(edits[i]);
                const bool cut = i + 1 < edits.size() ? (bits >> i & 1u) != 0 : true;
                if (!cut) continue;
                // Frames with nothing new typed follow until nothing is held back.
                do {
                    FieldsFrame(ctx, Typing(frame.c_str()), fields);
                    frame.clear();
                    if (fields.enteredA) {
                        submitted.push_back(fields.a);
                        if (dropFocusOnEnter) ctx.focusedId = 0;
                    }
                    EXPECT_FALSE(fields.enteredB);
                    uitest::EndFrameWithoutDrawing(ctx);
                } while (!ctx.carriedEdits.empty());
                if (i == edits.size()) break;
            }
            SCOPED_TRACE(testing::PrintToString(bits));
            if (dropFocusOnEnter) {
                EXPECT_EQ(submitted, std::vector<std::string>{"pw"});
                EXPECT_EQ(fields.a, "pw");
            } else {
                EXPECT_EQ(submitted, (std::vector<std::string>{"pw", "pwwasd"}));
                EXPECT_EQ(fields.a, "pwwasdx");
            }
            EXPECT_EQ(fields.b, "");
        }
    }
}

TEST(UiTextField, AClickFocusesTheFieldUnderItAndAClickElsewhereDropsTheFocus) {
    ui::Context ctx;
    Fields fields;
    FocusA(ctx, fields);
    FieldsFrame(ctx, MouseAt(kFx + 10, kFy + 70, true, true), fields);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(ctx.focusedId, kFieldB);
    FieldsFrame(ctx, MouseAt(700, 500, true, true), fields);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(ctx.focusedId, 0u);
}

// A click on another field among the frame's keys takes its place in their order: what was typed
// before it stays in the field it was typed in, what follows goes to the field clicked, and a frame
// that holds both shows the first part at once and the rest in the next frame, however the keys
// and the click are cut into frames, and wherever the pointer has gone when a frame reads them.
TEST(UiTextField, TypingBeforeAClickOnAnotherFieldStaysInItsField) {
    const std::string press(1, ui::kPressEdit);
    const std::string enter(1, ui::kEnterEdit);
    struct Case {
        std::string edits;
        float clickY;  // the field clicked: A at kFy, B 60 below
        const char* a;
        const char* b;
        bool enteredB;
    };
    const Case cases[] = {
        {"demo" + press + "pw", kFy + 70, "demo", "pw", false},
        {"de" + press + "mo" + press + "x", kFy + 70, "de", "mox", false},  // two clicks on B
        {"demo" + press + "pw" + enter, kFy + 70, "demo", "pw", true},
        {"d" + press, kFy + 70, "d", "", false},
        {press + "pw", kFy + 70, "", "pw", false},
    };
    // Where the pointer is when each frame is read: still on the field clicked, or moved off
    // everything or onto A since; then each press carries where the window saw it made.
    enum class Pointer { Still, MovedOff, MovedOntoA };
    for (const Case& c : cases) {
        for (const Pointer pointer : {Pointer::Still, Pointer::MovedOff, Pointer::MovedOntoA}) {
            for (uint32_t bits = 0; bits < (1u << (c.edits.size() - 1)); ++bits) {
                ui::Context ctx;
                Fields fields;
                FocusA(ctx, fields);
                bool enteredB = false;
                std::string frame;
                for (size_t i = 0; i < c.edits.size(); ++i) {
                    frame.push_back(c.edits[i]);
                    if (i + 1 < c.edits.size() && (bits >> i & 1u) == 0) continue;
                    // Frames with nothing new follow until nothing is held back.
                    do {
                        ui::Input input = Typing(frame.c_str());
                        input.mouseX = pointer == Pointer::MovedOff ? 700 : kFx + 10;
                        input.mouseY = pointer == Pointer::Still        ? c.clickY
                                       : pointer == Pointer::MovedOntoA ? kFy + 10
                                                                        : 500;
                        for (const char edit : frame) {
                            if (edit != ui::kPressEdit || pointer == Pointer::Still) continue;
                            ui::PressPoint made;
                            made.placed = 1;
                            made.x = kFx + 10;
                            made.y = c.clickY;
                            input.presses.push_back(made);
                        }
                        input.mousePressed = frame.find(ui::kPressEdit) != std::string::npos ? 1 : 0;
                        input.mouseDown = input.mousePressed;
                        FieldsFrame(ctx, input, fields);
                        enteredB = enteredB || fields.enteredB;
                        EXPECT_FALSE(fields.enteredA);
                        frame.clear();
                        uitest::EndFrameWithoutDrawing(ctx);
                    } while (!ctx.carriedEdits.empty());
                }
                SCOPED_TRACE(testing::PrintToString(c.edits) + " cut " + testing::PrintToString(bits) + " pointer " +
                             testing::PrintToString(static_cast<int>(pointer)));
                EXPECT_EQ(fields.a, c.a);
                EXPECT_EQ(fields.b, c.b);
                EXPECT_EQ(enteredB, c.enteredB);
                EXPECT_EQ(ctx.focusedId, kFieldB);
            }
        }
    }
}

// A press acts where it was made, in its place among the frame's strokes, whatever the pointer
// does before a frame reads it: fields A and B and a button C, A focused; each frame gives its
// typing with its presses, the pointer as the frame reads it and the button's state then. A press
// with no place given was made at that frame's pointer; a place given is the window's record of
// where it was made (and let go). Frames with nothing new follow until nothing is held back.
TEST(UiTextField, APressActsWhereItWasMadeWhereverThePointerIsWhenItsFrameIsRead) {
    const std::string press(1, ui::kPressEdit);
    constexpr uint32_t kButtonC = 31;
    constexpr float kCx = 300, kCy = kFy + 60, kCw = 120, kCh = 40;
    struct Point {
        float x, y;
    };
    constexpr Point kOnA{kFx + 10, kFy + 10}, kOnB{kFx + 10, kFy + 70}, kOnC{kCx + 10, kCy + 10}, kOff{700, 500};
    const auto at = [](Point p) {
        ui::PressPoint point;
        point.placed = 1;
        point.x = p.x;
        point.y = p.y;
        return point;
    };
    const auto clickAt = [&](Point p, Point release) {
        ui::PressPoint point = at(p);
        point.released = 1;
        point.releaseX = release.x;
        point.releaseY = release.y;
        return point;
    };
    struct Frame {
        std::string edits;
        Point pointer;
        bool down;
        std::vector<ui::PressPoint> presses;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        const char* a;
        const char* b;
        uint32_t focused;
        int clicks;  // of C
    };
    const Case cases[] = {
        {"a click on B after typing, the pointer still", {{"demo" + press, kOnB, true, {}}, {"pw", kOnB, false, {}}},
         "demo", "pw", kFieldB, 0},
        {"a click on B after typing, the pointer moved off", {{"demo" + press, kOnB, true, {}}, {"pw", kOff, false, {}}},
         "demo", "pw", kFieldB, 0},
        {"a click on B after typing, the pointer moved onto C",
         {{"demo" + press, kOnB, true, {}}, {"pw", kOnC, false, {}}}, "demo", "pw", kFieldB, 0},
        {"a click on B after typing, the pointer moved onto A",
         {{"demo" + press, kOnB, true, {}}, {"pw", kOnA, false, {}}}, "demo", "pw", kFieldB, 0},
        {"made on B, read with the pointer already off",
         {{"demo" + press + "pw", kOff, false, {clickAt(kOnB, kOnB)}}}, "demo", "pw", kFieldB, 0},
        {"a press on C after typing, seen up with the pointer off",
         {{"alpha" + press + "zz", kOnC, true, {}}, {"", kOff, false, {}}}, "alpha", "", 0u, 0},
        {"a click on C let go there, read with the pointer off",
         {{"alpha" + press, kOff, true, {clickAt(kOnC, kOnC)}}, {"", kOff, false, {}}}, "alpha", "", 0u, 1},
        {"a press on C let go off it, the pointer back on C",
         {{"alpha" + press, kOnC, true, {clickAt(kOnC, kOff)}}, {"", kOnC, false, {}}}, "alpha", "", 0u, 0},
        {"a press on C after typing, held, let go on C",
         {{"ab" + press, kOnC, true, {}}, {"", kOff, true, {}}, {"", kOnC, false, {}}}, "ab", "", 0u, 1},
        {"a press on C after typing, held, let go off it",
         {{"ab" + press, kOnC, true, {}}, {"", kOnC, true, {}}, {"", kOff, false, {}}}, "ab", "", 0u, 0},
        {"a press off everything after typing, the pointer moved onto C",
         {{"ab" + press + "cd", kOff, true, {}}, {"", kOnC, false, {}}}, "ab", "", 0u, 0},
        {"two clicks in one frame, on B and back on A",
         {{"de" + press + "mo" + press + "x", kOnA, true, {clickAt(kOnB, kOnB), clickAt(kOnA, kOnA)}},
          {"", kOff, false, {}}},
         "dex", "mo", kFieldA, 0},
        {"two clicks in one frame, on B and on C",
         {{"de" + press + "mo" + press + "x", kOnC, true, {clickAt(kOnB, kOnB), clickAt(kOnC, kOnC)}},
          {"", kOff, false, {}}},
         "de", "mo", 0u, 1},
        {"two clicks in one frame, on C and on B",
         {{"de" + press + press + "mo", kOnB, true, {clickAt(kOnC, kOnC), clickAt(kOnB, kOnB)}},
          {"", kOnC, false, {}}},
         "de", "mo", kFieldB, 1},
        {"the field's click then the button's in one frame, the pointer off after",
         {{press + "alpha" + press + "zz", kOnC, true, {clickAt(kOnB, kOnB), clickAt(kOnC, kOnC)}},
          {"", kOff, false, {}}},
         "", "alpha", 0u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Context ctx;
        Fields fields;
        int clicks = 0;
        const auto frame = [&](const ui::Input& input) {
            FieldsFrame(ctx, input, fields);
            if (ctx.Button(kButtonC, kCx, kCy, kCw, kCh, "JOIN", true, ui::kButtonIdle, 2.0f)) ++clicks;
            uitest::EndFrameWithoutDrawing(ctx);
        };
        frame(MouseAt(kOff.x, kOff.y));
        frame(MouseAt(kOnA.x, kOnA.y, true, true));
        frame(MouseAt(kOnA.x, kOnA.y));
        ASSERT_EQ(ctx.focusedId, kFieldA);
        Point pointer = kOff;
        for (const Frame& f : c.frames) {
            ui::Input input = MouseAt(f.pointer.x, f.pointer.y, f.down);
            input.text = f.edits;
            input.presses = f.presses;
            input.time = 10.0;  // no double-click with the focusing click
            frame(input);
            pointer = f.pointer;
        }
        for (int i = 0; i < 4 && !ctx.carriedEdits.empty(); ++i) {
            ui::Input input = MouseAt(pointer.x, pointer.y);
            input.time = 10.0;
            frame(input);
        }
        EXPECT_TRUE(ctx.carriedEdits.empty());
        EXPECT_EQ(fields.a, c.a);
        EXPECT_EQ(fields.b, c.b);
        EXPECT_EQ(ctx.focusedId, c.focused);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// In a form, a Tab with no field focused enters it: the first field drawn takes the focus and what
// was typed after the Tab. Elsewhere a field takes typing only once clicked: the Tab and the
// letters after it reach no field (a match's keys still pressed as a screen with a field opens).
TEST(UiTextField, TabWithNoFieldFocusedEntersAFormOnly) {
    constexpr uint32_t kForm = 91;
    for (const uint32_t form : {0u, kForm}) {
        SCOPED_TRACE(form != 0 ? "a form" : "no form");
        ui::Context ctx;
        Fields fields;
        // Shown, and a click on nothing: no field has the focus.
        FieldsFrame(ctx, MouseAt(700, 500, true, true), fields, 32, form);
        uitest::EndFrameWithoutDrawing(ctx);
        ASSERT_EQ(ctx.focusedId, 0u);
        for (int frame = 0; frame < 3; ++frame) {
            FieldsFrame(ctx, Typing(frame == 0 ? "\tx" : "\tf"), fields, 32, form);
            uitest::EndFrameWithoutDrawing(ctx);
            if (form != 0) break;  // the first Tab has entered the form
        }
        EXPECT_EQ(ctx.focusedId, form != 0 ? kFieldA : 0u);
        EXPECT_EQ(fields.a, form != 0 ? "x" : "");
        EXPECT_EQ(fields.b, "");
    }
}

// Once a field has the focus, Tab moves it to the next field drawn, in a form or not; on the last
// field no field follows in the frame, so the first one gets it at the frame's end.
TEST(UiTextField, TabMovesTheFocusToTheNextFieldAndWrapsAtTheEndOfTheFrame) {
    constexpr uint32_t kForm = 92;
    for (const uint32_t form : {0u, kForm}) {
        SCOPED_TRACE(form != 0 ? "a form" : "no form");
        ui::Context ctx;
        Fields fields;
        FieldsFrame(ctx, MouseAt(kFx + 10, kFy + 10, true, true), fields, 32, form);
        uitest::EndFrameWithoutDrawing(ctx);
        ASSERT_EQ(ctx.focusedId, kFieldA);

        FieldsFrame(ctx, Typing("\t"), fields, 32, form);
        EXPECT_EQ(ctx.focusedId, kFieldB);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(ctx.focusedId, kFieldB);

        FieldsFrame(ctx, Typing("\t"), fields, 32, form);
        EXPECT_EQ(ctx.focusedId, 0u);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(ctx.focusedId, kFieldA);
    }
}

// A Tab takes its place among the frame's keys: what was typed before it stays in the field it was
// typed in, what follows goes to the next field, past the last field to the first in the next frame.
TEST(UiTextField, ACharacterTypedBeforeTabStaysInItsField) {
    const std::string tab(1, ui::kTabEdit);
    {
        ui::Context ctx;
        Fields fields;
        FocusA(ctx, fields);
        fields.a = "dem";
        FieldsFrame(ctx, Typing(("o" + tab + "demo-pass").c_str()), fields);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(fields.a, "demo");
        EXPECT_EQ(fields.b, "demo-pass");
        EXPECT_EQ(ctx.focusedId, kFieldB);
    }
    {
        ui::Context ctx;
        Fields fields;
        FieldsFrame(ctx, MouseAt(kFx + 10, kFy + 70, true, true), fields);
        uitest::EndFrameWithoutDrawing(ctx);
        ASSERT_EQ(ctx.focusedId, kFieldB);
        FieldsFrame(ctx, Typing(("xy" + tab + "z" + tab + "w").c_str()), fields);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(fields.b, "xy");
        EXPECT_EQ(fields.a, "") << "the first field is drawn before the Tab is reached";
        EXPECT_EQ(ctx.focusedId, kFieldA);
        FieldsFrame(ctx, Typing("!"), fields);
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_EQ(fields.a, "z");
        EXPECT_EQ(fields.b, "xyw!");
        EXPECT_EQ(ctx.focusedId, kFieldB);
    }
}

// A form just opened gives the focus to its first empty field; one shown again keeps what it has.
TEST(UiTextField, AFormJustOpenedFocusesItsFirstEmptyField) {
    constexpr uint32_t kForm = 90;
    ui::Context ctx;
    Fields fields;
    fields.a = "ada";
    const auto frame = [&](const char* typed, uint32_t form) {
        ctx.BeginFrame(uitest::kWidth, uitest::kHeight, Typing(typed));
        if (form != 0) ctx.BeginForm(form);
        ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, fields.a, "name", false, 32);
        ctx.TextField(kFieldB, kFx, kFy + 60, kFw, kFh, fields.b, nullptr, false, 32);
        uitest::EndFrameWithoutDrawing(ctx);
    };
    frame("", 0);
    EXPECT_EQ(ctx.focusedId, 0u) << "fields without a form take no focus of themselves";
    frame("pw", kForm);
    EXPECT_EQ(ctx.focusedId, kFieldB);
    EXPECT_EQ(fields.b, "pw");
    EXPECT_TRUE(ctx.focusFromForm);
    FieldsFrame(ctx, MouseAt(kFx + 10, kFy + 10, true, true), fields);
    uitest::EndFrameWithoutDrawing(ctx);
    frame("", kForm);
    EXPECT_EQ(ctx.focusedId, 0u) << "the form was drawn without its name in between: opened again";
    fields.b.clear();
    frame("", kForm + 1);
    EXPECT_EQ(ctx.focusedId, kFieldB);
    frame("", kForm + 1);
    EXPECT_EQ(ctx.focusedId, kFieldB);
}

TEST(UiTextField, AMaskedFieldShowsOneStarPerByte) {
    ui::Context ctx;
    std::string value = "p\xc3\xa9!";
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
    ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, value, "password", true, 64);
    const std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 5u + 4u);  // box, outline, four stars; not focused, so no caret
    for (size_t i = 5; i < quads.size(); ++i) {
        EXPECT_EQ(uitest::GlyphOf(quads[i]), '*');
        EXPECT_EQ(quads[i].colour, ui::kLabelText);
    }
    EXPECT_EQ(value, "p\xc3\xa9!");
}

TEST(UiTextField, ALongValueShowsItsEndWithTheCaretAfterTheLastGlyph) {
    ui::Context ctx;
    Fields fields;
    FocusA(ctx, fields);
    fields.a = "abcdefghijklmn";  // 14 glyphs of 16 pixels; 184 pixels of room show the last 11
    FieldsFrame(ctx, MouseAt(-1, -1), fields);
    ASSERT_EQ(ctx.frameCounter, 2u);
    std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 5u + 11u + 1u + 5u);  // box, outline, glyphs, caret; then field B's box
    EXPECT_EQ(uitest::GlyphOf(quads[5]), 'd');
    EXPECT_FLOAT_EQ(quads[5].x, kFx + 8);
    EXPECT_FLOAT_EQ(quads[5].y, kFy + 12);
    EXPECT_EQ(uitest::GlyphOf(quads[15]), 'n');
    const Quad& caret = quads[16];
    EXPECT_TRUE(caret.solid);
    EXPECT_EQ(caret.colour, ui::kCaret);
    EXPECT_FLOAT_EQ(caret.x, kFx + 9 + 11 * 16);
    EXPECT_FLOAT_EQ(caret.y, kFy + 12);
    EXPECT_FLOAT_EQ(caret.w, 2.0f);
    EXPECT_FLOAT_EQ(caret.h, 16.0f);
    EXPECT_EQ(quads[1].colour, ui::kOutlineLit);
    EXPECT_EQ(quads[18].colour, ui::kOutline) << "field B is not focused";
}

TEST(UiTextField, TheCaretBlinksThirtyFramesOnAndThirtyOff) {
    ui::Context ctx;
    std::string value = "hi";
    ctx.focusedId = kFieldA;
    for (uint32_t frame = 1; frame <= 125; ++frame) {
        ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
        ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, value, nullptr, false, 64);
        ASSERT_EQ(ctx.frameCounter, frame);
        const bool caret = uitest::Quads(ctx).size() == 5u + 2u + 1u;
        EXPECT_EQ(caret, (frame / 30) % 2 == 0) << "frame " << frame;
        uitest::EndFrameWithoutDrawing(ctx);
    }
}

TEST(UiTextField, AnEmptyFocusedFieldShowsThePlaceholderAndTheCaretAtTheStart) {
    ui::Context ctx;
    std::string value;
    ctx.focusedId = kFieldA;
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
    ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, value, "name", false, 64);
    const std::vector<Quad> quads = uitest::Quads(ctx);
    ASSERT_EQ(quads.size(), 5u + 4u + 1u);
    EXPECT_EQ(uitest::GlyphOf(quads[5]), 'n');
    EXPECT_EQ(quads[5].colour, ui::kDisabledText);
    EXPECT_FLOAT_EQ(quads[9].x, kFx + 8);
    EXPECT_EQ(quads[9].colour, ui::kCaret);
}

TEST(UiContext, WhileInputIsSuspendedWidgetsSeeNoMouseAndNoTyping) {
    ui::Context ctx;
    Fields fields;
    FocusA(ctx, fields);
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOffX, kOffY));
    ctx.Button(kButton, kBx, kBy, kBw, kBh, "OK", true, ui::kButtonIdle, 2.0f);
    uitest::EndFrameWithoutDrawing(ctx);
    ui::Input input = MouseAt(kOnX, kOnY, true, true);
    input.text = "abc";
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
    ctx.SetTextEntry(true);
    EXPECT_FALSE(ctx.Button(kButton, kBx, kBy, kBw, kBh, "OK", true, ui::kButtonIdle, 2.0f));
    ctx.TextField(kFieldA, kFx, kFy, kFw, kFh, fields.a, nullptr, false, 64);
    EXPECT_EQ(ctx.hotId, 0u);
    EXPECT_EQ(ctx.activeId, 0u);
    EXPECT_EQ(fields.a, "");
    EXPECT_EQ(ctx.focusedId, kFieldA) << "a press nobody saw drops no focus";
    ctx.SetTextEntry(true);  // no change: the saved input stays the frame's own
    ctx.SetTextEntry(false);
    EXPECT_EQ(ctx.input.text, "abc");
    EXPECT_FLOAT_EQ(ctx.input.mouseX, kOnX);
    EXPECT_FALSE(ctx.Button(kButton, kBx, kBy, kBw, kBh, "OK", true, ui::kButtonIdle, 2.0f));
    EXPECT_EQ(ctx.activeId, kButton) << "the overlay drawn after suspension sees the press";

    // EndFrame ends a suspension left on.
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
    ctx.SetTextEntry(true);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_FALSE(ctx.suspended);
    EXPECT_EQ(ctx.input.text, "abc");
}

// A press reaches only what the player saw under the pointer when it began. Each frame draws one
// button in the box (A "OK" with id 7, B "BUY" with id 8, or the same id 7 reading "STOP"), or
// none; A's click opens B or STOP, as a face that turns into another under the pointer does.
TEST(UiButton, APressReachesOnlyAButtonOnScreenWhenItBeganAndADoubleClickOnlyAButtonThereAtItsFirstClick) {
    enum Face { kNone, kA, kB, kStop };
    struct Frame {
        Face face;
        double time;
        float mouseX;
        bool down, pressed;
        bool clicked;
        float pressAt = -1.0f;    // a press made and let go here, read with the pointer at mouseX
        float releaseAt = -1.0f;  // a release of the held press made here, read likewise
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    constexpr float kNear = kOnX + 5.0f;  // inside the double-click distance
    constexpr float kFar = kOnX + 30.0f;  // still on the button, beyond it
    // A on screen, then a click on it, which it takes.
    const std::vector<Frame> clickA = {{kA, 0.0, kOnX, false, false, false},
                                       {kA, 0.1, kOnX, true, true, false},
                                       {kA, 0.2, kOnX, false, false, true}};
    const auto after = [](std::vector<Frame> first, const std::vector<Frame>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const Case cases[] = {
        {"a button drawn first in the frame of the press",
         {{kNone, 0.0, kOnX, false, false, false},
          {kA, 0.1, kOnX, true, true, false},
          {kA, 0.2, kOnX, false, false, false}}},
        {"another id in the same place is another button",
         {{kA, 0.0, kOnX, false, false, false},
          {kB, 0.1, kOnX, true, true, false},
          {kB, 0.2, kOnX, false, false, false}}},
        {"one id whose label changed is the same button (a price, a count)",
         {{kA, 0.0, kOnX, false, false, false},
          {kStop, 0.1, kOnX, true, true, false},
          {kStop, 0.2, kOnX, false, false, true}}},
        {"the second press of a double-click after the face changed",
         after(clickA, {{kB, 0.25, kNear, false, false, false},
                        {kB, 0.35, kNear, true, true, false},
                        {kB, 0.4, kNear, false, false, false}})},
        {"a double-click on a button that stayed, whatever it reads now (a price, a count)",
         after(clickA, {{kStop, 0.25, kOnX, false, false, false},
                        {kStop, 0.3, kOnX, true, true, false},
                        {kStop, 0.4, kOnX, false, false, true}})},
        {"the second press of a double-click on a face that came and went since",
         after(clickA, {{kB, 0.25, kNear, false, false, false},
                        {kA, 0.3, kNear, false, false, false},
                        {kA, 0.35, kNear, true, true, false},
                        {kA, 0.4, kNear, false, false, true}})},
        {"a click once the double-click time is over",
         after(clickA, {{kB, 0.25, kOnX, false, false, false},
                        {kB, 0.75, kOnX, true, true, false},
                        {kB, 0.8, kOnX, false, false, true}})},
        {"a click beyond the double-click distance",
         after(clickA, {{kB, 0.25, kFar, false, false, false},
                        {kB, 0.3, kFar, true, true, false},
                        {kB, 0.4, kFar, false, false, true}})},
        {"a double-click on a button that stays clicks it twice",
         after(clickA, {{kA, 0.3, kOnX, true, true, false}, {kA, 0.4, kOnX, false, false, true}})},
        // The distance is measured where the presses were made, wherever the pointer is when their
        // frames are read.
        {"the second press of a double-click read after the pointer went beyond the distance",
         after(clickA, {{kB, 0.25, kOnX, false, false, false},
                        {kB, 0.35, kFar, true, true, false, kNear},
                        {kB, 0.4, kFar, false, false, false}})},
        {"a press beyond the distance read after the pointer came back near the first click",
         after(clickA, {{kB, 0.25, kOnX, false, false, false},
                        {kB, 0.35, kNear, true, true, true, kFar},
                        {kB, 0.4, kNear, false, false, false}})},
        {"the second press of a double-click whose first click was read with the pointer beyond it",
         {{kA, 0.0, kOnX, false, false, false},
          {kA, 0.1, kFar, true, true, true, kOnX},
          {kB, 0.25, kNear, false, false, false},
          {kB, 0.35, kNear, true, true, false, kNear},
          {kB, 0.4, kNear, false, false, false}}},
        {"the second press of a double-click whose first click was held and let go, read beyond it",
         {{kA, 0.0, kOnX, false, false, false},
          {kA, 0.1, kOnX, true, true, false},
          {kA, 0.2, kFar, false, false, true, -1.0f, kOnX},
          {kB, 0.25, kNear, false, false, false},
          {kB, 0.35, kNear, true, true, false, kNear},
          {kB, 0.4, kNear, false, false, false}}},
    };
    for (const Case& c : cases) {
        ui::Context ctx;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            ui::Input input = MouseAt(f.mouseX, kOnY, f.down, f.pressed);
            input.time = f.time;
            if (f.pressAt >= 0.0f) {
                ui::PressPoint point;
                point.placed = point.released = 1;
                point.x = point.releaseX = f.pressAt;
                point.y = point.releaseY = kOnY;
                input.text = std::string(1, ui::kPressEdit);
                input.presses = {point};
            }
            if (f.releaseAt >= 0.0f) {
                ui::PressPoint point;
                point.placed = point.released = 1;
                point.x = point.releaseX = f.releaseAt;
                point.y = point.releaseY = kOnY;
                input.text = std::string(1, ui::kReleaseEdit);
                input.presses = {point};
            }
            ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
            bool clicked = false;
            if (f.face == kA) clicked = ctx.Button(kButton, kBx, kBy, kBw, kBh, "OK", true, ui::kButtonIdle, 2.0f);
            if (f.face == kB) clicked = ctx.Button(kButton + 1, kBx, kBy, kBw, kBh, "BUY", true, ui::kButtonIdle, 2.0f);
            if (f.face == kStop) clicked = ctx.Button(kButton, kBx, kBy, kBw, kBh, "STOP", true, ui::kButtonIdle, 2.0f);
            EXPECT_EQ(clicked, f.clicked) << c.name << ", frame " << i;
            uitest::EndFrameWithoutDrawing(ctx);
        }
    }
}

// Widgets that act on the press itself ask the context the same question.
TEST(UiContext, PressReachesAWidgetDrawnThereInThePreviousFrame) {
    const uint32_t key = ui::WidgetKey(kButton, uint32_t(3));
    EXPECT_NE(key, ui::WidgetKey(kButton, uint32_t(4)));
    EXPECT_NE(ui::WidgetKey(kButton, "OK"), ui::WidgetKey(kButton, "NO"));
    EXPECT_NE(ui::WidgetKey(kButton, "OK"), ui::WidgetKey(kButton + 1, "OK"));

    ui::Context ctx;
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOnX, kOnY, true, true));
    EXPECT_FALSE(ctx.PressReaches(key, kBx, kBy, kBw, kBh)) << "not on screen before the press";
    uitest::EndFrameWithoutDrawing(ctx);
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOnX, kOnY, true, true));
    EXPECT_FALSE(ctx.PressReaches(key, kBx, kBy + 300.0f, kBw, kBh)) << "drawn, but elsewhere";
    EXPECT_TRUE(ctx.PressReaches(key, kBx, kBy, kBw, kBh));
    EXPECT_FALSE(ctx.PressReaches(ui::WidgetKey(kButton, uint32_t(4)), kBx, kBy, kBw, kBh));
    uitest::EndFrameWithoutDrawing(ctx);
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(kOnX, kOnY, true, false));
    EXPECT_FALSE(ctx.PressReaches(key, kBx, kBy, kBw, kBh)) << "held, not pressed";
    uitest::EndFrameWithoutDrawing(ctx);
}

}  // namespace ui_context_test

namespace ui_context_field_notes_test {

using uitest::MouseAt;

constexpr uint32_t kField = 31;
constexpr float kX = 50, kY = 50, kW = 200, kH = 40;

// One frame of a focused field (masked or not) with `input`; the texts it drew.
std::vector<render::UiBox> FieldFrame(ui::Context& ctx, const ui::Input& input, std::string& value, bool masked,
                                      int32_t maxLength = 8) {
    render::UiBoxRecord boxes;
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, input);
    ctx.focusedId = kField;
    ctx.batch.record = &boxes;
    ctx.TextField(kField, kX, kY, kW, kH, value, "", masked, maxLength);
    ctx.batch.record = nullptr;
    uitest::EndFrameWithoutDrawing(ctx);
    std::vector<render::UiBox> texts;
    for (const render::UiBox& box : boxes) {
        if (box.kind == render::UiBoxKind::Text) texts.push_back(box);
    }
    return texts;
}

const render::UiBox* Note(const std::vector<render::UiBox>& texts, const std::string& text) {
    for (const render::UiBox& box : texts) {
        if (box.text == text) return &box;
    }
    return nullptr;
}

constexpr const char* kRefused = "ONLY LETTERS A-Z, DIGITS AND SYMBOLS";

TEST(UiTextFieldNotes, AFullFieldSaysSoBesideItself) {
    for (const bool masked : {false, true}) {
        ui::Context ctx;
        std::string value = "abcdefg";
        ui::Input typing = MouseAt(-1, -1);
        EXPECT_EQ(Note(FieldFrame(ctx, typing, value, masked), "FULL: 8 CHARACTERS"), nullptr);
        typing.text = "hi";
        const std::vector<render::UiBox> texts = FieldFrame(ctx, typing, value, masked);
        EXPECT_EQ(value, "abcdefgh");
        const render::UiBox* note = Note(texts, "FULL: 8 CHARACTERS");
        ASSERT_NE(note, nullptr) << masked;
        EXPECT_GE(note->x, kX + kW);  // right of the field, on its line
        EXPECT_GE(note->y, kY);
        EXPECT_LE(note->y + note->h, kY + kH);
    }
}

// The field holds less than was typed as long as the note shows: while it keeps the focus, until
// it is emptied, whatever else is typed or erased meanwhile.
TEST(UiTextFieldNotes, ACharacterTheFontCannotShowIsNamedUntilTheFieldIsEmptied) {
    const std::string erase(1, ui::kEraseEdit);
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        ui::Context ctx;
        std::string value = "p";
        ui::Input refused = MouseAt(-1, -1);
        refused.unshown = 1;
        EXPECT_NE(Note(FieldFrame(ctx, refused, value, masked, 32), kRefused), nullptr);
        EXPECT_EQ(value, "p");
        EXPECT_NE(Note(FieldFrame(ctx, MouseAt(-1, -1), value, masked, 32), kRefused), nullptr) << "it stays";
        ui::Input typing = MouseAt(-1, -1);
        for (const std::string& edits : {std::string("ss"), std::string("wort"), erase, erase + "rt"}) {
            typing.text = edits;
            EXPECT_NE(Note(FieldFrame(ctx, typing, value, masked, 32), kRefused), nullptr) << "after " << edits;
        }
        EXPECT_EQ(value, "psswort");
        typing.text = std::string(7, ui::kEraseEdit);
        EXPECT_EQ(Note(FieldFrame(ctx, typing, value, masked, 32), kRefused), nullptr) << "emptied";
        EXPECT_EQ(value, "");
        typing.text = "a";
        EXPECT_EQ(Note(FieldFrame(ctx, typing, value, masked, 32), kRefused), nullptr);
    }
}

// Losing the focus ends the note too.
TEST(UiTextFieldNotes, TheRefusedNoteEndsWithTheFocus) {
    ui::Context ctx;
    std::string value = "ab";
    ui::Input refused = MouseAt(-1, -1);
    refused.unshown = 1;
    EXPECT_NE(Note(FieldFrame(ctx, refused, value, false, 32), kRefused), nullptr);
    ctx.BeginFrame(uitest::kWidth, uitest::kHeight, MouseAt(-1, -1));
    ctx.focusedId = 0;
    ctx.TextField(kField, kX, kY, kW, kH, value, "", false, 32);
    uitest::EndFrameWithoutDrawing(ctx);
    EXPECT_EQ(Note(FieldFrame(ctx, MouseAt(-1, -1), value, false, 32), kRefused), nullptr);
}

// Where the window leaves no room right of the field, the note goes under it, inside the window.
TEST(UiTextFieldNotes, TheNoteStaysInTheWindow) {
    ui::Context ctx;
    std::string value = "abc";
    render::UiBoxRecord boxes;
    ui::Input refused = MouseAt(-1, -1);
    refused.unshown = 1;
    ctx.BeginFrame(300, 200, refused);
    ctx.focusedId = kField;
    ctx.batch.record = &boxes;
    ctx.TextField(kField, kX, kY, kW, kH, value, "", true, 8);
    ctx.batch.record = nullptr;
    uitest::EndFrameWithoutDrawing(ctx);
    const render::UiBox* note = Note(boxes, kRefused);
    ASSERT_NE(note, nullptr);
    EXPECT_GE(note->x, 0.0f);
    EXPECT_LE(note->x + note->w, 300.0f);
    EXPECT_GE(note->y, kY + kH);
}

}  // namespace ui_context_field_notes_test
