#pragma once

#include <cstdint>

namespace ui {

struct Context;

constexpr float kScrollBarWidth = 14.0f;

// A list taller than its box: `total` rows of which `visible` fit, `first` the first one shown.
// Returns the first row after this frame's input: a wheel notch over the list box (x, y, w, h)
// moves one row (up for a positive wheel value), the bar's arrow buttons (ids `id` and `id` + 1)
// one row, a click on its track above or below the thumb one page. The bar stands at barX, as
// tall as the box. When every row fits, nothing is drawn and the result is 0.
int32_t ScrollBar(Context& ctx, uint32_t id, float x, float y, float w, float h, float barX, int32_t first,
                  int32_t total, int32_t visible);

}  // namespace ui
