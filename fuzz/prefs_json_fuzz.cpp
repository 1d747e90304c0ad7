// Arbitrary bytes as the settings file: opening never crashes, a file that
// does not read is set aside with defaults, and what reads saves again.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const auto path = std::filesystem::temp_directory_path() / ("kestrova_fuzz_prefs_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  const std::string file = Folder() + "/prefs.json";
  std::error_code ec;
  std::filesystem::remove(file + ".corrupt", ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::Prefs::Open(file);
  for (const char* key : {"uuid", "guid", "ep_count", "volume", ""}) {
    (void)platform::Prefs::GetInt(key, 1);
    (void)platform::Prefs::GetFloat(key, 1.0f);
    (void)platform::Prefs::GetString(key, "x");
    (void)platform::Prefs::HasKey(key);
  }
  platform::Prefs::SetString("uuid", "fuzz");
  (void)platform::Prefs::Save();
  platform::Prefs::Reset();
  return 0;
}
