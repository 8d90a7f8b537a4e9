#include "ui/hud_name_tags.h"

#include <algorithm>

#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/hud_world_point.h"
#include "ui/ui_context.h"

namespace hud {

namespace {

// The name drawn once on each of the eight pixels round it makes a ring one pixel wide round every
// letter.
constexpr glm::vec2 kRingSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

}  // namespace

bool DrawNameTags(ui::Context& ctx, const glm::mat4& viewProj, const glm::vec3& anchor, const char* name,
                  int32_t team, int32_t role, float distance, const NameTagSettings& settings) {
    if (name == nullptr || name[0] == '\0') return false;
    glm::vec2 screen;
    if (!ProjectToWindow(ctx, viewProj, anchor, 1.2f, screen) || !(distance <= settings.fadeEnd)) return false;

    const float t = std::clamp((settings.fadeEnd - distance) / std::max(settings.fadeEnd - settings.fadeStart, 0.01f),
                               0.0f, 1.0f);
    const float alpha = t * settings.alpha;
    if (alpha <= 0.02f) return false;

    const float scale = ((1.0f - settings.farScaleFactor) * t + settings.farScaleFactor) * settings.scale;
    const float nameW = render::UiRenderer::MeasureText(name, scale);
    const float tagScale = 0.8f * scale;
    const float tagW = RoleTagWidth(ctx, role, tagScale);
    const float gap = tagW > 0.0f ? tagW + 5.0f : 0.0f;
    const float shadowGap = tagW > 0.0f ? tagW + 7.0f : 2.0f;

    const float x0 = screen.x - (gap + nameW) / 2.0f;
    DrawRoleTag(ctx, role, x0, screen.y, tagScale, alpha);
    ctx.batch.DrawTextCentered(x0 + shadowGap + nameW / 2.0f, screen.y + 2.0f, name, scale,
                               Black(AlphaByte(0.7f * alpha)));
    // The name stands in a black ring as opaque as the tag is near: whatever wall or sky lies
    // behind, every edge of a letter is the team's colour against black.
    const float centre = x0 + gap + nameW / 2.0f;
    const float nameX = centre - nameW / 2.0f;
    for (const glm::vec2 step : kRingSteps) {
        ctx.batch.DrawText(nameX + step.x, screen.y + step.y, name, scale, Black(AlphaByte(t)));
    }
    ctx.batch.DrawText(nameX, screen.y, name, scale, WithAlpha(TeamColour(team), AlphaByte(alpha)));
    return true;
}

}  // namespace hud
