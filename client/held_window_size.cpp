/*
 * Clamps a requested window size one side at a time, first down to the screen and then up to the
 * smallest window. It builds one log line naming each side that changed; the line stays empty when
 * both sides were taken as asked.
 */
#include "client/held_window_size.h"

#include <algorithm>
#include <cstdio>

#include "ui/smallest_window.h"

namespace {

// One side held between the smallest window and the screen, and what was done to it ("" when
// nothing): "width 100 raised to 1280 (the smallest window)".
int32_t HoldSide(const char* side, int32_t asked, int32_t smallest, int32_t screen, std::string& said)
{
    int32_t held = asked;
    const char* by = nullptr;
    if (screen > 0 && held > screen) {
        held = screen;
        by = "lowered to %d (the screen)";
    }
    // This check runs after the screen check, so it wins: with screen 800 and smallest 1024, an
    // asked 2000 is lowered to 800 and then raised to 1024, and only the raise is reported.
    if (held < smallest) {
        held = smallest;
        by = "raised to %d (the smallest window)";
    }
    if (by == nullptr) return held;
    char change[64];
    std::snprintf(change, sizeof change, by, int(held));
    char clause[96];
    // Clauses after the first are joined with ", ", so both sides can share one line.
    std::snprintf(clause, sizeof clause, "%s%s %d %s", said.empty() ? "" : ", ", side, int(asked), change);
    said += clause;
    return held;
}

}  // namespace

HeldWindowSize HoldWindowSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    HeldWindowSize held;
    std::string said;
    held.width = HoldSide("width", width, ui::kSmallestWindowWidth, screenWidth, said);
    held.height = HoldSide("height", height, ui::kSmallestWindowHeight, screenHeight, said);
    if (!said.empty()) {
        char line[256];
        std::snprintf(line, sizeof line, "[window] --size %dx%d: %s; opening %dx%d\n", int(width), int(height),
                      said.c_str(), int(held.width), int(held.height));
        held.line = line;
    }
    return held;
}
