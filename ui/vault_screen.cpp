#include "ui/vault_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/ui_renderer.h"
#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/title_block.h"
#include "ui/ui_context.h"
#include "ui/vault_settings.h"

namespace menu {

namespace {

constexpr uint32_t kGold = 0xff5ad6ff;
// The bands carry text over the vault's scene, which may be bright or dark under them: opaque, so
// that one colour of text reads over both.
constexpr uint32_t kHeaderBand = 0xff100c0a;
constexpr uint32_t kFooterBand = 0xff100c0a;
constexpr uint32_t kOfferCard = 0xff2e221e;

constexpr uint32_t kFirstOfferId = 420;
constexpr uint32_t kMainMenuId = 430;
// Ids 420..429 belong to the cards; a tenth card would take MAIN MENU's.
constexpr size_t kMostOffers = kMainMenuId - kFirstOfferId;
constexpr uint32_t kDestroyAllId = 450;
constexpr uint32_t kDeleteId = 451;
constexpr uint32_t kMoveId = 452;
constexpr uint32_t kCancelId = 460;
constexpr uint32_t kConfirmId = 461;
constexpr float kStatusScale = 1.5f;
constexpr float kStatusSmallest = 1.25f;  // the smallest text of the panel
constexpr float kStatusLeading = 6.0f;
// The status lines the panel keeps room for under the offers.
constexpr size_t kStatusLinesKept = 3;
// The written card and the step to the next; shorter cards keep these proportions.
constexpr float kCardHeight = 84.0f;
constexpr float kCardPitch = 94.0f;
// Cards grow no shorter than this share of their height; past it the last ones are left out.
constexpr float kSmallestCardShare = 0.5f;
constexpr float kMainMenuClearance = 8.0f;  // between the last text above MAIN MENU and the button
// From the picked items' bar to the inventory line when they stand close together: the count (or
// the one item's name) on the line between.
constexpr float kCompactPickedTop = 38.0f;
constexpr float kCompactPickedHeight = kCompactPickedTop + 10.0f;

// From the status line's top to what follows it with the two close together: `lines` lines at
// `scale` between 8 pixels above and 10 below.
constexpr float CompactStatusHeight(size_t lines, float scale)
{
    if (lines == 0) return 8.0f;
    return 8.0f + 8.0f * scale + float(lines - 1) * (8.0f * scale + kStatusLeading) + 10.0f;
}

// Under the offers the panel keeps room for the status line's lines at its smallest scale and the
// picked items close together.
constexpr float kKeptUnderOffers = CompactStatusHeight(kStatusLinesKept, kStatusSmallest) + kCompactPickedHeight;

const char* const kDefaultRarityNames[4] = {"COMMON", "RARE", "LEGENDARY", "OMEGA"};

float Measure(const std::string& text, float scale) { return render::UiRenderer::MeasureText(text.c_str(), scale); }

void LabelRight(ui::Context& ctx, float right, float y, const std::string& text, float scale, uint32_t colour)
{
    ctx.Label(right - Measure(text, scale), y, text.c_str(), scale, colour);
}

std::string Format(const char* format, int32_t value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* RarityName(const VaultScreenView& view, int32_t rarity)
{
    const char* const* names = view.rarityNames != nullptr ? view.rarityNames : kDefaultRarityNames;
    const char* name = names[vault::ClampRarity(rarity)];
    return name != nullptr ? name : "";
}

// The largest of 2.25, 2.0, 1.75, 1.5 at which the label fits, else 1.25.
float OfferLabelScale(const std::string& label, float room)
{
    for (float scale = 2.25f; scale >= 1.5f; scale -= 0.25f) {
        if (Measure(label, scale) <= room) return scale;
    }
    return 1.25f;
}

// The share of their written size at which `offers` cards fit `room`: 1 where they do as written,
// else smaller, down to kSmallestCardShare.
float OfferCardShare(size_t offers, float room)
{
    if (offers == 0 || float(offers) * kCardPitch <= room) return 1.0f;
    // A whole number of pixels from one card to the next.
    return std::max(kSmallestCardShare, std::floor(room / float(offers)) / kCardPitch);
}

struct StatusLines {
    std::vector<std::string> lines;
    float scale = kStatusScale;

    float Pitch() const { return 8.0f * scale + kStatusLeading; }
    // Up to what follows it: as written, or closer where the panel is short.
    float RoomyHeight() const { return lines.empty() ? 8.0f : 40.0f + float(lines.size() - 1) * Pitch(); }
    float CompactHeight() const { return CompactStatusHeight(lines.size(), scale); }
};

// Any sentence may be the status line (an account server's too): whole on one line at the largest
// scale that fits the column, else broken into lines at the smallest, as many as `room` holds
// close to what follows (at least one), the last cut short with ".." when the sentence goes on.
StatusLines FitStatus(std::string text, float column, float room)
{
    StatusLines status;
    if (text.empty()) return status;
    // A sentence from elsewhere may hold line breaks or tabs: the panel breaks its lines itself.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    status.scale = FitScale(text.c_str(), kStatusScale, column, kStatusSmallest);
    if (Measure(text, status.scale) <= column) {
        status.lines = {text};
        return status;
    }
    status.lines = WrapText(text, status.scale, column);
    size_t kept = status.lines.size();
    while (kept > 1 && CompactStatusHeight(kept, status.scale) > room) --kept;
    if (status.lines.size() > kept) {
        std::string last = status.lines[kept - 1];
        for (size_t i = kept; i < status.lines.size(); ++i) last += ' ' + status.lines[i];
        status.lines.resize(kept);
        status.lines.back() = ShortenToFit(last, status.scale, column);
    }
    return status;
}

// The height from the picked items' bar to the end of the inventory line with `names` of the
// names listed (roomy), or with the count and the inventory line close together.
float PickedHeight(int32_t picked, int32_t names, bool roomy)
{
    if (picked <= 0) return 0.0f;
    if (!roomy || names <= 0) return kCompactPickedHeight;
    if (picked == 1) return 80.0f;
    return 40.0f + 20.0f * float(names) + (picked > names ? 20.0f : 0.0f) + 6.0f + 10.0f;
}

}  // namespace

VaultLayout VaultPanelLayout(float width, float height)
{
    VaultLayout layout;
    layout.panelWidth = std::min(width * 0.34f, 460.0f);
    layout.panelHeight = std::min(height - 48.0f, 820.0f);
    layout.panelX = width - layout.panelWidth - 24.0f;
    layout.panelY = (height - layout.panelHeight) / 2.0f;
    layout.viewportX = 24.0f;
    layout.viewportY = layout.panelY;
    layout.viewportWidth = std::max(width - layout.panelWidth - 72.0f, 64.0f);
    layout.viewportHeight = layout.panelHeight;
    return layout;
}

uint32_t RarityColour(const vault::VaultSettings& settings, int32_t rarity)
{
    const glm::vec3& c = vault::RarityColourOf(settings, rarity);
    const auto channel = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return 0xff000000u | channel(c.b) << 16 | channel(c.g) << 8 | channel(c.r);
}

uint32_t DrawVaultScreen(ui::Context& ctx, const vault::VaultSettings& settings, const VaultScreenView& view,
                         std::string& chosenOffer)
{
    uint32_t action = kVaultNothing;
    const float W = float(ctx.batch.width);
    const float H = float(ctx.batch.height);
    const VaultLayout L = VaultPanelLayout(W, H);
    const float VX = L.viewportX, VY = L.viewportY, VW = L.viewportWidth, VH = L.viewportHeight;
    const float PX = L.panelX, PY = L.panelY, PW = L.panelWidth, PH = L.panelHeight;
    const bool open = view.confirmation != kConfirmNone;
    const bool vaultFull = view.vaultCount >= view.vaultCapacity;
    const bool calm = !open && !view.busy;  // buttons that change the vault may be used

    // The scene's frame.
    ctx.batch.StrokeRect(VX - 2.0f, VY - 2.0f, VW + 4.0f, VH + 4.0f, 2.0f, kGreen);
    ctx.batch.FillRect(VX, VY, VW, 44.0f, kHeaderBand);
    ctx.Label(VX + 16.0f, VY + 10.0f, "VAULT", 2.5f, kWhite);
    char count[48];
    std::snprintf(count, sizeof count, "%d / %d", view.vaultCount, view.vaultCapacity);
    const float countWidth = Measure(count, 2.0f);
    ctx.Label(VX + VW - 16.0f - countWidth, VY + 13.0f, count, 2.0f, vaultFull ? kRed : kGrey);
    if (ctx.Button(kDestroyAllId, VX + VW - 182.0f - countWidth, VY + 7.0f, 150.0f, 30.0f, "DESTROY ALL",
                   view.vaultCount > 0 && calm, kRed, 1.5f)) {
        action = kVaultDestroyAll;
    }

    ctx.batch.FillRect(VX, VY + VH - 36.0f, VW, 36.0f, kFooterBand);
    const int32_t picked = int32_t(view.picked.size());
    if (picked > 0) {
        const std::string del = Format("DELETE (%d)", picked);
        if (ctx.Button(kDeleteId, VX + VW - 148.0f, VY + VH - 32.0f, 140.0f, 28.0f, del.c_str(), calm, kRed, 1.25f)) {
            action = kVaultDelete;
        }
        if (ctx.Button(kMoveId, VX + VW - 266.0f, VY + VH - 32.0f, 110.0f, 28.0f, "MOVE", calm, kGreen, 1.25f)) {
            action = kVaultMove;
        }
        const char* hint = "ENTER MOVES THEM TO YOUR INVENTORY  -  SHIFT+CLICK ADDS MORE";
        if (VX + 16.0f + Measure(hint, 1.5f) < VX + VW - 274.0f) ctx.Label(VX + 16.0f, VY + VH - 26.0f, hint, 1.5f, kGrey);
    } else {
        const char* hint = "CLICK TO SELECT  -  SHIFT+CLICK FOR SEVERAL  -  HOLD AND DRAG TO THROW";
        const float width = Measure(hint, 1.5f);
        const float x = VX + (VW - width) / 2.0f;
        if (x + width < VX + VW - 8.0f) ctx.Label(x, VY + VH - 26.0f, hint, 1.5f, kGrey);
    }

    // The panel.
    ctx.Panel(PX, PY, PW, PH);
    DrawTitleBlock(ctx, PX, PY + 22.0f, PW, "SHOP", view.demo ? "demo -- nothing here is real" : "spend what you have earned");
    ctx.Label(PX + 24.0f, PY + 94.0f, "COINS", 1.5f, kGrey);
    LabelRight(ctx, PX + PW - 24.0f, PY + 88.0f, Format("%d", view.coins), 3.0f, kGold);
    const float column = PW - 48.0f;
    float y = PY + 132.0f;

    if (!view.signedIn && !view.demo) {
        ctx.Label(PX + 24.0f, y, "SIGN IN TO USE THE SHOP", 1.5f, kWhite);
        y = PY + 162.0f;
    } else if (!view.shopReady) {
        ctx.Label(PX + 24.0f, y, "OPENING THE SHOP...", 1.5f, kGrey);
        y = PY + 162.0f;
    }

    // Odds.
    ctx.Label(PX + 24.0f, y, "ODDS", 1.5f, kGrey);
    int64_t total = 0;
    for (int32_t n : view.rarityCounts) total += n;
    for (int32_t r = 0; r < 4; ++r) {
        const float cellX = PX + 24.0f + float(r % 2) * column / 2.0f;
        const float row = float(r / 2);
        const uint32_t colour = RarityColour(settings, r);
        ctx.batch.FillRect(cellX, y + 25.0f + 22.0f * row, 12.0f, 12.0f, colour);
        ctx.Label(cellX + 20.0f, y + 22.0f + 22.0f * row, RarityName(view, r), 1.5f, colour);
        const std::string odds =
            total < 1 ? std::string("--")
                      : Format("%d%%", int32_t(std::lround(double(view.rarityCounts[r]) * 100.0 / double(total))));
        LabelRight(ctx, cellX + column / 2.0f - 16.0f, y + 22.0f + 22.0f * row, odds, 1.5f, kGrey);
    }
    y += 80.0f;

    // Offers, in the room above what the panel keeps for the status line and the picked items.
    const bool mayShop = (view.signedIn && view.shopReady) || view.demo;
    const uint32_t omega = RarityColour(settings, 3) & 0x00ffffffu;
    const float mainMenuTop = PY + PH - 60.0f;
    const float bottom = mainMenuTop - kMainMenuClearance;
    const size_t offers = std::min(view.offers.size(), kMostOffers);
    const float share = OfferCardShare(offers, bottom - kKeptUnderOffers - y);
    const float cardHeight = kCardHeight * share;
    for (size_t i = 0; i < offers; ++i) {
        if (y + kCardPitch * share > bottom - kKeptUnderOffers) break;
        const VaultOffer& offer = view.offers[i];
        const double pulse = 140.0 + 50.0 * std::sin(double(i) + view.time * 2.2);
        const uint32_t alpha = uint32_t(std::clamp(pulse, 0.0, 255.0));
        ctx.batch.FillRect(PX + 24.0f, y, column, cardHeight, kOfferCard);
        ctx.batch.StrokeRect(PX + 24.0f, y, column, cardHeight, 2.0f, omega | alpha << 24);
        // A shorter card keeps its label clear of the line under it.
        const float labelScale = std::min(OfferLabelScale(offer.label, PW - 220.0f),
                                          std::max(1.25f, std::floor((34.0f * share - 6.0f) / 2.0f) / 4.0f));
        ctx.Label(PX + 38.0f, y + 16.0f * share, offer.label.c_str(), labelScale, kWhite);

        const bool afford = view.coins >= offer.price;
        const std::string buy = view.busy ? std::string("...") : Format("BUY %d", offer.price);
        if (ctx.Button(kFirstOfferId + uint32_t(i), PX + PW - 168.0f, y + 19.0f * share, 132.0f, 46.0f * share,
                       buy.c_str(), mayShop && !vaultFull && afford && calm, kGreen, share < 0.75f ? 1.5f : 1.75f)) {
            action = kVaultBuy;
            chosenOffer = offer.id;
        }
        const float lineY = y + 50.0f * share;
        if (mayShop && vaultFull) {
            ctx.Label(PX + 38.0f, lineY, "YOUR VAULT IS FULL", 1.25f, kRed);
        } else if (mayShop && !afford) {
            ctx.Label(PX + 38.0f, lineY, "NOT ENOUGH COINS", 1.25f, kRed);
        } else {
            // What the card sells, whether or not the player can buy it now.
            char line[160];
            std::snprintf(line, sizeof line, "A RANDOM %s ACCESSORY", offer.slotWord.c_str());
            ctx.Label(PX + 38.0f, lineY, line, FitScale(line, 1.25f, PW - 220.0f, 1.0f), kGrey);
        }
        y += kCardPitch * share;
    }

    // The status line and the picked items, roomy where the panel has the room, else closer
    // together and with fewer names; the status line is cut short only where more of it would not
    // fit (the panel keeps room for three of its lines whatever the offers).
    const StatusLines status = FitStatus(view.status.text, column, bottom - y - PickedHeight(picked, 0, false));
    const bool roomyStatus = status.RoomyHeight() + PickedHeight(picked, std::min(picked, 3), true) <= bottom - y;
    if (!status.lines.empty()) {
        const uint32_t colour = view.status.error         ? kRed
                                : view.status.rarity >= 0 ? RarityColour(settings, view.status.rarity)
                                                          : kWhite;
        for (size_t i = 0; i < status.lines.size(); ++i) {
            ctx.Label(PX + 24.0f, y + 8.0f + float(i) * status.Pitch(), status.lines[i].c_str(), status.scale, colour);
        }
    }
    y += roomyStatus ? status.RoomyHeight() : status.CompactHeight();

    if (picked > 0) {
        // As many names as fit, roomy where all three do.
        int32_t names = picked == 1 ? 1 : std::min(picked, 3);
        while (names > 0 && PickedHeight(picked, names, true) > bottom - y) --names;
        const bool roomy = names > 0;
        int32_t highest = 0;
        for (const VaultPick& pick : view.picked) highest = std::max(highest, vault::ClampRarity(pick.rarity));
        ctx.batch.FillRect(PX + 24.0f, y, column, 2.0f, RarityColour(settings, highest));
        if (picked == 1) {
            const VaultPick& pick = view.picked[0];
            const uint32_t colour = RarityColour(settings, pick.rarity);
            const std::string rarity = RarityName(view, pick.rarity);
            if (roomy) {
                const FittedLine name = FitLine(pick.name, 2.5f, column, 1.5f);
                ctx.Label(PX + 24.0f, y + 12.0f, name.text.c_str(), name.scale, colour);
                ctx.Label(PX + 24.0f, y + 44.0f, rarity.c_str(), 1.5f, colour);
                y += 70.0f;
            } else {
                // The name and its rarity on one line.
                const FittedLine name = FitLine(pick.name, 2.0f, column - Measure(rarity, 1.5f) - 16.0f, 1.25f);
                ctx.Label(PX + 24.0f, y + 12.0f + 4.0f * (2.0f - name.scale), name.text.c_str(), name.scale, colour);
                LabelRight(ctx, PX + PW - 24.0f, y + 14.0f, rarity, 1.5f, colour);
                y += kCompactPickedTop;
            }
        } else {
            ctx.Label(PX + 24.0f, y + 12.0f, Format("%d ITEMS PICKED", picked).c_str(), 2.0f, kWhite);
            if (roomy) {
                y += 40.0f;
                for (int32_t i = 0; i < names; ++i) {
                    const VaultPick& pick = view.picked[size_t(i)];
                    const FittedLine name = FitLine(pick.name, 1.5f, column, 1.25f);
                    ctx.Label(PX + 24.0f, y, name.text.c_str(), name.scale, RarityColour(settings, pick.rarity));
                    y += 20.0f;
                }
                if (picked > names) {
                    ctx.Label(PX + 24.0f, y, Format("AND %d MORE", picked - names).c_str(), 1.25f, kGrey);
                    y += 20.0f;
                }
                y += 6.0f;
            } else {
                y += kCompactPickedTop;
            }
        }
        if (view.inventoryCount >= view.inventoryCapacity) {
            ctx.Label(PX + 24.0f, y, "YOUR INVENTORY IS FULL", 1.25f, kRed);
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "INVENTORY  %d / %d", view.inventoryCount, view.inventoryCapacity);
            ctx.Label(PX + 24.0f, y, line, 1.25f, kGrey);
        }
    }

    if (ctx.Button(kMainMenuId, PX + (PW - 200.0f) / 2.0f, PY + PH - 60.0f, 200.0f, 40.0f, "MAIN MENU", !open,
                   kStandardFill, 2.0f)) {
        action = kVaultMainMenu;
    }

    if (open) {
        ctx.DimScreen();
        const float dx = (W - 680.0f) / 2.0f;
        const float dy = (H - 210.0f) / 2.0f;
        ctx.Panel(dx, dy, 680.0f, 210.0f);
        ctx.batch.StrokeRect(dx - 2.0f, dy - 2.0f, 684.0f, 214.0f, 2.0f, kRed);
        const bool all = view.confirmation == kConfirmDestroyAll;
        const int32_t n = all ? view.vaultCount : picked;
        const char* plural = n == 1 ? "" : "S";
        char title[64];
        char warning[96];
        if (all) {
            std::snprintf(title, sizeof title, "DESTROY EVERYTHING?");
            std::snprintf(warning, sizeof warning, "ALL %d ITEM%s IN YOUR VAULT WILL BE GONE FOR GOOD", n, plural);
        } else {
            std::snprintf(title, sizeof title, "DELETE %d ITEM%s?", n, plural);
            std::snprintf(warning, sizeof warning, "%s WILL BE GONE FOR GOOD", n == 1 ? "IT" : "THEY");
        }
        ctx.LabelCentered(dx + 340.0f, dy + 28.0f, title, 3.0f, kRed);
        ctx.LabelCentered(dx + 340.0f, dy + 80.0f, warning, 1.5f, kWhite);
        ctx.LabelCentered(dx + 340.0f, dy + 104.0f, "THIS CANNOT BE UNDONE", 1.25f, kGrey);
        if (ctx.Button(kCancelId, dx + 128.0f, dy + 146.0f, 200.0f, 44.0f, "CANCEL", true, kStandardFill, 2.0f)) {
            action = kVaultCancel;
        }
        if (ctx.Button(kConfirmId, dx + 352.0f, dy + 146.0f, 200.0f, 44.0f, all ? "DESTROY" : "DELETE", true, kRed,
                       2.0f)) {
            action = kVaultConfirm;
        }
    }
    return action;
}

}  // namespace menu
