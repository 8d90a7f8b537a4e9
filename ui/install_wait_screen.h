#pragma once
// The screen of a game started while an installer replaces the build: it says so, and that the
// installer starts the game again when it is done.

namespace ui {
struct Context;
}

namespace menu {

constexpr const char* kInstallWaitTitle = "UPDATE BEING INSTALLED";
constexpr const char* kInstallWaitText =
    "An update of Zell War is being installed. This window waits for it and closes when it is done; "
    "the installer then starts the game by itself.";

// True when QUIT was clicked.
bool DrawInstallWaitScreen(ui::Context& ctx);

}  // namespace menu
