/*
 * Turns a pixel rectangle of a texture into a finished quad, computing corners, bounds and uvs
 * once at creation so that the accessors only hand them out.
 */
#include "platform/gfx/sprite.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit, uint32_t /*extrude*/, SpriteMeshType /*meshType*/) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = {pivot.x * rect.width, pivot.y * rect.height};
  // Zero, negative and NaN values become 100, which keeps the divisions below valid.
  sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  const float ppu = sprite->pixelsPerUnit_;
  const glm::vec2 size(rect.width / ppu, rect.height / ppu);
  // A 200x100 rect at 100 pixels per unit with pivot (0.5, 0) spans (-1, 0) to (1, 1).
  const glm::vec2 lo(-pivot.x * size.x, -pivot.y * size.y);
  const glm::vec2 hi = lo + size;
  sprite->corners_ = {glm::vec2(lo.x, lo.y), glm::vec2(hi.x, lo.y), glm::vec2(lo.x, hi.y), glm::vec2(hi.x, hi.y)};
  sprite->bounds_.center = glm::vec3((lo + hi) * 0.5f, 0.0f);
  sprite->bounds_.size = glm::vec3(size, 0.0f);
  // Without a texture the uvs stay in pixels.
  const float tw = sprite->texture_ ? static_cast<float>(sprite->texture_->width()) : 1.0f;
  const float th = sprite->texture_ ? static_cast<float>(sprite->texture_->height()) : 1.0f;
  const float u0 = rect.x / tw, v0 = rect.y / th, u1 = (rect.x + rect.width) / tw, v1 = (rect.y + rect.height) / th;
  sprite->uvs_ = {glm::vec2(u0, v0), glm::vec2(u1, v0), glm::vec2(u0, v1), glm::vec2(u1, v1)};
  return sprite;
}

}  // namespace platform
