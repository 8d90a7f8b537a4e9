// A program started in place of this process starts as a fresh one would, whatever this one blocks
// or ignores; when it cannot be started, this process keeps its signals as they were.
#include "platform/fresh_exec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/signal_report.h"
#include "support/temp_folder.h"

namespace fresh_exec_test {

// Blocks SIGPIPE and SIGUSR2 and ignores SIGHUP, as a game may have them when it starts again.
void BlockAndIgnore()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    signal(SIGHUP, SIG_IGN);
}

// The witness is the started program itself, reading its own status: a shell between would unblock
// every signal whatever it was started with.
TEST(ExecFresh, TheProgramStartsWithEverySignalAtItsDefaultAndNoneBlocked)
{
    testsupport::TempFolder folder;
    const std::string report = folder.Path() + "/signals.txt";
    std::vector<std::string> words = testsupport::SignalReportCopy(report);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BlockAndIgnore();
        ExecFresh(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string said = testsupport::ReadTextFile(report);
    EXPECT_TRUE(testsupport::SignalReportIsWhole(said)) << said;
    EXPECT_EQ(testsupport::SignalReportProblem(said), "");
}

TEST(ExecFresh, AProgramThatCannotStartLeavesTheSignalsAsTheyWere)
{
    char name[] = "missing";
    char* argv[] = {name, nullptr};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BlockAndIgnore();
        sigset_t before;
        pthread_sigmask(SIG_SETMASK, nullptr, &before);
        const int failure = ExecFresh("/nonexistent/missing", argv);
        sigset_t after;
        pthread_sigmask(SIG_SETMASK, nullptr, &after);
        struct sigaction hangUp {};
        sigaction(SIGHUP, nullptr, &hangUp);
        const bool same = failure == ENOENT && sigismember(&after, SIGPIPE) == 1 && sigismember(&after, SIGUSR2) == 1 &&
                          sigismember(&before, SIGPIPE) == 1 && hangUp.sa_handler == SIG_IGN;
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace fresh_exec_test
