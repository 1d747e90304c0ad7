/*
 * Emits a single quad per image, coloured by the graphic's color(). Setters mark the vertices
 * dirty, and OnPopulateMesh works out corners and uvs afresh from the current rect. Without a
 * texture both classes fall back to a white one, which leaves the plain colour.
 */
#include "platform/ui/ui_image.h"

#include "platform/ui/ui_rect.h"

namespace platform {

void UiImage::SetSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  SetVerticesDirty();
}

void UiImage::SetPreserveAspect(bool p) {
  if (p == preserveAspect_) return;
  preserveAspect_ = p;
  SetVerticesDirty();
}

std::shared_ptr<Texture> UiImage::mainTexture() const {
  if (sprite_ && sprite_->texture()) return sprite_->texture();
  return Texture::White();
}

glm::vec2 UiImage::nativeSize() const {
  if (!sprite_) return glm::vec2(0.0f);
  return {sprite_->rect().width, sprite_->rect().height};
}

// Without a sprite nothing happens, because nativeSize() is zero then and would collapse the rect.
void UiImage::SetNativeSize() {
  if (UiRect* r = rectTransform(); r && sprite_) {
    r->SetSizeWithCurrentAnchors(0, nativeSize().x);
    r->SetSizeWithCurrentAnchors(1, nativeSize().y);
  }
}

void UiImage::OnPopulateMesh(UiMeshData& out) {
  UiRect* r = rectTransform();
  if (!r) return;
  const Rect rc = r->rect();
  glm::vec2 min{rc.x, rc.y}, max{rc.x + rc.width, rc.y + rc.height};
  glm::vec2 uvMin{0, 0}, uvMax{1, 1};
  if (sprite_) {
    const auto& uvs = sprite_->uvs();
    uvMin = uvs[0];
    uvMax = uvs[3];
    const glm::vec2 native = nativeSize();
    // A zero height would make a ratio divide by zero, so an empty sprite or rect is drawn as if
    // preserveAspect were off.
    if (preserveAspect_ && native.x > 0 && native.y > 0 && rc.width > 0 && rc.height > 0) {
      const float spriteRatio = native.x / native.y, rectRatio = rc.width / rc.height;
      glm::vec2 size{rc.width, rc.height};
      // For a 200 by 100 sprite in a 100 by 100 rect, 2 > 1, so the width limits and the height
      // becomes 50. With pivot y at 0.5, 25 of the 50 spare units go below.
      if (spriteRatio > rectRatio) {
        size.y = rc.width / spriteRatio;
      } else {
        size.x = rc.height * spriteRatio;
      }
      // Centred on the pivot's share of the spare room.
      const glm::vec2 pivot = r->pivot();
      const glm::vec2 spare = glm::vec2(rc.width, rc.height) - size;
      min += spare * pivot;
      max = min + size;
    }
  }
  out.AddQuad(min, max, uvMin, uvMax, color());
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
  if (t == texture_) return;
  texture_ = std::move(t);
  SetVerticesDirty();
}

void RawImage::SetUvRect(Rect r) {
  uvRect_ = r;
  SetVerticesDirty();
}

std::shared_ptr<Texture> RawImage::mainTexture() const { return texture_ ? texture_ : Texture::White(); }

void RawImage::OnPopulateMesh(UiMeshData& out) {
  UiRect* r = rectTransform();
  if (!r) return;
  const Rect rc = r->rect();
  // uvRect_ holds a size and not a far corner: x 0.25 with width 0.5 ends at 0.75.
  out.AddQuad({rc.x, rc.y}, {rc.x + rc.width, rc.y + rc.height}, {uvRect_.x, uvRect_.y},
              {uvRect_.x + uvRect_.width, uvRect_.y + uvRect_.height}, color());
}

}  // namespace platform
