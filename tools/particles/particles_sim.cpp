// Steps one particle effect with a fixed frame time and prints, after each
// frame's update, one JSON line with every live particle:
//   {"frame": N, "particles": [{"x": .., "y": .., "scaleX": .., "scaleY": ..,
//    "rotation": .., "r": .., "g": .., "b": .., "a": .., "age": .., "u0": ..,
//    "v0": .., "u1": .., "v1": .., "blend": ..}, ...]}
// u0 v0 u1 v1 are the corners of the particle's current atlas rectangle, in
// atlas pixels. The same seed and arguments give the same output.
//
// With --render DIR it also draws every frame headless with the chosen
// renderer and writes DIR/frame_0001.png and on: the effect sits in the
// middle, one atlas pixel to a screen pixel at scale 1, the right way up as a
// scene shows it (the effect mirrors its y-down maths into the y-up scene). The atlas image is the atlas's meta.image, beside
// the atlas file; without it the particles are drawn as white quads.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "particles/bundle_data.h"
#include "particles/debug_point_renderer.h"
#include "particles/mesh_update_renderer.h"
#include "particles/particle_effect_system.h"
#include "particles/shader_uniform_rendrer.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"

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

// The atlas image beside the atlas file (or at meta.image itself when it names a folder).
std::shared_ptr<platform::Texture2D> LoadAtlasImage(const std::string& atlasPath, const std::string& image) {
  if (image.empty()) return nullptr;
  const std::string path = image.find('/') != std::string::npos
                               ? image
                               : (std::filesystem::path(atlasPath).parent_path() / image).string();
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "particles_sim: cannot read the atlas image %s; drawing white quads\n", path.c_str());
    return nullptr;
  }
  auto texture = platform::Texture2D::Create(1, 1);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!texture->LoadImage(std::span<const uint8_t>(data, bytes.size()))) {
    std::fprintf(stderr, "particles_sim: %s is not a PNG or JPEG image; drawing white quads\n", path.c_str());
    return nullptr;
  }
  return texture;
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
  std::string renderDir, rendererName = "uniform";
  int size = 256;
  app.add_option("--render", renderDir, "draw every frame headless into DIR/frame_NNNN.png");
  app.add_option("--renderer", rendererName, "renderer for --render")
      ->check(CLI::IsMember({"uniform", "mesh", "debug"}));
  app.add_option("--size", size, "width and height of the rendered frames in pixels")->check(CLI::Range(8, 4096));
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

  std::unique_ptr<platform::GlDevice> device;
  if (!renderDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(renderDir, error);
    if (error) {
      std::fprintf(stderr, "particles_sim: cannot make %s: %s\n", renderDir.c_str(), error.message().c_str());
      return 1;
    }
    platform::GlDeviceOptions options;
    options.width = size;
    options.height = size;
    auto made = platform::GlDevice::Create(options);
    if (!made) {
      std::fprintf(stderr, "particles_sim: no headless drawing: %s\n", made.error().c_str());
      return 1;
    }
    device = std::move(made.value());
  }

  platform::World world(platform::WorldSettings{dt});
  platform::Random::InitState(seed);
  platform::SceneObject* parent = platform::SceneObject::Create("anchor");
  std::shared_ptr<platform::Texture2D> texture;
  if (device) {
    texture = LoadAtlasImage(atlasPath, atlas.value().meta.image);
    platform::SceneObject* eye = platform::SceneObject::Create("camera");
    eye->SetLocalPosition({0, 0, -10});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->orthographicSize = static_cast<float>(size) / 2;
    camera->backgroundColor = platform::Color(0, 0, 0, 1);
  }
  particles::ParticleBundle loaded(std::make_shared<const particles::BundleData>(std::move(bundle).value()),
                                   std::make_shared<const particles::AtlasData>(std::move(atlas).value()), texture);
  if (rendererName == "mesh") loaded.options.makeRenderer = particles::MeshUpdateRenderer::AddTo;
  if (rendererName == "debug") loaded.options.makeRenderer = particles::DebugPointRenderer::AddTo;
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
    if (device) {
      const std::string file = fmt::format("{}/frame_{:04}.png", renderDir, frame);
      if (auto saved = platform::SavePng(file, device->ReadTarget()); !saved.ok()) {
        std::fprintf(stderr, "particles_sim: cannot write %s: %s\n", file.c_str(), saved.error().c_str());
        return 1;
      }
    }
  }
  effect->Unload();
  return 0;
}
