#pragma once
// Helpers of the renderer tests: particles scripted field by field, a small
// atlas whose frames tell orientation apart, and a headless scene where one
// world unit is one pixel of a 64x64 target, origin bottom left.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "particles/bundle_data.h"
#include "particles/particle.h"
#include "particles/particle_frame.h"
#include "particles/particle_renderer.h"
#include "platform/gfx/camera.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "tests/platform/render_fixture.h"

namespace kestrova::player::particles::testing {

struct ScriptedParticle {
  const ParticleFrameSource* source = nullptr;
  glm::vec2 position{0, 0};
  glm::vec4 color{1, 1, 1, 1};
  glm::vec2 scale{1, 1};
  float rotation = 0;
  float blend = 1;  // 1 the normal blend, 0 the other one
  float age = 0;
};

// The live particles as the effect hands them over, from plain fields.
class ScriptedParticles {
 public:
  void Add(const ScriptedParticle& p) {
    position_.push_back(p.position);
    scale_.push_back(p.scale);
    rotation_.push_back(p.rotation);
    color_.push_back(p.color);
    age_.push_back(p.age);
    source_.push_back(p.source);
    blend_.push_back(p.blend);
  }
  void Fill(size_t n, const ScriptedParticle& p) {
    for (size_t i = 0; i < n; ++i) Add(p);
  }
  void Clear() {
    position_.clear();
    scale_.clear();
    rotation_.clear();
    color_.clear();
    age_.clear();
    source_.clear();
    blend_.clear();
  }
  size_t size() const { return age_.size(); }
  glm::vec2& position(size_t i) { return position_[i]; }
  ParticleView view() const { return {position_, scale_, rotation_, color_, age_, source_, blend_}; }

 private:
  std::vector<glm::vec2> position_, scale_;
  std::vector<float> rotation_, age_, blend_;
  std::vector<glm::vec4> color_;
  std::vector<const ParticleFrameSource*> source_;
};

inline AtlasData::Frame AtlasFrame(float x, float y, float w, float h, bool rotated = false) {
  AtlasData::Frame f;
  f.frame = {x, y, w, h};
  f.rotated = rotated;
  // A turned frame is stored w by h and drawn h by w.
  f.spriteSourceSize = {0, 0, rotated ? h : w, rotated ? w : h};
  f.pivot = {0.5f, 0.5f};
  return f;
}

// A 32x16 atlas, rows counted from the top of the image:
//   "split"  (0, 0, 8x8): rows 0-3 red, rows 4-7 green
//   "blue"   (8, 0, 8x8), "white" (16, 0, 8x8)
//   "turned" (24, 0, 8x16), stored turned, drawn 16x8: rows 0-7 blue, 8-15 red
// and transparent black elsewhere.
struct TestAtlas {
  TestAtlas()
      : split(AtlasFrame(0, 0, 8, 8), {0.5f, 0.5f}),
        blue(AtlasFrame(8, 0, 8, 8), {0.5f, 0.5f}),
        white(AtlasFrame(16, 0, 8, 8), {0.5f, 0.5f}),
        turned(AtlasFrame(24, 0, 8, 16, true), {0.5f, 0.5f}) {
    const AtlasData::Frame blueFrame = AtlasFrame(8, 0, 8, 8), whiteFrame = AtlasFrame(16, 0, 8, 8);
    blueThenWhite = std::make_unique<ParticleFrameAnimation>(
        std::vector<const AtlasData::Frame*>{&blueFrame, &whiteFrame}, glm::vec2(0.5f, 0.5f), 0.1f, false);
  }

  static std::shared_ptr<platform::Texture2D> MakeTexture() {
    constexpr int w = 32, h = 16;
    std::vector<platform::Color32> pixels(w * h, platform::Color32{0, 0, 0, 0});
    auto set = [&](int x, int atlasRow, platform::Color32 c) { pixels[(h - 1 - atlasRow) * w + x] = c; };
    const platform::Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        set(x, y, y < 4 ? red : green);
        set(8 + x, y, blue);
        set(16 + x, y, white);
      }
    }
    for (int y = 0; y < 16; ++y) {
      for (int x = 24; x < 32; ++x) set(x, y, y < 8 ? blue : red);
    }
    auto texture = platform::Texture2D::Create(w, h);
    EXPECT_TRUE(texture->SetPixels32(pixels).ok());
    texture->SetFilterMode(platform::FilterMode::Point);
    EXPECT_TRUE(texture->Apply(false).ok());
    return texture;
  }

  ParticleFrame split, blue, white, turned;
  std::unique_ptr<ParticleFrameAnimation> blueThenWhite;
};

// A world with one camera over a 64x64 headless target and the effect's object at the origin.
class ParticleSceneTest : public platform::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    world_ = std::make_unique<platform::World>();
    platform::SceneObject* eye = platform::SceneObject::Create("camera");
    eye->SetLocalPosition({kWidth / 2.0f, kHeight / 2.0f, -10.0f});
    camera_ = eye->AddComponent<platform::Camera>();
    camera_->orthographicSize = kHeight / 2.0f;
    camera_->backgroundColor = platform::Color(0, 0, 0, 1);
    effect_ = platform::SceneObject::Create("particles");
    texture_ = TestAtlas::MakeTexture();
  }
  void TearDown() override {
    world_.reset();
    texture_.reset();
    RenderTest::TearDown();
  }

  // Hands the particles over and draws one frame.
  void Frame(ParticleRenderer& renderer, const ScriptedParticles& particles) {
    renderer.UpdateParticles(particles.view());
    world_->Step();
  }

  std::unique_ptr<platform::World> world_;
  platform::Camera* camera_ = nullptr;
  platform::SceneObject* effect_ = nullptr;
  std::shared_ptr<platform::Texture2D> texture_;
  TestAtlas atlas_;
};

}  // namespace kestrova::player::particles::testing
