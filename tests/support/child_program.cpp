/*
 * Runs a program as a child process for tests, with stdout and stderr on pipes and stdin on
 * /dev/null. Its environment is the test's own, with the listed changes applied. Launch spawns it.
 * WaitForOutput and WaitForExit then loop on Pump, which reads whatever each open pipe holds into
 * out_text_ and err_text_ and closes a pipe at its end. pid_ and the two descriptors are the
 * shared state: -1 means gone. The destructor kills and reaps a child still running.
 */
#include "support/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// The process's own environment, the base that ChangedEnvironment edits.
extern char** environ;

namespace testsupport {

// The steady clock is used so deadlines are not moved by changes to the wall clock.
double MonotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "NAME=value" sets a variable and a bare "NAME" removes it. Inherited entries whose name appears
// in `changes` are dropped, then every change holding '=' is appended. With {"HOME=/tmp", "LANG"},
// HOME is replaced and LANG disappears.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& change : changes) {
            replaced = replaced || nameOf(change) == nameOf(text);
        }
        if (!replaced) result.push_back(text);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) result.push_back(change);
    }
    return result;
}

// Killing with SIGKILL and then waiting reaps the child, so no zombie is left behind.
ChildProgram::~ChildProgram()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    CloseReader(out_);
    CloseReader(err_);
}

bool ChildProgram::Launch(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& workingDirectory)
{
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these descriptors out of the child; the copies dup2 makes onto fds 1 and 2
    // do not carry the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    // argv[0] is the program path. argv points into `words`, which must outlive posix_spawn.
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentWords = ChangedEnvironment(environment);
    std::vector<char*> environmentPointers;
    for (std::string& word : environmentWords) {
        environmentPointers.push_back(word.data());
    }
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With stdin on /dev/null, a child that reads input gets end-of-file at once instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // The program gets the default signal handling, whatever the test runner set up, with only the
    // signals asked for blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    // Only the signals in blockedAtStart are blocked in the child. SIGINT, SIGTERM and SIGPIPE are
    // reset to their default actions.
    for (const int signal : blockedAtStart) sigaddset(&blocked, signal);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn takes `program` as a path and does not search PATH.
    const int result = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environmentPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so the read ends see end-of-file once the child and its
    // descendants have closed theirs. This happens even when the spawn fails.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (result != 0) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Counts non-overlapping occurrences of `needle` in stdout gathered so far, stopping at `times`;
// "readyready" counts 2 for "ready". The wait reads in 100 ms steps. It fails at the deadline, or
// once both pipes have closed without enough matches.
bool ChildProgram::WaitForOutput(const std::string& needle, double seconds, int times)
{
    const auto found = [&] {
        int count = 0;
        for (size_t at = out_text_.find(needle); at != std::string::npos && count < times;
             at = out_text_.find(needle, at + needle.size())) {
            ++count;
        }
        return count >= times;
    };
    const double deadline = MonotonicSeconds() + seconds;
    while (!found()) {
        if ((out_ < 0 && err_ < 0) || MonotonicSeconds() > deadline) {
            return false;
        }
        Pump(100);
    }
    return true;
}

// Returns the exit status, or -1 for a death by signal, a waitpid error or a timeout; a timed-out
// child is killed and reaped. After the exit, output is drained for up to 10 s more.
int ChildProgram::WaitForExit(double seconds)
{
    const double deadline = MonotonicSeconds() + seconds;
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // Its output is complete once both pipes report their end.
            const double drainDeadline = MonotonicSeconds() + 10.0;
            while ((out_ >= 0 || err_ >= 0) && MonotonicSeconds() < drainDeadline) {
                Pump(100);
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 || MonotonicSeconds() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        // Reading while waiting keeps a chatty child from blocking on a full pipe before it can
        // exit.
        Pump(20);
    }
    return -1;
}

void ChildProgram::CloseReader(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// One poll over the pipes still open, then at most one read of 4096 bytes from each ready pipe.
// End-of-file, or an error other than EINTR or EAGAIN, closes that pipe.
void ChildProgram::Pump(int milliseconds)
{
    pollfd fds[2];
    int* owners[2];
    nfds_t count = 0;
    for (int* fd : {&out_, &err_}) {
        if (*fd >= 0) {
            fds[count] = pollfd{*fd, POLLIN, 0};
            owners[count] = fd;
            ++count;
        }
    }
    // With no pipe left open, this call only sleeps for `milliseconds`. A timeout or a poll error
    // returns without reading.
    if (poll(count ? fds : nullptr, count, milliseconds) <= 0) {
        return;
    }
    for (nfds_t i = 0; i < count; ++i) {
        // A hung-up pipe reports POLLHUP. Its read then returns 0, and the pipe is closed.
        if (fds[i].revents == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t length = read(*owners[i], buffer, sizeof buffer);
        if (length > 0) {
            (owners[i] == &out_ ? out_text_ : err_text_).append(buffer, static_cast<size_t>(length));
        } else if (length == 0 || (errno != EINTR && errno != EAGAIN)) {
            CloseReader(*owners[i]);
        }
    }
}

// False when no child is running or kill fails.
bool ChildProgram::Signal(int signalNumber)
{
    return pid_ > 0 && kill(pid_, signalNumber) == 0;
}

}  // namespace testsupport
