#pragma once
// File helpers of the content layer: whole reads, atomic replacement, and the
// checks that keep a content path inside its root folder.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kestrova::player::files {

platform::Result<std::vector<std::uint8_t>> ReadAll(const std::string& path);

// Writes to path + tmpSuffix, flushes, then renames over path (the old file
// stays whole until the rename). The temporary file is removed on failure.
platform::Status WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                             std::string_view tmpSuffix = ".tmp");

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
