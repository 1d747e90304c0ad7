// Posing 50 skeletons of 31 bones, ten regions and two weighted meshes each for one frame
// (animation applied with linear and curved keys and a deformed mesh, world transforms,
// weighted vertices and the drawn geometry) in the Spine runtime, against our DragonBones
// runtime posing an equivalent rig (same bones, slots, weights and keys) in the same run.
// Also counts allocations per frame once warm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ratio_reporter.h"
#include "bench/skeletal_pose_scene.h"
#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_spine.h"

namespace sp = kestrova::skeletal::spine;
using kestrova::bench::kMeshCols;
using kestrova::bench::kMeshRows;
using kestrova::bench::kPosedRigs;
using kestrova::bench::kRigBones;
using kestrova::bench::LimbStart;
using kestrova::bench::RigName;
using kestrova::bench::VertexX;
using kestrova::bench::VertexY;
using nlohmann::json;

namespace {

json SpineSkeleton() {
  json root = {{"skeleton", {{"spine", "4.0.64"}}}};
  root["bones"].push_back({{"name", "b0"}});
  for (int i = 1; i < kRigBones; ++i) {
    const bool first = i == LimbStart(i);
    root["bones"].push_back({{"name", RigName("b", i)}, {"parent", first ? "b0" : RigName("b", i - 1)},
                             {"x", first ? 0 : 20}, {"rotation", 5}, {"length", 20}});
  }
  json attachments;
  for (int i = 0; i < 10; ++i) {
    root["slots"].push_back({{"name", RigName("s", i)}, {"bone", RigName("b", i * 3)}, {"attachment", "a"}});
    attachments[RigName("s", i)]["a"] = {{"x", 5}, {"width", 32}, {"height", 32}};
  }
  for (int m = 0; m < 2; ++m) {
    root["slots"].push_back({{"name", RigName("m", m)}, {"bone", "b0"}, {"attachment", "a"}});
    const int first = 1 + m * 10;
    std::vector<float> vertices, uvs;
    std::vector<int> triangles;
    for (int row = 0; row < kMeshRows; ++row) {
      for (int col = 0; col < kMeshCols; ++col) {
        uvs.push_back(static_cast<float>(col) / 3.0f);
        uvs.push_back(static_cast<float>(row) / 7.0f);
        const int bone = first + row;
        const float x = VertexX(row), y = VertexY(col);
        const float bx = static_cast<float>(row) * 20.0f;
        vertices.insert(vertices.end(), {2, static_cast<float>(bone), x - bx, y, 0.6f, static_cast<float>(bone + 1),
                                         x - bx - 20.0f, y, 0.4f});
        if (row < kMeshRows - 1 && col < kMeshCols - 1) {
          const int v = row * kMeshCols + col;
          triangles.insert(triangles.end(), {v, v + 1, v + kMeshCols, v + 1, v + kMeshCols + 1, v + kMeshCols});
        }
      }
    }
    attachments[RigName("m", m)]["a"] = {{"type", "mesh"}, {"uvs", uvs}, {"triangles", triangles},
                                      {"vertices", vertices}, {"hull", 4}};
  }
  root["skins"].push_back({{"name", "default"}, {"attachments", attachments}});
  json bones;
  for (int i = 0; i < kRigBones; ++i) {
    json first = {{"time", 0}, {"value", -10 - i}}, second = {{"time", 1}, {"value", 10 + i}};
    if (i % 3 == 2) {
      // The armature rig's curve [0.3, 0, 0.7, 1] over each span, in times and values.
      first["curve"] = {0.3, -10 - i, 0.7, 10 + i};
      second["curve"] = {1.3, 10 + i, 1.7, -10 - i};
    }
    bones[RigName("b", i)] = {{"rotate", {first, second, {{"time", 2}, {"value", -10 - i}}}},
                           {"translate", {{{"time", 0}}, {{"time", 1}, {"x", 3}}, {{"time", 2}}}}};
  }
  root["animations"]["move"]["bones"] = bones;
  // One mesh wobbles: weighted deform keys hold an x, y offset per weight entry.
  std::vector<float> wave;
  for (int k = 0; k < kMeshRows * kMeshCols * 4; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  root["animations"]["move"]["deform"]["default"]["m0"]["a"] = {{{"time", 0}}, {{"time", 1}, {"vertices", wave}}, {{"time", 2}}};
  return root;
}

// The same rig in the armature format: the keys at 0, 30 and 60 frames of 30 per second, the
// curved bones with the curve above and the rest linear.
json DragonBonesSkeleton() {
  return kestrova::bench::DragonBonesRig([](int bone) -> json {
    return bone % 3 == 2 ? json{{"curve", {0.3, 0, 0.7, 1}}} : json{{"tweenEasing", 0}};
  });
}

struct SpineScene {
  std::shared_ptr<sp::SkeletonData> data;
  std::vector<std::unique_ptr<sp::Skeleton>> skeletons;
  std::vector<std::unique_ptr<sp::AnimationState>> states;
  sp::SkeletonDrawer drawer;
  kestrova::skeletal::DrawBuffers buffers;
  SpineScene() {
    auto page = platform::Texture2D::Create(64, 64);
    page->name = std::string("x");  // assigning the literal trips a false g++ 12 -O3 warning
    auto atlas = sp::Atlas::Create("x.png\nsize: 64, 64\na\n  bounds: 0, 0, 32, 32\n", {page},
                                   platform::Material::Create("Sprites/Default"));
    auto read = sp::ReadSkeletonJson(SpineSkeleton().dump(), atlas.value(), 1.0f, "bench");
    if (!read.ok()) {
      std::fprintf(stderr, "bench skeleton: %s\n", read.error().c_str());
      std::abort();
    }
    data = read.value();
    for (int i = 0; i < kPosedRigs; ++i) {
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

void BM_SpinePoseFifty(benchmark::State& state) {
  SpineScene scene;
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
