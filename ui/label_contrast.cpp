/*
 * Measures contrast between packed colours (red in the low byte) and picks label colours that
 * read. Luminance and contrast linearise sRGB bytes. ReadableOn searches along a straight line in
 * byte space from the label colour toward a target. FillUnder rebuilds what lies under a label
 * from the rectangles queued in the batch, blending them in linear light. LookOfLabel combines
 * these: it tests the label over a white and over a black world, and falls back to the dark plate.
 */
#include "ui/label_contrast.h"

#include <algorithm>
#include <cmath>

#include "render/ui_renderer.h"
#include "ui/ui_context.h"

namespace ui {

namespace {

constexpr uint32_t kHoverRaise = 40;

float Linear(uint32_t channel)
{
    const float c = float(channel) / 255.0f;
    // Standard sRGB decoding of one byte to linear light.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint32_t Raised(uint32_t colour, uint32_t raise)
{
    uint32_t result = colour & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each channel saturates at 255 on its own; the alpha byte is copied unchanged.
        result |= std::min((colour >> shift & 0xffu) + raise, 255u) << shift;
    }
    return result;
}

// Each of red, green and blue of `from` moved the fraction `t` of the way to `to`; alpha of `from`.
uint32_t Toward(uint32_t from, uint32_t to, float t)
{
    uint32_t result = from & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = float(from >> shift & 0xffu), b = float(to >> shift & 0xffu);
        result |= uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return result;
}

// A linear intensity as the sRGB byte the frame stores.
uint32_t Encoded(float linear)
{
    const float c = std::clamp(linear, 0.0f, 1.0f);
    // Standard sRGB encoding, clamped first so the byte stays in 0..255.
    const float v = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return uint32_t(std::lround(v * 255.0f));
}

// `over` on `under`, by the alpha of `over`, in linear light as the frame blends them; opaque.
uint32_t Blend(uint32_t under, uint32_t over)
{
    // The result is opaque: the alpha of `over` has already been spent on the mix.
    const float a = float(over >> 24) / 255.0f;
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float mixed = Linear(over >> shift & 0xffu) * a + Linear(under >> shift & 0xffu) * (1.0f - a);
        result |= Encoded(mixed) << shift;
    }
    return result;
}

// Nothing lies under a label but what its box shares with a fill; a hundredth of a pixel is no
// overhang.
constexpr float kSlack = 0.01f;

}  // namespace

float RelativeLuminance(uint32_t colour)
{
    // Rec. 709 weights on the linear channels.
    return 0.2126f * Linear(colour & 0xffu) + 0.7152f * Linear(colour >> 8 & 0xffu) +
           0.0722f * Linear(colour >> 16 & 0xffu);
}

float ContrastRatio(uint32_t a, uint32_t b)
{
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 on each side keeps black from dividing by zero; black on white gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

uint32_t LabelColourOn(uint32_t fill)
{
    // On a tie, the light text wins.
    return ContrastRatio(fill, kLabelText) >= ContrastRatio(fill, kLabelDarkText) ? kLabelText : kLabelDarkText;
}

uint32_t HoveredFill(uint32_t fill, uint32_t label)
{
    // Tries raises from 40 down to 1 and keeps the first, largest one that still reads; if none
    // reads, the fill is returned unraised.
    for (uint32_t raise = kHoverRaise; raise > 0; --raise) {
        const uint32_t raised = Raised(fill, raise);
        if (ContrastRatio(raised, label) >= kMinLabelContrast) return raised;
    }
    return fill;
}

uint32_t ReadableOn(uint32_t fill, uint32_t colour, float least)
{
    const auto reads = [fill, least](uint32_t c) { return ContrastRatio(fill, c) >= least; };
    if (reads(colour)) return colour;
    uint32_t target = LabelColourOn(fill);
    // When the label text fails, falls back to plain white or black, whichever contrasts more.
    if (!reads(target)) target = ContrastRatio(fill, 0xffffffffu) >= ContrastRatio(fill, 0xff000000u) ? 0xffffffffu
                                                                                                       : 0xff000000u;
    // Not even white or black reaches `least` here, so the target is returned with the colour's
    // alpha, without any search.
    if (!reads(target)) return target | (colour & 0xff000000u);
    // On the way a dark colour to a light label (or the other way) first passes the fill's own
    // shade: the first step that reads, then halving back towards the step before it.
    constexpr int kSteps = 32;
    // A coarse scan in 32 steps. `after` starts at 1, where the target is known to read; if step
    // 10 is the first to read, the bracket is 9/32..10/32.
    float before = 0.0f, after = 1.0f;
    for (int step = 1; step <= kSteps; ++step) {
        const float t = float(step) / float(kSteps);
        if (reads(Toward(colour, target, t))) {
            after = t;
            break;
        }
        before = t;
    }
    // Twelve halvings narrow a 1/32 bracket to 1/131072, and the end that reads is returned.
    for (int halving = 0; halving < 12; ++halving) {
        const float middle = (before + after) * 0.5f;
        if (reads(Toward(colour, target, middle))) {
            after = middle;
        } else {
            before = middle;
        }
    }
    return Toward(colour, target, after);
}

bool PictureUnder(const render::UiRenderer& batch, float x, float y, float w, float h)
{
    const float mx = x + w * 0.5f, my = y + h * 0.5f;
    // Only the label's middle is tested against sheet cells.
    for (const render::UiFill& under : batch.fills) {
        if (under.picture && mx >= under.x && mx <= under.x + under.w && my >= under.y && my <= under.y + under.h)
            return true;
    }
    return false;
}

bool FillUnder(const render::UiRenderer& batch, float x, float y, float w, float h, uint32_t world, uint32_t& fill)
{
    if (PictureUnder(batch, x, y, w, h)) return false;
    bool onFill = false;
    for (const render::UiFill& under : batch.fills) {
        // A rectangle counts only when it encloses the whole label box, to within kSlack.
        if (under.picture || under.x > x + kSlack || under.y > y + kSlack || under.x + under.w < x + w - kSlack ||
            under.y + under.h < y + h - kSlack)
            continue;
        // Rectangles are blended in the order they were queued; the first one goes over `world`.
        fill = Blend(onFill ? fill : world, under.colour);
        onFill = true;
    }
    return onFill;
}

bool ReadableOnWorld(uint32_t brightest, uint32_t darkest, uint32_t colour, uint32_t& readable)
{
    constexpr float kLeast = kMinLabelContrast + kRoundingAllowance;
    const auto reads = [&](uint32_t c) {
        return std::min(ContrastRatio(brightest, c), ContrastRatio(darkest, c)) >= kLeast;
    };
    // Candidates in order: the colour itself, then the colour adjusted for the darkest fill, then
    // for the brightest; each must read on both fills.
    const uint32_t candidates[] = {colour, ReadableOn(darkest, colour, kLeast), ReadableOn(brightest, colour, kLeast)};
    for (const uint32_t candidate : candidates) {
        if (reads(candidate)) {
            readable = candidate;
            return true;
        }
    }
    return false;
}

LabelLook LookOfLabel(const render::UiRenderer& batch, float x, float y, float w, float h, uint32_t colour)
{
    LabelLook look{colour, false};
    // See-through labels and labels over a picture keep their colour and get no plate.
    if (colour >> 24 != 0xffu || PictureUnder(batch, x, y, w, h)) return look;
    uint32_t brightest = 0, darkest = 0;
    // The same rectangles blended over a white world give the brightest the fill can show, and
    // over a black world the darkest.
    if (FillUnder(batch, x, y, w, h, 0xffffffffu, brightest)) {
        FillUnder(batch, x, y, w, h, 0xff000000u, darkest);
        if (ReadableOnWorld(brightest, darkest, colour, look.colour)) return look;
    }
    // No colour reads over every world, so the label gets its own plate, and the colour is made to
    // read on that.
    look.plate = true;
    look.colour = ReadableOn(kLabelPlate, colour, kMinLabelContrast + kRoundingAllowance);
    return look;
}

}  // namespace ui
