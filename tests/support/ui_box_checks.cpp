/*
 * Checks a recorded list of UI boxes for layout and legibility problems and wraps the results as
 * gtest assertions. The record is treated as drawing order, so earlier boxes lie under later ones.
 * Each problem comes back as a line built by DescribeBox. OverlappingTexts and BoxesOutside feed
 * FitsFramebuffer, and TextsOutsideTheirBoxes feeds TextsFitTheirBoxes. LabelsBelowContrast feeds
 * LabelsReadOnTheirFills: it blends each text's backing rectangles over white and over black, then
 * measures the worse contrast. Comparisons allow kSlack, so sub-pixel placement is not counted.
 */
#include "support/ui_box_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace testsupport {

namespace {

// Layouts place boxes on fractions of a pixel; a hundredth is no overlap anyone sees.
constexpr float kSlack = 0.01f;

// Equal strings within two pixels on both axes are taken as a text and its drop shadow, whose
// overlap is expected.
bool IsShadowPair(const render::UiBox& a, const render::UiBox& b) {
    return a.text == b.text && std::fabs(a.x - b.x) <= 2.0f + kSlack && std::fabs(a.y - b.y) <= 2.0f + kSlack;
}

// Boxes must overlap by more than kSlack on both axes; e.g. one spanning 0 to 10 and another
// starting at 10.005 do not count.
bool Overlap(const render::UiBox& a, const render::UiBox& b) {
    return a.x + a.w > b.x + kSlack && b.x + b.w > a.x + kSlack && a.y + a.h > b.y + kSlack &&
           b.y + b.h > a.y + kSlack;
}

// Text, and any value the switch does not list, reach the final return.
const char* KindName(render::UiBoxKind kind) {
    switch (kind) {
        case render::UiBoxKind::Rect: return "rect";
        case render::UiBoxKind::Outline: return "outline";
        case render::UiBoxKind::Cell: return "cell";
        case render::UiBoxKind::Text: break;
    }
    return "text";
}

// The contrast measure of the web's accessibility guidelines, on colours 0xAABBGGRR.
float Channel(uint32_t colour, int shift) {
    // Decodes one 8-bit sRGB channel to linear light; shift 0 is red, 8 green, 16 blue, e.g. 0x80
    // gives about 0.216.
    const float c = float(colour >> shift & 0xffu) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(uint32_t colour) {
    // Relative luminance: the linear channels weighted by the eye's sensitivity, green most.
    return 0.2126f * Channel(colour, 0) + 0.7152f * Channel(colour, 8) + 0.0722f * Channel(colour, 16);
}

float Contrast(uint32_t a, uint32_t b) {
    const float la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1:1 for equal luminances to 21:1 for white on black, (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

uint8_t Encoded(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    // The inverse of Channel: linear light clamped to 0..1 and encoded back to an 8-bit sRGB
    // value.
    return uint8_t(std::lround(255.0f * (c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f)));
}

// `over` blended onto `under` by its alpha, in linear light as the frame blends them.
uint32_t Blend(uint32_t under, uint32_t over) {
    // The top byte is the over colour's alpha; the result is always opaque.
    const float a = float(over >> 24) / 255.0f;
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // E.g. black at alpha 0x80 over white gives linear 0.498 per channel, which encodes to
        // about 187 (0xbb).
        result |= uint32_t(Encoded(Channel(over, shift) * a + Channel(under, shift) * (1.0f - a))) << shift;
    }
    return result;
}

bool Around(const render::UiBox& outer, const render::UiBox& inner) {
    // True when `outer` contains `inner`, allowing kSlack on each side.
    return outer.x <= inner.x + kSlack && outer.y <= inner.y + kSlack &&
           outer.x + outer.w >= inner.x + inner.w - kSlack && outer.y + outer.h >= inner.y + inner.h - kSlack;
}

}  // namespace

std::string DescribeBox(const render::UiBox& box) {
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f,%.1f %.1fx%.1f)", box.x, box.y, box.w, box.h);
    // Texts are named by their string, all other boxes by their kind.
    if (box.kind == render::UiBoxKind::Text) return "\"" + box.text + "\" " + where;
    return std::string(KindName(box.kind)) + " " + where;
}

std::vector<std::string> OverlappingTexts(const render::UiBoxRecord& boxes) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].kind != render::UiBoxKind::Text) continue;
        // Starting j after i tests each pair of texts once.
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[j].kind != render::UiBoxKind::Text) continue;
            if (Overlap(boxes[i], boxes[j]) && !IsShadowPair(boxes[i], boxes[j]))
                faults.push_back(DescribeBox(boxes[i]) + " overlaps " + DescribeBox(boxes[j]));
        }
    }
    return faults;
}

std::vector<std::string> TextsOutsideTheirBoxes(const render::UiBoxRecord& boxes) {
    std::vector<std::string> faults;
    for (const render::UiBox& text : boxes) {
        if (text.kind != render::UiBoxKind::Text) continue;
        // The text's centre chooses which box it belongs to.
        const float mx = text.x + text.w / 2.0f, my = text.y + text.h / 2.0f;
        const render::UiBox* own = nullptr;
        for (const render::UiBox& box : boxes) {
            if (box.kind != render::UiBoxKind::Rect && box.kind != render::UiBoxKind::Outline) continue;
            if (mx < box.x || mx > box.x + box.w || my < box.y || my > box.y + box.h) continue;
            // The smallest rect or outline holding the centre is its own, i.e. the innermost
            // panel; on equal areas the first one found stays.
            if (own == nullptr || box.w * box.h < own->w * own->h) own = &box;
        }
        // A text lying in no rect or outline is not checked here.
        if (own == nullptr) continue;
        // A text that touches its box's side reads as spilling out of it.
        const float clear = 0.5f;
        // The text must keep half a pixel clear of every side of its box.
        if (text.x < own->x + clear || text.y < own->y + clear || text.x + text.w > own->x + own->w - clear ||
            text.y + text.h > own->y + own->h - clear)
            faults.push_back(DescribeBox(text) + " leaves its box " + DescribeBox(*own));
    }
    return faults;
}

std::vector<std::string> BoxesOutside(const render::UiBoxRecord& boxes, float width, float height) {
    std::vector<std::string> faults;
    for (const render::UiBox& box : boxes) {
        // The framebuffer runs from (0,0) to (width,height), with kSlack allowed on each side.
        if (box.x < -kSlack || box.y < -kSlack || box.x + box.w > width + kSlack || box.y + box.h > height + kSlack)
            faults.push_back(DescribeBox(box) + " leaves the framebuffer");
    }
    return faults;
}

testing::AssertionResult OnDarkPlate(const render::UiBoxRecord& boxes, const std::string& text) {
    // Only the first text drawn with this string is checked; both outcomes return from inside the
    // loop.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const render::UiBox& line = boxes[i];
        if (line.kind != render::UiBoxKind::Text || line.text != text) continue;
        // Only boxes drawn before the text can lie behind it.
        for (size_t j = 0; j < i; ++j) {
            const render::UiBox& plate = boxes[j];
            const uint32_t c = plate.colour;
            // Dark means each colour channel at most 0x30 and an alpha of at least 0xb3, about 70
            // percent opaque.
            const bool dark = (c & 0xff) <= 0x30 && (c >> 8 & 0xff) <= 0x30 && (c >> 16 & 0xff) <= 0x30 &&
                              (c >> 24) >= 0xb3;
            // The plate must contain the whole line with no slack.
            if (plate.kind == render::UiBoxKind::Rect && dark && plate.x <= line.x && plate.y <= line.y &&
                plate.x + plate.w >= line.x + line.w && plate.y + plate.h >= line.y + line.h)
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << DescribeBox(line) << " has no dark plate behind it";
    }
    return testing::AssertionFailure() << "\"" << text << "\" was not drawn";
}

std::vector<std::string> LabelsBelowContrast(const render::UiBoxRecord& boxes) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const render::UiBox& text = boxes[i];
        if (text.kind != render::UiBoxKind::Text) continue;
        // A shadow is drawn just before its text, a pixel or two off.
        if (i + 1 < boxes.size() && boxes[i + 1].kind == render::UiBoxKind::Text && IsShadowPair(text, boxes[i + 1]))
            continue;
        const float mx = text.x + text.w / 2.0f, my = text.y + text.h / 2.0f;
        bool onFill = false, onPicture = false;
        // What lies under a see-through panel is the world: white at its brightest, black at its
        // darkest.
        uint32_t bright = 0, dark = 0;
        for (size_t j = 0; j < i; ++j) {
            const render::UiBox& box = boxes[j];
            // Each rect around the text is blended over what lay under it so far; the first starts
            // from the world at its brightest and darkest.
            if (box.kind == render::UiBoxKind::Rect && Around(box, text)) {
                bright = Blend(onFill ? bright : 0xffffffffu, box.colour);
                dark = Blend(onFill ? dark : 0xff000000u, box.colour);
                onFill = true;
                // A rect drawn after a picture covers it again, so the picture no longer counts.
                onPicture = false;
            } else if (box.kind == render::UiBoxKind::Cell && mx >= box.x && mx <= box.x + box.w && my >= box.y &&
                       my <= box.y + box.h) {
                // A cell under the text's centre is taken as a picture, whose contrast is not
                // measured, unless a later rect covers it.
                onPicture = true;
            }
        }
        if (onPicture) continue;
        if (!onFill) {
            // Over the world, which may be as pale or as dark as any colour, nothing reads.
            if (text.colour >> 24 == 0xffu)
                faults.push_back(DescribeBox(text) + " stands on the world with nothing under it");
            continue;
        }
        // Of the two backgrounds seen through the panel, the one giving the lower contrast is
        // taken, so the worst case is judged.
        const uint32_t fill = Contrast(text.colour, bright) < Contrast(text.colour, dark) ? bright : dark;
        const float ratio = Contrast(text.colour, fill);
        // 4.5:1 is the guidelines' minimum contrast for normal-sized text.
        if (ratio < 4.5f) {
            char line[64];
            std::snprintf(line, sizeof line, " reads %.2f:1 on 0x%08x (text 0x%08x)", ratio, fill, text.colour);
            faults.push_back(DescribeBox(text) + line);
        }
    }
    return faults;
}

testing::AssertionResult LabelsReadOnTheirFills(const render::UiBoxRecord& boxes) {
    const std::vector<std::string> faults = LabelsBelowContrast(boxes);
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    result << faults.size() << " labels below 4.5:1 on their fill:";
    for (const std::string& fault : faults) result << "\n  " << fault;
    return result;
}

testing::AssertionResult TextsFitTheirBoxes(const render::UiBoxRecord& boxes) {
    const std::vector<std::string> faults = TextsOutsideTheirBoxes(boxes);
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    result << faults.size() << " texts outside their boxes:";
    for (const std::string& fault : faults) result << "\n  " << fault;
    return result;
}

testing::AssertionResult FitsFramebuffer(const render::UiBoxRecord& boxes, float width, float height) {
    // Overlaps and boxes outside the framebuffer are reported together in one failure message.
    std::vector<std::string> faults = OverlappingTexts(boxes);
    const std::vector<std::string> outside = BoxesOutside(boxes, width, height);
    faults.insert(faults.end(), outside.begin(), outside.end());
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult result = testing::AssertionFailure();
    result << faults.size() << " layout faults at " << width << "x" << height << ":";
    for (const std::string& fault : faults) result << "\n  " << fault;
    return result;
}

}  // namespace testsupport
