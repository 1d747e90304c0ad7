#pragma once
// The rig, armature scene and timing loop the skeletal pose benchmarks share: 50 rigs of a
// root with three limbs of ten bones, ten image slots and two meshes of 4 x 8 vertices
// weighted over neighbouring bones, posed and drawn once a frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gfx/material.h"
#include "skeletal/skeleton_dragonbones.h"

extern std::atomic<bool> g_skeletalCounting;
extern std::atomic<long> g_skeletalAllocations;

namespace kestrova::bench {

constexpr int kPosedRigs = 50;
constexpr int kRigBones = 31;
constexpr int kMeshRows = 8, kMeshCols = 4;

// Appended rather than `prefix + std::to_string(i)`, which g++ 12 at -O3 warns of falsely.
inline std::string RigName(const char* prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

// The first bone of bone i's limb, whose parent is the root.
inline int LimbStart(int i) { return 1 + ((i - 1) / 10) * 10; }

// Mesh m's vertex (row, col) lies at (row * 25, col * 5 - 7.5) in the root's space and weighs
// 0.6 on bone first + row and 0.4 on the next, whose setup poses lie 20 apart along x.
inline float VertexX(int row) { return static_cast<float>(row) * 25.0f; }
inline float VertexY(int col) { return static_cast<float>(col) * 5.0f - 7.5f; }

// The rig in the armature format, with one looping animation of 60 frames at 30 per second
// turning and moving every bone and deforming one mesh; `easing(i)` is the tween of bone i's
// rotate keys.
inline nlohmann::json DragonBonesRig(nlohmann::json (*easing)(int bone)) {
  using nlohmann::json;
  json arm = {{"name", "bench"}, {"frameRate", 30}};
  arm["bone"].push_back({{"name", "b0"}});
  for (int i = 1; i < kRigBones; ++i) {
    const bool first = i == LimbStart(i);
    arm["bone"].push_back({{"name", RigName("b", i)}, {"parent", first ? "b0" : RigName("b", i - 1)}, {"length", 20},
                           {"transform", {{"x", first ? 0 : 20}, {"skX", 5}, {"skY", 5}}}});
  }
  for (int i = 0; i < 10; ++i) {
    arm["slot"].push_back({{"name", RigName("s", i)}, {"parent", RigName("b", i * 3)}});
    arm["skin"][0]["slot"].push_back(
        {{"name", RigName("s", i)}, {"display", {{{"name", "a"}, {"transform", {{"x", 5}}}}}}});
  }
  for (int m = 0; m < 2; ++m) {
    arm["slot"].push_back({{"name", RigName("m", m)}, {"parent", "b0"}});
    json mesh = {{"name", "a"}, {"type", "mesh"}};
    const int first = 1 + m * 10;
    std::vector<float> vertices, uvs, weights, bonePose;
    std::vector<int> triangles;
    for (int row = 0; row < kMeshRows; ++row) {
      for (int col = 0; col < kMeshCols; ++col) {
        vertices.push_back(VertexX(row));
        vertices.push_back(VertexY(col));
        uvs.push_back(static_cast<float>(col) / 3.0f);
        uvs.push_back(static_cast<float>(row) / 7.0f);
        const int bone = first + row;
        weights.insert(weights.end(), {2, static_cast<float>(bone), 0.6f, static_cast<float>(bone + 1), 0.4f});
        if (row < kMeshRows - 1 && col < kMeshCols - 1) {
          const int v = row * kMeshCols + col;
          triangles.insert(triangles.end(), {v, v + 1, v + kMeshCols, v + 1, v + kMeshCols + 1, v + kMeshCols});
        }
      }
    }
    for (int b = first; b <= first + kMeshRows; ++b) {
      bonePose.insert(bonePose.end(), {static_cast<float>(b), 1, 0, 0, 1, static_cast<float>(b - first) * 20.0f, 0});
    }
    mesh["vertices"] = vertices;
    mesh["uvs"] = uvs;
    mesh["triangles"] = triangles;
    mesh["weights"] = weights;
    mesh["bonePose"] = bonePose;
    mesh["slotPose"] = {1, 0, 0, 1, 0, 0};
    arm["skin"][0]["slot"].push_back({{"name", RigName("m", m)}, {"display", {mesh}}});
  }
  json anim = {{"name", "move"}, {"duration", 60}, {"playTimes", 0}};
  for (int i = 0; i < kRigBones; ++i) {
    json a = easing(i), b = easing(i);
    a["duration"] = 30;
    a["rotate"] = -10 - i;
    b["duration"] = 30;
    b["rotate"] = 10 + i;
    json c = {{"duration", 0}, {"rotate", -10 - i}};
    json t0 = {{"duration", 30}, {"tweenEasing", 0}, {"x", 0}}, t1 = {{"duration", 30}, {"tweenEasing", 0}, {"x", 3}},
         t2 = {{"duration", 0}, {"x", 0}};
    anim["bone"].push_back({{"name", RigName("b", i)}, {"rotateFrame", {a, b, c}}, {"translateFrame", {t0, t1, t2}}});
  }
  std::vector<float> wave;
  for (int k = 0; k < kMeshRows * kMeshCols * 2; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  anim["ffd"].push_back({{"name", "a"},
                         {"slot", "m0"},
                         {"frame",
                          {{{"duration", 30}, {"tweenEasing", 0}},
                           {{"duration", 30}, {"tweenEasing", 0}, {"vertices", wave}},
                           {{"duration", 0}}}}});
  arm["animation"].push_back(anim);
  return {{"version", "5.5"}, {"name", "bench"}, {"frameRate", 30}, {"armature", {arm}}};
}

// kPosedRigs armatures of `skeleton` playing "move", each started a little later than the last.
struct DragonBonesPoseScene {
  skeletal::dragonbones::DragonBonesFactory factory;
  std::vector<std::shared_ptr<skeletal::dragonbones::Armature>> armatures;
  skeletal::DrawBuffers buffers;
  explicit DragonBonesPoseScene(const nlohmann::json& skeleton) {
    factory.ParseDragonBonesData(skeleton, "bench");
    factory.ParseTextureAtlasData(nlohmann::json::parse(R"({"imagePath": "x.png", "width": 64, "height": 64,
        "SubTexture": [{"name": "a", "x": 0, "y": 0, "width": 32, "height": 32}]})"),
                                  platform::Material::Create("Sprites/Default"), "bench");
    for (int i = 0; i < kPosedRigs; ++i) {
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

// Times `scene`'s frames once warm, then counts its allocations per frame.
template <class Scene>
void RunPoseFrames(benchmark::State& state, Scene& scene) {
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

}  // namespace kestrova::bench
