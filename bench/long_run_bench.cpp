// Whether a looping animation grows slower the longer it runs: 50 armatures
// (and 50 Spine skeletons of the same rig) posed frame after frame, the cost
// per frame over the first 1,000 frames against the cost after 20,000 (about
// 11 minutes at 30 fps), in the same run. Values that decay frame after
// frame into the subnormal range, or state that piles up, show as a growth
// above 1.
//
// Counters: first_us (a new scene's first 1,000 frames), after_us (1,000
// frames of a scene that ran 20,000 before, in turn with the new one's),
// growth = after_us / first_us (goal: at most 1.1).
// Both are the thread's CPU time, so that other processes on a loaded
// machine weigh less on the figure.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include <nlohmann/json.hpp>

#include "bench/skeletal_pose_scene.h"
#include "bench/spine_pose_scene.h"
#include "platform/core/log.h"

using nlohmann::json;

namespace {

constexpr int kFirstFrames = 1000;
constexpr int kWarmFrames = 20000;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames of a scene that has run kWarmFrames and of a new one, in turn, so
// that both see the same load on the machine.
template <class Scene, class Make>
void RunLongFrames(benchmark::State& state, Make make) {
  std::unique_ptr<Scene> old = make();
  for (int i = 0; i < kWarmFrames; ++i) old->Frame();
  std::unique_ptr<Scene> fresh = make();
  double first = 0, after = 0;
  long frames = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    old->Frame();
    const double t1 = ThreadSeconds();
    fresh->Frame();
    const double t2 = ThreadSeconds();
    benchmark::DoNotOptimize(old->buffers.positions.data());
    benchmark::DoNotOptimize(fresh->buffers.positions.data());
    state.SetIterationTime(t1 - t0);
    after += t1 - t0;
    first += t2 - t1;
    ++frames;
  }
  state.counters["first_us"] = first / static_cast<double>(frames) * 1e6;
  state.counters["after_us"] = after / static_cast<double>(frames) * 1e6;
  state.counters["growth"] = after / first;
}

// Linear, eased and curved tweens, bone by bone.
json Easing(int bone) {
  if (bone % 3 == 0) return {{"tweenEasing", 0}};
  if (bone % 3 == 1) return {{"tweenEasing", 2}};
  return {{"curve", {0.3, 0, 0.7, 1}}};
}

void BM_DragonBonesLongRun(benchmark::State& state) {
  using kestrova::bench::DragonBonesPoseScene;
  RunLongFrames<DragonBonesPoseScene>(
      state, [] { return std::make_unique<DragonBonesPoseScene>(kestrova::bench::DragonBonesRig(Easing)); });
}
BENCHMARK(BM_DragonBonesLongRun)->UseManualTime()->Iterations(kFirstFrames)->Unit(benchmark::kMicrosecond);

void BM_SpineLongRun(benchmark::State& state) {
  using kestrova::bench::SpineScene;
  RunLongFrames<SpineScene>(state, [] { return std::make_unique<SpineScene>(); });
}
BENCHMARK(BM_SpineLongRun)->UseManualTime()->Iterations(kFirstFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
