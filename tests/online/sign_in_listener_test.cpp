#include "online/sign_in_listener.h"

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/executable_path.h"
#include "support/child_program.h"
#include "support/stranger_connections.h"

namespace {

// A connected socket to 127.0.0.1:port, or -1 with errno set (also when the port has not taken
// the connection within 20 seconds).
int ConnectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    const timeval connectLimit{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

bool PortRefusesConnections(int port)
{
    const int fd = ConnectTo(port);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == ECONNREFUSED;
}

// Everything the listener sent until it closed the connection.
std::string ReadUntilClosed(int fd)
{
    std::string reply;
    char chunk[1024];
    ssize_t n = 0;
    while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) {
        reply.append(chunk, static_cast<size_t>(n));
    }
    return reply;
}

// A browser's whole request on a connection of its own: what the listener sent back until it
// closed the connection.
std::string Browse(int port, const std::string& request)
{
    const int fd = ConnectTo(port);
    if (fd < 0) return "(no connection)";
    const bool sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    const std::string page = sent ? ReadUntilClosed(fd) : "(not sent)";
    close(fd);
    return page;
}

struct Browser {
    net::BrowserCallback callback;
    std::string page;  // what the browser was sent
};

// The browser's request written to the listener before the wait starts: the connection waits in
// the backlog and is taken in the first round.
Browser AnswerWith(net::SignInListener& listener, const std::string& request, const std::string& expectedState,
                   const net::SignInWaitLimits& limits = {})
{
    const std::atomic<bool> cancel{false};
    const std::atomic<bool> running{true};
    const int fd = ConnectTo(listener.port);
    EXPECT_GE(fd, 0);
    if (!request.empty()) {
        EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    }
    Browser browser;
    browser.callback = net::AwaitBrowserCallback(listener, expectedState, cancel, running, limits);
    browser.page = ReadUntilClosed(fd);
    close(fd);
    return browser;
}

std::string Request(const std::string& query)
{
    return "GET /callback?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

TEST(SignInListener, OpensOnALoopBackPortItNamesInTheRedirect)
{
    net::SignInListener first;
    net::SignInListener second;
    ASSERT_TRUE(net::OpenSignInListener(first));
    ASSERT_TRUE(net::OpenSignInListener(second));
    EXPECT_GT(first.port, 0);
    EXPECT_NE(first.port, second.port);
    EXPECT_EQ(first.redirectUri, "http://127.0.0.1:" + std::to_string(first.port) + "/callback");

    const int port = first.port;
    net::CloseSignInListener(first);
    net::CloseSignInListener(first);
    EXPECT_EQ(first.socket, -1);
    EXPECT_TRUE(PortRefusesConnections(port));
    net::CloseSignInListener(second);
}

TEST(SignInListener, ACodeWithTheExpectedStateSignsIn)
{
    net::SignInListener listener;
    ASSERT_TRUE(net::OpenSignInListener(listener));
    const int port = listener.port;

    const Browser browser = AnswerWith(listener, Request("state=s%2B1%2F2&code=4%2F0Ab+c&scope=openid"), "s+1/2");

    EXPECT_TRUE(browser.callback.completed);
    EXPECT_EQ(browser.callback.code, "4/0Ab c");
    EXPECT_EQ(browser.callback.state, "s+1/2");
    EXPECT_EQ(browser.callback.message, "");
    EXPECT_EQ(browser.page.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                                 "<!doctype html>",
                                 0),
              0u);
    EXPECT_NE(browser.page.find("<title>Signed in</title>"), std::string::npos);
    EXPECT_NE(browser.page.find("<h1 style=\"font-size:20px\">Signed in</h1>"), std::string::npos);
    EXPECT_NE(browser.page.find("You can close this tab and go back to Zell War."), std::string::npos);
    EXPECT_EQ(listener.socket, -1);
    EXPECT_TRUE(PortRefusesConnections(port));
}

TEST(SignInListener, AnAnswerWithoutAGoodCodeGetsTheFailurePage)
{
    struct Case {
        std::string request;
        const char* message;
    };
    const Case cases[] = {
        {Request("error=access_denied&state=right"), "Google sign-in was declined."},
        {Request("code=abc&state=right&error=x"), "Google sign-in was declined."},
        {Request("state=right"), "Google sign-in did not complete."},
        {Request("code=&state=right"), "Google sign-in did not complete."},
    };
    for (const Case& c : cases) {
        net::SignInListener listener;
        ASSERT_TRUE(net::OpenSignInListener(listener));
        const Browser browser = AnswerWith(listener, c.request, "right");
        EXPECT_FALSE(browser.callback.completed) << c.request;
        EXPECT_EQ(browser.callback.code, "") << c.request;
        EXPECT_EQ(browser.callback.message, c.message) << c.request;
        EXPECT_NE(browser.page.find("<title>Sign-in failed</title>"), std::string::npos) << c.request;
        EXPECT_NE(browser.page.find("You can close this tab and try again in the game."), std::string::npos);
        EXPECT_EQ(listener.socket, -1);
    }
}

// The wait on its own thread, as the account worker runs it, with time to spare for slow machines.
struct Waiting {
    net::SignInListener listener;
    std::atomic<bool> cancel{false};
    std::atomic<bool> running{true};
    net::BrowserCallback callback;
    std::thread thread;

    explicit Waiting(const std::string& expectedState, int receiveMilliseconds = 30000, int requestMilliseconds = 2000)
    {
        EXPECT_TRUE(net::OpenSignInListener(listener));
        net::SignInWaitLimits limits;
        limits.waitSeconds = 60.0;
        limits.roundSeconds = 0.05;
        limits.receiveMilliseconds = receiveMilliseconds;
        limits.requestMilliseconds = requestMilliseconds;
        thread = std::thread([this, expectedState, limits] {
            callback = net::AwaitBrowserCallback(listener, expectedState, cancel, running, limits);
        });
    }
    // Waits for the end of the wait; the listener has closed by then.
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
    ~Waiting()
    {
        cancel = true;
        Join();
    }
};

TEST(SignInListener, ASilentConnectionFirstDoesNotHoldUpTheCallback)
{
    // A browser's speculative connection, open the whole time, and the real callback after it.
    Waiting waiting("right");
    const int silent = ConnectTo(waiting.listener.port);
    ASSERT_GE(silent, 0);
    const std::string page = Browse(waiting.listener.port, Request("code=abc&state=right"));
    waiting.Join();

    EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
    EXPECT_EQ(waiting.callback.code, "abc");
    EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos);
    EXPECT_EQ(ReadUntilClosed(silent), "") << "closed unanswered once the sign-in is done";
    close(silent);
}

TEST(SignInListener, AConnectionThatSendsNothingIsDroppedAfterItsLimitAndTheWaitGoesOn)
{
    Waiting waiting("right", 100);
    const int silent = ConnectTo(waiting.listener.port);
    ASSERT_GE(silent, 0);
    EXPECT_EQ(ReadUntilClosed(silent), "");
    close(silent);

    const std::string page = Browse(waiting.listener.port, Request("code=abc&state=right"));
    waiting.Join();
    EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
    EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos);
}

TEST(SignInListener, ARequestThatArrivesInPiecesIsReadWhole)
{
    const struct {
        const char* name;
        size_t cut;  // where the request is split
    } cases[] = {
        {"inside the request line", 20},
        {"inside the headers", 40},
        {"before the blank line", 0},  // 0: just before the last line break
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting waiting("s+1");
        const std::string request = Request("state=s%2B1&code=pieces");
        const size_t cut = c.cut != 0 ? c.cut : request.size() - 2;
        const int browser = ConnectTo(waiting.listener.port);
        ASSERT_GE(browser, 0);
        ASSERT_EQ(send(browser, request.data(), cut, MSG_NOSIGNAL), static_cast<ssize_t>(cut));
        // The browser pauses between the pieces; whatever the listener makes of the first piece
        // meanwhile, it must not answer yet.
        pollfd answered{browser, POLLIN, 0};
        EXPECT_EQ(poll(&answered, 1, 300), 0) << "answered before the request was whole";
        ASSERT_EQ(send(browser, request.data() + cut, request.size() - cut, MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size() - cut));
        const std::string page = ReadUntilClosed(browser);
        waiting.Join();
        close(browser);
        EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
        EXPECT_EQ(waiting.callback.code, "pieces");
        EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos);
    }
}

TEST(SignInListener, AnythingButTheCallbackIsAnsweredAndOnlyOneCallbackIsTaken)
{
    Waiting waiting("right");
    struct Sent {
        std::string request;
        int fd = -1;
    };
    Sent others[] = {
        {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"garbage\r\n\r\n"},
        {"POST /callback?code=abc&state=right HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"GET /callbacks?code=abc&state=right HTTP/1.1\r\n\r\n"},
    };
    for (Sent& other : others) {
        other.fd = ConnectTo(waiting.listener.port);
        ASSERT_GE(other.fd, 0);
        ASSERT_EQ(send(other.fd, other.request.data(), other.request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(other.request.size()));
        EXPECT_EQ(ReadUntilClosed(other.fd).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << other.request;
        close(other.fd);
    }

    // Two callbacks on two connections: one is taken, the other is closed unanswered.
    const std::string first = Request("code=one&state=right");
    const std::string second = Request("code=two&state=right");
    const int a = ConnectTo(waiting.listener.port);
    const int b = ConnectTo(waiting.listener.port);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(send(a, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(send(b, second.data(), second.size(), MSG_NOSIGNAL), static_cast<ssize_t>(second.size()));
    const std::string pageA = ReadUntilClosed(a);
    const std::string pageB = ReadUntilClosed(b);
    waiting.Join();
    close(a);
    close(b);

    EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
    const bool tookFirst = waiting.callback.code == "one";
    EXPECT_TRUE(tookFirst || waiting.callback.code == "two") << waiting.callback.code;
    const std::string& taken = tookFirst ? pageA : pageB;
    const std::string& other = tookFirst ? pageB : pageA;
    EXPECT_NE(taken.find("<title>Signed in</title>"), std::string::npos);
    EXPECT_EQ(other.find("Signed in"), std::string::npos) << other;
}

// Any local program can reach the port before the browser does: a callback that is not for this
// sign-in (no state, another state, one too large to read) is refused with a page of its own, and
// the browser's callback after it still signs in.
TEST(SignInListener, ACallbackForAnotherSignInIsRefusedAndTheWaitGoesOn)
{
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"declined without a state", Request("error=access_denied")},
        {"a code without a state", Request("code=abc")},
        {"another state", Request("code=abc&state=wrong")},
        {"a state that begins like ours", Request("code=abc&state=righ")},
        {"a state that goes on past ours", Request("code=abc&state=right2")},
        {"the state only in a header", "GET /callback HTTP/1.1\r\nReferer: https://x/?code=abc&state=right\r\n\r\n"},
        {"one megabyte", Request("code=abc&state=right&pad=" + std::string(1 << 20, 'x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting waiting("right");
        const int stray = ConnectTo(waiting.listener.port);
        ASSERT_GE(stray, 0);
        // Sent from a thread of its own: the listener stops reading a request too large for it,
        // and the rest of a megabyte would otherwise block here.
        std::thread sender([&] { send(stray, c.request.data(), c.request.size(), MSG_NOSIGNAL); });
        const std::string refused = ReadUntilClosed(stray);
        sender.join();
        close(stray);
        if (c.request.size() < 4096) {
            EXPECT_EQ(refused.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << refused;
            EXPECT_NE(refused.find("<title>Sign-in failed</title>"), std::string::npos);
            EXPECT_NE(refused.find("This is not the sign-in the game is waiting for."), std::string::npos);
        }

        const std::string page = Browse(waiting.listener.port, Request("code=real&state=right"));
        waiting.cancel = true;  // ends the wait should the callback not have
        waiting.Join();
        EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
        EXPECT_EQ(waiting.callback.code, "real");
        EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos) << page;
    }
}

// More idle connections than the listener holds: they displace one another, never the browser's,
// whose request has begun.
TEST(SignInListener, IdleConnectionsNeverDisplaceOneWhoseRequestHasBegun)
{
    Waiting waiting("right");
    const std::string request = Request("code=abc&state=right");
    const size_t cut = 30;  // inside the request line
    const int browser = ConnectTo(waiting.listener.port);
    ASSERT_GE(browser, 0);
    ASSERT_EQ(send(browser, request.data(), cut, MSG_NOSIGNAL), static_cast<ssize_t>(cut));

    // 20 idle connections after it: 16 fit beside none at all, so at least four must go.
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        const int fd = ConnectTo(waiting.listener.port);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    size_t closed = 0;
    std::vector<bool> seen(idle.size(), false);
    while (closed < 4) {
        std::vector<pollfd> ends;
        for (int fd : idle) ends.push_back({fd, POLLIN, 0});
        ASSERT_GT(poll(ends.data(), ends.size(), 30000), 0) << "no idle connection was let go";
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].revents != 0 && !seen[i]) {
                seen[i] = true;
                ++closed;
                EXPECT_EQ(ReadUntilClosed(idle[i]), "") << "let go unanswered";
            }
        }
    }

    ASSERT_EQ(send(browser, request.data() + cut, request.size() - cut, MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size() - cut));
    const std::string page = ReadUntilClosed(browser);
    waiting.cancel = true;  // ends the wait should the callback not have
    waiting.Join();
    close(browser);
    for (int fd : idle) close(fd);
    EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
    EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos) << page;
}

// Strangers holding every place the listener has, and more waiting behind them, each with a
// callback begun and never finished: they give way, and the browser's callback after them signs in.
TEST(SignInListener, StalledRequestsFillingTheListenerCannotKeepTheCallbackOut)
{
    for (const int stalled : {16, 40}) {
        SCOPED_TRACE(std::to_string(stalled) + " stalled connections");
        Waiting waiting("right");
        std::vector<int> strangers;
        for (int i = 0; i < stalled; ++i) {
            const int fd = ConnectTo(waiting.listener.port);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(send(fd, "GET /callback?co", 16, MSG_NOSIGNAL), 16);
            strangers.push_back(fd);
        }

        const std::string page = Browse(waiting.listener.port, Request("code=real&state=right"));
        waiting.cancel = true;  // ends the wait should the callback not have
        waiting.Join();
        for (const int fd : strangers) {
            EXPECT_EQ(ReadUntilClosed(fd), "") << "let go unanswered";
            close(fd);
        }
        EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
        EXPECT_EQ(waiting.callback.code, "real");
        EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos) << page;
    }
}

// Until `done` holds, or false after `seconds`.
template <typename Condition>
bool WaitUntil(Condition done, double seconds)
{
    const double deadline = testsupport::MonotonicSeconds() + seconds;
    while (!done()) {
        if (testsupport::MonotonicSeconds() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<testsupport::StrangerPace> Strangers(size_t count, const std::vector<testsupport::StrangerPace>& kinds)
{
    std::vector<testsupport::StrangerPace> paces;
    for (size_t i = 0; i < count; ++i) paces.push_back(kinds[i % kinds.size()]);
    return paces;
}

// The strangers are under way: as many as the listener holds requests have connected, and those
// that send have sent as much as 16 trickling for two seconds.
bool StrangersUnderWay(const testsupport::StrangerConnections& strangers,
                       const std::vector<testsupport::StrangerPace>& paces)
{
    const size_t places = std::min<size_t>(paces.size(), 16);
    using Pace = testsupport::StrangerPace;
    const bool sending = std::any_of(paces.begin(), paces.end(), [](Pace pace) { return pace != Pace::Idle; });
    const uint64_t bytes = sending ? 320 : 0;
    return WaitUntil([&] { return strangers.Connected() >= places && strangers.BytesSent() >= bytes; }, 30.0);
}

// Strangers' connections, up to many more than the listener holds, each sending a request a byte
// at a time, in pieces or not at all, and connecting again the moment it is dropped. None of their
// requests meets the listener's limits (a minute to finish one), so nothing but room made for a
// newcomer lets the browser in. Its callback, sent whole as a browser sends it, signs in.
TEST(SignInListener, StrangersTricklingAndReconnectingCannotKeepTheCallbackOut)
{
    using Pace = testsupport::StrangerPace;
    const std::vector<Pace> everyKind = {Pace::Idle, Pace::Stalled, Pace::Trickling, Pace::Dribbling};
    const struct {
        const char* name;
        std::vector<Pace> paces;
    } cases[] = {
        {"16 trickling", Strangers(16, {Pace::Trickling})},
        {"40 trickling", Strangers(40, {Pace::Trickling})},
        {"200 trickling", Strangers(200, {Pace::Trickling})},
        {"40 dribbling", Strangers(40, {Pace::Dribbling})},
        {"200 dribbling", Strangers(200, {Pace::Dribbling})},
        {"40 stalled", Strangers(40, {Pace::Stalled})},
        {"200 sending nothing", Strangers(200, {Pace::Idle})},
        {"40 of every kind", Strangers(40, everyKind)},
        {"200 of every kind", Strangers(200, everyKind)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting waiting("right", 30000, 60000);
        testsupport::StrangerConnections strangers;
        ASSERT_TRUE(strangers.Start(waiting.listener.port, c.paces, 0.1));
        ASSERT_TRUE(StrangersUnderWay(strangers, c.paces));
        // Once as many have been let go as there are strangers beyond the places, they keep the
        // listener as busy as they can; a listener that lets none go is tried after five seconds.
        const size_t beyond = c.paces.size() - std::min<size_t>(c.paces.size(), 16);
        WaitUntil([&] { return strangers.Dropped() >= beyond; }, 5.0);

        const unsigned long long connected = strangers.Connected();
        const unsigned long long dropped = strangers.Dropped();
        const double start = testsupport::MonotonicSeconds();
        const std::string page = Browse(waiting.listener.port, Request("code=real&state=right"));
        const double answered = testsupport::MonotonicSeconds() - start;
        std::printf("[signin test] %s: the browser's callback answered %.3f s after it began to connect (the strangers "
                    "had connected %llu times and been let go %llu times before it)\n",
                    c.name, answered, connected, dropped);
        waiting.cancel = true;  // ends the wait should the callback not have
        waiting.Join();
        strangers.Stop();
        EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
        EXPECT_EQ(waiting.callback.code, "real");
        EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos) << page;
    }
}

// A browser's connection taken before its request has come is not pushed out by strangers'
// requests, however long they go on pushing out one another. (20 strangers, four more than the
// requests the listener holds: at most four of their new connections, which may not have sent
// anything yet when they are taken, stand beside the browser's among those that have sent nothing.)
TEST(SignInListener, ABrowserYetToSendOutlastsStrangersRequests)
{
    Waiting waiting("right", 30000, 60000);
    testsupport::StrangerConnections strangers;
    const auto paces = Strangers(20, {testsupport::StrangerPace::Trickling, testsupport::StrangerPace::Stalled});
    ASSERT_TRUE(strangers.Start(waiting.listener.port, paces, 0.1));
    ASSERT_TRUE(StrangersUnderWay(strangers, paces));

    const int browser = ConnectTo(waiting.listener.port);
    ASSERT_GE(browser, 0);
    const uint64_t dropped = strangers.Dropped();
    EXPECT_TRUE(WaitUntil([&] { return strangers.Dropped() >= dropped + 64; }, 30.0))
        << "the listener let none of the strangers go";
    const std::string request = Request("code=real&state=right");
    ASSERT_EQ(send(browser, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    const std::string page = ReadUntilClosed(browser);
    waiting.cancel = true;  // ends the wait should the callback not have
    waiting.Join();
    strangers.Stop();
    close(browser);
    EXPECT_TRUE(waiting.callback.completed) << waiting.callback.message;
    EXPECT_NE(page.find("<title>Signed in</title>"), std::string::npos) << page;
}

TEST(SignInListener, NoBrowserWithinTheWaitTimesOutAndReleasesThePort)
{
    net::SignInListener listener;
    ASSERT_TRUE(net::OpenSignInListener(listener));
    const int port = listener.port;
    // Each reading of the clock moves it a minute, so the three-minute wait ends after a few short
    // rounds.
    double clock = 0.0;
    net::SignInWaitLimits limits;
    limits.roundSeconds = 0.01;
    limits.now = [&clock] { return clock += 60.0; };
    const std::atomic<bool> cancel{false};
    const std::atomic<bool> running{true};

    const net::BrowserCallback callback = net::AwaitBrowserCallback(listener, "right", cancel, running, limits);

    EXPECT_FALSE(callback.completed);
    EXPECT_EQ(callback.message, "Google sign-in timed out.");
    EXPECT_EQ(listener.socket, -1);
    EXPECT_TRUE(PortRefusesConnections(port));
}

TEST(SignInListener, AStoppedClientOrARaisedCancelEndsTheWaitBeforeAnyConnectionIsTaken)
{
    struct Case {
        bool cancel;
        bool running;
        const char* message;
    };
    const Case cases[] = {
        {true, true, "Google sign-in cancelled."},
        {true, false, "Google sign-in cancelled."},  // stopping raises cancel too
        {false, false, "Google sign-in timed out."},
    };
    for (const Case& c : cases) {
        net::SignInListener listener;
        ASSERT_TRUE(net::OpenSignInListener(listener));
        const int waiting = ConnectTo(listener.port);  // a browser already waiting is not taken
        ASSERT_GE(waiting, 0);
        const std::atomic<bool> cancel{c.cancel};
        const std::atomic<bool> running{c.running};

        const net::BrowserCallback callback = net::AwaitBrowserCallback(listener, "right", cancel, running);

        EXPECT_FALSE(callback.completed);
        EXPECT_EQ(callback.message, c.message);
        EXPECT_EQ(listener.socket, -1);
        EXPECT_EQ(ReadUntilClosed(waiting), "");
        close(waiting);
    }
}

TEST(SignInListener, ACancelFromAnotherThreadEndsTheWaitAndClosesThePort)
{
    net::SignInListener listener;
    ASSERT_TRUE(net::OpenSignInListener(listener));
    const int port = listener.port;
    std::atomic<bool> cancel{false};
    const std::atomic<bool> running{true};
    net::BrowserCallback callback;
    const double start = testsupport::MonotonicSeconds();
    std::thread worker([&] { callback = net::AwaitBrowserCallback(listener, "right", cancel, running); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
    worker.join();
    std::printf("[signin test] the wait ended %.2f s after the cancel\n", testsupport::MonotonicSeconds() - start - 0.2);

    EXPECT_EQ(callback.message, "Google sign-in cancelled.");
    EXPECT_TRUE(PortRefusesConnections(port));
}

TEST(SignInListener, ABrowserFollowingTheRedirectAddressSeesThePageAndSignsIn)
{
    net::SignInListener listener;
    ASSERT_TRUE(net::OpenSignInListener(listener));
    const std::string address = listener.redirectUri + "?state=xyz&code=granted%21";
    const std::string browserPath = ExecutablePath().substr(0, ExecutablePath().rfind('/')) + "/zw_stand_in_browser";
    testsupport::ChildProgram browser;
    ASSERT_TRUE(browser.Launch(browserPath, {address}));
    net::SignInWaitLimits limits;
    limits.waitSeconds = 30.0;
    const std::atomic<bool> cancel{false};
    const std::atomic<bool> running{true};

    const net::BrowserCallback callback = net::AwaitBrowserCallback(listener, "xyz", cancel, running, limits);

    EXPECT_TRUE(callback.completed) << callback.message;
    EXPECT_EQ(callback.code, "granted!");
    EXPECT_EQ(browser.WaitForExit(20.0), 0) << browser.Err();
    EXPECT_NE(browser.Out().find("<title>Signed in</title>"), std::string::npos);
}

}  // namespace
