#pragma once
// A 400x400 screen with an event system, one canvas with a raycaster and
// scripted pointer input, for widget tests.

#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace platform {

class UiWidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(400, 400);
    world_ = std::make_unique<World>();
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    SceneObject* c = SceneObject::Create("Canvas");
    canvas_ = c->AddComponent<Canvas>();
    c->AddComponent<GraphicRaycaster>();
    auto input = std::make_unique<ScriptedInput>();
    input_ = input.get();
    Input::SetSource(std::move(input));
  }
  void TearDown() override {
    world_.reset();
    Screen::Reset();
  }

  SceneObject* root() const { return canvas_->sceneObject(); }

  // A rect whose bottom-left corner is at `min` in its parent (the canvas: screen pixels).
  static UiRect* Box(SceneObject* parent, const char* name, glm::vec2 min, glm::vec2 size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent, false);
    UiRect* r = o->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(min);
    return r;
  }
  // A rect filling its parent.
  static UiRect* Fill(SceneObject* parent, const char* name) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent, false);
    UiRect* r = o->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {1, 1});
    r->SetSizeDelta({0, 0});
    return r;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Step();
  }
  // Queues a pointer event for the next frame and steps it.
  void Pointer(InputEvent::Kind kind, glm::vec2 at) {
    input_->Add(Time::frameCount() + 1, {kind, 0, at});
    world_->Step();
  }
  void Down(glm::vec2 at) { Pointer(InputEvent::Kind::Down, at); }
  void Move(glm::vec2 at) { Pointer(InputEvent::Kind::Move, at); }
  void Up(glm::vec2 at) {
    Pointer(InputEvent::Kind::Up, at);
    world_->Step();
  }
  void Tap(glm::vec2 at) {
    Down(at);
    Up(at);
  }

  std::unique_ptr<World> world_;
  Canvas* canvas_ = nullptr;
  ScriptedInput* input_ = nullptr;
};

}  // namespace platform
