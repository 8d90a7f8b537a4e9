// The room lobby as a match's end brings it back, drawn by the front end on a real GL context, with
// the player still pressing the match's keys.
#include <glad/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "client/client_app.h"
#include "client/frame_key_actions.h"
#include "client/front_end_pass.h"
#include "gl_window_fixture.h"
#include "render/ui_box_record.h"
#include "ui/lobby_fixtures.h"
#include "ui/room_lobby.h"

namespace lobbyaftermatchtest {

struct LobbyAfterMatch : clienttest::GlWindowTest {
    LobbyAfterMatch()
    {
        windowWidth = 1280;
        windowHeight = 720;
    }
};

// Tab (the scores) and F (the upgrades), pressed and held as the match ends and the lobby appears,
// do nothing there: no field takes the focus, the F's go nowhere, and the host's room stays open.
// The last frame is kept in ZW_SCREENSHOT_DIR as lobby-after-tab.png when it is set.
TEST_F(LobbyAfterMatch, TheMatchsKeysStillPressedDoNothingInTheLobby)
{
    menu::RoomLobbyScreenState() = {};
    auto app = std::make_unique<ClientApp>();
    app->window.framebufferWidth = 1280;
    app->window.framebufferHeight = 720;
    ASSERT_TRUE(app->ui.batch.Init());
    app->join.screen = Screen::Joined;
    lobbytest::PutInRoom(app->session, 1,
                         {lobbytest::Member(1, 0, false, "HOST"), lobbytest::Member(2, 1, true, "BOT")});
    app->session.lobby.place = net::LobbyPlace::Match;
    app->loop.playing = true;
    app->loop.wasPlaying = true;

    const int tab = tune::g_tuning.keyBindings[tune::kKeyScoreboard];
    const int upgrades = tune::g_tuning.keyBindings[tune::kKeyUpgrades];
    double now = 10.0;
    render::UiBoxRecord boxes;
    // One frame with these keys pressed ('\t' Tab, 'f' F held: its press, then its repeats).
    const auto frame = [&](const std::string& keys) {
        app->sampler.pressed = {};
        for (const char key : keys) {
            if (key == '\t') {
                app->window.OnKey(tab, GLFW_PRESS);
                app->sampler.pressed[size_t(tab)] = 1;
            } else {
                app->sampler.pressed[size_t(upgrades)] = 1;
                app->window.OnChar(static_cast<unsigned int>(key));
            }
        }
        TakeFrameKeyActions(*app);
        glViewport(0, 0, 1280, 720);
        glEnable(GL_FRAMEBUFFER_SRGB);  // as the renderer sets the game's frame up
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        boxes.clear();
        app->ui.batch.record = &boxes;
        RunFrontEndPass(*app, now, 1.0f / 60.0f);
        app->ui.batch.record = nullptr;
        now += 1.0 / 60.0;
    };
    frame("\tf");
    // The match is over: the room's lobby comes back with the keys still going.
    app->session.lobby.place = net::LobbyPlace::RoomLobby;
    app->loop.playing = false;
    for (const char* keys : {"\tf", "f", "ff", "\t", "fff", "\tf", "ff"}) {
        frame(keys);
        EXPECT_EQ(app->ui.focusedId, 0u) << "after " << testing::PrintToString(keys);
    }
    EXPECT_EQ(app->session.roomPassword, "");
    EXPECT_EQ(app->session.pendingAction, net::LobbyAction::KeepAlive);
    bool fieldShown = false;
    for (const render::UiBox& box : boxes) {
        ASSERT_FALSE(box.kind == render::UiBoxKind::Text && !box.text.empty() &&
                     box.text.find_first_not_of('f') == std::string::npos)
            << "F's reached the screen: " << box.text;
        fieldShown = fieldShown || (box.kind == render::UiBoxKind::Text && box.text == "anybody can join");
    }
    EXPECT_TRUE(fieldShown) << "the host's password field shows the open room";

    if (const char* keep = std::getenv("ZW_SCREENSHOT_DIR"); keep != nullptr && keep[0] != '\0') {
        std::vector<unsigned char> pixels(1280 * 720 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1280, 720, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        stbi_flip_vertically_on_write(1);
        const std::string path = std::string(keep) + "/lobby-after-tab.png";
        EXPECT_TRUE(stbi_write_png(path.c_str(), 1280, 720, 3, pixels.data(), 1280 * 3)) << path;
        stbi_flip_vertically_on_write(0);  // the writer's setting is shared with the frame capture
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
    app->ui.batch.Shutdown();
}

}  // namespace lobbyaftermatchtest
