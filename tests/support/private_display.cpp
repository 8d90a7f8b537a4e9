/*
 * Starts a private Xvfb server and points DISPLAY at it. Open creates a close-on-exec pipe and
 * spawns Xvfb with the pipe's writing end on descriptor 3 and its standard streams on /dev/null.
 * It then reads the display number Xvfb writes there, up to a newline. On success it saves the
 * earlier DISPLAY and sets the new one. Close restores or unsets DISPLAY, then terminates and
 * reaps the server. Open calls Close first, so opening again replaces any earlier server.
 */
#include "support/private_display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that Xvfb inherits this process's environment.
extern char** environ;

namespace testsupport {

namespace {

// Xvfb names its display once it listens; slow machines take a while to start it.
constexpr int kStartMilliseconds = 60000;

}  // namespace

bool PrivateDisplay::Open()
{
    Close();
    int ready[2];
    // Close-on-exec keeps both ends out of every other child; the dup2 action gives the server a
    // copy of descriptor 3 without that flag.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "[display] no pipe for Xvfb: errno %d\n", errno);
        return false;
    }
    // Kept clear of the number the server is told to write to, which the spawn moves it to.
    const int writer = fcntl(ready[1], F_DUPFD_CLOEXEC, 10);
    close(ready[1]);
    ready[1] = writer;
    if (writer < 0) {
        close(ready[0]);
        std::fprintf(stderr, "[display] no pipe for Xvfb: errno %d\n", errno);
        return false;
    }
    // Only the pipe's writing end reaches the server, as the descriptor it writes the number to.
    constexpr int kDisplayFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], kDisplayFd);
    const std::string fd = std::to_string(kDisplayFd);
    char* arguments[] = {const_cast<char*>("Xvfb"),     const_cast<char*>("-displayfd"),
                         const_cast<char*>(fd.c_str()), const_cast<char*>("-screen"),
                         const_cast<char*>("0"),        const_cast<char*>("1920x1080x24"),
                         const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                         const_cast<char*>("-noreset"), nullptr};
    const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its writing end so that the read sees end of file if Xvfb exits without
    // naming a display, instead of waiting out the full minute.
    close(ready[1]);
    if (spawned != 0) {
        server = -1;
        close(ready[0]);
        std::fprintf(stderr, "[display] cannot start Xvfb: error %d\n", spawned);
        return false;
    }
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    // Stops at a newline, at a poll timeout or error, or when read reports end of file or an
    // error.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, kStartMilliseconds) > 0) {
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(ready[0]);
    const size_t end = number.find('\n');
    // A newline at position 0 is an empty name, which counts as no display.
    if (end == std::string::npos || end == 0) {
        std::fprintf(stderr, "[display] Xvfb named no display\n");
        Close();
        return false;
    }
    // For example, "1\n" from Xvfb gives ":1".
    name = ":" + number.substr(0, end);
    const char* current = std::getenv("DISPLAY");
    hadPrevious = current != nullptr;
    previous = hadPrevious ? current : "";
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}

void PrivateDisplay::Close()
{
    if (!name.empty()) {
        if (hadPrevious) {
            setenv("DISPLAY", previous.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        name.clear();
    }
    // -1 means no server, so only a real child is signalled; waitpid reaps it so no zombie is
    // left.
    if (server > 0) {
        kill(server, SIGTERM);
        int status = 0;
        waitpid(server, &status, 0);
        server = -1;
    }
}

}  // namespace testsupport
