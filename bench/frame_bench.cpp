// One frame of 10,000 objects with one Update each plus 1,000 live routines,
// against a plain loop calling the same per-object and per-routine work.
// Prints the ratio of the two (the goal is at most 2).

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace {

using namespace platform;

constexpr int kObjects = 10'000;
constexpr int kRoutines = 1'000;

// The work of one object per frame: a little motion integration.
struct Motion {
  float x = 0.0f, v = 1.0f, phase = 0.0f;
};

[[gnu::noinline]] void Integrate(Motion& m, float dt) {
  m.phase += dt * 2.0f;
  m.v += (std::sin(m.phase) - 0.1f * m.v) * dt;
  m.x += m.v * dt;
}

class Mover : public Behaviour {
 public:
  Motion motion;

 protected:
  void Update() override { Integrate(motion, 1.0f / 30.0f); }
};

Routine Ticker(Motion* m) {
  for (;;) {
    Integrate(*m, 1.0f / 30.0f);
    co_await NextFrame{};
  }
}

void BM_WorldFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  World world(WorldSettings{1.0 / 30.0});
  for (int i = 0; i < kObjects; ++i) SceneObject::Create("o")->AddComponent<Mover>();
  std::vector<Motion> routineMotion(kRoutines);
  for (int i = 0; i < kRoutines; ++i) world.StartRoutine(Ticker(&routineMotion[static_cast<size_t>(i)]));
  world.Step();  // everything started
  for (auto _ : state) world.Step();
  benchmark::DoNotOptimize(routineMotion.data());
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state) {
  std::vector<Motion> objects(kObjects), routines(kRoutines);
  for (auto _ : state) {
    for (Motion& m : objects) Integrate(m, 1.0f / 30.0f);
    for (Motion& m : routines) Integrate(m, 1.0f / 30.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double world = reporter.times["BM_WorldFrame"];
  const double plain = reporter.times["BM_PlainLoop"];
  if (world > 0 && plain > 0)
    std::printf("frame overhead ratio (World frame / plain loop): %.2f (goal <= 2)\n", world / plain);
  benchmark::Shutdown();
  return 0;
}
