// Pictures of the front-end screens at the window sizes the game allows, for a person to look at:
// written as PNG files into the folder named by ZW_FRONT_END_PICTURES, and skipped without it.
// The layout itself is checked without pictures (front_end_layout_test.cpp).
#include <glad/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "client/accessory_models.h"
#include "client/character_models.h"
#include "client/gl_window_fixture.h"
#include "client/title_notice.h"
#include "game/asset_paths.h"
#include "game/tuning.h"
#include "loadout_scene.h"
#include "lobby_fixtures.h"
#include "net/protocol.h"
#include "online/account_client.h"
#include "render/menu_art.h"
#include "render/renderer.h"
#include "ui/accessory_icons.h"
#include "ui/connection_status.h"
#include "ui/loadout_screen.h"
#include "ui/room_browser.h"
#include "ui/room_lobby.h"
#include "ui/sign_in_screen.h"
#include "ui/smallest_window.h"
#include "ui/stardust_store_screen.h"
#include "ui/title_screen.h"
#include "ui/update_screen.h"
#include "ui/ui_context.h"
#include "ui/vault_scene.h"
#include "ui/vault_screen.h"
#include "ui/vault_settings.h"
#include "updater_failures.h"

namespace frontendpicturestest {

using uitest::UpdaterIn;

// One picture per entry: its name starts the PNG's file name (name_WIDTHxHEIGHT.png), and draw
// paints the screen into a context whose frame the test has already begun and ends after the call.
struct Scene {
    const char* name;
    std::function<void(ui::Context&)> draw;
    int vaultRoomPicks = -1;  // drawn over the vault's room with that many of its items picked; -1: no room
};

// The vault's room with twelve items lying in it, the first five a top hat, a halo, a jetpack, a
// banner and a utility belt (the catalogue's accessories, sorted by id).
struct VaultRoom {
    tune::Tuning tuning;
    render::Renderer renderer;
    ArmourModels armours;
    AccessoryModels accessories;
    vault::VaultSettings settings;
    vault::VaultScene scene;
    // Set by Open only when every load and the scene's Init succeed; while it is false Draw does
    // nothing and Close skips the scene's Shutdown.
    bool ready = false;

    // Loads the renderer and the armour and accessory models, gives the scene one item model per
    // accessory icon and twelve account entries, then runs a second of updates; it needs the
    // window's GL context current and must come before any Draw.
    void Open()
    {
        // The renderer is initialised from this tuning, so it starts with the multisample count at
        // zero.
        tuning.loop.multisampleSamples = 0;
        // The loaders' console output is captured here and thrown away at the two Get calls below;
        // each capture must be released by its Get before another capture of the same stream
        // starts.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The && chain stops at the first failure, so no later load runs after an earlier one
        // failed; the accessory loader must report at least five models because the picked table
        // below uses model indices 0 to 4, and it is given the first armour model's skeleton.
        ready = renderer.Init(tuning) && LoadArmourModels(armours, tuning) &&
                LoadAccessoryModels(accessories, armours.models[0].skeleton, tuning, AssetsDir()) >= 5 &&
                scene.Init(&settings);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // Without a ready scene nothing is fed to it, and the vault pictures are drawn without the
        // room.
        if (!ready) return;
        std::vector<vault::VaultItemModel> models;
        // Item models are added in the order AccessoryIconSources returns them, so a model number
        // in an entry below is an index into this list.
        for (const AccessoryIconSource& source : AccessoryIconSources(accessories, armours.models[0].skeleton)) {
            models.push_back(vault::VaultItemModel{source.model, source.transform});
        }
        scene.SetItemModels(models);
        // Rows give items 0 to 4 in order; their model and rarity pairs line up with the five
        // names and rarities in the test's vault.picked list, TOP HAT with rarity 3 first and
        // UTILITY BELT with 0 last.
        const int32_t picked[5][2] = {{3, 3}, {1, 0}, {2, 1}, {0, 2}, {4, 0}};  // model, rarity
        std::vector<vault::VaultEntry> entries;
        // Ids run from item0 to item11; items past the fifth cycle through models with i % 5 and
        // rarities with i % 4, so item7 gets model 2 and rarity 3.
        for (int32_t i = 0; i < 12; ++i) {
            entries.push_back({"item" + std::to_string(i), i < 5 ? picked[i][0] : i % 5, i < 5 ? picked[i][1] : i % 4});
        }
        scene.SyncWithAccount(entries);
        // Sixty steps of 1/60 s, with the time argument running from 0 to 59/60, so the pictures
        // show the room after a second of updates rather than as it was right after the sync.
        for (int frame = 0; frame < 60; ++frame) scene.Update(1.0f / 60.0f, float(frame) / 60.0f);
    }

    // With the first `picks` items picked.
    void Draw(int width, int height, int picks)
    {
        // When Open failed this does nothing, and the vault panel is drawn over the cleared
        // background alone.
        if (!ready) return;
        // The selection is rebuilt on every call, so one scene's picks never carry into the next;
        // the ids follow the entries' naming, so picks = 5 selects item0 to item4 and picks = 1
        // selects only item0.
        scene.selection.clear();
        for (int i = 0; i < picks; ++i) scene.selection.push_back("item" + std::to_string(i));
        // The 3D view takes the viewport that the vault panel layout leaves for this window size,
        // truncated to whole pixels, so the room sits where the screen drawn over it expects it.
        const menu::VaultLayout layout = menu::VaultPanelLayout(float(width), float(height));
        const vault::VaultViewport view{int(layout.viewportX), int(layout.viewportY), int(layout.viewportWidth),
                                        int(layout.viewportHeight)};
        // The frame is begun at the window's full size before the scene draws into its own
        // viewport; the caller sets the full GL viewport again afterwards.
        renderer.BeginFrame(width, height, tuning);
        scene.Draw(renderer, tuning.lighting, view, height, 1.0f);
    }

    // Shutdown runs only for a scene that finished Open; the models and the renderer are destroyed
    // whether or not loading succeeded, because Open may stop after loading only some of them.
    void Close()
    {
        if (ready) scene.Shutdown();
        DestroyAccessoryModels(accessories);
        DestroyArmourModels(armours);
        renderer.Destroy();
    }
};

// Input with the pointer at (-100, -100), outside every window size, so no widget is under the
// pointer and the pictures show resting states.
ui::Input Away()
{
    ui::Input input;
    input.mouseX = -100.0f;
    input.mouseY = -100.0f;
    return input;
}

// Reads the current framebuffer back, turns it right side up and writes it as an 8-bit RGB PNG, so
// it has to run after the frame is drawn.
void SavePicture(const std::string& path, int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Rows are read tightly packed: with the default alignment of 4, a 1366-wide row of 4098 bytes
    // would be padded to 4100 and would not fit the buffer sized width * height * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL's rows start at the bottom.
    std::vector<uint8_t> flipped(rgb.size());
    const size_t row = size_t(width) * 3;
    // Output row y takes GL row height - 1 - y, so at 900 high the PNG's top row is GL row 899.
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgb.data() + size_t(height - 1 - y) * row, row, flipped.data() + size_t(y) * row);
    }
    // EXPECT rather than ASSERT: a failed write is reported with its path, and the remaining
    // pictures are still written.
    EXPECT_TRUE(stbi_write_png(path.c_str(), width, height, 3, flipped.data(), int(row))) << path;
}

TEST(FrontEndPictures, EveryScreenAtEverySize)
{
    // Runs only when a folder is named and an X display is set for the window; otherwise the test
    // is skipped, not failed.
    const char* folder = std::getenv("ZW_FRONT_END_PICTURES");
    if (folder == nullptr || std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no picture folder or no display";

    // Default tuning, shared by the two loadout scenes.
    const tune::Tuning tuning{};
    GameSession browserSession;
    // A lobby list of thirty-two rooms; room_browser_password_asked uses the third of them.
    lobbytest::PutInLobby(browserSession, lobbytest::ThirtyTwoRooms());
    browserSession.lobby.notice = "that room is full";

    net::RoomSettings settings;
    settings.damagePercent = 250;
    settings.lives = 7;
    GameSession roomSession;
    std::vector<net::LobbyMember> members;
    for (int i = 0; i < 32; ++i) {
        members.push_back(lobbytest::Member(uint8_t(i), uint8_t(i % 2), i >= 4, ""));
        // to_string(100 + i + 1).substr(1) gives a two-digit suffix with a leading zero: PLAYER01
        // for i = 0, up to PLAYER32 for i = 31.
        members.back().name = "PLAYER" + std::to_string(100 + i + 1).substr(1);
        // Each name is padded with X, or cut, to exactly the protocol's maximum name length, so
        // every row shows the widest name allowed.
        members.back().name.resize(net::kMaxPlayerNameLength, 'X');
    }
    lobbytest::PutInRoom(roomSession, 0, members, settings);
    // The player against one bot: the sides are even. The host locked the room.
    GameSession evenSession;
    lobbytest::PutInRoom(evenSession, 1, {lobbytest::Member(1, 0, false, "SOMEBODY"), lobbytest::Member(2, 1, true, "BOT")});
    evenSession.lobby.hasPassword = true;
    evenSession.ChangeRoomPassword("friday");
    // The same on the blue side.
    GameSession blueSession;
    lobbytest::PutInRoom(blueSession, 1, {lobbytest::Member(1, 1, false, "SOMEBODY"), lobbytest::Member(2, 0, true, "BOT")});
    // This notice belongs to the thirty-two-player room, not to the blue-side room made just
    // above.
    roomSession.lobby.notice = "the host changed the map";

    // An account that is not signed in, carrying a failure message and shown in the create-account
    // form.
    net::AccountClient account;
    account.enabled = true;
    account.message = "The account server did not answer. Try again in a moment.";
    menu::AccountForm form;
    form.createMode = true;
    // A signed-in account with a long screen name and a long address, drawn to see how those
    // fields fit.
    net::AccountClient signedIn;
    signedIn.enabled = true;
    signedIn.state = net::AccountClient::SignedIn;
    signedIn.account.screenName = "SOMEBODY WITH A LONG ONE";
    signedIn.account.email = "somebody.with.a.long.address@mail.example.com";
    signedIn.account.bux = 1250;
    signedIn.account.elo = 1040;
    menu::AccountForm signedInForm;
    net::Updater::Status updater;
    updater.state = net::Updater::State::Downloading;
    updater.latestBuild = 85;
    // 3 << 20 bytes done of 40 << 20: 3 MiB of 40 MiB.
    updater.bytesDone = 3u << 20;
    updater.bytesTotal = 40u << 20;
    menu::StoreView store;
    store.storeEnabled = true;
    store.stardust = 1250;
    // Three bundles, pack_0 to pack_2, whose two numbers each rise by 100 from 99 and from 100.
    for (int i = 0; i < 3; ++i) store.bundles.push_back({"pack_" + std::to_string(i), 99 + 100 * i, 100 * (i + 1), 0});

    // The demonstration shop with five items picked and the longest status line the game has said,
    // and the account service's shop of five offers with one item picked.
    const vault::VaultSettings vaultSettings;
    menu::VaultScreenView vault;
    vault.demo = vault.shopReady = true;
    vault.coins = 1000;
    // The four rarity counts add up to 100.
    vault.rarityCounts[0] = 65;
    vault.rarityCounts[1] = 25;
    vault.rarityCounts[2] = 9;
    vault.rarityCounts[3] = 1;
    vault.vaultCount = 12;
    vault.offers = {{"random_head", "MYSTERY HAT", 250, "HEAD"},
                    {"random_back", "MYSTERY BACKPIECE", 400, "BACK"},
                    {"random_waist", "MYSTERY BELT", 550, "WAIST"}};
    vault.status = {"The account server did not answer in time. Check your connection and try again in a moment.",
                    -1, true};
    vault.picked = {{"TOP HAT", 3}, {"HALO", 0}, {"JETPACK", 1}, {"BANNER", 2}, {"UTILITY BELT", 0}};
    vault.inventoryCount = 4;
    vault.inventoryCapacity = 40;
    // The account shop starts as a copy of the demonstration view, so its coins, rarity counts,
    // vault count and inventory numbers stay the same and only the fields set below differ.
    menu::VaultScreenView accountVault = vault;
    accountVault.demo = false;
    accountVault.signedIn = true;
    accountVault.offers = {{"top_hat", "Top Hat", 150, "HEAD"},
                           {"halo", "Halo", 400, "HEAD"},
                           {"jetpack", "Jetpack", 600, "BACK"},
                           {"banner", "Banner", 250, "BACK"},
                           {"utility_belt", "Utility Belt", 200, "WAIST"}};
    accountVault.status = {"MOVED UTILITY BELT TO YOUR INVENTORY - FULL, 99 LEFT", 2, false};
    accountVault.picked = {{"TOP HAT", 3}};

    // Drawn in this order at every window size, each over a freshly cleared frame; the lambdas
    // capture the sessions and views above by reference, so those must outlive the loop.
    const Scene scenes[] = {
        {"vault",
         [&](ui::Context& ctx) {
             // A fresh local on each draw, so nothing one picture sets here reaches another.
             std::string chosen;
             menu::DrawVaultScreen(ctx, vaultSettings, vault, chosen);
         },
         5},
        {"vault_account_shop",
         [&](ui::Context& ctx) {
             std::string chosen;
             menu::DrawVaultScreen(ctx, vaultSettings, accountVault, chosen);
         },
         1},
        {"title", [](ui::Context& ctx) { menu::DrawTitleScreen(ctx, "203.0.113.77:27015", "SOMEBODY", 1.0, "away"); }},
        {"update", [&](ui::Context& ctx) { menu::DrawUpdateScreen(ctx, updater, true); }},
        {"update_available", [&](ui::Context& ctx) { menu::DrawUpdateScreen(ctx, UpdaterIn(3, ""), true); }},
        {"update_verifying", [&](ui::Context& ctx) { menu::DrawUpdateScreen(ctx, UpdaterIn(5, ""), true); }},
        {"update_ready", [&](ui::Context& ctx) { menu::DrawUpdateScreen(ctx, UpdaterIn(6, ""), true); }},
        {"update_refused",
         [&](ui::Context& ctx) {
             menu::DrawUpdateScreen(
                 ctx, UpdaterIn(7, "The update could not be installed. The archive holds a link, Zell-War/evil."),
                 false);
         }},
        {"connection_download_failed",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 0.5f, 2, 42, 85, true,
                                        UpdaterIn(7, "The download did not match what the server promised."), 0);
         }},
        {"connection_update_not_published",
         [&](ui::Context& ctx) {
             net::Updater::Status lagging = UpdaterIn(2, "You have the latest build.");
             // The updater's latest build is set to this copy's own build, one below the
             // kBuildNumber + 1 passed where the other connection scenes pass 85.
             lagging.latestBuild = net::kBuildNumber;
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 0.5f, 2, 42, net::kBuildNumber + 1, true, lagging);
         }},
        {"connection_no_update_service",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 0.5f, 2, 42, net::kBuildNumber + 1, true,
                                        UpdaterIn(0, "this copy has no update service; get build 87 where you got the game"));
         }},
        {"connection_archive_refused",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "zell-war-europe-west-frankfurt-02.servers.example.com:27015", 0.5f, 2,
                                        42, 85, true, UpdaterIn(7, uitest::LongestUpdaterFailures()[3].c_str()), 0);
         }},
        {"connection_port_held",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "127.0.0.1", 6.0f, 0, 0, 0, false, UpdaterIn(0, ""), nullptr, 27015);
         }},
        {"connection_no_response",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 6.0f, 0, 0, 0, false, UpdaterIn(0, ""));
         }},
        {"connection_no_place_yet",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 9.0f, 0, 0, 0, false, UpdaterIn(0, ""), nullptr, 0,
                                        true, 1.0f);
         }},
        {"connection_fell_silent",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 30.0f, 0, 0, 0, false, UpdaterIn(0, ""), nullptr, 0,
                                        true, 22.0f);
         }},
        {"connection_answered_elsewhere",
         [&](ui::Context& ctx) {
             menu::DrawConnectionStatus(ctx, "203.0.113.77:27015", 6.0f, 0, 0, 0, false, UpdaterIn(0, ""),
                                        "203.0.113.76:27015");
         }},
        {"title_kicked_longest",
         [](ui::Context& ctx) {
             menu::DrawTitleScreen(ctx, "203.0.113.77:27015", "SOMEBODY_WITH_THE_LONGEST_NAME32", 1.0,
                                   "kicked by the host for being away from the keyboard far too long");
         }},
        {"signed_in_longest_name",
         [&](ui::Context& ctx) { menu::DrawAccountScreen(ctx, signedIn, signedInForm, false); }},
        {"title_long_server",
         [](ui::Context& ctx) {
             menu::DrawTitleScreen(ctx, "zell-war-europe-west-frankfurt-02.servers.example.com:27015", "", 1.0,
                                   nullptr);
         }},
        {"sign_in", [&](ui::Context& ctx) { menu::DrawAccountScreen(ctx, account, form, false); }},
        {"store", [&](ui::Context& ctx) { menu::DrawStardustStore(ctx, store, 1.0); }},
        {"loadout", [&](ui::Context& ctx) { uitest::DrawLoadoutBesideSkins(ctx, tuning); }},
        {"loadout_accessories_signed_out",
         [&](ui::Context& ctx) {
             int32_t armour = 2, primary = tune::Tuning::kWeaponCount - 1, secondary = 1, power = 0;
             menu::LoadoutScreenState state;
             state.tab = menu::kLoadoutTabAccessories;
             menu::DrawLoadoutScreen(ctx, tuning, armour, primary, secondary, power, state, menu::LockerView{}, 3.0,
                                     {}, {}, {});
         }},
        {"room_browser", [&](ui::Context& ctx) { menu::DrawRoomBrowser(ctx, browserSession, false); }},
        // JOIN was pressed on a locked room with no password typed: the line over the field asks for it.
        {"room_browser_password_asked",
         [&](ui::Context& ctx) {
             // RoomBrowserLockedRoomAsked returns shared state by reference: it is set to the
             // third room's id for this draw only and put back to -1; otherwise every later
             // browser picture, at this size and the next ones, would show the prompt.
             menu::RoomBrowserLockedRoomAsked() = browserSession.lobby.rooms[2].id;
             menu::DrawRoomBrowser(ctx, browserSession, false);
             menu::RoomBrowserLockedRoomAsked() = -1;
         }},
        // Enter pressed in the password field with several rooms locked and none picked: the line
        // over the field says what to do.
        {"room_browser_enter_joins_nothing",
         [&](ui::Context& ctx) {
             // Focus on id 6 and an Enter press make the browser act as if Enter was typed in the
             // password field; the note this leaves in the screen's state is cleared afterwards so
             // later scenes don't show it.
             ctx.focusedId = 6;  // the password field
             ctx.input.enter = 1;
             menu::DrawRoomBrowser(ctx, browserSession, false);
             menu::RoomBrowserScreenState().enterNote = nullptr;
         }},
        {"room_lobby",
         [&](ui::Context& ctx) {
             // The lobby screen's page lives in shared state, so each lobby scene sets it; without
             // this, the advanced scenes at one size would leave the next size's room_lobby on the
             // advanced page.
             menu::RoomLobbyScreenState().page = menu::kLobbyPageRoom;
             menu::DrawRoomLobby(ctx, roomSession, {}, {});
         }},
        {"room_lobby_even_sides",
         [&](ui::Context& ctx) {
             menu::RoomLobbyScreenState().page = menu::kLobbyPageRoom;
             menu::DrawRoomLobby(ctx, evenSession, {}, {});
         }},
        {"room_lobby_blue_side",
         [&](ui::Context& ctx) {
             menu::RoomLobbyScreenState().page = menu::kLobbyPageRoom;
             menu::DrawRoomLobby(ctx, blueSession, {}, {});
         }},
        {"room_lobby_advanced",
         [&](ui::Context& ctx) {
             menu::RoomLobbyScreenState().page = menu::kLobbyPageAdvanced;
             menu::DrawRoomLobby(ctx, roomSession, {}, {});
         }},
        // The host has typed DAMAGE's field full: the note says so.
        {"room_lobby_advanced_field_full",
         [&](ui::Context& ctx) {
             menu::RoomLobbyState& state = menu::RoomLobbyScreenState();
             state.page = menu::kLobbyPageAdvanced;
             state.damage.text = "12345678";
             ctx.focusedId = 312;  // DAMAGE's field
             menu::DrawRoomLobby(ctx, roomSession, {}, {});
             // The context's focus and the screen's damage field are reset, because the context is
             // shared by every scene at this size and the screen state by every size.
             ctx.focusedId = 0;
             state.damage = {};
         }},
    };

    // Three 16:9 sizes and the smallest window the game allows, each drawn in its own window.
    const int sizes[][2] = {
        {1600, 900}, {1440, 810}, {1366, 768}, {ui::kSmallestWindowWidth, ui::kSmallestWindowHeight}};
    for (const auto& size : sizes) {
        Window window;
        testing::internal::CaptureStdout();
        // Window creation's console output is captured and thrown away; the result is checked only
        // after the capture is released, so a failed ASSERT never returns with stdout still
        // captured.
        const bool created = window.Create(size[0], size[1], "pictures", 0, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(created);
        clienttest::PinGlDriver();
        {
            // The context and its batch live in this block: they are made after the window exists
            // and shut down before it is destroyed.
            ui::Context ctx;
            ASSERT_TRUE(ctx.batch.Init());
            // The frame writes sRGB, as the game's renderer sets it up: the batch's colours show as players see them.
            glEnable(GL_FRAMEBUFFER_SRGB);
            // The painted title offline and signed out: PLAY and SIGN OUT dimmed.
            render::MenuArt art;
            testing::internal::CaptureStdout();
            // Init's output is captured in the same way; without the art, the painted-title
            // picture is skipped rather than failing the test.
            const bool painted = art.Init();
            testing::internal::GetCapturedStdout();
            if (painted) {
                glViewport(0, 0, size[0], size[1]);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                art.disabledActions = 1u << 1 | 1u << 5;
                art.Draw(size[0], size[1], Away(), 3.0f, 0.016f);
                // A kicked player's notice over it, as the title draws it.
                GameSession kicked;
                kicked.kicked = true;
                kicked.kickReason = "kicked by the host for being away from the keyboard far too long";
                ctx.BeginFrame(size[0], size[1], Away());
                DrawPaintedTitleNotices(ctx, kicked, net::AccountClient{});
                ctx.EndFrame();
                // For example painted_title_1600x900.png.
                SavePicture(std::string(folder) + "/painted_title_" + std::to_string(size[0]) + "x" +
                                std::to_string(size[1]) + ".png",
                            size[0], size[1]);
            }
            // Shutdown is called whether or not Init succeeded.
            art.Shutdown();
            // A new vault room for each window, opened after the menu art is shut down and closed
            // before the batch and the window go.
            VaultRoom room;
            room.Open();
            // EXPECT rather than ASSERT: if the room fails to load, the vault scenes are still
            // saved without it.
            EXPECT_TRUE(room.ready) << "the vault's room";
            for (const Scene& scene : scenes) {
                glViewport(0, 0, size[0], size[1]);
                // Every scene starts from the same slate colour and an empty depth buffer, so
                // nothing of the previous picture remains.
                glClearColor(0.18f, 0.22f, 0.26f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                // The room is drawn first and the vault screen over it; the full-window viewport
                // is set again because the room was drawn into the vault panel's viewport.
                if (scene.vaultRoomPicks >= 0) {
                    room.Draw(size[0], size[1], scene.vaultRoomPicks);
                    glViewport(0, 0, size[0], size[1]);
                }
                ctx.BeginFrame(size[0], size[1], Away());
                scene.draw(ctx);
                ctx.EndFrame();
                // For example vault_account_shop_1366x768.png.
                SavePicture(std::string(folder) + "/" + scene.name + "_" + std::to_string(size[0]) + "x" +
                                std::to_string(size[1]) + ".png",
                            size[0], size[1]);
            }
            room.Close();
            ctx.batch.Shutdown();
        }
        window.Destroy();
    }
}

}  // namespace frontendpicturestest
