#include "online/sign_in_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "online/callback_query.h"
#include "platform/clock.h"

namespace net {
namespace {

constexpr size_t kRequestBufferBytes = 4096;
constexpr size_t kReplyPageBytes = 768;
// Browsers open a few connections ahead of need; more than this at once are not a browser. Those
// that have sent nothing and those whose request is under way are counted apart, each kind up to
// this many, so that neither kind can push out the other.
constexpr size_t kMaxConnections = 16;
// A browser sends its request as soon as it has connected, but the listener may take the
// connection a moment before the request comes. So a connection that has sent nothing keeps its
// place for this long even beyond the limit, unless this many such connections are held at once.
constexpr double kFirstBytesSeconds = 0.5;
constexpr size_t kMaxSilentConnections = 256;
// The browser's connection may come in behind many others, and a full queue turns it away: the
// queue is as deep as the system allows, and each round takes up to this many from it.
constexpr int kListenBacklog = SOMAXCONN;
constexpr int kAcceptsPerRound = 64;

// One response, sent once; the browser shows it and the connection closes.
void SendReplyPage(int connection, const char* title, const char* sentence, const char* status = "200 OK")
{
    char page[kReplyPageBytes];
    const int length = std::snprintf(
        page, sizeof page,
        "HTTP/1.1 %s\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
        "<!doctype html><meta charset=utf-8><title>%s</title><body style=\"font-family:system-ui,sans-serif;"
        "display:flex;height:90vh;align-items:center;justify-content:center;text-align:center\"><div>"
        "<h1 style=\"font-size:20px\">%s</h1><p style=\"color:#555\">%s</p></div>",
        status, title, title, sentence);
    if (length > 0 && static_cast<size_t>(length) < sizeof page) {
        send(connection, page, static_cast<size_t>(length), MSG_NOSIGNAL);
    }
}

// The answer to anything that is not the sign-in's callback (a browser's icon request, a stray
// client): the wait for the real callback goes on.
void SendNotFound(int connection)
{
    static const char kReply[] =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 10\r\n"
        "Connection: close\r\n\r\nNot found\n";
    send(connection, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
}

// A connection taken from the listener and the request read from it so far.
struct PendingConnection {
    int socket = -1;
    double deadline = 0.0;  // monotonic seconds; a request not whole by then is dropped
    double taken = 0.0;     // when it was accepted
    double begun = 0.0;     // when its first bytes came; meaningless while `request` is empty
    std::string request;
};

// The request line and headers have arrived whole (a blank line ends them).
bool HeadersComplete(const std::string& request)
{
    return request.find("\r\n\r\n") != std::string::npos || request.find("\n\n") != std::string::npos;
}

// The request asks for the callback address: "GET /callback" with or without a query.
bool IsCallbackRequest(const std::string& request)
{
    const size_t lineEnd = request.find_first_of("\r\n");
    const std::string line = request.substr(0, lineEnd);
    const size_t targetStart = line.find(' ');
    if (line.compare(0, targetStart, "GET") != 0 || targetStart == std::string::npos) {
        return false;
    }
    const size_t targetEnd = line.find(' ', targetStart + 1);
    const std::string target = line.substr(targetStart + 1, targetEnd == std::string::npos
                                                                 ? std::string::npos
                                                                 : targetEnd - targetStart - 1);
    return target.substr(0, target.find('?')) == "/callback";
}

// Reads what has arrived on `connection` without waiting. False when the peer closed or failed:
// the connection is done with.
bool ReadAvailable(PendingConnection& connection)
{
    char chunk[1024];
    while (connection.request.size() < kRequestBufferBytes - 1) {
        const size_t room = std::min(sizeof chunk, kRequestBufferBytes - 1 - connection.request.size());
        const ssize_t got = recv(connection.socket, chunk, room, 0);
        if (got > 0) {
            connection.request.append(chunk, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Reads what has arrived and notes when the request began. False when the peer closed or failed.
bool ReadNow(PendingConnection& connection, double clock, double requestSeconds)
{
    const bool wasEmpty = connection.request.empty();
    const bool open = ReadAvailable(connection);
    if (wasEmpty && !connection.request.empty()) {
        // Begun, the request has a short time to finish its line and headers.
        connection.begun = clock;
        connection.deadline = std::min(connection.deadline, clock + requestSeconds);
    }
    return open;
}

enum class Standing { Waiting, Closed, TheCallback };

// Answers a request that has arrived whole and closes a connection that is done with. The
// callback carrying `expectedState` is left open for the caller to answer.
Standing Settle(PendingConnection& connection, bool open, double clock, const std::string& expectedState)
{
    const bool oversized =
        !HeadersComplete(connection.request) && connection.request.size() >= kRequestBufferBytes - 1;
    const bool whole = HeadersComplete(connection.request) || oversized;
    const bool callback = whole && IsCallbackRequest(connection.request);
    // Any local program can reach the port: only the sign-in's own state ends the wait.
    if (callback && !oversized && QueryParameter(connection.request, "state") == expectedState) {
        return Standing::TheCallback;
    }
    if (callback) {
        SendReplyPage(connection.socket, "Sign-in failed", "This is not the sign-in the game is waiting for.",
                      "400 Bad Request");
        close(connection.socket);
        std::printf("[signin] refused a callback for another sign-in; still waiting\n");
        return Standing::Closed;
    }
    if (whole) {
        SendNotFound(connection.socket);
        close(connection.socket);
        return Standing::Closed;
    }
    if (!open || clock >= connection.deadline) {
        close(connection.socket);
        return Standing::Closed;
    }
    return Standing::Waiting;
}

// The connection that gives way when more than the limit of one kind are held: of the requests
// under way, the one begun first; of those that have sent nothing, the one taken first, once it has
// had its time to begin. None while the kind is within its limit.
std::vector<PendingConnection>::iterator GivesWay(std::vector<PendingConnection>& connections, bool begun,
                                                  double clock)
{
    size_t count = 0;
    auto chosen = connections.end();
    for (auto connection = connections.begin(); connection != connections.end(); ++connection) {
        if (connection->request.empty() == begun) {
            continue;
        }
        ++count;
        const double since = begun ? connection->begun : connection->taken;
        if (chosen == connections.end() || since < (begun ? chosen->begun : chosen->taken)) {
            chosen = connection;
        }
    }
    if (count <= kMaxConnections ||
        (!begun && count <= kMaxSilentConnections && clock - chosen->taken < kFirstBytesSeconds)) {
        return connections.end();
    }
    return chosen;
}

void CloseAll(std::vector<PendingConnection>& connections)
{
    for (const PendingConnection& connection : connections) {
        close(connection.socket);
    }
    connections.clear();
}

}  // namespace

bool OpenSignInListener(SignInListener& listener)
{
    CloseSignInListener(listener);
    // Close-on-exec, so that the browser started while we wait does not keep the port open after
    // the game closes it; non-blocking, so that a connection gone before accept cannot stall it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) {
        std::printf("[signin] could not open a socket for the browser's answer\n");
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t addressLength = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) {
        std::printf("[signin] could not listen on a loop-back port\n");
        close(fd);
        return false;
    }
    listener.socket = fd;
    listener.port = ntohs(address.sin_port);
    char redirect[64];
    std::snprintf(redirect, sizeof redirect, "http://127.0.0.1:%d/callback", listener.port);
    listener.redirectUri = redirect;
    std::printf("[signin] waiting for the browser on 127.0.0.1:%d\n", listener.port);
    return true;
}

void CloseSignInListener(SignInListener& listener)
{
    if (listener.socket >= 0) {
        close(listener.socket);
        listener.socket = -1;
    }
}

BrowserCallback AwaitBrowserCallback(SignInListener& listener, const std::string& expectedState,
                                     const std::atomic<bool>& cancel, const std::atomic<bool>& running,
                                     const SignInWaitLimits& limits)
{
    BrowserCallback result;
    const std::function<double()> now = limits.now ? limits.now : std::function<double()>(SecondsSinceStart);
    const int roundMilliseconds = std::max(1, static_cast<int>(std::lround(limits.roundSeconds * 1000.0)));
    const double idleSeconds = std::max(1, limits.receiveMilliseconds) / 1000.0;
    const double requestSeconds = std::max(1, limits.requestMilliseconds) / 1000.0;
    const double start = now();
    std::vector<PendingConnection> connections;
    std::string callbackRequest;
    int callbackSocket = -1;
    bool failed = false;
    const auto settle = [&](PendingConnection& connection, bool open, double clock) {
        const Standing standing = Settle(connection, open, clock, expectedState);
        if (standing == Standing::TheCallback) {
            callbackSocket = connection.socket;
            callbackRequest = connection.request;
        }
        return standing;
    };
    // Lets go of the connections of one kind beyond the limit, oldest first. Each is read once more
    // before it goes: a request that has arrived whole by then is answered, never dropped.
    const auto makeRoom = [&](bool begun, double clock) {
        auto givesWay = GivesWay(connections, begun, clock);
        while (givesWay != connections.end() && callbackSocket < 0) {
            if (settle(*givesWay, ReadNow(*givesWay, clock, requestSeconds), clock) == Standing::Waiting) {
                close(givesWay->socket);
            }
            connections.erase(givesWay);
            givesWay = GivesWay(connections, begun, clock);
        }
    };

    // Every connection is read as its bytes come, none waited on alone: a browser's speculative
    // connection that sends nothing, or a request in pieces, holds up nobody else. The listener is
    // read every round however many connections are held: a newcomer always finds room.
    while (listener.socket >= 0 && callbackSocket < 0 && !failed && !cancel.load() && running.load() &&
           now() - start < limits.waitSeconds) {
        const double clock = SecondsSinceStart();
        int waitMilliseconds = roundMilliseconds;
        for (const PendingConnection& connection : connections) {
            const int untilMilliseconds = static_cast<int>(std::ceil((connection.deadline - clock) * 1000.0));
            waitMilliseconds = std::clamp(untilMilliseconds, 0, waitMilliseconds);
        }
        // poll rather than select: a descriptor numbered above FD_SETSIZE would overrun an fd_set.
        std::vector<pollfd> ready;
        ready.push_back({listener.socket, POLLIN, 0});
        for (const PendingConnection& connection : connections) {
            ready.push_back({connection.socket, POLLIN, 0});
        }
        const int count = poll(ready.data(), ready.size(), waitMilliseconds);
        if (count < 0 && errno != EINTR) {
            break;
        }

        // Read first, accept after, so that the indices of `ready` still match `connections`.
        const double afterPoll = SecondsSinceStart();
        std::vector<PendingConnection> kept;
        for (size_t i = 0; i < connections.size(); ++i) {
            PendingConnection& connection = connections[i];
            // After the callback the rest are left for closing unanswered.
            if (callbackSocket >= 0 ||
                settle(connection, ready[i + 1].revents == 0 || ReadNow(connection, afterPoll, requestSeconds),
                       afterPoll) == Standing::Waiting) {
                kept.push_back(std::move(connection));
            }
        }
        connections = std::move(kept);
        makeRoom(true, afterPoll);
        makeRoom(false, afterPoll);

        const bool waitingToBeTaken = count > 0 && (ready[0].revents & POLLIN) != 0;
        for (int accepts = 0; waitingToBeTaken && accepts < kAcceptsPerRound && callbackSocket < 0; ++accepts) {
            const int accepted = accept4(listener.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted < 0) {
                // A connection the browser dropped before it was taken is no reason to stop waiting.
                if (errno == ECONNABORTED || errno == EINTR) {
                    continue;
                }
                failed = errno != EAGAIN && errno != EWOULDBLOCK;
                break;
            }
            const double taken = SecondsSinceStart();
            PendingConnection connection{accepted, taken + idleSeconds, taken, 0.0, std::string()};
            // A browser sends its request as soon as it has connected, so it is usually here by now,
            // and a request already whole is answered without taking a place.
            if (settle(connection, ReadNow(connection, taken, requestSeconds), taken) == Standing::Waiting) {
                connections.push_back(std::move(connection));
                makeRoom(!connections.back().request.empty(), taken);
            }
        }
    }
    CloseAll(connections);
    CloseSignInListener(listener);
    if (callbackSocket < 0) {
        result.message = cancel.load() ? "Google sign-in cancelled." : "Google sign-in timed out.";
        std::printf("[signin] no answer from the browser: %s\n", result.message.c_str());
        return result;
    }

    const int connection = callbackSocket;
    const std::string& request = callbackRequest;
    result.code = QueryParameter(request, "code");
    result.state = QueryParameter(request, "state");
    const std::string error = QueryParameter(request, "error");

    if (!error.empty() || result.code.empty()) {
        SendReplyPage(connection, "Sign-in failed", "You can close this tab and try again in the game.");
        close(connection);
        result.message = !error.empty() ? "Google sign-in was declined." : "Google sign-in did not complete.";
        result.code.clear();
        std::printf("[signin] the browser came back without a sign-in: %s\n", result.message.c_str());
        return result;
    }
    SendReplyPage(connection, "Signed in", "You can close this tab and go back to Zell War.");
    close(connection);
    result.completed = true;
    std::printf("[signin] the browser came back with a sign-in code\n");
    return result;
}

}  // namespace net
