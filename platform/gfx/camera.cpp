/*
 * Converts between world space and target pixels for an orthographic view, and lists the cameras
 * of the current World. Enabling a camera puts it in RenderPipeline's list, and disabling or
 * destroying takes it out; allCameras filters and sorts that list, and main picks from the result.
 * Both point conversions work from worldToCameraMatrix and the pixel size, so they follow the
 * target texture, or else the screen, as it is at the call.
 */
#include "platform/gfx/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {

namespace {
uint64_t nextCameraOrder = 1;
}

Camera::Camera() : order_(nextCameraOrder++) {}
// The copy shares the target texture but takes its own order_, and starts without onPostRender and
// postRenderOpaque, which stay with the original.
Camera::Camera(const Camera& other)
    : Behaviour(other),
      orthographicSize(other.orthographicSize),
      depth(other.depth),
      cullingMask(other.cullingMask),
      clearFlags(other.clearFlags),
      backgroundColor(other.backgroundColor),
      nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane),
      isMain(other.isMain),
      target_(other.target_),
      order_(nextCameraOrder++) {}
// RenderPipeline hands out raw pointers, so none may outlive the camera.
Camera::~Camera() { RenderPipeline::Unregister(this); }

void Camera::OnEnable() { RenderPipeline::Register(this); }
void Camera::OnDisable() { RenderPipeline::Unregister(this); }

int Camera::pixelWidth() const {
  if (target_) return target_->width();
  GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->screenWidth() : 640;
}

int Camera::pixelHeight() const {
  if (target_) return target_->height();
  GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->screenHeight() : 480;
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight())); }

glm::mat4 Camera::worldToCameraMatrix() const {
  // The camera's placement without scale; camera space keeps +z forward.
  glm::mat4 placement(1.0f);
  if (SceneObject* object = sceneObject()) {
    placement = glm::translate(glm::mat4(1.0f), object->position());
    placement = glm::rotate(placement, glm::radians(object->angle()), glm::vec3(0, 0, 1));
  }
  return glm::inverse(placement);
}

glm::mat4 Camera::projectionMatrix() const {
  // At 640 by 480 with orthographicSize 5, h is 5 and w about 6.67.
  const float h = orthographicSize, w = orthographicSize * aspect();
  // glm's ortho looks down -z; flip so that +z is in front.
  return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane) * glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
}

glm::vec3 Camera::WorldToScreen(const glm::vec3& world) const {
  const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix() * view;
  // Orthographic clip.w is 1, so no perspective divide is needed; z stays a view distance, which
  // ScreenToWorld expects back.
  return {(clip.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
          (clip.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), view.z};
}

glm::vec3 Camera::ScreenToWorld(const glm::vec3& screen) const {
  // On a 640-wide target, x = 480 gives nx = 0.5, half of w right of the centre.
  const float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
  const float h = orthographicSize, w = orthographicSize * aspect();
  const glm::vec4 view(nx * w, ny * h, screen.z, 1.0f);
  return glm::vec3(glm::inverse(worldToCameraMatrix()) * view);
}

void Camera::Render() { RenderPipeline::RenderCamera(*this); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  World* world = World::TryCurrent();
  for (Camera* c : RenderPipeline::cameras()) {
    if (!world || &c->sceneObject()->world() == world) out.push_back(c);
  }
  // Stable, so cameras of equal depth keep the pipeline's order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  std::vector<Camera*> all = allCameras();
  for (Camera* c : all) {
    if (c->isMain) return c;
  }
  return all.empty() ? nullptr : all.front();
}

}  // namespace platform
