#pragma once
// A map as the player sees it behind the HUD and the screens: the game's own world drawing from a
// chosen eye, kept in a texture so that it can be put back under each thing drawn over it, and the
// frame read back as bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "client/client_app.h"
#include "client/map_loading.h"
#include "client/options.h"
#include "client/world_drawing.h"
#include "game/tuning.h"

namespace clienttest {

// A part of a map the camera looks at.
struct WorldView {
    const char* name;
    int map;
    glm::vec3 eye;
    glm::vec3 target;
};

// The relative luminance of a frame's pixel (3 sRGB bytes), as the accessibility guidelines define it.
inline float PixelLuminance(const uint8_t* p)
{
    const auto linear = [](uint8_t c) {
        const float v = float(c) / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}

// Readies `app` to draw the world into a window of `width` x `height` (already open): renderer, UI
// batch, lights, effects and character assets, their start-up lines kept off the test's output.
inline bool PrepareWorldDrawing(ClientApp& app, int width, int height)
{
    tune::Tuning& tuning = tune::g_tuning;
    app.window.framebufferWidth = width;
    app.window.framebufferHeight = height;
    testing::internal::CaptureStdout();
    const bool ready = app.renderer.Init(tuning) && app.ui.batch.Init();
    if (ready) {
        app.lights.CreateBuffer();
        app.effectsReady = app.effects.Init();
        app.characterAssets = CharacterAssets{&tuning, &app.armours, &app.skins, &app.worldModels, &app.accessories,
                                              &app.hitboxes, app.handJoint};
    }
    testing::internal::GetCapturedStdout();
    return ready;
}

inline void ReleaseWorldDrawing(ClientApp& app)
{
    if (app.effectsReady) app.effects.Destroy();
    DestroyMap(app.map);
    app.lights.Destroy();
    app.ui.batch.Shutdown();
    app.renderer.Destroy();
}

// Loads map `map` (nothing when it is loaded already); false when it cannot be drawn.
inline bool LoadMapToDraw(ClientApp& app, int map)
{
    testing::internal::CaptureStdout();
    LoadMap(app.map, map, tune::g_tuning);
    testing::internal::GetCapturedStdout();
    return app.map.modelLoaded;
}

// The loaded level and the sky from `eye` toward `target`, as a frame of a match with nobody in view
// draws them, kept byte for byte until it is put back.
struct KeptWorld {
    int width = 0, height = 0;
    GLuint texture = 0, framebuffer = 0;

    KeptWorld() = default;
    KeptWorld(const KeptWorld&) = delete;
    KeptWorld& operator=(const KeptWorld&) = delete;
    ~KeptWorld()
    {
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
        if (texture != 0) glDeleteTextures(1, &texture);
    }

    bool Draw(ClientApp& app, const glm::vec3& eye, const glm::vec3& target)
    {
        tune::Tuning& tuning = tune::g_tuning;
        width = app.window.framebufferWidth;
        height = app.window.framebufferHeight;
        app.loop.playing = true;
        app.join.screen = ::Screen::Joined;
        app.camera.eye = eye;
        app.camera.forward = glm::normalize(target - eye);
        app.camera.fieldOfView = tuning.camera.fieldOfView;
        app.frame.tuning = &tuning;
        app.frame.game = &app.session;
        app.frame.world = &app.map.world;
        app.frame.models = &app.worldModels;
        app.frame.hitboxes = &app.hitboxes;
        app.frame.camera = app.camera;
        app.frame.joined = app.frame.playing = true;
        app.frame.screen = int(::Screen::Joined);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!DrawWorld(app, Options{}, 1.0)) return false;
        if (texture == 0) {
            glCreateTextures(GL_TEXTURE_2D, 1, &texture);
            glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
            glCreateFramebuffers(1, &framebuffer);
            glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
        }
        glDisable(GL_FRAMEBUFFER_SRGB);
        glBlitNamedFramebuffer(0, framebuffer, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        glEnable(GL_FRAMEBUFFER_SRGB);
        return true;
    }

    // The world back in the window, ready for the HUD or a screen to be drawn over it in sRGB.
    void PutBack() const
    {
        glDisable(GL_FRAMEBUFFER_SRGB);
        glBlitNamedFramebuffer(framebuffer, 0, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
};

// The window's pixels, top row first, 3 bytes a pixel.
inline std::vector<uint8_t> ReadFrameRgb(int width, int height)
{
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> rows(row * size_t(height)), rgb(rows.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < height; ++y) {
        std::copy_n(rows.data() + size_t(height - 1 - y) * row, row, rgb.data() + size_t(y) * row);
    }
    return rgb;
}

}  // namespace clienttest
