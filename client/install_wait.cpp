/*
 * Detects an update being installed over the running game's folder and holds the game on a waiting
 * screen until it ends. InstallationBeingInstalled finds the folder being installed.
 * RunInstallWaitScreen opens a window, draws the screen and checks the install lock every quarter
 * second. When the installer stops unfinished, it hands off to StartAgainFromMendedInstall, which
 * repairs the folder and replaces this process with that folder's game. It leaves an environment
 * variable behind that TakeMendedInstallNotice later reads once and removes.
 */
#include "client/install_wait.h"

#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "client/frame_capture.h"
#include "client/input_sampler.h"
#include "client/options.h"
#include "client/window.h"
#include "game/tuning.h"
#include "online/install_lock.h"
#include "online/install_repair.h"
#include "platform/executable_path.h"
#include "platform/fresh_exec.h"
#include "platform/stop_signal.h"
#include "ui/front_end_fit.h"
#include "ui/install_wait_screen.h"
#include "ui/ui_context.h"

namespace {

constexpr const char* kWaitTitle = "Zell War -- an update is being installed";
constexpr const char* kMendedVariable = "ZELLWAR_INSTALL_MENDED";
constexpr double kLockCheckSeconds = 0.25;
constexpr int kMouseLeft = 0;

}  // namespace

std::string InstallationBeingInstalled(const std::string& executableFolder)
{
    // An empty folder is never taken as an install.
    if (executableFolder.empty()) return {};
    if (net::InstallInProgress(executableFolder)) return executableFolder;
    // A game running from a folder ending in ".previous" also checks that folder without the
    // suffix: for "/opt/game.previous" it checks "/opt/game".
    constexpr std::string_view kPrevious = ".previous";
    if (std::string_view(executableFolder).ends_with(kPrevious)) {
        const std::string install = executableFolder.substr(0, executableFolder.size() - kPrevious.size());
        if (net::InstallInProgress(install)) return install;
    }
    return {};
}

namespace {

// Mends what the stopped installer left and replaces this process with the game of the installation;
// returns only when that game could not be started.
int StartAgainFromMendedInstall(const std::string& installFolder, char** argv)
{
    const std::string install = net::RepairInterruptedInstall(installFolder);
    const std::string executable = ExecutablePath();
    // The new program keeps this executable's file name, from its last '/', under the mended
    // folder: with install "/a/new" and executable "/b/old/game" it is "/a/new/game".
    const std::string program = install + executable.substr(executable.rfind('/'));
    // Buffered output is flushed first, since it would be lost once the process image is replaced.
    std::fflush(stdout);
    // Set before the exec so the new process inherits it and can tell the player; removed again
    // when the exec fails and this process goes on.
    setenv(kMendedVariable, install.c_str(), 1);
    const int failure = ExecFresh(program.c_str(), argv);
    std::printf("[updater] could not start %s: %s\n", program.c_str(), std::strerror(failure));
    unsetenv(kMendedVariable);
    return 1;
}

}  // namespace

std::string TakeMendedInstallNotice()
{
    const char* mended = std::getenv(kMendedVariable);
    // With the variable unset there is no notice, and an empty string is returned.
    if (mended == nullptr) return {};
    const std::string install = mended;
    // Removed once read, so the notice is given once and is not passed on to processes started
    // later.
    unsetenv(kMendedVariable);
    return "An installer stopped before it finished an update; the game mended " + install + " and started from there.";
}

int RunInstallWaitScreen(const Options& options, const std::string& installFolder, char** argv)
{
    tune::Tuning& tuning = tune::g_tuning;
    std::printf("[updater] an update of %s is being installed; this game waits for the installer\n",
                installFolder.c_str());
    Window window;
    if (!window.Create(tuning.loop.windowWidth, tuning.loop.windowHeight, kWaitTitle, 0, tuning.loop.swapInterval)) {
        return 1;
    }
    InputSampler sampler;
    sampler.Bind(window);
    // The cursor is left free so the screen can be clicked; with it free, SampleMouseLook turns no
    // view and only feeds cursor, buttons and keystrokes to the UI.
    window.SetCursorCaptured(false);
    ui::Context ui;
    if (!ui.batch.Init()) {
        std::fprintf(stderr, "UI init failed\n");
        window.Destroy();
        return 1;
    }
    window.SetTitle(kWaitTitle);

    int frame = 0;
    const double start = Window::Clock();
    double lastCheck = start;
    bool stoppedPartWay = false;
    while (!window.ShouldClose() && !StopSignalReceived()) {
        window.PollEvents();
        SampleMouseLook(sampler, tuning.camera, tuning.keyBindings, false);
        const double now = Window::Clock();
        // A positive options.seconds closes the window after that many seconds.
        if (options.seconds > 0.0 && now - start >= options.seconds) {
            window.RequestClose();
        }
        // The lock is checked only every kLockCheckSeconds rather than on every frame.
        if (now - lastCheck >= kLockCheckSeconds) {
            lastCheck = now;
            if (!net::InstallInProgress(installFolder)) {
                // Once the lock is gone, the install is either done or left unfinished; only the
                // unfinished case leads to the mend and restart after the loop.
                stoppedPartWay = net::InstallLeftUnfinished(installFolder);
                if (stoppedPartWay) {
                    std::printf("[updater] the installer of %s stopped before it finished; this game mends what it "
                                "left and starts\n",
                                installFolder.c_str());
                } else {
                    std::printf("[updater] the installer is done; it starts the game, so this window closes\n");
                }
                break;
            }
        }
        glViewport(0, 0, window.framebufferWidth, window.framebufferHeight);
        glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const ui::FrontEndFit fit = ui::FitFrontEnd(window.framebufferWidth, window.framebufferHeight);
        ui::Input input;
        input.time = now;
        // Cursor pixels become front-end units through the fit's scale.
        input.mouseX = static_cast<float>(sampler.lastCursorX) / fit.pixelsPerUnit;
        input.mouseY = static_cast<float>(sampler.lastCursorY) / fit.pixelsPerUnit;
        input.mouseDown = sampler.IsMouseButtonDown(kMouseLeft) ? 1 : 0;
        input.mousePressed = sampler.MouseButtonPressed(kMouseLeft) ? 1 : 0;
        input.text = PointerEdits(sampler.keys);
        input.presses = PressPoints(sampler.keys, fit.pixelsPerUnit);
        ui.BeginFrame(fit.width, fit.height, input);
        const bool quit = menu::DrawInstallWaitScreen(ui);
        ui.EndFrame();
        // The frame is counted only when a capture path is set; at frame N the image is finished,
        // saved and the window asked to close, which ends the loop at the next ShouldClose check.
        if (!options.capturePath.empty() && ++frame == options.frames) {
            glFinish();
            CaptureFrame(options.capturePath, window.framebufferWidth, window.framebufferHeight);
            window.RequestClose();
        }
        window.SwapBuffers();
        // Quit is acted on after the swap, so the frame it was clicked in is still shown.
        if (quit) {
            std::printf("[updater] the player quit while the update was being installed\n");
            break;
        }
    }
    ui.batch.Shutdown();
    window.Destroy();
    // A quit or a closed window returns 0 without mending; only an installer that stopped part way
    // leads to the restart.
    return stoppedPartWay ? StartAgainFromMendedInstall(installFolder, argv) : 0;
}
