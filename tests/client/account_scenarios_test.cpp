// The account client against the account service's double, as the frame loop drives it: one Pump
// (and the store's handler) per frame, the worker doing the HTTPS on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/game_session.h"
#include "client/payment_status.h"
#include "client/title_notice.h"
#include "game/json_reader.h"
#include "online/account_client.h"
#include "online/https_transport.h"
#include "online/store_state.h"
#include "platform/executable_path.h"
#include "support/account_double/account_double.h"
#include "support/account_double/account_service.h"
#include "support/account_double/service_routes.h"
#include "ui/menu_palette.h"
#include "ui/screen_driver.h"
#include "ui/sign_in_screen.h"

namespace {

using Client = net::AccountClient;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountRequests(const testsupport::AccountDouble& service, const std::string& path)
{
    size_t count = 0;
    for (const testsupport::LoggedRequest& request : service.Requests())
        if (request.path == path) ++count;
    return count;
}

// Whether any socket this process has open is bound to the IPv4 `port`.
bool ProcessHoldsPort(int port)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) continue;
        if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) return true;
    }
    return false;
}

// What the title says while a kept sign-in waits for the account server.
constexpr const char* kUnreached =
    "The account server could not be reached, so you are playing offline. Signing in will be tried again.";
constexpr const char* kBusy = "The account server is busy, so you are playing offline. Signing in will be tried again.";

class AccountThreadedScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::AddServiceRoutes(double_, service_);
        ASSERT_TRUE(double_.Start());
        folder_ = std::filesystem::temp_directory_path() /
                  ("zw_account_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ::setenv("LOCALAPPDATA", folder_.c_str(), 1);
        const std::string bin = ExecutablePath().substr(0, ExecutablePath().rfind('/'));
        ::setenv("ZELLWAR_BROWSER", (bin + "/zw_stand_in_browser").c_str(), 1);
        testsupport::SeededAccount pilot;
        pilot.username = "pilot";
        pilot.password = "pilot-password";
        pilot.email = "pilot@example.com";
        pilot.screenName = "Pilot";
        pilot.stardust = 100;
        ASSERT_FALSE(service_.Seed(pilot).empty());
    }
    void TearDown() override
    {
        ::unsetenv("LOCALAPPDATA");
        ::unsetenv("ZELLWAR_BROWSER");
        std::filesystem::remove_all(folder_);
    }
    void StartClient(Client& client)
    {
        client.Start("127.0.0.1", double_.Port(), double_.Pin());
        client.signInLimits.roundSeconds = 0.05;
    }
    // Frames until `done` holds, one Pump each; false after a minute.
    static bool PumpUntil(Client& client, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames (one at least) until the worker is idle, every Result has been applied and the
    // scheduler has nothing it may send yet.
    static bool PumpUntilQuiet(Client& client)
    {
        client.Pump();
        return PumpUntil(client, [&client] {
            if (client.HasLockerWork() && client.Now() >= client.nextLockerAttempt) return false;
            std::lock_guard<std::mutex> lock(client.mutex);
            return client.jobs.empty() && client.results.empty() && !client.busy;
        });
    }
    bool SignIn(Client& client)
    {
        StartClient(client);
        client.Login("pilot", "pilot-password");
        return PumpUntil(client, [&client] { return client.state == Client::SignedIn && client.locker.loaded; });
    }
    std::string SessionPath() const { return (folder_ / "ZellWar" / "session").string(); }
    // The token of a sign-in kept from an earlier run whose client has closed; empty when signing
    // in failed.
    std::string KeptToken()
    {
        Client first;
        if (!SignIn(first) || !PumpUntilQuiet(first)) return {};
        return first.SessionToken();
    }
    // A start that restores the kept `token` while the service answers its next `busyTimes` requests
    // 503; true once the restore has ended with the sign-in kept and the service unreached.
    bool StartWithTheServiceBusy(Client& client, const std::string& token, int busyTimes)
    {
        if (!client.SaveSession(token)) return false;
        testsupport::DoubleFaults busy;
        busy.status = 503;
        busy.times = busyTimes;
        double_.SetFaults(busy);
        double_.ClearRequests();
        StartClient(client);
        client.RestoreSession();
        return PumpUntil(client, [&] { return client.state != Client::Requesting; }) && client.sessionUnreached;
    }

    testsupport::AccountService service_;
    testsupport::AccountDouble double_;
    std::filesystem::path folder_;
};

TEST_F(AccountThreadedScenario, RegisterConfirmAndKeepTheSessionAcrossRuns)
{
    std::string token;
    {
        Client client;
        StartClient(client);
        client.Register("new@example.com", "newcomer", "Newcomer", "newcomer-password");
        ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::AwaitingCode; }));
        EXPECT_EQ(client.message, "Check your email for a code.");
        client.VerifyCode(service_.LastCode("new@example.com"));
        ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::SignedIn; }));
        EXPECT_EQ(client.message, "Signed in.");
        token = client.SessionToken();
        ASSERT_FALSE(token.empty());
        struct stat file {};
        ASSERT_EQ(stat(SessionPath().c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadFile(SessionPath()), token) << "the token alone";
        EXPECT_TRUE(PumpUntil(client, [&] { return client.locker.loaded; })) << "signing in fetches the locker";
    }
    {
        Client restored;
        StartClient(restored);
        restored.RestoreSession();
        ASSERT_TRUE(PumpUntil(restored, [&] { return restored.state == Client::SignedIn; }));
        EXPECT_EQ(restored.account.username, "newcomer");
        // A request is dropped while another waits in the queue: the locker fetch goes first.
        ASSERT_TRUE(PumpUntilQuiet(restored));
        restored.SignOut();
        ASSERT_TRUE(PumpUntil(restored, [&] { return restored.message == "Signed out."; }));
        EXPECT_FALSE(std::filesystem::exists(SessionPath()));
    }
    // The token signed out above is refused now: restoring it forgets it.
    Client refused;
    refused.SaveSession(token);
    StartClient(refused);
    refused.RestoreSession();
    ASSERT_TRUE(PumpUntil(refused, [&] { return refused.state == Client::SignedOut && !refused.HasSessionToken(); }));
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));
}

TEST_F(AccountThreadedScenario, SigningOutWorksWithTheServiceDown)
{
    Client client;
    ASSERT_TRUE(SignIn(client));
    ASSERT_TRUE(std::filesystem::exists(SessionPath()));
    ASSERT_TRUE(PumpUntilQuiet(client));
    double_.Stop();
    client.SignOut();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.message == "Signed out."; }));
    EXPECT_EQ(client.state, Client::SignedOut);
    EXPECT_FALSE(client.HasSessionToken());
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));
}

// A saved sign-in met by a service that cannot answer for it now (away, busy, failing) is kept and
// tried again; only the service's own refusal of the token forgets it.
TEST_F(AccountThreadedScenario, ASavedSignInIsForgottenOnlyWhenTheServiceRefusesIt)
{
    const std::string token = KeptToken();
    ASSERT_FALSE(token.empty());
    const struct {
        const char* name;
        int status;    // the fault the service answers with; 0: none
        bool stopped;  // the service is not there at all
        bool stale;    // the token is one the service does not know
        bool kept;
        const char* notice;  // what the title says
    } cases[] = {
        {"429", 429, false, false, true, kBusy},
        {"503", 503, false, false, true, kBusy},
        {"401", 0, false, true, false, ""},
        {"unreachable", 0, true, false, true, kUnreached},  // last: the service stays down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        const std::string saved = c.stale ? "tok-the-service-forgot" : token;
        ASSERT_TRUE(client.SaveSession(saved));
        double_.ClearFaults();
        if (c.status != 0) {
            testsupport::DoubleFaults faults;
            faults.status = c.status;
            double_.SetFaults(faults);
        }
        if (c.stopped) double_.Stop();
        StartClient(client);
        client.RestoreSession();
        ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));

        EXPECT_EQ(client.state, Client::SignedOut);
        EXPECT_FALSE(client.HasSessionToken());
        EXPECT_EQ(std::filesystem::exists(SessionPath()), c.kept);
        if (c.kept) {
            EXPECT_EQ(ReadFile(SessionPath()), saved);
        }
        EXPECT_EQ(client.sessionUnreached, c.kept);
        GameSession session;
        const char* notice = TitleNotice(session, client);
        EXPECT_EQ(notice != nullptr ? std::string(notice) : std::string(), c.notice);
    }
}

// A kept sign-in is asked for again after a pause, or at once when the player comes back to the
// title, and then signs in as if the service had answered at start.
TEST_F(AccountThreadedScenario, AKeptSignInIsTriedAgainAfterAPauseAndOnComingBackToTheTitle)
{
    const std::string token = KeptToken();
    ASSERT_FALSE(token.empty());
    double now = 1000.0;
    Client client;
    client.clock = [&now] { return now; };
    ASSERT_TRUE(StartWithTheServiceBusy(client, token, 2));

    // Arriving on the title from the start asks nothing: the restore has just asked.
    client.RefreshAccount();
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(CountRequests(double_, "/api/auth/me"), 1u);
    // Coming back to the title asks again at once (still failing here).
    client.RefreshAccount();
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/auth/me") == 2; }));
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_TRUE(client.sessionUnreached);
    EXPECT_EQ(client.state, Client::SignedOut);

    // Then nothing until the pause is over.
    now += net::kSessionRetrySeconds - 0.5;
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(CountRequests(double_, "/api/auth/me"), 2u);
    now += 0.5;
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::SignedIn; }));
    EXPECT_EQ(client.account.username, "pilot");
    EXPECT_FALSE(client.sessionUnreached);
    EXPECT_EQ(ReadFile(SessionPath()), token);
    GameSession session;
    EXPECT_EQ(TitleNotice(session, client), nullptr);
}

// A kept sign-in restored at start is not asked for again when the start arrives on the title; the
// next time the player comes back to it, the account is.
TEST_F(AccountThreadedScenario, ARestoredSignInIsAskedForOnceAtStart)
{
    const std::string token = KeptToken();
    ASSERT_FALSE(token.empty());
    Client client;
    ASSERT_TRUE(client.SaveSession(token));
    double_.ClearRequests();
    StartClient(client);
    client.RestoreSession();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::SignedIn; }));
    client.RefreshAccount();  // the start reaches the title
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(CountRequests(double_, "/api/auth/me"), 1u);
    client.RefreshAccount();  // back on the title later
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/auth/me") == 2; }));
}

// A kept sign-in the service could not answer for at start, asked for again later: while that try
// runs the title still says the game plays offline, and when the service then refuses the session,
// the title says the sign-in has ended and the session file goes.
TEST_F(AccountThreadedScenario, AKeptSignInEndedOnALaterTryIsSaidOnTheTitle)
{
    const std::string token = KeptToken();
    ASSERT_FALSE(token.empty());
    double now = 1000.0;
    Client client;
    client.clock = [&now] { return now; };
    ASSERT_TRUE(StartWithTheServiceBusy(client, token, 1));

    // The next try is held by the service, then refused.
    testsupport::DoubleFaults refused;
    refused.status = 401;
    refused.stall = true;
    double_.SetFaults(refused);
    now += net::kSessionRetrySeconds;
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/auth/me") == 2; }));
    client.Pump();
    GameSession session;
    const char* waiting = TitleNotice(session, client);
    EXPECT_EQ(waiting != nullptr ? std::string(waiting) : std::string(), kBusy);

    double_.ClearFaults();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    EXPECT_EQ(client.state, Client::SignedOut);
    EXPECT_FALSE(client.sessionUnreached);
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));
    const char* ended = TitleNotice(session, client);
    EXPECT_EQ(ended != nullptr ? std::string(ended) : std::string(),
              "Your sign-in has ended. The next start will ask you to sign in.");
    // Nothing more is asked of the service for it.
    now += 2 * net::kSessionRetrySeconds;
    client.RefreshAccount();
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(CountRequests(double_, "/api/auth/me"), 2u);
}

// "Resend code" after registering one account and then signing in by name to another that is not
// confirmed yet goes to that other account's address, and its code then signs it in.
TEST_F(AccountThreadedScenario, ResendAfterASecondSignInGoesToThatAccount)
{
    {
        Client other;
        StartClient(other);
        other.Register("second@example.com", "second", "Second", "second-password");
        ASSERT_TRUE(PumpUntil(other, [&] { return other.state == Client::AwaitingCode; }));
    }
    const std::string secondCode = service_.LastCode("second@example.com");
    Client client;
    StartClient(client);
    client.Register("first@example.com", "first", "First", "first-password");
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::AwaitingCode; }));
    const std::string firstCode = service_.LastCode("first@example.com");

    client.Login("second", "second-password");
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    ASSERT_EQ(client.state, Client::AwaitingCode);
    client.ResendVerification();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    EXPECT_EQ(client.message, "Sent. Check your email again.");
    EXPECT_EQ(service_.LastCode("first@example.com"), firstCode) << "nothing mailed to the first account";
    const std::string resent = service_.LastCode("second@example.com");
    EXPECT_NE(resent, secondCode) << "a new code mailed to the second account";

    client.VerifyCode(resent);
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    EXPECT_EQ(client.state, Client::SignedIn);
    EXPECT_EQ(client.account.username, "second");
}

std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The amber lines the signed-in panel draws, joined; and whether every one lies inside the panel.
std::string PanelWarning(const uitest::ScreenDriver& d, bool* inside)
{
    const uitest::SolidRect panel = d.Panel();
    std::string said;
    *inside = true;
    for (const uitest::TextRun& run : d.Texts()) {
        if (run.colour != menu::kAmber || run.scale != 1.5f) continue;
        said += (said.empty() ? "" : " ") + run.text;
        *inside = *inside && run.x >= panel.x && run.x + run.Width() <= panel.x + panel.w;
    }
    return said;
}

// A sign-in whose session the computer refuses to keep (a leftover "session.new" that is a folder,
// a data folder that is a link) signs in, and says so where the player signed in and on the title.
TEST_F(AccountThreadedScenario, ASessionThatCouldNotBeKeptIsSaidOnTheSignedInPanelAndTheTitle)
{
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
        std::string why;
    } cases[] = {
        {"session.new is a folder",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "ZellWar" / "session.new");
         },
         (folder_ / "ZellWar" / "session.new").string() + " is in the way (Is a directory)"},
        {"the game's folder is a link",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "elsewhere");
             std::filesystem::create_directory_symlink(data / "elsewhere", data / "ZellWar");
         },
         (folder_ / "ZellWar").string() + " is a link, which could take the sign-in elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        c.spoil(folder_);
        Client client;
        ASSERT_TRUE(SignIn(client));
        EXPECT_FALSE(std::filesystem::exists(SessionPath()));
        EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere" / "session"));

        uitest::ScreenDriver d;
        d.width = 1280;
        d.height = 720;
        menu::AccountForm form;
        d.Idle([&] { return menu::DrawSignInScreen(d.ctx, client, form, false); });
        EXPECT_TRUE(d.Has("SIGNED IN"));
        bool inside = false;
        // Lines are joined with a blank, and a path too long for one line is broken inside it.
        EXPECT_EQ(WithoutBlanks(PanelWarning(d, &inside)), WithoutBlanks(client.message));
        EXPECT_TRUE(inside);
        EXPECT_EQ(client.message, "Signed in, but the session could not be saved: " + c.why +
                                      ". The next start will ask you to sign in again.");

        GameSession session;
        d.Idle([&] { DrawTitleNotice(d.ctx, TitleNotice(session, client)); });
        std::string notice;
        for (const uitest::TextRun& run : d.Texts()) notice += (notice.empty() ? "" : " ") + run.text;
        EXPECT_EQ(WithoutBlanks(notice), WithoutBlanks(client.message));
    }
}

// The service stalls the sign-out: the session is gone from the disk at once, and until the answer
// the panel says the player is signing out, with nothing to press.
TEST_F(AccountThreadedScenario, WhileTheServiceStallsASignOutThePanelSaysSigningOut)
{
    Client client;
    ASSERT_TRUE(SignIn(client));
    ASSERT_TRUE(PumpUntilQuiet(client));
    uitest::ScreenDriver d;
    menu::AccountForm form;
    const auto panel = [&] { return menu::DrawSignInScreen(d.ctx, client, form, false); };
    d.Idle(panel);
    ASSERT_TRUE(d.Has("SIGNED IN"));

    const size_t before = double_.RequestCount();
    testsupport::DoubleFaults stall;
    stall.stall = true;
    double_.SetFaults(stall);
    menu::RequestAccountOperation(client, d.ClickText("SIGN OUT", panel).request, form);
    EXPECT_FALSE(std::filesystem::exists(SessionPath()));
    double_.WaitForRequests(before + 1);
    client.Pump();
    d.Idle(panel);
    EXPECT_TRUE(d.Has("SIGNING OUT"));
    EXPECT_FALSE(d.Has("SIGNED IN"));
    EXPECT_TRUE(d.AllLabels("SIGNING OUT...", false));
    EXPECT_TRUE(d.AllLabels("CONTINUE", false));

    double_.ClearFaults();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state == Client::SignedOut; }));
    d.Idle(panel);
    EXPECT_TRUE(d.Has("SIGN IN"));
    EXPECT_FALSE(d.Has("SIGNING OUT"));
    EXPECT_EQ(client.message, "Signed out.");
}

// With stardust spent in another game, a skin bought here is refused, and the refusal brings the
// service's balance: the panel no longer shows what this game last heard.
TEST_F(AccountThreadedScenario, ARefusedPurchaseShowsTheServicesBalance)
{
    testsupport::SeededAccount spender;
    spender.username = "spender";
    spender.password = "spender-password";
    spender.email = "spender@example.com";
    spender.screenName = "Spender";
    spender.stardust = 1000;
    ASSERT_FALSE(service_.Seed(spender).empty());
    const auto signIn = [this](Client& client) {
        StartClient(client);
        client.Login("spender", "spender-password");
        return PumpUntil(client, [&client] { return client.state == Client::SignedIn && client.locker.loaded; });
    };
    Client here;
    ASSERT_TRUE(signIn(here));
    ASSERT_EQ(here.account.stardust, 1000);
    {
        Client elsewhere;
        ASSERT_TRUE(signIn(elsewhere));
        ASSERT_TRUE(PumpUntilQuiet(elsewhere));
        elsewhere.BuySkin("night_ops", "blue");
        ASSERT_TRUE(PumpUntil(elsewhere, [&] { return !elsewhere.storeJobPending; }));
        ASSERT_EQ(elsewhere.account.stardust, 500);
    }
    ASSERT_EQ(here.account.stardust, 1000);

    net::StoreState store;
    PaymentContext payment;
    payment.account = &here;
    payment.store = &store;
    net::OpenStardustStore(store, 1, "gold");
    here.BuySkin("gold", "white");
    ASSERT_TRUE(PumpUntil(here, [&] {
        PaymentStatusMessage(payment, 0.0);
        return store.failed;
    }));
    EXPECT_EQ(store.message, "You need 800 stardust for that.");
    ASSERT_TRUE(PumpUntilQuiet(here));
    EXPECT_EQ(here.account.stardust, 500);
    EXPECT_EQ(CountRequests(double_, "/api/auth/me"), 1u) << "one refresh, after the refusal";
}

TEST_F(AccountThreadedScenario, BrowserSignInAndItsCancel)
{
    service_.SetGoogleAccount("pilot@example.com");
    Client client;
    StartClient(client);
    client.BeginGoogleLogin();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    EXPECT_EQ(client.message, "Signed in with Google.");
    EXPECT_TRUE(client.state == Client::SignedIn || client.state == Client::NeedsScreenName);
    EXPECT_EQ(ReadFile(SessionPath()), client.SessionToken());

    // A browser that never comes back; the player cancels.
    ASSERT_TRUE(PumpUntilQuiet(client));
    ::setenv("ZELLWAR_BROWSER", "/bin/true", 1);
    client.BeginGoogleLogin();
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/auth/google/start") == 2; }));
    const auto cancelled = std::chrono::steady_clock::now();
    client.CancelGoogleLogin();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.state != Client::Requesting; }));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(3));
    EXPECT_EQ(client.message, "Google sign-in cancelled.");

    // The listener is closed again: no socket of this process holds its port any more (probing the
    // port from outside could meet another program's socket that took it meanwhile).
    json::Value start;
    for (const testsupport::LoggedRequest& request : double_.Requests())
        if (request.path == "/api/auth/google/start") json::Parse(request.body, start);
    const std::string redirect = start.Find("redirectUri").AsString();
    const int port = std::atoi(redirect.c_str() + redirect.rfind(':') + 1);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(ProcessHoldsPort(port));
}

TEST_F(AccountThreadedScenario, TwoEditsMakeOneSaveAndATransientFailureKeepsTheNewerEdit)
{
    double now = 1000.0;
    Client client;
    client.clock = [&now] { return now; };
    ASSERT_TRUE(SignIn(client));
    ASSERT_TRUE(PumpUntilQuiet(client));

    net::Loadout edit;
    edit.armor = 2;
    edit.head = "12";
    client.SetLoadout(0, edit);
    edit.armor = 3;
    edit.skin = "gold";
    client.SetLoadout(0, edit);
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/locker/loadout") == 1; }));
    ASSERT_TRUE(PumpUntilQuiet(client));
    const std::vector<testsupport::LoggedRequest> requests = double_.Requests();
    std::string sent;
    for (const testsupport::LoggedRequest& request : requests)
        if (request.path == "/api/locker/loadout") sent = request.body;
    EXPECT_EQ(sent, "{\"slot\":0,\"armor\":3,\"primary\":1,\"secondary\":8,\"power\":0,\"head\":\"12\",\"head2\":null,"
                    "\"back\":null,\"waist\":null,\"skin\":\"gold\"}");
    ASSERT_TRUE(service_.FindAccount("pilot")->loadouts[0].has_value());
    EXPECT_EQ(service_.FindAccount("pilot")->loadouts[0]->armor, 3);

    // The next save meets a 503; the slot is edited again while it is out, and the frame's locker
    // step comes after the worker has finished but before its Result was read: the newer edit must
    // wait for the failure, or the failed save's retry would overwrite it.
    testsupport::DoubleFaults unavailable;
    unavailable.status = 503;
    unavailable.times = 1;
    double_.SetFaults(unavailable);
    edit.armor = 4;
    client.SetLoadout(0, edit);
    client.Pump();
    edit.armor = 1;
    client.SetLoadout(0, edit);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool resultWaiting = false;
    while (!resultWaiting && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(client.mutex);
        resultWaiting = !client.results.empty() && !client.busy;
    }
    ASSERT_TRUE(resultWaiting) << "the failed save's Result never came";
    client.PumpLocker();
    ASSERT_TRUE(PumpUntil(client, [&] { return client.nextLockerAttempt > 0.0; }));
    EXPECT_DOUBLE_EQ(client.nextLockerAttempt, 1005.0);
    now = 1004.9;
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(CountRequests(double_, "/api/locker/loadout"), 2u) << "nothing before the pause ends";
    now = 1005.0;
    ASSERT_TRUE(PumpUntil(client, [&] { return CountRequests(double_, "/api/locker/loadout") == 3; }));
    ASSERT_TRUE(PumpUntilQuiet(client));
    EXPECT_EQ(service_.FindAccount("pilot")->loadouts[0]->armor, 1);
}

class CheckoutThreadedScenario : public AccountThreadedScenario {
protected:
    void SetUp() override
    {
        AccountThreadedScenario::SetUp();
        client_.clock = [this] { return now_; };
        ASSERT_TRUE(SignIn(client_));
        payment_.account = &client_;
        payment_.store = &store_;
        payment_.paymentSound = 1;
        payment_.errorSound = 3;
        payment_.play = [this](int32_t sound) { sounds_.push_back(sound); };
        payment_.openPage = [this](const std::string& url) {
            page_ = url;
            return true;
        };
    }
    // One frame at the driven time, waited out until the worker is idle again.
    void Frame(double now)
    {
        now_ = now;
        ASSERT_TRUE(PumpUntilQuiet(client_));
        PaymentStatusMessage(payment_, now_);
        ASSERT_TRUE(PumpUntilQuiet(client_));
        PaymentStatusMessage(payment_, now_);
        const size_t orders = CountRequests(double_, "/api/store/order");
        while (pollTimes_.size() < orders) pollTimes_.push_back(now);
    }
    void StartCheckout()
    {
        net::OpenStardustStore(store_, 0, "");
        client_.StartCheckout("stardust_500");
        Frame(now_);
        ASSERT_TRUE(store_.waiting);
        ASSERT_FALSE(page_.empty());
    }
    Client client_;
    net::StoreState store_;
    PaymentContext payment_;
    double now_ = 0.0;
    std::string page_;
    std::vector<int32_t> sounds_;
    std::vector<double> pollTimes_;
};

TEST_F(CheckoutThreadedScenario, ACheckoutPaidAfterThePageVisitIsPolledThreeSecondsApart)
{
    StartCheckout();
    for (double t = 0.5; t <= 7.0; t += 0.5) Frame(t);
    // The player pays in the browser.
    const std::string path = page_.substr(page_.find('/', std::string("https://").size()));
    const net::HttpResponse visit = net::HttpsGet(double_.Endpoint(), path, "");
    ASSERT_EQ(visit.status, 200) << visit.error;
    for (double t = 7.5; t <= 12.0; t += 0.5) Frame(t);

    ASSERT_GE(pollTimes_.size(), 3u);
    EXPECT_EQ(pollTimes_[0], 3.0);
    EXPECT_EQ(pollTimes_[1], 6.0);
    EXPECT_EQ(pollTimes_[2], 9.0);
    EXPECT_EQ(pollTimes_.size(), 3u) << "no poll after the order was paid";
    EXPECT_FALSE(store_.waiting);
    EXPECT_EQ(store_.granted, 500);
    EXPECT_EQ(client_.account.stardust, 600);
    EXPECT_EQ(sounds_, std::vector<int32_t>{1});
}

TEST_F(CheckoutThreadedScenario, AnExpiredOrderAndAWaitThatOutlastsTheCutOff)
{
    StartCheckout();
    std::string order = store_.orderId;
    ASSERT_TRUE(service_.ExpireOrder(order));
    Frame(3.0);
    EXPECT_EQ(store_.message, "The payment page expired. Nothing was charged.");
    EXPECT_TRUE(store_.failed);

    now_ = 0.0;
    StartCheckout();
    for (double t : {1000.0, 2000.0, 3000.0, 3900.0}) Frame(t);
    const size_t polls = pollTimes_.size();
    EXPECT_TRUE(store_.waiting);
    Frame(3903.0);
    EXPECT_FALSE(store_.waiting) << "given up silently";
    EXPECT_TRUE(store_.message.empty());
    Frame(4000.0);
    EXPECT_EQ(pollTimes_.size(), polls);
}

}  // namespace
