#include "platform/gfx/graphics_device.h"

#include "platform/gfx/render_texture.h"

namespace platform {

GraphicsDevice* GraphicsDevice::current_ = nullptr;

namespace {
uint64_t nextSerial = 1;
}

GraphicsDevice::GraphicsDevice() : previous_(current_), serial_(nextSerial++) { current_ = this; }

GraphicsDevice::~GraphicsDevice() {
  if (current_ == this) current_ = previous_;
}

int GraphicsDevice::targetWidth() const { return target_ ? target_->width() : screenWidth(); }
int GraphicsDevice::targetHeight() const { return target_ ? target_->height() : screenHeight(); }

void ReleaseGpuSlot(GpuSlot& slot) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (slot.device != 0 && device && device->serial() == slot.device) device->ReleaseSlot(slot);
  slot = GpuSlot{};
}

}  // namespace platform
