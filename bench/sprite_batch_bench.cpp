// 10,000 sprites from one atlas per frame, headless: CPU time per frame with
// batching against the same draws unbatched, and the draw calls of each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/world.h"

namespace {

using namespace platform;

constexpr int kSprites = 10000;
constexpr int kScreen = 512;

struct Scene {
  std::unique_ptr<GlDevice> device;
  std::unique_ptr<World> world;
  std::shared_ptr<Texture2D> atlas;
};

// Builds the scene on the first successful call and returns the same one afterwards, so both
// benchmarks draw identical sprites and repeated runs skip the setup. Without a GL device it
// returns null and leaves the static unset, so the next call tries again.
Scene* MakeScene() {
  static Scene* scene = nullptr;
  if (scene) return scene;
  GlDeviceOptions options;
  options.width = kScreen;
  options.height = kScreen;
  auto device = GlDevice::Create(options);
  if (!device) {
    std::fprintf(stderr, "no headless GL: %s\n", device.error().c_str());
    return nullptr;
  }
  scene = new Scene;
  scene->device = std::move(device.value());
  scene->world = std::make_unique<World>();
  // A 256x256 atlas of 64 cells, 32 pixels each.
  scene->atlas = Texture2D::Create(256, 256);
  std::vector<Color32> pixels(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The blue channel tells cells apart: pixel (40, 100) lies in column 1, row 3 and gets 64.
      // The largest value is 14 * 16 = 224, which still fits a byte.
      pixels[static_cast<size_t>(y) * 256 + x] = {uint8_t(x), uint8_t(y), uint8_t((x / 32 + y / 32) * 16), 255};
    }
  }
  (void)scene->atlas->SetPixels32(pixels);
  (void)scene->atlas->Apply();
  std::vector<std::shared_ptr<Sprite>> cells;
  for (int i = 0; i < 64; ++i) {
    // Cells run along rows of eight: cell 10 starts at (64, 32).
    cells.push_back(Sprite::Create(scene->atlas, {float(i % 8 * 32), float(i / 8 * 32), 32, 32}, {0.5f, 0.5f}, 32));
  }
  Camera* camera = SceneObject::Create("Main")->AddComponent<Camera>();
  camera->sceneObject()->SetLocalPosition({0, 0, -10});
  camera->orthographicSize = 32;
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same layout in every
    // process. The top 24 bits divided by 2^24 fit a float exactly, so the result stays below 1
    // and never rounds up to it.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < kSprites; ++i) {
    SceneObject* o = SceneObject::Create();
    o->SetLocalPosition({next() * 64 - 32, next() * 64 - 32, next() * 10});
    o->SetLocalAngle(next() * 360);
    auto* r = o->AddComponent<SpriteRenderer>();
    // Neighbouring sprites use different cells of the same texture, and sprite 64 starts again at
    // cell 0.
    r->sprite = cells[static_cast<size_t>(i) % cells.size()];
    r->color = Color(1, 1, 1, 0.5f + 0.5f * next());
  }
  scene->world->Step();
  return scene;
}

void Frame(benchmark::State& state, bool batched) {
  Scene* scene = MakeScene();
  if (!scene) {
    state.SkipWithError("no headless GL");
    return;
  }
  // The setting is static and outlasts this run, so each run sets its own, before the warm-up step
  // so that step already uses the mode being measured.
  RenderPipeline::SetBatching(batched);
  scene->world->Step();  // warm the buffers
  for (auto _ : state) {
    scene->world->Step();
  }
  // Let the rasteriser catch up so the next run starts idle.
  (void)scene->device->ReadPixels(0, 0, 1, 1);
  // These figures describe the last frame only, not a sum over the iterations.
  state.counters["draw_calls"] = RenderPipeline::lastFrame().batches;
  state.counters["sprites"] = RenderPipeline::lastFrame().items;
}

void BM_SpritesUnbatched(benchmark::State& state) { Frame(state, false); }
void BM_SpritesBatched(benchmark::State& state) { Frame(state, true); }

BENCHMARK(BM_SpritesUnbatched)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SpritesBatched)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's CPU time so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // MinTime adds a suffix to the reported name, such as "BM_SpritesBatched/min_time:1.000";
      // cutting at the slash leaves the plain name main looks up. With no slash, find returns npos
      // and substr keeps the whole name.
      const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
      cpu[name] = r.GetAdjustedCPUTime();
      auto it = r.counters.find("draw_calls");
      if (it != r.counters.end()) draws[name] = it->second.value;
    }
    // The base class still has to be called, or the usual console table would not be printed.
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> cpu;
  std::map<std::string, double> draws;
};

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double base = reporter.cpu["BM_SpritesUnbatched"];
  const double batched = reporter.cpu["BM_SpritesBatched"];
  // Indexing the map yields 0 for a benchmark that was filtered out, so this check also prevents a
  // division by zero. Both times are in milliseconds, so the unit cancels: 2 against 10 prints
  // 0.200.
  if (base > 0 && batched > 0) {
    std::printf("\n%d sprites, one atlas: draw calls %g batched vs %g unbatched\n", kSprites,
                reporter.draws["BM_SpritesBatched"], reporter.draws["BM_SpritesUnbatched"]);
    std::printf("CPU time per frame: batched / unbatched = %.3f (goal <= 0.2)\n", batched / base);
  }
  benchmark::Shutdown();
  return 0;
}
