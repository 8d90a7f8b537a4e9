#pragma once
// The screen shown while a server's name is looked up, before there is an address to connect to:
// which server, that it is being looked up, and BACK to give up.

namespace ui {
struct Context;
}

namespace menu {

// serverText: the server as the player wrote it. True when BACK was clicked.
bool DrawServerLookup(ui::Context& ctx, const char* serverText);

}  // namespace menu
