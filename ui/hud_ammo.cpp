#include "ui/hud_ammo.h"

#include <algorithm>
#include <cstdio>

#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/sheet_icon.h"
#include "ui/ui_context.h"

namespace hud {

namespace {

uint32_t RoundsColour(int32_t rounds, int32_t magazine) {
    if (rounds == 0) return kDanger;
    return rounds > magazine / 4 ? kText : kWarning;
}

}  // namespace

void DrawAmmo(ui::Context& ctx, const char* weaponName, int32_t rounds, int32_t magazine, bool reloading,
              float reloadFraction, const SheetIcon* weaponIcon) {
    render::UiRenderer& batch = ctx.batch;
    const float w = float(batch.width);

    ctx.Panel(w - 320.0f, 24.0f, 296.0f, 96.0f);
    ui::DrawSheetIcon(ctx, weaponIcon, w - 314.0f, 24.0f, 96.0f, 96.0f, White(255));

    // Whole-number text scales, the nearest that fit. The name goes right of the icon, under the
    // counts and above the reload bar: over the icon it would be hidden, as the batch draws sheet
    // cells over text.
    constexpr float kRoundsScale = 3.0f;
    constexpr float kMagazineScale = 2.0f;
    constexpr float kNameScale = 1.0f;
    char roundsText[16], magazineText[20];
    std::snprintf(roundsText, sizeof roundsText, "%d", rounds);
    std::snprintf(magazineText, sizeof magazineText, "/ %d", magazine);
    const float mx = w - 40.0f - render::UiRenderer::MeasureText(magazineText, kMagazineScale);
    ctx.Label(w - 210.0f, 98.0f, weaponName != nullptr ? weaponName : "", kNameScale, kMutedText);
    ctx.Label(mx, 80.0f, magazineText, kMagazineScale, kMutedText);
    ctx.Label(mx - 8.0f - render::UiRenderer::MeasureText(roundsText, kRoundsScale), 68.0f, roundsText, kRoundsScale,
              RoundsColour(rounds, magazine));

    if (reloading) {
        batch.FillRect(w - 212.0f, 108.0f, 172.0f, 4.0f, kBarTrack);
        batch.FillRect(w - 212.0f, 108.0f, std::clamp(reloadFraction, 0.0f, 1.0f) * 172.0f, 4.0f, kGood);
    }
}

}  // namespace hud
