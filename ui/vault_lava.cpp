/*
 * Builds the lava's texture as a repeating cellular pattern and computes how far it has drifted.
 * BuildLavaImage scatters one point per cell of a 5 by 5 grid from a fixed seed. For each pixel it
 * finds the nearest and second-nearest points among the wrapped neighbouring cells: a small gap
 * between the two makes a bright seam, and a swirl of whole waves warms the cells' insides. Ramp
 * turns the resulting heat into a colour.
 */
#include "ui/vault_lava.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/next_rand01.h"

namespace vault {

namespace {

constexpr int kCells = 5;  // feature points per side of the repeat
constexpr uint32_t kLavaSeed = 0x1A7A5EEDu;

struct Colour {
    float r, g, b;
};

// Dark crust red, through orange, to the near-white of the hottest seams (sRGB, 0..255).
Colour Ramp(float heat) {
    // Heat is clamped to 0..1 and stretched over three segments. The cap on i keeps heat 1 (at =
    // 3) on the last stop with t = 1, rather than reading past the table. Heat 0.5 gives at = 1.5,
    // i = 1, t = 0.5, so red is 170 + 75 * 0.5 = 207.5.
    const Colour stops[4] = {{62.0f, 10.0f, 4.0f}, {170.0f, 42.0f, 10.0f}, {245.0f, 140.0f, 40.0f}, {255.0f, 235.0f, 170.0f}};
    const float at = std::clamp(heat, 0.0f, 1.0f) * 3.0f;
    const int i = std::min(int(at), 2);
    const float t = at - float(i);
    return {stops[i].r + (stops[i + 1].r - stops[i].r) * t, stops[i].g + (stops[i + 1].g - stops[i].g) * t,
            stops[i].b + (stops[i + 1].b - stops[i].b) * t};
}

}  // namespace

render::DecodedImage BuildLavaImage() {
    // One feature point per cell; distances wrap around the repeat, so the picture has no seams.
    glm::vec2 points[kCells][kCells];
    uint32_t state = kLavaSeed;
    for (auto& row : points) {
        for (glm::vec2& point : row) {
            // x is drawn in its own statement because the order in which a constructor's arguments
            // are evaluated is unspecified, and a fixed order keeps the points the same on every
            // build.
            const float x = NextRand01(state);
            point = glm::vec2(x, NextRand01(state));
        }
    }
    float phase[3];
    for (float& p : phase) p = NextRand01(state) * 6.2831853f;

    render::DecodedImage image;
    image.width = image.height = kLavaImageSide;
    image.rgba.resize(size_t(kLavaImageSide) * kLavaImageSide * 4);
    for (int y = 0; y < kLavaImageSide; ++y) {
        for (int x = 0; x < kLavaImageSide; ++x) {
            // Pixel centres in cell units, 0..5: pixel 0 gives 0.5 / 128 * 5, about 0.02.
            const float u = (float(x) + 0.5f) / float(kLavaImageSide) * float(kCells);
            const float v = (float(y) + 0.5f) / float(kLavaImageSide) * float(kCells);
            float nearest = 1e9f, second = 1e9f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cx = int(std::floor(u)) + dx, cy = int(std::floor(v)) + dy;
                    // The double modulo wraps cell -1 to 4 so the pattern joins at its edges. The
                    // position still uses the unwrapped cell, so distances are measured across the
                    // seam.
                    const glm::vec2& point = points[(cy % kCells + kCells) % kCells][(cx % kCells + kCells) % kCells];
                    const float px = float(cx) + point.x - u, py = float(cy) + point.y - v;
                    const float d = std::sqrt(px * px + py * py);
                    // Keeps the two smallest distances: a new nearest pushes the old one down to
                    // second.
                    if (d < nearest) {
                        second = nearest;
                        nearest = d;
                    } else if (d < second) {
                        second = d;
                    }
                }
            }
            // Seams where two cells meet; each cell cools towards its middle, with slow swirls
            // (whole waves per repeat, so they wrap too).
            const float seam = std::exp(-(second - nearest) * 7.0f);
            // tau makes one full wave per repeat, so the whole-number multiples used below repeat
            // exactly at the image's edges.
            const float tau = 6.2831853f / float(kCells);
            const float swirl = 0.5f + 0.25f * std::sin(u * tau * 2.0f + std::sin(v * tau + phase[0]) * 1.5f + phase[1]) +
                                0.25f * std::sin(v * tau * 3.0f + std::sin(u * tau * 2.0f + phase[2]) * 1.2f);
            // The swirl adds up to 0.25 and fades as nearest grows, and a seam adds up to 0.65
            // where the two distances are equal. That can reach 1.1, and a nearest above 1 makes
            // the swirl term negative: Ramp clamps both.
            const float heat = 0.2f + 0.25f * swirl * (1.0f - nearest) + 0.65f * seam;
            const Colour c = Ramp(heat);
            uint8_t* out = image.rgba.data() + (size_t(y) * kLavaImageSide + size_t(x)) * 4;
            out[0] = uint8_t(std::lround(c.r));
            out[1] = uint8_t(std::lround(c.g));
            out[2] = uint8_t(std::lround(c.b));
            out[3] = 255;
        }
    }
    return image;
}

glm::vec2 LavaTextureOffset(float now) {
    const float u = kLavaFlowU * now, v = kLavaFlowV * now;
    // Subtracting the floor keeps both parts in 0..1, negative times too: at now = 30, u = 1.2
    // becomes 0.2.
    return glm::vec2(u - std::floor(u), v - std::floor(v));
}

}  // namespace vault
