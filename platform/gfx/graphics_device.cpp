/*
 * Keeps track of the current graphics device, estimates how many pixels a mesh covers, and routes
 * the release of GPU slots. Each device gets its own serial, which a slot records, so a slot can
 * be matched to the device that filled it.
 */
#include "platform/gfx/graphics_device.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"

namespace platform {

GraphicsDevice* GraphicsDevice::current_ = nullptr;

namespace {
// Starts at 1 because a slot whose device is 0 belongs to none.
uint64_t nextSerial = 1;
}

// previous_ takes the old current device before the body replaces it, which lets the destructor
// hand it back.
GraphicsDevice::GraphicsDevice() : previous_(current_), serial_(nextSerial++) { current_ = this; }

GraphicsDevice::~GraphicsDevice() {
  if (current_ == this) current_ = previous_;
}

double CoveredPixels(const Mesh& mesh, int first, int count, const glm::mat4& toClip, int width, int height,
                     const std::optional<PixelRect>& scissor) {
  const std::vector<uint32_t>& indices = mesh.indices();
  // The sum is made in size_t, so a large first and count cannot overflow int.
  if (first < 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > indices.size()) return 0;
  glm::vec2 lo(0.0f), hi(static_cast<float>(width), static_cast<float>(height));
  if (scissor) {
    lo = glm::max(lo, glm::vec2(static_cast<float>(scissor->x), static_cast<float>(scissor->y)));
    hi = glm::min(hi, glm::vec2(static_cast<float>(scissor->x + scissor->width), static_cast<float>(scissor->y + scissor->height)));
    // An empty overlap must leave here, since std::clamp below needs lo no greater than hi.
    if (!(hi.x > lo.x && hi.y > lo.y)) return 0;
  }
  const auto pixel = [&](uint32_t i, glm::vec2& out) {
    if (i >= mesh.vertices.size()) return false;
    const glm::vec4 c = toClip * glm::vec4(mesh.vertices[i], 1.0f);
    // A corner at or behind the eye has no usable projection, so its whole triangle is left out of
    // the sum.
    if (c.w <= 0) return false;
    out.x = std::clamp((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width), lo.x, hi.x);
    out.y = std::clamp((c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height), lo.y, hi.y);
    return true;
  };
  double area = 0;
  for (int t = 0; t + 2 < count; t += 3) {
    glm::vec2 a, b, c;
    const size_t at = static_cast<size_t>(first + t);
    if (!pixel(indices[at], a) || !pixel(indices[at + 1], b) || !pixel(indices[at + 2], c)) continue;
    // Half the cross product of two edges. For a full-target quad on 100x50, each triangle gives
    // 2500 and the pair 5000.
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  return area;
}

int GraphicsDevice::targetWidth() const { return target_ ? target_->width() : screenWidth(); }
int GraphicsDevice::targetHeight() const { return target_ ? target_->height() : screenHeight(); }

// A slot filled by another device is only reset, because its handles mean nothing to the current
// one.
void ReleaseGpuSlot(GpuSlot& slot) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (slot.device != 0 && device && device->serial() == slot.device) device->ReleaseSlot(slot);
  slot = GpuSlot{};
}

}  // namespace platform
