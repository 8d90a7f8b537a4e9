/*
 * Runs the map generator twice into a temporary folder and checks that every listed output is
 * non-empty and byte-identical across the two runs. It then loads the two level meshes found
 * through AssetPath. For each primitive it checks that the material has a base-colour texture
 * whose image bytes can be read, and that the primitive carries normals and texture coordinates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/asset_paths.h"
#include "game/gltf_document.h"
#include "support/temp_folder.h"
#include "tools/assetgen/generators.h"

namespace {

// The extra parentheses around the first iterator keep the declaration from being parsed as a
// function declaration.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each map has three files: its mesh, its gameplay data and a preview image. kFiles[0] and
// kFiles[3] are the two meshes.
const char* kFiles[] = {
    "maps/Map One/map_one.glb", "maps/Map One/map_one.gameplay.json", "maps/Map One/preview.png",
    "maps/Map Two/Map_Two.glb", "maps/Map Two/Map_Two.gameplay.json", "maps/Map Two/preview.png",
};

TEST(MapsGenerator, WritesTheSameBytesEveryRun) {
    const testsupport::TempFolder folder;
    const std::filesystem::path base = folder.Path();
    ASSERT_TRUE(GenerateMaps((base / "a").string()));
    ASSERT_TRUE(GenerateMaps((base / "b").string()));
    for (const char* file : kFiles) {
        const std::string a = ReadAll(base / "a" / file);
        // A file that was never written also reads as empty, so this catches a missing output.
        ASSERT_FALSE(a.empty()) << file;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files in full.
        EXPECT_TRUE(a == ReadAll(base / "b" / file)) << file;
    }
}

// The renderer draws the same files: every level mesh carries a material with an embedded texture.
TEST(MapsGenerator, LevelMeshesHaveTexturedMaterials) {
    for (const char* file : {kFiles[0], kFiles[3]}) {
        GltfDocument doc;
        ASSERT_TRUE(LoadGltfDocument(doc, AssetPath(file), "[test]")) << file;
        ASSERT_FALSE(doc.model.meshes.empty());
        for (const tinygltf::Mesh& mesh : doc.model.meshes) {
            for (const tinygltf::Primitive& primitive : mesh.primitives) {
                ASSERT_GE(primitive.material, 0) << mesh.name;
                // The check above rules out a negative index before it is cast to size_t.
                const tinygltf::Material& material = doc.model.materials[size_t(primitive.material)];
                const int texture = material.pbrMetallicRoughness.baseColorTexture.index;
                ASSERT_GE(texture, 0) << material.name;
                const unsigned char* png = nullptr;
                size_t size = 0;
                EXPECT_TRUE(GltfImageBytes(doc, doc.model.textures[size_t(texture)].source, &png, &size))
                    << material.name;
                EXPECT_GE(GltfFindAttribute(primitive, "NORMAL"), 0);
                EXPECT_GE(GltfFindAttribute(primitive, "TEXCOORD_0"), 0);
            }
        }
    }
}

}  // namespace
