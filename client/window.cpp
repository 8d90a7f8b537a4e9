/*
 * Opens a GLFW window with an OpenGL context and turns GLFW's callbacks into state the game reads
 * once per frame. `Create` stores this `Window` as the handle's user pointer, and the free
 * callbacks look it up there to hand on keys, characters, buttons, pointer motion and scroll.
 * Those callbacks run only inside `glfwPollEvents`, so `PollEvents` must come each frame before
 * any of that state is read. Keys keep a held array and one-shot pressed flags that `WasPressed`
 * clears. Typed characters, edit keys and left-button presses go, in order, into a stroke list
 * that `TakeKeyStrokes` empties; the free functions turn such a list into edit strings or press
 * points.
 */
#include "client/window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "render/software_rasteriser.h"
#include "ui/smallest_window.h"
#include "ui/ui_context.h"

namespace {

void OnGlfwError(int code, const char* description)
{
    std::fprintf(stderr, "[GLFW] error %d: %s\n", code, description);
}

Window* RecordOf(GLFWwindow* handle)
{
    return static_cast<Window*>(glfwGetWindowUserPointer(handle));
}

void OnKeyCallback(GLFWwindow* handle, int key, int /*scancode*/, int action, int /*mods*/)
{
    // GLFW reports keys it cannot name as -1; these are dropped.
    if (key >= 0) {
        RecordOf(handle)->OnKey(key, action);
    }
}

void OnCharCallback(GLFWwindow* handle, unsigned int codepoint)
{
    // The range check is done in `OnChar`.
    RecordOf(handle)->OnChar(codepoint);
}

void OnCursorPosCallback(GLFWwindow* handle, double x, double y)
{
    RecordOf(handle)->OnPointerMoved(x, y);
}

// The button's event is handed over in the event poll after it was made, when the pointer may be
// elsewhere: asked now, the display answers where it is now. The motion events come in order with
// the button's, so the last one handled says where the button went down or up.
void OnMouseButtonCallback(GLFWwindow* handle, int button, int action, int /*mods*/)
{
    Window* window = RecordOf(handle);
    // The position is the one the last motion event left in pointerX and pointerY.
    window->OnMouseButton(button, action, window->pointerX, window->pointerY);
}

void OnScroll(GLFWwindow* handle, double /*x*/, double y)
{
    // Only vertical scroll is kept, added up across events until the field is reset.
    RecordOf(handle)->scroll += static_cast<float>(y);
}

void OnFramebufferSize(GLFWwindow* /*handle*/, int width, int height)
{
    // The viewport follows the framebuffer; this needs the window's context to be current.
    glViewport(0, 0, width, height);
}

void GLAPIENTRY OnGlDebugMessage(GLenum /*source*/, GLenum type, GLuint id, GLenum severity, GLsizei /*length*/,
                                 const GLchar* message, const void* /*user*/)
{
    // Notifications are dropped; every other severity is printed.
    if (severity != GL_DEBUG_SEVERITY_NOTIFICATION) {
        std::fprintf(stderr, "[GL] type=0x%x id=%u sev=0x%x: %s\n", type, id, severity, message);
    }
}

GLFWwindow* OpenWindow(int width, int height, const char* title, int major, int minor, int samples)
{
    // Hints are reset first, so nothing from a failed attempt carries over into the next one.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, minor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    // A negative sample count is asked for as 0.
    glfwWindowHint(GLFW_SAMPLES, samples > 0 ? samples : 0);
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

// Mesa draws on the CPU when the machine has no render device or is told to. Its rasteriser
// stalls for seconds at a time on multisampled framebuffers, so such a window is made without
// samples (a context cannot be asked before its window exists, and a probing context of its own
// upsets the rasteriser just the same).
bool SoftwareRenderingOnly()
{
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Only a non-empty value other than "0" forces software drawing.
    if (forced != nullptr && forced[0] != '\0' && std::string_view(forced) != "0") return true;
    std::error_code error;
    // With the error_code overload a missing /dev/dri gives no entries instead of throwing, and
    // the function then answers true.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        // rfind with position 0 tests for the prefix: "renderD128" counts as a render device,
        // "card0" does not.
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    }
    return true;
}

}  // namespace

bool Window::Create(int width, int height, const char* title, int samples, int swapInterval)
{
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        std::fprintf(stderr, "Failed to initialise GLFW\n");
        return false;
    }
    // 4.6 core as asked, else 4.5 (what the drivers here offer natively); without multisampling
    // when no multisampled visual exists.
    glfwSetErrorCallback(nullptr);  // the first refusals are expected
    if (samples > 0 && SoftwareRenderingOnly()) {
        std::printf("[window] no graphics device; drawing without multisampling\n");
        samples = 0;
    }
    // Tried in this order: 4.6 with samples, 4.5 with samples, 4.6 without, 4.5 without.
    handle = OpenWindow(width, height, title, 4, 6, samples);
    bool fellBack = false;
    if (handle == nullptr) {
        handle = OpenWindow(width, height, title, 4, 5, samples);
        // fellBack is set only when it was 4.5 that succeeded.
        fellBack = handle != nullptr;
    }
    if (handle == nullptr && samples > 0) {
        handle = OpenWindow(width, height, title, 4, 6, 0);
        if (handle == nullptr) {
            handle = OpenWindow(width, height, title, 4, 5, 0);
            fellBack = handle != nullptr;
        }
        if (handle != nullptr) {
            std::printf("[window] no multisampled framebuffer; drawing without multisampling\n");
        }
    }
    glfwSetErrorCallback(OnGlfwError);
    if (handle == nullptr) {
        std::fprintf(stderr, "Failed to create window (is OpenGL 4.6 available?)\n");
        // GLFW is shut down when no window could be made at all.
        glfwTerminate();
        return false;
    }
    if (fellBack) {
        std::printf("[window] no OpenGL 4.6 context; using 4.5\n");
    }

    // Only a minimum size is set; the window may grow without limit.
    glfwSetWindowSizeLimits(handle, ui::kSmallestWindowWidth, ui::kSmallestWindowHeight, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    // Each callback finds this `Window` through the user pointer, so it is set before any callback
    // is registered.
    glfwSetWindowUserPointer(handle, this);
    glfwMakeContextCurrent(handle);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::fprintf(stderr, "Failed to load OpenGL functions\n");
        return false;
    }
    // A software rasteriser on a machine with a render device: the samples are kept but not used.
    if (samples > 0 && IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
        std::printf("[window] software rasteriser; drawing without multisampling\n");
        multisampled = false;
        glDisable(GL_MULTISAMPLE);
    } else {
        GLint framebufferSamples = 0;
        // The sample count the default framebuffer really got, which may be 0 even when samples
        // were asked for.
        glGetIntegerv(GL_SAMPLES, &framebufferSamples);
        multisampled = framebufferSamples > 0;
    }
    // The swap interval applies to the current context, so it is set after glfwMakeContextCurrent.
    glfwSwapInterval(swapInterval);
    // Read once here, because the size callback fires only on a change.
    glfwGetFramebufferSize(handle, &framebufferWidth, &framebufferHeight);
    glfwSetFramebufferSizeCallback(handle, OnFramebufferSize);
    glfwSetScrollCallback(handle, OnScroll);
    glfwSetKeyCallback(handle, OnKeyCallback);
    glfwSetCharCallback(handle, OnCharCallback);
    // The pointer is read before the motion callback is set, so a click before any motion still
    // has a position.
    glfwGetCursorPos(handle, &pointerX, &pointerY);
    glfwSetCursorPosCallback(handle, OnCursorPosCallback);
    glfwSetMouseButtonCallback(handle, OnMouseButtonCallback);

    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output calls the callback inside the GL call that caused the message.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnGlDebugMessage, nullptr);
    std::printf("GL %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Window::PollEvents()
{
    // The framebuffer size is refreshed after polling, so it matches the events just handled.
    glfwPollEvents();
    if (handle != nullptr) {
        glfwGetFramebufferSize(handle, &framebufferWidth, &framebufferHeight);
    }
}

void Window::SwapBuffers()
{
    if (handle != nullptr) {
        glfwSwapBuffers(handle);
    }
}

bool Window::ShouldClose() const
{
    return handle != nullptr && glfwWindowShouldClose(handle) != 0;
}

void Window::SetTitle(const char* title)
{
    if (handle != nullptr) {
        glfwSetWindowTitle(handle, title);
    }
}

double Window::Clock()
{
    // Seconds since GLFW was initialised.
    return glfwGetTime();
}

bool Window::ScreenSize(int& width, int& height)
{
    width = 0;
    height = 0;
    // Initialising twice is harmless: Create's own call finds GLFW ready.
    if (!glfwInit()) return false;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr) return false;
    width = mode->width;
    height = mode->height;
    // A mode of zero width or height counts as failure even though the fields are filled.
    return width > 0 && height > 0;
}

void Window::RequestClose()
{
    if (handle != nullptr) {
        glfwSetWindowShouldClose(handle, GLFW_TRUE);
    }
}

void Window::Destroy()
{
    if (handle != nullptr) {
        glfwDestroyWindow(handle);
        handle = nullptr;
    }
    // GLFW is shut down even when no window was made.
    glfwTerminate();
}

bool Window::IsKeyDown(int code) const
{
    // Codes outside the table read as not held.
    return code >= 0 && code < kWindowKeyCount && held[static_cast<size_t>(code)] != 0;
}

bool Window::WasPressed(int code)
{
    if (code < 0 || code >= kWindowKeyCount) {
        return false;
    }
    // Read and cleared: a second call for the same key returns false until the next press or
    // Backspace repeat.
    const bool edge = pressed[static_cast<size_t>(code)] != 0;
    pressed[static_cast<size_t>(code)] = 0;
    return edge;
}

bool Window::WasMouseButtonPressed(int button)
{
    // Buttons outside the table never count as pressed.
    if (button < 0 || button >= kWindowMouseButtons) {
        return false;
    }
    const bool edge = buttonPressed[static_cast<size_t>(button)] != 0;
    buttonPressed[static_cast<size_t>(button)] = 0;
    return edge;
}

void Window::SetCursorCaptured(bool captured)
{
    cursorCaptured = captured;
    if (handle == nullptr) {
        return;
    }
    // The disabled cursor is hidden and bound to the window; raw motion is asked for only where
    // GLFW supports it.
    glfwSetInputMode(handle, GLFW_CURSOR, captured ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    if (glfwRawMouseMotionSupported()) {
        glfwSetInputMode(handle, GLFW_RAW_MOUSE_MOTION, captured ? GLFW_TRUE : GLFW_FALSE);
    }
    // Freed, the pointer is put back where it was when captured, by a move that reports no motion.
    if (!captured) {
        // pointerX and pointerY are re-read, so they hold where GLFW put the freed pointer and not
        // a stale captured position.
        glfwGetCursorPos(handle, &pointerX, &pointerY);
    }
}

std::vector<KeyStroke> Window::TakeKeyStrokes()
{
    // The moved-from vector is cleared so it is surely empty, and the typed-character count
    // restarts for the next take.
    std::vector<KeyStroke> taken = std::move(strokes);
    strokes.clear();
    typedCharacters = 0;
    return taken;
}

std::string Window::TakeTypedText()
{
    return TypedEdits(TakeKeyStrokes());
}

std::string TypedEdits(const std::vector<KeyStroke>& strokes)
{
    std::string edits;
    for (const KeyStroke& stroke : strokes) {
        switch (stroke.key) {
        // Keys not named here, arrows for example, add nothing to the edits.
        case kTypedCharacter: edits.push_back(stroke.character); break;
        case kKeyBackspace: edits.push_back(ui::kEraseEdit); break;
        case kKeyTab: edits.push_back(ui::kTabEdit); break;
        case kKeyEnter: edits.push_back(ui::kEnterEdit); break;
        // Pointer presses and releases keep their place among the typed edits.
        case kPointerPress: edits.push_back(ui::kPressEdit); break;
        case kPointerRelease: edits.push_back(ui::kReleaseEdit); break;
        default: break;
        }
    }
    return edits;
}

std::string PointerEdits(const std::vector<KeyStroke>& strokes)
{
    std::string edits;
    for (const KeyStroke& stroke : strokes) {
        // Only pointer strokes, in order, as the same edit codes `TypedEdits` uses.
        if (stroke.key == kPointerPress) edits.push_back(ui::kPressEdit);
        if (stroke.key == kPointerRelease) edits.push_back(ui::kReleaseEdit);
    }
    return edits;
}

std::vector<ui::PressPoint> PressPoints(const std::vector<KeyStroke>& strokes, float pixelsPerUnit)
{
    std::vector<ui::PressPoint> points;
    for (const KeyStroke& stroke : strokes) {
        if (stroke.key != kPointerPress && stroke.key != kPointerRelease) {
            continue;
        }
        ui::PressPoint point;
        point.placed = 1;
        // Pixels become units: with 1.5 pixels per unit, a press at (300, 150) lands at (200,
        // 100).
        point.x = stroke.x / pixelsPerUnit;
        point.y = stroke.y / pixelsPerUnit;
        // A press with no release yet keeps released at 0, and its release position is not used.
        point.released = stroke.released ? 1 : 0;
        point.releaseX = stroke.releaseX / pixelsPerUnit;
        point.releaseY = stroke.releaseY / pixelsPerUnit;
        points.push_back(point);
    }
    return points;
}

bool Window::TakeUnshownTyping()
{
    // Read and cleared, like `WasPressed`.
    const bool taken = unshownTyped;
    unshownTyped = false;
    return taken;
}

void Window::OnKey(int code, int action)
{
    if (code < 0 || code >= kWindowKeyCount) {
        return;
    }
    const size_t key = static_cast<size_t>(code);
    // A press sets both flags; a release clears only held, so a tap between two polls still reads
    // as pressed.
    if (action == GLFW_PRESS) {
        held[key] = 1;
        pressed[key] = 1;
    } else if (action == GLFW_RELEASE) {
        held[key] = 0;
    } else if (action == GLFW_REPEAT && code == kKeyBackspace) {
        pressed[key] = 1;
    }
    // Each press, and each Backspace a held one repeats, takes its place among the typed
    // characters.
    const bool stroke = action == GLFW_PRESS || (action == GLFW_REPEAT && code == kKeyBackspace);
    // Strokes past kMaxKeyStrokes are dropped until the next take.
    if (stroke && strokes.size() < kMaxKeyStrokes) {
        strokes.push_back(KeyStroke{code, 0});
    }
}

void Window::OnMouseButton(int button, int action, double x, double y)
{
    // Any button in range sets its pressed flag, but only the left one adds a stroke.
    if (button >= 0 && button < kWindowMouseButtons && action == GLFW_PRESS) {
        buttonPressed[static_cast<size_t>(button)] = 1;
        if (button == GLFW_MOUSE_BUTTON_LEFT && strokes.size() < kMaxKeyStrokes) {
            KeyStroke press{kPointerPress, 0};
            press.x = static_cast<float>(x);
            press.y = static_cast<float>(y);
            strokes.push_back(press);
        }
    }
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) {
        // The release belongs to the last press, when that is still among the strokes and not let
        // go; else to a press an earlier frame read, and it takes its own place among the strokes.
        for (auto stroke = strokes.rbegin(); stroke != strokes.rend(); ++stroke) {
            // Strokes that are not pointer strokes are skipped; the first pointer stroke found
            // from the end decides.
            if (stroke->key != kPointerPress && stroke->key != kPointerRelease) {
                continue;
            }
            if (stroke->key == kPointerPress && !stroke->released) {
                stroke->released = true;
                stroke->releaseX = static_cast<float>(x);
                stroke->releaseY = static_cast<float>(y);
                return;
            }
            // The last pointer stroke is a release, or a press already let go, so this release
            // gets a stroke of its own.
            break;
        }
        if (strokes.size() < kMaxKeyStrokes) {
            KeyStroke release{kPointerRelease, 0};
            // A stroke made by a release alone has the same position for its press and its
            // release.
            release.x = release.releaseX = static_cast<float>(x);
            release.y = release.releaseY = static_cast<float>(y);
            release.released = true;
            strokes.push_back(release);
        }
    }
}

void Window::OnPointerMoved(double x, double y)
{
    pointerX = x;
    pointerY = y;
}

void Window::OnChar(unsigned int codepoint)
{
    // Characters outside printable ASCII, such as 'é' (233), are not stored; only the flag records
    // that they were typed.
    if (codepoint < 32 || codepoint > 126) {
        unshownTyped = true;
    } else if (typedCharacters < kMaxTypedText && strokes.size() < kMaxKeyStrokes) {
        strokes.push_back(KeyStroke{kTypedCharacter, static_cast<char>(codepoint)});
        ++typedCharacters;
    }
}
