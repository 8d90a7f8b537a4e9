/*
 * Runs a set of loop-back TCP clients on one background thread, using non-blocking sockets. Start
 * launches Run, which loops until Stop sets the flag. Each pass opens sockets for strangers whose
 * reopen time has come. It polls each open socket for writability while connecting and for
 * readability once connected, waiting until the next due piece or reopen, at most 50 ms. It then
 * finishes connects, drains answers and sends each stranger's next piece. The counters are
 * atomics, so tests can read them while the thread runs.
 */
#include "support/stranger_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

#include "support/child_program.h"

namespace testsupport {
namespace {

// A nextPiece of infinity means no piece is due, so it never lowers the poll timeout.
constexpr double kNever = std::numeric_limits<double>::infinity();
// A connection refused (the listener has closed) is tried again after this, not at once.
constexpr double kRetrySeconds = 0.05;

const std::string kStalledRequest = "GET /callback?co";
const std::string kDribbledRequest = "GET /callback?code=stranger&state=wrong HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kTrickledStart = "GET /callback?pad=";

// One client's state: `sent` counts the bytes send accepted, and `openAt` is when a closed
// stranger may connect again.
struct Stranger {
    StrangerPace pace = StrangerPace::Idle;
    int socket = -1;
    bool connected = false;
    size_t sent = 0;
    double nextPiece = kNever;
    double openAt = 0.0;
};

// Resets the stranger to closed with nothing due; it reconnects once the clock reaches `openAt`.
void Close(Stranger& stranger, double openAt)
{
    close(stranger.socket);
    stranger.socket = -1;
    stranger.connected = false;
    stranger.sent = 0;
    stranger.nextPiece = kNever;
    stranger.openAt = openAt;
}

// The next piece of this stranger's request, empty when it has nothing more to send.
std::string NextPiece(const Stranger& stranger)
{
    switch (stranger.pace) {
    case StrangerPace::Idle: return {};
    case StrangerPace::Stalled: return stranger.sent == 0 ? kStalledRequest : std::string();
    case StrangerPace::Trickling:
        // The prefix goes out one byte a piece, then 'x' for ever, so the request never ends.
        return std::string(1, stranger.sent < kTrickledStart.size() ? kTrickledStart[stranger.sent] : 'x');
    case StrangerPace::Dribbling: {
        // The size is rounded up to a tenth, e.g. 70 bytes give 7-byte pieces; pieces start at
        // `sent`, so a partial send shifts the later ones.
        const size_t piece = (kDribbledRequest.size() + 9) / 10;
        return stranger.sent < kDribbledRequest.size() ? kDribbledRequest.substr(stranger.sent, piece) : std::string();
    }
    }
    return {};
}

}  // namespace

StrangerConnections::~StrangerConnections()
{
    Stop();
}

bool StrangerConnections::Start(int port, const std::vector<StrangerPace>& paces, double pieceSeconds)
{
    // A second Start while the thread runs is refused, as is a port of zero or below.
    if (thread_.joinable() || port <= 0) {
        return false;
    }
    stop_ = false;
    // The paces are copied into the thread, so the caller's vector need not outlive Start.
    thread_ = std::thread([this, port, paces, pieceSeconds] { Run(port, paces, pieceSeconds); });
    return true;
}

void StrangerConnections::Stop()
{
    // Run checks the flag once per pass, and each pass waits at most about 50 ms, so the join
    // returns soon after.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void StrangerConnections::Run(int port, std::vector<StrangerPace> paces, double pieceSeconds)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<Stranger> strangers(paces.size());
    for (size_t i = 0; i < paces.size(); ++i) {
        strangers[i].pace = paces[i];
    }
    std::vector<pollfd> ready;
    while (!stop_.load()) {
        double now = MonotonicSeconds();
        for (Stranger& stranger : strangers) {
            if (stranger.socket >= 0 || now < stranger.openAt) {
                continue;
            }
            stranger.socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
            if (stranger.socket < 0) {
                stranger.openAt = now + kRetrySeconds;
                continue;
            }
            // A non-blocking connect on loop-back may finish at once; EINPROGRESS means waiting
            // for POLLOUT below.
            if (connect(stranger.socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                stranger.connected = true;
                stranger.nextPiece = now;
                ++connected_;
            } else if (errno != EINPROGRESS) {
                Close(stranger, now + kRetrySeconds);
            }
        }

        // The 50 ms cap bounds how long Stop waits for the loop to notice its flag.
        double soonest = now + 0.05;
        ready.clear();
        for (const Stranger& stranger : strangers) {
            if (stranger.socket >= 0) {
                // Entries follow the order of the open strangers, which the `polled` index below
                // relies on.
                ready.push_back({stranger.socket, static_cast<short>(stranger.connected ? POLLIN : POLLOUT), 0});
                soonest = std::min(soonest, stranger.nextPiece);
            } else {
                soonest = std::min(soonest, stranger.openAt);
            }
        }
        // Rounded up so the thread does not wake just before a piece is due; e.g. 0.0123 s gives
        // 13 ms, and past-due times give 0.
        const int waitMilliseconds = std::max(0, static_cast<int>(std::ceil((soonest - now) * 1000.0)));
        // A poll interrupted by a signal goes on to the sending step instead of ending the thread.
        if (poll(ready.data(), ready.size(), waitMilliseconds) < 0 && errno != EINTR) {
            break;
        }

        now = MonotonicSeconds();
        size_t polled = 0;
        for (Stranger& stranger : strangers) {
            if (stranger.socket < 0) {
                continue;
            }
            // Each stranger open at poll time takes the next entry, even if it is closed further
            // down this pass.
            const short events = ready[polled++].revents;
            if (!stranger.connected && events != 0) {
                int error = 0;
                socklen_t length = sizeof error;
                // SO_ERROR holds the outcome of the asynchronous connect.
                getsockopt(stranger.socket, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    Close(stranger, now + kRetrySeconds);
                    continue;
                }
                stranger.connected = true;
                stranger.nextPiece = now;
                ++connected_;
            } else if (stranger.connected && events != 0) {
                // An answer, or the end of the connection: drained, and on the end opened again.
                char answer[1024];
                ssize_t got = 0;
                // Reads until the socket would block; the answer's contents are thrown away.
                while ((got = recv(stranger.socket, answer, sizeof answer, MSG_DONTWAIT)) > 0) {
                }
                // A return of 0 means the peer closed. The errno test is reached only when recv
                // failed. A dropped stranger reopens at once, as `openAt` is now.
                if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    ++dropped_;
                    Close(stranger, now);
                    continue;
                }
            }
            if (stranger.connected && now >= stranger.nextPiece) {
                const std::string piece = NextPiece(stranger);
                // With nothing left to send, the connection stays open with no piece due until the
                // listener drops it.
                if (piece.empty()) {
                    stranger.nextPiece = kNever;
                    continue;
                }
                // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE.
                const ssize_t sent = send(stranger.socket, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    ++dropped_;
                    Close(stranger, now);
                    continue;
                }
                if (sent > 0) {
                    // Counting only accepted bytes makes a partial send resume at the first unsent
                    // byte.
                    stranger.sent += static_cast<size_t>(sent);
                    bytesSent_ += static_cast<uint64_t>(sent);
                }
                // A send that would have blocked still waits a whole piece time before the next
                // try.
                stranger.nextPiece = now + pieceSeconds;
            }
        }
    }
    // On Stop, every socket still open is closed; the counters are left as they are.
    for (Stranger& stranger : strangers) {
        if (stranger.socket >= 0) {
            close(stranger.socket);
        }
    }
}

}  // namespace testsupport
