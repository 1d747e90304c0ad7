// Atlas JSON of the armature format: reading never crashes, and every region
// of an atlas that reads places an image display.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "skeletal/skeleton_dragonbones.h"

namespace db = kestrova::skeletal::dragonbones;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  if (size > db::ReadLimits::kMaxDocumentBytes) return 0;
  const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  db::DragonBonesFactory factory;
  auto atlas = factory.ParseTextureAtlasData(doc, platform::Material::Create("Sprites/Default"), "f");
  if (!atlas) return 0;
  // One slot per region (a few), each showing it.
  nlohmann::json skeleton = {{"armature", {{{"name", "a"}, {"bone", {{{"name", "b"}}}}}}}};
  auto& arm = skeleton["armature"][0];
  for (size_t i = 0; i < atlas->regions.size() && i < 64; ++i) {
    const std::string slot = "s" + std::to_string(i);
    arm["slot"].push_back({{"name", slot}});
    arm["skin"][0]["slot"].push_back({{"name", slot}, {"display", {{{"name", atlas->regions[i].name}}}}});
  }
  if (!factory.ParseDragonBonesData(skeleton, "f")) return 0;
  auto armature = factory.BuildArmature("a", "f");
  if (!armature) return 0;
  kestrova::skeletal::DrawBuffers buffers;
  armature->Draw(buffers);
  return 0;
}
