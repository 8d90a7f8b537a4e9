/*
 * Draws one frame of the loadout panel on the right of the window. The panel holds two loadout
 * slot buttons and five tabs. Under the tabs it shows either a grid of choices with the figures
 * for the current pick, or the locker panel of accessories. DrawLoadoutScreen clamps the caller's
 * selections and the persistent state first. It then lays out from the panel top down, so each
 * block's y follows from fixed offsets of the blocks above. On the choice tabs the grid's cell
 * height is worked backwards from the room left after the stats block and the kill footer, so
 * StatsHeight must stay in step with the three Draw*Stats functions.
 */
#include "ui/loadout_screen.h"

#include <algorithm>
#include <cstdio>

#include "game/tuning.h"
#include "ui/choice_grid.h"
#include "ui/loadout_stats.h"
#include "ui/menu_palette.h"
#include "ui/skins_screen.h"
#include "ui/title_block.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

constexpr uint32_t kHealthBar = 0xff8cdc78;
constexpr uint32_t kSprintBar = 0xffffb478;
// Vertical distance between stat rows; the Draw*Stats functions and StatsHeight both count their
// heights in these steps.
constexpr float kStatStep = 26.0f;
// The row count in DrawLoadoutScreen rounds the entry count up by this, e.g. 9 entries need 3
// rows.
constexpr int32_t kGridColumns = 4;
constexpr float kCellHeight = 104.0f;  // the tallest; shorter when the window is
constexpr float kFooterHeight = 60.0f;  // DrawKillFooter's three lines
constexpr float kPanelWidth = 560.0f;
// kTabLabels is indexed by LoadoutTab value, so its order must stay that of kLoadoutTabPrimary
// through kLoadoutTabAccessories.
constexpr int32_t kTabCount = 5;
constexpr const char* kTabLabels[kTabCount] = {"PRIMARY", "SECONDARY", "ARMOUR", "POWER", "ACCESSORIES"};

// Base ids for the widgets: the slot buttons take 290 and 291, the tabs 300 to 304, and the grid
// 320, so the ranges must not overlap.
enum WidgetId : uint32_t {
    kMainMenuButton = 240,
    kFirstSlotButton = 290,
    kFirstTabButton = 300,
    kChoiceGridId = 320,
};

// Turns a null name into an empty string before it reaches a %s conversion or a label.
const char* TextOf(const char* text) { return text != nullptr ? text : ""; }

// One scale for all five tab labels, the largest at which every one of them fits.
float TabLabelScale(float tabWidth)
{
    // Tries 1.5, then 1.25, and falls back to 1.0 without measuring. A label fits when it leaves 6
    // px of margin, e.g. a 96 px tab needs every label to measure at most 90 px.
    for (const float scale : {1.5f, 1.25f}) {
        bool fits = true;
        for (const char* label : kTabLabels) {
            fits = fits && render::UiRenderer::MeasureText(label, scale) <= tabWidth - 6.0f;
        }
        if (fits) return scale;
    }
    return 1.0f;
}

SheetIcon IconAt(const std::vector<SheetIcon>& icons, int32_t i)
{
    // A negative or too-large index gives a default SheetIcon, which the grid shows as the name
    // alone.
    return i >= 0 && size_t(i) < icons.size() ? icons[size_t(i)] : SheetIcon{};
}

// Each entry carries its tuning row as its value, so the grid's pick can be stored straight into
// the selection. The accessories tab gets an empty list.
std::vector<ChoiceEntry> TabEntries(const tune::Tuning& tuning, int32_t tab, const std::vector<SheetIcon>& armourIcons,
                                    const std::vector<SheetIcon>& weaponIcons, const std::vector<SheetIcon>& powerIcons)
{
    std::vector<ChoiceEntry> entries;
    if (tab == kLoadoutTabPrimary || tab == kLoadoutTabSecondary) {
        // Row 0 is the empty hand, never a weapon to take.
        for (int32_t row = 1; row < tune::Tuning::kWeaponCount; ++row) {
            // Both weapon tabs list the same rows, starting at 1, which matches DrawLoadoutScreen
            // clamping primary and secondary to at least 1.
            entries.push_back({row, TextOf(tuning.Weapon(row).displayName), IconAt(weaponIcons, row)});
        }
    } else if (tab == kLoadoutTabArmour) {
        for (int32_t i = 0; i < tune::Tuning::kArmorCount; ++i) {
            entries.push_back({i, TextOf(tuning.Armor(i).displayName), IconAt(armourIcons, i)});
        }
    } else if (tab == kLoadoutTabPower) {
        for (int32_t i = 0; i < tune::Tuning::kPowerCount; ++i) {
            entries.push_back({i, TextOf(tuning.Power(i).displayName), IconAt(powerIcons, i)});
        }
    }
    return entries;
}

// Each returns where the footer starts.
float DrawWeaponStats(ui::Context& ctx, const tune::Tuning& tuning, const tune::WeaponTuning& weapon,
                      const tune::ArmorTuning& suit, float x, float y, float w)
{
    char value[96];
    // A pellet count below 1 shows as 1, e.g. damage 30 with 0 pellets reads "30 x 1".
    std::snprintf(value, sizeof value, "%.0f x %d", double(weapon.damage), std::max(weapon.pellets, 1));
    DrawStatRow(ctx, x, y, w, "DAMAGE", value, -1.0f, kGreen);
    std::snprintf(value, sizeof value, "%d rounds", weapon.magazineSize);
    DrawStatRow(ctx, x, y + kStatStep, w, "MAGAZINE", value, -1.0f, kGreen);
    std::snprintf(value, sizeof value, "%.0f rpm %s", double(weapon.rateOfFire), weapon.automatic ? "auto" : "semi");
    DrawStatRow(ctx, x, y + 2.0f * kStatStep, w, "FIRE RATE", value, -1.0f, kGreen);
    // The speed is the weapon factor times the suit factor times the sprint speed, e.g. 0.9 × 1.1
    // × 7.0 = 6.93, shown as 6.9 m/s.
    std::snprintf(value, sizeof value, "%s - %.1f m/s", TextOf(weapon.weightClass),
                  double(weapon.moveSpeedFactor * suit.speedFactor * tuning.movement.sprintSpeed));
    DrawStatRow(ctx, x, y + 3.0f * kStatStep, w, "WEIGHT", value, -1.0f, kGreen);
    // 112 is four rows of 26 plus 8, the height StatsHeight gives every tab that is neither armour
    // nor power.
    return y + 112.0f;
}

float DrawArmourStats(ui::Context& ctx, const tune::Tuning& tuning, const tune::ArmorTuning& suit, float x, float y,
                      float w)
{
    // The bar maxima are taken across all suits. Starting at 1 and 0.01 keeps the divisions below
    // away from zero even when every suit has zero hit points or speed.
    int32_t mostHitPoints = 1;
    float fastest = 0.01f;
    for (int32_t i = 0; i < tune::Tuning::kArmorCount; ++i) {
        mostHitPoints = std::max(mostHitPoints, tuning.Armor(i).hitPoints);
        fastest = std::max(fastest, tuning.Armor(i).speedFactor);
    }
    ctx.Label(x, y, TextOf(suit.blurb), 1.25f, kGrey);
    char value[64];
    std::snprintf(value, sizeof value, "%d hp", suit.hitPoints);
    // The bar is scaled against the strongest suit, e.g. 150 hp against a best of 200 fills 0.75.
    DrawStatRow(ctx, x, y + kStatStep, w, "HEALTH", value, float(suit.hitPoints) / float(mostHitPoints), kHealthBar);
    std::snprintf(value, sizeof value, "%.1f m/s", double(suit.speedFactor * tuning.movement.sprintSpeed));
    DrawStatRow(ctx, x, y + 2.0f * kStatStep, w, "SPRINT", value, suit.speedFactor / fastest, kSprintBar);

    // Only the factors this suit changes get a row.
    float rowY = y + 3.0f * kStatStep;
    // A factor of exactly 1 means the suit leaves that figure alone, so it gets no row; e.g. 1.15
    // shows +15%.
    if (suit.damageFactor != 1.0f) {
        std::snprintf(value, sizeof value, "%+.0f%%", double((suit.damageFactor - 1.0f) * 100.0f));
        DrawStatRow(ctx, x, rowY, w, "DAMAGE", value, -1.0f, kGreen);
        rowY += kStatStep;
    }
    if (suit.reloadTimeFactor != 1.0f) {
        // The reload factor multiplies a time, so it is shown as a speed change: 0.8 gives 100 /
        // 0.8 − 100 = +25% speed.
        std::snprintf(value, sizeof value, "%+.0f%% speed", double(100.0f / suit.reloadTimeFactor - 100.0f));
        DrawStatRow(ctx, x, rowY, w, "RELOAD", value, -1.0f, kGreen);
        rowY += kStatStep;
    }
    if (suit.fireDelayFactor != 1.0f) {
        // The fire delay factor is likewise inverted, e.g. 1.25 gives 100 / 1.25 − 100 = −20%
        // rate.
        std::snprintf(value, sizeof value, "%+.0f%% rate", double(100.0f / suit.fireDelayFactor - 100.0f));
        DrawStatRow(ctx, x, rowY, w, "FIRE RATE", value, -1.0f, kGreen);
        rowY += kStatStep;
    }
    // Each drawn row moves rowY by one step, so the result is y + (3 + rows) × 26 + 8, the same
    // sum StatsHeight computes.
    return rowY + 8.0f;
}

float DrawPowerStats(ui::Context& ctx, const tune::PowerTuning& power, float x, float y, float w)
{
    ctx.Label(x, y, TextOf(power.blurb), 1.25f, kGrey);
    char value[64];
    std::snprintf(value, sizeof value, "%.0f s", double(power.cooldown));
    DrawStatRow(ctx, x, y + kStatStep, w, "COOLDOWN", value, -1.0f, kGreen);
    // The key hint sits at y + 56; the 86 returned below is the fixed power-tab height that
    // StatsHeight repeats.
    ctx.Label(x, y + 56.0f, "E USES IT", 1.25f, kGrey);
    return y + 86.0f;
}

// The height DrawWeaponStats, DrawArmourStats or DrawPowerStats will take on `tab`.
float StatsHeight(int32_t tab, const tune::ArmorTuning& suit)
{
    // These numbers must match the Draw*Stats returns, or the grid is sized against the wrong
    // height; e.g. a suit with two changed factors gives (3 + 2) × 26 + 8 = 138.
    if (tab == kLoadoutTabPower) return 86.0f;
    if (tab != kLoadoutTabArmour) return 112.0f;
    const int32_t changed = (suit.damageFactor != 1.0f ? 1 : 0) + (suit.reloadTimeFactor != 1.0f ? 1 : 0) +
                            (suit.fireDelayFactor != 1.0f ? 1 : 0);
    return float(3 + changed) * kStatStep + 8.0f;
}

// How the chosen weapon fares against the chosen suit, and the keys that draw the weapons.
void DrawKillFooter(ui::Context& ctx, const tune::WeaponTuning& weapon, const tune::ArmorTuning& suit, float x, float y)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s TO KILL A %s, POINT BLANK", TextOf(weapon.displayName),
                  TextOf(suit.displayName));
    ctx.Label(x, y, line, 1.25f, kGrey);
    std::snprintf(line, sizeof line, "%d BODY    %d HEAD",
                  ShotsToKill(weapon, weapon.torsoMultiplier, suit.hitPoints, suit.damageFactor),
                  ShotsToKill(weapon, weapon.headMultiplier, suit.hitPoints, suit.damageFactor));
    ctx.Label(x, y + 20.0f, line, 2.0f, kWhite);
    ctx.Label(x, y + 50.0f, "2 DRAWS THE PRIMARY, 3 THE SECONDARY, Q SWAPS", 1.25f, kGrey);
}

}  // namespace

// The panel is 48% of the window wide, capped at kPanelWidth, with a 48 px right margin; e.g. at
// 1280 px, min(614.4, 560) = 560, so the left edge is 1280 − 560 − 48 = 672.
float LoadoutPanelLeft(float width) { return width - std::min(0.48f * width, kPanelWidth) - 48.0f; }

float LoadoutPreviewCentre(float width) { return (kSkinsPanelRight + LoadoutPanelLeft(width)) * 0.5f; }

void DrawLoadoutDragHint(ui::Context& ctx)
{
    const char* hint = "HOLD RIGHT MOUSE AND DRAG TO TURN";
    const float width = float(ctx.batch.width);
    // The room is the gap between the skins list and the panel, less 16 px. When the hint is too
    // wide at 1.5 it is drawn at 1.25.
    const float room = LoadoutPanelLeft(width) - kSkinsPanelRight - 16.0f;
    const float scale = render::UiRenderer::MeasureText(hint, 1.5f) <= room ? 1.5f : 1.25f;
    ctx.LabelCentered(LoadoutPreviewCentre(width), float(ctx.batch.height) - 36.0f, hint, scale, kGrey);
}

bool DrawLoadoutScreen(ui::Context& ctx, const tune::Tuning& tuning, int32_t& armour, int32_t& primary,
                       int32_t& secondary, int32_t& power, LoadoutScreenState& state, const LockerView& locker,
                       double time, const std::vector<SheetIcon>& armourIcons,
                       const std::vector<SheetIcon>& weaponIcons, const std::vector<SheetIcon>& powerIcons)
{
    // Clamping first keeps every later tuning lookup and the grid selection in range. The weapon
    // rows start at 1 because row 0 is the empty hand.
    armour = std::clamp(armour, 0, tune::Tuning::kArmorCount - 1);
    primary = std::clamp(primary, 1, tune::Tuning::kWeaponCount - 1);
    secondary = std::clamp(secondary, 1, tune::Tuning::kWeaponCount - 1);
    power = std::clamp(power, 0, tune::Tuning::kPowerCount - 1);
    state.tab = std::clamp(state.tab, 0, kTabCount - 1);
    state.slot = std::clamp(state.slot, 0, 1);
    // This is reset every frame, and only the locker panel sets it again, when a real tile is
    // under the mouse; on the choice tabs it stays −1.
    state.previewAccessory = -1;

    const float width = float(ctx.batch.width);
    const float height = float(ctx.batch.height);
    const float pw = std::min(0.48f * width, kPanelWidth);
    // The panel keeps at least 24 px above and below and is at most 780 tall, centred; e.g. in a
    // 900 px window ph = 780 and py = 60.
    const float ph = std::min(height - 48.0f, 780.0f);
    const float px = LoadoutPanelLeft(width);
    const float py = (height - ph) / 2.0f;
    const float cx = px + 24.0f;
    const float cw = pw - 48.0f;
    ctx.Panel(px, py, pw, ph);
    DrawTitleBlock(ctx, px, py + 22.0f, pw, "LOADOUT", "what you take into the next match");

    // Two buttons with an 8 px gap fill the content width: 2 × (pw − 56) / 2 + 8 = pw − 48 = cw.
    const float slotWidth = (pw - 56.0f) / 2.0f;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const float x = cx + float(slot) * (slotWidth + 8.0f);
        const bool current = state.slot == slot;
        char caption[24];
        std::snprintf(caption, sizeof caption, "LOADOUT %d", slot + 1);
        if (ctx.Button(kFirstSlotButton + uint32_t(slot), x, py + 80.0f, slotWidth, 30.0f, caption, true,
                       current ? kChosenFill : kStandardFill, 1.5f)) {
            state.slot = slot;
        }
        // The outline is drawn after the button so that it sits on top of the fill.
        if (current) ctx.batch.StrokeRect(x, py + 80.0f, slotWidth, 30.0f, 2.0f, kGreen);
    }

    // Five tabs with four 8 px gaps also fill cw: (pw − 80) + 32 = pw − 48.
    const float tabWidth = (pw - 80.0f) * 0.2f;
    const float tabScale = TabLabelScale(tabWidth);
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        const float x = cx + float(tab) * (tabWidth + 8.0f);
        const bool current = state.tab == tab;
        if (ctx.Button(kFirstTabButton + uint32_t(tab), x, py + 122.0f, tabWidth, 36.0f, kTabLabels[tab], true,
                       current ? kGreen : kStandardFill, tabScale)) {
            state.tab = tab;
        }
        // A 3 px underline at the tab's bottom edge (122 + 36 = 158).
        if (current) ctx.batch.FillRect(x, py + 158.0f, tabWidth, 3.0f, kGreen);
    }

    const float y0 = py + 176.0f;
    if (state.tab != kLoadoutTabAccessories) {
        // A reference to the selection this tab edits, so the grid's pick writes straight into the
        // caller's variable.
        int32_t& chosen = state.tab == kLoadoutTabPrimary     ? primary
                          : state.tab == kLoadoutTabSecondary ? secondary
                          : state.tab == kLoadoutTabArmour    ? armour
                                                              : power;
        const std::vector<ChoiceEntry> entries = TabEntries(tuning, state.tab, armourIcons, weaponIcons, powerIcons);
        const tune::ArmorTuning& suit = tuning.Armor(armour);
        // The cells give up height so that the figures and the footer stay above MAIN MENU.
        const int32_t rows = std::max((int32_t(entries.size()) + kGridColumns - 1) / kGridColumns, 1);
        // This is the room from the grid top to 68 px above the panel bottom, less the footer and
        // the stats. E.g. with py = 60, ph = 780 on a weapon tab: 840 − 68 − 60 − 112 − 248 = 352.
        // For 3 rows that gives min(104, 352 / 3 − 10) = 104.
        const float room = py + ph - 68.0f - kFooterHeight - StatsHeight(state.tab, suit) - (y0 + 12.0f);
        const float cellHeight = std::min(kCellHeight, room / float(rows) - 10.0f);
        const int32_t picked =
            DrawChoiceGrid(ctx, kChoiceGridId, cx, y0, cw, entries, chosen, kGridColumns, cellHeight, time);
        // A negative return is taken as no pick. A disabled power is listed but cannot be chosen.
        if (picked >= 0 && (state.tab != kLoadoutTabPower || tuning.Power(picked).enabled)) chosen = picked;

        // The stats start below the grid, using the same terms the room calculation took off.
        const float gy = y0 + 12.0f + float(rows) * (cellHeight + 10.0f);
        // The footer shows the secondary only on its own tab; every other choice tab uses the
        // primary.
        const tune::WeaponTuning& footerWeapon = tuning.Weapon(state.tab == kLoadoutTabSecondary ? secondary : primary);
        float footerY = gy;
        if (state.tab == kLoadoutTabPower) {
            footerY = DrawPowerStats(ctx, tuning.Power(power), cx, gy, cw);
        } else if (state.tab == kLoadoutTabArmour) {
            footerY = DrawArmourStats(ctx, tuning, suit, cx, gy, cw);
        } else {
            footerY = DrawWeaponStats(ctx, tuning, footerWeapon, suit, cx, gy, cw);
        }
        DrawKillFooter(ctx, footerWeapon, suit, cx, footerY);
    } else {
        // The locker panel gets ph − 356 of height rather than the computed room.
        DrawLockerPanel(ctx, cx, y0, cw, ph - 356.0f, locker, state);
    }

    // The button is drawn last, centred and 60 px above the panel bottom; its click is this
    // function's result.
    return ctx.Button(kMainMenuButton, px + (pw - 200.0f) / 2.0f, py + ph - 60.0f, 200.0f, 40.0f, "MAIN MENU", true,
                      kStandardFill, 2.0f);
}

}  // namespace menu
