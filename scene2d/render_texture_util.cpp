#include "scene2d/render_texture_util.h"

#include <algorithm>

#include "platform/gfx/system_info.h"

namespace kestrova::player {

using platform::RenderTextureFormat;
using platform::SystemInfo;

namespace {

bool LowMemory() { return SystemInfo::systemMemorySize() < RenderTextureUtil::kLowMemoryMB; }

// limit * side / other in 64 bits: the result is below the limit, but the
// product of a huge request would overflow 32.
int32_t Scale(int32_t limit, int32_t side, int32_t other) {
  return static_cast<int32_t>(static_cast<int64_t>(limit) * side / other);
}

}  // namespace

int32_t RenderTextureUtil::SizeLimit() {
  if (LowMemory()) return kLowMemoryMaxSize;
  return std::min(SystemInfo::maxTextureSize(), kMaxSize);
}

RenderTextureUtil::Size RenderTextureUtil::Fit(int32_t width, int32_t height, int32_t limit) {
  if (width < height) {
    if (height > limit) return {Scale(limit, width, height), limit};
  } else if (width > limit) {
    return {limit, Scale(limit, height, width)};
  }
  return {width, height};
}

RenderTextureFormat RenderTextureUtil::ChooseFormat(bool lowPrecision, bool keepPrecisionOnLowMemory,
                                                    bool withAlpha) {
  if (!lowPrecision && (keepPrecisionOnLowMemory || !LowMemory())) return RenderTextureFormat::Default;
  const RenderTextureFormat small = withAlpha ? RenderTextureFormat::ARGB4444 : RenderTextureFormat::RGB565;
  return SystemInfo::SupportsRenderTextureFormat(small) ? small : RenderTextureFormat::Default;
}

std::shared_ptr<platform::RenderTexture> RenderTextureUtil::Create(int32_t width, int32_t height, bool lowPrecision,
                                                                   bool keepPrecisionOnLowMemory, bool withAlpha) {
  const Size size = Fit(width, height, SizeLimit());
  return platform::RenderTexturePool::Get(size.width, size.height, 0,
                                          ChooseFormat(lowPrecision, keepPrecisionOnLowMemory, withAlpha),
                                          /*linear=*/false, /*antiAliasing=*/1);
}

void RenderTextureUtil::Release(const std::shared_ptr<platform::RenderTexture>& texture) {
  if (texture) platform::RenderTexturePool::Release(texture);
}

}  // namespace kestrova::player
