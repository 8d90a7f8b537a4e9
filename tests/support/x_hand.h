#pragma once
// A hand on the test's X display: the pointer moved, its left button and keys pressed and let go
// through the server's XTest extension, on a connection of the test's own, as a player's hand makes
// them.
// Events sent between two syncs reach a window in the order they were made, however slowly its
// program reads them.

namespace testsupport {

struct XHand {
    struct Connection;
    Connection* connection = nullptr;
    bool holding = false;

    // False without a display or without its XTest extension.
    bool Open();
    // Lets go of the button if it still holds it, and closes the connection.
    void Close();
    // To (x, y) of the X window `window`.
    void MoveTo(unsigned long window, int x, int y);
    void Press();
    void Release();
    // Each of `letters` (a to z) pressed and let go as a key.
    void Type(const char* letters);
    // Returns once the server has taken every event sent so far and sent on what they caused.
    void Sync();
};

// The X window of the game ("Zell War ..."), found as xdotool finds it; 0 while there is none.
unsigned long GameWindowId();

}  // namespace testsupport
