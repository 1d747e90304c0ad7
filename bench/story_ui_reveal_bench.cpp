// RichTextReveal::GetText for every count of a 2,000-character text with 200
// tags, as the text box calls it once per frame while a text types out,
// against copying the same text once per count. Reports allocations per call
// after the warm-up pass (expected 0) and the time ratio to the copy.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/ratio_reporter.h"
#include "story_ui/rich_text_reveal.h"

extern std::atomic<long> g_storyUiAllocations;  // story_ui_alloc_counter.cpp

namespace {


std::string MakeText() {
  std::string text;
  int visible = 0;
  for (int tag = 0; visible < 2000; ++tag) {
    const bool open = tag % 2 == 0;
    if (tag < 200) text += open ? "<b>" : "</b>";
    for (int i = 0; i < 10 && visible < 2000; ++i, ++visible) text += static_cast<char>('a' + (visible % 26));
  }
  return text;
}

void BM_RevealEveryCount(benchmark::State& state) {
  kestrova::player::RichTextReveal reveal(MakeText());
  const int n = reveal.visibleLength();
  for (int i = 0; i <= n; ++i) benchmark::DoNotOptimize(reveal.GetText(i).size());  // warm-up
  long calls = 0;
  const long before = g_storyUiAllocations.load();
  for (auto _ : state) {
    for (int i = 0; i <= n; ++i) benchmark::DoNotOptimize(reveal.GetText(i).data());
    calls += n + 1;
  }
  state.counters["allocs_per_call"] = static_cast<double>(g_storyUiAllocations.load() - before) / static_cast<double>(calls);
  state.counters["visible"] = n;
}
BENCHMARK(BM_RevealEveryCount);

// Baseline: one copy of the source per count into a reused buffer.
void BM_CopyTextEveryCount(benchmark::State& state) {
  const std::string text = MakeText();
  kestrova::player::RichTextReveal reveal(text);
  const int n = reveal.visibleLength();
  std::string buffer;
  buffer.reserve(text.size() + 64);
  for (auto _ : state) {
    for (int i = 0; i <= n; ++i) {
      buffer.assign(text);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
}
BENCHMARK(BM_CopyTextEveryCount);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double baseline = reporter.times["BM_CopyTextEveryCount"];
  const double ours = reporter.times["BM_RevealEveryCount"];
  if (baseline > 0 && ours > 0) std::printf("reveal every count / copy the text every count: %.2f\n", ours / baseline);
  benchmark::Shutdown();
  return 0;
}
