/*
 * Decides whether a path stays within a root folder, once from the text alone and once from the
 * real file system. StaysBelow and IsPlainComponent touch no disk; RealPathInside follows links.
 */
#include "content/file_util.h"

#include "platform/core/application.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace kestrova::player::files {

// Keeps a running depth, so "a/../b" passes and "a/../../b" fails at its second "..". Empty parts
// and "." change nothing, and an empty path passes.
bool StaysBelow(std::string_view rel) {
  if (!rel.empty() && rel.front() == '/') return false;
  int depth = 0;
  std::size_t i = 0;
  while (i <= rel.size()) {
    std::size_t j = rel.find('/', i);
    if (j == std::string_view::npos) j = rel.size();
    std::string_view part = rel.substr(i, j - i);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    i = j + 1;
  }
  return true;
}

namespace {

// Compares whole components, so /data/ab is not inside /data/a.
bool Inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), pe = p.begin();
  for (; r != root.end(); ++r, ++pe) {
    if (r->empty()) continue;  // a trailing separator
    if (pe == p.end() || *r != *pe) return false;
  }
  return true;
}

}  // namespace

bool RealPathInside(const std::string& root, const std::string& path) {
  std::error_code ec;
  // canonical needs an existing root, so with a missing one the answer is false. weakly_canonical
  // accepts a path that is yet to be created.
  const fs::path realRoot = fs::canonical(root.empty() ? "." : root, ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path.empty() ? "." : path, ec);
  if (ec) return false;
  return Inside(realRoot, real);
}

bool IsPlainComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string ApplicationDataPath() { return platform::Application::dataPath(); }

}  // namespace kestrova::player::files
