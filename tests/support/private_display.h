#pragma once
// A virtual X display of the test's own (an Xvfb server it starts), for a test that moves the
// pointer and presses through XTest: on the display the suite shares, every other test's window
// opens over the same spot, and the pointer and the keyboard's focus are everybody's. While it is
// open, DISPLAY names it, so that GLFW, once initialised after the opening, and XHand use it.
#include <string>

#include <sys/types.h>

namespace testsupport {

struct PrivateDisplay {
    pid_t server = -1;
    std::string name;  // ":N"
    std::string previous;
    bool hadPrevious = false;

    // False, with its line on standard error, when Xvfb cannot be started or names no display.
    bool Open();
    // Gives DISPLAY back and stops the server.
    void Close();
    ~PrivateDisplay() { Close(); }
};

}  // namespace testsupport
