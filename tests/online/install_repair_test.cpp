// Mending what a stopped installer left beside the installation, on real folders.
#include "online/install_repair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "online/install_failure_reason.h"
#include "online/install_lock.h"
#include "support/temp_folder.h"

namespace install_repair_test {

namespace fs = std::filesystem;

// Runs RepairInterruptedInstall over folder layouts a stopped installer can leave: <install>,
// <install>.previous and <install>.incoming, each holding a zellwar whose text shows which build
// it is.
TEST(RepairInterruptedInstall, PutsAStrandedOldBuildBackAndRemovesAStaleCopy)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& install)> prepare;
        bool startedFromPrevious;  // the player found the old build and started it from there
        const char* installHolds;  // the zellwar found at <install> afterwards; null: no install folder
        bool previousLeft;
        bool incomingLeft;
    };
    const auto game = [](const std::string& folder, const char* text) {
        testsupport::WriteTextFile(folder + "/zellwar", text);
    };
    const Case cases[] = {
        {"stopped between the two renames",
         [&](const std::string& install) {
             // The old build was moved aside and the new one is whole, but neither is at
             // <install>; repair is expected to put "old" back, so .incoming goes even though
             // incomingLeft is set.
             game(install + ".previous", "old");
             game(install + ".incoming", "new");
         },
         false, "old", false, true},
        {"started from the stranded old build",
         [&](const std::string& install) { game(install + ".previous", "old"); }, true, "old", false, false},
        {"a stale copy beside a whole installation",
         [&](const std::string& install) {
             // The installation is whole, so the half-made copy beside it is expected to be
             // removed.
             game(install, "old");
             game(install + ".incoming", "half");
         },
         false, "old", false, false},
        {"nothing to mend",
         [&](const std::string& install) { game(install, "old"); }, false, "old", false, false},
        {"a link where the old build would be is not followed",
         [&](const std::string& install) {
             // .previous is a directory link to a folder of another name; repair must not move
             // through it, so no installation appears and the link stays.
             game(install + ".elsewhere", "theirs");
             fs::create_directory_symlink(install + ".elsewhere", install + ".previous");
         },
         false, nullptr, true, false},
    };
    // Each case gets a fresh TempFolder, so no case sees another's folders.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        // The installation's name holds a space, so repair must treat the whole path as one name.
        const std::string install = folder.Path() + "/Zell War";
        c.prepare(install);
        // When the game was started from .previous, repair is handed that path and is still
        // expected to return <install>.
        const std::string running = c.startedFromPrevious ? install + ".previous" : install;

        const std::string used = net::RepairInterruptedInstall(running);

        if (c.installHolds != nullptr) {
            EXPECT_EQ(used, install);
            EXPECT_EQ(testsupport::ReadTextFile(install + "/zellwar"), c.installHolds);
        } else {
            EXPECT_FALSE(fs::exists(install));
        }
        // symlink_status sees a link as itself; plain exists would follow it and report its target
        // instead.
        EXPECT_EQ(fs::exists(fs::symlink_status(install + ".previous")), c.previousLeft);
        // A copy beside a missing installation is only removed once the installation is back.
        EXPECT_EQ(fs::exists(install + ".incoming"), c.incomingLeft && c.installHolds == nullptr);
    }
}

// An installer counts as running only while it holds an exclusive flock on the lock file; the file
// merely existing is not enough.
TEST(RepairInterruptedInstall, LeavesTheFoldersOfARunningInstallerAlone)
{
    testsupport::TempFolder folder;
    const std::string install = folder.Path() + "/Zell War";
    testsupport::WriteTextFile(install + "/zellwar", "old");
    testsupport::WriteTextFile(install + ".incoming/zellwar", "being put together");
    EXPECT_FALSE(net::InstallInProgress(install));
    // The lock path comes from InstallLockPath, so this test takes the same lock a real installer
    // would.
    const int lock = open(net::InstallLockPath(install).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    EXPECT_TRUE(net::InstallInProgress(install));

    // While the lock is held, repair returns the installation unchanged and leaves the copy being
    // put together untouched.
    EXPECT_EQ(net::RepairInterruptedInstall(install), install);
    EXPECT_EQ(testsupport::ReadTextFile(install + ".incoming/zellwar"), "being put together");

    // A lock file whose installer has ended holds nothing.
    close(lock);
    // After close, the lock file still exists but the flock is released, so the copy now counts as
    // stale and is removed.
    EXPECT_FALSE(net::InstallInProgress(install));
    EXPECT_EQ(net::RepairInterruptedInstall(install), install);
    EXPECT_FALSE(fs::exists(install + ".incoming"));
}

// The note's first line is the installer's own message and any later lines are tool output; a
// known system error there becomes a shorter reason, with the path named for permission errors,
// otherwise the first line is used, and an empty note gives a fixed fallback.
TEST(InstallFailureReason, NamesTheCauseWhenTheSystemGaveOne)
{
    const struct {
        std::string note;
        const char* reason;
    } cases[] = {
        {"Could not copy the installation to put the new build together beside it.\n"
         "cp: error writing '/games/zw.incoming/big.pak': No space left on device\n",
         "There is no space left on the disk."},
        {"Could not copy the installation to put the new build together beside it.\n"
         "cp: cannot open '/games/zw/secret.dat' for reading: Permission denied\n",
         "Permission was denied on /games/zw/secret.dat."},
        {"Could not move the old build aside.\nmv: cannot move '/games/zw' to '/games/zw.previous': "
         "Operation not permitted\n",
         "Permission was denied on /games/zw."},
        {"Could not unpack the archive.\n/tmp/ZellWarUpdate-1000/staged/Zell-War/big.pak:  write error (disk full?).  "
         "Continue? (y/n/^C) \nwarning:  /tmp/ZellWarUpdate-1000/staged/Zell-War/big.pak is probably truncated\n",
         "There is no space left on the disk."},
        {"Could not unpack the archive.\nsome other trouble: Input/output error\n", "Could not unpack the archive."},
        {"Could not move the old build aside.", "Could not move the old build aside."},
        {"The installer was stopped before it finished.\n", "The installer was stopped before it finished."},
        {"", "The installer stopped."},
    };
    // The note is streamed on failure so the failing case can be identified.
    for (const auto& c : cases) {
        EXPECT_EQ(net::InstallFailureReason(c.note), c.reason) << c.note;
    }
}

}  // namespace install_repair_test
