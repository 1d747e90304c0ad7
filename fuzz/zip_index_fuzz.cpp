// Opens arbitrary bytes as a zip archive and reads every listed entry: never
// crashes, and every read calls back exactly once with at most the size cap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "content/zip_resource_provider.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrova::player;
  platform::Log::SetConsoleEnabled(false);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ZipResourceProvider zip(in);
  ResourceProvider::Names names;
  zip.ListImplementation("", [&](ResourceProvider::Names n) { names = std::move(n); });
  if (zip.IsValid() != names.has_value()) std::abort();
  if (!names) return 0;
  for (const std::string& name : *names) {
    int calls = 0;
    zip.LoadDataImplementation(name, ResourceProvider::OnBytes([&](BytesPtr bytes) {
      ++calls;
      if (bytes && bytes->size() > ZipResourceProvider::kMaxEntryBytes) std::abort();
    }));
    if (calls != 1) std::abort();
  }
  return 0;
}
