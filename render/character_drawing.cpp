/*
 * Draws skinned characters and keeps the per-instance data their shaders read. Transforms and
 * values are appended to CPU-side vectors between ClearInstances and UploadInstances, which copies
 * them into storage buffers bound at slots 0 and 2. AddInstances returns the first index of a
 * batch so that SetInstanceValues can later overwrite that batch's values. DrawCharacterInstance
 * sets the skinned program's uniforms and draws every submesh, after an optional outline pass.
 * DrawCharacterFaded draws a translucent character as a depth-only pass and then a blended pass at
 * that same depth, so only the model's nearest surface is blended.
 */
#include <glad/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "render/renderer.h"
#include "render/skinned_model.h"

namespace render {

namespace {

// Each submesh binds its own texture, else the model's albedo, else white: never the previous
// submesh's.
void DrawSkinnedSubmeshes(const SkinnedModel& model, uint32_t whiteTexture) {
    for (const SkinnedSubmesh& submesh : model.submeshes) {
        // The fallback is chosen per submesh, so a submesh without a texture of its own shows the
        // model's albedo, or plain white when that is also 0.
        const uint32_t texture = submesh.texture != 0 ? submesh.texture
                                 : model.albedoTexture != 0 ? model.albedoTexture
                                                            : whiteTexture;
        glBindTextureUnit(0, texture);
        // Indices are 32-bit unsigned ints, so the byte offset is four times the first index:
        // firstIndex 300 starts at byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(submesh.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(submesh.firstIndex) * 4));
    }
}

}  // namespace

void Renderer::ClearInstances() {
    instanceTransforms.clear();
    instanceValues.clear();
}

int Renderer::AddInstances(const std::vector<glm::mat4>& transforms, const std::vector<float>* values) {
    if (transforms.empty()) return -1;
    const int first = int(instanceTransforms.size());
    instanceTransforms.insert(instanceTransforms.end(), transforms.begin(), transforms.end());
    // Values are taken only when there is one per transform. Otherwise the resize below pads with
    // zeros, so after each call there are exactly as many values as transforms: 3 transforms with
    // 2 values append three zeros.
    if (values && values->size() == transforms.size()) {
        instanceValues.insert(instanceValues.end(), values->begin(), values->end());
    }
    instanceValues.resize(instanceTransforms.size(), 0.0f);
    return first;
}

void Renderer::SetInstanceValues(int first, const std::vector<float>& values) {
    // A batch reaching past the stored values is dropped whole: first 8 with 3 values against 10
    // stored writes nothing.
    if (first < 0 || size_t(first) + values.size() > instanceValues.size()) return;
    std::copy(values.begin(), values.end(), instanceValues.begin() + first);
}

void Renderer::UploadInstances() {
    // With nothing added, nothing is uploaded and the buffers bound earlier stay in place.
    if (instanceTransforms.empty()) return;
    EnsureInstanceCapacity(instanceTransforms.size());
    // 64 bytes per 4x4 float matrix and 4 per float value; capacity is ensured first so that both
    // writes fit.
    glNamedBufferSubData(instanceTransformBuffer, 0, GLsizeiptr(instanceTransforms.size() * 64),
                         instanceTransforms.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, instanceTransformBuffer);
    glNamedBufferSubData(instanceValueBuffer, 0, GLsizeiptr(instanceValues.size() * 4), instanceValues.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, instanceValueBuffer);
}

void Renderer::DrawCharacterInstance(const SkinnedModel& model, int boneOffset, const glm::mat4& modelMatrix,
                                     const glm::mat4& viewProj, const tune::LightingTuning& lighting,
                                     const HitFlash& hitFlash, float opacity) {
    // A negative bone offset draws nothing; the negated test also turns away a NaN opacity.
    if (boneOffset < 0 || !(opacity > 0.0f)) return;
    const bool translucent = opacity < 1.0f;
    // A translucent draw blends and leaves the depth buffer unwritten; both are restored at the
    // end of this method.
    if (translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    Shader& program = skinnedProgram;
    program.Use();
    program.SetFloat("uOpacity", opacity);
    program.SetMat4("uModel", glm::value_ptr(modelMatrix));
    program.SetMat4("uViewProj", glm::value_ptr(viewProj));
    program.SetInt("uBoneOffset", boneOffset);
    program.SetInt("uAlbedo", 0);
    program.SetFloat("uLightBoost", model.unlit ? lighting.unlitLightBoost : 1.0f);
    program.SetFloat("uAlphaCutoff", model.alphaCutoff);
    program.SetVec3("uHitColor", glm::value_ptr(hitFlash.colour));
    program.SetFloat("uHitStrength", hitFlash.strength);
    glBindTextureUnit(0, model.albedoTexture);
    glBindVertexArray(model.vertexArray);
    // The outline pass runs before the main draw and uses the same submesh loop, with the white
    // texture captured by value for its fallback.
    if (outlineEnabled && outlineWidth > 0.0f) {
        const uint32_t white = whiteTexture;
        DrawOutlinePass(program, [&model, white] { DrawSkinnedSubmeshes(model, white); }, outlineWidth);
    }
    // Culling is off only for this draw and is enabled again afterwards.
    if (model.doubleSided) {
        glDisable(GL_CULL_FACE);
        DrawSkinnedSubmeshes(model, whiteTexture);
        glEnable(GL_CULL_FACE);
    } else {
        DrawSkinnedSubmeshes(model, whiteTexture);
    }
    if (translucent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void Renderer::DrawCharacterFaded(const SkinnedModel& model, int boneOffset, const glm::mat4& modelMatrix,
                                  const glm::mat4& viewProj, const tune::LightingTuning& lighting,
                                  const HitFlash& hitFlash, float opacity) {
    if (boneOffset < 0 || !(opacity > 0.0f)) return;
    // Full opacity needs no depth pass: it is a plain opaque draw.
    if (opacity >= 1.0f) {
        DrawCharacterInstance(model, boneOffset, modelMatrix, viewProj, lighting, hitFlash, 1.0f);
        return;
    }
    // The outline is switched off for the depth-only pass, so that pass leaves no outline in
    // depth; width and colour are saved and restored along with it.
    const uint8_t savedEnabled = outlineEnabled;
    const float savedWidth = outlineWidth;
    const float savedColour[3] = {outlineColour[0], outlineColour[1], outlineColour[2]};
    outlineEnabled = 0;
    // With colour writes off, this pass only lays down the model's nearest depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawCharacterInstance(model, boneOffset, modelMatrix, viewProj, lighting, hitFlash, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    outlineEnabled = savedEnabled;
    outlineWidth = savedWidth;
    for (int c = 0; c < 3; ++c) outlineColour[c] = savedColour[c];
    // Equal depth must pass for the blended pass to meet the depth just written; nearer is greater
    // with reversed depth, hence GEQUAL. Surfaces behind the front one fail, so the model's inner
    // layers do not show through.
    glDepthFunc(reversedDepth ? GL_GEQUAL : GL_LEQUAL);
    DrawCharacterInstance(model, boneOffset, modelMatrix, viewProj, lighting, hitFlash, opacity);
    glDepthFunc(reversedDepth ? GL_GREATER : GL_LESS);
}

}  // namespace render
