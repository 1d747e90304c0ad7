#pragma once
// Path checks of the content layer: the checks that keep a content path inside
// its root folder. Whole reads and atomic writes are platform::Files'.

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::player::files {

// A relative path whose ".." steps never climb above its start.
bool StaysBelow(std::string_view relative);

// True when `path`, with links resolved as far as it exists, lies inside the
// real location of `root` (on a segment boundary).
bool RealPathInside(const std::string& root, const std::string& path);

// True for one plain path component: not empty, not "." or "..", no separator or NUL.
bool IsPlainComponent(std::string_view name);

// Where providers look when no root is given.
std::string ApplicationDataPath();

}  // namespace kestrova::player::files
