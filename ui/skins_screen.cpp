/*
 * Draws the skins list for one suit as one frame and reports what was clicked. Each skin gets a
 * row button with id 470 + i at RowY(i). Owned rows select the skin through selectedSkin and make
 * the result true. An unowned row names the skin in purchaseRequest when it has a price, and shows
 * LOCKED otherwise. After the rows, the selected skin's row is outlined with a green border whose
 * alpha follows `time`.
 */
#include "ui/skins_screen.h"

#include <cmath>
#include <cstdio>

#include "ui/menu_palette.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

constexpr uint32_t kFirstRowButton = 470;
constexpr uint32_t kLockedTag = 0xe6323278;
constexpr uint32_t kPriceTag = 0xf0823446;
constexpr uint32_t kStardustCross = 0xffffc8aa;
// The alpha byte is left at zero here and OR'd in each frame.
constexpr uint32_t kSelectedOutline = 0x005cd334;  // (52, 211, 92); the alpha pulses
constexpr float kRowX = 36.0f;
constexpr float kRowWidth = 222.0f;
constexpr float kRowHeight = 46.0f;

// Row i's top: 144 + 54i. Rows are 46 tall, so an 8-pixel gap separates them.
float RowY(size_t i) { return 144.0f + 54.0f * float(i); }

}  // namespace

bool DrawSkinsScreen(ui::Context& ctx, const SuitSkins& suit, std::string& selectedSkin, double time,
                     std::string& purchaseRequest)
{
    const size_t n = suit.skins.size();
    // The panel grows by 54 for each row.
    ctx.Panel(24.0f, 60.0f, kSkinsPanelRight - 24.0f, 92.0f + 54.0f * float(n));
    ctx.LabelCentered(149.0f, 76.0f, "SKINS", 2.5f, kWhite);
    char line[96];
    std::snprintf(line, sizeof line, "FOR THE %s SUIT", suit.suitName.c_str());
    ctx.LabelCentered(149.0f, 110.0f, line, 1.25f, kGrey);

    bool changed = false;
    for (size_t i = 0; i < n; ++i) {
        const SkinEntry& skin = suit.skins[i];
        const float ry = RowY(i);
        const uint32_t id = kFirstRowButton + uint32_t(i);
        if (skin.owned != 0) {
            const bool selected = skin.id == selectedSkin;
            // Clicking the row that is already selected changes nothing.
            if (ctx.Button(id, kRowX, ry, kRowWidth, kRowHeight, skin.displayName.c_str(), true,
                           selected ? kChosenFill : kStandardFill, 1.75f) &&
                !selected) {
                selectedSkin = skin.id;
                changed = true;
            }
            continue;
        }
        const bool forSale = skin.price > 0;
        // An unowned row is an unlabelled button, disabled when not for sale. Its name and tag are
        // drawn over it.
        if (ctx.Button(id, kRowX, ry, kRowWidth, kRowHeight, "", forSale, kStandardFill, 2.0f)) {
            purchaseRequest = skin.id;
        }
        ctx.Label(50.0f, ry + 16.0f, skin.displayName.c_str(), 1.75f, kGrey);
        if (!forSale) {
            const float tw = render::UiRenderer::MeasureText("LOCKED", 1.25f);
            // The tag's right edge stays at 252 whatever the text's width.
            ctx.batch.FillRect(240.0f - tw, ry + 13.0f, tw + 12.0f, 20.0f, kLockedTag);
            ctx.Label(246.0f - tw, ry + 18.0f, "LOCKED", 1.25f, kWhite);
            continue;
        }
        std::snprintf(line, sizeof line, "%d", skin.price);
        const float pw = render::UiRenderer::MeasureText(line, 1.5f);
        // The price tag's right edge stays at 250 (216 + 34), with the cross drawn before the
        // number.
        const float px = 216.0f - pw;
        ctx.batch.FillRect(px, ry + 11.0f, pw + 34.0f, 24.0f, kPriceTag);
        ctx.batch.FillRect(px + 11.0f, ry + 17.0f, 6.0f, 12.0f, kStardustCross);
        ctx.batch.FillRect(px + 8.0f, ry + 20.0f, 12.0f, 6.0f, kStardustCross);
        ctx.Label(px + 26.0f, ry + 17.0f, line, 1.5f, kWhite);
    }

    // The frame that changes the selection shows no outline, so the pulse starts on the new row.
    if (!changed) {
        // Alpha swings from 51 to 255 around 153, at 3 radians per second of `time`.
        const auto alpha = uint32_t(int32_t(std::sin(3.0 * time) * 102.0 + 153.0));
        for (size_t i = 0; i < n; ++i) {
            if (suit.skins[i].id != selectedSkin) continue;
            // The alpha goes into the top byte. A row is outlined for each entry whose id matches.
            ctx.batch.StrokeRect(kRowX, RowY(i), kRowWidth, kRowHeight, 2.0f, kSelectedOutline | alpha << 24);
        }
    }
    return changed;
}

}  // namespace menu
