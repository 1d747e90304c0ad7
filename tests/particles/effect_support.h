/*
 * Lets effect tests run on real parsed data without drawing anything. JSON text, inline or from a
 * fixture, goes through the actual parsers into shared read-only data, and the factory supplies
 * renderers that merely note the calls they receive.
 */
#pragma once
// Scene helpers of the effect tests: a renderer that records what it is given,
// bundles built from JSON text, the committed fixtures.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "particles/particle_effect_system.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene_object.h"

namespace kestrova::player::particles::testing {

// Being a Behaviour as well as a ParticleRenderer lets it live on a scene object as a component,
// so showing, hiding and unloading act on that object. The fields hold running counts or the
// latest values, not a history.
class RecordingRenderer final : public platform::Behaviour, public ParticleRenderer {
 public:
  void UpdateParticles(const ParticleView& particles) override {
    ++updates;
    lastCount = particles.size();
  }
  void SetActive(bool active) override { sceneObject()->SetActive(active); }
  void ApplyColor(const glm::vec4& color, float saturation) override {
    lastColor = color;
    lastSaturation = saturation;
  }
  void Unload() override {
    // Counted first, because the next call destroys the object this component sits on.
    ++unloads;
    sceneObject()->Destroy();
  }

  int updates = 0;
  size_t lastCount = 0;
  glm::vec4 lastColor{0};
  float lastSaturation = 0;
  int unloads = 0;
};

// The returned pointer does not own the renderer, which belongs to the scene object it was added
// to.
inline ParticleRendererFactory RecordingFactory() {
  return [](platform::SceneObject& object, const AtlasTexture&) -> ParticleRenderer* {
    return object.AddComponent<RecordingRenderer>();
  };
}

// A file that cannot be opened gives an empty string, with no error raised here.
inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/particles/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a bad text marks the test as
// failed and an empty bundle is returned, which keeps the pointer non-null for the caller.
inline std::shared_ptr<const BundleData> BundleFrom(const std::string& json) {
  auto parsed = ParseBundleData(json);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return std::make_shared<const BundleData>(parsed.ok() ? std::move(parsed).value() : BundleData{});
}

inline std::shared_ptr<const AtlasData> AtlasFrom(const std::string& json) {
  auto parsed = ParseAtlasData(json);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return std::make_shared<const AtlasData>(parsed.ok() ? std::move(parsed).value() : AtlasData{});
}

inline const char* kDotAtlas = R"({"frames": {"dot": {"frame": {"w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4},
                                                "pivot": {"x": 0.5, "y": 0.5}}}, "meta": {"image": "dot.png"}})";

}  // namespace kestrova::player::particles::testing
