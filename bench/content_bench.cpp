// Content layer figures, each against a baseline measured in the same run:
//   BM_CacheCipher   Rijndael-256 CBC over 1 MiB, ours against libmcrypt's
//                    rijndael-256; ratio = our throughput / libmcrypt's (goal >= 1.5)
//   BM_CachedLoads   10,000 cached 200 KiB loads through the web content
//                    provider against a bare open/read/close loop over the same
//                    files; ratio = bare time / provider time (goal >= 0.8),
//                    allocations counted after warm-up (goal 0)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <mcrypt.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "content/digest.h"
#include "content/rijndael.h"
#include "content/shared_read_buffer.h"
#include "content/web_res_provider.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

// Counting replacement operators live in content_alloc_counter.cpp.
extern std::atomic<bool> g_contentCounting;
extern std::atomic<long> g_contentAllocations;
// Short names for the shared atomics; the plain assignments and reads below are therefore atomic
// stores and loads.
#define g_counting g_contentCounting
#define g_allocations g_contentAllocations

using namespace kestrova::player;
using Clock = std::chrono::steady_clock;

// Both ciphers encrypt their own copy of the data in place, so each iteration works on the
// previous one's output. The copies start equal and use the same key and IV, so they must still be
// equal at the end. The size, 1,048,576 bytes, is exactly 32,768 blocks of 32 bytes, so no padding
// is needed.
static void BM_CacheCipher(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data(1 << 20);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  std::string key(32, 'k'), iv(32, 'v');
  auto ours = *Rijndael::Create(32, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(key.data()), 32));
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
  double oursSeconds = 0, theirsSeconds = 0;
  std::vector<std::uint8_t> a = data, b = data;
  for (auto _ : state) {
    std::uint8_t chain[32];
    // Gives each iteration a fresh chaining value and leaves iv untouched for libmcrypt.
    std::memcpy(chain, iv.data(), 32);
    const auto t0 = Clock::now();
    ours.EncryptCbc(a.data(), a.size(), chain);
    const auto t1 = Clock::now();
    // libmcrypt carries its CBC state from call to call, so it is set up again each time;
    // otherwise the second iteration would chain on from the first and the outputs would differ.
    // This setup counts towards theirsSeconds.
    mcrypt_generic_init(td, key.data(), 32, iv.data());
    mcrypt_generic(td, b.data(), static_cast<int>(b.size()));
    mcrypt_generic_deinit(td);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Only our cipher's time is reported, so the minimum time set at registration applies to it
    // alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  mcrypt_module_close(td);
  // One comparison after the loop covers all iterations, since a difference in an earlier one
  // would carry into the later input.
  if (a != b) state.SkipWithError("ciphertexts differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["ours_MBps"] = static_cast<double>(state.iterations()) * data.size() / oursSeconds / 1e6;
  state.counters["mcrypt_MBps"] = static_cast<double>(state.iterations()) * data.size() / theirsSeconds / 1e6;
  // Both sides process the same bytes, so the inverse quotient of the times is the throughput
  // ratio: 6 ms against 3 ms gives 2.
  state.counters["ratio"] = theirsSeconds / oursSeconds;
}
BENCHMARK(BM_CacheCipher)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

static void BM_CachedLoads(benchmark::State& state) {
  platform::Log::SetConsoleEnabled(false);
  platform::World world;
  // The process id keeps runs at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("content_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "cache");
  constexpr int kFiles = 16;
  constexpr int kLoads = 10000;
  std::vector<WebResProvider::Entry> entries;
  std::vector<std::string> paths, names;
  std::mt19937 rng(3);
  for (int i = 0; i < kFiles; ++i) {
    std::string content(200 * 1024, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    WebResProvider::Entry e;
    e.name = "Chapter1/Images/picture_" + std::to_string(i) + ".png";
    // The entry's hash is also the file's name in the cache directory, and the files are written
    // before the provider is built.
    e.hash = digest::Md5Hex(digest::AsBytes(content));
    e.url = "http://127.0.0.1:9/unused";
    entries.push_back(e);
    names.push_back(e.name);
    paths.push_back((dir / "cache" / e.hash).string());
    std::ofstream(paths.back(), std::ios::binary) << content;
  }
  auto provider = std::make_shared<WebResProvider>(entries, false, (dir / "cache").string(), std::nullopt);
  std::vector<std::uint8_t> bare(1 << 20);
  long sink = 0;
  // The consumer: checks a byte, as a decoder would read the data.
  ResourceProvider::OnLoaded consume = [&sink](const BytesPtr& data, int size, const ResourceProvider::Dispose&) {
    sink += size > 0 ? (*data)[static_cast<std::size_t>(size - 1)] : -1;
  };
  for (int i = 0; i < kFiles; ++i) ResourceProvider::LoadData(provider, names[i], consume);  // warm-up

  double oursSeconds = 0, bareSeconds = 0;
  long allocations = 0;
  for (auto _ : state) {
    // The counter is cleared before counting is switched on, and counting stops before the bare
    // loop, so only the provider's loads are included. The operators are global, so allocations on
    // other threads in that span count too.
    g_allocations = 0;
    g_counting = true;
    const auto t0 = Clock::now();
    // Goes round the 16 files, 625 loads each; the bare loop uses the same order.
    for (int i = 0; i < kLoads; ++i) ResourceProvider::LoadData(provider, names[i % kFiles], consume);
    const auto t1 = Clock::now();
    g_counting = false;
    allocations += g_allocations;
    for (int i = 0; i < kLoads; ++i) {
      const int fd = ::open(paths[i % kFiles].c_str(), O_RDONLY | O_CLOEXEC);
      // read may return less than asked, so got adds up the parts until a read gives 0 at the end
      // of the file. A file of 204,800 bytes leaves room in the 1 MiB buffer.
      ssize_t n = 0, got = 0;
      while ((n = ::read(fd, bare.data() + got, bare.size() - static_cast<std::size_t>(got))) > 0) got += n;
      ::close(fd);
      sink += got > 0 ? bare[static_cast<std::size_t>(got - 1)] : -1;
    }
    const auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(sink);
  state.counters["loads_per_s"] = static_cast<double>(state.iterations()) * kLoads / oursSeconds;
  state.counters["bare_per_s"] = static_cast<double>(state.iterations()) * kLoads / bareSeconds;
  // Above 1 means the provider was faster: 2.0 s bare against 2.5 s through the provider gives
  // 0.8.
  state.counters["ratio"] = bareSeconds / oursSeconds;
  state.counters["allocations"] = static_cast<double>(allocations);
  // The provider is released before the pool is reset and its cache directory deleted.
  provider.reset();
  SharedReadBuffer::ResetPool();
  std::filesystem::remove_all(dir);
}
// The fixed count avoids trial runs to find one, each of which would write the files again.
BENCHMARK(BM_CachedLoads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The stock main is enough here, since both benchmarks report their ratios as counters.
BENCHMARK_MAIN();
