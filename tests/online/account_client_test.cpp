// The account client's queues, results, session file and locker scheduler, without a service: the
// queue is inspected directly (no worker) or fed by jobs that answer at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "online/account_client.h"

namespace {

using Client = net::AccountClient;
using Result = net::AccountClient::Result;

// Builds the Result that ApplyResults takes as a successful sign-in for account id; the default
// message is what a later background result must leave untouched, as the ticket test checks.
Result SignedInResult(const std::string& id, const std::string& message = "Signed in.")
{
    Result result;
    result.state = Client::SignedIn;
    result.ok = true;
    result.account.id = id;
    result.account.screenName = "pilot";
    result.message = message;
    return result;
}

// A client that queues but runs nothing: the tests look at what was queued.
void EnableWithoutWorker(Client& client, bool signedIn)
{
    // Setting enabled by hand instead of calling Start means no worker thread exists, so
    // everything a request queues stays in client.jobs for the test to count.
    client.enabled = true;
    if (!signedIn) return;
    // The token gives the client a session, which the locker and background requests check before
    // they queue anything.
    client.SetSessionToken("token");
    // Account id 7 becomes the locker's owner here; the locker tests apply id 7 again to keep the
    // locker and id 8 to replace it.
    client.results.push_back(SignedInResult("7"));
    client.ApplyResults();
}

// Applies one result at once, without Pump or a worker, so its effect can be checked on the very
// next line.
void ApplyOne(Client& client, const Result& result)
{
    client.results.push_back(result);
    client.ApplyResults();
}

// An empty host leaves the client disabled with no worker. Login and ForgotPassword are then
// dropped instead of queued, the state stays SignedOut, and RequestGameTicket reports false.
TEST(AccountClientTest, WithoutAHostNothingStartsAndEveryRequestIsDropped)
{
    Client client;
    client.Start("", 8443, "");
    EXPECT_FALSE(client.enabled);
    EXPECT_FALSE(client.worker.joinable());
    client.Login("a", "b");
    client.ForgotPassword("a@b.c");
    EXPECT_TRUE(client.jobs.empty());
    EXPECT_EQ(client.state, Client::SignedOut);
    EXPECT_FALSE(client.RequestGameTicket());
    client.Stop();
}

TEST(AccountClientTest, ASecondRequestWhileOneWaitsIsDropped)
{
    Client client;
    EnableWithoutWorker(client, false);
    // The first request is queued and moves the state to Requesting; nothing runs it, because
    // there is no worker.
    client.Submit([] { return Result(); });
    EXPECT_EQ(client.state, Client::Requesting);
    // While that job still waits, a second Submit is dropped, so the queue keeps exactly one job.
    client.Submit([] { return Result(); });
    EXPECT_EQ(client.jobs.size(), 1u);
}

// A locker job is accepted only with a session token, a worker that is not busy and an empty
// queue; each condition is tried on its own below.
TEST(AccountClientTest, LockerJobsWaitForAnIdleWorkerAndASession)
{
    Client client;
    EnableWithoutWorker(client, false);
    EXPECT_FALSE(client.SubmitLockerJob([] { return Result(); })) << "no session";
    client.SetSessionToken("token");
    client.busy = true;
    EXPECT_FALSE(client.SubmitLockerJob([] { return Result(); })) << "the worker is busy";
    client.busy = false;
    EXPECT_TRUE(client.SubmitLockerJob([] { return Result(); }));
    EXPECT_FALSE(client.SubmitLockerJob([] { return Result(); })) << "a job is queued";
    // A background request is refused as well while the accepted locker job is still queued.
    EXPECT_FALSE(client.SubmitBackground([] { return Result(); }));
}

// Results queue oldest first and each Pump applies only one. After three pushes, the first Pump
// shows "first" and not "third".
TEST(AccountClientTest, ResultsAreAppliedOnePerPumpOldestFirst)
{
    Client client;
    client.enabled = true;
    for (const char* text : {"first", "second", "third"}) {
        Result result;
        result.message = text;
        client.results.push_back(result);
    }
    for (const char* text : {"first", "second", "third"}) {
        client.Pump();
        EXPECT_EQ(client.message, text);
    }
}

// Start with a host spawns the worker. The job answers at once without any network, so this checks
// only the handoff from the worker to Pump.
TEST(AccountClientTest, TheWorkerRunsAJobAndPumpAppliesItsResult)
{
    Client client;
    client.Start("127.0.0.1", 9, "");
    ASSERT_TRUE(client.enabled);
    client.Submit([] { return SignedInResult("42"); });
    // The deadline bounds the wait, so a worker that never answers fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client.state != Client::SignedIn && std::chrono::steady_clock::now() < deadline) {
        // Only Pump moves a finished result into state and account, so the loop has to call it
        // every turn.
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.state, Client::SignedIn);
    EXPECT_EQ(client.account.id, "42");
    // Stop has to join the worker, which leaves the thread no longer joinable.
    client.Stop();
    EXPECT_FALSE(client.worker.joinable());
}

// A background result changes neither the state nor the message ("ignored" never shows). Its
// gameTicket is stored for TakeGameTicket, which hands it out once and returns an empty string
// after that.
TEST(AccountClientTest, BackgroundResultsLeaveTheStateAndCarryTheTicket)
{
    Client client;
    EnableWithoutWorker(client, true);
    Result ticket;
    ticket.background = true;
    ticket.ok = true;
    ticket.gameTicket = "ticket-1";
    ticket.message = "ignored";
    ApplyOne(client, ticket);
    EXPECT_EQ(client.state, Client::SignedIn);
    EXPECT_EQ(client.message, "Signed in.");
    EXPECT_EQ(client.TakeGameTicket(), "ticket-1");
    EXPECT_EQ(client.TakeGameTicket(), "");
}

// Signing in as another account clears the locker copy and pending offer, bumps lockerRevision and
// schedules a fetch. Signing in again as the same id keeps everything.
TEST(AccountClientTest, AnotherAccountReplacesTheLockerAndTheSameOneKeepsIt)
{
    Client client;
    EnableWithoutWorker(client, true);
    // The sign-in applied by EnableWithoutWorker already asked for a locker fetch.
    EXPECT_TRUE(client.needsLockerFetch);
    // These lines stand in for a locker that was fetched and edited for account 7, so any reset
    // below is visible.
    client.needsLockerFetch = false;
    client.locker.loaded = true;
    client.locker.skins = {"tiger"};
    client.pendingOffer = "hat_1";
    const uint32_t revision = client.lockerRevision;

    // Same id 7 with a different message: the locker stays loaded and no fetch is scheduled.
    ApplyOne(client, SignedInResult("7", "Welcome, pilot."));
    EXPECT_TRUE(client.locker.loaded);
    EXPECT_FALSE(client.needsLockerFetch);

    // Id 8 is another account, so the locker is emptied and refetched, and lockerRevision goes up
    // by exactly one.
    ApplyOne(client, SignedInResult("8"));
    EXPECT_FALSE(client.locker.loaded);
    EXPECT_TRUE(client.locker.skins.empty());
    EXPECT_TRUE(client.pendingOffer.empty());
    EXPECT_TRUE(client.needsLockerFetch);
    EXPECT_EQ(client.lockerRevision, revision + 1);

    // An ok Result left at its default state is applied as a sign-out: lockerOwner is cleared and
    // no fetch stays pending.
    Result signedOut;
    signedOut.ok = true;
    signedOut.message = "Signed out.";
    ApplyOne(client, signedOut);
    EXPECT_FALSE(client.needsLockerFetch) << "nobody to fetch for";
    EXPECT_TRUE(client.lockerOwner.empty());
}

// Each test gets its own data folder through LOCALAPPDATA.
class SessionFileTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so parallel runs and separate tests
    // never share a session file. remove_all first clears what a killed earlier run left behind.
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zw_session_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ::setenv("LOCALAPPDATA", folder_.c_str(), 1);
    }
    // Drops LOCALAPPDATA and the folder, so the next test starts from nothing.
    void TearDown() override
    {
        ::unsetenv("LOCALAPPDATA");
        std::filesystem::remove_all(folder_);
    }
    // Writes raw bytes where SessionFilePath points, skipping SaveSession, so LoadSession can be
    // fed content that SaveSession would never write.
    void WriteSession(const std::string& bytes)
    {
        std::filesystem::create_directories(folder_ / "ZellWar");
        std::ofstream(folder_ / "ZellWar" / "session", std::ios::binary) << bytes;
    }
    std::filesystem::path folder_;
};

// A save creates the game folder with mode 0700 and the file with mode 0600. It holds only the
// token's bytes: "abc.def" is 7 bytes, with no newline added.
TEST_F(SessionFileTest, TheTokenIsKeptPrivatelyAndReadBackBare)
{
    Client client;
    client.SaveSession("abc.def");
    const std::string path = net::SessionFilePath();
    EXPECT_EQ(path, (folder_ / "ZellWar" / "session").string());
    struct stat file {};
    struct stat dir {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    ASSERT_EQ(stat((folder_ / "ZellWar").c_str(), &dir), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::file_size(path), 7u) << "the token's bytes alone";
    EXPECT_EQ(client.LoadSession(), "abc.def");
    // After DeleteSession the file is gone and LoadSession returns an empty string.
    client.DeleteSession();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(client.LoadSession(), "");
}

// With LOCALAPPDATA and XDG_DATA_HOME unset the path falls back to HOME/.local/share. A variable
// that is set is used even when its folder does not exist yet, and SaveSession then creates every
// missing parent.
TEST_F(SessionFileTest, AFreshHomeWithoutItsDataFoldersKeepsTheSessionAllTheSame)
{
    const struct {
        const char* name;
        const char* variable;  // null: the home's own ~/.local/share
        const char* dataFolder;
    } cases[] = {
        {"no ~/.local", nullptr, ".local/share"},
        {"a data home not made yet", "XDG_DATA_HOME", "made/later/data"},
        {"a LOCALAPPDATA not made yet", "LOCALAPPDATA", "AppData/Local"},
    };
    // HOME is saved so it can be restored after the loop; an unset HOME comes back as an empty
    // string.
    const char* const homeBefore = ::getenv("HOME");
    const std::string savedHome = homeBefore != nullptr ? homeBefore : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path home = folder_ / "home";
        // Each case starts from an empty home, so folders made by an earlier case cannot make the
        // next one pass.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("LOCALAPPDATA");
        ::unsetenv("XDG_DATA_HOME");
        if (c.variable != nullptr) {
            ::setenv(c.variable, (home / c.dataFolder).c_str(), 1);
        }

        Client client;
        EXPECT_TRUE(client.SaveSession("tok-fresh"));
        const std::filesystem::path gameFolder = home / c.dataFolder / "ZellWar";
        EXPECT_EQ(net::SessionFilePath(), (gameFolder / "session").string());
        EXPECT_EQ(client.LoadSession(), "tok-fresh");
        struct stat info {};
        ASSERT_EQ(::stat(gameFolder.c_str(), &info), 0);
        // The game folder itself gets 0700 even when the folders above it had to be created in the
        // same save.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("LOCALAPPDATA", folder_.c_str(), 1);
}

// Trailing CR, LF and spaces are trimmed, so a file of nothing but those loads as empty. Tabs are
// kept on both ends. A 1500-byte token is cut to its first 1023 bytes.
TEST_F(SessionFileTest, TrailingLineEndsAndBlanksAreDroppedAndLongTokensCut)
{
    const struct {
        std::string stored;
        std::string loaded;
    } cases[] = {
        {"tok\r\n \n", "tok"},
        {" \r\n\n ", ""},
        {"\ttok\t", "\ttok\t"},
        {std::string(1500, 'x'), std::string(1023, 'x')},
    };
    Client client;
    for (const auto& c : cases) {
        WriteSession(c.stored);
        EXPECT_EQ(client.LoadSession(), c.loaded);
    }
}

// A file holding only blanks loads as empty, so RestoreSession queues nothing and the state stays
// SignedOut. A real token queues one restore job.
TEST_F(SessionFileTest, ASessionOfBlanksQueuesNoRestore)
{
    WriteSession(" \n");
    Client client;
    client.enabled = true;
    client.RestoreSession();
    EXPECT_TRUE(client.jobs.empty());
    EXPECT_EQ(client.state, Client::SignedOut);
    WriteSession("token\n");
    client.RestoreSession();
    EXPECT_EQ(client.jobs.size(), 1u);
}

// When the game folder is a symlink or is owned by someone else, SessionFilePath returns empty and
// SaveSession fails. Nothing lands in the symlink's target.
TEST_F(SessionFileTest, AFolderThatIsALinkOrAnotherUsersIsRefused)
{
    const std::filesystem::path elsewhere = folder_ / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    struct Case {
        const char* name;
        bool needsSuperuser;  // only the superuser can hand a folder to another user
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"a link", false, [&] { std::filesystem::create_directory_symlink(elsewhere, folder_ / "ZellWar"); }},
        {"another user's", true, [&] {
             std::filesystem::create_directories(folder_ / "ZellWar");
             ASSERT_EQ(::chown((folder_ / "ZellWar").c_str(), 4242, 4242), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root chown would fail, so the other-owner case is skipped.
        if (c.needsSuperuser && ::geteuid() != 0) {
            continue;
        }
        // remove deletes a symlink itself rather than its target, and deletes the empty folder of
        // the previous case, so each case begins with no ZellWar entry.
        std::filesystem::remove(folder_ / "ZellWar");
        c.prepare();
        Client client;
        EXPECT_EQ(net::SessionFilePath(), "");
        EXPECT_FALSE(client.SaveSession("secret"));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        EXPECT_FALSE(std::filesystem::exists(folder_ / "ZellWar" / "session"));
    }
}

// A stale session.new symlink is replaced rather than followed, so its target "nowhere" is never
// created. A session.new that is a non-empty folder cannot be replaced: the sign-in still applies,
// sessionNotSaved is set and the old token stays on disk.
TEST_F(SessionFileTest, ALeftoverTemporaryFileIsReplacedOrTheFailureIsToldToThePlayer)
{
    const std::filesystem::path leftover = folder_ / "ZellWar" / "session.new";
    std::filesystem::create_directories(folder_ / "ZellWar");
    std::filesystem::create_symlink(folder_ / "nowhere", leftover);
    Client client;
    EXPECT_TRUE(client.SaveSession("tok-1"));
    EXPECT_EQ(client.LoadSession(), "tok-1");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));

    // A temporary name that cannot be removed: the sign-in holds, and the player hears why the
    // next start will ask again.
    std::filesystem::create_directories(leftover / "inside");
    client.enabled = true;
    Result signedIn = SignedInResult("7");
    // sessionChanged with a new token makes ApplyResults try to save tok-2, which the blocking
    // folder makes fail.
    signedIn.sessionChanged = true;
    signedIn.sessionToken = "tok-2";
    ApplyOne(client, signedIn);
    EXPECT_EQ(client.state, Client::SignedIn);
    EXPECT_TRUE(client.sessionNotSaved);
    // The message names the blocking path and the system's error text in brackets, then warns that
    // the next start will ask again.
    EXPECT_EQ(client.message, "Signed in, but the session could not be saved: " + leftover.string() +
                                  " is in the way (Is a directory). The next start will ask you to sign in again.");
    EXPECT_EQ(client.LoadSession(), "tok-1");
}

// The sentence of a session that could not be kept names the folder and what is wrong with it, so
// the player can put it right.
TEST_F(SessionFileTest, ASessionThatCouldNotBeKeptSaysWhyAndWhere)
{
    const std::filesystem::path game = folder_ / "ZellWar";
    const struct {
        const char* name;
        bool needsSuperuser;
        std::function<void()> prepare;
        std::string why;
    } cases[] = {
        {"a link", false,
         [&] {
             std::filesystem::create_directories(folder_ / "elsewhere");
             std::filesystem::create_directory_symlink(folder_ / "elsewhere", game);
         },
         game.string() + " is a link, which could take the sign-in elsewhere"},
        {"a file", false, [&] { std::ofstream(game) << "x"; }, game.string() + " is not a folder"},
        {"another user's folder", true,
         [&] {
             std::filesystem::create_directories(game);
             ASSERT_EQ(::chown(game.c_str(), 4242, 4242), 0);
         },
         game.string() + " belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsSuperuser && ::geteuid() != 0) continue;
        // The folder is rebuilt for each case, because the link or file left by the previous case
        // would occupy the game path.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        c.prepare();
        Client client;
        client.enabled = true;
        Result signedIn = SignedInResult("7");
        signedIn.sessionChanged = true;
        signedIn.sessionToken = "tok";
        ApplyOne(client, signedIn);
        EXPECT_EQ(client.state, Client::SignedIn);
        EXPECT_TRUE(client.sessionNotSaved);
        // The sentence is built as a fixed lead-in, the case's reason, then the fixed warning
        // about the next start.
        EXPECT_EQ(client.message, "Signed in, but the session could not be saved: " + c.why +
                                      ". The next start will ask you to sign in again.");
    }
}

// Reading the session, or removing one that is not there, makes no folder: only a save does.
TEST_F(SessionFileTest, ReadingTheSessionMakesNoFolder)
{
    const char* const homeBefore = ::getenv("HOME");
    const std::string savedHome = homeBefore != nullptr ? homeBefore : "";
    const std::filesystem::path home = folder_ / "home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("LOCALAPPDATA");
    ::unsetenv("XDG_DATA_HOME");

    Client client;
    client.enabled = true;
    // With both variables unset the path is HOME/.local/share/ZellWar/session, even though none of
    // those folders exist.
    EXPECT_EQ(net::SessionFilePath(), (home / ".local" / "share" / "ZellWar" / "session").string());
    EXPECT_EQ(client.LoadSession(), "");
    client.RestoreSession();
    // Deleting a session that is not there still counts as success.
    EXPECT_TRUE(client.DeleteSession());
    EXPECT_TRUE(client.jobs.empty());
    // The home must still be empty after all three calls above.
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "not even ~/.local";

    EXPECT_TRUE(client.SaveSession("tok"));
    EXPECT_EQ(client.LoadSession(), "tok");
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("LOCALAPPDATA", folder_.c_str(), 1);
}


// The session file has to be removed as soon as SignOut starts, not when the service answers. The
// child is killed while its logout request waits, and a fresh client must then find nothing to
// restore.
TEST_F(SessionFileTest, ASignOutKilledWhileTheServiceStallsStartsSignedOut)
{
    // A service that lets the connection in and never answers.
    const int service = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(service, 0);
    // The address is zeroed, so bind asks for port 0 and gets a free loopback port; getsockname
    // reads back which port it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(service, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The socket listens but never accepts, so connections complete and then get no answer.
    ASSERT_EQ(::listen(service, 4), 0);
    ASSERT_EQ(::getsockname(service, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    // A stored token exists before the child starts, so an empty file afterwards can only come
    // from the child's SignOut.
    ASSERT_TRUE(Client().SaveSession("tok"));

    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    // The child pumps for 12000 frames of 5 ms, about 60 s, far longer than the 30 s the parent
    // waits before killing it.
    if (game == 0) {
        Client client;
        client.Start("127.0.0.1", port, "");
        client.SetSessionToken("tok");
        client.SignOut();
        for (int frame = 0; frame < 12000; ++frame) {
            client.Pump();
            ::usleep(5000);
        }
        ::_exit(0);
    }
    // Killed while the service holds the logout request.
    pollfd waiting{service, POLLIN, 0};
    // The listening socket becomes readable once a connection is pending, which shows the child
    // reached the service. poll gives up after 30000 ms.
    const int ready = ::poll(&waiting, 1, 30000);
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    ::close(service);
    // The assert comes after the kill, the wait and the close, so the child and the socket are
    // cleaned up even when it fails.
    ASSERT_EQ(ready, 1) << "the logout request never reached the service";

    // A fresh client stands in for the next start. With the file already removed, it queues no
    // restore and loads an empty token.
    Client restarted;
    restarted.enabled = true;
    restarted.RestoreSession();
    EXPECT_TRUE(restarted.jobs.empty());
    EXPECT_EQ(restarted.LoadSession(), "");
}

// RefreshAccount queues nothing while the state is NeedsScreenName. GrantResources refuses zero
// and negative amounts without queuing, and accepts 5; that queued job then makes
// RequestGameTicket return false.
TEST(AccountOperationsTest, ChecksOnTheBackgroundRequests)
{
    Client client;
    EnableWithoutWorker(client, false);
    client.state = Client::NeedsScreenName;
    client.SetSessionToken("token");
    client.RefreshAccount();
    EXPECT_TRUE(client.jobs.empty()) << "state 3 refreshes nothing";
    EXPECT_FALSE(client.GrantResources(0));
    EXPECT_FALSE(client.GrantResources(-5));
    EXPECT_TRUE(client.jobs.empty());
    EXPECT_TRUE(client.GrantResources(5));
    EXPECT_FALSE(client.RequestGameTicket()) << "a job waits";
}

// The locker scheduler on a driven clock; jobs are queued but never run.
class LockerSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is replaced before the sign-in, so every time the scheduler reads is now_,
        // which starts at 100.0.
        client_.clock = [this] { return now_; };
        EnableWithoutWorker(client_, true);
    }
    // Lets the scheduler offer one job and throws the job away, as if it had run.
    void PumpOnce()
    {
        client_.PumpLocker();
        client_.jobs.clear();
    }
    // Only armor is set, so the armour value alone tells which edit a slot holds.
    net::Loadout LoadoutWith(int32_t armour)
    {
        net::Loadout loadout;
        loadout.armor = armour;
        return loadout;
    }
    Client client_;
    double now_ = 100.0;
};

// Two edits of slot 0 merge into one pending loadout holding the later one (armour 2). The first
// pump takes the fetch and the second takes the save, after which no locker work is left.
TEST_F(LockerSyncTest, AFetchGoesBeforeASaveAndTwoEditsMakeOneSave)
{
    ASSERT_TRUE(client_.needsLockerFetch);
    client_.SetLoadout(0, LoadoutWith(1));
    client_.SetLoadout(0, LoadoutWith(2));
    PumpOnce();
    EXPECT_FALSE(client_.needsLockerFetch);
    EXPECT_TRUE(client_.loadoutDirty[0]);
    EXPECT_EQ(client_.pendingLoadouts[0].armor, 2);
    PumpOnce();
    EXPECT_FALSE(client_.loadoutDirty[0]);
    EXPECT_FALSE(client_.HasLockerWork());
}

// A busy worker refuses the fetch, and needsLockerFetch stays set so the next PumpLocker sends it.
TEST_F(LockerSyncTest, ARefusedJobKeepsItsWorkForTheNextFrame)
{
    client_.busy = true;
    client_.PumpLocker();
    EXPECT_TRUE(client_.needsLockerFetch);
    client_.busy = false;
    client_.PumpLocker();
    EXPECT_FALSE(client_.needsLockerFetch);
}

// A failed save that may be retried keeps a newer edit of the slot over the failed one. The next
// attempt waits until now plus 5 seconds: 100.0 + 5 = 105.0.
TEST_F(LockerSyncTest, ATransientSaveFailureKeepsTheNewerEditAndWaitsFiveSeconds)
{
    PumpOnce();  // the fetch
    client_.SetLoadout(0, LoadoutWith(3));
    Result failed;
    failed.lockerJob = Client::LockerSaveLoadout;
    failed.retry = true;
    failed.slot = 0;
    failed.loadout = LoadoutWith(1);
    ApplyOne(client_, failed);
    EXPECT_EQ(client_.pendingLoadouts[0].armor, 3) << "the newer edit wins";
    EXPECT_DOUBLE_EQ(client_.nextLockerAttempt, 105.0);
    // At 104.9 the save is still held back, so the slot stays dirty; at exactly 105.0 it is sent.
    now_ = 104.9;
    PumpOnce();
    EXPECT_TRUE(client_.loadoutDirty[0]);
    now_ = 105.0;
    PumpOnce();
    EXPECT_FALSE(client_.loadoutDirty[0]);

    // Without a newer edit the failed one is sent again; a permanent failure reloads instead.
    ApplyOne(client_, failed);
    EXPECT_TRUE(client_.loadoutDirty[0]);
    EXPECT_EQ(client_.pendingLoadouts[0].armor, 1);
    failed.retry = false;
    // The dirty flag is cleared first, so the check below shows that a failure which cannot be
    // retried does not set it; a refetch is scheduled instead.
    client_.loadoutDirty[0] = false;
    ApplyOne(client_, failed);
    EXPECT_FALSE(client_.loadoutDirty[0]);
    EXPECT_TRUE(client_.needsLockerFetch);
}

// A fetched copy is laid under edits that have not been sent yet: slot 1 keeps armour 4 over the
// fetched 0, and the active slot set locally stays 1.
TEST_F(LockerSyncTest, AFetchKeepsUnsentEditsAndAFailedOneRetriesOnlyWhenTransient)
{
    PumpOnce();
    client_.SetLoadout(1, LoadoutWith(4));
    client_.SetActiveLoadout(1);
    Result fetched;
    fetched.lockerJob = Client::LockerFetch;
    fetched.ok = true;
    fetched.locker.loaded = true;
    fetched.locker.items.resize(3);
    fetched.locker.loadouts[1].armor = 0;
    ApplyOne(client_, fetched);
    EXPECT_TRUE(client_.locker.loaded);
    EXPECT_EQ(client_.locker.loadouts[1].armor, 4);
    EXPECT_EQ(client_.locker.activeSlot, 1);

    Result failed;
    failed.lockerJob = Client::LockerFetch;
    // A fetch failure that cannot be retried leaves the loaded copy and schedules nothing.
    ApplyOne(client_, failed);
    EXPECT_FALSE(client_.needsLockerFetch) << "a permanent failure keeps the copy";
    failed.retry = true;
    // A fetch failure that may be retried schedules a new fetch at 100.0 + 5 and still keeps the
    // copy loaded.
    ApplyOne(client_, failed);
    EXPECT_TRUE(client_.needsLockerFetch);
    EXPECT_DOUBLE_EQ(client_.nextLockerAttempt, 105.0);
    EXPECT_TRUE(client_.locker.loaded);
}

// Claims refused below: no ids, 101 ids, a 19-digit id, an id with a letter and an empty id. An
// offer with a capital and a dash is refused too. Once a valid claim is pending, a destroy request
// is dropped.
TEST_F(LockerSyncTest, ShopRequestsTakeOnlyPlainIdsAndOneAtATime)
{
    const std::vector<std::string> tooMany(101, "1");
    const std::vector<std::vector<std::string>> refused = {
        {}, tooMany, {"1234567890123456789"}, {"12a"}, {""}};
    for (const auto& ids : refused) {
        client_.ClaimVaultItems(ids);
        EXPECT_FALSE(client_.shopJobPending);
    }
    client_.BuyOffer("Hat-1");
    EXPECT_FALSE(client_.shopJobPending);
    client_.ClaimVaultItems({"12", "13"});
    EXPECT_TRUE(client_.shopJobPending);
    client_.DestroyVaultItems({}, true);
    EXPECT_FALSE(client_.destroyAll) << "a second shop request waits for the first";
}

// Claiming ids 1 and 9 moves the confirmed item 1 from the vault into items. Id 9 was not in the
// local copy, so a fetch is scheduled. One ShopEvent reports one item and one without room, and a
// second poll finds nothing.
TEST_F(LockerSyncTest, AClaimMovesConfirmedItemsAndAnUnknownOneSchedulesAFetch)
{
    PumpOnce();
    client_.locker.vault = {{"1", "hat", "rare"}, {"2", "cape", "common"}};
    client_.ClaimVaultItems({"1", "9"});
    // This pump sends the claim, because the initial fetch was taken by the first PumpOnce.
    PumpOnce();
    Result claimed;
    claimed.lockerJob = Client::LockerClaim;
    claimed.ok = true;
    claimed.shop.kind = 1;
    claimed.shop.ok = true;
    claimed.ids = {"1", "9"};
    claimed.noRoomIds = {"2"};
    ApplyOne(client_, claimed);
    EXPECT_FALSE(client_.shopJobPending);
    ASSERT_EQ(client_.locker.items.size(), 1u);
    EXPECT_EQ(client_.locker.items[0].def, "hat");
    ASSERT_EQ(client_.locker.vault.size(), 1u);
    EXPECT_TRUE(client_.needsLockerFetch) << "9 was not in the copy";
    Client::ShopEvent event;
    ASSERT_TRUE(client_.PollShopEvent(event));
    EXPECT_EQ(event.items.size(), 1u);
    EXPECT_EQ(event.noRoomCount, 1u);
    EXPECT_FALSE(client_.PollShopEvent(event));
}

// A bundle with a capital and a dash, an order id with a letter and a suit with a dash are each
// refused. "bundle_1" is accepted, then waits behind the pending fetch, and storeJobPending stays
// set until its Result is applied.
TEST_F(LockerSyncTest, StoreRequestsNeedPlainIdsAndWaitBehindAFetch)
{
    client_.StartCheckout("Bundle-1");
    client_.CheckOrder("12x");
    client_.BuySkin("tiger", "a-b");
    EXPECT_FALSE(client_.storeJobPending);
    client_.StartCheckout("bundle_1");
    EXPECT_TRUE(client_.storeJobPending);
    client_.CheckOrder("12");
    PumpOnce();
    EXPECT_TRUE(static_cast<bool>(client_.pendingStoreJob)) << "the fetch goes first";
    PumpOnce();
    EXPECT_FALSE(static_cast<bool>(client_.pendingStoreJob));
    EXPECT_TRUE(client_.storeJobPending) << "until its Result is applied";
    Result bought;
    bought.lockerJob = Client::LockerStoreRequest;
    bought.ok = true;
    bought.checkout.kind = 2;
    bought.checkout.ok = true;
    bought.skins = {"tiger"};
    // The applied store result replaces the locker's skins with the list it carries.
    ApplyOne(client_, bought);
    EXPECT_FALSE(client_.storeJobPending);
    EXPECT_EQ(client_.locker.skins, std::vector<std::string>{"tiger"});
}

}  // namespace
