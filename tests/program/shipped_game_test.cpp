// The game players run holds nothing of what the tests use to drive or watch it: no ZW_* variable
// is read, and the code that aims for the player is not in it. The test build beside it holds all
// of them, so a hook renamed or moved without this list fails here too.
#include <cctype>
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
                             "ZW_PRINT_UPGRADES", "ZW_CAPTURE_AFTER_CLICK", "ZW_HOSTS", "ZW_START_SIGNALS",
                             "ZW_HOLD_FRAMES", "AimAtNearestEnemy", "LookAtNearestTeamMate"}) {
        EXPECT_EQ(shipped.find(hook), std::string::npos) << hook;
        EXPECT_NE(testBuild.find(hook), std::string::npos) << hook;
    }
    // No other variable of that family slipped in beside the known ones: a name is a whole string
    // of capitals, digits and underscores, so bytes of the debug information that merely spell
    // "ZW_" are no variable.
    for (size_t at = shipped.find("ZW_"); at != std::string::npos; at = shipped.find("ZW_", at + 1)) {
        size_t end = at + 3;
        while (end < shipped.size() && (std::isupper(static_cast<unsigned char>(shipped[end])) ||
                                        std::isdigit(static_cast<unsigned char>(shipped[end])) || shipped[end] == '_')) {
            ++end;
        }
        const bool name = end > at + 3 && end < shipped.size() && shipped[end] == '\0';
        EXPECT_FALSE(name) << shipped.substr(at, end - at);
    }
}

// Nor does it carry the hooks' state: the frame loop of the game players run holds no field that
// only the hooks use. Read from the names the debug information gives the fields; a build without
// debug information names none, and the test says so instead of passing on nothing.
TEST(ShippedGame, CarriesNoStateOfTheTestHooks)
{
    const std::string shipped = testsupport::ReadTextFile(JoinPath(ExeDir(), "zellwar"));
    const std::string testBuild = testsupport::ReadTextFile(JoinPath(ExeDir(), "zellwar_with_test_hooks"));
    ASSERT_FALSE(shipped.empty());
    if (shipped.find(".debug_info") == std::string::npos) GTEST_SKIP() << "zellwar has no debug information";
    const auto named = [](const std::string& binary, const std::string& field) {
        return binary.find(std::string(1, '\0') + field + std::string(1, '\0')) != std::string::npos;
    };
    for (const char* field : {"firstHitCapture", "firstHitPending", "captureMatchFramesOnly", "matchEndCapture",
                              "vaultLandingCapture", "vaultLandedAt", "signalCapture", "signalCaptures",
                              "aimAtEnemies", "meetEnemies", "nameTagCapture", "nameTagPending", "nameTagAnchor",
                              "reportUpgrades", "reportedLevels", "reportedAffordable", "reportedUpgradesOpen",
                              "captureAfterClick", "clickStage"}) {
        EXPECT_FALSE(named(shipped, field)) << field;
        EXPECT_TRUE(named(testBuild, field)) << field;
    }
}

}  // namespace shippedgametest
