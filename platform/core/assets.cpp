/*
 * Turns a relative asset name into a file under the data path and reads it whole. Both loaders go
 * through Find, which checks the name before touching the disk; a refused name, no match and a
 * failed read all give the same empty optional.
 */
#include "platform/core/assets.h"

#include "platform/core/application.h"
#include "platform/core/paths.h"

namespace platform {
namespace {

bool SafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // The <= lets a trailing slash produce one last empty part: for "a/" start reaches 2, the size,
  // and the name is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> Assets::Find(const std::string& pathWithoutExtension) {
  if (!SafeRelative(pathWithoutExtension)) return std::nullopt;
  const std::string exact = Join(Application::dataPath(), pathWithoutExtension);
  // Lets a name that already carries its extension match directly.
  if (Files::FileExists(exact)) return exact;
  const std::string folder = DirectoryName(exact);
  const std::string stem = FileName(pathWithoutExtension);
  auto names = Files::List(folder, EntryKind::Files);
  if (!names) return std::nullopt;
  for (const std::string& n : *names) {
    // Exactly one extension may follow the stem: "logo" matches logo.png, but neither logo2.png
    // nor logo.tar.gz.
    if (n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0 && n[stem.size()] == '.' &&
        n.find('.', stem.size() + 1) == std::string::npos)
      return Join(folder, n);
  }
  return std::nullopt;
}

std::optional<std::string> Assets::LoadText(const std::string& name) {
  auto path = Find(name);
  if (!path) return std::nullopt;
  auto text = Files::ReadAllText(*path);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

std::optional<Bytes> Assets::LoadBytes(const std::string& pathWithoutExtension) {
  auto path = Find(pathWithoutExtension);
  if (!path) return std::nullopt;
  auto bytes = Files::ReadAllBytes(*path);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace platform
