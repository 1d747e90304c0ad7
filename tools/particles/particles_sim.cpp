// Steps one particle effect with a fixed frame time and prints, after each
// frame's update, one JSON line with every live particle:
//   {"frame": N, "particles": [{"x": .., "y": .., "scaleX": .., "scaleY": ..,
//    "rotation": .., "r": .., "g": .., "b": .., "a": .., "age": .., "u0": ..,
//    "v0": .., "u1": .., "v1": .., "blend": ..}, ...]}
// u0 v0 u1 v1 are the corners of the particle's current atlas rectangle, in
// atlas pixels. The same seed and arguments give the same output.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "particles/bundle_data.h"
#include "particles/particle_effect_system.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace particles = kestrova::player::particles;

namespace {

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Shortest text that reads back as the same float.
void AppendNumber(std::string& out, const char* key, float value, bool first = false) {
  if (!first) out += ", ";
  out += '"';
  out += key;
  out += "\": ";
  if (std::isfinite(value))
    out += fmt::format("{}", value);
  else
    out += "null";  // JSON has no infinities; the runtime keeps its values finite
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Steps a particle effect with fixed frames and prints its particles as JSON lines"};
  std::string bundlePath, atlasPath, emitter;
  uint64_t seed = 1;
  float dt = 1.0f / 30;
  int frames = 1;
  app.add_option("--bundle", bundlePath, "particle bundle JSON file")->required();
  app.add_option("--atlas", atlasPath, "atlas JSON file")->required();
  app.add_option("--emitter", emitter, "name of the top emitter")->required();
  app.add_option("--seed", seed, "seed of the random generator");
  app.add_option("--dt", dt, "seconds per frame")->check(CLI::Range(0.0f, 10.0f));
  app.add_option("--frames", frames, "number of frames")->check(CLI::Range(0, 10000000));
  CLI11_PARSE(app, argc, argv);

  // Warnings go to stderr; stdout holds only the frames.
  std::string bundleText, atlasText;
  if (!ReadFile(bundlePath, bundleText)) {
    std::fprintf(stderr, "particles_sim: cannot read %s\n", bundlePath.c_str());
    return 1;
  }
  if (!ReadFile(atlasPath, atlasText)) {
    std::fprintf(stderr, "particles_sim: cannot read %s\n", atlasPath.c_str());
    return 1;
  }
  auto bundle = particles::ParseBundleData(bundleText);
  if (!bundle.ok()) {
    std::fprintf(stderr, "particles_sim: %s: %s\n", bundlePath.c_str(), bundle.error().c_str());
    return 1;
  }
  auto atlas = particles::ParseAtlasData(atlasText);
  if (!atlas.ok()) {
    std::fprintf(stderr, "particles_sim: %s: %s\n", atlasPath.c_str(), atlas.error().c_str());
    return 1;
  }

  platform::World world(platform::WorldSettings{dt});
  platform::Random::InitState(seed);
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  particles::ParticleBundle loaded(std::make_shared<const particles::BundleData>(std::move(bundle).value()),
                                   std::make_shared<const particles::AtlasData>(std::move(atlas).value()), nullptr);
  auto effect = loaded.Spawn(emitter, parent);
  if (!effect) {
    std::fprintf(stderr, "particles_sim: no emitter named \"%s\"\n", emitter.c_str());
    return 1;
  }

  std::string line;
  for (int frame = 1; frame <= frames; ++frame) {
    effect->Update(dt);
    line.clear();
    line += fmt::format("{{\"frame\": {}, \"particles\": [", frame);
    bool firstParticle = true;
    const particles::ParticleView view = effect->particles().view();
    for (size_t i = 0; i < view.size(); ++i) {
      bool rotated = false;
      const glm::vec4 rect = view.frameSource[i]->GetUVRect(view.age[i], rotated);
      line += firstParticle ? "{" : ", {";
      firstParticle = false;
      AppendNumber(line, "x", view.position[i].x, true);
      AppendNumber(line, "y", view.position[i].y);
      AppendNumber(line, "scaleX", view.scale[i].x);
      AppendNumber(line, "scaleY", view.scale[i].y);
      AppendNumber(line, "rotation", view.rotation[i]);
      AppendNumber(line, "r", view.color[i].r);
      AppendNumber(line, "g", view.color[i].g);
      AppendNumber(line, "b", view.color[i].b);
      AppendNumber(line, "a", view.color[i].a);
      AppendNumber(line, "age", view.age[i]);
      AppendNumber(line, "u0", rect.z);
      AppendNumber(line, "v0", rect.w);
      AppendNumber(line, "u1", rect.z + rect.x);
      AppendNumber(line, "v1", rect.w + rect.y);
      AppendNumber(line, "blend", view.blend[i]);
      line += '}';
    }
    line += "]}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    world.Step();
  }
  effect->Unload();
  return 0;
}
