// Skeleton JSON of the track-based format: reading never crashes, and a file that reads
// poses every animation at a few times and draws each pose, clipping and meshes included,
// within the reader's limits.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_spine.h"

namespace sp = kestrova::skeletal::spine;

namespace {
// The fixtures' regions: plain, stripped and turned.
const char* kAtlas =
    "page.png\nsize: 64, 64\nfilter: Nearest, Nearest\n"
    "quads\n  bounds: 0, 0, 32, 32\n"
    "stripped\n  bounds: 32, 0, 16, 16\n  offsets: 4, 4, 24, 24\n"
    "turned\n  bounds: 0, 32, 16, 32\n  rotate: 90\n"
    "grey\n  bounds: 32, 32, 16, 16\n"
    "soft\n  bounds: 48, 32, 16, 16\n"
    "block\n  bounds: 0, 0, 16, 16\n"
    "yellow\n  xy: 0, 0\n  size: 8, 16\n"
    "cyan\n  bounds: 8, 0, 8, 16\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  if (size > sp::ReadLimits::kMaxDocumentBytes) return 0;
  auto page = platform::Texture2D::Create(64, 64);
  page->name = "page";
  // Static, so one material serves all inputs of the process.
  static const auto material = platform::Material::Create("Sprites/Default");
  auto atlas = sp::Atlas::Create(kAtlas, {page}, material);
  if (!atlas.ok()) return 0;
  auto read = sp::ReadSkeletonJson(std::string(reinterpret_cast<const char*>(data), size), atlas.value(), 1.0f, "f");
  if (!read.ok()) return 0;
  auto skeletonData = read.value();
  sp::Skeleton skeleton(skeletonData);
  sp::AnimationState state(skeletonData);
  sp::SkeletonDrawer drawer;
  kestrova::skeletal::DrawBuffers buffers;
  std::vector<float> world;
  // Each skin is tried, whatever the result. The animations below then play with the skin this
  // loop leaves set.
  for (const auto& skin : skeletonData->skins) {
    (void)skeleton.SetSkin(skin->name);
  }
  for (const auto& animation : skeletonData->animations) {
    if (!state.SetAnimation(0, animation.name, true).ok()) continue;
    // The steps add up, so a looping animation is posed at 0, 0.05, 0.45 and 3.45 seconds; the
    // last wraps around any animation shorter than that.
    for (float dt : {0.0f, 0.05f, 0.4f, 3.0f}) {
      // The order matters: Update moves the time, Apply writes the pose to the bones and slots,
      // and UpdateWorldTransform derives the world positions that drawing and ComputeWorldVertices
      // read.
      state.Update(dt);
      state.Apply(skeleton);
      skeleton.UpdateWorldTransform();
      buffers.Clear();
      drawer.Draw(skeleton, buffers);
      for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        if (const auto* v = sp::As<sp::VertexAttachment>(skeleton.slots[i].attachment)) {
          // The length counts floats, not vertices: four vertices need 8, an x and a y each. The
          // buffer must be this large before ComputeWorldVertices writes to it.
          world.resize(static_cast<size_t>(v->worldVerticesLength));
          v->ComputeWorldVertices(skeleton, static_cast<int>(i), world.data());
        }
      }
    }
  }
  // The only draw for a file that has no animations, or none that could be set.
  drawer.Draw(skeleton, buffers);
  return 0;
}
