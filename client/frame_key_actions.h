#pragma once
// What the keys do in a frame, after the input has been sampled, taken one stroke at a time in the
// order they came: Escape by what is open, the chat and its line (typed, completed, sent), the
// upgrades panel, the button keys struck for the match, recapturing the cursor, weapon selection,
// and the switches F5 to F8 and Z. The front end's text fields read the same strokes.
#include "client/client_app.h"

void TakeFrameKeyActions(ClientApp& app);

// Whether the key (a GLFW code) types a character: a letter, digit, space or sign.
bool TypesCharacter(int keyCode);

// The switches flip the one global tuning record; servers run on copies of their own, so a flip
// never races a server thread. Each prints its line.
void ToggleLightingMode(tune::Tuning& tuning);
void ToggleTracerMode(tune::Tuning& tuning);

// The weapon row a selection key gives: 1 NONE, 2 the primary, 3 the secondary, swap the other
// slot (or the current one again when NONE is held).
enum class WeaponKey { None, Primary, Secondary, Swap };
void SelectWeapon(FrameLoopState& loop, const ClientLoadout& loadout, WeaponKey key);
