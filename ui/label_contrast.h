#pragma once
// How well a label reads on its fill: the contrast ratio of two colours (0xAABBGGRR, alpha not
// counted) as the web's accessibility guidelines define it, from 1 (the same) to 21 (black on
// white), and the label colour and pointer-over fill that keep a button's label readable.
#include <cstdint>

namespace ui {

// Every button label reads at least this well on its fill, in every state.
constexpr float kMinLabelContrast = 4.5f;

float RelativeLuminance(uint32_t colour);
float ContrastRatio(uint32_t a, uint32_t b);

// The light label text, or the dark one on a fill where the light one reads worse.
uint32_t LabelColourOn(uint32_t fill);

// A fill of its own under the pointer: each of red, green and blue raised by 40 (saturating, alpha
// kept), or by less where the full raise would leave `label` reading below kMinLabelContrast.
uint32_t HoveredFill(uint32_t fill, uint32_t label);

}  // namespace ui
