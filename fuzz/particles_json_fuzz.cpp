// Particle bundle and atlas JSON: reading never crashes, and a bundle that
// reads runs every emitter for a few frames within the effect's limits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "particles/bundle_data.h"
#include "particles/particle_effect_system.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace particles = kestrova::player::particles;

namespace {

// Stands in when the input is not itself an atlas with frames. Only "dot" gives every member: the
// two "mc_a" frames leave out y and pivot, and "mc_a_1" is also rotated, so emitters meet partial
// and turned frames too.
const char* kAtlas = R"({"frames": {
  "dot": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}, "pivot": {"x": 0.5, "y": 0.5}},
  "mc_a_1": {"frame": {"x": 4, "w": 4, "h": 4}, "rotated": true, "spriteSourceSize": {"w": 4, "h": 4}},
  "mc_a_2": {"frame": {"x": 8, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}}},
  "meta": {"image": "a.png"}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The same bytes as an atlas; it is used when it reads.
  auto atlas = particles::ParseAtlasData(text);
  auto bundle = particles::ParseBundleData(text);
  if (!bundle.ok()) return 0;
  auto fallbackAtlas = particles::ParseAtlasData(kAtlas);
  auto shared = std::make_shared<const particles::BundleData>(std::move(bundle).value());
  // An atlas that reads but has no frames counts as unusable here, so the sheet falls back to
  // kAtlas.
  auto sheet = std::make_shared<const particles::AtlasData>(atlas.ok() && !atlas->frames.empty()
                                                                ? std::move(atlas).value()
                                                                : std::move(fallbackAtlas).value());

  // Declared before the bundle, so the world is destroyed after it.
  platform::World world;
  // Seeding from the input's size makes a run repeatable: the same bytes give the same random
  // sequence.
  platform::Random::InitState(size);
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  particles::ParticleBundle loaded(shared, sheet, nullptr);
  loaded.options.limits.maxLiveParticles = 2000;
  loaded.options.limits.maxElements = 200;
  size_t started = 0;
  for (const auto& emitter : shared->emitters) {
    // Bounds the work for each input: the fifth emitter ends the loop, and emitters that fail to
    // spawn count too.
    if (++started > 4) break;
    auto effect = loaded.Spawn(emitter.name, parent);
    if (!effect) continue;
    // Seven short frames and one long one, at index 3, advance the effect by 7 * 0.05 + 1.5 = 1.85
    // seconds.
    for (int frame = 0; frame < 8; ++frame) effect->Update(frame == 3 ? 1.5f : 0.05f);
    effect->Unload();
  }
  world.Step();
  return 0;
}
