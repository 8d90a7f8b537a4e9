// The installation's value: made once, kept beside the session file, the same on every later run,
// and read without making any folder.
#include "online/installation_value.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// Points LOCALAPPDATA at a not-yet-made folder inside a fresh temp folder, so each test starts
// with no value file; TearDown unsets it so it does not reach other tests.
class InstallationValueTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("LOCALAPPDATA", (std::filesystem::path(temp_.Path()) / "data").c_str(), 1); }
    void TearDown() override { ::unsetenv("LOCALAPPDATA"); }

    std::filesystem::path GameFolder() const { return std::filesystem::path(temp_.Path()) / "data" / "ZellWar"; }

    testsupport::TempFolder temp_;
};

TEST_F(InstallationValueTest, IsMadeOnceAndKeptBesideTheSession)
{
    // The path is expected to be <LOCALAPPDATA>/ZellWar/installation, and finding it must not
    // create the data folder.
    EXPECT_EQ(net::InstallationValuePath(), (GameFolder() / "installation").string());
    EXPECT_FALSE(std::filesystem::exists(GameFolder().parent_path()));  // asking for the path makes nothing

    // The first load makes the file with a non-zero value; each later load reads the same value
    // back.
    const uint64_t first = net::LoadInstallationValue();
    EXPECT_NE(first, 0u);
    ASSERT_TRUE(std::filesystem::exists(GameFolder() / "installation"));
    EXPECT_EQ(net::LoadInstallationValue(), first);
    EXPECT_EQ(net::LoadInstallationValue(), first);

    // Another installation has another value.
    std::filesystem::remove(GameFolder() / "installation");
    // Once the file is gone, the next load makes a different value and keeps that one.
    const uint64_t second = net::LoadInstallationValue();
    EXPECT_NE(second, first);
    EXPECT_EQ(net::LoadInstallationValue(), second);
}

TEST_F(InstallationValueTest, AFileThatHoldsNoValueIsReplacedByAFreshOne)
{
    // None of these is accepted as a stored value, so each is replaced by a fresh non-zero one
    // that the next load reads back.
    for (const std::string stored : {"", "not a value at all", "0000000000000000\n", "12345"}) {
        testsupport::WriteTextFile((GameFolder() / "installation").string(), stored);
        const uint64_t value = net::LoadInstallationValue();
        EXPECT_NE(value, 0u) << stored;
        EXPECT_EQ(net::LoadInstallationValue(), value) << stored;
    }
    // Sixteen hexadecimal digits and a newline are read as they stand, here giving 0xdeadbeef.
    testsupport::WriteTextFile((GameFolder() / "installation").string(), "00000000deadbeef\n");
    EXPECT_EQ(net::LoadInstallationValue(), 0xdeadbeefu);
}

TEST(InstallationValue, FreshValuesDiffer)
{
    EXPECT_NE(net::NewInstallationValue(), net::NewInstallationValue());
}

}  // namespace
