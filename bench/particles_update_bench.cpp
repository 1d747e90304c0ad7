// One update of an effect holding 10,000 live particles (gravity, floor
// bounce, tint, fade-in, scale-in, frame animation), against a plain pass over
// copies of the same particle arrays: every per-particle array the update's
// pass reads or writes every frame is read or written, with the least
// arithmetic (no easing, no phases, no floor, no events).
//
// The effect hands its particles to a renderer at the end of its update; the
// renderer's own time is measured apart, so the update is figured without it
// and the drawing has figures of its own. Between frames the world's render
// phase runs (untimed), as in a real frame, so draws queued by the default
// renderer do not pile up across frames.
//
// Counters, per frame:
//   update_ns   the effect's update without its renderer; plain_ns the plain
//               pass; ratio = update_ns / plain_ns (the figure with a goal),
//               measured after 20,000 frames of the effect; ratio_first the
//               same over the 1,000 frames after the live count settled
//   render_ns   the renderer's own time; with_renderer = (update + renderer)
//               / plain pass
//   read rows:  plain_read_ns, the stand-in renderer's same reading code run
//               over the copies; fair_ratio = (update + stand-in read) /
//               (plain pass + the same read of the copies)
//   allocs_per_frame  allocations in the effect's update, renderer included
//   lanes       the width of the frame's pass (8 with AVX2, 4 with SSE2)
// Rows:
//   steady: an infinite emitter keeps 10,000 alive; about 100 are born and
//           100 die in every frame.
//   aging:  (steady:0) 10,000 born at once with long lives; no births or
//           deaths; all in their fade-in and scale-in, nearly all resting on
//           the floor (a bounce in every frame).
//   read:1  a stand-in renderer reads every particle's frame, quad, colour
//           and placement, as drawing would; read:0 the default renderer
//           (shader uniforms, 59 queued draws of 170 particles).
//   lanes:N the frame's pass held to N lanes (0: the widest the processor runs).

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "particles/particle_effect_system.h"
#include "particles/particle_lanes.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/flush_denormals_scope.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

#include "particles_alloc_counter.h"

namespace particles = kestrova::player::particles;

namespace {

// The thread's CPU time: other processes on a loaded machine weigh less on
// the figures than on a wall clock.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr float kFrame = 1.0f / 30;
constexpr size_t kLive = 10000;
// Frames until 10,000 are alive; then the first frames measured; then on to
// the frame the steady state is measured from (about 11 minutes at 30 fps).
constexpr int kSettleFrames = 400;
constexpr int kFirstFrames = 1000;
constexpr int kWarmFrames = 20000;

std::string BundleJson(bool steady) {
  // steady: 100 per frame living 10/3 s; aging: one burst of 10,000 living 1000 s.
  const std::string count = steady ? "100" : "10000";
  const std::string life = steady ? "3.3333333" : "1000";
  return R"({"emitters": [{"id": 1, "name": "bench", "infinite": true,
    "spawnFrequencyMin": )" + std::string(steady ? "0.0333333" : "100000") + R"(,
    "spawnFrequencyMax": )" + std::string(steady ? "0.0333333" : "100000") + R"(,
    "spawnCountMin": )" + count + R"(, "spawnCountMax": )" + count + R"(,
    "core": {"type": "circle", "params": {"radius": 20, "angle": 1.5, "radial": true}},
    "useGravity": true, "gravity": 0.05, "useFloor": true, "floorY": 300, "rotation": -1.5707964,
    "particleSettings": {
      "componentType": 1, "componentID": "spark",
      "componentParams": {"animationSpeedMin": 0.05, "animationSpeedMax": 0.05, "anchorX": 0.5, "anchorY": 0.5, "loop": true},
      "durationMin": )" + life + R"(, "durationMax": )" + life + R"(,
      "useMotion": true, "moveSpeedMin": 2, "moveSpeedMax": 6,
      "bounceFacMin": 0.4, "bounceFacMax": 0.6, "frictionMin": 0.1, "frictionMax": 0.2,
      "useTint": true, "tintStart": 16744448, "tintEnd": 255, "tintEase": "linear",
      "useAlpha": true, "alphaStartMin": 1, "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0,
      "fadeIn": true, "fadeInDurationFac": 0.2,
      "useScale": true, "uniformScale": true, "scaleStartMin": 1, "scaleStartMax": 1.5,
      "scaleEndMin": 0.2, "scaleEndMax": 0.4, "scaleIn": true, "scaleInDurationFac": 0.1
    }}]})";
}

const char* kAtlas = R"({"frames": {
  "mc_spark_1": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "spriteSourceSize": {"w": 8, "h": 8}, "pivot": {"x": 0.5, "y": 0.5}},
  "mc_spark_2": {"frame": {"x": 8, "y": 0, "w": 8, "h": 8}, "spriteSourceSize": {"w": 8, "h": 8}, "pivot": {"x": 0.5, "y": 0.5}},
  "mc_spark_3": {"frame": {"x": 16, "y": 0, "w": 8, "h": 8}, "spriteSourceSize": {"w": 8, "h": 8}, "pivot": {"x": 0.5, "y": 0.5}},
  "mc_spark_4": {"frame": {"x": 24, "y": 0, "w": 8, "h": 8}, "spriteSourceSize": {"w": 8, "h": 8}, "pivot": {"x": 0.5, "y": 0.5}}},
  "meta": {"image": "sparks.png"}})";

// What a renderer reads of every particle, frame animation included.
float ReadParticles(const particles::ParticleView& view) {
  float sum = 0;
  for (size_t i = 0; i < view.size(); ++i) {
    bool rotated = false;
    const glm::vec4 uv = view.frameSource[i]->UVRect(view.age[i], rotated);
    const glm::vec4 quad = view.frameSource[i]->QuadRect();
    sum += uv.x + quad.x * view.scale[i].x + view.position[i].x + view.rotation[i] + view.color[i].a + view.blend[i];
  }
  return sum;
}

class ReadingRenderer final : public platform::Behaviour, public particles::ParticleRenderer {
 public:
  void UpdateParticles(const particles::ParticleView& view) override { benchmark::DoNotOptimize(ReadParticles(view)); }
  void SetActive(bool) override {}
  void ApplyColor(const glm::vec4&, float) override {}
  void Unload() override {}
};

// Measures the time spent in the renderer it wraps.
class TimedRenderer final : public platform::Behaviour, public particles::ParticleRenderer {
 public:
  void UpdateParticles(const particles::ParticleView& view) override {
    const double t0 = ThreadSeconds();
    inner->UpdateParticles(view);
    seconds += ThreadSeconds() - t0;
  }
  void SetActive(bool active) override { inner->SetActive(active); }
  void ApplyColor(const glm::vec4& color, float saturation) override { inner->ApplyColor(color, saturation); }
  void Unload() override { inner->Unload(); }

  particles::ParticleRenderer* inner = nullptr;
  double seconds = 0;
};

// Copies of the arrays the effect's update reads and writes for its particles,
// and of those the stand-in renderer reads.
struct PlainArrays {
  explicit PlainArrays(const particles::ParticleList& list)
      : age(list.ages().begin(), list.ages().end()),
        lifetime(list.lifetimes().begin(), list.lifetimes().end()),
        position(list.positions().begin(), list.positions().end()),
        velocity(list.velocities().begin(), list.velocities().end()),
        color(list.colors().begin(), list.colors().end()),
        scale(list.scales().begin(), list.scales().end()),
        alphaStart(list.curves().alphaStart.begin(), list.curves().alphaStart.end()),
        alphaChange(list.curves().alphaChange.begin(), list.curves().alphaChange.end()),
        scaleStart(list.curves().scaleStartX.begin(), list.curves().scaleStartX.end()),
        scaleChange(list.curves().scaleChangeX.begin(), list.curves().scaleChangeX.end()),
        dead(list.deadFlags().begin(), list.deadFlags().end()),
        kind(list.kinds().begin(), list.kinds().end()),
        rotation(list.view().rotation.begin(), list.view().rotation.end()),
        blend(list.view().blend.begin(), list.view().blend.end()),
        frameSource(list.view().frameSource.begin(), list.view().frameSource.end()) {
    for (uint32_t k : kind) {
      if (k >= gravity.size()) gravity.resize(k + 1, 0.0f);
      gravity[k] = list.KindGravity(k);
    }
  }
  particles::ParticleView view() const { return {position, scale, rotation, color, age, frameSource, blend}; }

  std::vector<float> age, lifetime;
  std::vector<glm::vec2> position, velocity;
  std::vector<glm::vec4> color;
  std::vector<glm::vec2> scale;
  std::vector<float> alphaStart, alphaChange, scaleStart, scaleChange;  // uniform scale: x only
  std::vector<uint8_t> dead;
  std::vector<uint32_t> kind;
  std::vector<float> gravity;  // by kind
  // Read by the stand-in renderer only.
  std::vector<float> rotation, blend;
  std::vector<const particles::ParticleFrameSource*> frameSource;
};

// The baseline: the least a particle pass can do over the same arrays.
// Subnormals count as zero here, so that the baseline never pays for the
// slow values the effect's own arrays may hold.
void PlainPass(PlainArrays& a, float dt) {
  const platform::FlushDenormalsScope flush;
  const float f = dt / 0.0166666f;
  const size_t n = a.age.size();
  for (size_t i = 0; i < n; ++i) {
    if (a.dead[i]) continue;
    const float age = a.age[i] + dt;
    a.age[i] = age;
    const float t = age - a.lifetime[i];
    a.position[i] += a.velocity[i] * f;
    a.velocity[i].y += a.gravity[a.kind[i]] * f;
    a.color[i] = glm::vec4(t, t, t, a.alphaStart[i] + a.alphaChange[i] * t);
    const float scale = a.scaleStart[i] + a.scaleChange[i] * t;
    a.scale[i] = glm::vec2(scale, scale);
  }
  benchmark::ClobberMemory();
}

void BM_EffectUpdate(benchmark::State& state) {
  const bool steady = state.range(0) == 1;
  const bool reading = state.range(1) == 1;
  particles::LimitParticleLanes(static_cast<int>(state.range(2)));
  platform::Log::SetConsoleEnabled(false);
  platform::World world;
  platform::Random::InitState(5);
  auto parent = platform::SceneObject::Create("anchor");
  auto bundle = particles::ParseBundleData(BundleJson(steady));
  auto atlas = particles::ParseAtlasData(kAtlas);
  if (!bundle.ok() || !atlas.ok()) {
    state.SkipWithError("bad benchmark bundle");
    return;
  }
  particles::ParticleBundle loaded(std::make_shared<const particles::BundleData>(std::move(bundle).value()),
                                   std::make_shared<const particles::AtlasData>(std::move(atlas).value()), nullptr);
  TimedRenderer* timed = nullptr;
  const particles::ParticleRendererFactory inner =
      reading ? particles::ParticleRendererFactory([](platform::SceneObject& object, const particles::AtlasTexture&) {
        return static_cast<particles::ParticleRenderer*>(object.AddComponent<ReadingRenderer>());
      })
              : loaded.options.makeRenderer;
  loaded.options.makeRenderer = [&](platform::SceneObject& object, const particles::AtlasTexture& texture) {
    timed = object.AddComponent<TimedRenderer>();
    timed->inner = inner(object, texture);
    return static_cast<particles::ParticleRenderer*>(timed);
  };
  auto effect = loaded.Spawn("bench", parent);
  // Until the live count settles (and every array has its capacity).
  for (int i = 0; i < kSettleFrames; ++i) {
    effect->Update(kFrame);
    platform::RenderPipeline::RenderFrame(world);
  }
  if (effect->particles().size() < kLive * 95 / 100 || !timed) {
    state.SkipWithError("the effect did not reach 10,000 live particles");
    return;
  }

  struct Totals {
    double whole = 0, plain = 0, plainRead = 0, render = 0;
    long frames = 0;
  };
  // One frame of the effect and one plain pass, timed apart; the world's
  // render phase between frames is not timed.
  auto frame = [&](PlainArrays& copy, Totals& totals) {
    const double renderBefore = timed->seconds;
    g_counting = true;
    const double t0 = ThreadSeconds();
    effect->Update(kFrame);
    const double t1 = ThreadSeconds();
    g_counting = false;
    PlainPass(copy, kFrame);
    const double t2 = ThreadSeconds();
    if (reading) benchmark::DoNotOptimize(ReadParticles(copy.view()));
    const double t3 = ThreadSeconds();
    platform::RenderPipeline::RenderFrame(world);
    totals.whole += t1 - t0;
    totals.plain += t2 - t1;
    totals.plainRead += t3 - t2;
    totals.render += timed->seconds - renderBefore;
    ++totals.frames;
    return t1 - t0;
  };

  // The first frames after the effect settled, then on to its steady state:
  // values that decay frame after frame (a resting particle's speed) may
  // cost more only after minutes of play.
  Totals first;
  {
    PlainArrays copy(effect->particles());
    for (int i = 0; i < kFirstFrames; ++i) frame(copy, first);
  }
  for (int i = kSettleFrames + kFirstFrames; i < kWarmFrames; ++i) {
    effect->Update(kFrame);
    platform::RenderPipeline::RenderFrame(world);
  }

  PlainArrays copy(effect->particles());
  Totals warm;
  g_allocations = 0;
  for (auto _ : state) state.SetIterationTime(frame(copy, warm));

  const double n = static_cast<double>(warm.frames);
  const double update = warm.whole - warm.render;
  state.counters["live"] = static_cast<double>(effect->particles().size());
  state.counters["lanes"] = particles::ParticleLanes();
  state.counters["update_ns"] = update / n * 1e9;
  state.counters["plain_ns"] = warm.plain / n * 1e9;
  state.counters["ratio"] = update / warm.plain;
  state.counters["ratio_first"] = (first.whole - first.render) / first.plain;
  state.counters["render_ns"] = warm.render / n * 1e9;
  state.counters["with_renderer"] = warm.whole / warm.plain;
  if (reading) {
    state.counters["plain_read_ns"] = warm.plainRead / n * 1e9;
    state.counters["fair_ratio"] = warm.whole / (warm.plain + warm.plainRead);
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load()) / n;
  effect->Unload();
  particles::LimitParticleLanes(0);
}

BENCHMARK(BM_EffectUpdate)
    ->ArgNames({"steady", "read", "lanes"})
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 4})
    ->Args({0, 1, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
