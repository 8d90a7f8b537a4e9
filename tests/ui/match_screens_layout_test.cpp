// The match screens at their fullest, at every window size from 1600x900 down to the least the
// window allows, read back from the boxes the batch recorded: no two texts overlap, nothing leaves
// the window, every label on a fill reads on it, text is drawn at whole-number scales, every member
// of a full room has a row, the chat keeps clear of the health panel, and the match-end banner
// leaves the scoreboard readable.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match_screens_scenes.h"
#include "render/ui_box_record.h"
#include "support/ui_box_checks.h"
#include "ui/hud_drawing.h"
#include "ui/ui_context.h"

namespace matchscreenslayouttest {

using matchscenes::kSizes;
using matchscenes::Size;
using render::UiBox;
using render::UiBoxKind;
using render::UiBoxRecord;

constexpr SheetIcon kIcon{7, 4, 2, 64, 32, 1, 1};
constexpr uint32_t kPanelFill = ui::kPanelFill;

void EmptyBatch(ui::Context& ctx)
{
    ctx.batch.uiVertices.clear();
    ctx.batch.spriteVertices.clear();
}

// One frame of `draw` at `size`, with every box it queued.
template <class Draw>
UiBoxRecord Record(const Size& size, Draw draw, const ui::Input& input = ui::Input{})
{
    ui::Context ctx;
    UiBoxRecord boxes;
    ctx.BeginFrame(size.width, size.height, input);
    ctx.batch.record = &boxes;
    draw(ctx);
    ctx.batch.record = nullptr;
    ctx.batch.uiVertices.clear();
    ctx.batch.spriteVertices.clear();
    ctx.EndFrame();
    return boxes;
}

std::vector<UiBox> TextsOf(const UiBoxRecord& boxes)
{
    std::vector<UiBox> texts;
    for (const UiBox& box : boxes) {
        if (box.kind == UiBoxKind::Text) texts.push_back(box);
    }
    return texts;
}

const UiBox* FindText(const UiBoxRecord& boxes, const std::string& text)
{
    for (const UiBox& box : boxes) {
        if (box.kind == UiBoxKind::Text && box.text == text) return &box;
    }
    return nullptr;
}

// Every text's glyphs are a whole number of pixels high: 8 times a whole scale.
testing::AssertionResult WholeScales(const UiBoxRecord& boxes)
{
    for (const UiBox& box : TextsOf(boxes)) {
        const float scale = box.h / 8.0f;
        if (scale < 1.0f || std::fabs(scale - std::round(scale)) > 1e-4f) {
            return testing::AssertionFailure() << "\"" << box.text << "\" is drawn at scale " << scale;
        }
    }
    return testing::AssertionSuccess();
}

TEST(MatchScreensLayout, TheHudWithABusyChatFitsEveryWindowInWholeScales)
{
    for (const Size& size : kSizes) {
        for (const bool open : {false, true}) {
            SCOPED_TRACE(std::string(size.name) + (open ? " typing" : " reading"));
            std::string typed(hud::kChatInputLimit, 'x');
            ui::Input input;
            const UiBoxRecord boxes =
                Record(size, [&](ui::Context& ctx) { matchscenes::HudWithChat(ctx, kIcon, open, typed); }, input);
            EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(size.width), float(size.height)));
            EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
            EXPECT_TRUE(WholeScales(boxes));
        }
    }
}

// The chat has an area of its own above the health panel and below the charge meter beside the
// crosshair: nothing of it comes within 8 pixels of the panel's top nor above the meter's bottom
// (the middle of the window and 20 of the HUD's pixels, 3 each at these sizes), and every history
// line has a dim plate behind it. The shortest window holds fewer rows.
TEST(MatchScreensLayout, TheChatKeepsClearOfTheHealthPanelAndBacksItsLines)
{
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        std::string typed;
        const std::vector<hud::ChatEntry> history = matchscenes::BusyChat();
        const UiBoxRecord boxes = Record(size, [&](ui::Context& ctx) {
            hud::DrawChatBox(ctx, history, false, typed, 0, "ME", 0, CompletionState{}, hud::ChatSettings{});
        });
        const float panelTop = float(size.height) - 120.0f;
        std::set<float> rows;
        for (const UiBox& box : boxes) {
            EXPECT_LE(box.y + box.h, panelTop - 8.0f) << box.text << " at " << box.y;
            EXPECT_GE(box.y, float(size.height / 2) + 60.0f) << box.text << " at " << box.y;
            // Every name, message and tag, though not the shadows, lies on a dim plate.
            if (box.kind != UiBoxKind::Text || (box.colour & 0x00ffffffu) == 0) continue;
            bool backed = false;
            for (const UiBox& plate : boxes) {
                backed |= plate.kind == UiBoxKind::Rect && (plate.colour & 0x00ffffffu) == 0 &&
                          (plate.colour >> 24) >= 0x60 && plate.x <= box.x && plate.y <= box.y &&
                          plate.x + plate.w >= box.x + box.w && plate.y + plate.h >= box.y + box.h;
            }
            EXPECT_TRUE(backed) << "\"" << box.text.substr(0, 8) << "...\" at " << box.y;
            rows.insert(box.y);
        }
        const int lines = int(rows.size());
        // The shown rows: the settings' lines and one more, where the window is tall enough.
        EXPECT_EQ(lines, size.height >= 720 ? 7 : 4);
    }
}

TEST(MatchScreensLayout, TheEndBannerLeavesTheScoreboardOfTwoFullTeamsReadable)
{
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        const UiBoxRecord boxes =
            Record(size, [&](ui::Context& ctx) { matchscenes::ScoreboardWithMatchEnd(ctx, kIcon, EmptyBatch); });
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(size.width), float(size.height)));
        EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
        EXPECT_TRUE(WholeScales(boxes));
        // Two panels, the banner's and the scoreboard's, side by side in y: neither covers the other.
        std::vector<UiBox> panels;
        for (const UiBox& box : boxes) {
            if (box.kind == UiBoxKind::Rect && box.colour == kPanelFill) panels.push_back(box);
        }
        ASSERT_EQ(panels.size(), 3u);  // the scoreboard, the metal panel and the banner
        const UiBox& board = panels.front();
        const UiBox& banner = panels.back();
        EXPECT_LE(banner.y + banner.h, board.y);
        for (const char* text : {"SCOREBOARD", "YOUR TEAM", "ENEMY", "BLUE TEAM WINS", "DEFEAT",
                                 "RETURNING TO THE LOBBY"}) {
            EXPECT_NE(FindText(boxes, text), nullptr) << text;
        }
        for (int i = 0; i < 32; ++i) EXPECT_NE(FindText(boxes, matchscenes::MemberName(i)), nullptr) << i;
    }
}

TEST(MatchScreensLayout, AFreeForAllOf32HasEveryPlayerOnScreenAndNoEnemyTable)
{
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        std::vector<std::string> names;
        const UiBoxRecord boxes =
            Record(size, [&](ui::Context& ctx) { matchscenes::FreeForAllScoreboard(ctx, kIcon, names, EmptyBatch); });
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(size.width), float(size.height)));
        EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
        EXPECT_TRUE(WholeScales(boxes));
        for (const std::string& name : names) EXPECT_NE(FindText(boxes, name), nullptr) << name;
        EXPECT_EQ(FindText(boxes, "ENEMY"), nullptr);
        EXPECT_NE(FindText(boxes, "PLAYERS"), nullptr);
        // The local player's row, last of all, is lit in the panel.
        const UiBox* own = FindText(boxes, names.back());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->colour, hud::kText);
    }
}

// A few players without sides share one table, as before, and its panel is only as wide.
TEST(MatchScreensLayout, AFewPlayersWithoutSidesShareOneTable)
{
    std::vector<hud::ScoreRow> rows(4);
    for (hud::ScoreRow& row : rows) row.name = "ANN";
    const Size size{1280, 720, "1280x720"};
    const UiBoxRecord boxes = Record(size, [&](ui::Context& ctx) {
        hud::DrawScoreboard(ctx, hud::kScoreboardLayout, 255, rows, {}, 0.0f);
    });
    int tables = 0;
    for (const UiBox& box : boxes) tables += box.kind == UiBoxKind::Text && box.text == "K" ? 1 : 0;
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(FindText(boxes, "ENEMY"), nullptr);
    EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, 1280.0f, 720.0f));
    EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
}

TEST(MatchScreensLayout, NinetyNineLivesAreCountedInTheHealthPanel)
{
    for (const Size& size : kSizes) {
        for (const int32_t team : {0, 1, 255}) {
            SCOPED_TRACE(std::string(size.name) + " team " + std::to_string(team));
            const UiBoxRecord boxes = Record(
                size, [&](ui::Context& ctx) { matchscenes::HealthPanelWith99Lives(ctx, kIcon, team); });
            EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(size.width), float(size.height)));
            EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
            EXPECT_TRUE(WholeScales(boxes));
            const UiBox* count = FindText(boxes, "LIVES 99/99");
            ASSERT_NE(count, nullptr);
            // Inside the panel (24 .. 320), and no pip drawn beside it.
            EXPECT_GE(count->x, 24.0f);
            EXPECT_LE(count->x + count->w, 320.0f);
            for (const UiBox& box : boxes) {
                EXPECT_FALSE(box.kind == UiBoxKind::Rect && box.w == 12.0f && box.h == 12.0f) << box.x;
            }
        }
    }
}

// Pips while they fit beside the team's name, the number past that.
TEST(MatchScreensLayout, LivesArePipsWhileTheyFitAndANumberBeyond)
{
    struct Case {
        int32_t team, lives;
        bool pips;
    };
    for (const Case& c : {Case{0, 7, true}, Case{0, 8, false}, Case{1, 7, true}, Case{255, 11, true},
                          Case{255, 12, false}}) {
        SCOPED_TRACE(std::to_string(c.team) + " with " + std::to_string(c.lives));
        const UiBoxRecord boxes = Record(kSizes[1], [&](ui::Context& ctx) {
            hud::DrawTimers(ctx, c.team, 100, 100, 2, c.lives, 0.0f, &kIcon, 0.0f, 0.0f);
        });
        int pips = 0;
        for (const UiBox& box : boxes) pips += box.kind == UiBoxKind::Rect && box.w == 12.0f && box.h == 12.0f;
        EXPECT_EQ(pips, c.pips ? c.lives : 0);
        EXPECT_EQ(FindText(boxes, "LIVES 2/" + std::to_string(c.lives)) != nullptr, !c.pips);
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(kSizes[1].width), float(kSizes[1].height)));
        EXPECT_TRUE(testsupport::LabelsReadOnTheirFills(boxes));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
    }
}

}  // namespace matchscreenslayouttest
