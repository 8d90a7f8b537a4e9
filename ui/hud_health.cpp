/*
 * Draws the bottom-left player panel: portrait, team name, lives as pips or a count, and health as
 * a number and bar with an overheal glow and a protection note. ShownSide and LifePipCount derive
 * DrawTimers' team and life inputs from the game mode. Free for all gives team 255, which draws no
 * name, and zero lives, which draws no pips.
 */
#include "ui/hud_health.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/map_geometry.h"
#include "game/match_options.h"
#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/sheet_icon.h"
#include "ui/ui_context.h"

namespace hud {

namespace {

constexpr uint32_t kSpentPip = 0xff443630;
constexpr uint32_t kProtected = 0xffffc896;
constexpr float kBarWidth = 192.0f;
constexpr float kPipRight = 304.0f;  // the pips' row ends here, at the panel's inner edge
constexpr float kPipStep = 18.0f;
constexpr float kPipSize = 12.0f;
constexpr float kPipGap = 8.0f;  // between the team's name and the first pip
constexpr uint8_t kFreeForAll = 1;
constexpr int kUnlimitedLives = 100;

}  // namespace

void DrawTimers(ui::Context& ctx, int32_t team, int32_t health, int32_t maxHealth, int32_t livesLeft,
                int32_t livesTotal, float protectedSeconds, const SheetIcon* portrait, float overhealSeconds,
                float time) {
    render::UiRenderer& batch = ctx.batch;
    const float h = float(batch.height);
    const uint32_t teamColour = TeamColour(team);

    ctx.Panel(24.0f, h - 120.0f, 296.0f, 96.0f);
    if (portrait != nullptr && IsDrawable(*portrait)) {
        batch.FillRect(36.0f, h - 104.0f, 64.0f, 64.0f, kSlotFill);
        batch.StrokeRect(36.0f, h - 104.0f, 64.0f, 64.0f, 1.0f, teamColour);
        ui::DrawSheetIcon(ctx, portrait, 36.0f, h - 104.0f, 64.0f, 64.0f, White(255));
    }
    // Text at whole-number scales, the nearest to the panel's sizes.
    const float nameScale = WholeTextScale(1.5f);
    float nameRight = 112.0f;
    // Team 255 has no name, so the pips start from x = 112.
    if (team != 255) {
        const char* name = TeamName(uint8_t(team));
        ctx.Label(112.0f, h - 108.0f, name, nameScale, teamColour);
        nameRight += render::UiRenderer::MeasureText(name, nameScale) + kPipGap;
    }

    // One pip per life while they fit between the team's name and the panel's edge; past that the
    // count as a number, which stays readable up to the room's highest life count.
    const int32_t pipsThatFit = int32_t((kPipRight + kPipStep - kPipSize - nameRight) / kPipStep);
    // With no name, nameRight is 112 and (304 + 18 - 12 - 112) / 18 gives 11 pips.
    if (livesTotal > pipsThatFit) {
        char count[32];
        // A negative livesLeft is shown as 0.
        std::snprintf(count, sizeof count, "LIVES %d/%d", std::max(livesLeft, 0), livesTotal);
        ctx.Label(kPipRight - render::UiRenderer::MeasureText(count, 1.0f), h - 105.0f, count, 1.0f, kText);
    } else {
        for (int32_t i = 0; i < livesTotal; ++i) {
            // Pips are right-aligned: the last one starts at 292 and ends at kPipRight, and the
            // earlier ones step left by 18.
            batch.FillRect(kPipRight - float(livesTotal - i) * kPipStep + kPipStep - kPipSize, h - 107.0f, kPipSize,
                           kPipSize, i < livesLeft ? teamColour : kSpentPip);
        }
    }

    const int32_t value = std::max(health, 0);
    const bool overhealed = maxHealth > 0 && value > maxHealth;
    // The bar ratio is capped at 1. A maxHealth of 0 gives an empty bar and no overheal.
    const float ratio = maxHealth > 0 ? std::min(float(value) / float(maxHealth), 1.0f) : 0.0f;
    const float p = std::sin(time * 4.4f);
    // p runs from -1 to 1, so red swings 120 to 190 and blue 150 to 210.
    const uint8_t pulseRed = uint8_t(155.0f + 35.0f * p), pulseBlue = uint8_t(180.0f + 30.0f * p);
    const uint32_t pulse = Rgba(pulseRed, 255, pulseBlue, 255);
    // Exactly half health falls to warning, and exactly a quarter falls to danger.
    const uint32_t colour = overhealed ? pulse : ratio > 0.5f ? kGood : ratio > 0.25f ? kWarning : kDanger;

    char text[48];
    std::snprintf(text, sizeof text, "%d", value);
    ctx.Label(112.0f, h - 76.0f, text, WholeTextScale(3.5f), colour);
    batch.FillRect(112.0f, h - 38.0f, kBarWidth, 6.0f, kBarTrack);
    batch.FillRect(112.0f, h - 38.0f, ratio * kBarWidth, 6.0f, colour);

    if (overhealed) {
        // The surplus is a share of max health, capped at 1: 150 over a max of 100 gives 0.5.
        const float surplus = std::min(float(value - maxHealth) / float(std::max(maxHealth, 1)), 1.0f);
        for (int k = 1; k <= 3; ++k) {
            const float f = 2.0f * float(k);
            // The three rings sit 2, 4 and 6 px outside the bar. Their peak alphas are about 105,
            // 70 and 35, scaled by the pulse and the surplus.
            const float alpha = (140.25f - 35.0625f * float(k)) * (0.5f * p + 0.5f) * surplus;
            batch.FillRect(112.0f - f, h - 38.0f - f, 2.0f * f + ratio * kBarWidth, 2.0f * f + 6.0f,
                           WithAlpha(pulse, uint8_t(alpha)));
        }
        std::snprintf(text, sizeof text, "+%d  %.0fs", value - maxHealth, double(overhealSeconds));
        const float noteScale = WholeTextScale(1.25f);
        // The note ends at x = 304, the same right edge as the pips.
        ctx.Label(304.0f - render::UiRenderer::MeasureText(text, noteScale), h - 54.0f, text, noteScale, pulse);
    }

    if (protectedSeconds > 0.0f) {
        std::snprintf(text, sizeof text, "PROTECTED %.1f", double(protectedSeconds));
        ctx.Label(112.0f, h - 90.0f, text, WholeTextScale(1.25f), kProtected);
    }
}

int32_t ShownSide(uint8_t gameMode, int32_t team) {
    // 255 is the team value DrawTimers draws without a name.
    return gameMode == kFreeForAll ? int32_t{255} : team;
}

int32_t LifePipCount(uint8_t gameMode, int lives) {
    // A life count of 100 or more counts as unlimited and shows no pips; other counts go through
    // ClampLives.
    if (gameMode == kFreeForAll || lives >= kUnlimitedLives) return 0;
    return ClampLives(lives);
}

}  // namespace hud
