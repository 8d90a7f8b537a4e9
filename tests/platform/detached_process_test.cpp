// A detached process starts as a fresh one would, whatever its starter ignores or blocks.
#include "platform/detached_process.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/signal_report.h"
#include "support/temp_folder.h"

namespace detached_process_test {

TEST(StartDetachedProcess, TheProcessHasEverySignalAtItsDefaultAndNoneBlocked)
{
    testsupport::TempFolder folder;
    const std::string report = folder.Path() + "/signals.txt";
    // The starter ignores hang-ups (as a shell's trap '' leaves a process) and blocks SIGUSR2.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    sigset_t blocked;
    sigset_t mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);

    // The started program reads its own status: a shell between would unblock every signal.
    const std::vector<std::string> copy = testsupport::SignalReportCopy(report);
    const int failure =
        StartDetachedProcess(copy[0], std::vector<std::string>(copy.begin() + 1, copy.end()), folder.Path());

    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGHUP, &before, nullptr);
    ASSERT_EQ(failure, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string said;
    while (!testsupport::SignalReportIsWhole(said) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        said = std::filesystem::exists(report) ? testsupport::ReadTextFile(report) : std::string();
    }
    EXPECT_EQ(testsupport::SignalReportProblem(said), "");
}

}  // namespace detached_process_test
