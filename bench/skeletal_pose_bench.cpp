// Posing 50 armatures of 31 bones and two weighted meshes each for one frame
// (animations advanced, bones, IK-free constraints, slots, deform and the
// drawn geometry), against the reference JS runtime posing the same data in
// the same run (it advances only: its drawing hooks are empty). Also counts
// allocations per frame once warm. The reference is a benchmark of its own, so
// Google Benchmark's switches (--benchmark_filter, --benchmark_repetitions)
// apply to it too; it needs node and the npm oracle that scripts/install-deps
// installs, and without them it reports an error and only our time prints.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/ratio_reporter.h"
#include "bench/skeletal_pose_scene.h"
#include "platform/core/log.h"

using kestrova::bench::DragonBonesPoseScene;
using kestrova::bench::kPosedRigs;
using nlohmann::json;

namespace {

// Bone by bone a linear, an eased and a curved tween, in turn.
json Easing(int bone) {
  if (bone % 3 == 0) return {{"tweenEasing", 0}};
  if (bone % 3 == 1) return {{"tweenEasing", 2}};
  return {{"curve", {0.3, 0, 0.7, 1}}};
}

json BenchSkeleton() { return kestrova::bench::DragonBonesRig(Easing); }

void BM_PoseFiftyArmatures(benchmark::State& state) {
  DragonBonesPoseScene scene(BenchSkeleton());
  kestrova::bench::RunPoseFrames(state, scene);
}
BENCHMARK(BM_PoseFiftyArmatures)->Unit(benchmark::kMicrosecond);

// The reference's nanoseconds per frame, or a negative number without it.
double ReferenceNanoseconds() {
  const char* home = std::getenv("HOME");
  const char* dir = std::getenv("KESTROVA_ORACLE_DIR");
  const std::string oracles = dir && *dir ? dir : std::string(home ? home : "/tmp") + "/.cache/kestrova-oracles";
  const std::string runtime = oracles + "/node_modules/@cocos/dragonbones-js/out/dragonBones.js";
  if (!std::ifstream(runtime)) return -1;
  const std::string skeleton = "/tmp/kestrova_skeletal_bench_ske.json";
  std::ofstream(skeleton) << BenchSkeleton().dump();
  const std::string command = "node " KESTROVA_SOURCE_DIR "/bench/skeletal_pose_reference.mjs '" + runtime + "' '" +
                              skeleton + "' " + std::to_string(kPosedRigs) + " 2000 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256] = {};
  double ns = -1;
  while (std::fgets(line, sizeof line, pipe)) {
    if (std::sscanf(line, "ns_per_frame %lf", &ns) == 1) break;
  }
  pclose(pipe);
  return ns;
}

// One run of the reference per iteration; its own clock times the frames.
void BM_ReferencePoseFiftyArmatures(benchmark::State& state) {
  for (auto _ : state) {
    const double ns = ReferenceNanoseconds();
    if (ns <= 0) {
      state.SkipWithError("reference JS runtime not installed (run scripts/install-deps)");
      break;
    }
    state.SetIterationTime(ns * 1e-9);
  }
}
BENCHMARK(BM_ReferencePoseFiftyArmatures)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.TimeOf("BM_PoseFiftyArmatures");
  const double reference = reporter.TimeOf("BM_ReferencePoseFiftyArmatures");
  if (reference > 0 && ours > 0) {
    std::printf("reference JS runtime: %.1f us per frame; ours %.1f us: %.2fx faster\n", reference, ours,
                reference / ours);
  }
  benchmark::Shutdown();
  return 0;
}
