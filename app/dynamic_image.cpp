/*
 * Shows a bundled picture through a UiImage while the object is enabled: enabling loads the
 * texture and wraps it in a sprite, disabling puts black in its place and destroys the texture.
 */
#include "app/dynamic_image.h"

#include "content/built_in_resource_provider.h"
#include "content/texture_resource.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite.h"

namespace kestrova::player::ui {

const std::shared_ptr<ResourceProvider>& DynamicImage::Provider() {
  static const std::shared_ptr<ResourceProvider> provider = std::make_shared<BuiltInResourceProvider>();
  return provider;
}

void DynamicImage::OnEnable() {
  // A failed load leaves texture_ null, so the next enable tries again.
  if (texture_) return;
  // The bundled provider answers before Load returns.
  TextureResource::Load(_path, [this](TexturePtr loaded) { texture_ = std::move(loaded); }, Provider());
  SetTexture(texture_);
}

void DynamicImage::OnDisable() {
  if (!texture_) return;
  // The sprite switches to black first, so the image no longer refers to the texture when it is
  // destroyed.
  SetTexture(nullptr);
  texture_->Destroy();
  texture_ = nullptr;
}

void DynamicImage::SetTexture(std::shared_ptr<platform::Texture2D> texture) {
  if (!texture) texture = platform::Texture2D::Black();
  if (!image_) {
    platform::UiImage* found = sceneObject()->GetComponent<platform::UiImage>();
    if (!found) found = sceneObject()->AddComponent<platform::UiImage>();
    image_ = platform::Ref<platform::UiImage>(found);
  }
  platform::UiImage* image = image_.get();
  if (!image) return;
  // The sprite covers the whole texture: 64 by 32 pixels give the rectangle 0, 0, 64, 32.
  const platform::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  image->SetSprite(platform::Sprite::Create(texture, whole, {0.5f, 0.5f}, 1.0f, 0, platform::SpriteMeshType::FullRect));
  image->SetPreserveAspect(_keepAspect);
}

}  // namespace kestrova::player::ui
