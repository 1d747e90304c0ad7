#pragma once
// SeasonThumbnails: the season list's pictures, one texture per episode that
// names a thumbnail, loaded through the current content provider as one
// resource set. The textures live as long as this object.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/decode_limits.h"
#include "data/story_records.h"
#include "engine/resource_cache.h"

namespace kestrova::player {

class SeasonThumbnails {
 public:
  // Requests every episode's non-empty thumbnail, in order, and calls `done`
  // once all have reported (pictures that fail to load are none).
  void Load(const drama::DramaData& drama, std::function<void()> done);
  // The texture of a thumbnail path; none when absent, empty or not loaded.
  TexturePtr Get(const std::optional<std::string>& thumbnail);

 private:
  ResourceCache cache_;
};

}  // namespace kestrova::player
