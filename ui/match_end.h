#pragma once
// The banner over the end of a match: which team won, and whether that was the player's. It sits
// at the top of the window, over the scoreboard shown with it, which starts below its height.
#include <cstdint>

namespace ui {
struct Context;
}

namespace hud {

// The banner's height in this window.
float MatchEndHeight(const ui::Context& ctx);

// Where an overlay shown with the banner drawn from `top` may start: below it, with a gap.
float BelowMatchEnd(const ui::Context& ctx, float top);

// Nothing when no team won (winner 255). The banner is centred across the window from `top` down.
void DrawMatchEnd(ui::Context& ctx, uint8_t winner, uint8_t localTeam, float top);

}  // namespace hud
