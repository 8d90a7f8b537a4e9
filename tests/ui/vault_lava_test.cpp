// The lava at the bottom of the vault's pit: its texture flows with the clock, lies across the
// surface in repeats of a few metres, and reads as lava: seamless, red to orange, with bright seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/vault_lava.h"
#include "ui/vault_models.h"

namespace vault_lava_test {

TEST(VaultLava, TheTextureOffsetAdvancesWithTheClock) {
    struct Case {
        float from, to;
    };
    const Case cases[] = {{0.0f, 0.5f}, {1.0f, 3.0f}, {10.0f, 10.25f}, {100.0f, 107.0f}};
    for (const Case& c : cases) {
        const glm::vec2 a = vault::LavaTextureOffset(c.from);
        const glm::vec2 b = vault::LavaTextureOffset(c.to);
        // Within one repeat, and moved on by the flow times the time (modulo a whole repeat).
        for (const glm::vec2& o : {a, b}) {
            EXPECT_GE(o.x, 0.0f);
            EXPECT_LT(o.x, 1.0f);
            EXPECT_GE(o.y, 0.0f);
            EXPECT_LT(o.y, 1.0f);
        }
        const float du = b.x - a.x - vault::kLavaFlowU * (c.to - c.from);
        const float dv = b.y - a.y - vault::kLavaFlowV * (c.to - c.from);
        EXPECT_NEAR(du - std::round(du), 0.0f, 1e-4f) << c.from << " to " << c.to;
        EXPECT_NEAR(dv - std::round(dv), 0.0f, 1e-4f) << c.from << " to " << c.to;
        EXPECT_NE(a, b);
    }
    EXPECT_EQ(vault::LavaTextureOffset(0.0f), glm::vec2(0.0f));
}

TEST(VaultLava, TheSurfaceCarriesTheTextureInRepeatsOfAFewMetres) {
    const vault::VaultSettings settings;
    const vault::VaultMesh lava = vault::BuildVaultLavaMesh(settings);
    ASSERT_EQ(lava.vertices.size(), 4u);
    for (const render::PartVertex& v : lava.vertices) {
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x / vault::kLavaTileMetres);
        EXPECT_FLOAT_EQ(v.uv.y, v.position.z / vault::kLavaTileMetres);
    }
}

TEST(VaultLava, ThePictureIsSeamlessMoltenRedAndOrangeWithBrightSeams) {
    const render::DecodedImage image = vault::BuildLavaImage();
    const int side = vault::kLavaImageSide;
    ASSERT_EQ(image.width, side);
    ASSERT_EQ(image.height, side);
    ASSERT_EQ(image.rgba.size(), size_t(side) * side * 4);
    EXPECT_EQ(vault::BuildLavaImage().rgba, image.rgba);
    auto at = [&](int x, int y) { return image.rgba.data() + (size_t(y) * side + size_t(x)) * 4; };
    auto step = [](const uint8_t* a, const uint8_t* b) {
        return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
    };
    // Across the wrap the picture changes no more than between neighbouring pixels inside it.
    int inside = 0, across = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) inside = std::max({inside, step(at(x, y), at(x + 1, y)), step(at(y, x), at(y, x + 1))});
        across = std::max({across, step(at(side - 1, y), at(0, y)), step(at(y, side - 1), at(y, 0))});
    }
    EXPECT_LE(across, inside);
    int hot = 0, dark = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint8_t* p = at(x, y);
            EXPECT_EQ(p[3], 255);
            // Red leads everywhere: no grey, no blue.
            EXPECT_GE(p[0], p[1]);
            EXPECT_GE(p[1], p[2]);
            hot += p[0] > 240 && p[1] > 150 ? 1 : 0;
            dark += p[1] < 70 ? 1 : 0;  // deep red, cooling
        }
    }
    const int pixels = side * side;
    EXPECT_GT(hot, pixels / 20);
    EXPECT_LT(hot, pixels / 2);
    EXPECT_GT(dark, pixels / 4) << hot << " hot";
}

}  // namespace vault_lava_test
