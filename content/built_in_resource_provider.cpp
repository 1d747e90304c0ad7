/*
 * Moves a packaged asset's bytes into a shared buffer for the callback, or passes null when none
 * load.
 */
#include "content/built_in_resource_provider.h"

#include "platform/core/assets.h"

namespace kestrova::player {

void BuiltInResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  auto bytes = platform::Assets::LoadBytes(name);
  onLoaded(bytes ? std::make_shared<Bytes>(std::move(*bytes)) : nullptr);
}

}  // namespace kestrova::player
