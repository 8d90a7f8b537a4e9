// The game players run holds nothing of what the tests use to drive or watch it: no ZW_* variable
// is read, and the code that aims for the player is not in it. The test build beside it holds all
// of them, so a hook renamed or moved without this list fails here too.
#include <string>

#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "support/temp_folder.h"

namespace shippedgametest {

TEST(ShippedGame, HoldsNoTestHookWhereTheTestBuildHoldsEach)
{
    const std::string shipped = testsupport::ReadTextFile(JoinPath(ExeDir(), "zellwar"));
    const std::string testBuild = testsupport::ReadTextFile(JoinPath(ExeDir(), "zellwar_with_test_hooks"));
    ASSERT_FALSE(shipped.empty());
    ASSERT_FALSE(testBuild.empty());
    for (const char* hook : {"ZW_AIM_AT_ENEMIES", "ZW_CAPTURE_ON_SIGNAL", "ZW_CAPTURE_FIRST_HIT", "ZW_CAPTURE_IN_MATCH",
                             "ZW_CAPTURE_MATCH_END", "ZW_CAPTURE_VAULT_LANDING", "ZW_CAPTURE_NAME_TAG",
                             "ZW_PRINT_UPGRADES", "ZW_CAPTURE_AFTER_CLICK", "AimAtNearestEnemy"}) {
        EXPECT_EQ(shipped.find(hook), std::string::npos) << hook;
        EXPECT_NE(testBuild.find(hook), std::string::npos) << hook;
    }
    // No other variable of that family slipped in beside the known ones.
    EXPECT_EQ(shipped.find("ZW_"), std::string::npos);
}

}  // namespace shippedgametest
