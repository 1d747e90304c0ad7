// A 300-character rich text typing out one more character per frame, set on
// a Text label the way the story text box sets it (the reveal's text with the
// rest transparent), against frames of the same label showing the finished
// text. Each frame is a whole World step drawn headless and waited for.
// Reports the time ratio (goal <= 1.2) and allocations per frame after one
// warm-up pass over every count (goal 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/gfx/camera.h"
#include "platform/ui/canvas.h"
#include "platform/text/font.h"
#include "platform/gfx/gl_device.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "story_ui/rich_text_reveal.h"

extern std::atomic<long> g_uiTextAllocations;  // ui_text_alloc_counter.cpp

namespace {

using namespace platform;

// 300 visible characters: words in plain, bold, coloured and larger runs.
std::string MakeText() {
  const char* words[] = {"She", "turned", "the", "letter", "over", "and", "read", "his", "name", "again"};
  const char* open[] = {"", "<b>", "<color=#ffd080>", "<size=24>", "<i>"};
  const char* close[] = {"", "</b>", "</color>", "</size>", "</i>"};
  std::string text;
  int visible = 0;
  for (int w = 0; visible < 300; ++w) {
    std::string word = words[w % 10];
    if (visible + static_cast<int>(word.size()) + 1 > 300) word.resize(static_cast<size_t>(300 - visible - 1));
    const int style = w % 5;
    text += open[style];
    text += word;
    text += close[style];
    text += ' ';
    visible += static_cast<int>(word.size()) + 1;
  }
  return text;
}

struct Scene {
  std::unique_ptr<GlDevice> device;
  std::unique_ptr<World> world;
  Text* text = nullptr;

  bool Make() {
    GlDeviceOptions options;
    options.width = 640;
    options.height = 360;
    auto made = GlDevice::Create(options);
    if (!made) return false;
    device = std::move(made.value());
    world = std::make_unique<World>();
    SceneObject* cam = SceneObject::Create("camera");
    cam->SetLocalPosition({320, 180, -10});
    Camera* c = cam->AddComponent<Camera>();
    c->orthographicSize = 180;
    c->cullingMask = ~(1u << 5);
    SceneObject* canvas = SceneObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* box = SceneObject::Create("text");
    box->SetParent(canvas, false);
    box->AddComponent<UiRect>()->SetSizeDelta({600, 320});
    text = box->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetColor(Color::White());
    return true;
  }
  // One frame, waited for: the read-back finishes the GPU work. Allocations
  // are counted over the frame alone, not the read-back's one-pixel image.
  long allocations = 0;
  void Frame() {
    const long before = g_uiTextAllocations.load();
    world->Step();
    allocations += g_uiTextAllocations.load() - before;
    benchmark::DoNotOptimize(device->ReadPixels(0, 0, 1, 1).rgba.data());
  }
  ~Scene() {
    world.reset();
    Font::ResetDefault();
    device.reset();
  }
};

void BM_RevealFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) {
    state.SkipWithError("no headless GL");
    return;
  }
  kestrova::player::RichTextReveal reveal(MakeText());
  const int n = reveal.visibleLength();
  for (int i = 0; i <= n; ++i) {  // warm-up: every count once, so every glyph is in the atlas
    scene.text->SetText(reveal.GetText(i));
    scene.Frame();
  }
  int count = 0;
  long frames = 0;
  scene.allocations = 0;
  for (auto _ : state) {
    count = count == n ? 0 : count + 1;
    const long before = g_uiTextAllocations.load();
    scene.text->SetText(reveal.GetText(count));
    scene.allocations += g_uiTextAllocations.load() - before;
    scene.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(scene.allocations) / static_cast<double>(frames);
  state.counters["visible"] = n;
}
BENCHMARK(BM_RevealFrame)->Unit(benchmark::kMicrosecond);

// Baseline: the finished text drawn every frame.
void BM_FinishedFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.Make()) {
    state.SkipWithError("no headless GL");
    return;
  }
  kestrova::player::RichTextReveal reveal(MakeText());
  scene.text->SetText(reveal.GetText(reveal.visibleLength()));
  for (int i = 0; i < 10; ++i) scene.Frame();
  long frames = 0;
  scene.allocations = 0;
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(scene.allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_FinishedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Wall time holds the driver's drawing threads and swings on a busy machine:
  // run with --benchmark_repetitions=N to compare medians.
  auto pick = [](const std::map<std::string, double>& times, const std::string& name) {
    auto median = times.find(name + "_median");
    if (median != times.end()) return median->second;
    auto it = times.find(name);
    return it == times.end() ? 0.0 : it->second;
  };
  const double reveal = pick(reporter.times, "BM_RevealFrame");
  const double finished = pick(reporter.times, "BM_FinishedFrame");
  if (reveal > 0 && finished > 0) {
    std::printf("reveal frame / finished-text frame: %.2f (goal <= 1.2)\n", reveal / finished);
  }
  // The main thread's share is where laying the text out again shows.
  const double revealCpu = pick(reporter.cpuTimes, "BM_RevealFrame");
  const double finishedCpu = pick(reporter.cpuTimes, "BM_FinishedFrame");
  if (revealCpu > 0 && finishedCpu > 0) {
    std::printf("main-thread CPU, reveal / finished: %.2f\n", revealCpu / finishedCpu);
  }
  benchmark::Shutdown();
  return 0;
}
