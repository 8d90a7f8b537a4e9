/*
 * Queues a frame's 2D drawing on the CPU and draws it in two passes. Rectangles and text become
 * quads in `uiVertices`, all sampling the single-channel font atlas built here. Each rectangle
 * uses a fully set texel of the solid block, and each glyph uses its 8 x 8 cell. Sheet cells go
 * into `spriteVertices` under the last command opened by BeginSheet, whose shine, outline and
 * cooldown the Set calls change. Render uploads each list in turn into one shared buffer and draws
 * it. BeginFrame, and Flush after a Render, empty the lists; `record` and `fills` collect boxes
 * alongside the vertices.
 */
#include "render/ui_renderer.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "game/asset_paths.h"
#include "render/font8x8_basic.h"

namespace render {

namespace {

// In vertices: 4096 x 36 bytes = 147456 bytes of buffer.
constexpr uint64_t kMinimumCapacity = 4096;
// In texture coordinates (0 to 1), taken off each edge of a sheet cell.
constexpr float kCellInset = 0.0005f;

// Glyph 1 shows the unlimited sign (two small rings side by side): row, then the columns it sets.
constexpr struct {
    // Bit b of `bits` sets column b of that row, low bit leftmost, as setRow writes it.
    int row;
    uint8_t bits;
} kUnlimitedSign[] = {{2, 0x66}, {3, 0x99}, {4, 0x99}, {5, 0x66}};

// Unpacks the colour low byte first, so 0xAABBGGRR gives R, G, B, A in the vertex on any host.
UiVertex MakeVertex(float x, float y, float u, float v, uint32_t colour, const float cell[4]) {
    UiVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    for (int i = 0; i < 4; ++i) vertex.colour[i] = uint8_t(colour >> (8 * i));
    for (int i = 0; i < 4; ++i) vertex.cell[i] = cell[i];
    return vertex;
}

// Two triangles, top-left, top-right, bottom-right, then top-left, bottom-right, bottom-left;
// Render turns face culling off, so their winding does not matter.
void AppendQuad(std::vector<UiVertex>& out, float x, float y, float w, float h, float uLeft, float vTop, float uRight,
                float vBottom, uint32_t colour, const float cell[4]) {
    out.push_back(MakeVertex(x, y, uLeft, vTop, colour, cell));
    out.push_back(MakeVertex(x + w, y, uRight, vTop, colour, cell));
    out.push_back(MakeVertex(x + w, y + h, uRight, vBottom, colour, cell));
    out.push_back(MakeVertex(x, y, uLeft, vTop, colour, cell));
    out.push_back(MakeVertex(x + w, y + h, uRight, vBottom, colour, cell));
    out.push_back(MakeVertex(x, y + h, uLeft, vBottom, colour, cell));
}

}  // namespace

// Glyph g lies at column g % 16 and row g / 16, so 'A' (65) starts at x 8, y 32; a texel's index
// is y * 128 + x.
std::vector<uint8_t> BuildFontAtlas() {
    std::vector<uint8_t> texels(size_t(kFontAtlasWidth) * size_t(kFontAtlasHeight), 0);
    const auto setRow = [&texels](int glyph, int row, uint8_t bits) {
        const int x = 8 * (glyph % 16);
        const int y = 8 * (glyph / 16) + row;
        for (int b = 0; b < 8; ++b)
            texels[size_t(y) * kFontAtlasWidth + size_t(x + b)] = (bits >> b) & 1 ? 255 : 0;
    };
    for (int glyph = 0; glyph < 128; ++glyph)
        for (int row = 0; row < 8; ++row) setRow(glyph, row, kFont8x8Basic[glyph][row]);
    // Glyph 1 is cleared first so that only the sign's rows remain set in its cell.
    for (int row = 0; row < 8; ++row) setRow(1, row, 0);
    for (const auto& line : kUnlimitedSign) setRow(1, line.row, line.bits);
    // The 16 glyph columns by 8 glyph rows fill y 0-63, so the solid block sits just below them.
    for (int y = 64; y < 80; ++y)
        for (int x = 0; x < 16; ++x) texels[size_t(y) * kFontAtlasWidth + size_t(x)] = 255;
    return texels;
}

bool UiRenderer::Init() {
    // Both programs share one vertex shader; a failure returns before any texture, vertex array or
    // buffer is made.
    if (!uiProgram.Load(ShaderPath("ui.vert").c_str(), ShaderPath("ui.frag").c_str())) return false;
    if (!spriteProgram.Load(ShaderPath("ui.vert").c_str(), ShaderPath("uisprite.frag").c_str())) return false;

    const std::vector<uint8_t> atlas = BuildFontAtlas();
    glCreateTextures(GL_TEXTURE_2D, 1, &fontTexture);
    glTextureStorage2D(fontTexture, 1, GL_R8, kFontAtlasWidth, kFontAtlasHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(fontTexture, 0, 0, 0, kFontAtlasWidth, kFontAtlasHeight, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.data());
    // Puts the unpack alignment back to GL's default of 4 for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest filtering keeps the font's pixels hard-edged when scaled.
    glTextureParameteri(fontTexture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(fontTexture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(fontTexture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(fontTexture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glCreateVertexArrays(1, &vertexArray);
    const struct {
        GLuint index;
        GLint size;
        GLenum type;
        GLboolean normalised;
        GLuint offset;
    } attributes[] = {{0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x)},
                      {1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u)},
                      {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, colour)},
                      {3, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, cell)}};
    for (const auto& attribute : attributes) {
        glEnableVertexArrayAttrib(vertexArray, attribute.index);
        glVertexArrayAttribFormat(vertexArray, attribute.index, attribute.size, attribute.type, attribute.normalised,
                                  attribute.offset);
        glVertexArrayAttribBinding(vertexArray, attribute.index, 0);
    }
    // Comes after the vertex array exists, because ReserveVertices binds the new buffer to it.
    ReserveVertices(kMinimumCapacity);
    return true;
}

void UiRenderer::Shutdown() {
    uiProgram.Destroy();
    spriteProgram.Destroy();
    if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (fontTexture != 0) glDeleteTextures(1, &fontTexture);
    // Zeroed handles make a repeated Shutdown skip the GL deletes, and force the next
    // ReserveVertices to make a new buffer.
    vertexArray = vertexBuffer = fontTexture = 0;
    capacity = 0;
}

// Commands are cleared, so each frame's sheet cells need a BeginSheet first; `outline` and
// `record` carry over.
void UiRenderer::BeginFrame(int32_t viewportWidth, int32_t viewportHeight) {
    width = viewportWidth;
    height = viewportHeight;
    uiVertices.clear();
    spriteVertices.clear();
    commands.clear();
    fills.clear();
}

void UiRenderer::PushQuad(float x, float y, float w, float h, float uLeft, float vTop, float uRight, float vBottom,
                          uint32_t colour) {
    // An all-zero cell marks the vertex as text or solid fill rather than a sheet cell.
    const float noCell[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    AppendQuad(uiVertices, x, y, w, h, uLeft, vTop, uRight, vBottom, colour, noCell);
}

namespace {

// The texel at (8, 68), inside the solid block.
void PushSolid(UiRenderer& batch, float x, float y, float w, float h, uint32_t colour) {
    // All four corners share one coordinate, 0.0625 x 128 = 8 and 0.85 x 80 = 68, so every
    // fragment reads that single full texel and the quad takes the flat colour.
    batch.PushQuad(x, y, w, h, 0.0625f, 0.85f, 0.0625f, 0.85f, colour);
}

void RecordBox(UiBoxRecord* record, UiBoxKind kind, float x, float y, float w, float h, uint32_t colour,
               std::string text = {}) {
    // With no record attached this does nothing, and the text argument is dropped.
    if (record != nullptr) record->push_back(UiBox{kind, x, y, w, h, colour, std::move(text)});
}

}  // namespace

void UiRenderer::FillRect(float x, float y, float w, float h, uint32_t colour) {
    RecordBox(record, UiBoxKind::Rect, x, y, w, h, colour);
    fills.push_back(UiFill{x, y, w, h, colour, false});
    PushSolid(*this, x, y, w, h, colour);
}

void UiRenderer::StrokeRect(float x, float y, float w, float h, float thickness, uint32_t colour) {
    RecordBox(record, UiBoxKind::Outline, x, y, w, h, colour);
    // The top and bottom bands span the full width, and the sides fit between them, so no corner
    // is blended twice. For a 100 x 40 box with t = 2, that is 100 x 2 at y and y + 38, and 2 x 36
    // at y + 2.
    const float t = thickness;
    PushSolid(*this, x, y, w, t, colour);
    PushSolid(*this, x, y + h - t, w, t, colour);
    PushSolid(*this, x, y + t, t, h - 2.0f * t, colour);
    PushSolid(*this, x + w - t, y + t, t, h - 2.0f * t, colour);
}

void UiRenderer::DrawText(float x, float y, const char* text, float scale, uint32_t colour) {
    if (text == nullptr) return;
    // Each glyph is a square of 8 pixels times scale, so scale 2 gives 16 pixels.
    const float advance = 8.0f * scale;
    // Glyphs start on whole pixels so that nearest sampling keeps every font pixel the same size.
    const float x0 = std::floor(x + 0.5f);
    const float y0 = std::floor(y + 0.5f);
    float penX = x0, penY = y0;
    if (record != nullptr) {
        // One box per line, from its first to its last drawn glyph.
        const std::string all(text);
        size_t start = 0;
        // `<=` lets the last line, with no newline after it, be measured. Example: "  hi " at
        // scale 1 gives first 2 and last 3, so a box at x0 + 16 with width 16 holding "hi".
        for (float lineY = y0; start <= all.size(); lineY += advance) {
            const size_t end = std::min(all.find('\n', start), all.size());
            const std::string line = all.substr(start, end - start);
            const size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos) {
                const size_t last = line.find_last_not_of(' ');
                RecordBox(record, UiBoxKind::Text, x0 + float(first) * advance, lineY,
                          float(last + 1 - first) * advance, advance, colour, line.substr(first, last + 1 - first));
            }
            start = end + 1;
        }
    }
    // Spaces and bytes of 128 or more take no quad but still advance the pen; '\n' goes back to x0
    // one line down.
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            penX = x0;
            penY += advance;
            continue;
        }
        if (c != ' ' && c < 128) {
            // For 'A', column 8 and row 32 give u from 8/128 + 1/256 and v from 32/80 + 1/160;
            // half a texel is 1/256 across and 1/160 down.
            const float column = float(8 * (c % 16)), row = float(8 * (c / 16));
            // Half a texel in from the cell's edges, so that no neighbouring glyph bleeds in.
            PushQuad(penX, penY, advance, advance, column / 128.0f + 1.0f / 256.0f, row / 80.0f + 1.0f / 160.0f,
                     (column + 8.0f) / 128.0f - 1.0f / 256.0f, (row + 8.0f) / 80.0f - 1.0f / 160.0f, colour);
        }
        penX += advance;
    }
}

void UiRenderer::DrawTextCentered(float cx, float y, const char* text, float scale, uint32_t colour) {
    // Every line starts at the same left edge, so multi-line text is centred as a block on its
    // widest line.
    DrawText(cx - MeasureText(text, scale) / 2.0f, y, text, scale, colour);
}

float UiRenderer::MeasureText(const char* text, float scale) {
    if (text == nullptr) return 0.0f;
    // Counts every byte but '\n' as one advance, as DrawText moves its pen: "ab\ncde" measures 3 x
    // 8 x scale.
    size_t longest = 0, line = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            line = 0;
            continue;
        }
        longest = std::max(longest, ++line);
    }
    return float(longest) * 8.0f * scale;
}

void UiRenderer::BeginSheet(uint32_t texture, int32_t columns, int32_t rows, int32_t textureWidth,
                            int32_t textureHeight) {
    UiDrawCmd command;
    command.texture = texture;
    // The clamps to 1 keep the divisions in DrawSheetCellPart and Render away from zero.
    command.columns = std::max(columns, 1);
    command.rows = std::max(rows, 1);
    command.textureWidth = std::max(textureWidth, 1);
    command.textureHeight = std::max(textureHeight, 1);
    command.outline = outline;
    // An offset into `spriteVertices`, which is also the start of the draw, since that list is
    // uploaded from offset 0.
    command.firstVertex = spriteVertices.size();
    // A command that drew nothing would only cost a draw call: the new one takes its place.
    if (!commands.empty() && commands.back().vertexCount == 0)
        commands.back() = command;
    else
        commands.push_back(command);
}

// Kept for later sheets, and applied to the open command at once.
void UiRenderer::SetOutline(float outlineWidth) {
    outline = outlineWidth;
    if (!commands.empty()) commands.back().outline = outlineWidth;
}

// Only the open command changes; the next BeginSheet starts again from UiDrawCmd's defaults.
void UiRenderer::SetShine(float position, float shineWidth, float strength) {
    if (commands.empty()) return;
    UiDrawCmd& command = commands.back();
    command.shinePosition = position;
    command.shineWidth = std::max(shineWidth, 0.0001f);
    command.shineStrength = strength;
}

void UiRenderer::SetCooldown(float fraction, float second) {
    if (commands.empty()) return;
    UiDrawCmd& command = commands.back();
    // A comparison with NaN is false, so it falls to 0.
    command.cooldownFraction = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f;  // NaN gives 0
    command.cooldownSecond = second;
}

void UiRenderer::DrawSheetCell(float x, float y, float w, float h, int32_t column, int32_t row, uint32_t colour) {
    DrawSheetCellPart(x, y, w, h, column, row, colour, 0.0f, 0.0f, 1.0f, 1.0f);
}

void UiRenderer::DrawSheetCellPart(float x, float y, float w, float h, int32_t column, int32_t row, uint32_t colour,
                                   float s0, float t0, float s1, float t1) {
    if (commands.empty()) return;
    UiDrawCmd& command = commands.back();
    // With no open command, no texture, or a cell outside the grid, nothing is drawn, recorded or
    // added to `fills`.
    if (command.texture == 0 || column < 0 || column >= command.columns || row < 0 || row >= command.rows) return;
    // The inset keeps nearest and linear sampling inside the cell.
    const float cell[4] = {float(column) / float(command.columns) + kCellInset,
                           float(row) / float(command.rows) + kCellInset,
                           float(column + 1) / float(command.columns) - kCellInset,
                           float(row + 1) / float(command.rows) - kCellInset};
    // s0 to t1 choose part of the cell. With 4 columns, column 1 and s0 = 0.5, cell[0] = 0.2505
    // and du = 0.249, so the left u is 0.375.
    const float du = cell[2] - cell[0], dv = cell[3] - cell[1];
    RecordBox(record, UiBoxKind::Cell, x, y, w, h, colour);
    fills.push_back(UiFill{x, y, w, h, colour, true});
    AppendQuad(spriteVertices, x, y, w, h, cell[0] + du * s0, cell[1] + dv * t0, cell[0] + du * s1, cell[1] + dv * t1,
               colour, cell);
    command.vertexCount += 6;
}

void UiRenderer::ReserveVertices(uint64_t count) {
    if (count <= capacity && vertexBuffer != 0) return;
    // Init asks for exactly the minimum and gets exactly that, not twice it.
    capacity = count <= kMinimumCapacity ? kMinimumCapacity : 2 * count;
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    glCreateBuffers(1, &vertexBuffer);
    glNamedBufferStorage(vertexBuffer, GLsizeiptr(capacity * sizeof(UiVertex)), nullptr, GL_DYNAMIC_STORAGE_BIT);
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, sizeof(UiVertex));
}

void UiRenderer::Render() {
    // With nothing queued, the GL state is left untouched.
    if (uiVertices.empty() && spriteVertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vertexArray);
    const float viewport[2] = {float(width), float(height)};

    if (!uiVertices.empty()) {
        // The sprite pass below overwrites this same buffer from offset 0; GL's command order
        // makes this draw use the data uploaded before it.
        ReserveVertices(uiVertices.size());
        glNamedBufferSubData(vertexBuffer, 0, GLsizeiptr(uiVertices.size() * sizeof(UiVertex)), uiVertices.data());
        uiProgram.Use();
        uiProgram.SetVec2("uViewport", viewport);
        uiProgram.SetInt("uFont", 0);
        glBindTextureUnit(0, fontTexture);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(uiVertices.size()));
    }

    if (!spriteVertices.empty()) {
        ReserveVertices(spriteVertices.size());
        glNamedBufferSubData(vertexBuffer, 0, GLsizeiptr(spriteVertices.size() * sizeof(UiVertex)),
                             spriteVertices.data());
        spriteProgram.Use();
        spriteProgram.SetVec2("uViewport", viewport);
        spriteProgram.SetInt("uSheet", 0);
        for (const UiDrawCmd& command : commands) {
            if (command.texture == 0 || command.vertexCount == 0) continue;
            // Outline pixels become texture coordinates: 2 pixels on a 256-wide sheet give 2/256 =
            // 0.0078.
            const float outlineReach[2] = {command.outline / float(command.textureWidth),
                                           command.outline / float(command.textureHeight)};
            const float shine[3] = {command.shinePosition, command.shineWidth, command.shineStrength};
            const float cooldown[2] = {command.cooldownFraction, command.cooldownSecond};
            spriteProgram.SetVec2("uOutline", outlineReach);
            spriteProgram.SetVec3("uShine", shine);
            spriteProgram.SetVec2("uCooldown", cooldown);
            glBindTextureUnit(0, command.texture);
            glDrawArrays(GL_TRIANGLES, GLint(command.firstVertex), GLsizei(command.vertexCount));
        }
    }

    // Leaves blending off and culling and depth test on, whatever they were before Render.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

// Lets later rectangles and text land over cells already drawn. The copy of the last command,
// emptied of vertices, lets DrawSheetCell go on without a new BeginSheet; `fills` and `record` are
// kept.
void UiRenderer::Flush() {
    Render();
    uiVertices.clear();
    spriteVertices.clear();
    if (commands.empty()) return;
    UiDrawCmd last = commands.back();
    last.firstVertex = 0;
    last.vertexCount = 0;
    commands.clear();
    commands.push_back(last);
}

}  // namespace render
