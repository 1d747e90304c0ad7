/*
 * Builds a skeleton as JSON in memory, parses it once, and poses many skeletons from that shared
 * data frame by frame. The SpineScene constructor reads SpineSkeleton's output against a
 * one-region atlas, so the region name "a" and the animation name "move" must agree between the
 * two. Frame then advances, applies, transforms and draws each skeleton in turn, gathering the
 * geometry in one set of buffers.
 */
#pragma once
// The skeletal benchmarks' rig in the Spine format (the same bones, slots, weights and keys
// as skeletal_pose_scene.h's armature rig), and kPosedRigs skeletons of it playing "move".

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/skeletal_pose_scene.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_spine.h"

namespace kestrova::bench {

inline nlohmann::json SpineSkeleton() {
  using nlohmann::json;
  json root = {{"skeleton", {{"spine", "4.0.64"}}}};
  root["bones"].push_back({{"name", "b0"}});
  for (int i = 1; i < kRigBones; ++i) {
    const bool first = i == LimbStart(i);
    // Bone i - 1 is already in the array, so a parent precedes its children, as the format
    // requires. A limb's first bone sits on b0 at x 0; the others start 20 along, at the tip of
    // their parent.
    root["bones"].push_back({{"name", RigName("b", i)}, {"parent", first ? "b0" : RigName("b", i - 1)},
                             {"x", first ? 0 : 20}, {"rotation", 5}, {"length", 20}});
  }
  json attachments;
  for (int i = 0; i < 10; ++i) {
    // Regions hang on bones 0, 3, 6 and so on up to 27, so the rig needs at least 28 bones.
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
        // Each vertex is a weight count, then bone, x, y and weight per entry, with x counted from
        // that bone. In mesh 1, row 2 uses bones 13 and 14 and takes 40 and 60 off x. Nine floats
        // against two uvs per vertex is what marks the mesh as weighted.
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
    // Bone 4 swings from -14 to 14 and back; ending on the starting value lets the loop wrap
    // without a jump.
    json first = {{"time", 0}, {"value", -10 - i}}, second = {{"time", 1}, {"value", 10 + i}};
    if (i % 3 == 2) {
      // The armature rig's curve [0.3, 0, 0.7, 1] over each span, in times and values.
      first["curve"] = {0.3, -10 - i, 0.7, 10 + i};
      // Times are absolute, so the second span adds 1 to 0.3 and 0.7: bone 2 gets 1.3, 12, 1.7,
      // -12.
      second["curve"] = {1.3, 10 + i, 1.7, -10 - i};
    }
    bones[RigName("b", i)] = {{"rotate", {first, second, {{"time", 2}, {"value", -10 - i}}}},
                           {"translate", {{{"time", 0}}, {{"time", 1}, {"x", 3}}, {{"time", 2}}}}};
  }
  root["animations"]["move"]["bones"] = bones;
  // One mesh wobbles: weighted deform keys hold an x, y offset per weight entry.
  std::vector<float> wave;
  // Four floats per vertex: two weight entries, each with an x and a y.
  for (int k = 0; k < kMeshRows * kMeshCols * 4; ++k) wave.push_back(std::sin(static_cast<float>(k)) * 2.0f);
  root["animations"]["move"]["deform"]["default"]["m0"]["a"] = {{{"time", 0}}, {{"time", 1}, {"vertices", wave}}, {{"time", 2}}};
  return root;
}


struct SpineScene {
  std::shared_ptr<skeletal::spine::SkeletonData> data;
  std::vector<std::unique_ptr<skeletal::spine::Skeleton>> skeletons;
  std::vector<std::unique_ptr<skeletal::spine::AnimationState>> states;
  skeletal::spine::SkeletonDrawer drawer;
  kestrova::skeletal::DrawBuffers buffers;
  SpineScene() {
    auto page = platform::Texture2D::Create(64, 64);
    page->name = std::string("x");  // assigning the literal trips a false g++ 12 -O3 warning
    auto atlas = skeletal::spine::Atlas::Create("x.png\nsize: 64, 64\na\n  bounds: 0, 0, 32, 32\n", {page},
                                   platform::Material::Create("Sprites/Default"));
    auto read = skeletal::spine::ReadSkeletonJson(SpineSkeleton().dump(), atlas.value(), 1.0f, "bench");
    if (!read.ok()) {
      std::fprintf(stderr, "bench skeleton: %s\n", read.error().c_str());
      std::abort();
    }
    data = read.value();
    for (int i = 0; i < kPosedRigs; ++i) {
      skeletons.push_back(std::make_unique<skeletal::spine::Skeleton>(data));
      states.push_back(std::make_unique<skeletal::spine::AnimationState>(data));
      (void)states.back()->SetAnimation(0, "move", true);
      // Staggers the rigs by 0.01 s, so rig 10 starts 0.1 s in and they do not all hold the same
      // pose.
      states.back()->Update(static_cast<float>(i) * 0.01f);
    }
  }
  void Frame() {
    buffers.Clear();
    for (size_t i = 0; i < skeletons.size(); ++i) {
      // The order matters: Apply poses the bones for the time Update reached, UpdateWorldTransform
      // builds on that pose, and Draw needs the result.
      states[i]->Update(1.0f / 60.0f);
      states[i]->Apply(*skeletons[i]);
      skeletons[i]->UpdateWorldTransform();
      drawer.Draw(*skeletons[i], buffers);
    }
  }
};

}  // namespace kestrova::bench
