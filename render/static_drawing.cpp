/*
 * Draws static models with the renderer's static program: an optional outline pass over the whole
 * model, then each submesh culled against the frustum by its box, opaque submeshes first and
 * alpha-blended ones after with depth writes off. Also holds the level's depth prepass, which
 * draws only depth and then leaves depth writes off and the test at equal-or-nearer, so the colour
 * pass that follows shades only the nearest surfaces until RestoreDepthState. A small tracker
 * switches face culling only when a submesh's sidedness changes and turns culling back on at the
 * end. Every path puts blending, depth writes and the cull face back the way it found them, which
 * the frame's other draws rely on.
 */
#include <glad/gl.h>

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "render/renderer.h"
#include "render/static_model.h"

namespace render {

namespace {

// A submesh whose box is one point is never culled and, in DrawStatic, never gets its own light
// list.
bool IsDegenerate(const StaticSubmesh& submesh) { return submesh.boxMin == submesh.boxMax; }

// The axis-aligned box around the eight corners of a box moved by the matrix (w = 1, no division).
void TransformBox(const glm::mat4& m, const glm::vec3& lo, const glm::vec3& hi, glm::vec3& outMin, glm::vec3& outMax) {
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 of the corner number picks x from hi, bit 1 picks y and bit 2 picks z; corner 0
        // seeds both bounds.
        const glm::vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const glm::vec3 moved = glm::vec3(m * glm::vec4(p, 1.0f));
        outMin = corner == 0 ? moved : glm::min(outMin, moved);
        outMax = corner == 0 ? moved : glm::max(outMax, moved);
    }
}

void DrawIndexed(uint32_t firstIndex, uint32_t indexCount) {
    // The offset is in bytes into the bound element buffer, four per 32-bit index: firstIndex 10
    // starts at byte 40.
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(firstIndex) * 4));
}

// Face culling follows each submesh's sidedness, switched only where it changes.
struct CullTracker {
    // Starts on because culling is on between draws.
    bool on = true;
    // A run of double-sided submeshes disables culling once, and the next one-sided submesh turns
    // it back on.
    void Follow(bool doubleSided) {
        if (doubleSided && on) {
            glDisable(GL_CULL_FACE);
            on = false;
        } else if (!doubleSided && !on) {
            glEnable(GL_CULL_FACE);
            on = true;
        }
    }
    void End() {
        // Leaves culling on for whatever draws next.
        if (!on) glEnable(GL_CULL_FACE);
        on = true;
    }
};

}  // namespace

float PropOutlineWidth(const StaticModel& model, const glm::mat4& modelMatrix, float width) {
    // Box extents are scaled by the length of each matrix column, so rotation does not change
    // them. A rifle box 0.1 x 0.2 x 0.9 at scale 1 sorts to middle side 0.2, giving 0.2 / 0.36 ≈
    // 0.56 of `width` (0.01 m of 0.018); a character 0.5 x 0.3 x 1.8 has middle 0.5 and gets the
    // full width.
    const glm::vec3 box = model.boundsMax - model.boundsMin;
    float sides[3];
    for (int axis = 0; axis < 3; ++axis) sides[axis] = box[axis] * glm::length(glm::vec3(modelMatrix[axis]));
    std::sort(sides, sides + 3);
    return width * std::min(sides[1] / kOutlineFullWidthSize, 1.0f);
}

void Renderer::DrawOutlinePass(Shader& program, const std::function<void()>& drawGeometry, float width) {
    // Only the culled face changes here; the caller's pass then draws with culling on and back
    // faces culled, as before, and the outline uniforms are zeroed so that pass is not pushed out.
    program.SetInt("uOutlinePass", 1);
    program.SetFloat("uOutline", width);
    program.SetVec3("uOutlineColor", outlineColour);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    drawGeometry();
    glCullFace(GL_BACK);
    program.SetInt("uOutlinePass", 0);
    program.SetFloat("uOutline", 0.0f);
}

void Renderer::DrawStatic(const StaticModel& model, const glm::mat4& modelMatrix, const glm::mat4& viewProj,
                          const tune::LightingTuning& lighting, const glm::vec4* colourOverride, bool outline,
                          float opacity) {
    // Written as !(opacity > 0) so a NaN opacity also draws nothing.
    if (model.submeshes.empty() || !(opacity > 0.0f)) return;
    const bool translucent = opacity < 1.0f;
    // A faded model blends without writing depth, so it does not hide what is drawn after it; both
    // are undone at the end.
    if (translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    Shader& program = staticProgram;
    program.Use();
    program.SetFloat("uOpacity", opacity);
    program.SetFloat("uShade", staticShade);
    program.SetMat4("uModel", glm::value_ptr(modelMatrix));
    program.SetMat4("uViewProj", glm::value_ptr(viewProj));
    program.SetFloat("uGloss", lighting.gloss);
    program.SetFloat("uSpecular", lighting.specular);
    program.SetFloat("uRim", lighting.rim);
    program.SetVec2("uTextureOffset", glm::value_ptr(textureOffset));
    glBindVertexArray(model.vertexArray);

    // The outline goes first over every submesh, without culling them against the frustum, and the
    // colour pass then covers all of it but the rim.
    if (outline && outlineEnabled && outlineWidth > 0.0f) {
        DrawOutlinePass(
            program,
            [&model] {
                for (const StaticSubmesh& submesh : model.submeshes) DrawIndexed(submesh.firstIndex, submesh.indexCount);
            },
            PropOutlineWidth(model, modelMatrix, outlineWidth));
    }

    const Frustum frustum = ExtractFrustum(viewProj);
    submeshesDrawn = 0;
    submeshesTotal = uint32_t(model.submeshes.size());
    // With the identity matrix the submesh boxes are already in world space: no box transform is
    // needed, and only then are per-submesh light lists used, since they compare those boxes with
    // the light entries.
    const bool transformed = modelMatrix != glm::mat4(1.0f);
    CullTracker culling;
    int32_t lightList[kMaxSubmeshLights];
    auto drawSubmesh = [&](const StaticSubmesh& submesh) {
        const bool degenerate = IsDegenerate(submesh);
        if (!degenerate) {
            glm::vec3 lo = submesh.boxMin;
            glm::vec3 hi = submesh.boxMax;
            if (transformed) TransformBox(modelMatrix, submesh.boxMin, submesh.boxMax, lo, hi);
            if (!BoxInFrustum(frustum, lo, hi)) return;
        }
        ++submeshesDrawn;
        // -1 is sent when no per-submesh list was built, distinct from a built list with 0 lights;
        // with 0 lights the array uniform is left as it was.
        int lightCount = -1;
        if (perSubmeshLightLists && !transformed && !degenerate) {
            lightCount = TouchingLights(lightCullEntries, submesh.boxMin, submesh.boxMax, lightList);
            if (lightCount > 0) program.SetIntArray("uLightList", lightList, lightCount);
        }
        program.SetInt("uLightListCount", lightCount);

        // The override ignores the material: flat colour, no texture, no emission, boost 1 and no
        // alpha blending.
        if (colourOverride) {
            program.SetVec4("uBaseColor", glm::value_ptr(*colourOverride));
            program.SetInt("uHasTexture", 0);
            const float none[3] = {0.0f, 0.0f, 0.0f};
            program.SetVec3("uEmissive", none);
            program.SetFloat("uLightBoost", 1.0f);
            program.SetInt("uAlphaBlend", 0);
            program.SetInt("uAlbedo", 0);
        } else {
            program.SetVec4("uBaseColor", glm::value_ptr(submesh.baseColour));
            program.SetInt("uHasTexture", submesh.texture != 0 ? 1 : 0);
            program.SetVec3("uEmissive", glm::value_ptr(submesh.emissive));
            program.SetFloat("uLightBoost", submesh.unlit ? lighting.unlitLightBoost : 1.0f);
            program.SetInt("uAlphaBlend", submesh.alphaBlend);
            program.SetInt("uAlbedo", 0);
            // An untextured submesh leaves unit 0 bound as it was and relies on uHasTexture 0.
            if (submesh.texture != 0) glBindTextureUnit(0, submesh.texture);
        }
        culling.Follow(submesh.doubleSided != 0);
        DrawIndexed(submesh.firstIndex, submesh.indexCount);
    };
    // See-through materials (a shield's plate) blend over whatever lies behind them, so they come
    // after the opaque ones and leave the depth buffer to them. A colour override draws every
    // submesh solid, in order.
    const auto seeThrough = [colourOverride](const StaticSubmesh& submesh) {
        return colourOverride == nullptr && submesh.alphaBlend != 0;
    };
    bool anySeeThrough = false;
    for (const StaticSubmesh& submesh : model.submeshes) {
        if (seeThrough(submesh)) {
            anySeeThrough = true;
        } else {
            drawSubmesh(submesh);
        }
    }
    if (anySeeThrough) {
        // When the whole model is translucent, blending and the depth mask are already set and are
        // left for the final restore.
        if (!translucent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (const StaticSubmesh& submesh : model.submeshes) {
            if (seeThrough(submesh)) drawSubmesh(submesh);
        }
        if (!translucent) {
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }
    // Before the restore, so the next draw starts with culling on.
    culling.End();
    if (translucent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Only submeshes that are not alpha-blended write depth; blended surfaces stay out of the depth
// buffer so the colour pass still draws behind them.
void Renderer::DrawDepthPrepass(const StaticModel& model, const glm::mat4& modelMatrix, const glm::mat4& viewProj) {
    if (model.submeshes.empty()) return;
    Shader& program = depthOnlyProgram;
    program.Use();
    program.SetMat4("uModel", glm::value_ptr(modelMatrix));
    program.SetMat4("uViewProj", glm::value_ptr(viewProj));
    program.SetFloat("uOutline", 0.0f);
    // Colour writes are off for the prepass, so only depth is written.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const Frustum frustum = ExtractFrustum(viewProj);
    glBindVertexArray(model.vertexArray);
    CullTracker culling;
    for (const StaticSubmesh& submesh : model.submeshes) {
        if (!IsDegenerate(submesh) && !BoxInFrustum(frustum, submesh.boxMin, submesh.boxMax)) continue;
        // A see-through surface must not hide what the colour pass draws behind it.
        if (submesh.alphaBlend != 0) continue;
        culling.Follow(submesh.doubleSided != 0);
        DrawIndexed(submesh.firstIndex, submesh.indexCount);
    }
    culling.End();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The depth of these surfaces is already in the buffer, so the colour pass needs no writes,
    // and a test that passes on equal depth lets the same surfaces through: GEQUAL under reversed
    // depth, LEQUAL otherwise.
    glDepthMask(GL_FALSE);
    glDepthFunc(reversedDepth ? GL_GEQUAL : GL_LEQUAL);
}

}  // namespace render
