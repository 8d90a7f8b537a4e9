// A healing field's sphere: swelling in, pulsing, and shrinking away at the end of its lifetime.
#include <cmath>

#include <gtest/gtest.h>

#include "client/healing_fields.h"
#include "client/world_objects.h"
#include "ui/hud_sheet.h"

namespace healingfieldstest {

TEST(HealingFields, TheRadiusSwellsInAndShrinksAway)
{
    const tune::HealingFieldTuning settings;  // 6 m for 6 s
    const struct {
        float age;
        float size;  // the share m of the full field
    } cases[] = {
        {0.0f, 0.0f}, {1.0f / 12.0f, 0.5f}, {1.0f / 6.0f, 1.0f}, {3.0f, 1.0f},
        {5.4f, 0.5f}, {5.9f, 1.0f / 12.0f}, {6.0f, 0.0f}, {9.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // At time 0 the pulse is at its middle.
        const HealingFieldShape still = HealingFieldShapeOf(c.age, 0.0, settings);
        EXPECT_NEAR(still.radius, 6.0f * c.size, 1e-4f) << c.age;
        EXPECT_NEAR(still.faceAlpha, 0.025f * c.size, 1e-6f) << c.age;
        EXPECT_NEAR(still.rimAlpha, 0.45f * c.size, 1e-5f) << c.age;
        // A quarter of a pulse later it is at its crest.
        const HealingFieldShape crest = HealingFieldShapeOf(c.age, 1.0 / (4.0 * 1.6), settings);
        EXPECT_NEAR(crest.radius, 6.0f * c.size * 1.04f, 1e-4f) << c.age;
        EXPECT_NEAR(crest.faceAlpha, 0.025f * 1.28f * c.size, 1e-6f) << c.age;
        EXPECT_NEAR(crest.rimAlpha, 0.45f * 1.28f * c.size, 1e-5f) << c.age;
    }
}

// Over each field a "health" sprite of the power sheet, shrinking by 35 % and fading out over its
// first 1.6 s, in the field's colour.
TEST(HealingFields, EachFieldShowsTheHealthPictureFadingOverItsFirstMoments)
{
    const tune::HealingFieldTuning settings;
    HudSheet sheet;
    sheet.metadata.labels = {"grenade", "sentry", "invisibility", "shield", "health"};
    sheet.metadata.rows = 5;
    sheet.sprites.rows = 5;
    WorldObjects objects;
    const struct {
        float age;
        float size, alpha;  // 0 alpha: not queued
    } cases[] = {{0.0f, 0.42f, 0.95f}, {0.8f, 0.42f * (1.0f - 0.175f), 0.475f}, {1.6f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        objects.healingFields.push_back({uint16_t(objects.healingFields.size()), glm::vec3(c.age, 0.0f, 2.0f), c.age});
    }
    QueueHealingIndicators(objects, settings, sheet);
    ASSERT_EQ(sheet.sprites.sprites.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const SpriteSheet::WorldSprite& sprite = sheet.sprites.sprites[i];
        EXPECT_NEAR(sprite.halfSize * 2.0f, cases[i].size, 1e-5f) << i;
        EXPECT_NEAR(sprite.alpha, cases[i].alpha, 1e-5f) << i;
        EXPECT_FLOAT_EQ(sprite.centre.x, cases[i].age);
        EXPECT_NEAR(sprite.colour.y, 1.0f, 1e-6f);
        EXPECT_NEAR(sprite.colour.x, 0.3f, 1e-6f);
        // The last row of the sheet: the health bomb's picture.
        EXPECT_NEAR(sprite.t0, 4.0f / 5.0f, 0.001f);
    }

    // A sheet that names no "health" row shows nothing, and a new frame starts from an empty queue.
    sheet.metadata.labels = {"grenade", "sentry"};
    QueueHealingIndicators(objects, settings, sheet);
    EXPECT_TRUE(sheet.sprites.sprites.empty());
}

}  // namespace healingfieldstest
