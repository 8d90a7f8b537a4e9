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
// Browsers open a few connections ahead of need; more than this at once are not a browser.
constexpr size_t kMaxConnections = 16;
// A begun request silent this long has stalled: a newcomer may take its place.
constexpr double kStalledSeconds = 0.5;
constexpr int kListenBacklog = 16;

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
    double deadline = 0.0;   // monotonic seconds; a request not whole by then is dropped
    double lastHeard = 0.0;  // when its last bytes came, or when it was taken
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

// The connection that gives way to a newcomer when every place is taken: the one that has sent
// nothing for longest, else the begun request silent longest once it has stalled. None while every
// held request is still arriving; the newcomer then waits in the listener's queue.
std::vector<PendingConnection>::iterator GivesWay(std::vector<PendingConnection>& connections, double clock)
{
    auto chosen = connections.end();
    for (auto connection = connections.begin(); connection != connections.end(); ++connection) {
        if (connection->request.empty() && (chosen == connections.end() || connection->lastHeard < chosen->lastHeard)) {
            chosen = connection;
        }
    }
    if (chosen != connections.end()) {
        return chosen;
    }
    for (auto connection = connections.begin(); connection != connections.end(); ++connection) {
        if (clock - connection->lastHeard >= kStalledSeconds &&
            (chosen == connections.end() || connection->lastHeard < chosen->lastHeard)) {
            chosen = connection;
        }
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

    // Every connection is read as its bytes come, none waited on alone: a browser's speculative
    // connection that sends nothing, or a request in pieces, holds up nobody else.
    while (listener.socket >= 0 && callbackSocket < 0 && !cancel.load() && running.load() &&
           now() - start < limits.waitSeconds) {
        const double clock = SecondsSinceStart();
        // With every place taken by requests still arriving, the listener is left alone until one
        // ends or stalls: a newcomer waits in its queue rather than being turned away.
        const bool room = connections.size() < kMaxConnections || GivesWay(connections, clock) != connections.end();
        int waitMilliseconds = roundMilliseconds;
        for (const PendingConnection& connection : connections) {
            const double until = room ? connection.deadline
                                      : std::min(connection.deadline, connection.lastHeard + kStalledSeconds);
            const int untilMilliseconds = static_cast<int>(std::ceil((until - clock) * 1000.0));
            waitMilliseconds = std::clamp(untilMilliseconds, 0, waitMilliseconds);
        }
        // poll rather than select: a descriptor numbered above FD_SETSIZE would overrun an fd_set.
        std::vector<pollfd> ready;
        ready.push_back({listener.socket, static_cast<short>(room ? POLLIN : 0), 0});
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
            const size_t before = connection.request.size();
            const bool open = (ready[i + 1].revents == 0 || ReadAvailable(connection));
            if (connection.request.size() > before) {
                connection.lastHeard = afterPoll;
                // Begun, the request has a short time to finish its line and headers.
                if (before == 0) {
                    connection.deadline = std::min(connection.deadline, afterPoll + requestSeconds);
                }
            }
            const bool oversized = !HeadersComplete(connection.request) &&
                                   connection.request.size() >= kRequestBufferBytes - 1;
            const bool whole = HeadersComplete(connection.request) || oversized;
            const bool callback = whole && IsCallbackRequest(connection.request);
            // Any local program can reach the port: only the sign-in's own state ends the wait.
            if (callback && callbackSocket < 0 && !oversized &&
                QueryParameter(connection.request, "state") == expectedState) {
                callbackSocket = connection.socket;
                callbackRequest = connection.request;
            } else if (callback) {
                SendReplyPage(connection.socket, "Sign-in failed",
                              "This is not the sign-in the game is waiting for.", "400 Bad Request");
                close(connection.socket);
                std::printf("[signin] refused a callback for another sign-in; still waiting\n");
            } else if (whole) {
                SendNotFound(connection.socket);
                close(connection.socket);
            } else if (!open || afterPoll >= connection.deadline) {
                close(connection.socket);
            } else {
                kept.push_back(std::move(connection));
            }
        }
        connections = std::move(kept);

        if (callbackSocket < 0 && count > 0 && (ready[0].revents & POLLIN) != 0) {
            // Room is made by letting go of the connection silent longest, never one whose request
            // is still arriving: that may be the browser's callback.
            const auto givesWay = connections.size() < kMaxConnections ? connections.end()
                                                                        : GivesWay(connections, afterPoll);
            if (connections.size() < kMaxConnections || givesWay != connections.end()) {
                const int accepted = accept4(listener.socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (accepted >= 0) {
                    if (givesWay != connections.end()) {
                        close(givesWay->socket);
                        connections.erase(givesWay);
                    }
                    const double taken = SecondsSinceStart();
                    connections.push_back({accepted, taken + idleSeconds, taken, std::string()});
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
                    // A connection the browser dropped before it was taken is no reason to stop waiting.
                    break;
                }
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
