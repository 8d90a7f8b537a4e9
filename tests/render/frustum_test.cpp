#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render/renderer.h"

namespace frustum_test {

// A camera at the origin looking along -z, near 0.1 and far 100, in the project's zero-to-one depth
// range, reversed (near and far swapped) or not.
glm::mat4 Camera(bool reversed) {
    const glm::mat4 projection = reversed ? glm::perspectiveRH_ZO(1.0f, 1.0f, 100.0f, 0.1f)
                                          : glm::perspectiveRH_ZO(1.0f, 1.0f, 0.1f, 100.0f);
    return projection * glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
}

TEST(Frustum, BoxesPastTheFarPlaneOrBehindTheCameraAreCulledWhicheverWayDepthRuns) {
    struct Case {
        float nearZ, farZ;  // the box's extent along z, 1 m wide and high about the view axis
        bool inside;
    };
    const Case cases[] = {
        {-60.0f, -50.0f, true},    // well inside
        {-101.0f, -99.0f, true},   // straddling the far plane
        {-160.0f, -150.0f, false}, // past it
        {-1001.0f, -1000.0f, false},
        {5.0f, 6.0f, false},       // behind the camera
    };
    for (const bool reversed : {true, false}) {
        const glm::mat4 viewProj = Camera(reversed);
        for (const Case& c : cases) {
            const glm::vec3 lo(-0.5f, -0.5f, c.nearZ), hi(0.5f, 0.5f, c.farZ);
            EXPECT_EQ(render::BoxInFrustum(viewProj, glm::min(lo, hi), glm::max(lo, hi)), c.inside)
                << (reversed ? "reversed, " : "forward, ") << "box from z " << c.nearZ << " to " << c.farZ;
        }
        // The far plane's normal points back toward the camera at 100 m.
        const render::Frustum frustum = render::ExtractFrustum(viewProj);
        EXPECT_NEAR(frustum.planes[5].z, 1.0f, 1e-4f) << reversed;
        EXPECT_NEAR(frustum.planes[5].w, 100.0f, 1e-2f) << reversed;
        EXPECT_NEAR(frustum.planes[4].z, -1.0f, 1e-4f) << reversed;
    }
}

}  // namespace frustum_test
