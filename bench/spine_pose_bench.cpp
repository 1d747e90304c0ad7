// Posing 50 skeletons of 31 bones, ten regions and two weighted meshes each for one frame
// (animation applied with linear and curved keys and a deformed mesh, world transforms,
// weighted vertices and the drawn geometry) in the Spine runtime, against our DragonBones
// runtime posing an equivalent rig (same bones, slots, weights and keys) in the same run.
// Also counts allocations per frame once warm.

#include <benchmark/benchmark.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "bench/ratio_reporter.h"
#include "bench/skeletal_pose_scene.h"
#include "bench/spine_pose_scene.h"
#include "platform/core/log.h"

using nlohmann::json;

namespace {

// The same rig in the armature format: the keys at 0, 30 and 60 frames of 30 per second, the
// curved bones with the curve above and the rest linear.
json DragonBonesSkeleton() {
  return kestrova::bench::DragonBonesRig([](int bone) -> json {
    return bone % 3 == 2 ? json{{"curve", {0.3, 0, 0.7, 1}}} : json{{"tweenEasing", 0}};
  });
}

void BM_SpinePoseFifty(benchmark::State& state) {
  kestrova::bench::SpineScene scene;
  kestrova::bench::RunPoseFrames(state, scene);
}
void BM_DragonBonesPoseFifty(benchmark::State& state) {
  kestrova::bench::DragonBonesPoseScene scene(DragonBonesSkeleton());
  kestrova::bench::RunPoseFrames(state, scene);
}
BENCHMARK(BM_SpinePoseFifty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragonBonesPoseFifty)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double spine = reporter.cpuTimes["BM_SpinePoseFifty"], dragonBones = reporter.cpuTimes["BM_DragonBonesPoseFifty"];
  if (spine > 0 && dragonBones > 0) {
    std::printf("Spine runtime %.1f us per frame, DragonBones runtime %.1f us: ratio %.2f (goal <= 1.2)\n", spine,
                dragonBones, spine / dragonBones);
  }
  benchmark::Shutdown();
  return 0;
}
