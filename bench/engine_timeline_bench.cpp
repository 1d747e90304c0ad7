// The command timeline against plain loops over the same entries:
//   - one frame's Tick over a block of 5,000 entries,
//   - a forward jump over three blocks (5,000 entries in four blocks),
// and the cost of one story condition evaluation.
// Prints each timeline figure as a ratio to its plain loop.

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_timeline.h"
#include "engine/variable_store.h"
#include "platform/core/log.h"

namespace {

using kestrova::player::CommandTimeline;
using kestrova::player::VariableStore;

constexpr int kEntries = 5'000;
constexpr int kSpacingMs = 33;  // about one entry per frame

// Appends instead of operator+ on a literal, which g++ 12 at -O3 wrongly flags
// as an overlapping copy (-Wrestrict).
std::string EventName(std::string_view prefix, int index) {
  std::string name(prefix);
  name += std::to_string(index);
  return name;
}

// What a plain schedule would be: times and callbacks in one array.
struct PlainEntry {
  int32_t startTime;
  std::function<void(float)> callback;
};

void BM_TimelineTick(benchmark::State& state) {
  CommandTimeline timeline;
  int64_t fired = 0;
  for (int i = 0; i < kEntries; ++i) {
    timeline.AddEvent(EventName("e", i), static_cast<float>(i * kSpacingMs + 1) * 0.001f,
                      [&fired](float) { ++fired; });
  }
  timeline.SetRange(0.0f, static_cast<float>(kEntries * kSpacingMs) * 0.001f, true);
  timeline.Tick(0.0f);
  for (auto _ : state) timeline.Tick(1.0f / 30.0f);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TimelineTick)->Unit(benchmark::kMicrosecond);

void BM_PlainTick(benchmark::State& state) {
  std::vector<PlainEntry> entries;
  int64_t fired = 0;
  for (int i = 0; i < kEntries; ++i) entries.push_back({i * kSpacingMs + 1, [&fired](float) { ++fired; }});
  const int32_t length = kEntries * kSpacingMs;
  int32_t position = 0;
  for (auto _ : state) {
    int32_t to = position + 33;
    int32_t from = position;
    if (to > length) {
      from = -1;
      to %= length;
    }
    for (const auto& e : entries) {
      if (from < e.startTime && e.startTime <= to) e.callback(static_cast<float>(to - e.startTime) * 0.001f);
    }
    position = to;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_PlainTick)->Unit(benchmark::kMicrosecond);

constexpr int kBlocks = 4;
constexpr int kPerBlock = kEntries / kBlocks;

void BM_TimelineForwardJump(benchmark::State& state) {
  CommandTimeline timeline;
  int64_t fired = 0;
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < kPerBlock; ++i) {
      const int t = (b * kPerBlock + i) * 10 + 1;
      timeline.AddEvent(EventName(EventName("b", b) + "e", i), static_cast<float>(t) * 0.001f,
                        [&fired](float) { ++fired; });
    }
    timeline.AddBreak();
  }
  const std::string first = "b0e0";
  const std::string target = "b3e" + std::to_string(kPerBlock - 1);
  timeline.Tick(0.0f);
  for (auto _ : state) {
    timeline.Jump(target, true);  // plays out block 0, fires blocks 1 and 2 and block 3 up to the target
    timeline.Jump(first, false);  // back to the start of block 0 (one entry)
  }
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TimelineForwardJump)->Unit(benchmark::kMicrosecond);

void BM_PlainForwardJump(benchmark::State& state) {
  std::vector<PlainEntry> entries;
  int64_t fired = 0;
  for (int i = 0; i < kEntries; ++i) entries.push_back({i * 10 + 1, [&fired](float) { ++fired; }});
  const int32_t target = entries.back().startTime;
  for (auto _ : state) {
    for (const auto& e : entries) {
      if (-1 < e.startTime && e.startTime <= target) e.callback(static_cast<float>(target - e.startTime) * 0.001f);
    }
    entries.front().callback(0.0f);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_PlainForwardJump)->Unit(benchmark::kMicrosecond);

void BM_ConditionEvaluation(benchmark::State& state) {
  VariableStore store;
  store.variables = {{"score", "7"}, {"route", "mia"}, {"flag", "1"}};
  bool result = false;
  for (auto _ : state) {
    result ^= store.Compare("score > 3 && route == \"mia\" || flag == 0");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ConditionEvaluation)->Unit(benchmark::kNanosecond);

void BM_ConditionArithmetic(benchmark::State& state) {
  VariableStore store;
  store.variables = {{"a", "5"}, {"b", "2"}};
  bool result = false;
  for (auto _ : state) {
    result ^= store.Compare("(a * 2 > b + 3) && (a % b == 1)");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ConditionArithmetic)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* label, const char* a, const char* b) {
    const double x = reporter.times[a], y = reporter.times[b];
    if (x > 0 && y > 0) std::printf("%s: %.2f\n", label, x / y);
  };
  ratio("tick over 5,000 entries (timeline / plain loop)", "BM_TimelineTick", "BM_PlainTick");
  ratio("forward jump over three blocks (timeline / plain loop)", "BM_TimelineForwardJump", "BM_PlainForwardJump");
  benchmark::Shutdown();
  return 0;
}
