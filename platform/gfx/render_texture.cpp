/*
 * Creates textures to draw into, keeps the process-wide active target, and reuses temporary
 * textures through a pool. The pool holds each texture in one of two lists: Get moves one from
 * free to used or creates it, and Release moves it back. The active target is a bare pointer that
 * owns nothing, so the destructor clears it.
 */
#include "platform/gfx/render_texture.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/gfx/graphics_device.h"
#include "platform/core/log.h"

namespace platform {
namespace {

RenderTexture* activeTarget = nullptr;

// Both lists own their textures, so one that was taken stays alive until Release, even when the
// caller has dropped its pointer.
struct Pool {
  std::vector<std::shared_ptr<RenderTexture>> free;
  std::vector<std::shared_ptr<RenderTexture>> used;
  int maxSize = 4096;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, bool linear)
    : Texture(std::max(width, 1), std::max(height, 1)), depthBits_(depthBits), format_(format), linear_(linear) {}

RenderTexture::~RenderTexture() {
  if (activeTarget == this) activeTarget = nullptr;
  GraphicsDevice* device = GraphicsDevice::Current();
  // The device may still be bound to this texture although it is no longer the active one, so the
  // two pointers are checked separately.
  if (device && device->renderTarget() == this) device->SetRenderTarget(nullptr);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits,
                                                     RenderTextureFormat format, bool linear) {
  // The fallback is stored, so format() tells what was really made and not what was asked for.
  if (!SupportsFormat(format)) format = RenderTextureFormat::Default;
  return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, depthBits, format, linear));
}

RenderTexture* RenderTexture::active() { return activeTarget; }
void RenderTexture::SetActive(RenderTexture* target) { activeTarget = target; }

bool RenderTexture::SupportsFormat(RenderTextureFormat format) {
  GraphicsDevice* device = GraphicsDevice::Current();
  // Without a device, the answer comes from default capabilities.
  DeviceCaps caps = device ? device->caps() : DeviceCaps{};
  switch (format) {
    case RenderTextureFormat::Default: return true;
    case RenderTextureFormat::RGB565: return caps.renderRGB565;
    case RenderTextureFormat::ARGB4444: return caps.renderARGB4444;
    case RenderTextureFormat::ARGBHalf: return caps.renderHalf;
  }
  return false;
}

std::shared_ptr<RenderTexture> RenderTexturePool::Get(int width, int height, int depthBits,
                                                      RenderTextureFormat format, bool linear, int antiAliasing) {
  (void)antiAliasing;  // single-sampled only
  Pool& p = pool();
  // Size and format are settled before the search, because they are what a pooled texture was
  // created with. With a maximum of 4096, a request for 5000x100 looks for 4096x100 and can find
  // the one made for an earlier such request.
  width = std::clamp(width, 1, p.maxSize);
  height = std::clamp(height, 1, p.maxSize);
  if (!RenderTexture::SupportsFormat(format)) format = RenderTextureFormat::Default;
  // Only an exact match is reused: a free 512x512 texture does not serve a request for 512x256.
  // Nothing is cleared here, so a reused texture comes without any promise about its content.
  auto it = std::find_if(p.free.begin(), p.free.end(), [&](const std::shared_ptr<RenderTexture>& t) {
    return t->width() == width && t->height() == height && t->depthBits() == depthBits && t->format() == format &&
           t->linear() == linear;
  });
  std::shared_ptr<RenderTexture> texture;
  if (it != p.free.end()) {
    texture = *it;
    p.free.erase(it);
  } else {
    texture = RenderTexture::Create(width, height, depthBits, format, linear);
    texture->name = fmt::format("TempBuffer {}x{}", width, height);
  }
  p.used.push_back(texture);
  return texture;
}

void RenderTexturePool::Release(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  Pool& p = pool();
  auto it = std::find(p.used.begin(), p.used.end(), texture);
  // Also reached by a second Release of the same texture, which keeps it from entering the free
  // list twice and being handed to two users.
  if (it == p.used.end()) {
    Log::Warning(fmt::format("Render texture {} was not taken from the pool", texture->name));
    return;
  }
  p.used.erase(it);
  p.free.push_back(texture);
}

// Textures in use stay in their list and can still be released afterwards.
void RenderTexturePool::Clear() { pool().free.clear(); }
int RenderTexturePool::maxSize() { return pool().maxSize; }
// At least 1, so that the clamp in Get has a valid range. Free textures above a lowered limit stay
// in the pool until Clear, though no request can match them any more.
void RenderTexturePool::SetMaxSize(int size) { pool().maxSize = std::max(1, size); }
size_t RenderTexturePool::freeCount() { return pool().free.size(); }
size_t RenderTexturePool::inUseCount() { return pool().used.size(); }

}  // namespace platform
