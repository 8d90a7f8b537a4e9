#pragma once
// The server's rooms while the client is connected and in no room: join buttons, a button that
// creates a room, and the password used for locked rooms.

#include <cstdint>

struct GameSession;

namespace ui {
struct Context;
}

namespace menu {

// What the room list keeps from one frame to the next. The choices below the first row hold for
// one visit of the list (GameSession::roomListVisits): joining a room, leaving the list or the
// server forgets them.
struct RoomBrowserState {
    int32_t firstRow = 0;
    uint32_t visit = 0;
    // The room whose JOIN was pressed last (0 for none); gone: it has left the list since, and a
    // room that comes with its number later is another.
    uint16_t pickedRoom = 0;
    // The picked room was locked when picked, or has been since: a password typed is for it, and
    // Enter goes on joining it once its host has opened it.
    bool pickedRoomLocked = false;
    bool pickedRoomGone = false;
    int32_t lockedRoomAsked = -1;
    // What to do, said over the field after an Enter in it that joined nothing (null for nothing).
    const char* enterNote = nullptr;
};

RoomBrowserState& RoomBrowserScreenState();

// The first room row shown: the list scrolls when it holds more rooms than its eight rows. Kept
// between frames (and between visits, cut back whenever the list is shorter).
int32_t& RoomBrowserFirstRow();

// The room the player picked in this visit: the one whose JOIN was pressed last (0 for none). Enter
// in the password field joins it while it is listed and locked, or opened since it was seen locked;
// with no locked room picked, the list's only locked room; with the picked room gone, none.
uint16_t& RoomBrowserPickedRoom();
// The locked room whose JOIN waits for a password typed in the field (its id; -1 for none).
int32_t& RoomBrowserLockedRoomAsked();

// Acts on the session only through its lobby requests. hostingHere: this client also runs the
// server (only the subtitle says so). True when MAIN MENU was clicked.
bool DrawRoomBrowser(ui::Context& ctx, GameSession& session, bool hostingHere);

}  // namespace menu
