#pragma once
// What the program tests need in order to drive or watch the game: frames saved at chosen moments,
// the own levels and the room's screen printed, the own player aimed at enemies (and the first hit
// he takes printed), server names answered from a file. Only
// the test build of the client (the executable "zellwar_with_test_hooks") links test_hooks.cpp,
// which reads the ZW_* variables and keeps all the hooks' state in its own object; the game players
// run links no_test_hooks.cpp instead, where each of these does nothing, so no variable can make it
// aim or act for the player. These functions are the only way between the game and the hooks: the
// game tells them what happens and asks them nothing but the few answers below.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "client/client_app.h"
#include "game/input_command.h"
#include "game/tuning.h"
#include "net/world_messages.h"

// First in `main`: notes the signals this process started with, blocked and ignored, before any
// library can change them. Each start adds a line, a start by exec as well.
void NoteProgramStartForTest();

// Reads the environment once at start-up, before the first screen is chosen.
void InstallTestHooks(ClientApp& app);

// First in each frame, before the window's events are read: while the test holds the frames, waits,
// so that every event the test makes meanwhile is read by one event poll, in one frame.
void HoldFrameForTest(ClientApp& app);

// Turns `command` to an enemy when the aiming hook is on. True when the command was turned.
bool AimCommandForTest(ClientApp& app, InputCommand& command, const tune::Tuning& tuning);

// Once per fixed-step pass while playing: prints the own levels when they change, and the upgrades
// panel's state first and whenever it changes.
void ReportOwnUpgradesForTest(ClientApp& app);

// Once per frame after drawing, before the swap: saves the frames the hooks ask for.
void CaptureFramesForTest(ClientApp& app, double now);

// The frame's hit events, as the world is drawn.
void NoteHitsForTest(ClientApp& app, const std::vector<net::HitEventMessage>& hits);

// A team-mate's name tag drawn this frame at `anchor`, `distance` metres from the camera.
void NoteNameTagForTest(ClientApp& app, const glm::vec3& anchor, const std::string& name, float distance);

// A vault item came to rest at `now`.
void NoteVaultItemLandedForTest(double now);

// Whether this frame counts towards the frame that --capture saves (in the game players run, every
// frame does).
bool CaptureCountsFrameForTest(const ClientApp& app);

// The lives --autohost sets its room to before the start; 0 keeps the room's own.
int AutoHostLivesForTest();
