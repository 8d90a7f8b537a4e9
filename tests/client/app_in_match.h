#pragma once
// A player in a team match with metal on, as the frame loop holds him after his first steps.
#include <memory>

#include "client/client_app.h"

namespace clienttest {

inline void PutInAMatch(ClientApp& app)
{
    app.join.screen = Screen::Joined;
    app.session.hasLobbyView = true;
    app.session.lobby.place = net::LobbyPlace::Match;
    app.session.lobby.settings.metalOn = 1;
    app.loop.playing = true;
    app.loop.wasPlaying = true;
    app.loop.display.health = 100;
    app.loop.display.maxHealth = 100;
    app.loop.display.lives = 3;
}

inline std::unique_ptr<ClientApp> AppInAMatch()
{
    auto app = std::make_unique<ClientApp>();
    PutInAMatch(*app);
    return app;
}

}  // namespace clienttest
