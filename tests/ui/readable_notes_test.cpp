// Words drawn over the world stand on a dark plate of their own: a text field's notes, beside the
// field or under it, and the notice of a fallen player, "DOWN" and the countdown under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hud_driver.h"
#include "render/ui_box_record.h"
#include "support/ui_box_checks.h"
#include "ui/hud_lives.h"
#include "ui/label_contrast.h"
#include "ui/ui_context.h"
#include "ui_frame_support.h"

namespace readable_notes_test {

constexpr uint32_t kField = 31;

TEST(ReadableNotes, AFieldsNotesStandOnAPlateBesideOrUnderTheField) {
    struct Case {
        int32_t windowWidth;  // 300: no room beside the field, the note goes under it
        bool refused;
        const char* note;
    };
    for (const Case& c : {Case{800, false, "FULL: 8 CHARACTERS"}, Case{300, false, "FULL: 8 CHARACTERS"},
                          Case{800, true, "ONLY LETTERS A-Z, DIGITS AND SYMBOLS"},
                          Case{300, true, "ONLY LETTERS A-Z, DIGITS AND SYMBOLS"}}) {
        SCOPED_TRACE(std::string(c.note) + " in a window " + std::to_string(c.windowWidth) + " wide");
        ui::Context ctx;
        std::string value = "abcdefgh";
        ui::Input input = uitest::MouseAt(-1, -1);
        input.unshown = c.refused ? 1 : 0;
        render::UiBoxRecord boxes;
        ctx.BeginFrame(c.windowWidth, 200, input);
        ctx.focusedId = kField;
        ctx.batch.record = &boxes;
        ctx.TextField(kField, 50, 50, 200, 40, value, "", false, c.refused ? 32 : 8);
        ctx.batch.record = nullptr;
        uitest::EndFrameWithoutDrawing(ctx);
        EXPECT_TRUE(testsupport::OnDarkPlate(boxes, c.note));
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, float(c.windowWidth), 200.0f));
    }
}

TEST(ReadableNotes, DownTheRespawnCountdownAndTheLivesLeftStandOnAPlate) {
    struct Case {
        int32_t lives;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{3, {"DOWN", "RESPAWNING IN 2.5", "3 LIVES LEFT"}}, Case{0, {"DOWN", "OUT OF LIVES"}}}) {
        for (const int32_t height : {720, 900}) {
            hudtest::HudDriver d(height * 16 / 9, height);
            render::UiBoxRecord boxes;
            d.ctx.batch.record = &boxes;
            d.Draw([&] { hud::DrawLives(d.ctx, 2.46f, c.lives, false); });
            d.ctx.batch.record = nullptr;
            for (const std::string& line : c.lines) EXPECT_TRUE(testsupport::OnDarkPlate(boxes, line)) << height;
        }
    }
}

// The frame blends in linear light: a see-through plate over a white wall lets a good deal of the
// white through. The fallen player's notice reads on its plate even there, "DOWN" in red too.
TEST(ReadableNotes, TheFallenPlayersNoticeReadsOnItsPlateOverAWhiteWall) {
    hudtest::HudDriver d(1280, 720);
    render::UiBoxRecord boxes;
    d.ctx.batch.record = &boxes;
    d.Draw([&] { hud::DrawLives(d.ctx, 2.46f, 3, false); });
    d.ctx.batch.record = nullptr;
    const render::UiBox* plate = nullptr;
    for (const render::UiBox& box : boxes) {
        if (box.kind == render::UiBoxKind::Rect) plate = &box;
    }
    ASSERT_NE(plate, nullptr);
    const float alpha = float(plate->colour >> 24) / 255.0f;
    float over = 0.0f;  // the plate's luminance over white
    const float weights[3] = {0.2126f, 0.7152f, 0.0722f};
    for (int c = 0; c < 3; ++c) {
        const uint32_t channel = plate->colour >> (8 * c) & 0xffu;
        over += weights[c] * (alpha * ui::RelativeLuminance(0xff000000u | channel << (8 * c)) / weights[c] +
                              (1.0f - alpha));
    }
    size_t texts = 0;
    for (const render::UiBox& box : boxes) {
        if (box.kind != render::UiBoxKind::Text) continue;
        ++texts;
        const float text = ui::RelativeLuminance(box.colour);
        EXPECT_GE((std::max(text, over) + 0.05f) / (std::min(text, over) + 0.05f), ui::kMinLabelContrast) << box.text;
    }
    EXPECT_EQ(texts, 3u);
}

}  // namespace readable_notes_test
