#pragma once
// RoundedCorners: gives the object's UI image a material that draws it with
// rounded corners, and keeps the material's size and radius in step with the
// image's rect. Values are written again only when the shader, the radius,
// the corners or the whole-pixel size changed. A plate that sits against
// another's edge rounds only the corners it shows (a title band along a
// picture's bottom rounds its bottom two).

#include <memory>

#include "platform/core/behaviour.h"
#include "platform/gfx/material.h"
#include "platform/core/ref.h"
#include "platform/gfx/shader.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

class RoundedCorners : public platform::Behaviour {
 public:
  static constexpr const char* kShaderName = "UI/RoundedCorners/Texture";
  enum Corner : int { kBottomLeft = 1, kBottomRight = 2, kTopRight = 4, kTopLeft = 8 };
  static constexpr int kAll = kBottomLeft | kBottomRight | kTopRight | kTopLeft;
  static constexpr int kTop = kTopLeft | kTopRight;
  static constexpr int kBottom = kBottomLeft | kBottomRight;

  float _radius = 0;
  int _corners = kAll;  // Corner flags of the corners cut
  std::shared_ptr<platform::Shader> _shader;  // looked up by name when absent

  const std::shared_ptr<platform::Material>& material() const { return material_; }

  // Makes kShaderName known to Shader::Find (once).
  static void RegisterShader();
  // Rounds the corners of `object`'s image: the layouts' roundCorners.
  static void Attach(platform::SceneObject* object, float radius);
  // The same for only the given corners.
  static void AttachToCorners(platform::SceneObject* object, float radius, int corners);

 protected:
  void Awake() override;
  void Update() override;
  // Follows size changes, made in frames of their own.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }

 private:
  void Apply();

  std::shared_ptr<platform::Material> material_;
  platform::Ref<platform::UiRect> rectTransform_;
  int widthId_ = 0, heightId_ = 0, radiusId_ = 0, cornersId_ = 0;
  std::shared_ptr<platform::Shader> lastShader_;
  float lastRadius_ = 0;
  int lastCorners_ = kAll;
  int lastWidth_ = 0, lastHeight_ = 0;
};

}  // namespace kestrova::player::ui
