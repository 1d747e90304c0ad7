/*
 * Takes the file store's layer off a file and puts it back on. Unwrapping first tests the header's
 * sizes so that a bad one gets a precise message, and then leaves unpacking to FileStore.
 */
#include "tools/tbsd/filestore_command.h"

#include <fmt/format.h>

#include "data/file_store.h"

namespace kestrova::tools {
namespace {

// Reads four bytes, lowest first: 10 01 00 00 in hex is 272. The caller must make sure that at + 3
// is within the span.
int32_t Int32At(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                              uint32_t(b[at + 3]) << 24);
}

}  // namespace

platform::Result<std::vector<uint8_t>> UnwrapFileStoreFile(std::span<const uint8_t> file) {
  using data::FileStore;
  if (file.size() < FileStore::kHeaderSize) {
    return platform::Error{fmt::format("not a file-store file: {} bytes, shorter than the 12-byte header",
                                       file.size())};
  }
  int32_t size = Int32At(file, 0);
  int32_t length = Int32At(file, 4);
  if (size < 0 || length < 0) {
    return platform::Error{fmt::format("not a file-store file: compressed size {}, plain length {}", size, length)};
  }
  // Added in 64 bits so the sum cannot wrap. A compressed size of 100 needs at least 112 bytes;
  // extra bytes pass this test.
  if (uint64_t(size) + FileStore::kHeaderSize > file.size()) {
    return platform::Error{fmt::format("truncated file-store file: header claims {} compressed bytes, {} follow",
                                       size, file.size() - FileStore::kHeaderSize)};
  }
  if (uint32_t(length) > FileStore::kMaxPlainLength) {
    return platform::Error{fmt::format("file-store file claims {} plain bytes, more than the {} allowed", length,
                                       FileStore::kMaxPlainLength)};
  }
  // The sizes are plausible by now, so a failure is put down to the content.
  auto plain = FileStore::Unwrap(file);
  if (!plain) return platform::Error{"damaged file-store file: bad deflate data, wrong length or CRC-32 mismatch"};
  return std::move(*plain);
}

std::vector<uint8_t> WrapFileStoreFile(std::span<const uint8_t> plain) { return data::FileStore::Wrap(plain); }

}  // namespace kestrova::tools
