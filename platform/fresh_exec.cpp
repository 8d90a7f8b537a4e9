#include "platform/fresh_exec.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

int ExecFresh(const char* program, char** argv)
{
    // Unblocked first, while the dispositions still stand: a blocked signal that is pending then
    // goes where this process meant it to, and never ends it as the default would.
    sigset_t none;
    sigset_t mask;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, &mask);
    bool wasIgnored[NSIG] = {};
    struct sigaction before[NSIG] = {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        // Some numbers are the C library's own and cannot be read or changed; they are left alone.
        if (sigaction(signal, nullptr, &before[signal]) == 0 && before[signal].sa_handler == SIG_IGN) {
            wasIgnored[signal] = sigaction(signal, &byDefault, nullptr) == 0;
        }
    }
    execv(program, argv);
    const int failure = errno;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (wasIgnored[signal]) sigaction(signal, &before[signal], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return failure;
}
