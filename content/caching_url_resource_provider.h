#pragma once
// A URL provider that keeps every downloaded file in a cache folder, one file
// per name (the Base64 text of the name, as passed), and serves later loads
// of that name from it before the call returns, without a request. Cached
// files are never checked, refreshed or deleted. A download is written to the
// cache name plus "_" and moved into place only when no file is there yet.

#include <string>

#include "content/url_resource_provider.h"

namespace kestrova::player {

class CachingUrlResourceProvider : public UrlResourceProvider {
 public:
  explicit CachingUrlResourceProvider(std::string cacheDirectory);

  const std::string& cacheDirectory() const { return cacheDirectory_; }
  std::string CachePath(const std::string& name) const;

  using UrlResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;

 private:
  std::string cacheDirectory_;
};

}  // namespace kestrova::player
