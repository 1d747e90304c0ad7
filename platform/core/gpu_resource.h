#pragma once
// The device-side half of a texture or mesh. Resources are plain data; the
// current graphics device creates their GPU objects lazily and frees them when
// the resource dies, if it is still the device that made them.

#include <cstdint>

namespace platform {

struct GpuSlot {
  uint64_t device = 0;    // serial of the device that made the objects; 0 = none
  uint32_t object = 0;    // texture or vertex buffer
  uint32_t object2 = 0;   // framebuffer or index buffer
  uint32_t object3 = 0;   // depth buffer or vertex array
  uint64_t version = 0;   // resource version the objects hold
  size_t capacity = 0;    // grow-only buffers: bytes allocated
  size_t capacity2 = 0;
  uint64_t samplerVersion = 0;
  bool mesh = false;      // vertex/index buffers rather than texture objects
  bool owned = true;      // false for wrapped outside textures
};

// Frees the slot's objects on the current device when it made them.
void ReleaseGpuSlot(GpuSlot& slot);

}  // namespace platform
