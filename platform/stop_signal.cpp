#include "platform/stop_signal.h"

#include <time.h>

#include <atomic>
#include <csignal>
#include <cstdint>

namespace {

// Written from a signal handler, so they must be lock-free atomics.
std::atomic<bool> g_stopRequested{false};
std::atomic<int> g_stopSignal{0};
std::atomic<int64_t> g_firstStopNanoseconds{0};  // monotonic; 0 while no stop signal arrived
static_assert(std::atomic<int>::is_always_lock_free, "the stop signal is stored from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");
static_assert(std::atomic<int64_t>::is_always_lock_free, "the stop's start is stored from a signal handler");

int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
    const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nanoseconds > 0 ? nanoseconds : 1;
}

void OnStopSignal(int signal)
{
    const int64_t now = MonotonicNanoseconds();
    int64_t first = 0;
    // Two threads may take a signal each at the same moment: only one of them is the first.
    if (g_firstStopNanoseconds.compare_exchange_strong(first, now)) {
        g_stopSignal.store(signal);
        g_stopRequested.store(true);
        return;
    }
    if (static_cast<double>(now - first) < kSameStopSeconds * 1e9) {
        return;
    }
    // The stop has not ended long after it began: the signal ends the process as it would have
    // without a handler (raised again, it arrives once this handler returns).
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

}  // namespace

void InstallStopSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Neither stop signal interrupts the handler of the other: the first of two is the one kept.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalReceived()
{
    return g_stopRequested.load();
}

int StopSignalNumber()
{
    return g_stopSignal.load();
}
