// Where the game's data files are: the `assets` folder of the source tree the game was built
// from, or the folder named by the VARNOK_ASSET_DIR environment variable.
#pragma once

#include <string>

namespace engine {

class Assets {
  public:
    /// Full path of `relative` (e.g. "levels/level01.json") inside the asset folder.
    static std::string path(const std::string& relative);
    static std::string root();
};

}  // namespace engine
