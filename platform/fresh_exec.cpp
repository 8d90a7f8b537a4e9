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
    for (int number = 1; number < NSIG; ++number) {
        // Some numbers are the C library's own and cannot be read or changed; they are left alone.
        if (sigaction(number, nullptr, &before[number]) == 0 && before[number].sa_handler == SIG_IGN) {
            wasIgnored[number] = sigaction(number, &byDefault, nullptr) == 0;
        }
    }
    execv(program, argv);
    const int failure = errno;
    for (int number = 1; number < NSIG; ++number) {
        if (wasIgnored[number]) sigaction(number, &before[number], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return failure;
}
