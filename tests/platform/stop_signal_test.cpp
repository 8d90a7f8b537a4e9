#include "platform/stop_signal.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace stop_signal_test {

// Each case runs in a child process, so the request it sets never reaches the other tests.
TEST(StopSignal, SigintAndSigtermSetTheRequest) {
  for (int signal : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          InstallStopSignalHandlers();
          const bool before = StopSignalReceived();
          std::raise(signal);
          std::exit(!before && StopSignalReceived() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << signal;
  }
}

// However many stop signals follow the first while the stop is under way, of either kind, they
// are that stop: the process lives on to end it, and the first is the one that asked.
TEST(StopSignal, SignalsDuringTheStopAreTheSameStop) {
  const std::vector<std::vector<int>> cases = {
      {SIGINT, SIGINT}, {SIGTERM, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGTERM, SIGTERM, SIGINT}};
  for (const std::vector<int>& signals : cases) {
    EXPECT_EXIT(
        {
          InstallStopSignalHandlers();
          for (const int signal : signals) std::raise(signal);
          std::exit(StopSignalReceived() && StopSignalNumber() == signals[0] ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << signals.size() << " signals, the first " << signals[0];
  }
}

// A stop that has not ended long after it began is ended by the next stop signal, of either kind,
// as that signal's default would.
TEST(StopSignal, ASignalLongAfterTheFirstEndsTheProcess) {
  const struct {
    int first;
    int later;
  } cases[] = {{SIGINT, SIGINT}, {SIGINT, SIGTERM}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          InstallStopSignalHandlers();
          std::raise(c.first);
          const auto arrived = std::chrono::steady_clock::now();
          std::raise(c.first);  // still the same stop
          while (std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count() <=
                 kSameStopSeconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          std::raise(c.later);
          std::exit(0);
        },
        ::testing::KilledBySignal(c.later), "")
        << c.first << " then " << c.later;
  }
}

TEST(StopSignal, InstallingAgainRearmsTheHandler) {
  EXPECT_EXIT(
      {
        InstallStopSignalHandlers();
        std::raise(SIGTERM);
        InstallStopSignalHandlers();
        std::raise(SIGTERM);
        std::exit(StopSignalReceived() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace stop_signal_test
