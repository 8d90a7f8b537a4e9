/*
 * Draws the end-of-match banner: a centred panel with the winning team's name in its colour, then
 * VICTORY or DEFEAT for the local team, then a note. Each line's offset and the panel's height
 * follow from the title scale, which tracks the window height, so the drawn panel and the space
 * BelowMatchEnd reserves always agree.
 */
#include "ui/match_end.h"

#include <algorithm>
#include <cstdio>

#include "game/map_geometry.h"
#include "game/team.h"
#include "ui/hud_drawing.h"
#include "ui/ui_context.h"

namespace hud {

namespace {

constexpr float kWidth = 520.0f;
constexpr float kPadding = 14.0f;
constexpr float kVerdictScale = 2.0f;
constexpr float kNoteScale = 1.0f;

// The winner's line: as large as a 900-pixel window draws it, a step smaller below that.
float TitleScale(const ui::Context& ctx)
{
    // The result is clamped to between 3 and 4.
    return std::clamp(WholeTextScale(3.5f * static_cast<float>(ctx.batch.height) / 900.0f), 3.0f, 4.0f);
}

// A line is 8 pixels tall per unit of scale: a title at scale 3 puts the verdict at 14 + 24 + 12 =
// 50.
float VerdictOffset(float titleScale) { return kPadding + 8.0f * titleScale + 12.0f; }
float NoteOffset(float titleScale) { return VerdictOffset(titleScale) + 8.0f * kVerdictScale + 10.0f; }

}  // namespace

float MatchEndHeight(const ui::Context& ctx)
{
    // With a title at scale 3: 76 + 8 + 14 = 98 pixels.
    return NoteOffset(TitleScale(ctx)) + 8.0f * kNoteScale + kPadding;
}

float BelowMatchEnd(const ui::Context& ctx, float top)
{
    return top + MatchEndHeight(ctx) + 8.0f;
}

void DrawMatchEnd(ui::Context& ctx, uint8_t winner, uint8_t localTeam, float top)
{
    // Nothing is drawn, though BelowMatchEnd still leaves the banner's height.
    if (winner == kTeamNone) return;
    const float cx = static_cast<float>(ctx.batch.width) / 2.0f;
    const float title = TitleScale(ctx);
    ctx.Panel(cx - kWidth / 2.0f, top, kWidth, MatchEndHeight(ctx));
    char text[32];
    std::snprintf(text, sizeof(text), "%s TEAM WINS", TeamName(winner));
    ctx.LabelCentered(cx, top + kPadding, text, title, TeamColour(winner));
    if (localTeam == winner) {
        ctx.LabelCentered(cx, top + VerdictOffset(title), "VICTORY", kVerdictScale, kGood);
    } else {
        ctx.LabelCentered(cx, top + VerdictOffset(title), "DEFEAT", kVerdictScale, kDanger);
    }
    ctx.LabelCentered(cx, top + NoteOffset(title), "RETURNING TO THE LOBBY", kNoteScale, kMutedText);
}

}  // namespace hud
