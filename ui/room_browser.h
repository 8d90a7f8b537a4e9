#pragma once
// The server's rooms while the client is connected and in no room: join buttons, a button that
// creates a room, and the password used for locked rooms.

#include <cstdint>

struct GameSession;

namespace ui {
struct Context;
}

namespace menu {

// The first room row shown: the list scrolls when it holds more rooms than its eight rows. Kept
// between frames (and between visits, cut back whenever the list is shorter).
int32_t& RoomBrowserFirstRow();

// The room the player picked: the one whose JOIN was pressed last (0 for none). Enter in the
// password field joins it, or, with none picked, the list's only locked room.
uint16_t& RoomBrowserPickedRoom();
// The locked room whose JOIN waits for a password typed in the field (its id; -1 for none). Kept
// between frames.
int32_t& RoomBrowserLockedRoomAsked();

// Acts on the session only through its lobby requests. hostingHere: this client also runs the
// server (only the subtitle says so). True when MAIN MENU was clicked.
bool DrawRoomBrowser(ui::Context& ctx, GameSession& session, bool hostingHere);

}  // namespace menu
