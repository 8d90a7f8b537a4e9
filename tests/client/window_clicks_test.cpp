// Clicks made in the real window, as a player's hand makes them at a low frame rate: a second
// connection to the X server moves the pointer and presses its button through the XTest
// extension; both connections are synced, so that every event of the gesture waits in the
// window's queue, and one event poll, one frame of the game's title menu, reads them all. Each test
// has a display of its own, where no other test's window opens over its own.
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "client/client_app.h"
#include "client/front_end_pass.h"
#include "client/input_sampler.h"
#include "gl_window_fixture.h"
#include "support/private_display.h"
#include "support/x_hand.h"
#include "ui/ui_context.h"

// GLFW's connection to the X server and its window there, and Xlib's round trip. Declared here:
// Xlib's header names types as the game does (Window, Screen).
struct _XDisplay;
extern "C" _XDisplay* glfwGetX11Display(void);
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
extern "C" int XSync(_XDisplay* display, int discard);

namespace windowclickstest {

// One step of a gesture: the pointer moved to a place, the button pressed or let go, or a frame
// of the game (one event poll, one sampling, one front-end pass).
enum class Step { MoveTo, Press, Release, Frame };
// Places on the classic title at 1280 x 720 (its panel from (410, 177), 460 x 366).
enum class Place { Loadout, Quit, Backdrop };

struct Act {
    Step step;
    Place place = Place::Backdrop;
};

Act To(Place place) { return Act{Step::MoveTo, place}; }
const Act kPress{Step::Press};
const Act kRelease{Step::Release};
const Act kFrame{Step::Frame};
constexpr uint32_t kQuitId = 12;  // the title's QUIT button

// The game's title menu in a real window, and a hand on the same display.
struct TitleInWindow {
    std::unique_ptr<ClientApp> app = std::make_unique<ClientApp>();
    testsupport::XHand hand;
    double now = 10.0;
    render::UiBoxRecord boxes;
    std::vector<std::string> titleActions;

    bool Open()
    {
        if (!app->window.Create(1280, 720, "clicks", 0, 0)) return false;
        clienttest::PinGlDriver();
        app->sampler.Bind(app->window);
        app->join.screen = Screen::Title;
        return hand.Open() && app->ui.batch.Init();
    }

    ~TitleInWindow()
    {
        hand.Close();
        app->ui.batch.Shutdown();
        app->window.Destroy();
    }

    static void PointOf(Place place, int& x, int& y)
    {
        switch (place) {
        case Place::Loadout: x = 562, y = 425; break;  // 145 x 44 from (490, 403)
        case Place::Quit: x = 640, y = 503; break;     // 300 x 44 from (490, 481)
        case Place::Backdrop: x = 100, y = 100; break;
        }
    }

    // Every event sent so far is in the window's connection once both are synced: the hand's
    // sync returns after the server took its events and wrote them out, the window's after it
    // read all that came before its reply.
    void SyncBoth()
    {
        hand.Sync();
        XSync(glfwGetX11Display(), 0);
    }

    // As the game's loop, none once the window was asked to close.
    void Frame()
    {
        if (app->window.ShouldClose()) return;
        SyncBoth();
        app->window.PollEvents();
        SampleMouseLook(app->sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
        boxes.clear();
        app->ui.batch.record = &boxes;
        RunFrontEndPass(*app, now, 1.0f / 5.0f);
        app->ui.batch.record = nullptr;
        now += 1.0 / 5.0;
    }

    void Do(const Act& act)
    {
        int x = 0;
        int y = 0;
        switch (act.step) {
        case Step::MoveTo:
            PointOf(act.place, x, y);
            hand.MoveTo(glfwGetX11Window(app->window.handle), x, y);
            break;
        case Step::Press: hand.Press(); break;
        case Step::Release: hand.Release(); break;
        case Step::Frame: Frame(); break;
        }
    }
};

// Each press and each release acts where it was made, in the order made, however many of them
// and whatever motion one frame holds; the widgets light up under the pointer where it is now.
TEST(WindowClicks, EachPressAndReleaseActsWhereItWasMadeWhateverOneFrameHolds)
{
    testsupport::PrivateDisplay display;
    ASSERT_TRUE(display.Open());
    const struct {
        const char* name;
        std::vector<Act> gesture;  // after the pointer rested on the backdrop for a frame
        Screen screen;             // where the title's buttons led
        bool closed;               // QUIT acted
        uint32_t lit = 0;          // on the title: the button under the pointer where it is now
    } cases[] = {
        {"LOADOUT clicked, then the pointer moved onto QUIT",
         {To(Place::Loadout), kPress, kRelease, To(Place::Quit), kFrame},
         Screen::Loadout,
         false},
        {"pressed on the backdrop, moved onto QUIT and let go there",
         {kPress, To(Place::Quit), kRelease, kFrame},
         Screen::Title,
         false,
         kQuitId},
        {"two clicks in one frame: LOADOUT, then the backdrop",
         {To(Place::Loadout), kPress, kRelease, To(Place::Backdrop), kPress, kRelease, kFrame},
         Screen::Loadout,
         false},
        {"two clicks in one frame: the backdrop, then QUIT",
         {kPress, kRelease, To(Place::Quit), kPress, kRelease, To(Place::Backdrop), kFrame},
         Screen::Title,
         true},
        {"LOADOUT held over frames, let go on it and the pointer moved onto QUIT",
         {To(Place::Loadout), kFrame, kPress, kFrame, kFrame, kRelease, To(Place::Quit), kFrame},
         Screen::Loadout,
         false},
        {"QUIT held over frames, let go off it and the pointer moved back onto it",
         {To(Place::Quit), kFrame, kPress, kFrame, To(Place::Backdrop), kRelease, To(Place::Quit), kFrame},
         Screen::Title,
         false,
         kQuitId},
        {"LOADOUT pressed and held, the pointer moved onto QUIT",
         {To(Place::Loadout), kPress, To(Place::Quit), kFrame},
         Screen::Title,
         false,
         kQuitId},
        {"LOADOUT held over frames, let go, and QUIT clicked, in one frame",
         {To(Place::Loadout), kFrame, kPress, kFrame, kRelease, To(Place::Quit), kPress, kRelease, kFrame},
         Screen::Loadout,
         false},
        {"the backdrop clicked and QUIT pressed in one frame, QUIT let go over it in the next and left",
         {kPress, kRelease, To(Place::Quit), kPress, kFrame, kRelease, To(Place::Backdrop), kFrame},
         Screen::Title,
         true},
        {"QUIT held over frames, let go, and LOADOUT clicked, in one frame",
         {To(Place::Quit), kFrame, kPress, kFrame, kRelease, To(Place::Loadout), kPress, kRelease, kFrame},
         Screen::Title,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TitleInWindow title;
        ASSERT_TRUE(title.Open());
        title.Do(To(Place::Backdrop));
        title.Frame();
        title.Frame();
        for (const Act& act : c.gesture) title.Do(act);
        // The frames after it, with no more events: a press that waits for the next frame acts.
        title.Frame();
        title.Frame();
        EXPECT_EQ(int(title.app->join.screen), int(c.screen));
        EXPECT_EQ(title.app->window.ShouldClose(), c.closed);
        if (c.lit != 0) {
            EXPECT_EQ(title.app->ui.hotId, c.lit);
        }
    }
}

// Typing and clicks made within one frame, through a real window's keys and button: each key goes to
// the field that had the typing when it was pressed, and each click acts where it was made, in
// turn. A field and a JOIN button as the room list shows them, with the menus' input.
TEST(WindowClicks, TypingAndClicksInOneFrameKeepTheirOrderAndTheirPlaces)
{
    testsupport::PrivateDisplay display;
    ASSERT_TRUE(display.Open());
    constexpr float kFieldX = 40.0f, kFieldY = 40.0f, kJoinX = 40.0f, kJoinY = 120.0f;
    Window window;
    ASSERT_TRUE(window.Create(640, 360, "typing", 0, 0));
    clienttest::PinGlDriver();
    glfwFocusWindow(window.handle);
    InputSampler sampler;
    sampler.Bind(window);
    ui::Context ctx;
    ASSERT_TRUE(ctx.batch.Init());
    testsupport::XHand hand;
    ASSERT_TRUE(hand.Open());
    const unsigned long x11Window = glfwGetX11Window(window.handle);

    std::string password;
    std::vector<std::string> joinedWith;
    double now = 10.0;
    const auto frame = [&] {
        hand.Sync();
        XSync(glfwGetX11Display(), 0);
        window.PollEvents();
        SampleMouseLook(sampler, tune::g_tuning.camera, tune::g_tuning.keyBindings, false);
        ui::Input input;
        input.time = now;
        input.mouseX = float(sampler.lastCursorX);
        input.mouseY = float(sampler.lastCursorY);
        input.mouseDown = sampler.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT) ? 1 : 0;
        input.mousePressed = sampler.MouseButtonPressed(GLFW_MOUSE_BUTTON_LEFT) ? 1 : 0;
        input.text = TypedEdits(sampler.keys);
        input.presses = PressPoints(sampler.keys, 1.0f);
        ctx.BeginFrame(window.framebufferWidth, window.framebufferHeight, input);
        ctx.TextField(1, kFieldX, kFieldY, 200.0f, 40.0f, password, "password", true, 32);
        if (ctx.Button(2, kJoinX, kJoinY, 120.0f, 40.0f, "JOIN", true, ui::kButtonIdle, 2.0f)) {
            joinedWith.push_back(password);
        }
        ctx.EndFrame();
        now += 0.2;
    };
    hand.MoveTo(x11Window, 400, 300);
    frame();
    frame();

    // The field clicked, "alpha" typed, JOIN clicked and "zz" typed, the pointer gone off to the
    // side: all in one frame.
    hand.MoveTo(x11Window, 60, 60);
    hand.Press();
    hand.Release();
    hand.Type("alpha");
    hand.MoveTo(x11Window, 60, 140);
    hand.Press();
    hand.Release();
    hand.Type("zz");
    hand.MoveTo(x11Window, 400, 300);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(password, "alpha");
    EXPECT_EQ(joinedWith, std::vector<std::string>{"alpha"});
    EXPECT_EQ(ctx.focusedId, 0u) << "JOIN's press took the typing from the field";

    hand.Close();
    ctx.batch.Shutdown();
    window.Destroy();
}

}  // namespace windowclickstest
