#pragma once
// The client's window: a thin record over GLFW with an OpenGL 4.6 core context (4.5 when 4.6 is
// not offered), the GL functions loaded, and per-key state the rest of the program polls. Main
// thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/press_point.h"

struct GLFWwindow;

constexpr int kWindowKeyCount = 512;
constexpr size_t kMaxTypedText = 256;     // characters between two takings
constexpr size_t kMaxKeyStrokes = 1024;   // strokes of any kind between two takings
constexpr int kKeyEnter = 257;      // GLFW_KEY_ENTER: in a match it opens the chat
constexpr int kKeyBackspace = 259;  // GLFW_KEY_BACKSPACE: held, it keeps deleting
constexpr int kKeyTab = 258;        // GLFW_KEY_TAB
constexpr int kWindowMouseButtons = 8;

// One thing the keyboard did: a key pressed (Backspace also each time it repeats), or a printable
// character typed; and, among them, each press of the mouse's left button, which decides which
// text field the keys after it go to, and each release of a press made before the strokes were
// last taken. A frame's strokes are read in the order they came, so that what the keys and the
// button do does not depend on how many of them one frame holds.
constexpr int32_t kTypedCharacter = -1;
constexpr int32_t kPointerPress = -2;
constexpr int32_t kPointerRelease = -3;
struct KeyStroke {
    int32_t key = kTypedCharacter;  // a GLFW key code, kTypedCharacter, kPointerPress or kPointerRelease
    char character = 0;             // 32..126, for a typed character
    // For a press: where the pointer was (window coordinates), and where the button was let go when
    // that came before the strokes were taken; a frame may read the press after the pointer moved.
    // For a release: where it was let go (x, y and releaseX, releaseY alike).
    float x = 0.0f, y = 0.0f;
    bool released = false;
    float releaseX = 0.0f, releaseY = 0.0f;
};

// The strokes as the text fields read them: each character, ui::kEraseEdit for each Backspace,
// ui::kTabEdit for each Tab, ui::kEnterEdit for each Enter, ui::kPressEdit for each press of the
// left button and ui::kReleaseEdit for each release stroke, in order; other keys leave no mark.
std::string TypedEdits(const std::vector<KeyStroke>& strokes);
// The same with only the left button's presses and releases: for the widgets of a view that takes
// no typing.
std::string PointerEdits(const std::vector<KeyStroke>& strokes);
// Where each press and release among the strokes was made, in their order, in window coordinates
// divided by `pixelsPerUnit` (the front end's units).
std::vector<ui::PressPoint> PressPoints(const std::vector<KeyStroke>& strokes, float pixelsPerUnit);

struct Window {
    GLFWwindow* handle = nullptr;
    std::array<uint8_t, kWindowKeyCount> held{};
    std::array<uint8_t, kWindowKeyCount> pressed{};  // set on press, cleared when read
    // Mouse buttons latched like keys: a click pressed and let go between two frames still counts.
    std::array<uint8_t, kWindowMouseButtons> buttonPressed{};  // set on press, cleared when read
    float scroll = 0.0f;
    std::vector<KeyStroke> strokes;  // since they were last taken, in order
    size_t typedCharacters = 0;      // characters among them
    bool unshownTyped = false;  // a character outside 32..126 was typed since last taken
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    bool cursorCaptured = false;
    // Where the pointer was at the last motion event handled (window coordinates). The events come
    // in the order they were made, so a press or release is placed here, not where the pointer is
    // by the time the events are handled. Seeded from the pointer when the window opens and when
    // the window itself moves the pointer (the motion of a move it makes reports nothing).
    double pointerX = 0.0, pointerY = 0.0;
    bool multisampled = false;  // false also when a software rasteriser draws

    // False, with its line, when GLFW, the window or the GL functions cannot be had.
    bool Create(int width, int height, const char* title, int samples, int swapInterval);
    void PollEvents();
    void SwapBuffers();
    bool ShouldClose() const;
    void RequestClose();
    void SetTitle(const char* title);
    // GLFW's clock, seconds since it was initialised.
    static double Clock();
    // The size of the screen a window opens on (the primary monitor's mode); false, with both 0,
    // when it cannot be known.
    static bool ScreenSize(int& width, int& height);
    void Destroy();

    bool IsKeyDown(int code) const;
    bool WasPressed(int code);
    bool WasMouseButtonPressed(int button);
    void SetCursorCaptured(bool captured);
    // The strokes since the last taking, in order; the record keeps none.
    std::vector<KeyStroke> TakeKeyStrokes();
    // The same, as the text fields read them (TypedEdits).
    std::string TakeTypedText();
    // Whether a character the font cannot show was typed (and left out of the typed text) since the
    // last call.
    bool TakeUnshownTyping();

    void OnKey(int code, int action);
    void OnChar(unsigned int codepoint);
    void OnPointerMoved(double x, double y);
    // (x, y): the pointer in window coordinates as the button went down or up.
    void OnMouseButton(int button, int action, double x, double y);
};
