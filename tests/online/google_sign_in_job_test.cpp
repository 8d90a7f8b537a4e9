// The browser sign-in job against the account double, which also plays the identity provider: its
// /authorize page sends the stand-in browser back to the game's listener with a chosen answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/json_reader.h"
#include "online/account_jobs.h"
#include "online/account_job_fixture.h"
#include "platform/executable_path.h"
#include "support/temp_folder.h"

namespace google_sign_in_job_test {

using account_job_fixture::AccountJobTest;
using account_job_fixture::Route;
using Result = net::AccountClient::Result;

// The processes this one started that have not been reaped yet.
size_t ChildProcessCount()
{
    // Each pid in a thread's children list counts once; the pids are read as strings because only
    // how many there are matters.
    size_t count = 0;
    // A child is listed in the children file of the thread that started it, so every thread of
    // this process is read, and a browser started from a worker thread is counted too.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        std::string pid;
        while (children >> pid) {
            ++count;
        }
    }
    return count;
}

// Adds a start handler and an /authorize page to the account double, so one double answers as both
// the account service and the identity provider. SetUp fixes the wait limits and the browser env
// vars. Script sets what the next start and authorize answers say. The handlers run on the
// double's threads while the test thread writes their data, so both sides take mutex_.
class GoogleSignInJobTest : public AccountJobTest {
protected:
    void SetUp() override
    {
        AccountJobTest::SetUp();
        client_.running = true;  // as with a started client; the job reads it while it waits
        // A 30 second wait leaves the real browser trip time to finish, while the clock below
        // jumps past it once the page exists.
        client_.signInLimits.waitSeconds = 30.0;
        client_.signInLimits.roundSeconds = 0.05;
        // The browser program sits beside the test executable: for a path such as
        // /build/tests/run, cutting at the last '/' keeps /build/tests.
        const std::string folder = ExecutablePath().substr(0, ExecutablePath().rfind('/'));
        setenv("ZELLWAR_BROWSER", (folder + "/zw_stand_in_browser").c_str(), 1);
        // Once the browser has its page nothing more can come: the wait's clock runs to its end then.
        pagePath_ = pages_.Path() + "/page";
        setenv("ZELLWAR_BROWSER_PAGE", pagePath_.c_str(), 1);
        // Adding 60 seconds once the page exists puts the clock past the 30 second limit at its
        // next reading. A wait with nothing left to come then ends at once instead of after 30
        // real seconds.
        client_.signInLimits.now = [this] {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            return std::filesystem::exists(pagePath_) ? seconds + 60.0 : seconds;
        };

        // Records the redirectUri the job sent, so /authorize can send the browser back to that
        // job's own listener, then answers with whatever Script last set.
        double_.Handle("POST", "/api/auth/google/start", [this](const testsupport::LoggedRequest& request) {
            json::Value body;
            json::Parse(request.body, body);
            std::lock_guard<std::mutex> lock(mutex_);
            redirectUri_ = body.Find("redirectUri").AsString();
            return testsupport::JsonReply(startReply_);
        });
        double_.Handle("GET", "/authorize", [this](const testsupport::LoggedRequest&) {
            std::lock_guard<std::mutex> lock(mutex_);
            testsupport::DoubleReply reply = testsupport::JsonReply("{}", 302);
            reply.headers.push_back({"Location", redirectUri_ + "?" + answer_});
            return reply;
        });
    }

    void TearDown() override
    {
        // The handlers write this fixture's members: the stand-in's threads end before they do.
        double_.Stop();
        unsetenv("ZELLWAR_BROWSER");
        unsetenv("ZELLWAR_BROWSER_PAGE");
    }

    // Call before the job runs: the handlers read both values only when the requests arrive.
    void Script(const std::string& startReply, const std::string& answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        startReply_ = startReply;
        answer_ = answer;
    }

    // The double serves HTTPS here, and the https scheme matters because a start reply with a
    // plain http authUrl is refused.
    std::string AuthorizeUrl() const { return "https://127.0.0.1:" + std::to_string(double_.Port()) + "/authorize"; }

    // Keeps the logged requests whose path equals the one given, in logged order.
    std::vector<testsupport::LoggedRequest> RequestsTo(const std::string& path) const
    {
        std::vector<testsupport::LoggedRequest> found;
        for (const testsupport::LoggedRequest& request : double_.Requests()) {
            if (request.path == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    testsupport::TempFolder pages_;
    std::string pagePath_;
    std::mutex mutex_;
    std::string startReply_;
    std::string answer_;
    std::string redirectUri_;
};

TEST_F(GoogleSignInJobTest, TheBrowsersAnswerBecomesASessionOnlyWhenItIsComplete)
{
    struct Case {
        const char* name;
        std::string answer;
        int callbackStatus;
        std::string callbackReply;
        bool callbackSent;
        int32_t state;
        bool ok;
        std::string message;
        std::string clientToken;
    };
    // answer is the query the provider sends back. callbackStatus and callbackReply answer the
    // job's callback request, and callbackSent says whether that request is expected. Only the
    // first three rows, which carry the matching state and a code, reach the callback.
    const Case cases[] = {
        {"needs a screen name", "state=st%2B1&code=c%2F0de", 200,
         R"({"sessionToken":"g-tok","needsScreenName":true,"account":{"id":"5"}})", true, 3, true,
         "Signed in with Google.", "g-tok"},
        {"signed in", "state=st%2B1&code=c%2F0de", 200,
         R"({"sessionToken":"g-tok","needsScreenName":false,"account":{"id":"5","screenName":"Gee"}})", true, 4, true,
         "Signed in with Google.", "g-tok"},
        {"service refuses the code", "state=st%2B1&code=c%2F0de", 400, R"({"message":"That sign-in expired."})", true,
         0, false, "That sign-in expired.", "tok-old"},
        {"declined", "error=access_denied&state=st%2B1", 200, "{}", false, 0, false, "Google sign-in was declined.",
         "tok-old"},
        // Not this sign-in's answer: refused, and the wait goes on to its end.
        {"another state", "state=forged&code=c%2F0de", 200, "{}", false, 0, false, "Google sign-in timed out.",
         "tok-old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start reply names state "st+1" while the answers carry st%2B1, so the matching rows
        // show the state is compared after decoding; "forged" never matches.
        Script(R"({"authUrl":")" + AuthorizeUrl() + R"(","state":"st+1"})", c.answer);
        Answer({"POST", "/api/auth/google/callback", c.callbackStatus, c.callbackReply});
        double_.ClearRequests();
        client_.SetSessionToken("tok-old");
        // Removing the page resets the fixture's clock and the page wait below to this row's
        // browser.
        std::filesystem::remove(pagePath_);

        const Result result = net::GoogleSignInJob(client_);

        EXPECT_EQ(result.state, c.state);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.message, c.message);
        // Only a successful row is expected to change the session and return the new token; every
        // failure leaves the client with tok-old.
        EXPECT_EQ(result.sessionChanged, c.ok);
        EXPECT_EQ(result.sessionToken, c.ok ? "g-tok" : "");
        EXPECT_EQ(client_.SessionToken(), c.clientToken);

        const std::vector<testsupport::LoggedRequest> starts = RequestsTo("/api/auth/google/start");
        ASSERT_EQ(starts.size(), 1u);
        // The start goes out without Authorization although the client holds tok-old.
        EXPECT_FALSE(starts[0].HasHeader("Authorization"));
        // The body must start with the loopback http listener address, and the next check requires
        // its last 11 characters to be /callback"}.
        EXPECT_EQ(starts[0].body.rfind(R"({"redirectUri":"http://127.0.0.1:)", 0), 0u) << starts[0].body;
        EXPECT_EQ(starts[0].body.substr(starts[0].body.size() - 11), R"(/callback"})");
        // The browser has its page a moment after the wait has what it needs: "Signed in" for a
        // callback taken, a failure page for any other.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(pagePath_) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream shown(pagePath_);
        const std::string page((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
        // The "service refuses the code" row still expects "<title>Signed in</title>", since
        // callbackSent is true there.
        EXPECT_NE(page.find(c.callbackSent ? "<title>Signed in</title>" : "<title>Sign-in failed</title>"),
                  std::string::npos)
            << page;
        const std::vector<testsupport::LoggedRequest> callbacks = RequestsTo("/api/auth/google/callback");
        ASSERT_EQ(callbacks.size(), c.callbackSent ? 1u : 0u);
        if (c.callbackSent) {
            // Sent decoded: c%2F0de becomes c/0de and st%2B1 becomes st+1.
            EXPECT_EQ(callbacks[0].body, R"({"code":"c/0de","state":"st+1"})");
            EXPECT_FALSE(callbacks[0].HasHeader("Authorization"));
        }
    }
}

// Each row's start answer must be refused: a failing status, a reply missing authUrl or state, an
// http address, or an address with a blank in it. The 403 row shows a reply's own message
// replacing the generic one.
TEST_F(GoogleSignInJobTest, AStartReplyWithoutAPlainAddressOpensNoBrowser)
{
    struct Case {
        const char* name;
        int status;
        std::string reply;
        std::string message;
    };
    const std::string url = AuthorizeUrl();
    const Case cases[] = {
        {"unavailable", 503, "{}", "Could not start Google sign-in."},
        {"refused with a reason", 403, R"({"message":"Google sign-in is off."})", "Google sign-in is off."},
        {"no state", 200, R"({"authUrl":")" + url + R"("})", "Could not start Google sign-in."},
        {"no address", 200, R"({"state":"s"})", "Could not start Google sign-in."},
        {"plain http", 200, R"({"authUrl":"http://127.0.0.1/authorize","state":"s"})", "Could not start Google sign-in."},
        {"a blank inside", 200, R"({"authUrl":")" + url + R"( --flag","state":"s"})", "Could not start Google sign-in."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer({"POST", "/api/auth/google/start", c.status, c.reply});
        double_.ClearRequests();
        const Result result = net::GoogleSignInJob(client_);
        EXPECT_EQ(result.state, 0);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // Only the start request is logged, so nothing reached /authorize.
        EXPECT_EQ(double_.RequestCount(), 1u);
    }
}

TEST_F(GoogleSignInJobTest, ACancelEndsTheWait)
{
    // A browser that never comes back.
    setenv("ZELLWAR_BROWSER", "/bin/true", 1);
    // /bin/true exits without visiting the address, so nothing comes back, and only the cancel can
    // end the wait before its 30 seconds.
    Script(R"({"authUrl":")" + AuthorizeUrl() + R"(","state":"s"})", "");
    std::thread canceller([this] {
        // The first logged request is the start, so cancel is set only after the job has begun.
        double_.WaitForRequests(1);
        client_.cancel = true;
    });
    const Result result = net::GoogleSignInJob(client_);
    canceller.join();
    EXPECT_EQ(result.state, 0);
    EXPECT_EQ(result.message, "Google sign-in cancelled.");
    EXPECT_TRUE(RequestsTo("/api/auth/google/callback").empty());
}

TEST_F(GoogleSignInJobTest, ACancelDuringAStalledStartRequestEndsItAndOpensNoBrowser)
{
    testsupport::TempFolder folder;
    const std::string browserLog = folder.Path() + "/browser.log";
    setenv("ZELLWAR_BROWSER_LOG", browserLog.c_str(), 1);
    Script(R"({"authUrl":")" + AuthorizeUrl() + R"(","state":"s"})", "code=c&state=s");
    // The service holds the start request; the player gives up. Either it goes on holding it (the
    // cancel must end the request) or it answers just after the cancel (nothing may open).
    for (const bool answersAfterTheCancel : {false, true}) {
        SCOPED_TRACE(answersAfterTheCancel ? "answers after the cancel" : "keeps holding");
        client_.cancel = false;
        double_.ClearRequests();
        // The double holds the start request unanswered, so the job is still waiting on it when
        // cancel is set.
        testsupport::DoubleFaults stall;
        stall.stall = true;
        double_.SetFaults(stall);
        std::thread canceller([this, answersAfterTheCancel] {
            double_.WaitForRequests(1);
            client_.cancel = true;
            if (answersAfterTheCancel) {
                // Lifting the fault here lets the held start get its reply just after the cancel,
                // which must still open no browser.
                double_.ClearFaults();
            }
        });
        const Result result = net::GoogleSignInJob(client_);
        canceller.join();
        // Cleared again for the row where the canceller left the stall in place, so the next row
        // starts from a fresh SetFaults.
        double_.ClearFaults();
        EXPECT_EQ(result.state, 0);
        EXPECT_EQ(result.message, "Google sign-in cancelled.");

        // Any browser the job started is a child of this process until it ends and is reaped.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        // Up to 40 seconds for any browser process to end and be reaped; a count still above zero
        // then fails the check below.
        while (ChildProcessCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(ChildProcessCount(), 0u);
        // Had a browser been run, the scripted answer "code=c&state=s" would have led to a
        // callback; the log named by ZELLWAR_BROWSER_LOG is expected empty.
        EXPECT_EQ(testsupport::ReadTextFile(browserLog), "");
        EXPECT_TRUE(RequestsTo("/api/auth/google/callback").empty());
    }
    unsetenv("ZELLWAR_BROWSER_LOG");
}

TEST_F(GoogleSignInJobTest, ACancelGivenWhileTheJobWaitsInTheQueueEndsItBeforeItOpensAnything)
{
    // Were the cancel lost, this browser would complete the sign-in.
    Script(R"({"authUrl":")" + AuthorizeUrl() + R"(","state":"s"})", "code=c&state=s");
    // A 200 with a session token: if the cancel were lost, the queued job would run, the browser
    // would return code=c&state=s and the client would sign in.
    Answer({"POST", "/api/auth/google/callback", 200, R"({"sessionToken":"t","account":{"id":"1"}})"});
    testsupport::TempFolder data;
    // LOCALAPPDATA points at a temporary folder while the client runs; it is unset only after
    // Stop.
    setenv("LOCALAPPDATA", data.Path().c_str(), 1);
    // The fixture marked the client running; this is cleared before the client is really started.
    client_.running = false;
    client_.Start("127.0.0.1", double_.Port(), double_.Pin());

    std::atomic<bool> release{false};
    // A job that spins until release is set keeps the worker busy, so the Google sign-in asked for
    // below waits in the queue.
    client_.Submit([&release] {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Result();
    });
    // Waiting for busy makes sure the worker holds the blocking job before the sign-in is asked
    // for and cancelled.
    while (!client_.busy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client_.BeginGoogleLogin();
    client_.CancelGoogleLogin();
    // Released only after the cancel, so the queued sign-in starts with cancel already set.
    release = true;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Pump is called here until the client has a message, up to the 40 second deadline.
    while (client_.message.empty() && std::chrono::steady_clock::now() < giveUp) {
        client_.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(client_.message, "Google sign-in cancelled.");
    EXPECT_EQ(client_.state, net::AccountClient::SignedOut);
    // Zero requests: the cancelled job did not even send the start.
    EXPECT_EQ(double_.RequestCount(), 0u);

    // That cancel is spent: the next sign-in asked for starts afresh and completes.
    client_.BeginGoogleLogin();
    // Pumps while the second sign-in is Requesting; giveUp is the same deadline as above, so both
    // waits share its 40 seconds.
    while (client_.state == net::AccountClient::Requesting && std::chrono::steady_clock::now() < giveUp) {
        client_.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopped before LOCALAPPDATA is unset and before the results are checked.
    client_.Stop();
    unsetenv("LOCALAPPDATA");
    EXPECT_EQ(client_.message, "Signed in with Google.");
    EXPECT_EQ(RequestsTo("/api/auth/google/callback").size(), 1u);
}

}  // namespace google_sign_in_job_test
