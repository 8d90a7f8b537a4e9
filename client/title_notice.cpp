/*
 * Picks which notice the title shows and draws it near the window's foot. The session's own notice
 * (a lost connection, else its stored text) comes before anything the account client has to say,
 * and `DismissTitleNotices` clears only the session's side, the kick included. `DrawTitleNotice`
 * wraps the text to the window's width and returns the top of its box, which
 * `DrawPaintedTitleNotices` uses to stand the kick's box above it.
 */
#include "client/title_notice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/game_session.h"
#include "online/account_client.h"
#include "render/ui_renderer.h"
#include "ui/menu_palette.h"
#include "ui/ui_context.h"
#include "ui/text_fit.h"
#include "ui/title_screen.h"

namespace {

constexpr float kTextScale = 1.5f;
constexpr float kPadding = 16.0f;
constexpr float kBoxHeight = 40.0f;
// With a window 720 high the box's top sits at 648.
constexpr float kFromFoot = 72.0f;  // the box's top above the window's foot
constexpr uint32_t kBoxFill = 0xeb16143a;
constexpr float kLinePitch = 18.0f;
constexpr float kMargin = 24.0f;  // between the box and the window's sides
constexpr float kKickNoticeWidth = 460.0f;
constexpr float kNoticeGap = 8.0f;  // between the kick's box and the notice under it

}  // namespace

// A lost connection wins over any stored notice; an empty stored notice reads as none, so callers
// only test the pointer.
const char* TitleNotice(const GameSession& session)
{
    if (session.lost) return kLostConnectionNotice;
    return session.titleNotice.empty() ? nullptr : session.titleNotice.c_str();
}

const char* TitleNotice(const GameSession& session, const net::AccountClient& account)
{
    // The session's notice, when there is one, hides every account message below.
    if (const char* notice = TitleNotice(session)) return notice;
    if (account.sessionUnreached) {
        return account.sessionBusy ? net::kAccountServerBusyMessage : net::kAccountServerUnreachedMessage;
    }
    // An ended session is told only once the client has fallen back to signed out.
    if (account.sessionEnded && account.state == net::AccountClient::SignedOut) return net::kSessionEndedMessage;
    if (account.state == net::AccountClient::SignedIn && account.sessionNotSaved) return account.message.c_str();
    return nullptr;
}

void DismissTitleNotices(GameSession& session)
{
    session.lost = false;
    session.titleNotice.clear();
    session.kicked = false;
    session.kickReason.clear();
}

float DrawTitleNotice(ui::Context& ctx, const char* notice)
{
    // The foot the box stands on is the window's height less 72, plus the box's 40: 688 in a
    // window 720 high.
    const float foot = static_cast<float>(ctx.batch.height) - kFromFoot + kBoxHeight;
    if (notice == nullptr || notice[0] == '\0') {
        return foot;
    }
    // The text may use the window's width less margin and padding on both sides: 1280 - 2 x (24 +
    // 16) = 1200.
    const float room = static_cast<float>(ctx.batch.width) - 2.0f * (kMargin + kPadding);
    const std::vector<std::string> lines = menu::WrapText(notice, kTextScale, room);
    float widest = 0.0f;
    for (const std::string& line : lines) {
        widest = std::max(widest, render::UiRenderer::MeasureText(line.c_str(), kTextScale));
    }
    // One line sits in the box as it always has; more lines raise the box's top.
    const float more = static_cast<float>(lines.size() > 1 ? lines.size() - 1 : 0) * kLinePitch;
    const float width = widest + 2.0f * kPadding;
    const float height = kBoxHeight + more;
    const float x = (static_cast<float>(ctx.batch.width) - width) / 2.0f;
    // With three lines, more = 2 x 18 = 36; in a window 720 high, y = 720 - 72 - 36 = 612 and the
    // height is 76, so the foot stays at 688.
    const float y = static_cast<float>(ctx.batch.height) - kFromFoot - more;
    ctx.batch.FillRect(x, y, width, height, kBoxFill);
    ctx.batch.StrokeRect(x, y, width, height, 1.0f, menu::kRed);
    // The first line is centred in the first 40 of the box: (40 - 8 x 1.5) / 2 = 14 below its top;
    // each later line is 18 lower.
    const float firstLine = y + (kBoxHeight - 8.0f * kTextScale) / 2.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        ctx.LabelCentered(x + width / 2.0f, firstLine + static_cast<float>(i) * kLinePitch, lines[i].c_str(),
                          kTextScale, menu::kWhite);
    }
    return y;
}

void DrawPaintedTitleNotices(ui::Context& ctx, const GameSession& session, const net::AccountClient& account)
{
    // The returned top is the foot when there is no notice, so the kick's box lands in the same
    // place either way.
    const float top = DrawTitleNotice(ctx, TitleNotice(session, account));
    if (!session.kicked) return;
    // As wide as the classic title's box, standing on the notice below or on the notice's foot.
    const float width = std::min(kKickNoticeWidth, static_cast<float>(ctx.batch.width) - 2.0f * kMargin);
    // Centred across the window, and placed the gap above whatever `DrawTitleNotice` returned.
    menu::DrawKickNotice(ctx, (static_cast<float>(ctx.batch.width) - width) / 2.0f, top - kNoticeGap, width,
                         session.kickReason.c_str());
}
