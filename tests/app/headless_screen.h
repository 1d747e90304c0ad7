#pragma once
// HeadlessScreen: the drawn UI tests' set-up: a headless GL screen of a given
// size, then (on Open) a world with a camera clearing to a colour, an event
// system when asked, and a bare canvas. Close (or the destructor) ends the
// world before clearing the render-texture pool, and the device goes last.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/render_texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace kestrova::player::ui {

class HeadlessScreen {
 public:
  HeadlessScreen(int width, int height) {
    platform::GlDeviceOptions options;
    options.width = width;
    options.height = height;
    auto device = platform::GlDevice::Create(options);
    if (device) device_ = std::move(device).value();
    else skipped_ = "No headless GL: " + device.error();
  }
  ~HeadlessScreen() { Close(); }
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  // Whether the device opened; else skipped() says why.
  bool ready() const { return device_ != nullptr; }
  const std::string& skipped() const { return skipped_; }

  // The world with its camera (and event system) and the canvas; returns the canvas.
  platform::SceneObject* Open(platform::Color background, bool events = false) {
    world_.emplace();
    auto* camera = platform::SceneObject::Create("Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<platform::Camera>()->backgroundColor = background;
    if (events) platform::SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    canvas_ = platform::SceneObject::Create("Canvas");
    canvas_->AddComponent<platform::Canvas>();
    return canvas_;
  }
  void Close() {
    if (!world_) return;
    canvas_ = nullptr;
    world_.reset();
    platform::RenderTexturePool::Clear();
  }

  platform::World& world() { return *world_; }
  platform::SceneObject* canvas() const { return canvas_; }

 private:
  std::unique_ptr<platform::GlDevice> device_;
  std::string skipped_;
  std::optional<platform::World> world_;
  platform::SceneObject* canvas_ = nullptr;
};

}  // namespace kestrova::player::ui
