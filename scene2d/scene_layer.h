#pragma once
// SceneLayer: one named drawing plane. Its root engine object maps canvas
// pixels (origin bottom left, y up) onto the main camera's view, carries the
// layer's depth, and its colour and saturation tint everything in it.

#include <string>

#include "platform/gfx/camera.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace kestrova::player {

class SceneLayer {
 public:
  // Makes the root "layer<name>" under parent (keeping its world placement), then Relayout.
  SceneLayer(std::string name, platform::Camera* camera, platform::SceneObject* parent);
  ~SceneLayer();
  SceneLayer(const SceneLayer&) = delete;
  SceneLayer& operator=(const SceneLayer&) = delete;

  // Fits the root to the camera and canvas; nothing without a camera or a canvas height.
  void Relayout();
  void SetDepth(float z);
  void Destroy();

  platform::SceneObject* root() const { return root_.get(); }
  platform::Camera* camera() const { return camera_.get(); }

  std::string Name;
  platform::Color color = platform::Color::White();
  platform::Color baseColor = platform::Color::White();
  float saturation = 1.0f;
  float baseSaturation = 1.0f;

 private:
  platform::Ref<platform::SceneObject> root_;
  platform::Ref<platform::Camera> camera_;
};

}  // namespace kestrova::player
