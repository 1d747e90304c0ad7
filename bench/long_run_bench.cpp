// Whether a looping animation grows slower the longer it runs: 50 armatures
// (and 50 Spine skeletons of the same rig) posed frame after frame, the cost
// per frame over the first 1,000 frames against the cost after 20,000 (about
// 11 minutes at 30 fps), in the same run. Values that decay frame after
// frame into the subnormal range, or state that piles up, show as a growth
// above 1.
//
// Counters: first_us (the first 1,000 frames), after_us (the frames timed
// after the warm-up), growth = after_us / first_us (goal: at most 1.1).
// Both are the thread's CPU time, so that other processes on a loaded
// machine weigh less on the figure.

#include <benchmark/benchmark.h>

#include <ctime>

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

template <class Scene>
void RunLongFrames(benchmark::State& state, Scene& scene) {
  const double start = ThreadSeconds();
  for (int i = 0; i < kFirstFrames; ++i) scene.Frame();
  const double first = (ThreadSeconds() - start) / kFirstFrames;
  for (int i = kFirstFrames; i < kWarmFrames; ++i) scene.Frame();
  double after = 0;
  long frames = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    scene.Frame();
    const double seconds = ThreadSeconds() - t0;
    benchmark::DoNotOptimize(scene.buffers.positions.data());
    state.SetIterationTime(seconds);
    after += seconds;
    ++frames;
  }
  after /= static_cast<double>(frames);
  state.counters["first_us"] = first * 1e6;
  state.counters["after_us"] = after * 1e6;
  state.counters["growth"] = after / first;
}

// Linear, eased and curved tweens, bone by bone.
json Easing(int bone) {
  if (bone % 3 == 0) return {{"tweenEasing", 0}};
  if (bone % 3 == 1) return {{"tweenEasing", 2}};
  return {{"curve", {0.3, 0, 0.7, 1}}};
}

void BM_DragonBonesLongRun(benchmark::State& state) {
  kestrova::bench::DragonBonesPoseScene scene(kestrova::bench::DragonBonesRig(Easing));
  RunLongFrames(state, scene);
}
BENCHMARK(BM_DragonBonesLongRun)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SpineLongRun(benchmark::State& state) {
  kestrova::bench::SpineScene scene;
  RunLongFrames(state, scene);
}
BENCHMARK(BM_SpineLongRun)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
