// The install script's room check against the room the install really takes: the script runs on
// small disks of its own (tmpfs mounts only the installer sees), and the smallest disk on which it
// installs, found with the check turned off, is the one from which the check lets it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "online/install_script.h"
#include "support/temp_folder.h"

extern char** environ;

namespace install_room_test {

namespace fs = std::filesystem;

struct Files {
    std::vector<std::pair<std::string, size_t>> list;  // relative path, bytes
};

struct RoomCase {
    const char* name;
    Files installed;  // beside "zellwar"
    Files update;     // under "Zell-War/", beside its "zellwar"
    size_t leftoverBytes = 0;  // an old build left aside by an installer killed after its swap
    const char* lockSays = "installing 4242\n";  // what the lock file said when the last installer ended
};

// What one run of the installer came to.
struct Outcome {
    std::string started;  // "old" or "new"
    std::string note;
    std::string log;
    bool leftoverRemains = false;
};

constexpr int kLargeDiskKb = 64 * 1024;
constexpr int kPageKb = 4;

int RunShell(const std::string& command)
{
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    std::string text = command;
    char* argv[] = {sh, dashC, text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `bytes` that no archive shrinks, so that the download takes its own room as a real one does.
void WriteBytes(const std::string& path, size_t bytes, uint32_t seed)
{
    std::string text(bytes, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state >> 24);
    }
    testsupport::WriteTextFile(path, text);
}

// The update folder on one disk and the installation on another, or both on one (`installDiskKb`
// 0). Everything is set up outside the disks and copied in by the installer's shell as it mounts
// them, so that each run starts alike.
class RoomRun {
public:
    explicit RoomRun(const RoomCase& c) : c_(c)
    {
        const std::string stash = work_.Path() + "/stash";
        const std::string outcome = work_.Path() + "/outcome";
        // The old game brings out what the installer left and says it started; the new one says so.
        const std::string oldGame = "#!/bin/sh\ncp \"$ZW_UPDATE/install-failed\" '" + outcome + "/note'\n"
                                    "cp \"$ZW_UPDATE/install.log\" '" + outcome + "/log'\n"
                                    "[ ! -e \"$ZW_INSTALL.previous\" ] || : > '" + outcome + "/leftover'\n"
                                    "echo old > '" + outcome + "/started'\n";
        const std::string newGame = "#!/bin/sh\ncp \"$ZW_UPDATE/install.log\" '" + outcome + "/log'\n"
                                    "[ ! -e \"$ZW_INSTALL.previous\" ] || : > '" + outcome + "/leftover'\n"
                                    "echo new > '" + outcome + "/started'\n";
        testsupport::WriteTextFile(stash + "/install/zellwar", oldGame);
        chmod((stash + "/install/zellwar").c_str(), 0755);
        for (const auto& [path, bytes] : c.installed.list) WriteBytes(stash + "/install/" + path, bytes, 1);
        const std::string source = work_.Path() + "/zip";
        testsupport::WriteTextFile(source + "/Zell-War/zellwar", newGame);
        for (const auto& [path, bytes] : c.update.list) WriteBytes(source + "/Zell-War/" + path, bytes, 2);
        fs::create_directories(stash + "/update");
        zipped_ = RunShell("cd '" + source + "' && zip -q -r '" + stash + "/update/Zell-War.zip' .") == 0;
        testsupport::WriteTextFile(stash + "/update/install.sh", std::string(net::InstallScriptText()));
        if (c.leftoverBytes > 0) {
            WriteBytes(stash + "/install.previous/big.pak", c.leftoverBytes, 3);
            testsupport::WriteTextFile(stash + "/install.previous/zellwar", oldGame);
            testsupport::WriteTextFile(stash + "/install.lock", c.lockSays);
        }
        // A df that finds every disk empty: the check lets everything through.
        testsupport::WriteTextFile(work_.Path() + "/no_check/df",
                                   "#!/bin/sh\nprintf 'Filesystem 1024-blocks Used Available Capacity Mounted on\\n"
                                   "none 1073741824 0 1073741824 0%% /\\n'\n");
        chmod((work_.Path() + "/no_check/df").c_str(), 0755);
    }

    bool Zipped() const { return zipped_; }

    // Runs the installer with the update folder on a disk of `updateDiskKb` and the installation on
    // one of `installDiskKb` (on the update folder's disk when 0).
    Outcome Install(int updateDiskKb, int installDiskKb, bool checkRoom)
    {
        const std::string outcome = work_.Path() + "/outcome";
        fs::remove_all(outcome);
        fs::create_directories(outcome);
        const std::string disk = work_.Path() + "/disk";
        const std::string disk2 = work_.Path() + "/disk2";
        fs::create_directories(disk);
        fs::create_directories(disk2);
        const std::string installBeside = installDiskKb > 0 ? disk2 : disk;
        const std::string update = disk + "/update";
        const std::string install = installBeside + "/install";
        const std::string stash = work_.Path() + "/stash";
        std::string mounts = "mount -t tmpfs -o size=" + std::to_string(updateDiskKb) + "k tmpfs '" + disk + "'";
        if (installDiskKb > 0) {
            mounts += " && mount -t tmpfs -o size=" + std::to_string(installDiskKb) + "k tmpfs '" + disk2 + "'";
        }
        const std::string copies = "cp -a '" + stash + "/update' '" + update + "' && cp -a '" + stash + "/install' '" +
                                   install + "'" +
                                   (c_.leftoverBytes > 0 ? " && cp -a '" + stash + "/install.previous' '" + install +
                                                               ".previous' && cp -a '" + stash + "/install.lock' '" +
                                                               install + ".lock'"
                                                         : "");
        const std::string path = checkRoom ? "" : "PATH='" + work_.Path() + "/no_check':$PATH ";
        const std::string script = "exec unshare -m sh -c \"" + mounts + " && " + copies + " && ZW_UPDATE='" + update +
                                   "' ZW_INSTALL='" + install + "' " + path + "exec /bin/sh '" + update +
                                   "/install.sh' '" + update + "/Zell-War.zip' '" + update + "/staged' '" + install +
                                   "' '" + update + "/install.log' '" + update + "/install-failed' 0\"";
        RunShell(script);
        Outcome result;
        result.started = testsupport::ReadTextFile(outcome + "/started");
        if (!result.started.empty() && result.started.back() == '\n') result.started.pop_back();
        result.note = testsupport::ReadTextFile(outcome + "/note");
        result.log = testsupport::ReadTextFile(outcome + "/log");
        result.leftoverRemains = fs::exists(outcome + "/leftover");
        return result;
    }

    // What the set-up copies onto the small disk before the installer runs, in KB.
    int StashKb(bool oneDisk, bool smallUpdateDisk) const
    {
        const std::string stash = work_.Path() + "/stash";
        int kb = 0;
        for (const auto& entry : fs::recursive_directory_iterator(stash)) {
            const std::string path = entry.path().string();
            const bool ofUpdate = path.rfind(stash + "/update", 0) == 0;
            if (entry.is_regular_file() && (oneDisk || ofUpdate == smallUpdateDisk)) {
                kb += int((entry.file_size() + 4095) / 4096 * 4);
            }
        }
        return kb;
    }

    Outcome Install(bool oneDisk, bool smallUpdateDisk, int sizeKb, bool checkRoom)
    {
        if (oneDisk) return Install(sizeKb, 0, checkRoom);
        return smallUpdateDisk ? Install(sizeKb, kLargeDiskKb, checkRoom) : Install(kLargeDiskKb, sizeKb, checkRoom);
    }

private:
    RoomCase c_;
    testsupport::TempFolder work_;
    bool zipped_ = false;
};

Files Many(const char* folder, int count, size_t bytes)
{
    Files files;
    for (int i = 0; i < count; ++i) files.list.push_back({std::string(folder) + "/f" + std::to_string(i), bytes});
    return files;
}

Files Join(Files a, const Files& b)
{
    a.list.insert(a.list.end(), b.list.begin(), b.list.end());
    return a;
}

const RoomCase kBigFileSmaller{"a big file replaced by a smaller one", {{{"big.pak", 5120 * 1024}}},
                               {{{"big.pak", 2048 * 1024}}}};
const RoomCase kFileBigger{"a file replaced by a bigger one", {{{"big.pak", 512 * 1024}, {"config.txt", 100}}},
                           {{{"big.pak", 1500 * 1024}}}};
const RoomCase kOnlyAdded{"files only added", {{{"big.pak", 1024 * 1024}}},
                          {{{"maps/new.pak", 300 * 1024}, {"maps/two.txt", 10}}}};
const RoomCase kWholeGame{"the whole game replaced", Join(Many("data", 12, 40000), {{{"big.pak", 800 * 1024}}}),
                          Join(Many("data", 12, 45000), {{{"big.pak", 900 * 1024}}})};
const RoomCase kSmallFiles{"many small files, some replaced, some added", Many("small", 40, 100),
                           Join(Many("small", 20, 5000), Many("extra", 10, 1))};
const RoomCase kLeftover{"a leftover old build beside it", {{{"big.pak", 1024 * 1024}}}, {{{"big.pak", 512 * 1024}}},
                         256 * 1024};

enum class Layout { OneDisk, SmallInstallDisk, SmallUpdateDisk };

struct RoomCheckCase {
    const RoomCase* room;
    Layout layout;
};

std::string LayoutName(Layout layout)
{
    switch (layout) {
    case Layout::OneDisk: return "one disk";
    case Layout::SmallInstallDisk: return "the installation's disk";
    case Layout::SmallUpdateDisk: return "the update's disk";
    }
    return "";
}

// The figures of the check's refusal, in KB; false when it did not refuse in KB.
bool RefusalFigures(const std::string& note, int& needed, int& free)
{
    char doing[16] = {};
    return std::sscanf(note.c_str(),
                       "There is not enough room on the disk to %15s the update: it needs %d KB, and %d KB are free.",
                       doing, &needed, &free) == 3;
}

class InstallRoomCheck : public testing::TestWithParam<RoomCheckCase> {};

// For an installation and an update, on one disk or on two (one of them small): the smallest disk
// the check lets the install through on (worked out from its figures on a disk too small) installs,
// and on a page less the check refuses before anything is unpacked, where the install with the check
// turned off fails part way. Both are monotone in the disk's size, so the check lets every disk
// through that the install fits on, and no other.
TEST_P(InstallRoomCheck, AcceptsEveryDiskTheInstallFitsOnAndRefusesTheOthers)
{
    if (geteuid() != 0) {
        // Mounting a small disk of its own needs the superuser; CI runs as root.
        GTEST_SKIP() << "mounting small disks needs the superuser";
    }
    const RoomCase& c = *GetParam().room;
    const bool oneDisk = GetParam().layout == Layout::OneDisk;
    const bool smallUpdateDisk = GetParam().layout == Layout::SmallUpdateDisk;
    RoomRun run(c);
    ASSERT_TRUE(run.Zipped());
    // Room for what is copied onto it (a leftover among it), the installer's note, log and lock, and
    // little more.
    const int probeKb = run.StashKb(oneDisk, smallUpdateDisk) + 32;
    const Outcome probe = run.Install(oneDisk, smallUpdateDisk, probeKb, true);
    int needed = 0;
    int free = 0;
    ASSERT_TRUE(RefusalFigures(probe.note, needed, free)) << probe.note << probe.log;
    const int smallest = (probeKb + needed - free + kPageKb - 1) / kPageKb * kPageKb;
    std::printf("[room] %s, %s small: the install fits from %d KB on\n", c.name, LayoutName(GetParam().layout).c_str(),
                smallest);

    const Outcome accepted = run.Install(oneDisk, smallUpdateDisk, smallest, true);
    EXPECT_EQ(accepted.started, "new") << accepted.note << accepted.log;
    const Outcome refused = run.Install(oneDisk, smallUpdateDisk, smallest - kPageKb, true);
    EXPECT_EQ(refused.started, "old") << refused.log;
    EXPECT_TRUE(RefusalFigures(refused.note, needed, free)) << refused.note << refused.log;
    EXPECT_EQ(refused.log.find("Unpacking..."), std::string::npos) << refused.log;
    const Outcome failsPartWay = run.Install(oneDisk, smallUpdateDisk, smallest - kPageKb, false);
    EXPECT_EQ(failsPartWay.started, "old") << failsPartWay.log;
    EXPECT_NE(failsPartWay.log.find("Unpacking..."), std::string::npos) << failsPartWay.log;
    // What a stopped installer left is cleared either way.
    EXPECT_FALSE(accepted.leftoverRemains);
    EXPECT_FALSE(refused.leftoverRemains);
}

const RoomCheckCase kRoomCheckCases[] = {
    {&kBigFileSmaller, Layout::OneDisk},
    {&kFileBigger, Layout::OneDisk},
    {&kOnlyAdded, Layout::OneDisk},
    {&kWholeGame, Layout::OneDisk},
    {&kSmallFiles, Layout::OneDisk},
    {&kLeftover, Layout::OneDisk},
    {&kBigFileSmaller, Layout::SmallInstallDisk},
    {&kFileBigger, Layout::SmallInstallDisk},
    {&kSmallFiles, Layout::SmallInstallDisk},
    {&kLeftover, Layout::SmallInstallDisk},
    {&kBigFileSmaller, Layout::SmallUpdateDisk},
    {&kWholeGame, Layout::SmallUpdateDisk},
    {&kSmallFiles, Layout::SmallUpdateDisk},
};

INSTANTIATE_TEST_SUITE_P(InstallationsAndUpdates, InstallRoomCheck, testing::ValuesIn(kRoomCheckCases),
                         [](const testing::TestParamInfo<RoomCheckCase>& info) {
                             std::string name =
                                 std::string(info.param.room->name) + " on " + LayoutName(info.param.layout);
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// A folder by the old build's name beside the installation that no stopped installer left there
// (the last one finished: the lock file says "done") is not the installer's to clear before it has a
// whole new build to swap in: a refused install leaves it.
TEST(InstallRoomLeftovers, LeaveAFolderNoStoppedInstallerLeftWhenTheCheckRefuses)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting small disks needs the superuser";
    }
    RoomCase c{"a folder of the old build's name", {{{"big.pak", 64 * 1024}}}, {{{"big.pak", 200 * 1024}}}, 64 * 1024,
               "done 4242\n"};
    RoomRun run(c);
    ASSERT_TRUE(run.Zipped());
    const Outcome refused = run.Install(run.StashKb(true, false) + 16, 0, true);
    EXPECT_EQ(refused.started, "old") << refused.log;
    int needed = 0;
    int free = 0;
    EXPECT_TRUE(RefusalFigures(refused.note, needed, free)) << refused.note << refused.log;
    EXPECT_TRUE(refused.leftoverRemains);
}

}  // namespace install_room_test
