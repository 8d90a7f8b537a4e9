#include "online/updater.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/file_sha256.h"
#include "online/install_failure_reason.h"
#include "online/install_lock.h"
#include "online/install_repair.h"
#include "online/install_script.h"
#include "online/update_folder.h"
#include "support/account_double/account_double.h"
#include "support/signal_report.h"
#include "support/temp_folder.h"

extern char** environ;

// Named, not anonymous: the suite is compiled in unity batches with the other online tests.
namespace updater_test {

using testsupport::AccountDouble;
using testsupport::DoubleFaults;
using testsupport::DoubleReply;
using testsupport::LoggedRequest;
using State = net::Updater::State;

// Polls until `done` holds or the time runs out; false when it ran out.
bool WaitUntil(const std::function<bool()>& done, double seconds = 60.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The game a test installs writes one line to `file` when it starts: the file is made before the
// line is in it.
bool GameStarted(const std::string& file)
{
    return !testsupport::ReadTextFile(file).empty();
}

bool Settled(State state)
{
    return state != State::Checking && state != State::Downloading && state != State::Verifying;
}

bool IsExecutable(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A zip of `files` (relative path, content), made with the zip program; the files that end in
// "zellwar" are stored without their exec bit, which the installer must set.
std::string MakeZip(const std::string& workFolder, const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string source = workFolder + "/zip_source";
    std::filesystem::remove_all(source);
    for (const auto& [path, content] : files) {
        testsupport::WriteTextFile(source + "/" + path, content);
        chmod((source + "/" + path).c_str(), 0644);
    }
    const std::string archive = workFolder + "/made.zip";
    std::filesystem::remove(archive);
    const std::string command = "cd '" + source + "' && zip -q -r '" + archive + "' .";
    if (std::system(command.c_str()) != 0) return std::string();
    return testsupport::ReadTextFile(archive);
}

// "Threaded" in the name: these run under ThreadSanitizer as well.
class UpdaterThreaded : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(double_.Start());
        temp_ = folder_.Path() + "/tmp";
        install_ = folder_.Path() + "/install";
        std::filesystem::create_directories(temp_);
        std::filesystem::create_directories(install_);
        updater_.places.tempFolder = temp_;
        updater_.places.installFolder = install_;
        updater_.places.awaitedPid = 0;
    }

    std::string UpdateFolder() const { return temp_ + "/ZellWarUpdate-" + std::to_string(getuid()); }

    void ServeLatest(const std::string& reply, int status = 200)
    {
        double_.Handle("GET", "/api/build/latest",
                       [reply, status](const LoggedRequest&) { return testsupport::JsonReply(reply, status); });
    }

    void ServeArchive(const std::string& bytes)
    {
        double_.Handle("GET", "/api/build/download", [bytes](const LoggedRequest&) {
            DoubleReply reply;
            reply.contentType = "application/zip";
            reply.body = bytes;
            return reply;
        });
    }

    net::Updater::Status Check()
    {
        updater_.CheckForUpdate("127.0.0.1", double_.Port(), double_.Pin());
        return Settle();
    }

    net::Updater::Status Settle()
    {
        EXPECT_TRUE(WaitUntil([&] { return Settled(updater_.GetStatus().state); }));
        return updater_.GetStatus();
    }

    // Checks and downloads `archive`, served with `reply` as the check's answer.
    net::Updater::Status CheckAndDownload(const std::string& reply, const std::string& archive)
    {
        ServeLatest(reply);
        ServeArchive(archive);
        EXPECT_EQ(Check().state, State::Available);
        updater_.Download();
        return Settle();
    }

    size_t RequestsFor(const std::string& path) const
    {
        size_t count = 0;
        for (const LoggedRequest& request : double_.Requests()) count += request.path == path ? 1 : 0;
        return count;
    }

    AccountDouble double_;
    testsupport::TempFolder folder_;
    std::string temp_;
    std::string install_;
    net::Updater updater_;
};

TEST_F(UpdaterThreaded, TheCheckReadsTheServiceReply)
{
    const struct {
        std::string reply;
        int status;
        State state;
        uint32_t build;
        uint64_t bytes;
        const char* message;
    } cases[] = {
        {R"({"build":86,"bytes":10})", 200, State::UpToDate, 86, 10, "You have the latest build."},
        {R"({"build": 87, "bytes": 123456, "sha256": "ab"})", 200, State::Available, 87, 123456,
         "A newer build is available."},
        {R"({"name":"x.zip"})", 200, State::UpToDate, 0, 0, "No build has been published yet."},
        {R"({"build":4294967296})", 200, State::UpToDate, 0, 0, "No build has been published yet."},
        {R"({"build":-85,"bytes":-5})", 200, State::UpToDate, 0, 0, "No build has been published yet."},
        {R"({"build":4294967295})", 200, State::Available, 4294967295u, 0, "A newer build is available."},
        {R"({"build":87})", 404, State::Failed, 0, 0, "The update server did not answer."},
        {R"({"build":87})", 500, State::Failed, 0, 0, "The update server did not answer."},
    };
    for (const auto& c : cases) {
        ServeLatest(c.reply, c.status);
        const net::Updater::Status status = Check();
        EXPECT_EQ(status.state, c.state) << c.reply;
        EXPECT_EQ(status.latestBuild, c.build) << c.reply;
        EXPECT_EQ(status.bytesTotal, c.bytes) << c.reply;
        EXPECT_EQ(status.bytesDone, 0u) << c.reply;
        EXPECT_EQ(status.message, c.message) << c.reply;
    }
    const auto requests = double_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
}

TEST_F(UpdaterThreaded, AServiceThatCannotBeReachedFailsWithTheTransportSentence)
{
    const uint16_t port = double_.Port();
    double_.Stop();
    updater_.CheckForUpdate("127.0.0.1", port, double_.Pin());
    const net::Updater::Status status = Settle();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "Could not reach the update server.");
}

TEST_F(UpdaterThreaded, AWrongPinOnTheCheckSpeaksOfTheUpdateServerAndNoPassword)
{
    ServeLatest(R"({"build":87})");
    double_.ServeCertificate(testsupport::DoubleCertificate::OtherKey);
    const net::Updater::Status status = Check();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "The update server's identity did not match.");
    EXPECT_EQ(double_.RequestCount(), 0u);
}

TEST_F(UpdaterThreaded, ADownloadWithoutNameOrDigestIsReadyUnderTheDefaultName)
{
    const std::string archive = AccountDouble::GeneratedBytes(200000);
    const net::Updater::Status status = CheckAndDownload(R"({"build":87})", archive);
    EXPECT_EQ(status.state, State::Ready);
    EXPECT_EQ(status.message, "Ready to install.");
    EXPECT_EQ(status.bytesDone, archive.size());
    EXPECT_EQ(status.bytesTotal, archive.size());
    EXPECT_EQ(testsupport::ReadTextFile(UpdateFolder() + "/Zell-War.zip"), archive);
    struct stat info {};
    ASSERT_EQ(lstat(UpdateFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(UpdaterThreaded, AnUnsafeNameIsCutToSafeCharacters)
{
    const net::Updater::Status status =
        CheckAndDownload(R"({"build":87,"name":"../../evil name$.zip"})", "archive bytes");
    EXPECT_EQ(status.state, State::Ready);
    EXPECT_EQ(FilesIn(UpdateFolder()), std::vector<std::string>{"....evilname.zip"});
    EXPECT_EQ(FilesIn(temp_), std::vector<std::string>{"ZellWarUpdate-" + std::to_string(getuid())});
}

TEST_F(UpdaterThreaded, TheDigestDecidesWhetherTheDownloadIsKept)
{
    const std::string archive = AccountDouble::GeneratedBytes(70000);
    testsupport::WriteTextFile(folder_.Path() + "/expected.zip", archive);
    const std::string digest = net::FileSha256(folder_.Path() + "/expected.zip");
    ASSERT_EQ(digest.size(), 64u);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string wrong = digest;
    wrong[0] = wrong[0] == '0' ? '1' : '0';

    const struct {
        std::string digest;
        State state;
        const char* message;
        bool kept;
    } cases[] = {
        {digest, State::Ready, "Ready to install.", true},
        {upper, State::Ready, "Ready to install.", true},
        {wrong, State::Failed, "The download did not match what the server promised.", false},
    };
    for (const auto& c : cases) {
        const net::Updater::Status status =
            CheckAndDownload(R"({"build":87,"name":"b.zip","sha256":")" + c.digest + R"("})", archive);
        EXPECT_EQ(status.state, c.state) << c.digest;
        EXPECT_EQ(status.message, c.message) << c.digest;
        EXPECT_EQ(std::filesystem::exists(UpdateFolder() + "/b.zip"), c.kept) << c.digest;
        std::filesystem::remove(UpdateFolder() + "/b.zip");
    }
}

TEST_F(UpdaterThreaded, AFailedDownloadFailsWithTheTransportSentenceAndLeavesNothing)
{
    ServeLatest(R"({"build":87})");
    ASSERT_EQ(Check().state, State::Available);
    updater_.Download();  // nothing is served at the download's path
    const net::Updater::Status status = Settle();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "The update server had nothing to give.");
    EXPECT_TRUE(FilesIn(UpdateFolder()).empty());
}

TEST_F(UpdaterThreaded, ACancelledDownloadIsAvailableAgainWithNoArchive)
{
    ServeLatest(R"({"build":87,"bytes":5000})");
    ServeArchive("never sent");
    ASSERT_EQ(Check().state, State::Available);
    DoubleFaults stall;
    stall.stall = true;
    double_.SetFaults(stall);
    updater_.Download();
    double_.WaitForRequests(2);
    EXPECT_EQ(updater_.GetStatus().state, State::Downloading);

    // Neither a new check nor a second download starts while this one runs.
    updater_.CheckForUpdate("127.0.0.1", double_.Port(), double_.Pin());
    updater_.Download();
    EXPECT_EQ(updater_.GetStatus().state, State::Downloading);

    updater_.Cancel();
    const net::Updater::Status status = Settle();
    EXPECT_EQ(status.state, State::Available);
    EXPECT_EQ(status.message, "Download stopped.");
    EXPECT_EQ(status.bytesDone, 0u);
    EXPECT_TRUE(FilesIn(UpdateFolder()).empty());
    double_.ClearFaults();
    EXPECT_EQ(RequestsFor("/api/build/latest"), 1u);
    EXPECT_EQ(RequestsFor("/api/build/download"), 1u);
}

TEST_F(UpdaterThreaded, DownloadAndInstallDoNothingInOtherStates)
{
    updater_.Download();
    EXPECT_FALSE(updater_.Install());
    EXPECT_EQ(updater_.GetStatus().state, State::Idle);

    ServeLatest(R"({"build":86})");
    ASSERT_EQ(Check().state, State::UpToDate);
    updater_.Download();
    EXPECT_FALSE(updater_.Install());
    EXPECT_EQ(updater_.GetStatus().state, State::UpToDate);

    ServeLatest(R"({"build":87})");
    ASSERT_EQ(Check().state, State::Available);
    EXPECT_FALSE(updater_.Install());
    EXPECT_EQ(updater_.GetStatus().state, State::Available);
    EXPECT_EQ(RequestsFor("/api/build/download"), 0u);
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder()));
}

TEST_F(UpdaterThreaded, AnUpdateFolderThatIsALinkIsRefused)
{
    const std::string elsewhere = folder_.Path() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    ASSERT_EQ(symlink(elsewhere.c_str(), UpdateFolder().c_str()), 0);
    ServeLatest(R"({"build":87})");
    ServeArchive("bytes");
    ASSERT_EQ(Check().state, State::Available);
    updater_.Download();
    const net::Updater::Status status = updater_.GetStatus();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "Nowhere to download to.");
    EXPECT_TRUE(FilesIn(elsewhere).empty());
    EXPECT_EQ(RequestsFor("/api/build/download"), 0u);
}

TEST_F(UpdaterThreaded, StoppingDuringAStalledCheckEndsIt)
{
    DoubleFaults stall;
    stall.stall = true;
    double_.SetFaults(stall);
    {
        net::Updater updater;
        updater.CheckForUpdate("127.0.0.1", double_.Port(), double_.Pin());
        double_.WaitForRequests(1);
        // The destructor aborts the request and joins; without the abort it would wait for the stall.
    }
    updater_.CheckForUpdate("127.0.0.1", double_.Port(), double_.Pin());
    double_.WaitForRequests(2);
    updater_.Cancel();
    const net::Updater::Status status = Settle();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "The request was stopped.");
}

TEST_F(UpdaterThreaded, AnInstallThatCannotStartFails)
{
    ServeLatest(R"({"build":87})");
    ServeArchive("bytes");
    const struct {
        std::string installFolder;
        std::string shell;
        const char* message;
    } cases[] = {
        {"", "/bin/sh", "Could not work out where to install it."},
        {install_, folder_.Path() + "/no_shell_here", "Could not start the installer (error 2)."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Check().state, State::Available);
        updater_.Download();
        ASSERT_EQ(Settle().state, State::Ready);
        updater_.places.installFolder = c.installFolder;
        updater_.places.shell = c.shell;
        EXPECT_FALSE(updater_.Install());
        const net::Updater::Status status = updater_.GetStatus();
        EXPECT_EQ(status.state, State::Failed);
        EXPECT_EQ(status.message, c.message);
    }
}

// A process standing in for the running game, ended by the test.
struct StandIn {
    pid_t pid = -1;
    StandIn()
    {
        char program[] = "sleep";
        char seconds[] = "60";
        char* argv[] = {program, seconds, nullptr};
        if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0) pid = -1;
    }
    void End()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~StandIn() { End(); }
};

TEST_F(UpdaterThreaded, TheInstallerWaitsForTheGameThenInstallsAndRelaunches)
{
    const std::string relaunch = "#!/bin/sh\necho relaunched > \"$(dirname \"$0\")/relaunched.txt\"\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", relaunch},
                                                         {"Zell-War/maps/new map.txt", "new"}});
    ASSERT_FALSE(archive.empty());
    testsupport::WriteTextFile(install_ + "/zellwar", "old program");
    testsupport::WriteTextFile(install_ + "/config.txt", "kept");
    // A quote in the installation's path must not break the script.
    const std::string quotedInstall = folder_.Path() + "/Zell's War";
    std::filesystem::rename(install_, quotedInstall);
    updater_.places.installFolder = quotedInstall;

    StandIn game;
    ASSERT_GT(game.pid, 0);
    updater_.places.awaitedPid = game.pid;
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());
    EXPECT_EQ(updater_.GetStatus().state, State::Ready);

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] {
        return testsupport::ReadTextFile(log).find("Waiting for the game to close...") != std::string::npos;
    }));
    // While the game runs, nothing is touched.
    EXPECT_EQ(testsupport::ReadTextFile(quotedInstall + "/zellwar"), "old program");

    game.End();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(quotedInstall + "/relaunched.txt"); }))
        << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(quotedInstall + "/zellwar"), relaunch);
    EXPECT_TRUE(IsExecutable(quotedInstall + "/zellwar"));
    EXPECT_EQ(testsupport::ReadTextFile(quotedInstall + "/maps/new map.txt"), "new");
    EXPECT_EQ(testsupport::ReadTextFile(quotedInstall + "/config.txt"), "kept");
    EXPECT_EQ(testsupport::ReadTextFile(quotedInstall + "/relaunched.txt"), "relaunched\n");
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadTextFile(log).find("Done.") != std::string::npos; }));
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "/Zell-War.zip"));
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "/staged"));
}

TEST_F(UpdaterThreaded, AnArchiveWithoutTheGameLeavesTheInstallationUntouched)
{
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/readme.txt", "no program"}});
    ASSERT_FALSE(archive.empty());
    testsupport::WriteTextFile(install_ + "/zellwar", "old program");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] {
        return testsupport::ReadTextFile(log).find("The download is still at:") != std::string::npos;
    }));
    EXPECT_NE(testsupport::ReadTextFile(log).find(
                  "The archive does not hold Zell-War/zellwar, so the installation is left untouched."),
              std::string::npos);
    EXPECT_EQ(FilesIn(install_), std::vector<std::string>{"zellwar"});
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), "old program");
    EXPECT_TRUE(std::filesystem::exists(UpdateFolder() + "/Zell-War.zip"));
}

TEST_F(UpdaterThreaded, AnInstallThatFailsPartWayKeepsTheOldGameWholeStartsItAndSaysWhy)
{
    // The new build's "data" is a file where the installation has a folder, so putting it together
    // fails after some of its files are already copied.
    const std::string oldGame = "#!/bin/sh\necho old > started.txt\n";
    const std::string newGame = "#!/bin/sh\necho new > started.txt\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame},
                                                         {"Zell-War/a.txt", "new"},
                                                         {"Zell-War/data", "not a folder"},
                                                         {"Zell-War/z.txt", "new"}});
    ASSERT_FALSE(archive.empty());
    testsupport::WriteTextFile(install_ + "/zellwar", oldGame);
    chmod((install_ + "/zellwar").c_str(), 0755);
    testsupport::WriteTextFile(install_ + "/data/kept.txt", "kept");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    const std::string started = install_ + "/started.txt";
    ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); }))
        << testsupport::ReadTextFile(UpdateFolder() + "/install.log");
    EXPECT_EQ(testsupport::ReadTextFile(started), "old\n");
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), oldGame);
    EXPECT_EQ(FilesIn(install_), (std::vector<std::string>{"data", "started.txt", "zellwar"}));
    EXPECT_EQ(FilesIn(install_ + "/data"), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(FilesIn(folder_.Path()),
              (std::vector<std::string>{"install", "install.lock", "made.zip", "tmp", "zip_source"}));
    EXPECT_TRUE(std::filesystem::exists(UpdateFolder() + "/Zell-War.zip"));

    // The old game, started again, tells the player why once.
    net::Updater restarted;
    restarted.places = updater_.places;
    restarted.ReadInstallOutcome();
    EXPECT_EQ(restarted.GetStatus().installFailure,
              "The update could not be installed: Could not put the new build together beside the installation.");
    net::Updater again;
    again.places = updater_.places;
    again.ReadInstallOutcome();
    EXPECT_EQ(again.GetStatus().installFailure, "");
}

// A shell for the install script that first changes the world it runs in, the way a full disk,
// a file the installer may not read or a stop from outside would: `body` runs with the script's
// path and arguments as "$@".
std::string WrapperShell(const std::string& folder, const std::string& body)
{
    const std::string path = folder + "/wrapper.sh";
    testsupport::WriteTextFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// A "cp" for the installer that has something else take all but 16 KB of `disk` before it copies the
// installation, as another program filling the disk while the installer works would.
std::string FillingCp(const std::string& tools, const std::string& disk)
{
    const std::string tool = tools + "/cp";
    testsupport::WriteTextFile(tool, "#!/bin/sh\nif [ \"$1\" = -pR ]; then\n"
                                     "    free=$(df -Pk '" + disk + "' | awk 'NR == 2 { print $4 }')\n"
                                     "    dd if=/dev/zero of='" + disk + "/other' bs=1024 count=$((free - 16)) 2> /dev/null\n"
                                     "fi\nexec /bin/cp \"$@\"\n");
    chmod(tool.c_str(), 0755);
    return tool;
}

TEST_F(UpdaterThreaded, AnInstallThatFailsForLackOfRoomOrPermissionSaysSo)
{
    const bool superuser = geteuid() == 0;
    const std::string started = folder_.Path() + "/started.txt";
    const std::string oldGame = "#!/bin/sh\necho old > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    const std::string disk = folder_.Path() + "/disk";
    const std::string secret = install_ + "/secret.dat";
    const std::string tools = folder_.Path() + "/tools";
    FillingCp(tools, disk);

    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string installFolder;
        std::string shellBody;
        std::string reason;
        const char* logged;
    };
    const Case cases[] = {
        // The installation on a disk that is filled, once the installer has found room there, until
        // it has room for the installation but not for the copy put together beside it: a small
        // tmpfs of its own, mounted where only the installer sees it.
        {"a full disk",
         [&] { testsupport::WriteTextFile(install_ + "/big.pak", std::string(200000, 'x')); },
         disk + "/install",
         "exec unshare -m sh -c 'mount -t tmpfs -o size=640k tmpfs \"$0\" && cp -pR \"$1\" \"$0/install\" && "
         "shift && PATH=" + tools + ":$PATH exec /bin/sh \"$@\"' '" + disk + "' '" + install_ + "' \"$@\"\n",
         "There is no space left on the disk.", "No space left on device"},
        // The superuser reads anything; without the two capabilities that let it, it is refused like
        // anybody else.
        {"a file the installer may not read",
         [&] {
             testsupport::WriteTextFile(secret, "private");
             chmod(secret.c_str(), 0);
         },
         install_,
         superuser ? "exec setpriv --bounding-set=-dac_override,-dac_read_search /bin/sh \"$@\"\n"
                   : "exec /bin/sh \"$@\"\n",
         "Permission was denied on " + secret + ".", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a full disk" && !superuser) {
            // Mounting a small disk of its own needs the superuser; CI runs as root.
            std::printf("[updater test] skipped the full-disk case: not running as the superuser\n");
            continue;
        }
        std::filesystem::remove_all(install_);
        std::filesystem::create_directories(install_);
        std::filesystem::create_directories(disk);
        std::filesystem::remove(started);
        testsupport::WriteTextFile(install_ + "/zellwar", oldGame);
        chmod((install_ + "/zellwar").c_str(), 0755);
        c.prepare();
        updater_.places.installFolder = c.installFolder;
        updater_.places.shell = WrapperShell(folder_.Path(), c.shellBody);
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        ASSERT_TRUE(updater_.Install());

        const std::string log = UpdateFolder() + "/install.log";
        ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
        EXPECT_EQ(testsupport::ReadTextFile(started), "old\n");
        EXPECT_NE(testsupport::ReadTextFile(log).find(c.logged), std::string::npos) << testsupport::ReadTextFile(log);
        net::Updater restarted;
        restarted.places = updater_.places;
        restarted.ReadInstallOutcome();
        EXPECT_EQ(restarted.GetStatus().installFailure, "The update could not be installed: " + c.reason);
        std::filesystem::remove(log);
    }
}

TEST_F(UpdaterThreaded, AnInstallerStoppedBySignalStartsTheOldGameAndSaysWhy)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string oldGame = "#!/bin/sh\necho old > '" + started + "'\n";
    const std::string newGame = "#!/bin/sh\necho new > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}});
    ASSERT_FALSE(archive.empty());
    const std::string tools = folder_.Path() + "/tools";
    const std::string marks = folder_.Path() + "/marks";

    // The command the installer is caught in: its call `call` does its work, then the installer is
    // stopped (with all it runs, as a logout or a shutdown stops it) before it goes on. Once the new
    // build is in place (the second mv), the stop finishes the install instead. The first sleep is
    // the installer's wait for the game to close.
    const struct {
        const char* tool;
        int call;
        bool newBuild;
        bool awaitsGame;
    } cases[] = {{"sleep", 1, false, true}, {"cp", 1, false, false}, {"mv", 1, false, false}, {"mv", 2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " call " + std::to_string(c.call));
        StandIn game;
        updater_.places.awaitedPid = c.awaitsGame ? game.pid : 0;
        std::filesystem::remove_all(install_);
        std::filesystem::remove_all(tools);
        std::filesystem::remove_all(marks);
        std::filesystem::remove(started);
        std::filesystem::create_directories(marks);
        testsupport::WriteTextFile(install_ + "/zellwar", oldGame);
        chmod((install_ + "/zellwar").c_str(), 0755);
        testsupport::WriteTextFile(install_ + "/maps/one.txt", "map");
        const std::string tool = tools + "/" + c.tool;
        testsupport::WriteTextFile(
            tool, std::string("#!/bin/sh\n/bin/") + c.tool + " \"$@\"\necho >> '" + marks + "/calls'\n" +
                      "if [ \"$(wc -l < '" + marks + "/calls')\" -eq " + std::to_string(c.call) + " ]; then : > '" +
                      marks + "/caught'; exec /bin/sleep 60; fi\n");
        chmod(tool.c_str(), 0755);
        updater_.places.shell = WrapperShell(
            folder_.Path(), "echo $$ > '" + marks + "/pid'\nPATH='" + tools + "':$PATH exec /bin/sh \"$@\"\n");
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        ASSERT_TRUE(updater_.Install());

        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marks + "/caught"); }));
        const pid_t installer = std::stoi(testsupport::ReadTextFile(marks + "/pid"));
        ASSERT_EQ(kill(-installer, SIGTERM), 0);

        const std::string log = UpdateFolder() + "/install.log";
        ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
        EXPECT_EQ(testsupport::ReadTextFile(started), c.newBuild ? "new\n" : "old\n");
        EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), c.newBuild ? newGame : oldGame);
        EXPECT_EQ(testsupport::ReadTextFile(install_ + "/maps/one.txt"), "map");
        EXPECT_FALSE(std::filesystem::exists(install_ + ".incoming"));
        EXPECT_FALSE(std::filesystem::exists(install_ + ".previous"));
        net::Updater restarted;
        restarted.places = updater_.places;
        restarted.ReadInstallOutcome();
        EXPECT_EQ(restarted.GetStatus().installFailure,
                  c.newBuild ? "" : "The update could not be installed: The installer was stopped before it finished.");
        EXPECT_EQ(testsupport::ReadTextFile(log).find("Done.") != std::string::npos, c.newBuild)
            << testsupport::ReadTextFile(log);
        std::filesystem::remove(log);
    }
}

// A "cp" for the installer that does its work and then, once only, runs `afterFirst` (with cp's
// own arguments: "$3" is where the installation was copied to) before it returns.
std::string CatchingCp(const std::string& tools, const std::string& marks, const std::string& afterFirst)
{
    const std::string tool = tools + "/cp";
    testsupport::WriteTextFile(tool, "#!/bin/sh\n/bin/cp \"$@\" || exit\nif [ ! -e '" + marks + "/caught' ]; then\n"
                                         "    : > '" + marks + "/caught'\n" + afterFirst + "\nfi\n");
    chmod(tool.c_str(), 0755);
    return tool;
}

// The player's own files and a launcher beside the game, which no archive carries.
void WritePlayersInstall(const std::string& install, const std::string& game)
{
    testsupport::WriteTextFile(install + "/zellwar", game);
    chmod((install + "/zellwar").c_str(), 0755);
    testsupport::WriteTextFile(install + "/config.txt", "player's settings");
    testsupport::WriteTextFile(install + "/moderators.txt", "player's moderators");
    testsupport::WriteTextFile(install + "/launch-zellwar", "the launcher's program");
    testsupport::WriteTextFile(install + "/maps/one.txt", "map");
}

void ExpectPlayersFiles(const std::string& install)
{
    EXPECT_EQ(testsupport::ReadTextFile(install + "/config.txt"), "player's settings");
    EXPECT_EQ(testsupport::ReadTextFile(install + "/moderators.txt"), "player's moderators");
    EXPECT_EQ(testsupport::ReadTextFile(install + "/launch-zellwar"), "the launcher's program");
    EXPECT_EQ(testsupport::ReadTextFile(install + "/maps/one.txt"), "map");
}

TEST_F(UpdaterThreaded, AGameStartedDuringAnInstallLeavesItAloneAndTheInstallEndsWhole)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string newGame = "#!/bin/sh\necho new > '" + started + "'\n";
    const std::string archive =
        MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}, {"Zell-War/maps/two.txt", "new map"}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old > '" + started + "'\n");
    const std::string tools = folder_.Path() + "/tools";
    const std::string marks = folder_.Path() + "/marks";
    std::filesystem::create_directories(marks);
    // The installer is held just after it copied the installation, until the test lets it go on.
    CatchingCp(tools, marks, "    while [ ! -e '" + marks + "/go' ]; do sleep 0.05; done");
    updater_.places.shell =
        WrapperShell(folder_.Path(), "PATH='" + tools + "':$PATH exec /bin/sh \"$@\"\n");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marks + "/caught"); }));

    // A game started now finds the installer at work and mends nothing.
    EXPECT_TRUE(net::InstallInProgress(install_));
    EXPECT_EQ(net::RepairInterruptedInstall(install_), install_);
    EXPECT_TRUE(std::filesystem::exists(install_ + ".incoming/config.txt"));
    testsupport::WriteTextFile(marks + "/go", "");

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(started), "new\n") << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/maps/two.txt"), "new map");
    ExpectPlayersFiles(install_);
    EXPECT_NE(testsupport::ReadTextFile(log).find("Done."), std::string::npos);
    EXPECT_FALSE(net::InstallInProgress(install_));
}

TEST_F(UpdaterThreaded, ANewBuildThatLostAPlayersFileIsNeverSwappedIn)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string oldGame = "#!/bin/sh\necho old > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, oldGame);
    const std::string tools = folder_.Path() + "/tools";
    const std::string marks = folder_.Path() + "/marks";
    std::filesystem::create_directories(marks);
    CatchingCp(tools, marks, "    rm -f \"$3/config.txt\"");
    updater_.places.shell =
        WrapperShell(folder_.Path(), "PATH='" + tools + "':$PATH exec /bin/sh \"$@\"\n");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(started), "old\n") << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), oldGame);
    ExpectPlayersFiles(install_);
    net::Updater restarted;
    restarted.places = updater_.places;
    restarted.ReadInstallOutcome();
    EXPECT_EQ(restarted.GetStatus().installFailure,
              "The update could not be installed: The new build did not arrive whole.");
}

// An installer killed outright (SIGKILL, or the machine stopping) runs no trap; what it had started
// may run on without it, and none of that holds the lock, so a game started now mends at once.
TEST_F(UpdaterThreaded, AnInstallerKilledOutrightLeavesNoLockBehindInWhatItStarted)
{
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old\n");
    const std::string tools = folder_.Path() + "/tools";
    const std::string marks = folder_.Path() + "/marks";
    std::filesystem::create_directories(marks);
    // The installer's first copy is done and then lingers, as a long copy would.
    CatchingCp(tools, marks, "    echo $$ > '" + marks + "/copy'\n    exec sleep 600");
    updater_.places.shell = WrapperShell(
        folder_.Path(), "echo $$ > '" + marks + "/pid'\nPATH='" + tools + "':$PATH exec /bin/sh \"$@\"\n");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());
    ASSERT_TRUE(WaitUntil([&] { return !testsupport::ReadTextFile(marks + "/copy").empty(); }));
    const pid_t installer = std::stoi(testsupport::ReadTextFile(marks + "/pid"));
    const pid_t copy = std::stoi(testsupport::ReadTextFile(marks + "/copy"));
    ASSERT_TRUE(net::InstallInProgress(install_));

    ASSERT_EQ(kill(installer, SIGKILL), 0);
    EXPECT_TRUE(WaitUntil([&] { return !net::InstallInProgress(install_); }));
    EXPECT_EQ(kill(copy, 0), 0) << "the copy the installer started runs on";
    EXPECT_TRUE(net::InstallLeftUnfinished(install_));
    EXPECT_EQ(net::RepairInterruptedInstall(install_), install_);
    EXPECT_FALSE(std::filesystem::exists(install_ + ".incoming"));
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), "#!/bin/sh\necho old\n");
    ExpectPlayersFiles(install_);
    kill(copy, SIGKILL);
}

// Two installers at once (the player asked twice, or two games did): the second waits for the
// first, and only the first, which swaps the build, starts the game.
TEST_F(UpdaterThreaded, OfTwoInstallersAtOnceOnlyTheOneThatSwapsTheBuildStartsTheGame)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string archive =
        MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new >> '" + started + "'\n"}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old >> '" + started + "'\n");
    const std::string pids = folder_.Path() + "/pids";
    updater_.places.shell = WrapperShell(folder_.Path(), "echo $$ >> '" + pids + "'\nexec /bin/sh \"$@\"\n");
    StandIn game;
    ASSERT_GT(game.pid, 0);
    updater_.places.awaitedPid = game.pid;
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());
    ASSERT_TRUE(updater_.Install());

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] {
        return testsupport::ReadTextFile(log).find("Waiting for another installer to finish...") != std::string::npos;
    })) << testsupport::ReadTextFile(log);
    game.End();
    // Both installers have ended, and so has every game they started (each runs as its installer).
    const auto ended = [&] {
        std::istringstream lines(testsupport::ReadTextFile(pids));
        int count = 0;
        for (std::string pid; std::getline(lines, pid); ++count) {
            if (kill(std::stoi(pid), 0) == 0) return false;
        }
        return count == 2;
    };
    ASSERT_TRUE(WaitUntil(ended)) << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(started), "new\n") << testsupport::ReadTextFile(log);
    ExpectPlayersFiles(install_);
    EXPECT_FALSE(net::InstallInProgress(install_));
}

// A game starting up holds the lock for a moment (shared, to mend what a stopped installer left):
// an installer that waits for that installs all the same.
TEST_F(UpdaterThreaded, AnInstallerThatWaitedForAStartingGameInstalls)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string newGame = "#!/bin/sh\necho new > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old > '" + started + "'\n");
    // What the last install, long done, left in the lock file.
    testsupport::WriteTextFile(net::InstallLockPath(install_), "done 4242\n");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    const std::string log = UpdateFolder() + "/install.log";
    {
        const net::InstallLockHold startingGame(install_);
        ASSERT_FALSE(startingGame.installerRuns);
        ASSERT_TRUE(updater_.Install());
        ASSERT_TRUE(WaitUntil([&] {
            return testsupport::ReadTextFile(log).find("Waiting for another installer to finish...") !=
                   std::string::npos;
        }));
    }
    ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(started), "new\n") << testsupport::ReadTextFile(log);
    ExpectPlayersFiles(install_);
}

// The lock exists, held, from the moment the game starts the installer, also on a first install:
// a game started before the installer's shell is even running finds it at work.
TEST_F(UpdaterThreaded, TheLockIsHeldFromTheMomentTheInstallerIsStarted)
{
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old\n");
    ASSERT_FALSE(std::filesystem::exists(net::InstallLockPath(install_)));
    const std::string marks = folder_.Path() + "/marks";
    std::filesystem::create_directories(marks);
    updater_.places.shell = WrapperShell(folder_.Path(), ": > '" + marks + "/started'\nwhile [ ! -e '" + marks +
                                                             "/go' ]; do sleep 0.05; done\nexec /bin/sh \"$@\"\n");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marks + "/started"); }));
    EXPECT_TRUE(net::InstallInProgress(install_));

    testsupport::WriteTextFile(marks + "/go", "");
    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadTextFile(log).find("Done.") != std::string::npos; }));
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), "#!/bin/sh\necho new\n");
    // Free once the game is started; and it says the installer finished.
    EXPECT_TRUE(WaitUntil([&] { return !net::InstallInProgress(install_); }));
    EXPECT_FALSE(net::InstallLeftUnfinished(install_));
}

// Where the program flock is missing, the installer works only under the lock the game handed it;
// started without one, it installs nothing, starts the old game and says why.
TEST_F(UpdaterThreaded, WithoutFlockOnlyTheLockTheGameHandedOverLetsTheInstallerWork)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string oldGame = "#!/bin/sh\necho old > '" + started + "'\n";
    const std::string newGame = "#!/bin/sh\necho new > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}});
    ASSERT_FALSE(archive.empty());
    // Every program of the system but flock.
    const std::string programs = folder_.Path() + "/programs";
    std::filesystem::create_directories(programs);
    for (const auto& entry : std::filesystem::directory_iterator("/usr/bin")) {
        if (entry.path().filename() != "flock") {
            std::filesystem::create_symlink(entry.path(), programs + "/" + entry.path().filename().string());
        }
    }
    const struct {
        const char* name;
        const char* handOver;  // what the shell does with the lock before the script runs
        bool installs;
    } cases[] = {
        {"the game's lock handed over", "", true},
        {"no lock handed over", "exec 9>&-\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(install_);
        std::filesystem::remove(started);
        testsupport::WriteTextFile(install_ + "/zellwar", oldGame);
        chmod((install_ + "/zellwar").c_str(), 0755);
        updater_.places.shell =
            WrapperShell(folder_.Path(), std::string(c.handOver) + "PATH='" + programs + "' exec /bin/sh \"$@\"\n");
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        ASSERT_TRUE(updater_.Install());

        const std::string log = UpdateFolder() + "/install.log";
        ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
        EXPECT_EQ(testsupport::ReadTextFile(started), c.installs ? "new\n" : "old\n") << testsupport::ReadTextFile(log);
        EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), c.installs ? newGame : oldGame);
        EXPECT_EQ(testsupport::ReadTextFile(log).find("Waiting for another installer"), std::string::npos);
        net::Updater restarted;
        restarted.places = updater_.places;
        restarted.ReadInstallOutcome();
        EXPECT_EQ(restarted.GetStatus().installFailure,
                  c.installs ? "" : "The update could not be installed: The installer could not lock the installation "
                                    "(the program flock is missing), so it is left untouched.");
        std::filesystem::remove(log);
    }
}

// The update folder on a disk of its own that cannot take the unpacked update: too small from the
// start (said before anything is unpacked), or filled by something else while the update unpacks.
// A small tmpfs, mounted where only the installer sees it.
TEST_F(UpdaterThreaded, ADiskThatCannotTakeTheUnpackedUpdateIsNamed)
{
    if (geteuid() != 0) {
        // Mounting a small disk of its own needs the superuser; CI runs as root.
        std::printf("[updater test] skipped the unpacking-disk cases: not running as the superuser\n");
        return;
    }
    const std::string disk = folder_.Path() + "/disk";
    const std::string stash = folder_.Path() + "/stash";
    const std::string outcome = folder_.Path() + "/outcome";
    const std::string tools = folder_.Path() + "/tools";
    const std::string update = disk + "/tmp/ZellWarUpdate-" + std::to_string(getuid());
    // The old game brings out what the installer left on the private disk.
    const std::string oldGame = "#!/bin/sh\ncp '" + update + "/install-failed' '" + outcome + "/note'\ncp '" + update +
                                "/install.log' '" + outcome + "/log'\necho old > '" + outcome + "/started.txt'\n";
    // An unzip that lets something else take all but 16 KB of the disk before it unpacks.
    testsupport::WriteTextFile(tools + "/unzip", "#!/bin/sh\ncase \"$1\" in -Z*) ;; *)\n"
                                                 "    free=$(df -Pk '" + disk + "' | awk 'NR == 2 { print $4 }')\n"
                                                 "    dd if=/dev/zero of='" + disk + "/other' bs=1024 count=$((free - 16)) "
                                                 "2> /dev/null ;;\nesac\nexec /usr/bin/unzip \"$@\"\n");
    chmod((tools + "/unzip").c_str(), 0755);
    const struct {
        const char* name;
        size_t unpackedBytes;
        bool filledMeanwhile;
        std::string reasonStart;
        bool unpacked;
    } cases[] = {
        // The unpacked update in whole 4-KB pages of the disk: 98 for big.pak, 1 for zellwar.
        {"too small from the start", 400000, false,
         "The update could not be installed: There is not enough room on the disk to unpack the update: it needs 396 KB, "
         "and ",
         false},
        {"filled while unpacking", 40000, true, "The update could not be installed: There is no space left on the disk.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(outcome);
        std::filesystem::remove_all(disk);
        std::filesystem::remove_all(stash);
        std::filesystem::create_directories(outcome);
        std::filesystem::create_directories(disk + "/tmp");
        testsupport::WriteTextFile(install_ + "/zellwar", oldGame);
        chmod((install_ + "/zellwar").c_str(), 0755);
        updater_.places.tempFolder = disk + "/tmp";
        const std::string archive = MakeZip(
            folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}, {"Zell-War/big.pak", std::string(c.unpackedBytes, 'x')}});
        ASSERT_FALSE(archive.empty());
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        // Everything under "disk" moves onto a small tmpfs mounted there.
        updater_.places.shell = WrapperShell(
            folder_.Path(),
            "exec unshare -m sh -c 'cp -a \"$0\" \"$1\" && mount -t tmpfs -o size=160k tmpfs \"$0\" && "
            "cp -a \"$1/.\" \"$0/\" && rm -rf \"$1\" && shift && " +
                std::string(c.filledMeanwhile ? "PATH=" + tools + ":$PATH " : "") + "exec /bin/sh \"$@\"' '" + disk +
                "' '" + stash + "' \"$@\"\n");
        ASSERT_TRUE(updater_.Install());

        ASSERT_TRUE(WaitUntil([&] { return !testsupport::ReadTextFile(outcome + "/started.txt").empty(); }));
        EXPECT_EQ(testsupport::ReadTextFile(outcome + "/started.txt"), "old\n");
        const std::string log = testsupport::ReadTextFile(outcome + "/log");
        EXPECT_EQ(log.find("Unpacking...") != std::string::npos, c.unpacked) << log;
        EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), oldGame);
        const std::string reason =
            "The update could not be installed: " + net::InstallFailureReason(testsupport::ReadTextFile(outcome + "/note"));
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
    }
}

TEST_F(UpdaterThreaded, AStrandedOldBuildIsPutBackByTheNextInstall)
{
    const std::string started = folder_.Path() + "/started.txt";
    const std::string newGame = "#!/bin/sh\necho new > '" + started + "'\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}});
    ASSERT_FALSE(archive.empty());
    WritePlayersInstall(install_, "#!/bin/sh\necho old > '" + started + "'\n");
    std::filesystem::rename(install_, install_ + ".previous");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    const std::string log = UpdateFolder() + "/install.log";
    ASSERT_TRUE(WaitUntil([&] { return GameStarted(started); })) << testsupport::ReadTextFile(log);
    EXPECT_EQ(testsupport::ReadTextFile(started), "new\n") << testsupport::ReadTextFile(log);
    EXPECT_NE(testsupport::ReadTextFile(log).find("Put the old build back."), std::string::npos);
    ExpectPlayersFiles(install_);
    EXPECT_FALSE(std::filesystem::exists(install_ + ".previous"));
}

// The installation and the update folder on one small disk of their own (a tmpfs mounted where only
// the installer sees it), or the update folder elsewhere, with an old game that brings out what the
// installer left and says it started.
class OneDiskInstall {
public:
    OneDiskInstall(const std::string& work, net::UpdatePlaces& places, bool updateFolderOnTheDisk = true)
        : work_(work), disk_(work + "/disk"), outcome_(work + "/outcome")
    {
        const std::string temp = updateFolderOnTheDisk ? disk_ + "/tmp" : work + "/tmp";
        std::filesystem::create_directories(outcome_);
        std::filesystem::create_directories(temp);
        places.tempFolder = temp;
        places.installFolder = Install();
        const std::string update = temp + "/ZellWarUpdate-" + std::to_string(getuid());
        oldGame_ = "#!/bin/sh\ncp '" + update + "/install-failed' '" + outcome_ + "/note'\ncp '" + update +
                   "/install.log' '" + outcome_ + "/log'\nls -A '" + disk_ + "' '" + update + "' > '" + outcome_ +
                   "/files'\necho old > '" + outcome_ + "/started.txt'\n";
        testsupport::WriteTextFile(Install() + "/zellwar", oldGame_);
        chmod((Install() + "/zellwar").c_str(), 0755);
    }

    std::string Disk() const { return disk_; }
    std::string Install() const { return disk_ + "/install"; }
    std::string OldGame() const { return oldGame_; }
    std::string Outcome(const char* name) const { return testsupport::ReadTextFile(outcome_ + "/" + name); }
    bool OldGameStarted() const { return !Outcome("started.txt").empty(); }
    std::string StartedMarker() const { return outcome_ + "/started.txt"; }

    // The installer's shell: everything under the disk's folder moves onto a tmpfs of `sizeKb` mounted
    // there, and `path` (when not empty) comes first in the installer's PATH. With `filled`, something
    // else takes all the disk's room left before the installer starts.
    std::string Shell(int sizeKb, const std::string& path = "", bool filled = false) const
    {
        const std::string stash = work_ + "/stash";
        return WrapperShell(work_, "exec unshare -m sh -c 'cp -a \"$0\" \"$1\" && mount -t tmpfs -o size=" +
                                       std::to_string(sizeKb) + "k tmpfs \"$0\" && cp -a \"$1/.\" \"$0/\" && rm -rf \"$1\" && " +
                                       (filled ? "{ cat /dev/zero > \"$0/other\" 2> /dev/null; true; } && " : "") + "shift && " +
                                       (path.empty() ? "" : "PATH=" + path + ":$PATH ") + "exec /bin/sh \"$@\"' '" +
                                       disk_ + "' '" + stash + "' \"$@\"\n");
    }

private:
    std::string work_;
    std::string disk_;
    std::string outcome_;
    std::string oldGame_;
};

// One disk holds the installation and the update folder: the copy fills it (with what another program
// wrote there meanwhile), and the reason still reaches the player.
TEST_F(UpdaterThreaded, AFullDiskThatAlsoHoldsTheUpdateFolderIsNamed)
{
    if (geteuid() != 0) {
        // Mounting a small disk of its own needs the superuser; CI runs as root.
        std::printf("[updater test] skipped the one-disk case: not running as the superuser\n");
        return;
    }
    OneDiskInstall disk(folder_.Path(), updater_.places);
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    testsupport::WriteTextFile(disk.Install() + "/big.pak", std::string(200000, 'x'));
    const std::string tools = folder_.Path() + "/tools";
    FillingCp(tools, disk.Disk());
    updater_.places.shell = disk.Shell(640, tools);
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    ASSERT_TRUE(WaitUntil([&] { return disk.OldGameStarted(); }));
    EXPECT_EQ(disk.Outcome("started.txt"), "old\n");
    const std::string written = disk.Outcome("note");
    EXPECT_NE(written.find("No space left on device"), std::string::npos) << written;
    EXPECT_EQ(net::InstallFailureReason(written), "There is no space left on the disk.") << written;
}

// The disk of the installation and the update folder is full when the installer starts: the note
// still takes the reason (the game set its room aside as it started the installer), and the old game
// starts and says the disk is full.
TEST_F(UpdaterThreaded, ADiskFullBeforeTheInstallerStartsIsNamed)
{
    if (geteuid() != 0) {
        std::printf("[updater test] skipped the disk full from the start: not running as the superuser\n");
        return;
    }
    OneDiskInstall disk(folder_.Path(), updater_.places);
    WritePlayersInstall(disk.Install(), disk.OldGame());
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    updater_.places.shell = disk.Shell(640, "", true);
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    ASSERT_TRUE(updater_.Install());

    ASSERT_TRUE(WaitUntil([&] { return disk.OldGameStarted(); }));
    EXPECT_EQ(disk.Outcome("started.txt"), "old\n");
    const std::string reason = net::InstallFailureReason(disk.Outcome("note"));
    int needed = 0;
    ASSERT_EQ(std::sscanf(reason.c_str(),
                          "There is not enough room on the disk to install the update: it needs %d KB, and 0 KB are "
                          "free.",
                          &needed),
              1)
        << reason;
    EXPECT_GT(needed, 0);
    EXPECT_EQ(disk.Outcome("files").find("install.incoming"), std::string::npos) << disk.Outcome("files");
}

// A small disk of the test's own, mounted at `path` for as long as it lives.
class MountedDisk {
public:
    MountedDisk(const std::string& path, int sizeKb) : path_(path)
    {
        std::filesystem::create_directories(path);
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + std::to_string(sizeKb) + "k").c_str()) == 0;
    }
    ~MountedDisk()
    {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// The disk of the update folder is full when the player asks for the install, with no room at all
// or room for the installer's note but not for the installer: the player reads that the disk is
// full, and the game stays as it is.
TEST_F(UpdaterThreaded, ADiskFullWhenTheInstallIsAskedForIsNamed)
{
    if (geteuid() != 0) {
        std::printf("[updater test] skipped the disk full at the install: not running as the superuser\n");
        return;
    }
    testsupport::WriteTextFile(install_ + "/zellwar", "old program");
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}});
    ASSERT_FALSE(archive.empty());
    constexpr int kDiskKb = 64;
    const struct {
        const char* name;
        int leftKb;
    } cases[] = {{"no room at all", 0}, {"room for the note only", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater_.places.tempFolder = temp_;
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        const std::string full = folder_.Path() + "/full" + std::to_string(c.leftKb);
        MountedDisk disk(full, kDiskKb);
        ASSERT_TRUE(disk.Mounted());
        testsupport::WriteTextFile(full + "/other", std::string((kDiskKb - c.leftKb) * 1024, 'x'));
        updater_.places.tempFolder = full;

        EXPECT_FALSE(updater_.Install());
        const net::Updater::Status status = updater_.GetStatus();
        EXPECT_EQ(status.state, State::Failed);
        EXPECT_EQ(status.message, "There is no space left on the disk to install the update. Your game is untouched.");
        EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), "old program");
        const std::string update = full + "/ZellWarUpdate-" + std::to_string(getuid());
        EXPECT_EQ(FilesIn(update), std::vector<std::string>{}) << "the update folder keeps what it could not use";
    }
    updater_.places.tempFolder = temp_;
}

// Another program fills the disk of the installation and the update folder while the update
// unpacks, or while the installation is copied, and keeps it full (it takes every block given
// back): the note still names the full disk.
TEST_F(UpdaterThreaded, ADiskKeptFullWhileTheUpdateUnpacksStillTakesTheReason)
{
    if (geteuid() != 0) {
        std::printf("[updater test] skipped the disk kept full: not running as the superuser\n");
        return;
    }
    const struct {
        const char* tool;     // the program during which the disk is filled
        const char* program;  // the real one
        const char* when;     // its arguments when it fills
        const char* step;     // the failure the note names
        const char* message;  // the tool's own words
    } cases[] = {
        {"unzip", "/usr/bin/unzip", "-q", "Could not unpack the archive.", "write error (disk full?)"},
        {"cp", "/bin/cp", "-pR", "Could not copy the installation to put the new build together beside it.",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // A folder of its own for each case: the filling of the one before may not have ended yet.
        const std::string work = folder_.Path() + "/" + c.tool;
        OneDiskInstall disk(work, updater_.places);
        WritePlayersInstall(disk.Install(), disk.OldGame());
        testsupport::WriteTextFile(disk.Install() + "/big.pak", std::string(200000, 'x'));
        const std::string archive = MakeZip(work, {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"},
                                                   {"Zell-War/big.pak", std::string(40000, 'y')}});
        ASSERT_FALSE(archive.empty());
        // The tool, once it is asked for its step, has the disk filled, and kept full until the old
        // game starts (for two minutes at most), then does the step.
        const std::string tools = work + "/tools";
        const std::string filler = disk.Disk() + "/other";
        testsupport::WriteTextFile(tools + "/" + c.tool,
                                   "#!/bin/sh\nif [ \"$1\" = " + std::string(c.when) + " ]; then\n"
                                   "    cat /dev/zero >> '" + filler + "' 2> /dev/null\n"
                                   "    ( i=0; while [ ! -e '" + disk.StartedMarker() + "' ] && [ $i -lt 12000 ]; do\n"
                                   "        cat /dev/zero >> '" + filler + "'; sleep 0.01; i=$((i + 1)); done ) > /dev/null 2>&1 &\n"
                                   "fi\nexec " + c.program + " \"$@\"\n");
        chmod((tools + "/" + c.tool).c_str(), 0755);
        updater_.places.shell = disk.Shell(2600, tools);
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        ASSERT_TRUE(updater_.Install());

        ASSERT_TRUE(WaitUntil([&] { return disk.OldGameStarted(); }));
        EXPECT_EQ(disk.Outcome("started.txt"), "old\n");
        const std::string written = disk.Outcome("note");
        EXPECT_EQ(written.rfind(std::string(c.step) + "\n", 0), 0u) << written;
        EXPECT_NE(written.find(c.message), std::string::npos) << written;
        // What the next start of the game says.
        EXPECT_EQ(net::InstallFailureReason(written), "There is no space left on the disk.") << written;
    }
}

// The installation is put together beside itself from a copy of it: an installation too big to be
// copied on its disk, with the unpacked update, is refused before anything is touched, with both
// figures; on one disk with the update folder, or on a disk of its own.
TEST_F(UpdaterThreaded, AnInstallationTooBigToCopyBesideItselfIsRefusedBeforeAnythingIsTouched)
{
    if (geteuid() != 0) {
        std::printf("[updater test] skipped the installation too big to copy: not running as the superuser\n");
        return;
    }
    const struct {
        const char* name;
        bool updateFolderOnTheDisk;
        int diskKb;
        int neededAtLeastKb;  // the installation, and the update twice (unpacked, and in the copy) or once
    } cases[] = {
        {"one disk", true, 3072, 1172 + 2 * 391},
        {"a disk of its own", false, 2048, 1172 + 391},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = folder_.Path() + "/" + (c.updateFolderOnTheDisk ? "one" : "own");
        OneDiskInstall disk(work, updater_.places, c.updateFolderOnTheDisk);
        WritePlayersInstall(disk.Install(), disk.OldGame());
        testsupport::WriteTextFile(disk.Install() + "/big.pak", std::string(1200000, 'x'));
        const std::string archive = MakeZip(
            work, {{"Zell-War/zellwar", "#!/bin/sh\necho new\n"}, {"Zell-War/data.pak", std::string(400000, 'y')}});
        ASSERT_FALSE(archive.empty());
        updater_.places.shell = disk.Shell(c.diskKb);
        ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
        ASSERT_TRUE(updater_.Install());

        ASSERT_TRUE(WaitUntil([&] { return disk.OldGameStarted(); }));
        EXPECT_EQ(disk.Outcome("started.txt"), "old\n");
        const std::string log = disk.Outcome("log");
        EXPECT_EQ(log.find("Unpacking..."), std::string::npos) << log;
        const std::string files = disk.Outcome("files");
        EXPECT_EQ(files.find("install.incoming"), std::string::npos) << files;
        EXPECT_EQ(files.find("staged"), std::string::npos) << files;
        const std::string reason = net::InstallFailureReason(disk.Outcome("note"));
        int needed = 0;
        int free = 0;
        ASSERT_EQ(std::sscanf(reason.c_str(),
                              "There is not enough room on the disk to install the update: it needs %d KB, and %d KB "
                              "are free.",
                              &needed, &free),
                  2)
            << reason;
        EXPECT_GE(needed, c.neededAtLeastKb) << reason;
        EXPECT_GT(needed, free) << reason;
        EXPECT_LT(free, c.diskKb - 1172) << reason;
    }
}

TEST_F(UpdaterThreaded, TheStartedGameHasEverySignalAtItsDefault)
{
    const std::string report = folder_.Path() + "/signals.txt";
    const std::string newGame = "#!/bin/sh\n" + testsupport::SignalReportCommand(report) + "\n";
    const std::string archive = MakeZip(folder_.Path(), {{"Zell-War/zellwar", newGame}});
    ASSERT_FALSE(archive.empty());
    testsupport::WriteTextFile(install_ + "/zellwar", "old program");
    ASSERT_EQ(CheckAndDownload(R"({"build":87})", archive).state, State::Ready);
    // The game that starts the installer may itself have been started with hang-ups ignored.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    const bool installing = updater_.Install();
    sigaction(SIGHUP, &before, nullptr);
    ASSERT_TRUE(installing);

    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(report); }))
        << testsupport::ReadTextFile(UpdateFolder() + "/install.log");
    EXPECT_EQ(testsupport::SignalReportProblem(testsupport::ReadTextFile(report)), "");
}

TEST(InstallScript, TheGameCarriesTheScriptOfTheSourceTree)
{
    const std::string source = testsupport::ReadTextFile(std::string(ZW_TEST_DATA_DIR) + "/../../online/install.sh");
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(std::string(net::InstallScriptText()), source);
}

TEST_F(UpdaterThreaded, AnArchiveWithALinkIsRefusedBeforeAnythingIsUnpacked)
{
    const std::string source = folder_.Path() + "/link_source";
    testsupport::WriteTextFile(source + "/Zell-War/zellwar", "#!/bin/sh\n");
    std::filesystem::create_symlink("../../../install/zellwar", source + "/Zell-War/maps");
    const std::string zipped = folder_.Path() + "/link.zip";
    ASSERT_EQ(std::system(("cd '" + source + "' && zip -q -r -y '" + zipped + "' .").c_str()), 0);
    testsupport::WriteTextFile(install_ + "/zellwar", "old program");

    ASSERT_EQ(CheckAndDownload(R"({"build":87})", testsupport::ReadTextFile(zipped)).state, State::Ready);
    EXPECT_FALSE(updater_.Install());
    const net::Updater::Status status = updater_.GetStatus();
    EXPECT_EQ(status.state, State::Failed);
    EXPECT_EQ(status.message, "The update could not be installed. The archive holds a link, Zell-War/maps.");
    EXPECT_EQ(FilesIn(install_), std::vector<std::string>{"zellwar"});
    EXPECT_EQ(testsupport::ReadTextFile(install_ + "/zellwar"), "old program");
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "/staged"));
    EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "/install.sh"));
}

TEST(SafeArchiveName, KeepsOnlySafeCharacters)
{
    const struct {
        const char* name;
        const char* kept;
    } cases[] = {
        {"Zell-War_85.zip", "Zell-War_85.zip"},
        {"a/b\\c d.zip", "abcd.zip"},
        {"..", "Zell-War.zip"},
        {"/", "Zell-War.zip"},
        {"install.sh", "Zell-War.zip"},
        {"install-failed.room", "Zell-War.zip"},
        {"\xc3\xa9t\xc3\xa9.zip", "t.zip"},
    };
    for (const auto& c : cases) EXPECT_EQ(net::SafeArchiveName(c.name), c.kept) << c.name;
    EXPECT_EQ(net::SafeArchiveName(std::string(300, 'a')), std::string(128, 'a'));
}

TEST(FileSha256, GivesTheKnownDigestAndNothingForAMissingFile)
{
    testsupport::TempFolder folder;
    testsupport::WriteTextFile(folder.Path() + "/abc", "abc");
    EXPECT_EQ(net::FileSha256(folder.Path() + "/abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(net::FileSha256(folder.Path() + "/missing"), "");
}

}  // namespace updater_test
