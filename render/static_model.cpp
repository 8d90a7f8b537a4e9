/*
 * Builds static models on the GPU, either from a glTF file through the shared document and mesh
 * readers, or from part lists assembled in code. Both paths end in UploadStatic: one vertex
 * buffer, one 32-bit index buffer and a vertex array with position, packed normal and texture
 * coordinate, with each submesh naming its own range of the shared indices. The model owns the
 * textures it uploads and frees them with its buffers in Destroy, which each loader calls first,
 * so loading into a model that already has data releases the old GPU objects. Socket lookup by
 * name and the options for loading the level sit here too.
 */
#include "render/static_model.h"

#include <glad/gl.h>

#include <cstddef>
#include <cstdio>
#include <unordered_map>

#include "game/gltf_document.h"
#include "game/map_geometry.h"
#include "game/tuning.h"
#include "render/model_texture.h"
#include "render/skinned_mesh_reader.h"
#include "render/vertex_packing.h"

namespace render {

namespace {

void UploadStatic(StaticModel& model, const std::vector<StaticVertex>& vertices, const std::vector<uint32_t>& indices) {
    glCreateBuffers(1, &model.vertexBuffer);
    // Storage flags 0 make both buffers immutable: their contents are fixed at creation and cannot
    // be updated later.
    glNamedBufferStorage(model.vertexBuffer, GLsizeiptr(vertices.size() * sizeof(StaticVertex)), vertices.data(), 0);
    glCreateBuffers(1, &model.indexBuffer);
    glNamedBufferStorage(model.indexBuffer, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), 0);
    glCreateVertexArrays(1, &model.vertexArray);
    const GLuint vao = model.vertexArray;
    glVertexArrayVertexBuffer(vao, 0, model.vertexBuffer, 0, sizeof(StaticVertex));
    glVertexArrayElementBuffer(vao, model.indexBuffer);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexArrayAttrib(vao, a);
        glVertexArrayAttribBinding(vao, a, 0);
    }
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, offsetof(StaticVertex, position));
    // The normal is four signed 10/10/10/2 components read as normalised values, the form
    // PackNormal produces.
    glVertexArrayAttribFormat(vao, 1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, offsetof(StaticVertex, normal));
    glVertexArrayAttribFormat(vao, 2, 2, GL_FLOAT, GL_FALSE, offsetof(StaticVertex, uv));
    model.vertexCount = uint32_t(vertices.size());
    model.indexCount = uint32_t(indices.size());
}

}  // namespace

bool StaticModel::Load(const char* path, const StaticModelOptions& options) {
    Destroy();
    GltfDocument doc;
    if (!LoadGltfDocument(doc, path ? path : "", "[model]")) return false;
    StaticMeshData data;
    if (!ReadStaticMesh(doc, options, data)) return false;

    // Textures are keyed by image, so submeshes sharing one image share one upload. A failed
    // upload (0) is cached as well, so it is not retried and those submeshes keep texture 0; only
    // non-zero textures go into `textures`, the list Destroy deletes.
    std::unordered_map<int, uint32_t> byImage;
    for (size_t s = 0; s < data.submeshes.size(); ++s) {
        const int image = TextureImage(doc, data.submeshTextures[s]);
        if (image < 0) continue;
        const auto cached = byImage.find(image);
        if (cached != byImage.end()) {
            data.submeshes[s].texture = cached->second;
            continue;
        }
        const uint32_t texture = UploadModelTexture(doc, data.submeshTextures[s], options.textureSizeCap, options.anisotropy);
        if (texture != 0) textures.push_back(texture);
        byImage.emplace(image, texture);
        data.submeshes[s].texture = texture;
    }

    // Fields are set only after reading succeeds; an earlier failure leaves the model as Destroy
    // left it.
    rootTransform = data.rootTransform;
    boundsMin = data.boundsMin;
    boundsMax = data.boundsMax;
    submeshes = std::move(data.submeshes);
    sockets = std::move(data.sockets);
    // Only submeshes and sockets were moved out of `data`, so its vertices and indices are still
    // whole here.
    UploadStatic(*this, data.vertices, data.indices);
    std::printf("[model] %s: %u verts, %zu submesh(es), %zu socket(s)\n", path, vertexCount, submeshes.size(),
                sockets.size());
    for (const StaticSubmesh& submesh : submeshes) {
        std::printf("[model]   submesh %u indices%s%s%s\n", submesh.indexCount, submesh.texture ? ", textured" : "",
                    submesh.doubleSided ? ", double-sided" : "", submesh.unlit ? ", unlit" : "");
    }
    for (const StaticSubmesh& submesh : submeshes) {
        if (submesh.emissive != glm::vec3(0.0f)) {
            std::printf("[model]   emissive submesh %.2f %.2f %.2f\n", double(submesh.emissive.r),
                        double(submesh.emissive.g), double(submesh.emissive.b));
        }
    }
    for (const ModelSocket& socket : sockets) std::printf("[model]   socket '%s'\n", socket.name.c_str());
    return true;
}

// Each part's indices are appended in order, so a part starts where the earlier ones end: parts of
// 6 and 3 indices get firstIndex 0 and 6. Every submesh gets the box of the whole vertex list, not
// just its own part.
bool StaticModel::BuildFromParts(const std::vector<PartVertex>& vertices, const std::vector<ModelPart>& parts,
                                 const std::string& name) {
    Destroy();
    if (vertices.empty() || parts.empty()) return false;
    std::vector<StaticVertex> packed(vertices.size());
    glm::vec3 lo = vertices[0].position;
    glm::vec3 hi = vertices[0].position;
    for (size_t v = 0; v < vertices.size(); ++v) {
        const PartVertex& source = vertices[v];
        packed[v].position[0] = source.position.x;
        packed[v].position[1] = source.position.y;
        packed[v].position[2] = source.position.z;
        packed[v].normal = PackNormal(source.normal.x, source.normal.y, source.normal.z);
        packed[v].uv[0] = source.uv.x;
        packed[v].uv[1] = source.uv.y;
        lo = glm::min(lo, source.position);
        hi = glm::max(hi, source.position);
    }
    std::vector<uint32_t> indices;
    std::vector<StaticSubmesh> built;
    for (const ModelPart& part : parts) {
        StaticSubmesh submesh;
        submesh.firstIndex = uint32_t(indices.size());
        submesh.indexCount = uint32_t(part.indices.size());
        submesh.baseColour = part.baseColour;
        submesh.doubleSided = part.doubleSided;
        submesh.alphaBlend = part.alphaBlend;
        submesh.unlit = part.unlit;
        submesh.emissive = part.emissive;
        submesh.boxMin = lo;
        submesh.boxMax = hi;
        for (uint32_t index : part.indices) {
            // Indices are checked against the shared vertex list before anything is uploaded; a
            // bad one returns false with the model left empty.
            if (index >= vertices.size()) {
                std::fprintf(stderr, "[model] %s: index %u past %zu vertices\n", name.c_str(), index, vertices.size());
                return false;
            }
        }
        indices.insert(indices.end(), part.indices.begin(), part.indices.end());
        built.push_back(submesh);
    }
    // Parts that together hold no indices give no model.
    if (indices.empty()) return false;
    boundsMin = lo;
    boundsMax = hi;
    submeshes = std::move(built);
    UploadStatic(*this, packed, indices);
    std::printf("[model] %s: %u verts, %zu part(s), built\n", name.c_str(), vertexCount, parts.size());
    return true;
}

void StaticModel::Destroy() {
    if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    // All owned textures are freed in one call; shared ones appear in the list only once, so none
    // is deleted twice.
    if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
    textures.clear();
    submeshes.clear();
    sockets.clear();
    vertexArray = vertexBuffer = indexBuffer = 0;
}

bool StaticModel::FindSocket(const char* name, glm::mat4& out) const {
    // A case-insensitive exact match wins first, even when a suffixed name comes earlier in the
    // list. Otherwise the first socket named by the query followed by '_' or '.' is taken:
    // "muzzle" finds "Muzzle_01" or "muzzle.001", but not "muzzles".
    if (!name) return false;
    const std::string query = ToLowerCopy(name);
    for (const ModelSocket& socket : sockets) {
        if (ToLowerCopy(socket.name.c_str()) == query) {
            out = socket.transform;
            return true;
        }
    }
    for (const ModelSocket& socket : sockets) {
        const std::string lower = ToLowerCopy(socket.name.c_str());
        if (lower.size() > query.size() && lower.compare(0, query.size(), query) == 0 &&
            (lower[query.size()] == '_' || lower[query.size()] == '.')) {
            out = socket.transform;
            return true;
        }
    }
    return false;
}

StaticModelOptions LevelModelOptions(const tune::Tuning& tuning) {
    StaticModelOptions options;
    // Each spawn kind's name goes in as a skip prefix for the mesh reader; scale, texture cap,
    // anisotropy and chunk size come from the tuning.
    for (const SpawnKind& kind : GetSpawnKinds()) options.skipPrefixes.push_back(kind.name);
    options.worldTransforms = 1;
    options.scale = MapScale(tuning);
    options.textureSizeCap = tuning.renderer.textureSizeCap;
    options.anisotropy = tuning.renderer.levelAnisotropy;
    options.chunkSize = tuning.renderer.levelChunkSize;
    return options;
}

}  // namespace render
