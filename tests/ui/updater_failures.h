#pragma once
// What the updater may say when it fails, at its longest: the sentences a screen that shows the
// updater's message must fit into its panel; and the updater's status as the screens are given it.
#include <cstdint>
#include <string>
#include <vector>

#include "online/updater.h"

namespace uitest {

// The updater's status in `state`, a new build out, with `message` as its line.
inline net::Updater::Status UpdaterIn(int32_t state, const char* message)
{
    net::Updater::Status status;
    status.state = static_cast<net::Updater::State>(state);
    status.latestBuild = 85;
    status.message = message;
    return status;
}

inline std::vector<std::string> LongestUpdaterFailures()
{
    // A refused archive names its entry, cut at 80 characters and followed by "...".
    const std::string entry = "../" + std::string(77, 'W') + "...";
    return {
        "The download did not match what the server promised.",
        "Ran out of room while saving the download.",
        "The update server's identity did not match.",
        "There is no space left on the disk to install the update. Your game is untouched.",
        "The update could not be installed. The archive holds " + entry + ", which leaves the install folder.",
        "The update could not be installed. The archive holds a device or other special file, " + entry + ".",
        // Said in the updater's place when there is no update service, with the longest build number.
        "this copy has no update service; get build 4294967295 where you got the game",
    };
}

}  // namespace uitest
