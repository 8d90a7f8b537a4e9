/*
 * Draws the classic title menu immediately, frame by frame, through ui::Context, and returns the
 * TitleAction of the button clicked this frame. The panel is centred in the window, and its height
 * grows by a row for JOIN SERVER and by another for SIGN OUT. Over the panel sits an optional kick
 * notice. KickNoticeHeight and DrawKickNotice wrap the reason the same way, so the box and its
 * lines agree.
 */
#include "ui/title_screen.h"

#include <cmath>
#include <string>
#include <vector>

#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

constexpr float kPanelWidth = 460.0f;
constexpr uint32_t kKickBoxFill = 0xff16143a;  // opaque, as every plate of text over the world
constexpr float kKickReasonScale = 1.25f;
constexpr float kKickReasonPitch = 16.0f;

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// The title breathes between a pale blue-white and a soft green while it grows and shrinks by
// 0.14, staying centred on its line.
void DrawPulsingTitle(ui::Context& ctx, float cx, float centreY, double time)
{
    // p runs from -1 to 1. At -1 the colour is r 226, g 232, b 240; at 1 it is r 130, g 220, b
    // 158. It is packed with red in the lowest byte.
    const double p = std::sin(1.5 * time);
    const auto r = static_cast<uint32_t>(178.15 - 47.85 * p);
    const auto g = static_cast<uint32_t>(226.225 - 5.775 * p);
    const auto b = static_cast<uint32_t>(199.3 - 40.7 * p);
    const uint32_t colour = 0xff000000u | (b << 16) | (g << 8) | r;
    const auto scale = static_cast<float>(5.14 + 0.14 * p);
    // The lift is half the glyph height (4 × scale): 20.56 at scale 5.14. This keeps the text
    // centred on centreY as it grows.
    ctx.LabelCentered(cx, centreY - static_cast<float>(20.56 + 0.56 * p), "ZELL WAR", scale, colour);
}

}  // namespace

float KickNoticeHeight(float width, const char* reason)
{
    // An empty reason wraps to no line. The 24 pixels taken from the width are the box's margins.
    const size_t lines = reason != nullptr ? WrapText(reason, kKickReasonScale, width - 24.0f).size() : 0;
    // Base 52 holds the heading and one reason line. Each further line adds 16, so three lines
    // give 84.
    return 52.0f + kKickReasonPitch * static_cast<float>(lines > 1 ? lines - 1 : 0);
}

void DrawKickNotice(ui::Context& ctx, float x, float bottom, float width, const char* reason)
{
    const std::vector<std::string> lines =
        reason != nullptr ? WrapText(reason, kKickReasonScale, width - 24.0f) : std::vector<std::string>();
    const float height = KickNoticeHeight(width, reason);
    const float top = bottom - height;
    const float cx = x + width / 2.0f;
    ctx.batch.FillRect(x, top, width, height, kKickBoxFill);
    ctx.batch.StrokeRect(x, top, width, height, 1.0f, kRed);
    ctx.LabelCentered(cx, top + 12.0f, "YOU HAVE BEEN KICKED", 1.5f, kRed);
    for (size_t i = 0; i < lines.size(); ++i) {
        ctx.LabelCentered(cx, top + 32.0f + kKickReasonPitch * static_cast<float>(i), lines[i].c_str(),
                          kKickReasonScale, kWhite);
    }
}

int32_t DrawTitleScreen(ui::Context& ctx, const char* joinTarget, const char* accountName, double time,
                        const char* kickReason, bool demoShop)
{
    const bool signedIn = !IsEmpty(accountName);
    const bool join = !IsEmpty(joinTarget);
    // A join row and a signed-in account give 366 + 86 + 56 = 508.
    const float panelHeight = 366.0f + (join ? 86.0f : 0.0f) + (signedIn ? 56.0f : 0.0f);
    const float px = (static_cast<float>(ctx.batch.width) - kPanelWidth) / 2.0f;
    const float py = (static_cast<float>(ctx.batch.height) - panelHeight) / 2.0f;
    const float cx = px + kPanelWidth / 2.0f;

    ctx.DimScreen();
    ctx.Panel(px, py, kPanelWidth, panelHeight);

    if (kickReason != nullptr) {
        // Its foot stays 12 above the panel; a reason in more lines raises its top.
        DrawKickNotice(ctx, px, py - 12.0f, kPanelWidth, kickReason);
    }

    DrawPulsingTitle(ctx, cx, py + 60.0f, time);
    ctx.LabelCentered(cx, py + 92.0f, "third person shooter", 1.5f, kGrey);
    if (signedIn) {
        const FittedLine name = FitLine(accountName, 1.5f, kPanelWidth - 24.0f, 1.0f);
        // Dropping 4 × (1.5 − scale) keeps the name's middle in place. At scale 1.0 the text sits
        // 2 pixels lower.
        ctx.LabelCentered(cx, py + 112.0f + 4.0f * (1.5f - name.scale), name.text.c_str(), name.scale, kGreen);
    }

    const float left = px + 80.0f;
    float y = py + 140.0f;
    bool joinClicked = false;
    if (join) {
        joinClicked = ctx.Button(13, left, y, 300.0f, 52.0f, "JOIN SERVER", true, kGreen, 2.0f);
        // A long address is drawn smaller, and cut short when even that does not fit the panel.
        const float room = kPanelWidth - 24.0f;
        const float scale = FitScale(joinTarget, 1.25f, room, 1.0f);
        // The middle stays at py + 203: the top is at 198 for scale 1.25 and at 199 for scale 1.0.
        ctx.LabelCentered(cx, py + 198.0f + 5.0f - 4.0f * scale, ShortenToFit(joinTarget, scale, room).c_str(), scale,
                          kGrey);
        // Without a join row, MULTIPLAYER takes the first slot at py + 140.
        y = py + 226.0f;
    }
    const bool multiplayerClicked = ctx.Button(11, left, y, 300.0f, 52.0f, "MULTIPLAYER", true, kStandardFill, 2.0f);
    ctx.LabelCentered(cx, y + 58.0f, "host it on this machine instead", 1.25f, kGrey);
    y += 86.0f;
    const bool loadoutClicked = ctx.Button(14, left, y, 145.0f, 44.0f, "LOADOUT", true, kStandardFill, 2.0f);
    // A disabled button draws greyed and returns false, so SHOP cannot be clicked when signed out
    // without the demo vault.
    const bool shopClicked = ctx.Button(16, px + 235.0f, y, 145.0f, 44.0f, "SHOP", signedIn || demoShop, kStandardFill,
                                         2.0f);
    // When signed in, QUIT moves up one row of 56 so that SIGN OUT takes the bottom slot.
    const float quitY = py + panelHeight - 62.0f - (signedIn ? 56.0f : 0.0f);
    const bool quitClicked = ctx.Button(12, left, quitY, 300.0f, 44.0f, "QUIT", true, kRed, 2.0f);
    bool signOutClicked = false;
    if (signedIn) {
        signOutClicked =
            ctx.Button(15, left, py + panelHeight - 62.0f, 300.0f, 44.0f, "SIGN OUT", true, kStandardFill, 2.0f);
    }

    // If more than one button reports a click, the first in this order decides the action.
    if (signOutClicked) {
        return kTitleSignOut;
    }
    if (quitClicked) {
        return kTitleQuit;
    }
    if (shopClicked) {
        return kTitleShop;
    }
    if (loadoutClicked) {
        return kTitleLoadout;
    }
    if (multiplayerClicked) {
        return kTitleMultiplayer;
    }
    if (joinClicked) {
        return kTitleJoinServer;
    }
    return kTitleNothing;
}

}  // namespace menu
