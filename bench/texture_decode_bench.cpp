// Texture decoders against baselines measured in the same run:
//   BM_DdsDxt5Mips   DXT5 DDS with its mip chain through decoder and upload,
//                    against the bare upload; ratio = ours / bare (goal <= 1.1)
//   BM_TgaRle4096    4096x4096 RLE TGA decode; ratio = ours / PIL's decode
//   BM_Webp2048      2048x2048 WebP end to end (decode and upload); ratio =
//                    ours / libwebp's own decode in the same loop (goal <= 1.2);
//                    ratio_dwebp against dwebp's printed time, as a note

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

#include <webp/decode.h>

#include "content/dds_decoder.h"
#include "content/tga_decoder.h"
#include "content/webp_decoder.h"
#include "platform/gfx/gl_device.h"
#include "platform/core/log.h"
#include "platform/gfx/texture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kSize = 1024;

void Put32(Bytes& b, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(v >> s));
}

// The level data of every mip, then the same behind a DDS header.
struct Files {
  Bytes levels;
  Bytes dds;
};

const Files& MakeFiles() {
  static Files files = [] {
    Files f;
    const int mips = platform::FullMipCount(kSize, kSize);
    std::size_t total = 0;
    for (int m = 0; m < mips; ++m) total += platform::LevelSize(platform::TextureFormat::DXT5, std::max(kSize >> m, 1), std::max(kSize >> m, 1));
    std::uint32_t seed = 7;
    f.levels.resize(total);
    for (auto& b : f.levels) {
      seed = seed * 1664525u + 1013904223u;
      b = std::uint8_t(seed >> 24);
    }
    f.dds = {'D', 'D', 'S', ' '};
    Put32(f.dds, 124);
    Put32(f.dds, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    Put32(f.dds, kSize);
    Put32(f.dds, kSize);
    Put32(f.dds, std::uint32_t(platform::LevelSize(platform::TextureFormat::DXT5, kSize, kSize)));
    Put32(f.dds, 0);
    Put32(f.dds, std::uint32_t(mips));
    for (int i = 0; i < 11; ++i) Put32(f.dds, 0);
    Put32(f.dds, 32);
    Put32(f.dds, 0x4);
    f.dds.insert(f.dds.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) Put32(f.dds, 0);
    Put32(f.dds, 0x1000 | 0x8 | 0x400000);
    for (int i = 0; i < 4; ++i) Put32(f.dds, 0);
    f.dds.insert(f.dds.end(), f.levels.begin(), f.levels.end());
    return f;
  }();
  return files;
}

void BM_DdsDxt5Mips(benchmark::State& state) {
  platform::Log::SetConsoleEnabled(false);
  platform::GlDeviceOptions options;
  options.width = 16;
  options.height = 16;
  auto device = platform::GlDevice::Create(options);
  if (!device) {
    state.SkipWithError("no headless GL");
    return;
  }
  const Files& files = MakeFiles();
  double oursSeconds = 0, bareSeconds = 0;
  auto decodeDds = [&files] {
    auto decoded = kestrova::player::DdsDecoder::Load(files.dds, -1);
    return decoded.ok() ? decoded.value() : nullptr;
  };
  auto uploadBare = [&files] {
    auto bare = platform::Texture2D::Create(kSize, kSize, platform::TextureFormat::DXT5, true);
    (void)bare->LoadRaw(files.levels);
    (void)bare->Apply(false, true);
    return bare;
  };
  bool ddsFirst = true;
  for (auto _ : state) {
    // Which one runs first alternates, so neither gains from the other's warm caches.
    std::shared_ptr<platform::Texture2D> ours, bare;
    double ddsTime = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool dds = (turn == 0) == ddsFirst;
      auto t0 = std::chrono::steady_clock::now();
      if (dds) ours = decodeDds();
      else bare = uploadBare();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      (dds ? oursSeconds : bareSeconds) += seconds;
      if (dds) ddsTime = seconds;
    }
    ddsFirst = !ddsFirst;
    if (!ours) {
      state.SkipWithError("decode failed");
      return;
    }
    benchmark::DoNotOptimize(ours->width());
    state.SetIterationTime(ddsTime);
  }
  state.counters["ratio"] = oursSeconds / bareSeconds;
}
BENCHMARK(BM_DdsDxt5Mips)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs a shell command and returns its standard output.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the pictures with the outside tools; PIL also times its own TGA
// decode (seconds per decode, best of five).
const char kMakeScript[] = R"(
import sys, time, subprocess
from PIL import Image
d = sys.argv[1]
w = 4096
row = bytes((x * 7 // 64) & 255 for x in range(w * 4))
im = Image.frombytes("RGBA", (w, w), row * w)
im.save(d + "/big.tga", compression="tga_rle")
Image.frombytes("RGB", (2048, 2048), bytes((i * 13 // 4096) & 255 for i in range(2048 * 3)) * 2048).save(d + "/big.png")
subprocess.run(["cwebp", "-quiet", "-q", "80", d + "/big.png", "-o", d + "/big.webp"], check=True)
best = 1e9
for _ in range(5):
    t = time.perf_counter(); Image.open(d + "/big.tga").load(); best = min(best, time.perf_counter() - t)
print(best)
)";

struct BigFiles {
  Bytes tga, webp;
  double pilSeconds = 0;
  double dwebpSeconds = 0;
};

const BigFiles* MakeBigFiles() {
  static BigFiles* files = [] () -> BigFiles* {
    const std::string dir = "/tmp/kestrova_texture_bench";
    Run("mkdir -p " + dir);
    {
      std::ofstream script(dir + "/make.py");
      script << kMakeScript;
    }
    auto* f = new BigFiles;
    f->pilSeconds = std::atof(Run("/usr/bin/python3 " + dir + "/make.py " + dir).c_str());
    // dwebp prints whole milliseconds: the median of many runs.
    std::vector<double> dwebp;
    for (int i = 0; i < 21; ++i) {
      const std::string timing = Run("dwebp -v " + dir + "/big.webp -pam -o /dev/null 2>&1");
      const auto at = timing.find("Time to decode picture: ");
      if (at != std::string::npos) dwebp.push_back(std::atof(timing.c_str() + at + 24));
    }
    if (!dwebp.empty()) {
      std::nth_element(dwebp.begin(), dwebp.begin() + dwebp.size() / 2, dwebp.end());
      f->dwebpSeconds = dwebp[dwebp.size() / 2];
    }
    f->tga = ReadFile(dir + "/big.tga");
    f->webp = ReadFile(dir + "/big.webp");
    return f;
  }();
  return files;
}

// Times `decode` per iteration and reports its mean as a ratio to an outside
// tool's time for the same file, measured once up front.
template <typename Decode>
void TimeDecodeAgainst(benchmark::State& state, Decode decode, double baselineSeconds, const char* baselineName) {
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto decoded = decode();
    auto t1 = std::chrono::steady_clock::now();
    if (!decoded.ok() || !decoded.value()) {
      state.SkipWithError("decode failed");
      return;
    }
    seconds += std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters[baselineName] = baselineSeconds * 1e3;
  state.counters["ratio"] = seconds / double(state.iterations()) / baselineSeconds;
}

void BM_TgaRle4096(benchmark::State& state) {
  platform::Log::SetConsoleEnabled(false);
  const BigFiles* files = MakeBigFiles();
  if (files->tga.empty() || files->pilSeconds <= 0) {
    state.SkipWithError("no PIL fixture");
    return;
  }
  TimeDecodeAgainst(state, [files] { return kestrova::player::TgaDecoder::Load(files->tga); }, files->pilSeconds,
                    "pil_ms");
}
BENCHMARK(BM_TgaRle4096)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Ours (decode, orientation and upload) against libwebp's own whole-picture
// decode into a buffer it allocates (as dwebp does), timed alternately in the
// same loop. dwebp's printed time (whole milliseconds, median of many runs) is
// kept as a note: it is too coarse to be the baseline.
void BM_Webp2048(benchmark::State& state) {
  platform::Log::SetConsoleEnabled(false);
  platform::GlDeviceOptions options;
  options.width = 16;
  options.height = 16;
  auto device = platform::GlDevice::Create(options);
  const BigFiles* files = MakeBigFiles();
  if (!device || files->webp.empty()) {
    state.SkipWithError("no headless GL or no WebP fixture");
    return;
  }
  double oursSeconds = 0, libwebpSeconds = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double oursTime = 0;
    // Both results are released after the timing.
    std::shared_ptr<platform::Texture2D> texture;
    std::uint8_t* rgba = nullptr;
    for (int turn = 0; turn < 2; ++turn) {
      const bool ours = (turn == 0) == oursFirst;
      auto t0 = std::chrono::steady_clock::now();
      if (ours) {
        auto decoded = kestrova::player::WebpDecoder::Load(files->webp);
        if (decoded.ok()) texture = std::move(decoded).value();
      } else {
        int w = 0, h = 0;
        rgba = WebPDecodeRGBA(files->webp.data(), files->webp.size(), &w, &h);
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      (ours ? oursSeconds : libwebpSeconds) += seconds;
      if (ours) oursTime = seconds;
    }
    oursFirst = !oursFirst;
    const bool decoded = texture && rgba;
    WebPFree(rgba);
    if (!decoded) {
      state.SkipWithError("decode failed");
      return;
    }
    state.SetIterationTime(oursTime);
  }
  const double iterations = double(state.iterations());
  state.counters["libwebp_ms"] = libwebpSeconds / iterations * 1e3;
  state.counters["ratio"] = oursSeconds / libwebpSeconds;
  if (files->dwebpSeconds > 0) {
    state.counters["dwebp_ms"] = files->dwebpSeconds * 1e3;
    state.counters["ratio_dwebp"] = oursSeconds / iterations / files->dwebpSeconds;
  }
}
BENCHMARK(BM_Webp2048)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
