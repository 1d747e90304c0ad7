// Arbitrary bytes as a cached file: through the local cipher in both modes,
// and as the web provider reads an entry back from its cache, plain and
// locally encrypted, without a download. No crash; a good decrypt keeps the
// length.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "content/local_cipher.h"
#include "content/web_res_provider.h"
#include "platform/core/log.h"

namespace {

// A cache folder of this process's own, removed at exit.
struct CacheFolder {
  std::string path =
      (std::filesystem::temp_directory_path() / ("kestrova_fuzz_cache_" + std::to_string(getpid()))).string();
  CacheFolder() { std::filesystem::create_directories(path); }
  ~CacheFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& CacheDir() {
  static const CacheFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::LocalCipher;
  using kestrova::player::WebResProvider;
  platform::Log::SetConsoleEnabled(false);
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string key = "0123456789abcdef0123456789abcdef";
  for (auto mode : {LocalCipher::Mode::Rijndael128, LocalCipher::Mode::Rijndael256}) {
    auto plain = LocalCipher::Decrypt(bytes, LocalCipher::GetIv(), key, mode);
    if (plain && plain->size() != size) std::abort();
  }

  const std::string hash = "0123456789abcdef0123456789abcdef";
  {
    std::ofstream out(CacheDir() + "/" + hash, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WebResProvider::Entry plain{"a.png", hash, "https://cdn.test/a.png", std::nullopt, false, 1};
  WebResProvider::Entry sealed{"b.png", hash, "https://cdn.test/b.png", key, true, 1};
  WebResProvider provider({plain, sealed}, false, CacheDir(), std::nullopt);
  for (const char* name : {"a.png", "b.png"}) {
    provider.LoadDataImplementation(name, false, [](auto, int, auto) {});
  }
  return 0;
}
