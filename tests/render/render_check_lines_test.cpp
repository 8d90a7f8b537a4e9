// What the render check reports against what its scenes hold: the level's chunk count is the
// level's own, however many models are drawn after it, and the tracers scene has rounds in flight.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "gl_test_context.h"
#include "tools/render_check/check_scene.h"
#include "tools/render_check/effect_scenes.h"

namespace render_check_lines_test {

constexpr int kW = rendertest::kFrameWidth;
constexpr int kH = rendertest::kFrameHeight;

TEST(RenderCheckLines, TheChunkCountIsTheLevelsEvenWithPropsDrawnAfterIt) {
    ASSERT_GL_CONTEXT();
    CheckScene scene;
    render::Renderer renderer;
    ASSERT_TRUE(renderer.Init(scene.tuning));
    ASSERT_TRUE(scene.LoadLevel("maps/Map One/map_one.glb"));
    ASSERT_TRUE(scene.LoadArmours());
    ASSERT_TRUE(scene.LoadProps());
    ASSERT_TRUE(scene.ArrangeCheck());
    scene.Pose(0.4f);

    CheckDrawOptions levelOnly;
    levelOnly.characters = levelOnly.props = levelOnly.crosshair = false;
    scene.Draw(renderer, kW, kH, levelOnly);
    const uint32_t drawn = renderer.submeshesDrawn;
    ASSERT_EQ(renderer.submeshesTotal, uint32_t(scene.level.submeshes.size()));
    // Some chunks lie outside the view: the count is a real count, not the total.
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, renderer.submeshesTotal);
    EXPECT_EQ(scene.levelChunksDrawn, drawn);

    scene.Draw(renderer, kW, kH, CheckDrawOptions{});
    EXPECT_EQ(scene.levelChunksDrawn, drawn);
    EXPECT_EQ(scene.levelChunksTotal, uint32_t(scene.level.submeshes.size()));

    CheckDrawOptions noLevel;
    noLevel.level = false;
    scene.Draw(renderer, kW, kH, noLevel);
    EXPECT_EQ(scene.levelChunksDrawn, 0u);
    EXPECT_EQ(scene.levelChunksTotal, 0u);
    scene.Destroy();
    renderer.Destroy();
}

TEST(RenderCheckLines, TheTracersSceneHasRoundsInFlightInView) {
    ASSERT_GL_CONTEXT();
    CheckScene scene;
    scene.camera.eye = glm::vec3(0.0f, 2.0f, 6.0f);
    scene.camera.target = glm::vec3(0.0f, 1.0f, 0.0f);
    EffectScenes effects;
    ASSERT_TRUE(effects.Init(scene.tuning));
    ASSERT_TRUE(effects.Stage("tracers", scene));
    const glm::mat4 viewProj = CheckViewProjection(scene.camera, float(kW) / float(kH), true);
    int flying = 0, standing = 0;
    for (const Effects::Tracer& tracer : effects.effects.tracers) {
        if (tracer.speed <= 0.0f) {
            ++standing;
            continue;
        }
        // The head has left the muzzle with its whole streak and has not reached the impact.
        const float length = glm::length(tracer.to - tracer.from);
        const float head = tracer.age * tracer.speed;
        if (head < tracer.tailLength || head >= length) continue;
        const glm::vec3 at = tracer.from + (tracer.to - tracer.from) * (head / length);
        const glm::vec4 clip = viewProj * glm::vec4(at, 1.0f);
        if (clip.w > 0.0f && std::abs(clip.x) < clip.w && std::abs(clip.y) < clip.w) ++flying;
    }
    EXPECT_GE(flying, 3);
    EXPECT_GE(standing, 4);
    effects.Destroy();
}

}  // namespace render_check_lines_test
