#pragma once
// How well a label reads on its fill: the contrast ratio of two colours (0xAABBGGRR, alpha not
// counted) as the web's accessibility guidelines define it, from 1 (the same) to 21 (black on
// white), the label colour and pointer-over fill that keep a button's label readable, and the
// colour (and, where no colour reads, the plate) any label drawn in the frame takes so that it reads.
#include <cstdint>

namespace render {
struct UiRenderer;
}

namespace ui {

// Every label on a fill, a button's in every state or any other, reads at least this well on it.
constexpr float kMinLabelContrast = 4.5f;

float RelativeLuminance(uint32_t colour);
float ContrastRatio(uint32_t a, uint32_t b);

// The light label text, or the dark one on a fill where the light one reads worse.
uint32_t LabelColourOn(uint32_t fill);

// A fill of its own under the pointer: each of red, green and blue raised by 40 (saturating, alpha
// kept), or by less where the full raise would leave `label` reading below kMinLabelContrast.
uint32_t HoveredFill(uint32_t fill, uint32_t label);

// The frame stores each layer as sRGB bytes before the next is blended over it: a colour chosen
// to read on a fill worked out here reads on the drawn one only with this much to spare.
constexpr float kRoundingAllowance = 0.05f;

// `colour` when it reads at `least` on `fill`; otherwise the colour nearest to it on the way to
// the label text that reads better there (to white or black, should neither label text do) that
// does. Alpha is kept.
uint32_t ReadableOn(uint32_t fill, uint32_t colour, float least = kMinLabelContrast);

// The fill under a label at (x, y, w, h) as the frame shows it: the filled rectangles queued this
// frame around it whole, each blended over the ones before it by its alpha in linear light, as the
// frame blends them, the first over `world` (what lies behind a see-through panel). False when no
// rectangle is around it, or a sheet cell, which is drawn over them, lies under its middle.
bool FillUnder(const render::UiRenderer& batch, float x, float y, float w, float h, uint32_t world, uint32_t& fill);

// True with `readable` set to `colour` when it reads, with kRoundingAllowance to spare, on a fill
// that shows as `brightest` over a white world and as `darkest` over a black one (the same for an
// opaque fill), or else to the nearest colour that reads so on both; false when no colour does.
bool ReadableOnWorld(uint32_t brightest, uint32_t darkest, uint32_t colour, uint32_t& readable);

// Whether a sheet cell queued this frame lies under the middle of (x, y, w, h).
bool PictureUnder(const render::UiRenderer& batch, float x, float y, float w, float h);

// How a label at (x, y, w, h) is drawn so that it reads over whatever may lie under it: in `colour`
// or the nearest colour that reads on its fill over any world; on a plate of its own (`plate`, an
// opaque dark rectangle around it, in `colour` made to read there) where no colour does, that is
// over the world with no fill under it or over a see-through fill. A see-through label (a shadow, a
// line fading out) and one on a picture keep their colour and have no plate.
struct LabelLook {
    uint32_t colour = 0;
    bool plate = false;
};
LabelLook LookOfLabel(const render::UiRenderer& batch, float x, float y, float w, float h, uint32_t colour);

// The plate under a label that no colour makes read over what lies under it: opaque near-black,
// reaching kLabelPlatePad times the text's scale beyond its box on every side.
constexpr uint32_t kLabelPlate = 0xff100c0a;
constexpr float kLabelPlatePad = 2.0f;

}  // namespace ui
