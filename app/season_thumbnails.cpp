/*
 * Queues a texture request for each episode that names a thumbnail, then starts the cache once for
 * them all, so that Get can look a picture up by the same path.
 */
#include "app/season_thumbnails.h"

#include <utility>

#include "content/texture_resource.h"

namespace kestrova::player {

void SeasonThumbnails::Load(const drama::DramaData& drama, std::function<void()> done) {
  for (const auto& episode : drama.episodes)
    if (episode.thumbnail && !episode.thumbnail->empty()) cache_.Add<TextureResource>(*episode.thumbnail);
  cache_.Load(std::move(done));
}

TexturePtr SeasonThumbnails::Get(const std::optional<std::string>& thumbnail) {
  if (!thumbnail || thumbnail->empty()) return nullptr;
  return cache_.Get<TexturePtr>(*thumbnail);
}

}  // namespace kestrova::player
