#pragma once
// The classic title menu, drawn when the painted one is off or could not load.
#include <cstdint>

namespace ui {
struct Context;
}

namespace menu {

enum TitleAction : int32_t {
    kTitleNothing = 0,
    kTitleJoinServer = 1,
    kTitleMultiplayer = 2,
    kTitleLoadout = 3,
    kTitleShop = 4,
    kTitleSignOut = 5,
    kTitleQuit = 6,
};

// The notice of a kick, `width` wide with its foot at `bottom`: "YOU HAVE BEEN KICKED" and the
// reason (null or empty: none) in lines that fit the box, which grows upward by the lines beyond
// the first. The classic title draws it over its panel, the painted one near the window's foot.
void DrawKickNotice(ui::Context& ctx, float x, float bottom, float width, const char* reason);
float KickNoticeHeight(float width, const char* reason);

// joinTarget: the configured server's address (JOIN SERVER only when not null and not empty);
// accountName: the signed-in account (null or empty when signed out); time: the clock in seconds,
// which pulses the title; kickReason: null unless the player was kicked (it may be empty);
// demoShop: the demonstration vault is on, so SHOP opens it without an account. Returns a
// TitleAction.
int32_t DrawTitleScreen(ui::Context& ctx, const char* joinTarget, const char* accountName, double time,
                        const char* kickReason, bool demoShop = false);

}  // namespace menu
