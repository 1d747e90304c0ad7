#include "content/caching_url_resource_provider.h"
#include "platform/core/files.h"

#include <unistd.h>

#include <filesystem>

#include "content/digest.h"
#include "content/file_util.h"

namespace fs = std::filesystem;

namespace kestrova::player {

CachingUrlResourceProvider::CachingUrlResourceProvider(std::string cacheDirectory)
    : cacheDirectory_(std::move(cacheDirectory)) {
  std::error_code ec;
  fs::create_directories(cacheDirectory_, ec);
}

std::string CachingUrlResourceProvider::CachePath(const std::string& name) const {
  // Always below the folder: a Base64 text that starts with "/" must not
  // become an absolute path.
  std::string path = cacheDirectory_;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path + digest::Base64(digest::AsBytes(name));
}

void CachingUrlResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  if (name.empty()) {
    onLoaded(nullptr);
    return;
  }
  const std::string cachePath = CachePath(name);
  if (auto cached = platform::Files::ReadAllBytes(cachePath)) {
    onLoaded(std::make_shared<Bytes>(std::move(*cached)));
    return;
  }
  UrlResourceProvider::LoadDataImplementation(name, [cachePath, onLoaded = std::move(onLoaded)](BytesPtr data) {
    if (data) {
      // Names whose Base64 holds a "/" live in a subfolder, made here.
      std::error_code ec;
      fs::create_directories(fs::path(cachePath).parent_path(), ec);
      const std::string tmp = cachePath + "_";
      if (platform::Files::WriteAtomic(tmp, *data, ".part")) {
        // A hard link never replaces a file already there; then drop the name.
        (void)::link(tmp.c_str(), cachePath.c_str());
        ::unlink(tmp.c_str());
      }
    }
    onLoaded(std::move(data));
  });
}

}  // namespace kestrova::player
