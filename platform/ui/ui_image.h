#pragma once
// UiImage draws a sprite (or a plain colour without one) over its rect;
// preserveAspect fits the sprite inside the rect keeping its proportions.
// RawImage draws a texture with a uv rect.

#include <memory>

#include "platform/ui/graphic.h"
#include "platform/gfx/sprite.h"

namespace platform {

class UiImage : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p);
  std::shared_ptr<Texture> mainTexture() const override;
  // The sprite's size in pixels (0 without one).
  glm::vec2 nativeSize() const;
  void SetNativeSize();

 protected:
  void OnPopulateMesh(UiMeshData& out) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  bool preserveAspect_ = false;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t);
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect r);
  std::shared_ptr<Texture> mainTexture() const override;

 protected:
  void OnPopulateMesh(UiMeshData& out) override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform
