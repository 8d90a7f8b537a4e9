#pragma once
// The windowed client's frame loop: one pass per displayed frame until the window is asked to
// close. Each pass reads the clock and the input, talks to the match server, advances the own
// player in fixed steps, moves the camera, draws the world and presents the frame.
#include "client/client_app.h"
#include "client/options.h"

void RunFrameLoop(ClientApp& app, const Options& options);

// When the player enters or leaves a match: the upgrades panel closes, the metal gains shown over
// the player are cleared, the cursor is captured for
// the match and let go after it, and a match entered starts from the server's own state.
void OnPlayingChanged(ClientApp& app, const tune::Tuning& tuning);

// One pass; the loop calls it until the window should close.
void RunFramePass(ClientApp& app, const Options& options);

// The own character's opacity from the camera's distance to its pivot: 0 nearer than the near
// end, 1 beyond the far end, linear between.
float OwnCharacterOpacity(float cameraDistance, const tune::CameraTuning& camera);
