// The client's level: a built-in map loaded once for collision, drawing and lights.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/map_loading.h"
#include "game/match_options.h"
#include "gl_window_fixture.h"
#include "support/gltf_text.h"
#include "support/temp_folder.h"

namespace maploadingtest {

using testing::HasSubstr;
using MapLoading = clienttest::GlWindowTest;

TEST_F(MapLoading, AMapLoadsOnceForCollisionDrawingAndLights)
{
    const tune::Tuning tuning;
    ClientMap map;
    testing::internal::CaptureStdout();
    LoadMap(map, 0, tuning);
    LoadMap(map, 0, tuning);  // the same index again: nothing
    const std::string first = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first.find("[map] loading "), first.rfind("[map] loading "));
    EXPECT_THAT(first, HasSubstr(std::string("[map] loading ") + GetMapInfo(0).displayName + "\n"));
    EXPECT_THAT(first, HasSubstr(" from the map"));
    EXPECT_TRUE(map.loaded);
    EXPECT_TRUE(map.modelLoaded);
    EXPECT_EQ(map.debugMesh.vertexArray, 0u);  // a real map has no overlay
    EXPECT_FALSE(map.lights.empty());
    EXPECT_GT(map.model.indexCount, 0u);

    // Another map replaces it; an index outside the list is the first map.
    testing::internal::CaptureStdout();
    LoadMap(map, 1, tuning);
    LoadMap(map, 99, tuning);
    const std::string next = testing::internal::GetCapturedStdout();
    EXPECT_THAT(next, HasSubstr(std::string("[map] loading ") + GetMapInfo(1).displayName + "\n"));
    EXPECT_EQ(map.index, 0);
    EXPECT_TRUE(map.modelLoaded);
    DestroyMap(map);
    EXPECT_EQ(map.index, -1);
}

// A level spread over 11 x 11 km at the map scale is refused by the collision grid; the server then
// plays the greybox, and so must the client, saying why.
TEST_F(MapLoading, ALevelTheCollisionGridRefusesBecomesTheGreyboxAsOnTheServer)
{
    const tune::Tuning tuning;
    const testsupport::TempFolder temp;
    testsupport::FixtureNode near;
    near.name = "near";
    near.mesh = 0;
    testsupport::FixtureNode far;
    far.name = "far";
    far.mesh = 1;
    testsupport::FixtureNode spawn;
    spawn.name = "red_spawn";
    spawn.translation = {1.0f, 1.0f, 1.0f};
    const std::string level = testsupport::FixtureGltf(
        {testsupport::QuadMesh(0.0f, 0.0f, 4.0f, 4.0f, 0.0f), testsupport::QuadMesh(5000.0f, 5000.0f, 5004.0f, 5004.0f, 0.0f)},
        {near, far, spawn});
    const std::string path = temp.Path() + "/huge.gltf";
    testsupport::WriteTextFile(path, level);

    ClientMap map;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LoadMapFile(map, path, tuning);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(errors, HasSubstr("[collision] refusing a grid over"));
    EXPECT_THAT(errors, HasSubstr("[map] " + path + " is refused by the collision grid\n"));
    EXPECT_THAT(errors, HasSubstr("[map] falling back to the greybox test level\n"));
    EXPECT_FALSE(map.loaded);
    EXPECT_FALSE(map.modelLoaded) << "the level the server does not play is not drawn";
    CollisionWorld greybox;
    greybox.BuildGreybox();
    EXPECT_EQ(map.world.boxes.size(), greybox.boxes.size());
    EXPECT_TRUE(map.world.hasFloor);
    EXPECT_TRUE(map.world.triangles.empty());
    EXPECT_TRUE(map.geometry.spawns.empty()) << "its spawns belong to a level that is not there";
    EXPECT_NE(map.debugMesh.vertexArray, 0u) << "the greybox's overlay is drawn";
    DestroyMap(map);
}

}  // namespace maploadingtest
