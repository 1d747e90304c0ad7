// Decodes each picture named on the command line through the texture dispatch
// with at most 256 MiB of memory to spend, and fails unless every one is
// refused. Without ASan the limit is the address space (current size plus
// 256 MiB); ASan reserves terabytes of shadow up front, which makes an
// address-space limit meaningless there, so under ASan its allocator hooks
// count the peak of live heap bytes instead.

#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "content/texture_resource.h"
#include "platform/core/log.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_ASAN 1
#endif

constexpr std::uint64_t kLimit = 256ull << 20;

#ifdef KESTROVA_ASAN
#include <sanitizer/allocator_interface.h>

namespace {
std::atomic<std::int64_t> live{0}, peak{0};

void OnMalloc(const volatile void*, std::size_t size) {
  const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
void OnFree(const volatile void* p) {
  if (p == nullptr || !__sanitizer_get_ownership(const_cast<const void*>(p))) return;
  live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))));
}
}  // namespace

static bool StartLimit() {
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return true;
}
static std::uint64_t PeakAbove(std::int64_t base) { return static_cast<std::uint64_t>(peak.load() - base); }
static std::int64_t ResetPeak() {
  peak.store(live.load());
  return live.load();
}
#else
static bool StartLimit() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return false;
  const rlimit limit{pages * 4096 + kLimit, pages * 4096 + kLimit};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
static std::uint64_t PeakAbove(std::int64_t) { return 0; }  // the limit itself stops the process
static std::int64_t ResetPeak() { return 0; }
#endif

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    files.emplace_back(argv[i], std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
  }
  if (files.empty() || !StartLimit()) {
    std::fprintf(stderr, "no pictures, or the limit could not be set\n");
    return 1;
  }
  int failures = 0;
  for (const auto& [name, bytes] : files) {
    const std::int64_t base = ResetPeak();
    bool refused = false;
    try {
      refused = kestrova::player::TextureResource::Decode(bytes, name) == nullptr;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: out of memory\n", name.c_str());
      ++failures;
      continue;
    }
    const std::uint64_t used = PeakAbove(base);
    std::printf("%s: %zu bytes, %s, peak %llu bytes\n", name.c_str(), bytes.size(), refused ? "refused" : "DECODED",
                static_cast<unsigned long long>(used));
    if (!refused || used > kLimit) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
