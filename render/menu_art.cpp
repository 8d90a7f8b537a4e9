/*
 * Draws the main menu from painted full-screen layers and reports which button was clicked. Init
 * loads the shader, vertex array, a white texture and every layer image; each button image also
 * yields a coarse alpha hit mask, and the character image yields spark sites. Each Draw fits the
 * layout to the window, finds the hovered and clicked button from the masks, then draws
 * background, menu, buttons, the character with a sweeping shine, and additive sparks. Every layer
 * is quads pushed into one shared vertex list and flushed by DrawLayer. Draw returns the clicked
 * button's action, else 0.
 */
#include "render/menu_art.h"

#include <glad/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/asset_paths.h"
#include "render/next_rand01.h"

namespace render {

namespace {

// A button's image file and the action Draw returns when it is clicked; actions are nonzero, since
// 0 means no click.
struct PaintedButton {
    const char* file;
    int32_t action;
};

constexpr PaintedButton kPaintedButtons[] = {
    {"play_button.png", 1}, {"lan_button.png", 2}, {"loadout_button.png", 3}, {"quit_button.png", 4},
    {"sign_out_button.png", 5},
};

constexpr float kSparksPerSecond = 55.0f;
constexpr float kPressedShift = 7.0f;  // layout pixels a held button sinks right and down
// Colour multiplier for the hovered button; disabled buttons are dimmed and made partly
// transparent by the two below.
constexpr float kHoverBrightness = 1.12f;
constexpr float kDisabledBrightness = 0.4f;
constexpr float kDisabledAlpha = 0.6f;

// Passed with shine position -1 by layers that have no shine.
const glm::vec3 kNoShineColour(1.0f);

// Reset to 0 so that a second call deletes nothing.
void DeleteTexture(uint32_t& texture) {
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = 0;
}

}  // namespace

MenuLayout MenuLayoutFor(int32_t width, int32_t height) {
    MenuLayout layout;
    // The larger of the two ratios makes the layout cover the window in both directions; the
    // overflowing direction gets a negative offset, which crops it evenly on both sides.
    layout.scale = std::max(float(width) * 0.00052083336f, float(height) * 0.0009259259f);
    layout.offsetX = (float(width) - float(kMenuLayoutWidth) * layout.scale) * 0.5f;
    layout.offsetY = (float(height) - float(kMenuLayoutHeight) * layout.scale) * 0.5f;
    return layout;
}

// Repeats every 5 seconds: while t is below 1.4 it returns t - 0.2, sweeping from -0.2 to 1.2, and
// -1 for the other 3.6 seconds. Time 5.5 gives 0.3; time 7 gives -1.
float CharacterShinePosition(float time) {
    const float t = std::fmod(time, 5.0f);
    return t * 0.2f < 0.28f ? t - 0.2f : -1.0f;
}

// One mask cell per 2x2 block of pixels, read from the block's top-left pixel; alpha 24 or more
// counts as a hit. Cells past the image's edge stay 0.
std::vector<uint8_t> BuildHitMask(const uint8_t* rgba, int32_t width, int32_t height) {
    std::vector<uint8_t> mask(size_t(kHitMaskWidth) * size_t(kHitMaskHeight), 0);
    for (int32_t my = 0; my < kHitMaskHeight && 2 * my < height; ++my) {
        for (int32_t mx = 0; mx < kHitMaskWidth && 2 * mx < width; ++mx) {
            const uint8_t alpha = rgba[(size_t(2 * my) * size_t(width) + size_t(2 * mx)) * 4 + 3];
            mask[size_t(my) * kHitMaskWidth + size_t(mx)] = alpha >= 24 ? 1 : 0;
        }
    }
    return mask;
}

// Samples every sixth pixel in each direction and keeps those with alpha of at least 128, in image
// pixel coordinates.
void AppendSparkSites(const uint8_t* rgba, int32_t width, int32_t height, std::vector<MenuArt::SparkSite>& sites) {
    for (int32_t y = 0; y < height; y += 6) {
        for (int32_t x = 0; x < width; x += 6) {
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] >= 128) sites.push_back({x, y});
        }
    }
}

std::string MenuArt::LayerPath(const std::string& name) const {
    const std::string relative = "menu/" + name;
    return assetsDirectory.empty() ? AssetPath(relative) : JoinPath(assetsDirectory, relative);
}

// The storage is immutable, so growing it means a new buffer, which is then attached again to
// binding 0 of the vertex array.
void MenuArt::CreateVertexBuffer() {
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    glCreateBuffers(1, &vertexBuffer);
    glNamedBufferStorage(vertexBuffer, GLsizeiptr(capacity * sizeof(MenuArtVertex)), nullptr, GL_DYNAMIC_STORAGE_BIT);
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, sizeof(MenuArtVertex));
}

bool MenuArt::Init() {
    // Releases anything from an earlier Init first, so calling again leaks nothing.
    Shutdown();
    const auto shaderFile = [this](const char* name) {
        return shadersDirectory.empty() ? ShaderPath(name) : JoinPath(shadersDirectory, name);
    };
    if (!program.Load(shaderFile("menuart.vert").c_str(), shaderFile("menuart.frag").c_str())) return false;

    glCreateVertexArrays(1, &vertexArray);
    const struct {
        GLuint index;
        GLint size;
        GLuint offset;
    } attributes[] = {{0, 2, 0}, {1, 2, 8}, {2, 4, 16}};
    for (const auto& attribute : attributes) {
        glEnableVertexArrayAttrib(vertexArray, attribute.index);
        glVertexArrayAttribFormat(vertexArray, attribute.index, attribute.size, GL_FLOAT, GL_FALSE, attribute.offset);
        glVertexArrayAttribBinding(vertexArray, attribute.index, 0);
    }
    // Room for 4096 vertices; DrawLayer grows it when a layer needs more.
    capacity = 4096;
    CreateVertexBuffer();

    const uint8_t white[4] = {255, 255, 255, 255};
    glCreateTextures(GL_TEXTURE_2D, 1, &whiteTexture);
    glTextureStorage2D(whiteTexture, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(whiteTexture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTextureParameteri(whiteTexture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(whiteTexture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Every layer is tried, so that one start names every missing file at once.
    bool loaded = LoadLayer("background.png", backgroundTexture, nullptr, nullptr);
    loaded = LoadLayer("menu.png", menuTexture, nullptr, nullptr) && loaded;
    sparkSites.clear();
    loaded = LoadLayer("character.png", characterTexture, nullptr, &sparkSites) && loaded;
    for (const PaintedButton& painted : kPaintedButtons) {
        Button button;
        button.action = painted.action;
        // A button whose image fails is left out, so button indices count only the loaded buttons.
        if (!LoadLayer(painted.file, button.texture, &button.hitMask, nullptr)) {
            loaded = false;
            continue;
        }
        buttons.push_back(std::move(button));
    }
    // Needs every layer and at least one spark site; anything already loaded stays until Shutdown.
    ready = loaded && !sparkSites.empty();
    if (ready) {
        // The three are the background, menu and character layers.
        std::printf("[menuart] loaded %d layers, %zu spark sites\n", int(buttons.size()) + 3, sparkSites.size());
    }
    return ready;
}

bool MenuArt::LoadLayer(const std::string& name, uint32_t& texture, std::vector<uint8_t>* mask,
                        std::vector<SparkSite>* sites) {
    const std::string path = LayerPath(name);
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr || width < 1 || height < 1) {
        if (pixels != nullptr) stbi_image_free(pixels);
        std::printf("[menuart] missing %s\n", path.c_str());
        return false;
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mask != nullptr) *mask = BuildHitMask(pixels, width, height);
    if (sites != nullptr) AppendSparkSites(pixels, width, height, *sites);
    stbi_image_free(pixels);
    return true;
}

int32_t MenuArt::HoveredButton(const MenuLayout& layout, float mouseX, float mouseY) const {
    // From window pixels to layout pixels.
    const float lx = (mouseX - layout.offsetX) / layout.scale;
    const float ly = (mouseY - layout.offsetY) / layout.scale;
    // A window of no size (scale 0) or a mouse far off the window gives numbers an integer cannot
    // hold; they hover nothing.
    if (!(std::fabs(lx) < 1.0e6f && std::fabs(ly) < 1.0e6f)) return -1;
    // The shift is arithmetic, so a position left of or above the layout stays negative.
    const int32_t cellX = int32_t(std::trunc(lx)) >> 1;
    const int32_t cellY = int32_t(std::trunc(ly)) >> 1;
    // Each mask cell covers two layout pixels per side, so positions outside the mask's grid hover
    // nothing.
    if (cellX < 0 || cellX >= kHitMaskWidth || cellY < 0 || cellY >= kHitMaskHeight) return -1;
    const size_t cell = size_t(cellY) * kHitMaskWidth + size_t(cellX);
    // Later buttons are drawn on top, so they are tested first; a disabled button is passed over
    // and one beneath it can be hovered.
    for (int32_t i = int32_t(buttons.size()) - 1; i >= 0; --i) {
        if (Disabled(buttons[size_t(i)])) continue;
        const std::vector<uint8_t>& mask = buttons[size_t(i)].hitMask;
        if (cell < mask.size() && mask[cell] != 0) return i;
    }
    return -1;
}

bool MenuArt::Disabled(const Button& button) const {
    // One bit per action; actions outside 0 to 31 are never disabled. disabledActions 8 disables
    // action 3.
    return button.action >= 0 && button.action < 32 && (disabledActions >> uint32_t(button.action) & 1u) != 0;
}

int32_t MenuArt::TakeClick(const MenuLayout& layout, int32_t hovered, const ui::Input& input) {
    // A press acts on the button where it was made; it is judged where it was let go: with the
    // press, before its frame was read, or in a later frame's release.
    const ui::PressPoint press = ui::PressOf(input);
    bool letGoWithPress = false;
    // Only a press that lands on a button replaces pressedButton.
    if (input.mousePressed) {
        const int32_t pressed = HoveredButton(layout, press.x, press.y);
        if (pressed >= 0) {
            pressedButton = pressed;
            letGoWithPress = press.released != 0;
        }
    }
    float rx = press.releaseX, ry = press.releaseY;
    const bool letGo = letGoWithPress || ui::LetGoOf(input, rx, ry);
    int32_t action = 0;
    if (pressedButton >= 0 && letGo) {
        const int32_t releasedOver =
            letGoWithPress || input.release.released ? HoveredButton(layout, rx, ry) : hovered;
        // The action fires only when let go over the button pressed; the press is forgotten either
        // way.
        if (releasedOver == pressedButton && size_t(pressedButton) < buttons.size()) {
            action = buttons[size_t(pressedButton)].action;
        }
        pressedButton = -1;
    }
    return action;
}

void MenuArt::UpdateSparks(float dt, float s, float ox, float oy) {
    // 55 per second: at a dt of 1/60 it gains about 0.92, so a spark is made in most frames, and
    // none once the cap is reached.
    spawnAccumulator += kSparksPerSecond * dt;
    while (spawnAccumulator >= 1.0f && !sparkSites.empty()) {
        spawnAccumulator -= 1.0f;
        if (sparks.size() >= kMaxMenuSparks) break;
        // The draws are taken in this order (site, vx, vy, life, size, colour); the product can
        // round up to the count itself, hence the modulo.
        const size_t siteCount = sparkSites.size();
        const size_t siteIndex = size_t(std::floor(NextRand01(randomState) * float(siteCount))) % siteCount;
        const SparkSite& site = sparkSites[siteIndex];
        Spark spark;
        spark.x = float(site.x);
        spark.y = float(site.y);
        // Drift from -9.1 to 16.9 sideways and 18 to 60 upward (negative y); life 1.1 to 2.8
        // seconds, size 2 to 6.5; one in four sparks is gold, the rest blue.
        spark.vx = (NextRand01(randomState) - 0.35f) * 26.0f;
        spark.vy = -18.0f - NextRand01(randomState) * 42.0f;
        spark.age = 0.0f;
        spark.life = NextRand01(randomState) * 1.7f + 1.1f;
        spark.size = NextRand01(randomState) * 4.5f + 2.0f;
        if (NextRand01(randomState) >= 0.25f) {
            spark.r = 0.62f, spark.g = 0.86f, spark.b = 1.0f;
        } else {
            spark.r = 1.0f, spark.g = 0.9f, spark.b = 0.35f;
        }
        sparks.push_back(spark);
    }

    for (size_t i = 0; i < sparks.size();) {
        Spark& spark = sparks[i];
        spark.age += dt;
        if (spark.age >= spark.life) {
            // The last spark moves into this slot, which is looked at again.
            spark = sparks.back();
            sparks.pop_back();
            continue;
        }
        spark.x += spark.vx * dt;
        spark.y += spark.vy * dt;
        // Damping scales with dt: at dt 0.016 the sideways speed keeps 99.04 percent.
        spark.vx *= 1.0f - 0.6f * dt;
        spark.vy *= 1.0f - 0.4f * dt;
        ++i;
    }

    for (const Spark& spark : sparks) {
        const float side = spark.size * s;
        // Alpha falls with the square of the remaining life: half-way through, a spark is at 0.25.
        const float fade = 1.0f - spark.age / spark.life;
        PushQuad(ox + spark.x * s - side * 0.5f, oy + spark.y * s - side * 0.5f, side, side, spark.r, spark.g, spark.b,
                 fade * fade);
    }
}

// Two triangles of six vertices, texture coordinates spanning 0 to 1.
void MenuArt::PushQuad(float x, float y, float w, float h, float r, float g, float b, float a) {
    const MenuArtVertex topLeft{x, y, 0.0f, 0.0f, r, g, b, a};
    const MenuArtVertex topRight{x + w, y, 1.0f, 0.0f, r, g, b, a};
    const MenuArtVertex bottomRight{x + w, y + h, 1.0f, 1.0f, r, g, b, a};
    const MenuArtVertex bottomLeft{x, y + h, 0.0f, 1.0f, r, g, b, a};
    vertices.insert(vertices.end(), {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

void MenuArt::DrawLayer(uint32_t texture, float shinePosition, float shineWidth, const glm::vec3& shineColour) {
    if (vertices.empty()) return;
    if (texture == 0) {
        // Dropped, so that they do not turn up in the next layer's draw.
        vertices.clear();
        return;
    }
    const uint64_t count = vertices.size();
    if (count > capacity) {
        // Doubles past the need: 5000 vertices make a buffer for 10000.
        capacity = 2 * count;
        CreateVertexBuffer();
    }
    glNamedBufferSubData(vertexBuffer, 0, GLsizeiptr(count * sizeof(MenuArtVertex)), vertices.data());
    program.Use();
    // The shader is given the size of the last Draw.
    const float viewport[2] = {float(lastWidth), float(lastHeight)};
    program.SetVec2("uViewport", viewport);
    program.SetInt("uTex", 0);
    program.SetFloat("uShine", shinePosition);
    program.SetFloat("uShineWidth", shineWidth);
    const float colour[3] = {shineColour.r, shineColour.g, shineColour.b};
    program.SetVec3("uShineColor", colour);
    glBindTextureUnit(0, texture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    // Cleared after each draw, so every layer draws only its own quads.
    vertices.clear();
}

int32_t MenuArt::Draw(int32_t width, int32_t height, const ui::Input& input, float time, float dt) {
    // Before a successful Init nothing is drawn and no click is reported.
    if (!ready) return 0;
    lastWidth = width;
    lastHeight = height;
    const MenuLayout layout = MenuLayoutFor(width, height);
    const float s = layout.scale, ox = layout.offsetX, oy = layout.offsetY;
    const float layoutWidth = float(kMenuLayoutWidth) * s, layoutHeight = float(kMenuLayoutHeight) * s;

    const int32_t hovered = HoveredButton(layout, input.mouseX, input.mouseY);
    // Hover and click are found before drawing, so the pressed and hover looks show in this same
    // frame.
    const int32_t action = TakeClick(layout, hovered, input);

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);

    for (const uint32_t texture : {backgroundTexture, menuTexture}) {
        PushQuad(ox, oy, layoutWidth, layoutHeight, 1.0f, 1.0f, 1.0f, 1.0f);
        DrawLayer(texture, -1.0f, 1.0f, kNoShineColour);
    }
    for (int32_t i = 0; i < int32_t(buttons.size()); ++i) {
        // The pressed look holds only while the mouse is down and still over the button pressed.
        if (i == pressedButton && input.mouseDown && i == hovered) {
            const float shift = kPressedShift * s;
            PushQuad(ox + shift, oy + shift, layoutWidth, layoutHeight, 1.0f, 1.0f, 1.0f, 1.0f);
        } else if (Disabled(buttons[size_t(i)])) {
            PushQuad(ox, oy, layoutWidth, layoutHeight, kDisabledBrightness, kDisabledBrightness, kDisabledBrightness,
                     kDisabledAlpha);
        } else {
            const float brightness = i == hovered ? kHoverBrightness : 1.0f;
            PushQuad(ox, oy, layoutWidth, layoutHeight, brightness, brightness, brightness, 1.0f);
        }
        DrawLayer(buttons[size_t(i)].texture, -1.0f, 1.0f, kNoShineColour);
    }
    PushQuad(ox, oy, layoutWidth, layoutHeight, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawLayer(characterTexture, CharacterShinePosition(time), 0.055f, glm::vec3(0.55f, 0.85f, 1.0f));

    UpdateSparks(dt, s, ox, oy);
    // Sparks are added onto what is below them, with the white texture so only their vertex colour
    // shows.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawLayer(whiteTexture, -1.0f, 1.0f, kNoShineColour);

    // Blending, culling and depth testing are set back for the draws after the menu.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    return action;
}

// Also run by Init at its start, so it frees whatever a partly failed load left behind.
void MenuArt::Shutdown() {
    program.Destroy();
    if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    vertexArray = vertexBuffer = 0;
    DeleteTexture(whiteTexture);
    DeleteTexture(backgroundTexture);
    DeleteTexture(menuTexture);
    DeleteTexture(characterTexture);
    for (Button& button : buttons) DeleteTexture(button.texture);
    buttons.clear();
    ready = false;
}

}  // namespace render
