// The crosshair opens for the weapon held: its arms start outside the widest pellet of a volley,
// projected with the camera's own projection, at each weapon's spread and window height.
#include <cmath>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "client/camera.h"
#include "client/crosshair_spread.h"
#include "game/shot_geometry.h"
#include "game/tuning.h"
#include "render/renderer.h"

namespace crosshairspreadtest {

// The distance in pixels from the screen centre of a direction seen by a camera that looks along -z.
float PixelsFromCentre(const glm::mat4& projection, const glm::vec3& direction, int width, int height)
{
    const glm::vec4 clip = projection * glm::vec4(direction, 0.0f) + projection * glm::vec4(0, 0, 0, 1);
    const float x = clip.x / clip.w * 0.5f * float(width);
    const float y = clip.y / clip.w * 0.5f * float(height);
    return std::sqrt(x * x + y * y);
}

TEST(CrosshairSpread, TheGapOpensToEachWeaponsWidestPellet)
{
    const tune::Tuning tuning;
    const struct {
        int width, height;
    } sizes[] = {{1600, 900}, {1920, 1080}, {1280, 720}};
    for (const auto& size : sizes) {
        Camera camera;
        camera.fieldOfView = tuning.camera.fieldOfView;
        const glm::mat4 projection = Camera::Projection(camera, size.width, size.height, tuning.camera);
        for (int row = 0; row < kWeaponRowCount; ++row) {
            const tune::WeaponTuning& weapon = tuning.Weapon(row);
            SCOPED_TRACE(::testing::Message() << weapon.displayName << " at " << size.width << "x" << size.height);
            const float spread = CrosshairSpreadPixels(weapon.spread, camera.fieldOfView, size.height);
            // The widest of many volleys' pellets.
            float widest = 0.0f;
            for (uint32_t shot = 0; shot < 200; ++shot) {
                for (uint32_t pellet = 0; pellet < uint32_t(std::max(weapon.pellets, 1)); ++pellet) {
                    const glm::vec3 direction = ApplyShotSpread({0.0f, 0.0f, -1.0f}, shot, pellet, weapon);
                    widest = std::fmax(widest, PixelsFromCentre(projection, direction, size.width, size.height));
                }
            }
            EXPECT_NEAR(spread, widest, std::fmax(0.03f * widest, 0.5f)) << "the opening follows the pellets";
            // The arms' inner ends stand the style's gap outside that opening.
            std::vector<render::CrosshairVertex> vertices;
            render::BuildCrosshair(tuning.renderer.crosshair, spread, vertices);
            const size_t colouredRightArm = tuning.renderer.crosshair.outline ? 24 : 0;
            ASSERT_GT(vertices.size(), colouredRightArm);
            EXPECT_FLOAT_EQ(vertices[colouredRightArm].x, tuning.renderer.crosshair.gap + spread);
            EXPECT_GE(vertices[colouredRightArm].x, widest) << "pellets land outside the crosshair";
        }
    }
}

TEST(CrosshairSpread, ANarrowerViewOpensWider)
{
    // The scoped or aimed view's smaller field of view shows the same cone larger.
    EXPECT_GT(CrosshairSpreadPixels(5.0f, 40.0f, 900), CrosshairSpreadPixels(5.0f, 70.0f, 900));
    EXPECT_EQ(CrosshairSpreadPixels(0.0f, 70.0f, 900), 0.0f);
    EXPECT_EQ(CrosshairSpreadPixels(5.0f, 70.0f, 0), 0.0f);
}

}  // namespace crosshairspreadtest
