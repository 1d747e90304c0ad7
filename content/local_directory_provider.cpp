/*
 * Resolves content names to files under a root folder, reads them and lists folders. A load goes
 * through the path lookup, so its name is confined and found to be a regular file before it is
 * read. A listing confines its starting folder and then checks each entry again during the
 * recursive walk.
 */
#include "content/local_directory_provider.h"
#include "platform/core/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "content/text_util.h"
#include "content/file_util.h"

namespace fs = std::filesystem;

namespace kestrova::player {

LocalDirectoryProvider::LocalDirectoryProvider(std::optional<std::string> root)
    : basePath_(root ? std::move(*root) : files::ApplicationDataPath()) {}

namespace {

// The joined path of `rel` under `base`, or nothing when `rel` is absolute or
// climbs above the root, or when the real location (links resolved) is outside it.
std::optional<std::string> Confine(const std::string& base, const std::string& rel) {
  if (!files::StaysBelow(rel)) return std::nullopt;
  std::string joined = text::JoinPath(base, rel);
  if (!files::RealPathInside(base, joined)) return std::nullopt;
  return joined;
}

// State shared by the whole recursion: fullPath is the folder the listing began at, whose length
// is cut from each name, and root is the base that entries must stay inside.
struct Listing {
  std::string fullPath;
  std::string root;
  std::vector<std::string> result;
  std::set<std::string> visited;  // real folders walked, so linked loops end
};

bool ProcessDirectory(Listing& l, const std::string& target) {
  std::error_code ec;
  const std::string real = fs::canonical(target.empty() ? "." : target, ec).string();
  // A folder already walked counts as success and adds nothing, so a link back to a parent ends
  // the recursion without failing the listing.
  if (ec || !l.visited.insert(real).second) return !ec;
  std::vector<std::string> files, dirs;
  fs::directory_iterator it(target.empty() ? "." : target, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const std::string name = it->path().filename().string();
    const std::string path = text::JoinPath(target, name);
    // A code of its own keeps an entry's failure apart from the walk's ec, so one bad entry is
    // skipped instead of ending the listing.
    std::error_code sec;
    const fs::file_status st = fs::status(path, sec);
    if (sec) continue;  // a dangling link
    if (!files::RealPathInside(l.root, path)) continue;
    if (fs::is_regular_file(st)) files.push_back(name);
    else if (fs::is_directory(st)) dirs.push_back(name);
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  for (const std::string& f : files) l.result.push_back(text::JoinPath(target, f).substr(l.fullPath.size()));
  // A subfolder that reports failure fails the whole listing, since the false passes up through
  // each level.
  for (const std::string& d : dirs) {
    if (!ProcessDirectory(l, text::JoinPath(target, d))) return false;
  }
  return true;
}

}  // namespace

bool LocalDirectoryProvider::TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) {
  url.reset();
  std::optional<std::string> joined = Confine(basePath_, name);
  if (!joined) return true;
  std::error_code ec;
  if (fs::is_regular_file(*joined, ec) && !ec) url = std::move(joined);
  return true;
}

void LocalDirectoryProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  std::optional<std::string> path;
  // The return value says nothing here, as it is true even for a missing file; only path tells.
  TryGetPathImplementation(name, path);
  BytesPtr data;
  if (path && !path->empty()) {
    auto read = platform::Files::ReadAllBytes(*path);
    if (read) data = std::make_shared<Bytes>(std::move(*read));
  }
  onLoaded(std::move(data));
}

bool LocalDirectoryProvider::ListImplementation(const std::string& subPath, OnListed onReady) {
  // An empty subPath lists the root itself, without going through Confine.
  std::optional<std::string> fullPath = subPath.empty() ? std::optional<std::string>(basePath_)
                                                        : Confine(basePath_, subPath);
  Listing l;
  l.root = basePath_;
  bool ok = false;
  if (fullPath) {
    l.fullPath = *fullPath;
    std::error_code ec;
    ok = fs::is_directory(fullPath->empty() ? "." : *fullPath, ec) && !ec && ProcessDirectory(l, *fullPath);
  }
  if (!ok) {
    onReady(std::nullopt);
    return false;
  }
  onReady(std::move(l.result));
  return true;
}

}  // namespace kestrova::player
