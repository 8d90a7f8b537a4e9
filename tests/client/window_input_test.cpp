// Key edges and typed text of the window record, the sampler's commands from keys, and a real
// window under the X server (Xvfb in CI): its context, the captured mouse turning the view.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/input_sampler.h"
#include "client/window.h"
#include "gl_window_fixture.h"
#include "render/software_rasteriser.h"

namespace windowinputtest {

using testing::HasSubstr;

TEST(WindowKeys, EdgesAreTakenOnceAndHeldBackspaceRepeats)
{
    Window window;
    window.OnKey(GLFW_KEY_W, GLFW_PRESS);
    window.OnKey(GLFW_KEY_W, GLFW_REPEAT);
    EXPECT_TRUE(window.IsKeyDown(GLFW_KEY_W));
    EXPECT_TRUE(window.WasPressed(GLFW_KEY_W));
    EXPECT_FALSE(window.WasPressed(GLFW_KEY_W));  // one edge per press

    window.OnKey(kKeyBackspace, GLFW_PRESS);
    EXPECT_TRUE(window.WasPressed(kKeyBackspace));
    window.OnKey(kKeyBackspace, GLFW_REPEAT);
    EXPECT_TRUE(window.WasPressed(kKeyBackspace));
    EXPECT_EQ(window.TakeTypedText(), "\b\b") << "each Backspace is an edit of the typed text";

    window.OnKey(GLFW_KEY_W, GLFW_RELEASE);
    EXPECT_FALSE(window.IsKeyDown(GLFW_KEY_W));
    window.OnKey(600, GLFW_PRESS);
    EXPECT_FALSE(window.IsKeyDown(600));
    EXPECT_FALSE(window.WasPressed(600));
    EXPECT_FALSE(window.WasPressed(-1));

    for (int i = 0; i < 300; ++i) {
        window.OnChar(i % 2 == 0 ? 'a' : 0x263A);  // a smiley is not typed text
    }
    window.OnChar('\n');
    EXPECT_EQ(window.TakeTypedText(), std::string(150, 'a'));
    // Left out, but not silently: the text fields say that a character could not be typed.
    EXPECT_TRUE(window.TakeUnshownTyping());
    EXPECT_FALSE(window.TakeUnshownTyping());
    for (int i = 0; i < 300; ++i) {
        window.OnChar('b');
    }
    EXPECT_FALSE(window.TakeUnshownTyping());
    window.OnChar(0xE9);  // é
    EXPECT_TRUE(window.TakeUnshownTyping());
    EXPECT_EQ(window.TakeTypedText().size(), kMaxTypedText);
    EXPECT_TRUE(window.strokes.empty());
}

// Characters and Backspaces of one frame reach the text fields as one stream, in the order of the
// keys: a correction typed quickly is the correction, not the letters and then one erase.
TEST(WindowKeys, BackspacesKeepTheirPlaceAmongTheTypedCharacters)
{
    Window window;
    window.OnChar('2');
    window.OnChar('0');
    window.OnKey(kKeyBackspace, GLFW_PRESS);
    window.OnKey(kKeyBackspace, GLFW_RELEASE);
    window.OnChar('5');
    window.OnKey(kKeyBackspace, GLFW_PRESS);
    window.OnKey(kKeyBackspace, GLFW_REPEAT);
    window.OnKey(kKeyBackspace, GLFW_RELEASE);
    window.OnChar('3');
    EXPECT_EQ(window.TakeTypedText(), "20\b5\b\b3");
}

// A Tab takes its place among the typed characters too: what was typed before it stays in the
// field it was typed in.
TEST(WindowKeys, TabsKeepTheirPlaceAmongTheTypedCharacters)
{
    Window window;
    window.OnChar('o');
    window.OnKey(GLFW_KEY_TAB, GLFW_PRESS);
    window.OnKey(GLFW_KEY_TAB, GLFW_REPEAT);
    window.OnKey(GLFW_KEY_TAB, GLFW_RELEASE);
    window.OnChar('p');
    EXPECT_EQ(window.TakeTypedText(), "o\tp");
    EXPECT_TRUE(window.pressed[GLFW_KEY_TAB]) << "still a key for the chat's completion";
}

// Every key pressed and every character typed takes its place in one stream, as they came: the
// keys that type nothing (Enter, F) among the characters, Backspace at each repeat, Tab and Enter
// once a press. Taken, the stream starts again empty.
TEST(WindowKeys, PressesAndCharactersMakeOneStreamInTheirOrder)
{
    Window window;
    window.OnKey(GLFW_KEY_F, GLFW_PRESS);
    window.OnChar('f');
    window.OnKey(GLFW_KEY_F, GLFW_RELEASE);
    window.OnKey(kKeyEnter, GLFW_PRESS);
    window.OnKey(kKeyEnter, GLFW_REPEAT);
    window.OnKey(kKeyEnter, GLFW_RELEASE);
    window.OnChar('h');
    window.OnKey(kKeyBackspace, GLFW_PRESS);
    window.OnKey(kKeyBackspace, GLFW_REPEAT);
    window.OnKey(GLFW_KEY_TAB, GLFW_PRESS);
    window.OnChar('i');
    // The left button's press takes its place among the keys; its release and other buttons none.
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0.0, 0.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0.0, 0.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0.0, 0.0);
    window.OnChar('j');
    const std::vector<KeyStroke> strokes = window.TakeKeyStrokes();
    const std::vector<std::pair<int32_t, char>> expected = {
        {GLFW_KEY_F, 0},    {kTypedCharacter, 'f'}, {kKeyEnter, 0},      {kTypedCharacter, 'h'},
        {kKeyBackspace, 0}, {kKeyBackspace, 0},     {GLFW_KEY_TAB, 0},   {kTypedCharacter, 'i'},
        {kPointerPress, 0}, {kTypedCharacter, 'j'}};
    ASSERT_EQ(strokes.size(), expected.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].key, expected[i].first) << i;
        EXPECT_EQ(strokes[i].character, expected[i].second) << i;
    }
    EXPECT_EQ(TypedEdits(strokes), "f\rh\b\b\ti\x01j") << "the text fields read the same stream";
    EXPECT_TRUE(window.TakeKeyStrokes().empty());
}

// Each press of the left button keeps where the pointer was, and where it was let go when that
// came before the strokes were taken; the text fields read both in the front end's units.
TEST(WindowKeys, APressKeepsWhereItWasMadeAndLetGo)
{
    Window window;
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 100.0, 40.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 104.0, 42.0);
    window.OnChar('a');
    window.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 300.0, 300.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 310.0, 310.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 500.0, 200.0);
    std::vector<KeyStroke> strokes = window.TakeKeyStrokes();
    ASSERT_EQ(TypedEdits(strokes), "\x01" "a" "\x01");
    std::vector<ui::PressPoint> points = PressPoints(strokes, 2.0f);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].placed, 1);
    EXPECT_FLOAT_EQ(points[0].x, 50.0f);
    EXPECT_FLOAT_EQ(points[0].y, 20.0f);
    EXPECT_EQ(points[0].released, 1);
    EXPECT_FLOAT_EQ(points[0].releaseX, 52.0f);
    EXPECT_FLOAT_EQ(points[0].releaseY, 21.0f);
    EXPECT_EQ(points[1].placed, 1);
    EXPECT_FLOAT_EQ(points[1].x, 250.0f);
    EXPECT_FLOAT_EQ(points[1].y, 100.0f);
    EXPECT_EQ(points[1].released, 0) << "still held when taken";

    // Let go after its stroke was taken: the release takes its own place among the strokes, with
    // where it was made; the next release has no press of its own and takes a place too.
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 520.0, 200.0);
    window.OnChar('b');
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 530.0, 210.0);
    strokes = window.TakeKeyStrokes();
    EXPECT_EQ(TypedEdits(strokes), "\x02" "b" "\x02");
    EXPECT_EQ(PointerEdits(strokes), "\x02\x02");
    points = PressPoints(strokes, 2.0f);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].released, 1);
    EXPECT_FLOAT_EQ(points[0].releaseX, 260.0f);
    EXPECT_FLOAT_EQ(points[0].releaseY, 100.0f);
    EXPECT_FLOAT_EQ(points[1].releaseX, 265.0f);
}

TEST(InputSampler, KeysBecomeCommandsAndATapReachesTheNextOne)
{
    const tune::Tuning tuning;
    Window window;  // no GLFW window: keys only
    InputSampler sampler;
    sampler.Bind(window);
    window.OnKey(GLFW_KEY_W, GLFW_PRESS);
    window.OnKey(GLFW_KEY_D, GLFW_PRESS);
    window.OnKey(GLFW_KEY_SPACE, GLFW_PRESS);
    window.OnKey(GLFW_KEY_SPACE, GLFW_RELEASE);  // tapped between two frames
    sampler.yaw = -10.0f;
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    EXPECT_TRUE(sampler.WasPressed(GLFW_KEY_SPACE));
    const InputCommand first = SampleMoveInput(sampler, 5);
    EXPECT_EQ(first.forward, 90);
    EXPECT_EQ(first.side, 90);
    EXPECT_EQ(first.buttons, kButtonJump);
    EXPECT_EQ(first.yaw, 63715);
    EXPECT_EQ(first.claimedViewTick, kNoViewTick);

    // Fixed steps in the same frame: the latch is spent.
    EXPECT_EQ(SampleMoveInput(sampler, 6).buttons, 0);
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    EXPECT_FALSE(sampler.WasPressed(GLFW_KEY_SPACE));
    EXPECT_EQ(SampleMoveInput(sampler, 7).buttons, 0);

    window.OnKey(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    window.OnKey(GLFW_KEY_R, GLFW_PRESS);
    window.OnKey(GLFW_KEY_S, GLFW_PRESS);
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    const InputCommand held = SampleMoveInput(sampler, 8);
    EXPECT_EQ(held.buttons, kButtonSprint | kButtonReload);
    EXPECT_EQ(held.forward, 0);  // W and S cancel
    EXPECT_EQ(held.side, 127);
}

// A click pressed and let go between two frames, as at a low frame rate: the next sampling reads
// the button pressed and down, so a menu button sees the press and then the release, and the
// captured cursor's fire bit reaches one command; the sampling after it sees nothing more.
TEST(InputSampler, AClickBetweenTwoFramesCountsOnce)
{
    const tune::Tuning tuning;
    Window window;  // no GLFW window: the callbacks are called by hand
    window.cursorCaptured = true;
    InputSampler sampler;
    sampler.Bind(window);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0.0, 0.0);
    window.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0.0, 0.0);
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    EXPECT_TRUE(sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(sampler.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(SampleMoveInput(sampler, 1).buttons, kButtonFire);
    EXPECT_EQ(SampleMoveInput(sampler, 2).buttons, 0);

    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    EXPECT_FALSE(sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(sampler.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT));
    EXPECT_EQ(SampleMoveInput(sampler, 3).buttons, 0);
    EXPECT_FALSE(window.WasMouseButtonPressed(8));
    EXPECT_FALSE(window.WasMouseButtonPressed(-1));
}

TEST(InputSampler, MouseMotionTurnsTheViewBySensitivityAndAimScale)
{
    tune::Tuning tuning;
    const float k = tuning.camera.mouseSensitivity * tuning.camera.sensitivityMultiplier;
    InputSampler sampler;
    TurnView(sampler, 40.0f, 10.0f, tuning.camera, false);
    EXPECT_NEAR(sampler.yaw, -k * 40.0f, 1e-5f);
    EXPECT_NEAR(sampler.pitch, -k * 10.0f, 1e-5f);

    // Aiming a zooming weapon slows the turn; pitch stops at its limit; yaw wraps.
    sampler = InputSampler{};
    sampler.heldButtons = kButtonSecondary;
    TurnView(sampler, 40.0f, 0.0f, tuning.camera, true);
    EXPECT_NEAR(sampler.yaw, -k * 40.0f * 0.65f, 1e-5f);
    TurnView(sampler, 0.0f, -100000.0f, tuning.camera, false);
    EXPECT_FLOAT_EQ(sampler.pitch, 89.0f);
    sampler.yaw = 179.0f;
    TurnView(sampler, -2.0f / k, 0.0f, tuning.camera, false);
    EXPECT_NEAR(sampler.yaw, -179.0f, 1e-3f);

    // Inverted pitch and smoothing.
    tuning.camera.invertPitch = 1;
    tuning.camera.lookSmoothing = 0.5f;
    sampler = InputSampler{};
    TurnView(sampler, 0.0f, 10.0f, tuning.camera, false);
    EXPECT_NEAR(sampler.pitch, k * 5.0f, 1e-5f);
}

// A real window needs an X server; CI runs the tests under Xvfb.
TEST(WindowRenderer, MesaCpuRasterisersAreTold)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer swrast", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSoftwareRasteriser(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
    }
}

TEST(WindowOnScreen, ACoreContextThatAFreeCursorDoesNotTurn)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    tune::Tuning tuning;
    Window window;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window.Create(320, 200, "Zell War -- third person", 0, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    clienttest::PinGlDriver();
    EXPECT_THAT(out, HasSubstr("GL 4."));
    EXPECT_EQ(window.framebufferWidth, 320);
    EXPECT_EQ(window.framebufferHeight, 200);
    EXPECT_FALSE(window.ShouldClose());

    InputSampler sampler;
    sampler.Bind(window);
    // Free cursor: motion neither turns the view nor fires.
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    glfwSetCursorPos(window.handle, 100.0, 100.0);
    SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
    EXPECT_FLOAT_EQ(sampler.yaw, 0.0f);

    window.SetCursorCaptured(true);
    EXPECT_TRUE(window.cursorCaptured);

    window.RequestClose();
    EXPECT_TRUE(window.ShouldClose());
    window.Destroy();
    EXPECT_EQ(window.handle, nullptr);
}

}  // namespace windowinputtest
