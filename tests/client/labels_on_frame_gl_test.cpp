// Every label as a player sees it: each screen drawn over a bright and a dark part of each map by
// the game's own world drawing, read back from the frame, and each label's drawn pixels measured
// against the pixels around them in its box, on a plate or over the world. Saved as
// "labels_on_<backdrop>_<screen>.png" in ZW_SCREENSHOT_DIR when it is set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "client/client_app.h"
#include "client/map_loading.h"
#include "client/options.h"
#include "client/world_drawing.h"
#include "game/tuning.h"
#include "net/protocol.h"
#include "gl_window_fixture.h"
#include "world_frame.h"
#include "render/ui_box_record.h"
#include "ui/connection_status.h"
#include "ui/hud_bounty.h"
#include "ui/hud_lives.h"
#include "ui/hud_power_slot.h"
#include "ui/install_wait_screen.h"
#include "ui/loadout_scene.h"
#include "ui/lobby_fixtures.h"
#include "ui/match_screens_scenes.h"
#include "ui/multiplayer_screen.h"
#include "ui/room_browser.h"
#include "ui/room_lobby.h"
#include "ui/scoreboard.h"
#include "ui/server_lookup_screen.h"
#include "ui/sign_in_screen.h"
#include "ui/stardust_store_screen.h"
#include "ui/title_screen.h"
#include "ui/update_screen.h"
#include "ui/updater_failures.h"
#include "ui/upgrades_panel.h"
#include "ui/vault_screen.h"
#include "ui/vault_settings.h"

namespace labelsonframetest {

using uitest::UpdaterIn;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A part of a map the camera looks at while the screens are drawn over it.
using Backdrop = clienttest::WorldView;

// Each filling most of the view: SUBLEVEL's pale tiled floor and its dark ceiling; MESA's sand in
// the red camp and its sky.
const Backdrop kBackdrops[] = {
    {"bright", 0, {0.0f, 1.6f, 0.0f}, {0.0f, 0.0f, -0.4f}},
    {"dark", 0, {0.0f, 1.6f, 0.0f}, {0.0f, 10.0f, -0.4f}},
    {"sand", 1, {-55.0f, 1.6f, 0.0f}, {-55.0f, 0.0f, -0.4f}},
    {"sky", 1, {-55.0f, 1.6f, 0.0f}, {45.0f, 30.0f, 0.0f}},
};

struct ScreenScene {
    const char* name;
    std::function<void(ui::Context&)> draw;
    // Texts (or the beginnings of texts) that must be in sight and measured: the lines a scene is
    // there to show.
    std::vector<std::string> inSight = {};
};

// Bytes of the frame, top row first, 3 a pixel.
struct Frame {
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * kWidth + size_t(x)) * 3]; }
};

using clienttest::PixelLuminance;

bool Inside(const render::UiBox& box, float x, float y)
{
    return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

bool Overlaps(const render::UiBox& a, const render::UiBox& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// One line per label that reads below 4.5:1 as drawn, on a plate or over the world: in its box, the
// pixels of the text's own colour (within 2 a channel) against every other pixel of the box that no
// text pixel touches, the worst twentieth of them (a stray pixel of a neighbour does not count).
// Labels on a picture, see-through ones (a shadow, a line fading out), and those a later rectangle
// or a picture covers are not counted.
std::vector<std::string> LabelsBelowContrastOnFrame(const Frame& frame, const render::UiBoxRecord& boxes,
                                                    std::vector<std::string>& measured)
{
    measured.clear();
    std::vector<std::string> faults;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const render::UiBox& text = boxes[i];
        if (text.kind != render::UiBoxKind::Text || text.colour >> 24 != 0xffu) continue;
        const float mx = text.x + text.w / 2.0f, my = text.y + text.h / 2.0f;
        bool hidden = false;
        for (size_t j = 0; j < boxes.size() && !hidden; ++j) {
            const render::UiBox& box = boxes[j];
            if (box.kind == render::UiBoxKind::Cell && Inside(box, mx, my)) hidden = true;
            if (j > i && box.kind != render::UiBoxKind::Text && Inside(box, mx, my)) hidden = true;
        }
        if (hidden) continue;
        const int x0 = std::max(0, int(std::lround(text.x))), y0 = std::max(0, int(std::lround(text.y)));
        const int x1 = std::min(kWidth, x0 + int(std::ceil(text.w))), y1 = std::min(kHeight, y0 + int(std::ceil(text.h)));
        const auto ownColour = [&](int x, int y) {
            const uint8_t* p = frame.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(p[c]) - int(text.colour >> (8 * c) & 0xffu)) > 2) return false;
            }
            return true;
        };
        // What is drawn over the label's box: a later rectangle, or a picture (drawn over the batch).
        std::vector<const render::UiBox*> over;
        for (size_t j = 0; j < boxes.size(); ++j) {
            const render::UiBox& box = boxes[j];
            if (box.kind != render::UiBoxKind::Text && (j > i || box.kind == render::UiBoxKind::Cell) &&
                Overlaps(box, text))
                over.push_back(&box);
        }
        std::vector<float> textLight, around;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (ownColour(x, y)) {
                    textLight.push_back(PixelLuminance(frame.At(x, y)));
                    continue;
                }
                bool touched = false;
                for (int dy = -1; dy <= 1 && !touched; ++dy) {
                    for (int dx = -1; dx <= 1 && !touched; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        touched = nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && ownColour(nx, ny);
                    }
                }
                bool covered = false;
                for (const render::UiBox* box : over) covered = covered || Inside(*box, float(x) + 0.5f, float(y) + 0.5f);
                if (!touched && !covered) around.push_back(PixelLuminance(frame.At(x, y)));
            }
        }
        char line[160];
        if (textLight.empty() || around.empty()) {
            std::snprintf(line, sizeof line, " not found in the frame (%zu text pixels, %zu around)", textLight.size(),
                          around.size());
            faults.push_back("\"" + text.text + "\"" + line);
            continue;
        }
        measured.push_back(text.text);
        std::sort(textLight.begin(), textLight.end());
        const float light = textLight[textLight.size() / 2];
        // The ratio with each pixel around, worst first.
        std::vector<float> ratios;
        for (const float l : around) ratios.push_back((std::max(l, light) + 0.05f) / (std::min(l, light) + 0.05f));
        std::sort(ratios.begin(), ratios.end());
        const float ratio = ratios[ratios.size() / 20];
        if (ratio < 4.5f) {
            std::snprintf(line, sizeof line, " (%.0f,%.0f) reads %.2f:1 as drawn", text.x, text.y, ratio);
            faults.push_back("\"" + text.text + "\"" + line);
        }
    }
    return faults;
}

// The scoreboard while the match runs, the player's own row on `side`.
void TeamScoreboard(ui::Context& ctx, uint8_t side)
{
    std::vector<hud::ScoreRow> own, other;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back(matchscenes::MemberName(i));
    for (int i = 0; i < 10; ++i) {
        hud::ScoreRow row;
        row.name = names[size_t(i)].c_str();
        row.kills = 20 - i;
        row.deaths = 3 + i;
        row.isLocal = i == 4 ? 1 : 0;
        (i % 2 == 0 ? own : other).push_back(row);
    }
    ctx.batch.Flush();
    hud::DrawScoreboard(ctx, hud::kScoreboardLayout, side, own, other, 0.0f);
}

struct LabelsOnFrame : clienttest::GlWindowTest {
    LabelsOnFrame()
    {
        windowWidth = kWidth;
        windowHeight = kHeight;
    }
};

TEST_F(LabelsOnFrame, EveryLabelReadsAsDrawnOverBrightAndDarkPartsOfEachMap)
{
    const char* keep = std::getenv("ZW_SCREENSHOT_DIR");
    tune::Tuning& tuning = tune::g_tuning;
    auto app = std::make_unique<ClientApp>();
    ASSERT_TRUE(clienttest::PrepareWorldDrawing(*app, kWidth, kHeight));

    net::AccountClient account;
    account.enabled = true;
    account.message = "The account server did not answer. Try again in a moment.";
    menu::AccountForm form;
    net::AccountClient signedIn;
    signedIn.enabled = true;
    signedIn.state = net::AccountClient::SignedIn;
    signedIn.account.screenName = "SOMEBODY";
    signedIn.account.email = "somebody@mail.example.com";
    GameSession browserSession;
    lobbytest::PutInLobby(browserSession, lobbytest::ThirtyTwoRooms());
    browserSession.lobby.notice = "that room is full";
    GameSession roomSession;
    std::vector<net::LobbyMember> members;
    for (int i = 0; i < 8; ++i) members.push_back(lobbytest::Member(uint8_t(i), uint8_t(i % 2), i >= 4, ""));
    lobbytest::PutInRoom(roomSession, 1, members, net::RoomSettings{});
    roomSession.lobby.notice = "the host changed the map";
    menu::StoreView store;
    store.storeEnabled = true;
    store.stardust = 1250;
    for (int i = 0; i < 3; ++i) store.bundles.push_back({"pack_" + std::to_string(i), 99 + 100 * i, 100 * (i + 1), 0});
    // The vault's header and footer bands stand over its scene, drawn here as the map.
    vault::VaultSettings vaultSettings;
    menu::VaultScreenView vault;
    vault.demo = true;
    vault.shopReady = true;
    vault.coins = 1000;
    vault.vaultCount = 3;
    vault.picked = {{"TOP HAT", 3}};
    vault.offers = {{"random_head", "MYSTERY HAT", 250, "HEAD"}};
    PlayerState upgrading;
    const SheetIcon none{};
    // Connected to a server of a newer build, in its lobby and in a room.
    GameSession newerLobby;
    lobbytest::PutInLobby(newerLobby, lobbytest::ThirtyTwoRooms());
    newerLobby.serverBuild = net::kBuildNumber + 1;
    GameSession newerRoom;
    lobbytest::PutInRoom(newerRoom, 1, members, net::RoomSettings{});
    newerRoom.serverBuild = net::kBuildNumber + 1;
    // Between the room and the match the screen holds only the dimming and the notice.
    GameSession newerMatch;
    lobbytest::PutInLobby(newerMatch, {});
    newerMatch.lobby.place = net::LobbyPlace::Match;
    newerMatch.serverBuild = net::kBuildNumber + 1;
    // The multiplayer screen of a session, with or without an update service to restart into.
    const auto newerBuild = [](GameSession& session, bool updateService) {
        return [&session, updateService](ui::Context& c) {
            menu::DrawMultiplayerScreen(c, session, "203.0.113.77:27015", false, updateService, UpdaterIn(0, ""), {},
                                        {});
        };
    };
    // The vault's status line at its longest.
    menu::VaultScreenView vaultMoved = vault;
    vaultMoved.status = {"MOVED 12 ITEMS TO YOUR INVENTORY - FULL, 3 LEFT", -1, false};
    vaultMoved.picked = {{"TOP HAT", 3}, {"GOLD TRIM", 1}};
    const ScreenScene screens[] = {
        {"scoreboard_red", [](ui::Context& c) { TeamScoreboard(c, 0); }},
        {"scoreboard_blue", [](ui::Context& c) { TeamScoreboard(c, 1); }},
        {"scoreboard_match_end",
         [&](ui::Context& c) { matchscenes::ScoreboardWithMatchEnd(c, none, [](ui::Context& x) { x.batch.Flush(); }); }},
        {"hud",
         [&](ui::Context& c) {
             hud::DrawAmmo(c, "HEAVY RIFLE", 7, 30, true, 0.5f, &none);
             hud::DrawChargeMeter(c, 0.5f, 0.0f);
             hud::DrawTimers(c, 1, 180, 100, 3, 5, 1.5f, &none, 4.0f, 0.0f);
             hud::DrawPowerSlot(c, &none, "SHIELD WALL", 0.3f, true);
             hud::DrawBounty(c, 12345, 250, &none, 1.0f);
         }},
        {"hud_chat_open",
         [&](ui::Context& c) {
             std::string typed(hud::kChatInputLimit, 'x');
             matchscenes::HudWithChat(c, none, true, typed);
         }},
        {"hud_down", [](ui::Context& c) { hud::DrawLives(c, 2.4f, 3, false); }},
        {"hud_power_ready", [&](ui::Context& c) { hud::DrawPowerSlot(c, &none, "GRENADE", 0.0f, true); }, {"GRENADE"}},
        {"hud_power_cooling", [&](ui::Context& c) { hud::DrawPowerSlot(c, &none, "GRENADE", 0.6f, true); },
         {"GRENADE"}},
        {"hud_power_unavailable", [&](ui::Context& c) { hud::DrawPowerSlot(c, &none, "GRENADE", 0.0f, false); },
         {"GRENADE"}},
        // The reminder to spend at the faintest of its pulse, with and without a bounty under the panel.
        {"hud_prompt_faint", [&](ui::Context& c) { hud::DrawBounty(c, 450, 0, &none, 0.01f); },
         {"PRESS F TO SPEND IT"}},
        {"hud_prompt_faint_bounty", [&](ui::Context& c) { hud::DrawBounty(c, 450, 250, &none, 0.01f); },
         {"PRESS F TO SPEND IT", "BOUNTY 250"}},
        {"multiplayer_newer_build", newerBuild(newerLobby, false), {"a newer build is out"}},
        {"multiplayer_newer_build_updater", newerBuild(newerLobby, true), {"a newer build is out"}},
        {"multiplayer_newer_build_match", newerBuild(newerMatch, false), {"a newer build is out"}},
        {"multiplayer_newer_build_room", newerBuild(newerRoom, false), {"a newer build is out"}},
        {"loadout", [&](ui::Context& c) { uitest::DrawLoadoutBesideSkins(c, tuning); },
         {"HOLD RIGHT MOUSE AND DRAG TO TURN"}},
        {"vault_status",
         [&](ui::Context& c) {
             std::string chosen;
             menu::DrawVaultScreen(c, vaultSettings, vaultMoved, chosen);
         },
         {"MOVED 12 ITEMS"}},
        {"upgrades",
         [&](ui::Context& c) {
             c.batch.Flush();
             hud::DrawUpgrades(c, upgrading, 400, 250, {}, &none, &none, nullptr);
         }},
        {"connection_port_held",
         [](ui::Context& c) {
             menu::DrawConnectionStatus(c, "127.0.0.1", 6.0f, 0, 0, 0, false, UpdaterIn(0, ""), nullptr, 27015);
         }},
        {"connection_version",
         [](ui::Context& c) {
             menu::DrawConnectionStatus(c, "203.0.113.77:27015", 0.5f, 2, 42, 85, true,
                                        UpdaterIn(7, "The download did not match what the server promised."), 0);
         }},
        {"title", [](ui::Context& c) { menu::DrawTitleScreen(c, "203.0.113.77:27015", "SOMEBODY", 1.0, "away"); }},
        {"update", [](ui::Context& c) { menu::DrawUpdateScreen(c, UpdaterIn(3, ""), true); }},
        {"update_install_failed",
         [](ui::Context& c) {
             net::Updater::Status status = UpdaterIn(7, "The update could not be installed.");
             status.installFailure = "The update could not be installed: Permission was denied on /home/player/games.";
             menu::DrawUpdateScreen(c, status, false);
         }},
        {"sign_in", [&](ui::Context& c) { menu::DrawAccountScreen(c, account, form, false); }},
        {"room_browser", [&](ui::Context& c) { menu::DrawRoomBrowser(c, browserSession, false); }},
        {"room_lobby", [&](ui::Context& c) { menu::DrawRoomLobby(c, roomSession, {}, {}); }},
        {"signed_in", [&](ui::Context& c) { menu::DrawAccountScreen(c, signedIn, form, false); }},
        {"server_lookup", [](ui::Context& c) { menu::DrawServerLookup(c, "zell-war.example.com"); }},
        {"install_wait", [](ui::Context& c) { menu::DrawInstallWaitScreen(c); }},
        {"store", [&](ui::Context& c) { menu::DrawStardustStore(c, store, 1.0); }},
        {"vault",
         [&](ui::Context& c) {
             std::string chosen;
             menu::DrawVaultScreen(c, vaultSettings, vault, chosen);
         }},
    };

    for (const Backdrop& backdrop : kBackdrops) {
        ASSERT_TRUE(clienttest::LoadMapToDraw(*app, backdrop.map)) << backdrop.name;
        // A frame of a match with nobody in view, drawn once and put back under each screen.
        clienttest::KeptWorld world;
        ASSERT_TRUE(world.Draw(*app, backdrop.eye, backdrop.target)) << backdrop.name;
        for (const ScreenScene& screen : screens) {
            SCOPED_TRACE(std::string(backdrop.name) + " " + screen.name);
            world.PutBack();
            render::UiBoxRecord boxes;
            app->ui.BeginFrame(kWidth, kHeight, ui::Input{});
            app->ui.batch.record = &boxes;
            screen.draw(app->ui);
            app->ui.EndFrame();
            app->ui.batch.record = nullptr;
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            const Frame frame{clienttest::ReadFrameRgb(kWidth, kHeight)};
            if (keep != nullptr && keep[0] != '\0') {
                const std::string path =
                    std::string(keep) + "/labels_on_" + backdrop.name + "_" + screen.name + ".png";
                stbi_write_png(path.c_str(), kWidth, kHeight, 3, frame.rgb.data(), kWidth * 3);
            }
            std::vector<std::string> measured;
            const std::vector<std::string> faults = LabelsBelowContrastOnFrame(frame, boxes, measured);
            std::printf("[labels] %s %s: %zu measured\n", backdrop.name, screen.name, measured.size());
            EXPECT_FALSE(measured.empty()) << "no label to measure";
            for (const std::string& wanted : screen.inSight) {
                EXPECT_TRUE(std::any_of(measured.begin(), measured.end(),
                                        [&](const std::string& text) { return text.rfind(wanted, 0) == 0; }))
                    << "\"" << wanted << "\" is not in sight (covered, or not drawn)";
            }
            std::string all;
            for (const std::string& fault : faults) all += "\n  " + fault;
            EXPECT_TRUE(faults.empty()) << faults.size() << " labels below 4.5:1 as drawn:" << all;
        }
    }
    clienttest::ReleaseWorldDrawing(*app);
}

}  // namespace labelsonframetest
