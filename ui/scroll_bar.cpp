/*
 * Draws a vertical scroll bar beside a list and returns the list's first shown row after this
 * frame's wheel, arrow and track input. The row is clamped into 0..last, moved by each input in
 * turn, and clamped again on return, so the steps may overshoot. The arrows use ids `id` and `id`
 * + 1, and the track uses WidgetKey(id, kTrackIndex).
 */
#include "ui/scroll_bar.h"

#include <algorithm>

#include "ui/ui_context.h"

namespace ui {

namespace {

constexpr uint32_t kTrack = 0xff1c1512;
constexpr uint32_t kThumb = 0xff8c7a70;
constexpr uint32_t kTrackIndex = 2;  // after the two arrows

}  // namespace

int32_t ScrollBar(Context& ctx, uint32_t id, float x, float y, float w, float h, float barX, int32_t first,
                  int32_t total, int32_t visible)
{
    // The highest first row that still fills the box: total 30 and visible 10 give 20. A visible
    // count below 1 counts as 1.
    const int32_t last = std::max(total - std::max(visible, 1), 0);
    if (last == 0) return 0;
    first = std::clamp(first, 0, last);
    if (ctx.input.wheel != 0.0f && ctx.MouseIn(x, y, w, h)) first += ctx.input.wheel > 0.0f ? -1 : 1;

    const float side = kScrollBarWidth;
    if (ctx.Button(id, barX, y, side, side, "^", first > 0, kButtonIdle, 1.0f)) --first;
    if (ctx.Button(id + 1, barX, y + h - side, side, side, "v", first < last, kButtonIdle, 1.0f)) ++first;

    const float trackY = y + side + 2.0f;
    const float trackH = h - 2.0f * side - 4.0f;
    const float thumbH = std::max(trackH * float(visible) / float(total), 6.0f);
    // The clamped row is used so that a wheel step past either end cannot push the thumb off the
    // track. With trackH 200, thumbH 50, first 10 and last 20, the thumb sits 75 below trackY.
    const float thumbY = trackY + (trackH - thumbH) * float(std::clamp(first, 0, last)) / float(last);
    ctx.batch.FillRect(barX, trackY, side, trackH, kTrack);
    ctx.batch.FillRect(barX + 2.0f, thumbY, side - 4.0f, thumbH, kThumb);
    // The track takes presses by the widgets' rule, as the arrows do.
    if (ctx.PressReaches(WidgetKey(id, kTrackIndex), barX, trackY, side, trackH)) {
        const int32_t before = first;
        const PressPoint press = PressOf(ctx.input);
        // A press on the thumb itself moves nothing and makes no click.
        if (press.y < thumbY) first -= visible;
        if (press.y >= thumbY + thumbH) first += visible;
        if (first != before) ctx.NoteClick();
    }
    return std::clamp(first, 0, last);
}

}  // namespace ui
