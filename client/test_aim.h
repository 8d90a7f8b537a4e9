#pragma once
// A hook of the game for its tests ("ZW_AIM_AT_ENEMIES"): the own player turns to the nearest enemy
// in sight and stands still, or with none in sight walks toward the nearest one; the trigger is
// held all the time and an empty magazine reloaded. Another ("ZW_CAPTURE_NAME_TAG") first turns
// the player to the nearest team-mate and walks near it, so that its name tag comes into view. The
// command is changed before the step is predicted, so the client and the server see the same aim.
// Without the variables nothing of this runs.
#include "client/game_session.h"
#include "game/input_command.h"
#include "game/tuning.h"
#include "net/nav_graph.h"

class CollisionWorld;

// Holds `command`'s trigger and turns it to the nearest enemy the view point can see, standing
// still, or else walking level toward the nearest enemy, along the walkable way `nav` finds to it
// where one is given (else straight on); with no enemy at all only the trigger is held and the view
// stays. True when the command was turned.
bool AimAtNearestEnemy(InputCommand& command, const GameSession& session, const tune::Tuning& tuning,
                       const CollisionWorld& world, net::NavGraph* nav = nullptr);

// Turns `command` to the nearest team-mate shown, seen or behind a wall, with no button held, and
// walks level toward it while it stands farther than `nearEnough` metres from the player; with no
// team-mate shown (or no side) the command is only stopped and the view stays. True when the
// command was turned.
bool LookAtNearestTeamMate(InputCommand& command, const GameSession& session, const tune::Tuning& tuning,
                           const CollisionWorld& world, float nearEnough);
