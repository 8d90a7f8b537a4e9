#pragma once
// What the title says to a player who lands on it because the server went away, closed or could
// not be reached: a short line near the foot of the screen, shown until the player's next action
// there. Failing that, what the account client has to say about the saved sign-in: one it could not
// keep, or one it could not check because the account server did not answer.

namespace ui {
struct Context;
}
struct GameSession;
namespace net {
struct AccountClient;
}

// The text for a player whose server stopped answering.
constexpr const char* kLostConnectionNotice = "lost connection to the server";

// The notice the title shows for this session, or null when there is none.
const char* TitleNotice(const GameSession& session);
// The same, or else the account's: a saved sign-in waiting for the account server (also while it
// is being tried again), one the service refused when it was tried again, or a sign-in whose
// session was not saved.
const char* TitleNotice(const GameSession& session, const net::AccountClient& account);

// An action on the title puts away what the title was telling: a lost or closed server, one that
// could not be reached, and a kick.
void DismissTitleNotices(GameSession& session);

// Draws the notice centred near the foot of the window, in lines that fit it; nothing for null.
// Returns the top of its box, or the foot the box would stand on when there is none.
float DrawTitleNotice(ui::Context& ctx, const char* notice);

// The painted title's notices: the title's notice and, for a kicked player, the kick's box with
// the reason above it (the classic title draws that box over its own panel).
void DrawPaintedTitleNotices(ui::Context& ctx, const GameSession& session, const net::AccountClient& account);
