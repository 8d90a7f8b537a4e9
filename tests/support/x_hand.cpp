/*
 * Drives the X display as a player's hand would. Open makes one connection and checks that it has
 * the XTest extension; MoveTo, Press, Release and Type then send fake pointer motion, left-button
 * and key events on it. The other calls use the connection without checking it, so Open must have
 * succeeded first. Xlib queues the events until Sync or Close flushes them. holding records
 * whether the button is down, so that Close can let it go before it disconnects.
 */
#include "support/x_hand.h"

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include "support/game_window.h"

namespace testsupport {

struct XHand::Connection {
    Display* display = nullptr;
};

bool XHand::Open()
{
    // Closing first means a second Open lets go of the button and drops the earlier connection, so
    // that connection is not left open.
    Close();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    // Every fake event needs XTest, so a display without it is closed at once and nothing stays
    // open after a false return.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return false;
    }
    connection = new Connection{display};
    return true;
}

void XHand::Close()
{
    if (connection == nullptr) return;
    // Sends the release first, so a press is never left without its matching release.
    if (holding) Release();
    // Flushes the queued events and waits for the server to take them before the connection goes
    // away.
    XSync(connection->display, False);
    XCloseDisplay(connection->display);
    delete connection;
    connection = nullptr;
}

void XHand::MoveTo(unsigned long window, int x, int y)
{
    Display* display = connection->display;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest motion is given in root-window coordinates, so the point is translated from the
    // window's own.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
}

void XHand::Press()
{
    XTestFakeButtonEvent(connection->display, 1, True, CurrentTime);
    holding = true;
}

void XHand::Release()
{
    XTestFakeButtonEvent(connection->display, 1, False, CurrentTime);
    holding = false;
}

void XHand::Type(const char* letters)
{
    Display* display = connection->display;
    // Stops at the first character outside a to z, the terminating NUL included, so "ab1c" types
    // only "ab".
    for (const char* letter = letters; *letter >= 'a' && *letter <= 'z'; ++letter) {
        // The keysyms for the lower-case letters run on from XK_a, so the letter's offset from 'a'
        // picks its keysym.
        const KeyCode code = XKeysymToKeycode(display, XK_a + KeySym(*letter - 'a'));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
}

void XHand::Sync()
{
    XSync(connection->display, False);
}

unsigned long GameWindowId()
{
    // Parses the first window id the search prints as a decimal number; output that does not start
    // with digits gives 0.
    return std::strtoul(Xdotool("search --limit 1 --name '^Zell War'").c_str(), nullptr, 10);
}

}  // namespace testsupport
