#include "platform/output_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kPipeBytes = 1 << 20;

// Shared with the copying thread, which may outlive the stop when the reader never catches up.
struct RelayState {
    int readEnd = -1;
    int original = -1;
    std::mutex mutex;
    std::condition_variable drained;
    bool finished = false;
};

struct Relay {
    int fd = -1;
    int savedOutput = -1;  // the original output, given back at the stop
    std::shared_ptr<RelayState> state;
};

Relay g_relay;

void CopyUntilClosed(const std::shared_ptr<RelayState>& state)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(state->readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(state->original, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                done = got;  // the original output is gone: keep emptying the pipe
                break;
            }
            done += put;
        }
    }
    close(state->readEnd);
    close(state->original);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->drained.notify_all();
}

}  // namespace

bool StartOutputRelay(int fd)
{
    if (g_relay.state) {
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "[paths] output relay unavailable (%d); output may slow the server\n", errno);
        return false;
    }
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only loses lines sooner
    const int flags = fcntl(ends[1], F_GETFL, 0);
    auto state = std::make_shared<RelayState>();
    state->readEnd = ends[0];
    state->original = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int saved = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (flags < 0 || fcntl(ends[1], F_SETFL, flags | O_NONBLOCK) != 0 || state->original < 0 || saved < 0) {
        close(ends[0]);
        close(ends[1]);
        if (state->original >= 0) close(state->original);
        if (saved >= 0) close(saved);
        return false;
    }
    // One write call per line, so a full pipe refuses a line whole (writes up to PIPE_BUF bytes
    // to a pipe are all or nothing).
    std::fflush(stdout);
    if (fd == STDOUT_FILENO) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (dup2(ends[1], fd) < 0) {
        close(ends[0]);
        close(ends[1]);
        close(state->original);
        close(saved);
        return false;
    }
    close(ends[1]);
    std::thread(CopyUntilClosed, state).detach();
    g_relay.fd = fd;
    g_relay.savedOutput = saved;
    g_relay.state = std::move(state);
    return true;
}

void StopOutputRelay()
{
    if (!g_relay.state) {
        return;
    }
    std::fflush(stdout);
    // Putting the original output back closes the pipe's last write end: the thread copies what
    // is left and stops.
    dup2(g_relay.savedOutput, g_relay.fd);
    close(g_relay.savedOutput);
    {
        std::unique_lock<std::mutex> lock(g_relay.state->mutex);
        g_relay.state->drained.wait_for(lock, std::chrono::seconds(1), [] { return g_relay.state->finished; });
    }
    g_relay = Relay{};
}
