/*
 * Draws a panel centred over a dimmed screen, with the title, the wrapped message and a QUIT
 * button. The panel grows 18 pixels per wrapped line, so three lines make it 244 high.
 */
#include "ui/install_wait_screen.h"

#include <string>
#include <vector>

#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

constexpr float kPanelWidth = 560.0f;
constexpr float kTextRoom = kPanelWidth - 40.0f;
constexpr float kLinePitch = 18.0f;

}  // namespace

bool DrawInstallWaitScreen(ui::Context& ctx)
{
    const std::vector<std::string> lines = WrapText(kInstallWaitText, 1.5f, kTextRoom);
    // The 190 pixels hold the title, the padding and the button row.
    const float panelHeight = 190.0f + kLinePitch * static_cast<float>(lines.size());
    const float px = (static_cast<float>(ctx.batch.width) - kPanelWidth) / 2.0f;
    const float py = (static_cast<float>(ctx.batch.height) - panelHeight) / 2.0f;
    const float cx = px + kPanelWidth / 2.0f;

    ctx.DimScreen();
    ctx.Panel(px, py, kPanelWidth, panelHeight);
    ctx.LabelCentered(cx, py + 30.0f, kInstallWaitTitle, FitScale(kInstallWaitTitle, 3.0f, kTextRoom, 1.0f), kWhite);
    float y = py + 82.0f;
    for (const std::string& line : lines) {
        ctx.LabelCentered(cx, y, line.c_str(), 1.5f, kGrey);
        y += kLinePitch;
    }
    // The button is centred in the panel: 160 + 240 + 160 = 560.
    return ctx.Button(40, px + 160.0f, py + panelHeight - 64.0f, 240.0f, 40.0f, "QUIT", true, kStandardFill, 2.0f);
}

}  // namespace menu
