#pragma once
// Files packaged with the build, looked up by resource path without extension
// ("images/logo" finds images/logo.png). Used by the dynamic image widget,
// never as the current provider. Loads complete before the call returns; the
// bytes belong to the consumer. A missing resource gives null, unlogged.

#include "content/resource_provider.h"

namespace kestrova::player {

class BuiltInResourceProvider : public ResourceProvider {
 public:
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
};

}  // namespace kestrova::player
