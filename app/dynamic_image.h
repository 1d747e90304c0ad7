#pragma once
// DynamicImage: a UI image whose picture is one of the build's bundled files,
// loaded when the object is enabled and freed when it is disabled (nothing is
// cached or shared). A missing or undecodable file shows black, unlogged.

#include <memory>
#include <string>

#include "content/resource_provider.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"

namespace kestrova::player::ui {

class DynamicImage : public platform::Behaviour {
 public:
  std::string _path;
  bool _keepAspect = false;

  const std::shared_ptr<platform::Texture2D>& texture() const { return texture_; }
  platform::UiImage* image() const { return image_.get(); }

  // The bundled-file provider shared by every instance.
  static const std::shared_ptr<ResourceProvider>& Provider();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetTexture(std::shared_ptr<platform::Texture2D> texture);

  platform::Ref<platform::UiImage> image_;
  std::shared_ptr<platform::Texture2D> texture_;
};

}  // namespace kestrova::player::ui
