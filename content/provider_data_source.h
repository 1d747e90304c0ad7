#pragma once
// Feeds the story data loader from a content provider: the one given, or the
// process-wide current provider at the time of each load.

#include <memory>
#include <string>

#include "content/resource_provider.h"
#include "data/story_data_loader.h"

namespace kestrova::player {

class ProviderDataSource : public data::IDataSource {
 public:
  explicit ProviderDataSource(std::shared_ptr<ResourceProvider> provider = nullptr)
      : provider_(std::move(provider)) {}

  void LoadData(const std::string& path, Done done) override;

 private:
  std::shared_ptr<ResourceProvider> provider_;
};

}  // namespace kestrova::player
