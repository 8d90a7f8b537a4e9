#pragma once
// The windowed client's frame loop: one pass per displayed frame until the window is asked to
// close. Each pass reads the clock and the input, talks to the match server, advances the own
// player in fixed steps, moves the camera, draws the world and presents the frame.
#include "client/client_app.h"
#include "client/options.h"
#include "game/input_command.h"

void RunFrameLoop(ClientApp& app, const Options& options);

// When the player enters or leaves a match: the upgrades panel closes, the chat closes and its line
// is dropped, the button keys not yet spent are forgotten, the metal gains shown over the player are
// cleared, the cursor is captured for the match and let go after it, and a match entered starts
// from the server's own state, with the view at the hip.
void OnPlayingChanged(ClientApp& app, const tune::Tuning& tuning);

// The command of one fixed step: the sampled input (the demo's script with `demo`), the selected
// weapon and the loadout's power. While the chat is open the player stands still and of the
// buttons only those struck for the match before the Enter that opened it count, in the first
// step after they were struck.
InputCommand BuildStepCommand(ClientApp& app, bool demo, uint32_t tick, float step);

// One pass; the loop calls it until the window should close.
void RunFramePass(ClientApp& app, const Options& options);

// The own character's opacity from the camera's distance to its pivot: 0 nearer than the near
// end, 1 beyond the far end, linear between.
float OwnCharacterOpacity(float cameraDistance, const tune::CameraTuning& camera);
