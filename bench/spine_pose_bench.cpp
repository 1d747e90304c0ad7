// Posing 50 skeletons of 31 bones, ten regions and two weighted meshes each for one frame
// (animation applied with linear and curved keys and a deformed mesh, world transforms,
// weighted vertices and the drawn geometry) in the Spine runtime, against our DragonBones
// runtime posing an equivalent rig (same bones, slots, weights and keys) in the same run.
// Also counts allocations per frame once warm.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ratio_reporter.h"
#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_dragonbones.h"
#include "skeletal/skeleton_spine.h"

extern std::atomic<bool> g_skeletalCounting;
extern std::atomic<long> g_skeletalAllocations;

namespace db = kestrova::skeletal::dragonbones;
namespace sp = kestrova::skeletal::spine;
using nlohmann::json;

namespace {

constexpr int kSkeletons = 50;
constexpr int kBones = 31;
constexpr int kRows = 8, kCols = 4;

std::string Name(const char* prefix, int i) { return prefix + std::to_string(i); }

// Bone i's parent: a root with three limbs of ten bones.
int LimbStart(int i) { return 1 + ((i - 1) / 10) * 10; }

// Mesh m's vertex (row, col) lies at (row * 25, col * 5 - 7.5) in the root's space and weighs
// 0.6 on bone first + row and 0.4 on the next, whose setup poses lie 20 apart along x.
float VertexX(int row) { return static_cast<float>(row) * 25.0f; }
float VertexY(int col) { return static_cast<float>(col) * 5.0f - 7.5f; }

json SpineSkeleton() {
  json root = {{"skeleton", {{"spine", "4.0.64"}}}};
  root["bones"].push_back({{"name", "b0"}});
  for (int i = 1; i < kBones; ++i) {
    const bool first = i == LimbStart(i);
    root["bones"].push_back({{"name", Name("b", i)}, {"parent", first ? "b0" : Name("b", i - 1)},
                             {"x", first ? 0 : 20}, {"rotation", 5}, {"length", 20}});
  }
  json attachments;
  for (int i = 0; i < 10; ++i) {
    root["slots"].push_back({{"name", Name("s", i)}, {"bone", Name("b", i * 3)}, {"attachment", "a"}});
    attachments[Name("s", i)]["a"] = {{"x", 5}, {"width", 32}, {"height", 32}};
  }
  for (int m = 0; m < 2; ++m) {
    root["slots"].push_back({{"name", Name("m", m)}, {"bone", "b0"}, {"attachment", "a"}});
    const int first = 1 + m * 10;
    std::vector<float> vertices, uvs;
    std::vector<int> triangles;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        uvs.push_back(static_cast<float>(col) / 3.0f);
        uvs.push_back(static_cast<float>(row) / 7.0f);
        const int bone = first + row;
        const float x = VertexX(row), y = VertexY(col);
        const float bx = static_cast<float>(row) * 20.0f;
        vertices.insert(vertices.end(), {2, static_cast<float>(bone), x - bx, y, 0.6f, static_cast<float>(bone + 1),
                                         x - bx - 20.0f, y, 0.4f});
        if (row < kRows - 1 && col < kCols - 1) {
          const int v = row * kCols + col;
          triangles.insert(triangles.end(), {v, v + 1, v + kCols, v + 1, v + kCols + 1, v + kCols});
        }
      }
    }
    attachments[Name("m", m)]["a"] = {{"type", "mesh"}, {"uvs", uvs}, {"triangles", triangles},
                                      {"vertices", vertices}, {"hull", 4}};
  }
  root["skins"].push_back({{"name", "default"}, {"attachments", attachments}});
  json bones;
  for (int i = 0; i < kBones; ++i) {
    json first = {{"time", 0}, {"value", -10 - i}}, second = {{"time", 1}, {"value", 10 + i}};
    if (i % 3 == 2) {
      // The armature rig's curve [0.3, 0, 0.7, 1] over each span, in times and values.
      first["curve"] = {0.3, -10 - i, 0.7, 10 + i};
      second["curve"] = {1.3, 10 + i, 1.7, -10 - i};
    }
    bones[Name("b", i)] = {{"rotate", {first, second, {{"time", 2}, {"value", -10 - i}}}},
                           {"translate", {{{"time", 0}}, {{"time", 1}, {"x", 3}}, {{"time", 2}}}}};
  }
  root["animations"]["move"]["bones"] = bones;
  // One mesh wobbles: weighted deform keys hold an x, y offset per weight entry.
  std::vector<float> wave;
  for (int k = 0; k < kRows * kCols * 4; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  root["animations"]["move"]["deform"]["default"]["m0"]["a"] = {{{"time", 0}}, {{"time", 1}, {"vertices", wave}}, {{"time", 2}}};
  return root;
}

// The same rig in the armature format: the keys at 0, 30 and 60 frames of 30 per second.
json DragonBonesSkeleton() {
  json arm = {{"name", "bench"}, {"frameRate", 30}};
  arm["bone"].push_back({{"name", "b0"}});
  for (int i = 1; i < kBones; ++i) {
    const bool first = i == LimbStart(i);
    arm["bone"].push_back({{"name", Name("b", i)}, {"parent", first ? "b0" : Name("b", i - 1)}, {"length", 20},
                           {"transform", {{"x", first ? 0 : 20}, {"skX", 5}, {"skY", 5}}}});
  }
  for (int i = 0; i < 10; ++i) {
    arm["slot"].push_back({{"name", Name("s", i)}, {"parent", Name("b", i * 3)}});
    arm["skin"][0]["slot"].push_back({{"name", Name("s", i)}, {"display", {{{"name", "a"}, {"transform", {{"x", 5}}}}}}});
  }
  for (int m = 0; m < 2; ++m) {
    arm["slot"].push_back({{"name", Name("m", m)}, {"parent", "b0"}});
    json mesh = {{"name", "a"}, {"type", "mesh"}};
    const int first = 1 + m * 10;
    std::vector<float> vertices, uvs, weights, bonePose;
    std::vector<int> triangles;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        vertices.push_back(VertexX(row));
        vertices.push_back(VertexY(col));
        uvs.push_back(static_cast<float>(col) / 3.0f);
        uvs.push_back(static_cast<float>(row) / 7.0f);
        const int bone = first + row;
        weights.insert(weights.end(), {2, static_cast<float>(bone), 0.6f, static_cast<float>(bone + 1), 0.4f});
        if (row < kRows - 1 && col < kCols - 1) {
          const int v = row * kCols + col;
          triangles.insert(triangles.end(), {v, v + 1, v + kCols, v + 1, v + kCols + 1, v + kCols});
        }
      }
    }
    for (int b = first; b <= first + kRows; ++b) {
      bonePose.insert(bonePose.end(), {static_cast<float>(b), 1, 0, 0, 1, static_cast<float>(b - first) * 20.0f, 0});
    }
    mesh["vertices"] = vertices;
    mesh["uvs"] = uvs;
    mesh["triangles"] = triangles;
    mesh["weights"] = weights;
    mesh["bonePose"] = bonePose;
    mesh["slotPose"] = {1, 0, 0, 1, 0, 0};
    arm["skin"][0]["slot"].push_back({{"name", Name("m", m)}, {"display", {mesh}}});
  }
  json anim = {{"name", "move"}, {"duration", 60}, {"playTimes", 0}};
  for (int i = 0; i < kBones; ++i) {
    json easing = i % 3 == 2 ? json{{"curve", {0.3, 0, 0.7, 1}}} : json{{"tweenEasing", 0}};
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
  for (int k = 0; k < kRows * kCols * 2; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  anim["ffd"].push_back({{"name", "a"}, {"slot", "m0"},
                         {"frame", {{{"duration", 30}, {"tweenEasing", 0}}, {{"duration", 30}, {"tweenEasing", 0}, {"vertices", wave}}, {{"duration", 0}}}}});
  arm["animation"].push_back(anim);
  return {{"version", "5.5"}, {"name", "bench"}, {"frameRate", 30}, {"armature", {arm}}};
}

struct SpineScene {
  std::shared_ptr<sp::SkeletonData> data;
  std::vector<std::unique_ptr<sp::Skeleton>> skeletons;
  std::vector<std::unique_ptr<sp::AnimationState>> states;
  sp::SkeletonDrawer drawer;
  kestrova::skeletal::DrawBuffers buffers;
  SpineScene() {
    auto page = platform::Texture2D::Create(64, 64);
    page->name = "x";
    auto atlas = sp::Atlas::Create("x.png\nsize: 64, 64\na\n  bounds: 0, 0, 32, 32\n", {page},
                                   platform::Material::Create("Sprites/Default"));
    auto read = sp::ReadSkeletonJson(SpineSkeleton().dump(), atlas.value(), 1.0f, "bench");
    if (!read.ok()) {
      std::fprintf(stderr, "bench skeleton: %s\n", read.error().c_str());
      std::abort();
    }
    data = read.value();
    for (int i = 0; i < kSkeletons; ++i) {
      skeletons.push_back(std::make_unique<sp::Skeleton>(data));
      states.push_back(std::make_unique<sp::AnimationState>(data));
      (void)states.back()->SetAnimation(0, "move", true);
      states.back()->Update(static_cast<float>(i) * 0.01f);
    }
  }
  void Frame() {
    buffers.Clear();
    for (size_t i = 0; i < skeletons.size(); ++i) {
      states[i]->Update(1.0f / 60.0f);
      states[i]->Apply(*skeletons[i]);
      skeletons[i]->UpdateWorldTransform();
      drawer.Draw(*skeletons[i], buffers);
    }
  }
};

struct DragonBonesScene {
  db::DragonBonesFactory factory;
  std::vector<std::shared_ptr<db::Armature>> armatures;
  kestrova::skeletal::DrawBuffers buffers;
  DragonBonesScene() {
    factory.ParseDragonBonesData(DragonBonesSkeleton(), "bench");
    factory.ParseTextureAtlasData(json::parse(R"({"imagePath": "x.png", "width": 64, "height": 64,
        "SubTexture": [{"name": "a", "x": 0, "y": 0, "width": 32, "height": 32}]})"),
                                  platform::Material::Create("Sprites/Default"), "bench");
    for (int i = 0; i < kSkeletons; ++i) {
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

template <class Scene>
void Run(benchmark::State& state) {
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

void BM_SpinePoseFifty(benchmark::State& state) { Run<SpineScene>(state); }
void BM_DragonBonesPoseFifty(benchmark::State& state) { Run<DragonBonesScene>(state); }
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
