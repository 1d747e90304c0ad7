#pragma once
// `tbsd dump --filestore` and `tbsd pack --filestore`: the app's own files
// (saves, settings, caches) hold a binary object file inside the file store's
// layer: a 12-byte header (compressed size, plain length, CRC-32) before raw
// deflate data. These peel that layer off and put it back on.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::tools {

// The plain bytes of a file-store file, or why it is not one.
platform::Result<std::vector<uint8_t>> UnwrapFileStoreFile(std::span<const uint8_t> file);
// A file-store file holding plain.
std::vector<uint8_t> WrapFileStoreFile(std::span<const uint8_t> plain);

}  // namespace kestrova::tools
