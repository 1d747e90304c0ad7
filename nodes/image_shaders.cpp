#include "nodes/image_shaders.h"

#include <optional>
#include <string>

#include "platform/gfx/material.h"

namespace kestrova::player::scene2dnodes {
namespace {

using platform::ShaderProperty;
using platform::ShaderPropertyType;

const char* kVertex = R"(
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";

// Scrolled texture coordinates: the perspective factors narrow the bottom (x),
// left (y), top (z) and right (w) edges; the result is scaled, offset and wrapped.
const char* kScrollSample = R"(
uniform vec4 _Offset;
uniform vec4 _Perspective;
uniform vec4 _Scale;
vec4 sampleImage(vec2 uv) {
  float sx = mix(_Perspective.x, _Perspective.z, uv.y);
  float sy = mix(_Perspective.y, _Perspective.w, uv.x);
  vec2 p = vec2((uv.x - 0.5) / max(sx, 0.001) + 0.5, (uv.y - 0.5) / max(sy, 0.001) + 0.5);
  return texture(_MainTex, fract(p / _Scale.xy + _Offset.xy));
}
// Layer colours never reach a scrolling image: the renderer's colour tints it.
vec3 tint(vec3 rendererColor) { return rendererColor; }
)";

// Breathing: each height-map channel weighs one of the four offsets, in
// texture coordinates, so brighter parts of the map move further.
const char* kBreathSample = R"(
uniform sampler2D _HeightTex;
uniform vec4 _OffsetRG;
uniform vec4 _OffsetBA;
vec4 sampleImage(vec2 uv) {
  vec4 h = texture(_HeightTex, uv);
  vec2 o = h.r * _OffsetRG.xy + h.g * _OffsetRG.zw + h.b * _OffsetBA.xy + h.a * _OffsetBA.zw;
  return texture(_MainTex, uv + o);
}
vec3 tint(vec3 rendererColor) { return vec3(1.0); }
)";

// The image's main colour holds the description's tint already saturated and
// times the layer colour, so the renderer's colour adds only its alpha.
const char* kPlainSample = R"(
vec4 sampleImage(vec2 uv) { return texture(_MainTex, uv); }
vec3 tint(vec3 rendererColor) { return vec3(1.0); }
)";

// Each keyword gives the colour that, under the blend state the image node
// sets with it, yields its blend mode. Burn and dodge need source values
// outside 0..1; on an 8-bit target they clamp towards leaving the background
// as it is. Overlay and soft light cannot look at the background from here,
// so their two passes approximate them (exact at black and white backgrounds).
const char* kFragment = R"(
uniform vec4 _Color;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
  vec4 c = sampleImage(v_uv);
#ifdef SATURATION
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = vec3(grey) + (c.rgb - vec3(grey)) * _Saturation;
#endif
  c *= clamp(vec4(tint(v_color.rgb) * _Color.rgb, v_color.a * _Color.a), 0.0, 1.0);
  vec3 k = c.rgb;
  float a = c.a;
  vec3 one = vec3(1.0);
#if defined(BLEND_DARKEN)
  fragColor = vec4(mix(one, k, a), 1.0);
#elif defined(BLEND_MULTIPLY)
  fragColor = vec4(k * a, a);
#elif defined(BLEND_COLOR_BURN)
  fragColor = vec4((one - one / max(k, vec3(0.001))) * a, a);
#elif defined(BLEND_LINEAR_BURN)
  fragColor = vec4((k - one) * a, 0.0);
#elif defined(BLEND_LIGHTEN)
  fragColor = vec4(k * a, 0.0);
#elif defined(BLEND_COLOR_DODGE)
  fragColor = vec4(mix(one, one / max(one - k, vec3(0.001)), a), 1.0);
#elif defined(BLEND_OVERLAY)
  fragColor = vec4((2.0 * k - one) * a, 0.0);
#elif defined(BLEND_OVERLAY2)
  fragColor = vec4(mix(one, one / (one + (2.0 * k - one)), a), 1.0);
#elif defined(BLEND_SOFT_LIGHT)
  fragColor = vec4((k - vec3(0.5)) * a, 0.0);
#elif defined(BLEND_SOFT_LIGHT2)
  fragColor = vec4(mix(one, one / (one + (k - vec3(0.5))), a), 1.0);
#elif defined(BLEND_HARD_LIGHT)
  vec3 upper = max(2.0 * k - one, vec3(0.0)) / max(2.0 - 2.0 * k, vec3(0.001));
  fragColor = vec4(upper * a, 0.0);
#elif defined(BLEND_HARD_LIGHT2)
  vec3 factor = mix(2.0 * k, 2.0 - 2.0 * k, step(0.5, k));
  fragColor = vec4(mix(one, factor, a), 1.0);
#elif defined(BLEND_VIVID_LIGHT)
  vec3 dodge = mix(one, one / max(2.0 - 2.0 * k, vec3(0.001)), step(0.5, k));
  fragColor = vec4(mix(one, dodge, a), 1.0);
#elif defined(BLEND_VIVID_LIGHT2)
  vec3 burn = (one - one / max(2.0 * k, vec3(0.001))) * (one - step(0.5, k));
  fragColor = vec4(burn * a, 0.0);
#elif defined(BLEND_LINEAR_LIGHT)
  fragColor = vec4(max(2.0 * k - one, vec3(0.0)) * a, 0.0);
#elif defined(BLEND_LINEAR_LIGHT2)
  fragColor = vec4(max(one - 2.0 * k, vec3(0.0)) * a, 0.0);
#else
  fragColor = c;
#endif
}
)";

ShaderProperty Prop(const char* name, ShaderPropertyType type, glm::vec4 v) { return {name, type, v, ""}; }

enum class Kind { Plain, Scroll, Breath };

platform::ShaderSource Source(const char* name, Kind kind) {
  const bool scroll = kind == Kind::Scroll;
  platform::ShaderSource s;
  s.name = name;
  s.vertex = kVertex;
  const char* sample = scroll ? kScrollSample : kind == Kind::Breath ? kBreathSample : kPlainSample;
  s.fragment = std::string("uniform sampler2D _MainTex;\n") + sample + kFragment;
  s.properties = {{"_MainTex", ShaderPropertyType::Texture, glm::vec4(0.0f), "white"},
                  Prop("_Color", ShaderPropertyType::Color, glm::vec4(1.0f)),
                  Prop("_Saturation", ShaderPropertyType::Float, glm::vec4(1.0f, 0, 0, 0)),
                  Prop("_SrcBlend", ShaderPropertyType::Int, glm::vec4(5, 0, 0, 0)),
                  Prop("_DstBlend", ShaderPropertyType::Int, glm::vec4(10, 0, 0, 0)),
                  Prop("_BlendOp", ShaderPropertyType::Int, glm::vec4(0, 0, 0, 0))};
  if (scroll) {
    s.properties.push_back(Prop("_Offset", ShaderPropertyType::Vector, glm::vec4(0.0f)));
    s.properties.push_back(Prop("_Perspective", ShaderPropertyType::Vector, glm::vec4(1.0f)));
    s.properties.push_back(Prop("_Scale", ShaderPropertyType::Vector, glm::vec4(1, 1, 0, 0)));
  }
  if (kind == Kind::Breath) {
    s.properties.push_back({"_HeightTex", ShaderPropertyType::Texture, glm::vec4(0.0f), "black"});
    s.properties.push_back(Prop("_OffsetRG", ShaderPropertyType::Vector, glm::vec4(0.0f)));
    s.properties.push_back(Prop("_OffsetBA", ShaderPropertyType::Vector, glm::vec4(0.0f)));
  }
  s.renderQueue = platform::render_queue::Transparent;
  if (kind != Kind::Breath) {
    // Without a blend mode the texel's alpha, times the colour's, is the
    // output's. Scrolled and wrapped, any texel can land anywhere on the quad.
    s.opaqueArea = [scroll](const platform::Material& m, const platform::MaterialPropertyBlock*)
        -> std::optional<platform::OpaqueArea> {
      for (const std::string& k : m.keywords()) {
        if (k.rfind("BLEND_", 0) == 0) return std::nullopt;
      }
      platform::OpaqueArea area;
      area.samplesAnywhere = scroll;
      return area;
    };
  }
  return s;
}

std::shared_ptr<platform::Shader> Ensure(const char* name, Kind kind) {
  if (auto s = platform::Shader::Find(name)) return s;
  return platform::Shader::Register(Source(name, kind));
}

}  // namespace

std::shared_ptr<platform::Shader> ImageShaders::Blend() { return Ensure(kBlend, Kind::Plain); }
std::shared_ptr<platform::Shader> ImageShaders::Scroll() { return Ensure(kScroll, Kind::Scroll); }
std::shared_ptr<platform::Shader> ImageShaders::Breath() { return Ensure(kBreath, Kind::Breath); }

}  // namespace kestrova::player::scene2dnodes
