#pragma once
// Filling one shared map world of the server from a map file, with the greybox level when the
// file cannot be used. Server::LoadRoomMap picks the file of a map index and calls this once.
#include <cstdint>
#include <optional>
#include <string>

#include "game/tuning.h"
#include "net/server.h"

namespace net {

// Loads the map file at `path` into `map` at the tuning's map scale, sets its kill-floor height
// and works out its sides' spawn spots; when the file gives no usable level, `map` becomes the
// greybox level with no spawn points. `index` and `displayName` name the map in the one line
// printed. True when the file was used.
bool FillServerMap(ServerMap& map, int index, const char* displayName, const std::string& path,
                   const tune::Tuning& tuning);

// Works out where the members of both sides of a full room spawn on this map (SideSpawnSpot), for
// every order a room can hold, from the map's spawn points as they are now. FillServerMap does it
// as the map is loaded, so no spawn in a match pays for it.
void WorkOutSideSpawnSpots(ServerMap& map, const tune::Tuning& tuning);

// Where the member of `side` (red or blue) with this order among the side's members of a room
// spawns on this map: the side's spawn points in turn, and once every point has a member, a spiral
// around each point; a spot where the body would not stand clear of the level in sight of its
// point, or would stand in a spot of an earlier order of either side, gives way to the nearest one
// that is all right (FindSpawnSpot). Worked out for both sides together, order by order, when the
// map is loaded (again should its spawn points change), so a member has the same spot at every
// life and in every room on the map; he spawns beside it only while a live player stands in it.
// Nothing when the side has no spawn points.
std::optional<glm::vec3> SideSpawnSpot(ServerMap& map, uint8_t side, int order, const tune::Tuning& tuning);

}  // namespace net
