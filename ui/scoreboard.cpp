/*
 * Builds the scoreboard's rows from the room's members and draws them as a dimmed window with one
 * or two tables. BuildScoreRows splits members into the local side and the rest and returns the
 * team to draw with. DrawScoreboard then sorts both lists in place, sizes the panel from the
 * window height and the longer list, and calls DrawScoreTable once per table. Rows hold name
 * pointers into the lobby message, so they must be built and drawn while that message stays
 * unchanged.
 */
#include "ui/scoreboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/map_geometry.h"
#include "game/team.h"
#include "net/lobby_messages.h"
#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/ui_context.h"

namespace hud {
namespace {

constexpr uint32_t kWindowDim = 0x820c0806;
constexpr uint32_t kRowFill = 0x0cffffff;
constexpr uint32_t kOtherName = 0xffded0c8;
constexpr uint32_t kPortraitBacking = 0x5a000000;
constexpr uint32_t kUntinted = 0xffffffff;

}  // namespace

void SortScoreRows(std::span<ScoreRow> rows)
{
    // Insertion sort: stable, and a room's few rows need no scratch memory.
    const auto before = [](const ScoreRow& a, const ScoreRow& b) {
        // Strict ordering, so tied rows never pass each other: (3 kills, 2 deaths) goes behind (3
        // kills, 1 death), and two rows with equal kills and deaths keep their order.
        return a.kills != b.kills ? a.kills > b.kills : a.deaths < b.deaths;
    };
    for (size_t i = 1; i < rows.size(); ++i) {
        const ScoreRow row = rows[i];
        size_t j = i;
        // Shifts earlier rows right until one is not strictly after `row`; a tie stops the shift,
        // which is what keeps the sort stable.
        for (; j > 0 && before(row, rows[j - 1]); --j) rows[j] = rows[j - 1];
        rows[j] = row;
    }
}

void DrawScoreTable(ui::Context& ctx, const ScoreboardLayout& layout, float s, float x, float y, float width,
                    const char* heading, uint8_t team, std::span<const ScoreRow> rows, float rowFit)
{
    render::UiRenderer& batch = ctx.batch;
    const uint32_t c = TeamColour(team);
    // The own row wears its side's colour; without a side, grey would hardly show, so green.
    const uint32_t ownMark = team == kTeamNone ? kGood : c;
    const float headingScale = WholeTextScale(s * layout.headingScale);
    ctx.Label(x, y, heading, headingScale, c);
    // The underline is 2·s thick and sits at the bottom of the header band, just above the first
    // row's gap.
    batch.FillRect(x, y + layout.headerHeight * s - 2.0f * s, width, 2.0f * s, WithAlpha(c, 150));
    const float killsX = x + width * layout.killsColumn;
    const float deathsX = x + width * layout.deathsColumn;
    ctx.Label(killsX, y + 2.0f * s, "K", headingScale, kMutedText);
    ctx.Label(deathsX, y + 2.0f * s, "D", headingScale, kMutedText);

    // Clamping stops a caller from drawing rows larger than the layout or with negative height.
    const float fit = std::clamp(rowFit, 0.0f, 1.0f);
    const float rowHeight = layout.rowHeight * s * fit;
    const float portraitColumn = width * layout.portraitColumn;
    // Whole-number text that fits its row: a smaller row takes a smaller font, never a blurred one.
    const float rowLines = std::max(1.0f, std::floor(rowHeight / 8.0f));
    const float nameScale = std::min(WholeTextScale(s * layout.nameScale), rowLines);
    const float numberScale = std::min(WholeTextScale(s * layout.numberScale), rowLines);
    // The first row starts below the header plus one gap, and the gap shrinks with the rows.
    float ry = y + (layout.rowGap * fit + layout.headerHeight) * s;
    for (const ScoreRow& row : rows) {
        if (row.isLocal != 0) {
            batch.FillRect(x, ry, width, rowHeight, WithAlpha(ownMark, 0x38));
            batch.FillRect(x, ry, 3.0f * s, rowHeight, ownMark);
        } else {
            batch.FillRect(x, ry, width, rowHeight, kRowFill);
        }
        float nameX = x + 12.0f * s;
        // With a portrait, the name starts after the portrait column; without one, it sits 12·s in
        // from the table's edge.
        if (IsDrawable(row.portrait)) {
            const float p = s * layout.portraitSize * fit;
            const float px = x + (portraitColumn - p) / 2.0f;
            const float py = ry + (rowHeight - p) / 2.0f;
            batch.FillRect(px, py, p, p, kPortraitBacking);
            ui::DrawSheetIcon(ctx, &row.portrait, px, py, p, p, kUntinted);
            nameX = x + portraitColumn;
        }
        const float textY = ry + (rowHeight - nameScale * 8.0f) / 2.0f;
        const float numberY = ry + (rowHeight - numberScale * 8.0f) / 2.0f;
        ctx.Label(nameX, textY, row.name, nameScale, row.isLocal != 0 ? kText : kOtherName);
        char number[16];
        std::snprintf(number, sizeof(number), "%d", row.kills);
        ctx.Label(killsX, numberY, number, numberScale, kText);
        std::snprintf(number, sizeof(number), "%d", row.deaths);
        ctx.Label(deathsX, numberY, number, numberScale, kMutedText);
        // Each row advances by the full pitch times fit, the same pitch·fit·n that DrawScoreboard
        // uses for the panel height.
        ry += (layout.rowGap + layout.rowHeight) * s * fit;
    }
}

void DrawScoreboard(ui::Context& ctx, const ScoreboardLayout& layout, uint8_t localTeam, std::span<ScoreRow> own,
                    std::span<ScoreRow> other, float top)
{
    const float W = static_cast<float>(ctx.batch.width);
    const float H = static_cast<float>(ctx.batch.height);
    // At 1080 pixels high s is 1 and at 720 it is about 0.67; below 540 it stays at 0.5, so text
    // never shrinks further.
    const float s = std::max(0.5f, H / 1080.0f);

    SortScoreRows(own);
    SortScoreRows(other);

    // Everything but the rows, and the room the window leaves for them below `top`.
    const float fixed = s * (layout.titleScale * 8.0f + 18.0f + layout.rowGap + layout.headerHeight) +
                        2.0f * layout.margin * s;
    const float pitch = (layout.rowGap + layout.rowHeight) * s;
    const float minTop = std::max(24.0f * s, top);
    // The room is kept at least one pitch, so fit is never worked out from zero or negative room.
    const float rowRoom = std::max(H - minTop - 24.0f * s - fixed, pitch);

    // Without sides there is one list: one table while its rows fit at full size, else the list
    // runs on into a second column rather than below the window.
    const bool oneList = localTeam == kTeamNone && other.empty();
    std::span<ScoreRow> left = own;
    std::span<ScoreRow> right = other;
    bool twoTables = true;
    if (oneList) {
        // At 1080 high with top 0, fixed is 108 and the room is 924. With a 48-pixel pitch that
        // fits 19 rows, so 20 players split 10 and 10.
        const size_t fullRows = static_cast<size_t>(rowRoom / pitch);
        if (own.size() > fullRows) {
            // Rounding up puts the odd row on the left: 21 players split into 11 and 10.
            const size_t half = (own.size() + 1) / 2;
            left = own.first(half);
            right = own.subspan(half);
        } else {
            twoTables = false;
        }
    }
    const size_t rows = std::max(left.size(), right.size());
    const float n = static_cast<float>(rows);
    // Rows that still do not fit get smaller, so that every member keeps a row in the window.
    const float fit = rows > 0 ? std::min(1.0f, rowRoom / (n * pitch)) : 1.0f;

    const float tables = twoTables ? 2.0f * layout.tableWidth + layout.tableGap : layout.tableWidth;
    const float pw = s * (tables + 2.0f * layout.margin);
    const float ph = fixed + pitch * fit * n;
    const float x0 = (W - pw) / 2.0f;
    // The panel sits 35% of the way down the spare height, a little above centre, but never above
    // minTop.
    const float y0 = std::max(minTop, (H - ph) * 0.35f);

    ctx.batch.FillRect(0.0f, 0.0f, W, H, kWindowDim);
    ctx.Panel(x0, y0, pw, ph);
    ctx.LabelCentered(x0 + pw / 2.0f, y0 + layout.margin * s, "SCOREBOARD", WholeTextScale(s * layout.titleScale),
                      kText);

    const float ty = y0 + (layout.margin + layout.titleScale * 8.0f + 18.0f) * s;
    const float tableWidth = layout.tableWidth * s;
    const float leftX = x0 + layout.margin * s;
    const float rightX = x0 + (layout.margin + layout.tableWidth + layout.tableGap) * s;
    if (oneList) {
        DrawScoreTable(ctx, layout, s, leftX, ty, tableWidth, "PLAYERS", kTeamNone, left, fit);
        // The continuation column has an empty heading, so it reads as the same list.
        if (twoTables) DrawScoreTable(ctx, layout, s, rightX, ty, tableWidth, "", kTeamNone, right, fit);
        return;
    }
    DrawScoreTable(ctx, layout, s, leftX, ty, tableWidth, localTeam == kTeamNone ? "PLAYERS" : "YOUR TEAM",
                   localTeam, left, fit);
    // The enemy table takes OpposingTeam(localTeam)'s colour.
    DrawScoreTable(ctx, layout, s, rightX, ty, tableWidth, "ENEMY", OpposingTeam(localTeam), right, fit);
}

uint8_t BuildScoreRows(const net::LobbyStateMessage& lobby, std::span<const SheetIcon> portraits,
                       std::vector<ScoreRow>& ownRows, std::vector<ScoreRow>& otherRows)
{
    ownRows.clear();
    otherRows.clear();
    const net::LobbyMember* self = net::FindLobbyMember(lobby, lobby.ownSlot);
    // gameMode 1 is the one mode treated as having no teams.
    const bool teams = lobby.settings.gameMode != 1;
    // If the local player is not among the members, localTeam stays 255 and everyone lands in
    // ownRows.
    const uint8_t localTeam = teams && self != nullptr ? self->side : uint8_t{kTeamNone};
    for (const net::LobbyMember& member : lobby.members) {
        ScoreRow row;
        // The row keeps a pointer into the member's string, so it is only valid while `lobby` is
        // unchanged.
        row.name = member.name.empty() ? "PLAYER" : member.name.c_str();
        row.kills = member.kills;
        row.deaths = member.deaths;
        // An armour index outside `portraits` leaves the row's default SheetIcon.
        if (member.armour < portraits.size()) row.portrait = portraits[member.armour];
        row.isLocal = member.slot == lobby.ownSlot ? 1 : 0;
        const bool own = localTeam == kTeamNone || member.side == localTeam;
        (own ? ownRows : otherRows).push_back(row);
    }
    return localTeam;
}

}  // namespace hud
