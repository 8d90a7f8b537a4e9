#pragma once

// Driving the widget context without a GL context: frames are ended with the batch emptied first,
// so that rendering makes no GL call, and the quads a widget queued are read back as rectangles.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/ui_context.h"

namespace uitest {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// One queued quad: its corners, the first vertex's texture coordinate and its colour.
struct Quad {
    float x = 0, y = 0, w = 0, h = 0;
    float u = 0, v = 0;
    uint32_t colour = 0;
    bool solid = false;  // samples the atlas's solid block: a rectangle, not a glyph
};

inline uint32_t ColourOf(const render::UiVertex& vertex) {
    return uint32_t(vertex.colour[0]) | uint32_t(vertex.colour[1]) << 8 | uint32_t(vertex.colour[2]) << 16 |
           uint32_t(vertex.colour[3]) << 24;
}

inline std::vector<Quad> Quads(const std::vector<render::UiVertex>& vertices) {
    std::vector<Quad> quads;
    for (size_t i = 0; i + 6 <= vertices.size(); i += 6) {
        const render::UiVertex& a = vertices[i];
        const render::UiVertex& c = vertices[i + 2];
        quads.push_back(Quad{a.x, a.y, c.x - a.x, c.y - a.y, a.u, a.v, ColourOf(a), a.u == 0.0625f && c.u == 0.0625f});
    }
    return quads;
}

inline std::vector<Quad> Quads(const ui::Context& ctx) { return Quads(ctx.batch.uiVertices); }

// The glyph a text quad shows, from its texture coordinate.
inline int GlyphOf(const Quad& quad) {
    const int column = int(quad.u * 128.0f) / 8, row = int(quad.v * 80.0f) / 8;
    return row * 16 + column;
}

inline void EndFrameWithoutDrawing(ui::Context& ctx) {
    ctx.batch.uiVertices.clear();
    ctx.batch.spriteVertices.clear();
    ctx.EndFrame();
}

inline ui::Input MouseAt(float x, float y, bool down = false, bool pressed = false) {
    ui::Input input;
    input.mouseX = x;
    input.mouseY = y;
    input.mouseDown = down ? 1 : 0;
    input.mousePressed = pressed ? 1 : 0;
    return input;
}

// Whether a label drawn in `drawn` shows the colour `wanted`: that colour itself, or that colour
// moved part of the way towards a label text (the light, the dark, white or black), as a label on
// a fill is moved so that it reads there (label_contrast.h). Alpha is the same.
inline bool ShowsAs(uint32_t drawn, uint32_t wanted) {
    if (drawn == wanted) return true;
    if (drawn >> 24 != wanted >> 24) return false;
    for (const uint32_t target : {ui::kLabelText, ui::kLabelDarkText, 0xffffffffu, 0xff000000u}) {
        // The fractions of the way that round each channel to the drawn one, all channels at once.
        float lo = 0.0f, hi = 1.0f;
        for (int shift = 0; shift < 24; shift += 8) {
            const float a = float(wanted >> shift & 0xffu), b = float(target >> shift & 0xffu);
            const float d = float(drawn >> shift & 0xffu);
            if (a == b) {
                if (d != a) hi = -1.0f;
                continue;
            }
            const float t0 = (d - 0.5f - a) / (b - a), t1 = (d + 0.5f - a) / (b - a);
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        if (lo <= hi) return true;
    }
    return false;
}

}  // namespace uitest
