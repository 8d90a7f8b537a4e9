/*
 * Drives the game's window from tests by running xdotool through the shell. Each input helper
 * first waits for a window whose title starts with the game's name, and the later commands in the
 * same call target it as %1. A helper succeeds only when the whole command exits with status zero,
 * and its output is thrown away.
 */
#include "support/game_window.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

// --sync makes the search wait until such a window exists, so a helper blocks while the game has
// not opened one.
constexpr const char* kFindWindow = "xdotool search --sync --limit 1 --name '^Zell War' ";
constexpr const char* kStep = " sleep 1.5";
constexpr const char* kQuiet = " >/dev/null 2>&1";

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

}  // namespace

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

std::string Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // Output from a failed run is dropped, so an empty string is the only failure sign callers
    // get.
    return pclose(pipe) == 0 ? out : "";
}

std::string GameWindowTitle()
{
    // This search has no --sync, so it returns at once with nothing while there is no window.
    const std::string id = Xdotool("search --limit 1 --name '^Zell War'");
    if (id.empty()) return "";
    std::string title = Xdotool("getwindowname " + id);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

bool PressKey(const std::string& key)
{
    return Run(std::string(kFindWindow) + "windowfocus --sync key " + key + kQuiet);
}

bool TypeIn(const std::string& commands)
{
    return Run(std::string(kFindWindow) + "windowfocus --sync " + commands + kQuiet);
}

bool MoveTo(int x, int y)
{
    return Run(std::string(kFindWindow) + "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) +
               kStep + kQuiet);
}

bool ClickAt(int x, int y)
{
    return Run(std::string(kFindWindow) + "windowfocus --sync mousemove --window %1 " + std::to_string(x) + " " +
               std::to_string(y) + kStep + " mousedown 1" + kStep + " mouseup 1" + kStep + kQuiet);
}

}  // namespace testsupport
