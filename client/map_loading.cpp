/*
 * Keeps the client's level in step with the chosen map. LoadMap clears what the previous map left
 * and calls LoadMapFile, which fills the geometry, the collision world, the lights and the drawn
 * model, or builds the greybox when the file or the collision grid refuses. DestroyMap frees the
 * drawn parts and forgets the index.
 */
#include "client/map_loading.h"

#include <cstdio>
#include <string>

#include "client/map_lights.h"
#include "game/asset_paths.h"
#include "game/match_options.h"

void LoadMap(ClientMap& map, int index, const tune::Tuning& tuning)
{
    // For example, -1 or GetMapCount() loads the first map.
    if (index < 0 || index >= GetMapCount()) {
        index = 0;
    }
    if (index == map.index) {
        return;
    }
    const MapInfo& info = GetMapInfo(index);
    std::printf("[map] loading %s\n", info.displayName);
    map.geometry.Clear();
    map.model.Destroy();
    map.modelLoaded = false;
    map.debugMesh.Destroy();
    // Set before loading, so a map that fell back to the greybox counts as loaded and the same
    // index is not retried.
    map.index = index;

    LoadMapFile(map, AssetPath(info.mapFile), tuning);
}

void LoadMapFile(ClientMap& map, const std::string& path, const tune::Tuning& tuning)
{
    map.loaded = LoadMapGeometry(map.geometry, path, MapScale(tuning));
    if (map.loaded) {
        // A copy: the collision world takes its triangles by move while the geometry keeps its
        // own.
        std::vector<Triangle> triangles = map.geometry.triangles;
        if (!map.world.SetTriangles(std::move(triangles))) {
            // The server refuses the same level and plays the greybox; so must the prediction.
            std::fprintf(stderr, "[map] %s is refused by the collision grid\n", path.c_str());
            map.loaded = false;
        }
    }
    if (!map.loaded) {
        std::fprintf(stderr, "[map] falling back to the greybox test level\n");
        // Spawn points read from a file that failed belong to a level that is not there.
        map.geometry.Clear();
        map.world.BuildGreybox();
        BuildLevelDebugMesh(map.debugMesh, map.world, tuning.renderer);
        map.lights = MapPointLights({}, tuning);
        return;
    }
    map.lights = MapPointLights(map.geometry.lights, tuning);
    // The drawn model is loaded only once collision has succeeded.
    map.modelLoaded = map.model.Load(path.c_str(), render::LevelModelOptions(tuning));
    if (!map.modelLoaded) {
        std::fprintf(stderr, "[map] loaded for collision but not for drawing\n");
    }
}

void DestroyMap(ClientMap& map)
{
    map.model.Destroy();
    map.modelLoaded = false;
    map.debugMesh.Destroy();
    // With the index at -1, the next LoadMap loads even the map that was shown before.
    map.index = -1;
}
