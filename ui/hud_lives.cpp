#include "ui/hud_lives.h"

#include <algorithm>
#include <cstdio>

#include "render/ui_renderer.h"
#include "ui/hud_drawing.h"
#include "ui/ui_context.h"

namespace hud {

namespace {

// Opaque: the frame blends in linear light, and a see-through plate over a white wall lets enough
// of it through for "DOWN" in red to read weakly again.
constexpr uint32_t kPlate = 0xff100c0a;
constexpr float kPlatePad = 8.0f;
constexpr float kDownScale = 4.0f;

}  // namespace

void DrawLives(ui::Context& ctx, float respawnSeconds, int32_t lives, bool unlimitedLives) {
    const float cx = float(ctx.batch.width) * 0.5f, y0 = float(ctx.batch.height) * 0.56f;
    char respawn[48] = "OUT OF LIVES", left[48] = "";
    const bool respawns = unlimitedLives || lives >= 1;
    if (respawns) std::snprintf(respawn, sizeof respawn, "RESPAWNING IN %.1f", double(std::max(respawnSeconds, 0.0f)));
    if (respawns && !unlimitedLives) std::snprintf(left, sizeof left, "%d %s LEFT", lives, lives == 1 ? "LIFE" : "LIVES");
    const float respawnScale = WholeTextScale(1.75f), leftScale = WholeTextScale(1.25f);
    // The whole notice stands on a dark plate: the floor or a wall under a fallen player may be as
    // bright as the text.
    const float plateWidth = std::max({render::UiRenderer::MeasureText("DOWN", kDownScale),
                                       render::UiRenderer::MeasureText(respawn, respawnScale),
                                       render::UiRenderer::MeasureText(left, leftScale)}) +
                             2.0f * kPlatePad;
    const float bottom = left[0] != '\0' ? y0 + 76.0f + 8.0f * leftScale : y0 + 48.0f + 8.0f * respawnScale;
    ctx.batch.FillRect(cx - plateWidth / 2.0f, y0 - kPlatePad, plateWidth, bottom + 2.0f * kPlatePad - y0, kPlate);
    ctx.LabelCentered(cx, y0, "DOWN", kDownScale, kDanger);
    ctx.LabelCentered(cx, y0 + 48.0f, respawn, respawnScale, respawns ? kText : kMutedText);
    if (left[0] != '\0') ctx.LabelCentered(cx, y0 + 76.0f, left, leftScale, kMutedText);
}

}  // namespace hud
