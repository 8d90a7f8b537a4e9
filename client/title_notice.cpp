#include "client/title_notice.h"

#include "client/game_session.h"
#include "render/ui_renderer.h"
#include "ui/menu_palette.h"
#include "ui/ui_context.h"

namespace {

constexpr float kTextScale = 1.5f;
constexpr float kPadding = 16.0f;
constexpr float kBoxHeight = 40.0f;
constexpr float kFromFoot = 72.0f;  // the box's top above the window's foot
constexpr uint32_t kBoxFill = 0xeb16143a;

}  // namespace

const char* TitleNotice(const GameSession& session)
{
    return session.lost ? kLostConnectionNotice : nullptr;
}

void DismissTitleNotices(GameSession& session)
{
    session.lost = false;
    session.kicked = false;
    session.kickReason.clear();
}

void DrawTitleNotice(ui::Context& ctx, const char* notice)
{
    if (notice == nullptr || notice[0] == '\0') {
        return;
    }
    const float width = render::UiRenderer::MeasureText(notice, kTextScale) + 2.0f * kPadding;
    const float x = (static_cast<float>(ctx.batch.width) - width) / 2.0f;
    const float y = static_cast<float>(ctx.batch.height) - kFromFoot;
    ctx.batch.FillRect(x, y, width, kBoxHeight, kBoxFill);
    ctx.batch.StrokeRect(x, y, width, kBoxHeight, 1.0f, menu::kRed);
    ctx.LabelCentered(x + width / 2.0f, y + (kBoxHeight - 8.0f * kTextScale) / 2.0f, notice, kTextScale, menu::kWhite);
}
