#include "client/title_notice.h"

#include <algorithm>
#include <string>

#include "client/game_session.h"
#include "render/ui_renderer.h"
#include "ui/menu_palette.h"
#include "ui/ui_context.h"

namespace {

constexpr float kTextScale = 1.5f;
constexpr float kSmallestTextScale = 1.0f;
constexpr float kMargin = 8.0f;
constexpr float kPadding = 16.0f;
constexpr float kBoxHeight = 40.0f;
constexpr float kFromFoot = 72.0f;  // the box's top above the window's foot
constexpr uint32_t kBoxFill = 0xeb16143a;

}  // namespace

const char* TitleNotice(const GameSession& session)
{
    if (session.lost) return kLostConnectionNotice;
    return session.titleNotice.empty() ? nullptr : session.titleNotice.c_str();
}

void DismissTitleNotices(GameSession& session)
{
    session.lost = false;
    session.titleNotice.clear();
    session.kicked = false;
    session.kickReason.clear();
}

void DrawTitleNotice(ui::Context& ctx, const char* notice)
{
    if (notice == nullptr || notice[0] == '\0') {
        return;
    }
    // A long host name in the line: smaller letters, then the line's end cut, so the box stays in
    // the window.
    const float room = static_cast<float>(ctx.batch.width) - 2.0f * kMargin - 2.0f * kPadding;
    std::string shown = notice;
    float scale = kTextScale;
    const float wide = render::UiRenderer::MeasureText(notice, kTextScale);
    if (wide > room) scale = std::max(kSmallestTextScale, kTextScale * room / wide);
    while (shown.size() > 3 && render::UiRenderer::MeasureText(shown.c_str(), scale) > room) {
        shown.erase(shown.size() - 4);
        shown += "...";
    }
    const float width = render::UiRenderer::MeasureText(shown.c_str(), scale) + 2.0f * kPadding;
    const float x = (static_cast<float>(ctx.batch.width) - width) / 2.0f;
    const float y = static_cast<float>(ctx.batch.height) - kFromFoot;
    ctx.batch.FillRect(x, y, width, kBoxHeight, kBoxFill);
    ctx.batch.StrokeRect(x, y, width, kBoxHeight, 1.0f, menu::kRed);
    ctx.LabelCentered(x + width / 2.0f, y + (kBoxHeight - 8.0f * scale) / 2.0f, shown.c_str(), scale, menu::kWhite);
}
