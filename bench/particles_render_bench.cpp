// 10,000 particles drawn per frame, headless, by each particle renderer,
// against the plain upload and draw of a mesh with the same vertex count
// (40,000 vertices, 60,000 indices) moved on the processor every frame.
// Each frame ends with a 1x1 read-back so the device's work is counted too;
// allocations per frame are counted after warm-up.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "particles/bundle_data.h"
#include "particles/debug_point_renderer.h"
#include "particles/mesh_update_renderer.h"
#include "particles/particle_frame.h"
#include "particles/shader_uniform_rendrer.h"
#include "particles_alloc_counter.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "ratio_reporter.h"

namespace {

namespace particles = kestrova::player::particles;

constexpr int kParticles = 10000;
constexpr int kScreen = 256;

using AddRenderer = particles::ParticleRenderer* (*)(platform::SceneObject&,
                                                     const std::shared_ptr<platform::Texture2D>&);

// What a benchmark run draws with, built afresh by each. If no device can be made, device stays
// null and callers test for that.
struct Scene {
  Scene() {
    auto made = platform::GlDevice::Create({true, kScreen, kScreen});
    if (made) device = std::move(made.value());
    world = std::make_unique<platform::World>();
    platform::SceneObject* eye = platform::SceneObject::Create("camera");
    // Centred at (128, 128) with 128 as the half size, the view takes in 0 to 256 on both axes,
    // which holds the particles' 3 to 252.
    eye->SetLocalPosition({kScreen / 2.0f, kScreen / 2.0f, -10});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->orthographicSize = kScreen / 2.0f;
    texture = platform::Texture2D::Create(8, 8);
    std::vector<platform::Color32> white(64, platform::Color32{255, 255, 255, 255});
    (void)texture->SetPixels32(white);
    (void)texture->Apply(false);
  }
  ~Scene() {
    // The world goes first, so that its objects are torn down while the device still exists.
    world.reset();
    device.reset();
  }
  std::unique_ptr<platform::GlDevice> device;
  std::unique_ptr<platform::World> world;
  std::shared_ptr<platform::Texture2D> texture;
};

// Particles spread over the screen, moving a little every frame.
struct Particles {
  Particles() : frame(Frame(), {0.5f, 0.5f}) {
    for (int i = 0; i < kParticles; ++i) {
      // x wraps after 250 particles and y goes up by one after 40: particle 45 lands at (48, 4)
      // and the last, 9,999, at (252, 252).
      position.push_back({static_cast<float>(i % 250) + 3, static_cast<float>(i / 40 % 250) + 3});
      scale.push_back({0.5f, 0.5f});
      rotation.push_back(static_cast<float>(i) * 0.01f);
      color.push_back({1, 0.5f, 0.25f, 0.5f});
      age.push_back(0);
      // All entries point at this object's own frame, so a copied or moved Particles would keep
      // pointers into the one it came from.
      source.push_back(&frame);
      blend.push_back(static_cast<float>(i % 2));
    }
  }
  static particles::AtlasData::Frame Frame() {
    particles::AtlasData::Frame f;
    f.frame = {0, 0, 8, 8};
    f.spriteSourceSize = {0, 0, 8, 8};
    f.pivot = {0.5f, 0.5f};
    return f;
  }
  // Odd frames shift right by a quarter unit and even ones back, so with callers counting up from
  // 1 the particles never drift out of view. Only the ages keep growing.
  void Move(int frameNumber) {
    const float dx = (frameNumber % 2) ? 0.25f : -0.25f;
    for (auto& p : position) p.x += dx;
    for (auto& a : age) a += 1.0f / 30;
  }
  particles::ParticleView view() const { return {position, scale, rotation, color, age, source, blend}; }

  particles::ParticleFrame frame;
  std::vector<glm::vec2> position, scale;
  std::vector<float> rotation, age, blend;
  std::vector<glm::vec4> color;
  std::vector<const particles::ParticleFrameSource*> source;
};

void Finish(Scene& scene) { benchmark::DoNotOptimize(scene.device->ReadPixels(0, 0, 1, 1)); }

// Common body of the three renderer benchmarks; add is the function that puts the renderer under
// test on a scene object.
void DrawWith(benchmark::State& state, AddRenderer add) {
  Scene scene;
  if (!scene.device) {
    state.SkipWithError("no headless GL");
    return;
  }
  Particles p;
  particles::ParticleRenderer& renderer = *add(*platform::SceneObject::Create("particles"), scene.texture);
  int frame = 0;
  // Lets buffers that grow on first use reach their size before time and allocations are taken.
  for (int i = 0; i < 5; ++i) {
    renderer.UpdateParticles(p.view());
    scene.world->Step();
  }
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    p.Move(++frame);
    // Zeroed for each frame and summed below. Counting covers just the update and the world step:
    // the move before and the read-back after add time but no allocations. An operator new on
    // another thread meanwhile counts too.
    g_allocations = 0;
    g_counting = true;
    renderer.UpdateParticles(p.view());
    scene.world->Step();
    g_counting = false;
    allocations += g_allocations;
    ++frames;
    Finish(scene);
  }
  state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
  state.counters["draw_calls"] = scene.device->stats().drawCalls;
}

// The baseline: the same vertex count moved on the processor and uploaded, one draw.
void BM_PlainUpload(benchmark::State& state) {
  Scene scene;
  if (!scene.device) {
    state.SkipWithError("no headless GL");
    return;
  }
  platform::SceneObject* object = platform::SceneObject::Create("mesh");
  auto mesh = platform::Mesh::Create();
  mesh->MarkDynamic();
  mesh->vertices.resize(kParticles * 4);
  // Sized but never filled: the texture is plain white, so any coordinate samples the same colour.
  mesh->uv.resize(kParticles * 4);
  mesh->colors.assign(kParticles * 4, platform::Color(1, 0.5f, 0.25f, 0.5f));
  std::vector<uint32_t> indices(kParticles * 6);
  for (uint32_t q = 0; q < kParticles; ++q) {
    // The two triangles share corners v and v + 2. Quad 1 has v = 4 and writes 4, 5, 6, 6, 7, 4 to
    // places 6 to 11.
    const uint32_t v = q * 4;
    const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
    std::copy(quad, quad + 6, indices.begin() + q * 6);
  }
  (void)mesh->SetIndices(indices, platform::MeshTopology::Triangles, false);
  auto* renderer = object->AddComponent<platform::MeshRenderer>();
  renderer->mesh = mesh;
  auto material = platform::Material::Create("Sprites/Default");
  material->SetMainTexture(scene.texture);
  renderer->SetSharedMaterial(material);
  Particles p;
  // Rebuilds the corners from the particle centres, clockwise from the top left as the indices
  // expect. Each quad is 4 units wide, like the 8-pixel frame at the particles' scale of 0.5.
  auto fill = [&] {
    for (int i = 0; i < kParticles; ++i) {
      const glm::vec2 c = p.position[i];
      mesh->vertices[i * 4 + 0] = {c.x - 2, c.y + 2, 0};
      mesh->vertices[i * 4 + 1] = {c.x + 2, c.y + 2, 0};
      mesh->vertices[i * 4 + 2] = {c.x + 2, c.y - 2, 0};
      mesh->vertices[i * 4 + 3] = {c.x - 2, c.y - 2, 0};
    }
    // The vertices were written in place, so the mesh has to be told, or the step could draw the
    // old positions.
    mesh->MarkChanged();
  };
  int frame = 0;
  for (int i = 0; i < 5; ++i) {
    fill();
    scene.world->Step();
  }
  for (auto _ : state) {
    p.Move(++frame);
    fill();
    scene.world->Step();
    Finish(scene);
  }
  state.counters["draw_calls"] = scene.device->stats().drawCalls;
}

void BM_ShaderUniform(benchmark::State& state) { DrawWith(state, particles::ShaderUniformRendrer::AddTo); }
void BM_MeshUpdate(benchmark::State& state) { DrawWith(state, particles::MeshUpdateRenderer::AddTo); }
void BM_DebugPoint(benchmark::State& state) { DrawWith(state, particles::DebugPointRenderer::AddTo); }

BENCHMARK(BM_PlainUpload)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShaderUniform)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeshUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DebugPoint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Names carry the run's arguments ("BM_PlainUpload/min_time:1.000").
  auto time = [&](const std::string& name) {
    for (const auto& [run, t] : reporter.times) {
      // A name without a slash is kept whole, since find then gives npos.
      if (run.substr(0, run.find('/')) == name) return t;
    }
    // A benchmark left out by a filter has no time; 0 makes the code below drop its line, or the
    // whole table if it is the baseline.
    return 0.0;
  };
  const double base = time("BM_PlainUpload");
  if (base > 0) {
    std::printf("\n%d particles per frame; real time per frame against the plain upload of %d vertices:\n",
                kParticles, kParticles * 4);
    for (const char* name : {"BM_ShaderUniform", "BM_MeshUpdate", "BM_DebugPoint"}) {
      const double t = time(name);
      // Below 1 means faster than the plain upload. Adding 3 to the pointer drops "BM_" from the
      // printed name.
      if (t > 0) std::printf("  %-18s %.3f\n", name + 3, t / base);
    }
  }
  benchmark::Shutdown();
  return 0;
}
