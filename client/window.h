#pragma once
// The client's window: a thin record over GLFW with an OpenGL 4.6 core context (4.5 when 4.6 is
// not offered), the GL functions loaded, and per-key state the rest of the program polls. Main
// thread only.
#include <array>
#include <cstdint>
#include <string>

struct GLFWwindow;

constexpr int kWindowKeyCount = 512;
constexpr size_t kMaxTypedText = 256;
constexpr int kKeyEnter = 257;      // GLFW_KEY_ENTER: in a match it opens the chat
constexpr int kKeyBackspace = 259;  // GLFW_KEY_BACKSPACE: held, it keeps deleting
constexpr int kWindowMouseButtons = 8;

struct Window {
    GLFWwindow* handle = nullptr;
    std::array<uint8_t, kWindowKeyCount> held{};
    std::array<uint8_t, kWindowKeyCount> pressed{};  // set on press, cleared when read
    // Mouse buttons latched like keys: a click pressed and let go between two frames still counts.
    std::array<uint8_t, kWindowMouseButtons> buttonPressed{};  // set on press, cleared when read
    float scroll = 0.0f;
    std::string typedText;  // printable characters, Backspaces (ui::kEraseEdit) and Tabs (ui::kTabEdit), in order
    bool unshownTyped = false;  // a character outside 32..126 was typed since last taken
    // How much had been typed when the first Enter since the text was last taken came (npos: no
    // Enter came): the chat that Enter opens takes what follows it, however many keys one frame
    // holds.
    size_t typedBeforeEnter = std::string::npos;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    bool cursorCaptured = false;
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
    std::string TakeTypedText();
    // Drops what was typed before the first Enter since the text was last taken (all of it when
    // no Enter came); what was typed after it stays to be taken.
    void DropTypedBeforeEnter();
    // Whether a character the font cannot show was typed (and left out of the typed text) since the
    // last call.
    bool TakeUnshownTyping();

    void OnKey(int code, int action);
    void OnChar(unsigned int codepoint);
    void OnMouseButton(int button, int action);
};
