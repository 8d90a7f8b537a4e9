/*
 * Draws the accessories tab: the account's owned items, grouped by the slot class each can be worn
 * in, as scrolling rows of square tiles. A footer describes the hovered item or what the edited
 * loadout wears. BuildLockerView turns the network item list into a LockerView that holds pointers
 * to the catalogue and icons, so both must outlive the view. DrawLockerPanel reads the view and
 * updates the scroll and the preview accessory in LoadoutScreenState. On a click it calls
 * ToggleWornItem to change state.worn, which the tiles, badges and footer then read. Items with no
 * real slot class fall into an OTHER group that can be seen but not clicked.
 */
#include "ui/locker_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/loadout_screen.h"
#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

// The tile size in DrawLockerPanel is (w − 36) × 0.1, which leaves nine 4 px gaps between ten
// tiles.
constexpr int32_t kTilesPerRow = 10;
constexpr uint32_t kWornFill = 0xff3a4a2e;   // (46, 74, 58)
constexpr uint32_t kHoverFill = 0xff5a463c;  // (60, 70, 90)
constexpr uint32_t kTileFill = 0xff40322c;   // (44, 50, 64)
constexpr uint32_t kRule = 0xff604e46;
constexpr uint32_t kEmptyBar = 0xff2c221e;
constexpr uint32_t kScrollTrack = 0xff382c28;
constexpr uint32_t kBadgeText = 0xff14100c;
constexpr uint32_t kIconTint = 0xffffffff;
constexpr uint32_t kTileId = 490;  // with the item's name, each tile's widget key
// Slot values below this are real classes, each with its own group; any value at or above it is
// treated as unwearable.
constexpr AccessorySlot kSlotClasses = 3;

struct Group {
    AccessorySlot slot = kSlotNone;  // kSlotNone: the OTHER group
    std::vector<size_t> items;       // indices into the locker's items
};

const AccessoryDef* Entry(const LockerView& locker, int32_t index)
{
    // Returns null when there is no catalogue or the index is outside it; every caller checks for
    // that.
    if (locker.catalogue == nullptr || index < 0 || size_t(index) >= locker.catalogue->size()) return nullptr;
    return &(*locker.catalogue)[size_t(index)];
}

// Kept only for a real slot class: an entry of no class cannot be worn anywhere.
AccessorySlot WearableSlot(const LockerView& locker, int32_t index)
{
    const AccessoryDef* def = Entry(locker, index);
    return def != nullptr && def->slot < kSlotClasses ? def->slot : kSlotNone;
}

bool IsWorn(const LoadoutScreenState& state, const std::string& name)
{
    // Empty names never count as worn, because empty strings mark free positions in state.worn.
    return !name.empty() && std::find(state.worn.begin(), state.worn.end(), name) != state.worn.end();
}

int32_t WornInSlot(const LoadoutScreenState& state, AccessorySlot slot)
{
    int32_t count = 0;
    for (int p = 0; p < kLoadoutPositions; ++p) {
        count += LoadoutPositionSlot(p) == slot && !state.worn[size_t(p)].empty() ? 1 : 0;
    }
    return count;
}

// 1 for the oldest worn position of the class; 0 when not worn there.
int32_t WornOrdinal(const LoadoutScreenState& state, AccessorySlot slot, const std::string& name)
{
    // Only filled positions of the class are counted, in position order; e.g. with two hat
    // positions filled, the second hat gets 2.
    int32_t ordinal = 0;
    for (int p = 0; p < kLoadoutPositions; ++p) {
        if (LoadoutPositionSlot(p) != slot || state.worn[size_t(p)].empty()) continue;
        ++ordinal;
        if (state.worn[size_t(p)] == name) return ordinal;
    }
    return 0;
}

const OwnedAccessory* FindOwned(const LockerView& locker, const std::string& name)
{
    for (const OwnedAccessory& item : locker.items) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

std::vector<Group> GroupItems(const LockerView& locker)
{
    // Each real class gets its group in class order even when it is empty, so its header always
    // shows. OTHER is added only when it has items. Each group stores indices into locker.items.
    std::vector<Group> groups(kSlotClasses);
    for (AccessorySlot slot = 0; slot < kSlotClasses; ++slot) groups[slot].slot = slot;
    Group other;
    for (size_t i = 0; i < locker.items.size(); ++i) {
        const AccessorySlot slot = WearableSlot(locker, locker.items[i].index);
        (slot < kSlotClasses ? groups[slot] : other).items.push_back(i);
    }
    if (!other.items.empty()) groups.push_back(other);
    return groups;
}

int32_t RowsOf(const Group& group)
{
    // An empty group still takes one row, the height of its NOTHING YET bar; e.g. 23 items take 3
    // rows.
    return std::max<int32_t>(1, (int32_t(group.items.size()) + kTilesPerRow - 1) / kTilesPerRow);
}

const char* HintFor(const LoadoutScreenState& state, AccessorySlot slot, const std::string& name)
{
    // The wording follows ToggleWornItem: a worn item comes off, a free position takes a new one,
    // and a full class drops its oldest.
    if (IsWorn(state, name)) return "CLICK TO TAKE IT OFF";
    const int32_t positions = CountPositionsInSlot(slot);
    if (WornInSlot(state, slot) < positions) return "CLICK TO WEAR IT";
    return positions == 1 ? "CLICK TO SWAP IT IN" : "CLICK TO SWAP IT FOR THE OLDER ONE";
}

void DrawFooter(ui::Context& ctx, float x, float y, float w, const LockerView& locker,
                const LoadoutScreenState& state, const OwnedAccessory* hovered)
{
    // The hovered item takes priority; otherwise the worn list, then the sign-in, loading and
    // empty messages are tried in that order.
    if (hovered != nullptr) {
        const AccessoryDef* def = Entry(locker, hovered->index);
        const AccessorySlot slot = WearableSlot(locker, hovered->index);
        // An item of no real class gets the unknown-item caption and no hint, since it cannot be
        // worn.
        DrawItemCaption(ctx, x, y, slot < kSlotClasses ? def : nullptr,
                        slot < kSlotClasses ? HintFor(state, slot, hovered->name) : "");
        return;
    }
    int32_t worn = 0;
    for (const std::string& name : state.worn) worn += name.empty() ? 0 : 1;
    if (worn > 0) {
        ctx.Label(x, y, "WORN IN THIS LOADOUT", 1.5f, kWhite);
        int32_t entry = 0;
        for (int p = 0; p < kLoadoutPositions; ++p) {
            const std::string& name = state.worn[size_t(p)];
            if (name.empty()) continue;
            const OwnedAccessory* owned = FindOwned(locker, name);
            const AccessoryDef* def = owned != nullptr ? Entry(locker, owned->index) : nullptr;
            char line[160];
            std::snprintf(line, sizeof line, "%s  %s", AccessorySlotLabel(LoadoutPositionSlot(p)),
                          def != nullptr ? def->displayName.c_str() : "UNKNOWN");
            // The list uses two columns: even entries on the left, odd entries at half width, with
            // one 20 px line per pair.
            ctx.Label(x + (entry % 2 == 1 ? w / 2.0f : 0.0f), y + 24.0f + float(entry / 2) * 20.0f, line, 1.25f, kGrey);
            ++entry;
        }
    } else if (locker.signedIn == 0) {
        ctx.Label(x, y, "SIGN IN TO KEEP AN INVENTORY", 1.5f, kWhite);
        const char* why = "ACCESSORIES BELONG TO AN ACCOUNT, AND GO WHERE IT GOES";
        ctx.Label(x, y + 24.0f, why, FitScale(why, 1.25f, w, 1.0f), kGrey);
    } else if (locker.loaded == 0) {
        ctx.Label(x, y, "FETCHING YOUR INVENTORY...", 1.5f, kGrey);
    } else if (locker.items.empty()) {
        ctx.Label(x, y, "NOTHING HERE YET", 1.5f, kWhite);
    } else {
        ctx.Label(x, y, "NOTHING WORN", 1.5f, kWhite);
        ctx.Label(x, y + 24.0f, "CLICK AN ITEM TO WEAR IT", 1.25f, kGrey);
    }
}

}  // namespace

LockerView BuildLockerView(const std::vector<net::LockerItem>& items, int32_t capacity, bool signedIn, bool loaded,
                           const AccessoryCatalogue& catalogue, const std::vector<SheetIcon>* icons)
{
    LockerView view;
    view.items.reserve(items.size());
    // Each item's definition is resolved to a catalogue index once, here, rather than on every
    // frame.
    for (const net::LockerItem& item : items) view.items.push_back({item.id, FindAccessory(catalogue, item.def)});
    view.capacity = capacity;
    view.signedIn = signedIn ? 1 : 0;
    view.loaded = loaded ? 1 : 0;
    view.catalogue = &catalogue;
    view.icons = icons;
    return view;
}

// The positions of slotClass act as an ordered queue. Wearing fills the first empty position, and
// taking off shifts the later ones down and empties the last. Wearing into a full queue drops the
// first and appends at the end, e.g. [A, B] plus C gives [B, C], and clicking B then gives [C,
// empty].
void ToggleWornItem(std::array<std::string, kLoadoutPositions>& positions, AccessorySlot slotClass,
                    const std::string& name, const std::string& empty)
{
    std::vector<std::string*> queue;
    for (int p = 0; p < kLoadoutPositions; ++p) {
        if (LoadoutPositionSlot(p) == slotClass) queue.push_back(&positions[size_t(p)]);
    }
    const size_t n = queue.size();
    // Nothing happens for a class with no positions, or when the name is the empty marker itself.
    if (n == 0 || name == empty) return;
    for (size_t k = 0; k < n; ++k) {
        if (*queue[k] != name) continue;
        for (size_t j = k; j + 1 < n; ++j) *queue[j] = *queue[j + 1];
        *queue[n - 1] = empty;
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        if (*queue[k] == empty) {
            *queue[k] = name;
            return;
        }
    }
    for (size_t j = 0; j + 1 < n; ++j) *queue[j] = *queue[j + 1];
    *queue[n - 1] = name;
}

void DrawItemCaption(ui::Context& ctx, float x, float& y, const AccessoryDef* item, const char* hint)
{
    ctx.Label(x, y, item != nullptr ? item->displayName.c_str() : "UNKNOWN ITEM", 2.0f, kWhite);
    // y is advanced 26 + 24 = 50 in total, so the caller can keep drawing beneath the caption.
    y += 26.0f;
    char line[160];
    if (item != nullptr) {
        std::snprintf(line, sizeof line, "%s ACCESSORY  -  %s", AccessorySlotLabel(item->slot),
                      hint != nullptr ? hint : "");
    } else {
        std::snprintf(line, sizeof line, "%s ACCESSORY  -  %s", "AN", "NOT IN THIS VERSION OF THE GAME");
    }
    ctx.Label(x, y, line, 1.25f, kGrey);
    y += 24.0f;
}

void DrawWrappedName(ui::Context& ctx, const std::string& name, float x, float y, float w, float h, uint32_t colour)
{
    std::vector<std::string> words;
    size_t start = 0;
    // Splits on spaces and drops the empty words that runs of spaces leave; each word gets its own
    // centred line.
    while (start <= name.size()) {
        const size_t end = std::min(name.find(' ', start), name.size());
        if (end > start) words.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (words.empty()) return;
    size_t widest = 0;
    for (const std::string& word : words) widest = std::max(widest, word.size());
    float scale = 1.0f;
    while (float(widest) * 8.0f * scale > w - 4.0f && scale > 0.5f) scale -= 0.25f;
    const float lineHeight = 10.0f * scale + 2.0f;
    // Lines are 10 px per unit of scale plus 2 px, and the block of lines is centred vertically in
    // the box.
    const float firstY = y + (h - float(words.size()) * lineHeight) / 2.0f;
    for (size_t i = 0; i < words.size(); ++i) {
        ctx.LabelCentered(x + w / 2.0f, firstY + float(i) * lineHeight, words[i].c_str(), scale, colour);
    }
}

void DrawLockerPanel(ui::Context& ctx, float x, float y, float w, float h, const LockerView& locker,
                     LoadoutScreenState& state)
{
    // E.g. w = 464 gives tiles of 42.8 px at a pitch of 46.8.
    const float ts = std::max(0.0f, (w - 36.0f) * 0.1f);
    const float pitch = ts + 4.0f;
    char line[96];
    std::snprintf(line, sizeof line, "%d / %d SLOTS", int32_t(locker.items.size()), std::max(locker.capacity, 1));
    ctx.Label(x + w - render::UiRenderer::MeasureText(line, 1.25f), y, line, 1.25f, kGrey);

    const std::vector<Group> groups = GroupItems(locker);
    const float top = y + 22.0f;
    // The list area keeps at least 60 px even when h is small.
    const float ah = std::max(60.0f, h - 22.0f);
    float content = 0.0f;
    // Each group takes its rows plus 42 px: 30 above its tiles for the header and rule, and 12
    // below.
    for (const Group& group : groups) content += float(RowsOf(group)) * pitch + 42.0f;
    const float maxScroll = std::max(0.0f, content - ah);
    if (maxScroll > 0.0f) ctx.Label(x, y, "WHEEL TO SCROLL", 1.25f, kGrey);
    // Scrolling moves one tile pitch per wheel unit and only while the mouse is over the list; a
    // positive wheel value lowers the offset.
    if (ctx.MouseIn(x, top, w, ah)) state.scroll -= pitch * ctx.input.wheel;
    // A non-finite offset resets to 0. The clamp also pulls the offset back when the content
    // shrinks.
    state.scroll = std::clamp(std::isfinite(state.scroll) ? state.scroll : 0.0f, 0.0f, maxScroll);

    // Only what lies wholly inside the list area is drawn (and can be pointed at).
    const auto inside = [&](float ey, float eh) { return ey >= top && ey + eh <= top + ah; };
    const OwnedAccessory* hovered = nullptr;
    float cy = top - state.scroll;
    for (const Group& group : groups) {
        const bool real = group.slot < kSlotClasses;
        if (real) {
            std::snprintf(line, sizeof line, "%s  (%d)", AccessorySlotLabel(group.slot), int32_t(group.items.size()));
        } else {
            std::snprintf(line, sizeof line, "OTHER  (%d)", int32_t(group.items.size()));
        }
        if (inside(cy + 6.0f, 14.0f)) ctx.Label(x, cy + 6.0f, line, 1.75f, kWhite);
        if (real && inside(cy + 9.0f, 10.0f)) {
            const int32_t worn = WornInSlot(state, group.slot);
            std::snprintf(line, sizeof line, "WEARING %d OF %d", worn, CountPositionsInSlot(group.slot));
            ctx.Label(x + w - render::UiRenderer::MeasureText(line, 1.25f), cy + 9.0f, line, 1.25f,
                      worn > 0 ? kGreen : kGrey);
        }
        if (inside(cy + 26.0f, 1.0f)) ctx.batch.FillRect(x, cy + 26.0f, w, 1.0f, kRule);
        if (group.items.empty() && inside(cy + 30.0f, ts)) {
            ctx.batch.FillRect(x, cy + 30.0f, w, ts, kEmptyBar);
            ctx.LabelCentered(x + w / 2.0f, cy + 30.0f + (ts - 10.0f) / 2.0f, "NOTHING YET", 1.25f, kGrey);
        }

        for (size_t j = 0; j < group.items.size(); ++j) {
            const OwnedAccessory& item = locker.items[group.items[j]];
            const float tx = x + float(j % kTilesPerRow) * pitch;
            const float ty = cy + 30.0f + float(j / kTilesPerRow) * pitch;
            if (!inside(ty, ts)) continue;
            const bool worn = IsWorn(state, item.name);
            const bool over = ctx.MouseIn(tx, ty, ts, ts);
            // A worn fill takes priority over the hover fill.
            ctx.batch.FillRect(tx, ty, ts, ts, worn ? kWornFill : over ? kHoverFill : kTileFill);
            if (worn) ctx.batch.StrokeRect(tx, ty, ts, ts, 2.0f, kGreen);

            const SheetIcon* icon = nullptr;
            // The icon is used only when its index is inside the icon list and IsDrawable accepts
            // it; otherwise the tile shows the wrapped name.
            if (locker.icons != nullptr && item.index >= 0 && size_t(item.index) < locker.icons->size() &&
                IsDrawable((*locker.icons)[size_t(item.index)])) {
                icon = &(*locker.icons)[size_t(item.index)];
            }
            if (icon != nullptr) {
                ui::DrawSheetIcon(ctx, icon, tx + 3.0f, ty + 3.0f, ts - 6.0f, ts - 6.0f, kIconTint);
            } else {
                // OTHER items skip the catalogue lookup and show UNKNOWN.
                const AccessoryDef* def = real ? Entry(locker, item.index) : nullptr;
                DrawWrappedName(ctx, def != nullptr ? def->displayName : "UNKNOWN", tx, ty, ts, ts,
                                worn ? kWhite : kGrey);
            }
            // The badge shows the wear order only where the class has more than one position,
            // which is when the hint mentions the older one.
            if (real && worn && CountPositionsInSlot(group.slot) > 1) {
                std::snprintf(line, sizeof line, "%d", WornOrdinal(state, group.slot, item.name));
                ctx.batch.FillRect(tx + ts - 14.0f, ty + 2.0f, 12.0f, 13.0f, kGreen);
                ctx.Label(tx + ts - 12.0f, ty + 4.0f, line, 1.0f, kBadgeText);
            }

            // The widget key comes from the item's name rather than the tile's place, so a press
            // stays with its item while the list scrolls.
            const uint32_t key = ui::WidgetKey(kTileId, item.name.c_str());
            // OTHER tiles can be hovered but never pressed.
            const bool pressed = real && ctx.PressReaches(key, tx, ty, ts, ts);
            if (over) {
                hovered = &item;
                if (real) state.previewAccessory = item.index;
            }
            if (!pressed) continue;
            ctx.NoteClick();
            // Clicking a second copy of something worn takes the worn one off.
            std::string name = item.name;
            // If an unworn copy shares its definition with a worn item, the worn item's name is
            // toggled instead, which takes it off rather than adding a second copy.
            if (!worn) {
                for (const OwnedAccessory& other : locker.items) {
                    if (other.index == item.index && IsWorn(state, other.name)) {
                        name = other.name;
                        break;
                    }
                }
            }
            // "" is passed as the empty marker, the same one IsWorn and WornInSlot treat as a free
            // position.
            ToggleWornItem(state.worn, group.slot, name, "");
        }
        cy += float(RowsOf(group)) * pitch + 42.0f;
    }

    if (maxScroll > 0.0f) {
        ctx.batch.FillRect(x + w + 6.0f, top, 3.0f, ah, kScrollTrack);
        // The thumb length is the visible fraction of the track, ah² / content, e.g. 300² / 600 =
        // 150. Its position maps scroll 0..maxScroll onto the track.
        const float thumb = ah * ah / content;
        ctx.batch.FillRect(x + w + 6.0f, top + (state.scroll / maxScroll) * (ah - thumb), 3.0f, thumb, kGrey);
    }

    // The footer starts 10 px below the list area, since top is y + 22.
    DrawFooter(ctx, x, y + ah + 32.0f, w, locker, state, hovered);
}

}  // namespace menu
