#include "ui/chat_box.h"

#include <algorithm>
#include <cmath>

#include "ui/hud_colour.h"
#include "ui/hud_drawing.h"
#include "ui/ui_context.h"

namespace hud {
namespace {

// Whole-number text: the font's pixels stay even, and a full line of the longest name and message
// still fits the smallest window.
constexpr float kTextScale = 1.0f;
// The box's own area ends this far above the window's bottom edge, clear of the health panel below
// it: the newest line of the closed history sits here, the input bar's top 30 pixels higher.
constexpr float kAreaBottom = 144.0f;
constexpr float kBarHeight = 30.0f;
constexpr float kOpenHistoryRise = 52.0f;  // the history moves up this far above the area's bottom while typing
constexpr uint32_t kLineBacking = 0x000000;  // black; its alpha follows the line's
constexpr float kRowStep = 22.0f;
constexpr float kSuggestionRow = 20.0f;
constexpr float kBoxLeft = 14.0f;
constexpr float kBoxWidth = 620.0f;
constexpr float kRightLimit = 622.0f;
constexpr float kTagScale = 1.0f;  // a whole-number scale, as all the box's text
// Opaque, as the line plates at full strength: the frame blends in linear light, where a plate
// that lets a white floor through turns grey under the text.
constexpr uint32_t kInputFill = 0xff140e0c;
constexpr uint32_t kSuggestionFill = 0xff120c0a;
constexpr uint32_t kDescription = 0xff8c7e78;

float LineAlpha(const ChatEntry& entry, bool open, const ChatSettings& settings)
{
    if (open || entry.age <= settings.visible) {
        return 1.0f;
    }
    const float a = settings.fade > 0.0f ? 1.0f - (entry.age - settings.visible) / settings.fade : 0.0f;
    return std::clamp(a, 0.0f, 1.0f);
}

void DrawHistory(ui::Context& ctx, const std::vector<ChatEntry>& history, bool open, float newestY,
                 const ChatSettings& settings)
{
    render::UiRenderer& batch = ctx.batch;
    // The rows reach as far above the newest line whether the box is open or closed, so opening
    // the box to read shows no fewer lines.
    const float reach = kRowStep * static_cast<float>(std::max(settings.lines, 1));
    // The closed area stays below the middle of the window, where the crosshair and the charge
    // meter are: in a short window it holds fewer rows. While the player types (and does not aim),
    // the history may rise above it by as much as it rose for the input bar.
    const float areaTop = std::floor(static_cast<float>(batch.height) / 2.0f) + 20.0f * PixelScale(ctx) + 8.0f -
                          (open ? kOpenHistoryRise : 0.0f);
    float y = newestY;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (newestY - y > reach || y - 4.0f < areaTop) {
            break;
        }
        const ChatEntry& entry = *it;
        const float a = LineAlpha(entry, open, settings);
        if (a <= 0.02f) {
            continue;
        }
        const uint8_t alpha = AlphaByte(a);
        const uint32_t shadow = WithAlpha(0xff000000u, AlphaByte(0.7f * a));
        // A dark plate behind each line keeps it readable over any floor, whatever the team colour;
        // it fades with the line.
        const uint32_t backing = WithAlpha(kLineBacking, alpha);
        if (entry.system != 0) {
            const float width = render::UiRenderer::MeasureText(entry.text.c_str(), kTextScale);
            batch.FillRect(18.0f, y - 4.0f, width + 13.0f, 8.0f * kTextScale + 8.0f, backing);
            batch.DrawText(25.0f, y + 1.0f, entry.text.c_str(), kTextScale, shadow);
            batch.DrawText(24.0f, y, entry.text.c_str(), kTextScale, WithAlpha(0xffcdbebeu, alpha));
        } else {
            const std::string name = entry.sender + ":";
            const float tagWidth = RoleTagWidth(ctx, entry.role, 1.0f);
            const float nw = render::UiRenderer::MeasureText(name.c_str(), kTextScale);
            const float textWidth = render::UiRenderer::MeasureText(entry.text.c_str(), kTextScale);
            const float lineRight = (tagWidth > 0.0f ? tagWidth + 29.0f : 24.0f) + nw + 7.0f + textWidth;
            batch.FillRect(18.0f, y - 4.0f, lineRight - 18.0f + 6.0f, 8.0f * kTextScale + 8.0f, backing);
            const float tag = DrawRoleTag(ctx, entry.role, 24.0f, y, 1.0f, a);
            const float nx = tag > 0.0f ? tag + 29.0f : 24.0f;
            batch.DrawText(nx + 1.0f, y + 1.0f, name.c_str(), kTextScale, shadow);
            batch.DrawText(nx, y, name.c_str(), kTextScale, WithAlpha(TeamColour(entry.team), alpha));
            batch.DrawText(nx + nw + 7.0f, y + 1.0f, entry.text.c_str(), kTextScale, shadow);
            batch.DrawText(nx + nw + 6.0f, y, entry.text.c_str(), kTextScale, WithAlpha(kText, alpha));
        }
        y -= kRowStep;
    }
}

// The description cut to `room` pixels, ending in "..." when it had to be cut.
std::string FitDescription(const std::string& text, float room)
{
    if (render::UiRenderer::MeasureText(text.c_str(), kTextScale) <= room) {
        return text;
    }
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        if (render::UiRenderer::MeasureText((cut + "...").c_str(), kTextScale) <= room) {
            break;
        }
    }
    return cut + "...";
}

void DrawSuggestions(ui::Context& ctx, const std::vector<ChatSuggestion>& suggestions, float top)
{
    render::UiRenderer& batch = ctx.batch;
    const float height = static_cast<float>(suggestions.size()) * kSuggestionRow + 8.0f;
    batch.FillRect(kBoxLeft, top, kBoxWidth, height, kSuggestionFill);
    const float tagLeft = kRightLimit - RoleTagWidth(ctx, 1, kTagScale);
    for (size_t i = 0; i < suggestions.size(); ++i) {
        const ChatSuggestion& suggestion = suggestions[i];
        const float y = top + 6.0f + kSuggestionRow * static_cast<float>(i);
        batch.DrawText(24.0f, y, suggestion.usage.c_str(), kTextScale, i == 0 ? kGood : kMutedText);
        const float cw = render::UiRenderer::MeasureText(suggestion.usage.c_str(), kTextScale);
        const float right = suggestion.role > 0 ? tagLeft : kRightLimit;
        if (!suggestion.help.empty() && right - (cw + 38.0f) > 26.0f) {
            const std::string shown = FitDescription(suggestion.help, right - cw - 38.0f - 6.0f);
            batch.DrawText(cw + 38.0f, y, shown.c_str(), kTextScale, kDescription);
        }
        if (suggestion.role > 0) {
            DrawRoleTag(ctx, suggestion.role, tagLeft, y, kTagScale, 1.0f);
        }
    }
}

}  // namespace

bool DrawChatBox(ui::Context& ctx, const std::vector<ChatEntry>& history, bool open, std::string& input,
                 int32_t ownTeam, const char* ownName, int32_t ownRole, const CompletionState& completion,
                 const ChatSettings& settings)
{
    const float h = static_cast<float>(ctx.batch.height);
    const float barTop = h - kAreaBottom - kBarHeight;
    const std::vector<ChatSuggestion>& suggestions = completion.suggestions;
    const bool listed = open && !suggestions.empty();
    const float panelTop = barTop - (static_cast<float>(suggestions.size()) * kSuggestionRow + 8.0f) - 4.0f;
    const float newestY = !open ? h - kAreaBottom : listed ? panelTop - kRowStep : h - kAreaBottom - kOpenHistoryRise;
    DrawHistory(ctx, history, open, newestY, settings);

    // The field takes the typing only while it holds the focus: the box keeps the focus on it while
    // open (a click elsewhere in the match would drop it), and hands it back when closed so that
    // Tab in the menus finds no field focused.
    if (!open) {
        if (ctx.focusedId == kChatFieldId) {
            ctx.focusedId = 0;
        }
        return false;
    }
    ctx.focusedId = kChatFieldId;

    const std::string prefix = std::string(ownName != nullptr ? ownName : "") + ":";
    const float pw = render::UiRenderer::MeasureText(prefix.c_str(), kTextScale);
    ctx.batch.FillRect(kBoxLeft, barTop, kBoxWidth, kBarHeight, kInputFill);
    if (listed) {
        DrawSuggestions(ctx, suggestions, panelTop);
    }
    const float prefixY = barTop + (kBarHeight - 8.0f * kTextScale) / 2.0f;
    const float tag = DrawRoleTag(ctx, ownRole, 24.0f, prefixY, 1.0f, 1.0f);
    const float px = tag > 0.0f ? tag + 29.0f : 24.0f;
    ctx.batch.DrawText(px, prefixY, prefix.c_str(), kTextScale, TeamColour(ownTeam));
    return ctx.TextField(kChatFieldId, px + pw + 6.0f, barTop, 626.0f - (px + pw), kBarHeight, input, "", false,
                         kChatInputLimit);
}

}  // namespace hud
