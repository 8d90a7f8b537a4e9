/*
 * Builds a record of the shown screen, the lobby place (only while joined with a lobby view) and
 * the playing flag; when it differs from the stored one, field focus and refusal are cleared.
 */
#include "client/screen_focus.h"

#include "client/client_app.h"

ShownScreen CurrentShownScreen(const ClientApp& app)
{
    ShownScreen shown;
    shown.screen = app.join.screen;
    shown.playing = app.loop.playing;
    if (app.join.screen == Screen::Joined && app.session.hasLobbyView) shown.place = app.session.lobby.place;
    return shown;
}

void ForgetFocusOfLeftScreen(ClientApp& app)
{
    const ShownScreen now = CurrentShownScreen(app);
    if (now == app.loop.shownScreen) return;
    app.loop.shownScreen = now;
    app.ui.focusedId = 0;
    app.ui.refusedFieldId = 0;
}
