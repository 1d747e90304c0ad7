// A blend played through the player's own stage, whose main camera draws the
// scene and whose overlay camera draws the transitions: half-way, the old and
// the new picture weigh the same (an overlay drawn by both cameras would
// weigh the old one three times the new).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/story_stage.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh_renderer.h"
#include "scene2d/scene_transitions.h"
#include "tests/platform/render_fixture.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player {
namespace {

namespace st = commands::scenetransition;
using platform::Color;

// Repaints the square at its start time.
struct Paint : Command {
  Color color;
};

// The fixture draws one full-screen square through the stage's main camera; Paint commands
// recolour it, so the colour on screen tells which picture, old or new, is being seen.
class StageTransition : public platform::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The base class can skip the test, and then nothing below is built. TearDown asks the same
    // question before it touches these members.
    if (IsSkipped()) return;
    Engine::ClearRegistry();
    platform::Screen::SetSize(kWidth, kHeight);
    world_ = std::make_unique<platform::World>();
    auto* eye = platform::SceneObject::Create("camera");
    // Centred on the screen with an orthographic half-height of kHeight / 2, the camera shows one
    // world unit per pixel, so the square from (0, 0) to (kWidth, kHeight) fills the view.
    eye->SetLocalPosition({kWidth / 2.0f, kHeight / 2.0f, -10.0f});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->orthographicSize = kHeight / 2.0f;
    camera->backgroundColor = Color(0, 0, 0, 1);
    engine_ = platform::SceneObject::Create("engine")->AddComponent<Engine>();
    stage_ = StoryStage::Build(camera, StoryStage::Options{}, [](const std::string&) {});

    // The whole screen, drawn by the stage's main camera.
    auto* square = platform::SceneObject::Create("square");
    auto mesh = platform::Mesh::Create();
    mesh->vertices = {{0, 0, 0}, {kWidth, 0, 0}, {0, kHeight, 0}, {kWidth, kHeight, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    ASSERT_TRUE(mesh->SetIndices(idx).ok());
    auto* renderer = square->AddComponent<platform::MeshRenderer>();
    renderer->mesh = mesh;
    material_ = platform::Material::Create("Unlit/Color");
    renderer->SetSharedMaterial(material_);
    // Returning false for anything but a Paint leaves the blend for another module to handle.
    painter_.onApply = [this](CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
      auto paint = std::dynamic_pointer_cast<Paint>(command);
      if (!paint) return false;
      // The event holds the command by shared pointer, so the colour is still there when the
      // timeline fires it later.
      timeline.AddEvent(paint->id, paint->startTime, [this, paint](float) { material_->SetColor(paint->color); });
      return true;
    };
    painter_.recordUpdates = false;
    painter_.Register(false, 0);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      painter_.Unregister();
      // The stage goes before the world in which its camera was created.
      stage_.reset();
      world_.reset();
      Engine::ClearRegistry();
    }
    material_.reset();
    RenderTest::TearDown();
  }

  std::unique_ptr<platform::World> world_;
  Engine* engine_ = nullptr;
  std::unique_ptr<StoryStage> stage_;
  // Shared by the square's renderer and the paint events; setting its colour is what changes the
  // picture.
  std::shared_ptr<platform::Material> material_;
  testsupport::Trace trace_;
  // Takes the address of trace_, so it has to stay declared after it.
  testsupport::NamedModule<43> painter_{"painter", &trace_};
};

CommandPtr PaintCmd(float start, Color color) {
  auto c = std::make_shared<Paint>();
  c->startTime = start;
  c->color = color;
  return c;
}

TEST_F(StageTransition, HalfWayTheOldAndTheNewPictureWeighTheSame) {
  auto blend = std::make_shared<st::Blend>();
  // The blend runs from 0.5 s to 2.5 s. Blue is painted at its very start, so red is the old
  // picture and blue the new one.
  blend->startTime = 0.5f;
  blend->time = 2.0f;
  auto chapter = std::make_shared<Chapter>();
  Chapter::CommandState state;
  state.id = "a";
  state.commands = {PaintCmd(0, Color(1, 0, 0)), blend, PaintCmd(0.5f, Color(0, 0, 1))};
  chapter->states.push_back(state);
  Engine::SetChapter(chapter, nullptr);
  Engine::Load(std::nullopt, nullptr);

  SceneTransitions* transitions = nullptr;
  for (IModule* m : Engine::modules()) {
    if (auto* t = dynamic_cast<SceneTransitions*>(m)) transitions = t;
  }
  ASSERT_NE(transitions, nullptr);
  SceneTransitionOverlay* overlay = transitions->_blendTransition;
  float progress = -1.0f;
  // Progress stays at -1 until the overlay is active with a material. The loop then stops at the
  // first step that reaches one half, or after 300 steps.
  for (int i = 0; i < 300 && progress < 0.5f; ++i) {
    world_->Step();
    if (overlay->sceneObject()->activeSelf() && overlay->material) {
      progress = overlay->material->GetFloat(overlay->progressProperty);
    }
  }
  ASSERT_GE(progress, 0.5f);
  ASSERT_LT(progress, 0.53f);
  const platform::Color32 got = Pixel(kWidth / 2, kHeight / 2);
  // A 16-bit capture rounds the old red by a few steps.
  EXPECT_NEAR(got.r, 255 * (1 - progress), 6);
  // At progress 0.51 red should be near 125 and blue near 130. An overlay drawn twice would give
  // about 191 and 64 at one half, far outside the tolerance of 6.
  EXPECT_NEAR(got.b, 255 * progress, 6);
  EXPECT_GE(got.a, 253);
}

}  // namespace
}  // namespace kestrova::player
