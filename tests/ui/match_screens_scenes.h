#pragma once
// The match screens at their fullest, drawn the way the match HUD stacks them: the HUD with a busy
// chat, the scoreboard of two full teams under the match-end banner, the scoreboard of a 32-player
// free-for-all and the health panel of a 99-life room. Shared by the headless layout checks and the
// pictures drawn on a real GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/chat_box.h"
#include "ui/hud_ammo.h"
#include "ui/hud_bounty.h"
#include "ui/hud_charge_meter.h"
#include "ui/hud_health.h"
#include "ui/hud_power_slot.h"
#include "ui/match_end.h"
#include "ui/scoreboard.h"
#include "ui/sheet_icon.h"
#include "ui/ui_context.h"

namespace matchscenes {

// Between overlays the match HUD flushes the batch; a headless frame has no GL to flush to and
// empties it instead.
using Flush = void (*)(ui::Context&);

struct Size {
    int32_t width, height;
    const char* name;
};

// From the largest the HUD is laid out for down to the window's least size.
inline const Size kSizes[] = {{1600, 900, "1600x900"}, {1280, 720, "1280x720"}, {1024, 576, "1024x576"}};

// Names at the longest a member's name can be.
inline std::string MemberName(int i)
{
    std::string name = "PLAYER" + std::to_string(i);
    name.resize(14, 'W');
    return name;
}

// The chat as full as it gets: more lines than the box shows, the longest name and message, tags.
inline std::vector<hud::ChatEntry> BusyChat()
{
    std::vector<hud::ChatEntry> history;
    for (int i = 0; i < 9; ++i) {
        hud::ChatEntry entry;
        entry.sender = MemberName(i);
        entry.text = std::string(96, char('a' + i));
        entry.team = uint8_t(i % 2);
        entry.role = uint8_t(i % 3);
        entry.system = i == 4 ? 1 : 0;
        history.push_back(entry);
    }
    return history;
}

inline CompletionState Suggestions()
{
    CompletionState completion;
    completion.suggestions = {{"/kick <player> [reason]", "removes a player from the room", 1, -1},
                              {"/team", "shows the teams", 0, -1}};
    return completion;
}

// The HUD of a team match while the player types a full line into the chat.
inline void HudWithChat(ui::Context& ctx, const SheetIcon& icon, bool chatOpen, std::string& typed)
{
    const std::vector<hud::ChatEntry> history = BusyChat();
    hud::DrawChatBox(ctx, history, chatOpen, typed, 1, MemberName(1).c_str(), 2,
                     chatOpen ? Suggestions() : CompletionState{}, hud::ChatSettings{});
    hud::DrawAmmo(ctx, "HEAVY RIFLE", 7, 30, true, 0.5f, &icon);
    hud::DrawChargeMeter(ctx, 0.5f, 0.0f);
    hud::DrawTimers(ctx, 1, 180, 100, 3, 5, 1.5f, &icon, 4.0f, 0.0f);
    hud::DrawPowerSlot(ctx, &icon, "SHIELD WALL", 0.3f, true);
    hud::DrawBounty(ctx, 12345, 250, &icon, 1.0f);
}

// The scoreboard of a 16-a-side match as it ends, with the metal panel, as the match HUD stacks them.
inline void ScoreboardWithMatchEnd(ui::Context& ctx, const SheetIcon& portrait, Flush flush)
{
    std::vector<hud::ScoreRow> own, other;
    std::vector<std::string> names;
    for (int i = 0; i < 32; ++i) names.push_back(MemberName(i));
    for (int i = 0; i < 32; ++i) {
        hud::ScoreRow row;
        row.name = names[size_t(i)].c_str();
        row.kills = 100 + i;
        row.deaths = 200 - i;
        row.portrait = portrait;
        row.isLocal = i == 30 ? 1 : 0;
        (i % 2 == 0 ? own : other).push_back(row);
    }
    const float bannerTop = hud::kBountyPanelBottom;
    flush(ctx);
    hud::DrawScoreboard(ctx, hud::kScoreboardLayout, 0, own, other, hud::BelowMatchEnd(ctx, bannerTop));
    hud::DrawBounty(ctx, 12345, 250, &portrait, 0.0f);
    flush(ctx);
    hud::DrawMatchEnd(ctx, 1, 0, bannerTop);
}

// The scoreboard of a free-for-all room at the server's 32 players, the local player last.
inline void FreeForAllScoreboard(ui::Context& ctx, const SheetIcon& portrait, std::vector<std::string>& names,
                                 Flush flush)
{
    std::vector<hud::ScoreRow> rows;
    names.clear();
    for (int i = 0; i < 32; ++i) names.push_back(MemberName(i));
    for (int i = 0; i < 32; ++i) {
        hud::ScoreRow row;
        row.name = names[size_t(i)].c_str();
        row.kills = 64 - i;
        row.deaths = i;
        row.portrait = portrait;
        row.isLocal = i == 31 ? 1 : 0;
        rows.push_back(row);
    }
    flush(ctx);
    hud::DrawScoreboard(ctx, hud::kScoreboardLayout, 255, rows, {}, 0.0f);
}

// The health panel of a room with 99 lives, all left, in a team match and without sides.
inline void HealthPanelWith99Lives(ui::Context& ctx, const SheetIcon& portrait, int32_t team)
{
    hud::DrawTimers(ctx, team, 250, 100, 99, 99, 2.5f, &portrait, 6.0f, 0.0f);
}

}  // namespace matchscenes
