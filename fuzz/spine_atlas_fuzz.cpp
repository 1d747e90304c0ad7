// Text atlases of the track-based format: reading never crashes, and the regions of an
// atlas that reads draw as a region and as a mesh attachment.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_spine.h"

namespace sp = kestrova::skeletal::spine;

namespace {
// Slot "r" draws a 20 by 10 region on a bone turned by 30 degrees. Slot "m" draws a mesh whose two
// triangles, 0-1-2 and 0-2-3, share a diagonal and cover the square from -5 to 5.
const char* kSkeleton = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "rotation": 30}],
  "slots": [{"name": "r", "bone": "b", "attachment": "a"}, {"name": "m", "bone": "root", "attachment": "a"}],
  "skins": [{"name": "default", "attachments": {"r": {"a": {"width": 20, "height": 10}},
    "m": {"a": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 0, 2, 3],
                "vertices": [-5, -5, 5, -5, 5, 5, -5, 5], "hull": 4}}}}]})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  if (size > sp::ReadLimits::kMaxDocumentBytes) return 0;
  std::vector<std::shared_ptr<platform::Texture2D>> pages;
  // An atlas text names its pages, so an input can use these three names to refer to a page that
  // exists.
  for (const char* name : {"a", "page", "parts"}) {
    auto page = platform::Texture2D::Create(16, 16);
    page->name = name;
    pages.push_back(std::move(page));
  }
  // Created on the first input to get this far and kept for later ones, while the pages are made
  // afresh each time.
  static const auto material = platform::Material::Create("Sprites/Default");
  auto atlas = sp::Atlas::Create(std::string(reinterpret_cast<const char*>(data), size), pages, material);
  if (!atlas.ok()) return 0;
  auto read = sp::ReadSkeletonJson(kSkeleton, atlas.value(), 1.0f, "f");
  if (!read.ok()) return 0;
  sp::Skeleton skeleton(read.value());
  sp::SkeletonDrawer drawer;
  kestrova::skeletal::DrawBuffers buffers;
  drawer.Draw(skeleton, buffers);
  return 0;
}
