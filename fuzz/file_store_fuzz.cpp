// Reads arbitrary bytes as a file-store file: never crashes, never allocates
// past the header cap, and whatever it accepts survives a rewrite unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::data::FileStore;
  auto plain = FileStore::Unwrap(std::span(data, size));
  if (!plain) return 0;
  if (plain->size() > FileStore::kMaxPlainLength) std::abort();
  auto again = FileStore::Unwrap(FileStore::Wrap(*plain));
  if (!again || *again != *plain) std::abort();
  return 0;
}
