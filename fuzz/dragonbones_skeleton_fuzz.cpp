// Skeleton JSON of the armature format: reading never crashes, and a document
// that reads builds each armature and plays each animation for a few steps,
// drawing every pose, within the reader's limits.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "skeletal/json_budget.h"
#include "skeletal/skeleton_dragonbones.h"

namespace db = kestrova::skeletal::dragonbones;

namespace {
const char* kAtlas = R"({"imagePath": "a.png", "width": 64, "height": 64, "SubTexture": [
  {"name": "a", "x": 0, "y": 0, "width": 32, "height": 32},
  {"name": "b", "x": 32, "y": 0, "width": 16, "height": 32, "rotated": true, "frameX": -2, "frameY": -3, "frameWidth": 40, "frameHeight": 20}]})";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  if (size > db::ReadLimits::kMaxDocumentBytes) return 0;
  // Read as the player reads it: within the depth and memory bounds.
  auto read = kestrova::skeletal::JsonBudget{}.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  const nlohmann::json& doc = read.value();
  db::DragonBonesFactory factory;
  auto parsed = factory.ParseDragonBonesData(doc, "f");
  if (!parsed) return 0;
  factory.ParseTextureAtlasData(nlohmann::json::parse(kAtlas), platform::Material::Create("Sprites/Default"), "f");
  kestrova::skeletal::DrawBuffers buffers;
  std::vector<glm::vec2> vertices;
  for (const std::string& name : parsed->armatureNames) {
    auto armature = factory.BuildArmature(name, "f");
    if (!armature) continue;
    armature->onEvent = [](const db::EventData&) {};
    for (const std::string& animation : armature->animation().animationNames()) {
      armature->animation().FadeIn(animation, 0.1f, -1);
      for (float dt : {0.0f, 0.05f, 0.4f, 3.0f}) {
        armature->AdvanceTime(dt);
        buffers.Clear();
        armature->Draw(buffers);
        for (const auto& slot : armature->slots()) armature->SlotVertices(*slot, vertices);
      }
    }
  }
  return 0;
}
