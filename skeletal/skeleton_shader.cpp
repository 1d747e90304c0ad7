/*
 * Supplies the fragment source, properties and blend state of the skeletal shader and registers
 * them under one name. Get looks that name up first, so repeated calls share the registered shader
 * and a new one is made when the lookup finds nothing.
 */
#include "skeletal/skeleton_shader.h"

#include <string>

namespace kestrova::skeletal {
namespace {

using platform::ShaderProperty;
using platform::ShaderPropertyType;

// The dark part is weighted by c.a - rgb, so a fully transparent texel adds nothing. An opaque
// texel of 0.25 with a dark value of 0.4 and a white tint gives 0.25 + 0.75 * 0.4 = 0.55.
const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform float _Saturation;
uniform float _Premultiplied;
uniform float _Additive;
uniform vec4 _Color;
uniform vec4 _DarkColor;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, v_uv);
  vec3 rgb = mix(c.rgb * c.a, c.rgb, step(0.5, _Premultiplied));
  // Two-colour tint: the texel's colour runs from the dark colour (at black) to the tint (at
  // white); the material colour darkens both. Like the tint, it applies after greying.
  vec3 dark = clamp(_DarkColor.rgb * _Color.rgb, 0.0, 1.0);
#ifdef SATURATION
  // Greying is linear, so it works on premultiplied colour as it is.
  float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
  rgb = vec3(grey) + (rgb - vec3(grey)) * _Saturation;
#endif
  vec4 tint = clamp(v_color, 0.0, 1.0);
  fragColor = vec4((rgb * tint.rgb + (c.a - rgb) * dark) * tint.a, c.a * tint.a * (1.0 - _Additive));
}
)";

ShaderProperty Prop(const char* name, ShaderPropertyType type, glm::vec4 v) { return {name, type, v, ""}; }

}  // namespace

std::shared_ptr<platform::Shader> SkeletalShader::Get() {
  if (auto s = platform::Shader::Find(kName)) return s;
  platform::ShaderSource s;
  s.name = kName;
  s.vertex = platform::kSpriteVertexSource;
  s.fragment = kFragment;
  // Atlas::Create checks for "_Premultiplied" to learn that the shader multiplies alpha itself,
  // and writes BlendFactor values as integers into "_SrcBlend" and "_DstBlend". Renaming any of
  // these here must be matched there.
  s.properties = {{"_MainTex", ShaderPropertyType::Texture, glm::vec4(0.0f), "white"},
                  Prop("_Color", ShaderPropertyType::Color, glm::vec4(1.0f)),
                  Prop("_Saturation", ShaderPropertyType::Float, glm::vec4(1.0f, 0, 0, 0)),
                  Prop("_Premultiplied", ShaderPropertyType::Float, glm::vec4(0.0f)),
                  Prop("_Additive", ShaderPropertyType::Float, glm::vec4(0.0f)),
                  Prop("_DarkColor", ShaderPropertyType::Color, glm::vec4(0, 0, 0, 1)),
                  Prop("_SrcBlend", ShaderPropertyType::Int, glm::vec4(1, 0, 0, 0)),
                  Prop("_DstBlend", ShaderPropertyType::Int, glm::vec4(10, 0, 0, 0)),
                  Prop("_BlendOp", ShaderPropertyType::Int, glm::vec4(0, 0, 0, 0))};
  s.blend = {platform::BlendFactor::One, platform::BlendFactor::OneMinusSrcAlpha, platform::BlendOp::Add};
  s.renderQueue = platform::render_queue::Transparent;
  return platform::Shader::Register(s);
}

}  // namespace kestrova::skeletal
