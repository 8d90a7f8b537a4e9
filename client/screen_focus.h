#pragma once
// A text field's focus belongs to the screen that drew the field: when another screen is shown
// (the title, a room, the match...), no field of the one left keeps the typing, so none blocks
// the keys of the next.
#include "client/joining.h"
#include "net/lobby_messages.h"

struct ClientApp;

// What the player is looking at: the front end's screen, the place in a server, or the match.
struct ShownScreen {
    Screen screen = Screen::Title;
    net::LobbyPlace place = net::LobbyPlace::NoRoom;
    bool playing = false;

    bool operator==(const ShownScreen&) const = default;
};

ShownScreen CurrentShownScreen(const ClientApp& app);

// Drops the fields' focus (and a field's note) when the screen shown differs from the one of the
// last call.
void ForgetFocusOfLeftScreen(ClientApp& app);
