#pragma once
// Content files from a folder of the file system, relative to a root folder.
// Every request completes before the call returns. Paths stay under the root:
// absolute names, parent steps above the root and links leading out of it
// resolve to nothing.

#include <optional>
#include <string>

#include "content/resource_provider.h"

namespace kestrova::player {

class LocalDirectoryProvider : public ResourceProvider {
 public:
  // No root means the application data path; an empty root is the current folder.
  explicit LocalDirectoryProvider(std::optional<std::string> root);

  const std::string& basePath() const { return basePath_; }

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
  // Every file below subPath, depth first, a folder's own files (by name) before
  // its subfolders; each name is the path cut at the listed folder's length.
  // A folder that cannot be read calls back with nothing and returns false.
  bool ListImplementation(const std::string& subPath, OnListed onReady) override;
  // The file's path, or nothing when no regular file is there; always true.
  bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) override;

 private:
  std::string basePath_;
};

}  // namespace kestrova::player
