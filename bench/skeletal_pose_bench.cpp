// Posing 50 armatures of 31 bones and two weighted meshes each for one frame
// (animations advanced, bones, IK-free constraints, slots, deform and the
// drawn geometry), against the reference JS runtime posing the same data in
// the same run (it advances only: its drawing hooks are empty). Also counts
// allocations per frame once warm. The reference needs node and the npm
// oracle that scripts/install-deps installs; without it only our time prints.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ratio_reporter.h"
#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "skeletal/skeleton_dragonbones.h"

extern std::atomic<bool> g_skeletalCounting;
extern std::atomic<long> g_skeletalAllocations;

namespace db = kestrova::skeletal::dragonbones;
using nlohmann::json;

namespace {

constexpr int kArmatures = 50;
constexpr int kBones = 31;

std::string Name(const char* prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

// A root with three limbs of ten bones; ten image slots and two meshes of 4 x 8 vertices
// weighted over neighbouring bones; one looping animation turning and moving every bone
// with linear, eased and curved tweens, and deforming one mesh.
json BenchSkeleton() {
  json arm = {{"name", "bench"}, {"frameRate", 30}};
  arm["bone"].push_back({{"name", "b0"}});
  for (int i = 1; i < kBones; ++i) {
    const int limbStart = 1 + ((i - 1) / 10) * 10;
    const std::string parent = i == limbStart ? "b0" : Name("b", i - 1);
    arm["bone"].push_back({{"name", Name("b", i)}, {"parent", parent}, {"length", 20},
                           {"transform", {{"x", i == limbStart ? 0 : 20}, {"skX", 5}, {"skY", 5}}}});
  }
  for (int i = 0; i < 10; ++i) {
    const std::string slot = Name("s", i);
    arm["slot"].push_back({{"name", slot}, {"parent", Name("b", i * 3)}});
    arm["skin"][0]["slot"].push_back({{"name", slot}, {"display", {{{"name", "a"}, {"transform", {{"x", 5}}}}}}});
  }
  for (int m = 0; m < 2; ++m) {
    const std::string slot = Name("m", m);
    arm["slot"].push_back({{"name", slot}, {"parent", "b0"}});
    json mesh = {{"name", "a"}, {"type", "mesh"}};
    const int first = 1 + m * 10;
    std::vector<float> vertices, uvs, weights, bonePose;
    std::vector<int> triangles;
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 4; ++col) {
        vertices.push_back(static_cast<float>(row) * 25.0f);
        vertices.push_back(static_cast<float>(col) * 5.0f - 7.5f);
        uvs.push_back(static_cast<float>(col) / 3.0f);
        uvs.push_back(static_cast<float>(row) / 7.0f);
        const int bone = first + row;
        weights.insert(weights.end(), {2, static_cast<float>(bone), 0.6f, static_cast<float>(bone + 1), 0.4f});
        if (row < 7 && col < 3) {
          const int v = row * 4 + col;
          triangles.insert(triangles.end(), {v, v + 1, v + 4, v + 1, v + 5, v + 4});
        }
      }
    }
    for (int b = first; b <= first + 8; ++b) {
      bonePose.insert(bonePose.end(), {static_cast<float>(b), 1, 0, 0, 1, static_cast<float>(b - first) * 20.0f, 0});
    }
    mesh["vertices"] = vertices;
    mesh["uvs"] = uvs;
    mesh["triangles"] = triangles;
    mesh["weights"] = weights;
    mesh["bonePose"] = bonePose;
    mesh["slotPose"] = {1, 0, 0, 1, 0, 0};
    arm["skin"][0]["slot"].push_back({{"name", slot}, {"display", {mesh}}});
  }
  json anim = {{"name", "move"}, {"duration", 60}, {"playTimes", 0}};
  for (int i = 0; i < kBones; ++i) {
    json easing = i % 3 == 0 ? json{{"tweenEasing", 0}} : i % 3 == 1 ? json{{"tweenEasing", 2}} : json{{"curve", {0.3, 0, 0.7, 1}}};
    json a = easing, b = easing;
    a["duration"] = 30;
    a["rotate"] = -10 - i;
    b["duration"] = 30;
    b["rotate"] = 10 + i;
    json c = {{"duration", 0}, {"rotate", -10 - i}};
    json t0 = {{"duration", 30}, {"tweenEasing", 0}, {"x", 0}}, t1 = {{"duration", 30}, {"tweenEasing", 0}, {"x", 3}},
         t2 = {{"duration", 0}, {"x", 0}};
    anim["bone"].push_back({{"name", Name("b", i)}, {"rotateFrame", {a, b, c}}, {"translateFrame", {t0, t1, t2}}});
  }
  std::vector<float> wave;
  for (int k = 0; k < 64; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  anim["ffd"].push_back({{"name", "a"}, {"slot", "m0"},
                         {"frame", {{{"duration", 30}, {"tweenEasing", 0}}, {{"duration", 30}, {"tweenEasing", 0}, {"vertices", wave}}, {{"duration", 0}}}}});
  arm["animation"].push_back(anim);
  return {{"version", "5.5"}, {"name", "bench"}, {"frameRate", 30}, {"armature", {arm}}};
}

struct Scene {
  db::DragonBonesFactory factory;
  std::vector<std::shared_ptr<db::Armature>> armatures;
  kestrova::skeletal::DrawBuffers buffers;
  Scene() {
    factory.ParseDragonBonesData(BenchSkeleton(), "bench");
    factory.ParseTextureAtlasData(json::parse(R"({"imagePath": "x.png", "width": 64, "height": 64,
        "SubTexture": [{"name": "a", "x": 0, "y": 0, "width": 32, "height": 32}]})"),
                                  platform::Material::Create("Sprites/Default"), "bench");
    for (int i = 0; i < kArmatures; ++i) {
      auto a = factory.BuildArmature("bench", "bench");
      a->animation().Play("move", 0);
      a->AdvanceTime(static_cast<float>(i) * 0.01f);
      armatures.push_back(std::move(a));
    }
  }
  void Frame() {
    buffers.Clear();
    for (auto& a : armatures) {
      a->AdvanceTime(1.0f / 60.0f);
      a->Draw(buffers);
    }
  }
};

void BM_PoseFiftyArmatures(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 120; ++i) scene.Frame();
  for (auto _ : state) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.buffers.positions.data());
  }
  g_skeletalAllocations = 0;
  g_skeletalCounting = true;
  for (int i = 0; i < 100; ++i) scene.Frame();
  g_skeletalCounting = false;
  state.counters["allocs_per_frame"] = static_cast<double>(g_skeletalAllocations.load()) / 100.0;
  state.counters["vertices"] = static_cast<double>(scene.buffers.positions.size());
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
                              skeleton + "' " + std::to_string(kArmatures) + " 2000 2>/dev/null";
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

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.times["BM_PoseFiftyArmatures"] * 1000.0;  // microseconds -> ns
  const double reference = ReferenceNanoseconds();
  if (reference > 0 && ours > 0) {
    std::printf("reference JS runtime: %.1f us per frame; ours %.1f us: %.2fx faster\n", reference / 1000.0,
                ours / 1000.0, reference / ours);
  } else {
    std::printf("reference JS runtime not installed: no ratio (run scripts/install-deps)\n");
  }
  benchmark::Shutdown();
  return 0;
}
