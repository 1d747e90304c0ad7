#pragma once
// Orthographic cameras. Each frame the cameras of the World render in depth
// order into their target (none = the screen); Render() draws one at once.
// World y is up; a camera looks along +z, so a smaller view z is in front.

#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render_texture.h"

namespace platform {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  Camera();
  Camera(const Camera& other);
  ~Camera() override;

  float orthographicSize = 5.0f;  // half the view height in world units
  float depth = 0.0f;             // lower depth renders first
  uint32_t cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool isMain = false;            // marks the main camera
  // Runs after the camera's renderers are drawn, with its target and view still set.
  std::function<void(Camera&)> onPostRender;
  // Adds the pixels of the target that onPostRender's drawing replaces,
  // whatever lies under them (a rectangle of the whole target: all of them).
  std::function<void(std::vector<PixelRect>&)> postRenderOpaque;

  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

  // Pixels from the bottom left; z is the distance in front of the camera.
  glm::vec3 WorldToScreen(const glm::vec3& world) const;
  glm::vec3 ScreenToWorld(const glm::vec3& screen) const;

  // Draws the camera once now, into its target.
  void Render();

  // The enabled camera marked main, else the first enabled one; null when none.
  static Camera* main();
  // Enabled cameras of the current World in render order.
  static std::vector<Camera*> allCameras();

  uint64_t order() const { return order_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<RenderTexture> target_;
  uint64_t order_;
};

}  // namespace platform
