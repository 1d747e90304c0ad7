#include "app/rounded_corners.h"

#include <algorithm>
#include <optional>

#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"

namespace kestrova::player::ui {

namespace {

// The texture's coverage falls off over one pixel outside a corner's circle.
// A plate on the white texture is its colour: nothing to sample.
const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform float _Width;
uniform float _Height;
uniform float _Radius;
uniform vec4 _Corners;  // 1 where a corner is cut: bottom-left, bottom-right, top-right, top-left
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
#ifdef MAIN_TEXTURE_WHITE
  vec4 c = clamp(v_color, 0.0, 1.0);
#else
  vec4 c = texture(_MainTex, v_uv) * clamp(v_color, 0.0, 1.0);
#endif
  // No size yet (before the first values are written): nothing to cut.
  if (_Width <= 0.0 || _Height <= 0.0) {
    fragColor = c;
    return;
  }
  vec2 size = vec2(_Width, _Height);
  vec2 p = v_uv * size;
  vec2 d = p - 0.5 * size;
  // This side's corners (left or right half). With both its corners cut each takes its own
  // half; with one, that corner's curve runs down the whole height, measured from its edge,
  // so a strip thinner than the radius along a plate's top follows the plate's corners.
  bool left = d.x < 0.0;
  float top = left ? _Corners.w : _Corners.z;
  float bottom = left ? _Corners.x : _Corners.y;
  float otherSide = max(left ? _Corners.z : _Corners.w, left ? _Corners.y : _Corners.x);
  float ay = abs(d.y);
  float limitY = 0.5 * _Height;
  if (top > 0.5 && bottom < 0.5) {
    ay = d.y;
    limitY = 1e6;
  } else if (bottom > 0.5 && top < 0.5) {
    ay = -d.y;
    limitY = 1e6;
  }
  float cut = max(top, bottom) > 0.5 ? 1.0 : 0.0;
  float r = clamp(_Radius, 0.0, min(otherSide > 0.5 ? 0.5 * _Width : 1e6, limitY)) * cut;
  vec2 q = vec2(abs(d.x), ay) - (0.5 * size - vec2(r));
  // Signed: negative inside, so a small or zero radius leaves the inside opaque.
  float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  c.a *= clamp(0.5 - outside, 0.0, 1.0);
  fragColor = c;
}
)";

// Where the fragment keeps the texel's alpha: a band across the whole plate,
// half a unit in from its edges and the radius plus half a unit in from the
// two sides the corners round, so every point of it lies half a unit inside
// the cut (any corner flags; the radius in use never exceeds the set one).
// Of the band along the width and the one along the height, the larger.
std::optional<platform::OpaqueArea> OpaqueInside(const platform::Material& m, const platform::MaterialPropertyBlock* block) {
  static const int widthId = platform::Shader::PropertyId("_Width");
  static const int heightId = platform::Shader::PropertyId("_Height");
  static const int radiusId = platform::Shader::PropertyId("_Radius");
  const float w = m.VectorWith(block, widthId).x, h = m.VectorWith(block, heightId).x;
  if (w <= 0.0f || h <= 0.0f) return platform::OpaqueArea{};  // nothing cut yet
  const float inset = std::max(m.VectorWith(block, radiusId).x, 0.0f) + 0.5f;
  const glm::vec2 across(w - 2.0f * inset, h - 1.0f), along(w - 1.0f, h - 2.0f * inset);
  const bool wide = std::max(across.x, 0.0f) * std::max(across.y, 0.0f) >= std::max(along.x, 0.0f) * std::max(along.y, 0.0f);
  const glm::vec2 edge = wide ? glm::vec2(inset, 0.5f) : glm::vec2(0.5f, inset);
  platform::OpaqueArea area;
  area.min = edge / glm::vec2(w, h);
  area.max = glm::vec2(1.0f) - area.min;
  if (!(area.min.x < area.max.x && area.min.y < area.max.y)) return std::nullopt;
  return area;
}

}  // namespace

void RoundedCorners::RegisterShader() {
  if (platform::Shader::Find(kShaderName)) return;
  platform::ShaderSource source;
  source.name = kShaderName;
  source.vertex = platform::kSpriteVertexSource;
  source.fragment = kFragment;
  auto number = [](const char* name) {
    return platform::ShaderProperty{name, platform::ShaderPropertyType::Float, glm::vec4(0.0f), ""};
  };
  source.properties = {platform::ShaderProperty{"_MainTex", platform::ShaderPropertyType::Texture, glm::vec4(0.0f), "white"},
                       platform::ShaderProperty{"_Color", platform::ShaderPropertyType::Color, glm::vec4(1.0f), ""},
                       number("_Width"), number("_Height"), number("_Radius"),
                       platform::ShaderProperty{"_Corners", platform::ShaderPropertyType::Vector, glm::vec4(1.0f), ""}};
  source.opaqueArea = OpaqueInside;
  platform::Shader::Register(source);
}

void RoundedCorners::Attach(platform::SceneObject* object, float radius) { AttachToCorners(object, radius, kAll); }

void RoundedCorners::AttachToCorners(platform::SceneObject* object, float radius, int cornerFlags) {
  auto* corners = object->AddComponent<RoundedCorners>();
  corners->_radius = radius;
  corners->_corners = cornerFlags;
  // Awoken already on an active object: its first values were written without
  // the radius, and a dialog shown later in the frame would draw them once.
  if (corners->material_) corners->Apply();
}

void RoundedCorners::Awake() {
  RegisterShader();
  widthId_ = platform::Shader::PropertyId("_Width");
  heightId_ = platform::Shader::PropertyId("_Height");
  radiusId_ = platform::Shader::PropertyId("_Radius");
  cornersId_ = platform::Shader::PropertyId("_Corners");
  Apply();
}

void RoundedCorners::Apply() {
  auto* image = sceneObject()->GetComponent<platform::UiImage>();
  if (!material_ && image) {
    if (!_shader) _shader = platform::Shader::Find(kShaderName);
    if (!_shader) return;
    material_ = platform::Material::Create(_shader);
    std::shared_ptr<platform::Texture> texture = image->mainTexture();
    material_->SetMainTexture(texture ? texture : platform::Texture2D::White());
    image->material = material_;
  }
  if (!rectTransform_) {
    if (auto* rect = sceneObject()->GetComponent<platform::UiRect>()) rectTransform_ = platform::Ref<platform::UiRect>(rect);
  }
  platform::UiRect* rect = rectTransform_.get();
  if (!material_ || !rect) return;
  material_->SetFloat(radiusId_, _radius);
  const auto cut = [this](int corner) { return (_corners & corner) ? 1.0f : 0.0f; };
  material_->SetVector(cornersId_, glm::vec4(cut(kBottomLeft), cut(kBottomRight), cut(kTopRight), cut(kTopLeft)));
  material_->SetFloat(widthId_, rect->rect().width);
  material_->SetFloat(heightId_, rect->rect().height);
}

void RoundedCorners::Update() {
  if (!rectTransform_) {
    if (auto* rect = sceneObject()->GetComponent<platform::UiRect>()) rectTransform_ = platform::Ref<platform::UiRect>(rect);
  }
  platform::UiRect* rect = rectTransform_.get();
  const float width = rect ? rect->rect().width : 0.0f;
  const float height = rect ? rect->rect().height : 0.0f;
  // The changed flag is the toolkit's; this component never clears it.
  bool sizeChanged;
  if (rect && rect->hasChanged && static_cast<int>(width) != lastWidth_) {
    sizeChanged = true;
  } else {
    sizeChanged = static_cast<int>(height) != lastHeight_;
  }
  if (_shader == lastShader_ && _radius == lastRadius_ && _corners == lastCorners_ && !sizeChanged) return;
  if (_shader != lastShader_) material_ = nullptr;  // not destroyed: the image may still draw with it
  Apply();
  lastShader_ = _shader;
  lastRadius_ = _radius;
  lastCorners_ = _corners;
  lastWidth_ = static_cast<int>(width);
  lastHeight_ = static_cast<int>(height);
}

}  // namespace kestrova::player::ui
