#include "ui/server_lookup_screen.h"

#include <string>

#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

// The same panel as the connection screen that follows it.
constexpr float kPanelWidth = 460.0f;
constexpr float kPanelHeight = 190.0f;
constexpr float kTextMargin = 24.0f;
constexpr uint32_t kBackButtonId = 5;

}  // namespace

bool DrawServerLookup(ui::Context& ctx, const char* serverText)
{
    ctx.DimScreen();
    const float px = (static_cast<float>(ctx.batch.width) - kPanelWidth) / 2.0f;
    const float py = (static_cast<float>(ctx.batch.height) - kPanelHeight) / 2.0f;
    const float cx = px + kPanelWidth / 2.0f;
    const float room = kPanelWidth - 2.0f * kTextMargin;

    ctx.Panel(px, py, kPanelWidth, kPanelHeight);
    ctx.LabelCentered(cx, py + 30.0f, "LOOKING UP", 3.0f, kWhite);
    // A name may be long: shortened to the panel, never past it.
    const std::string shown = ShortenToFit(serverText != nullptr ? serverText : "", 1.5f, room);
    ctx.LabelCentered(cx, py + 74.0f, shown.c_str(), 1.5f, kGrey);
    ctx.LabelCentered(cx, py + 98.0f, "finding the server's address...", 1.25f, kGrey);
    return ctx.Button(kBackButtonId, px + 130.0f, py + kPanelHeight - 56.0f, 200.0f, 40.0f, "BACK", true, kStandardFill,
                      2.0f);
}

}  // namespace menu
