#include "ui/label_contrast.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_context.h"

namespace ui {

namespace {

constexpr uint32_t kHoverRaise = 40;

float Linear(uint32_t channel)
{
    const float c = float(channel) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint32_t Raised(uint32_t colour, uint32_t raise)
{
    uint32_t result = colour & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        result |= std::min((colour >> shift & 0xffu) + raise, 255u) << shift;
    }
    return result;
}

}  // namespace

float RelativeLuminance(uint32_t colour)
{
    return 0.2126f * Linear(colour & 0xffu) + 0.7152f * Linear(colour >> 8 & 0xffu) +
           0.0722f * Linear(colour >> 16 & 0xffu);
}

float ContrastRatio(uint32_t a, uint32_t b)
{
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

uint32_t LabelColourOn(uint32_t fill)
{
    return ContrastRatio(fill, kLabelText) >= ContrastRatio(fill, kLabelDarkText) ? kLabelText : kLabelDarkText;
}

uint32_t HoveredFill(uint32_t fill, uint32_t label)
{
    for (uint32_t raise = kHoverRaise; raise > 0; --raise) {
        const uint32_t raised = Raised(fill, raise);
        if (ContrastRatio(raised, label) >= kMinLabelContrast) return raised;
    }
    return fill;
}

}  // namespace ui
