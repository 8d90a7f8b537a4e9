#pragma once
// What the program tests need in order to drive or watch the game: frames saved at chosen moments,
// the own levels printed, the own player aimed at enemies. Only the test build of the client
// (the executable "zellwar_with_test_hooks") links test_hooks.cpp, which reads the ZW_* variables;
// the game players run links no_test_hooks.cpp instead, where each of these does nothing, so no
// variable can make it aim or act for the player.
#include "client/client_app.h"
#include "game/input_command.h"
#include "game/tuning.h"

// Reads the environment once at start-up and fills the hook fields of the frame loop.
void InstallTestHooks(ClientApp& app);

// Turns `command` to an enemy when the aiming hook is on. True when the command was turned.
bool AimCommandForTest(ClientApp& app, InputCommand& command, const tune::Tuning& tuning);

// Once per fixed-step pass while playing: prints the own levels when they change.
void ReportOwnUpgradesForTest(ClientApp& app);

// Once per frame after drawing, before the swap: saves the frames the hooks ask for.
void CaptureFramesForTest(ClientApp& app, double now);
