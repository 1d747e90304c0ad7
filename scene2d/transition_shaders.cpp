#include "scene2d/transition_shaders.h"

#include <optional>
#include <utility>

#include "platform/gfx/material.h"
#include "platform/gfx/shader.h"

namespace kestrova::player::transition_shaders {

namespace {

using platform::ShaderProperty;
using platform::ShaderPropertyType;

ShaderProperty Tex(const char* name, const char* fallback = "black") {
  return {name, ShaderPropertyType::Texture, glm::vec4(0.0f), fallback};
}
ShaderProperty Num(const char* name, float value) {
  return {name, ShaderPropertyType::Float, glm::vec4(value, 0, 0, 0), ""};
}

// The quad's corners are already in clip space.
//
// The fade, mask and blend overlays let the live scene through. They write
// premultiplied colour drawn with (One, OneMinusSrcAlpha): the colour is the
// same cross-fade as straight alpha, and the frame's alpha stays opaque
// (straight alpha would also blend the alpha channel with itself, leaving
// a translucent frame that a read-back picture shows pale).
const char* kVertex = R"(
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

// First half: the picture turns into the colour; second half: the colour
// clears. FADE_CLEARING is set for the second half, which shows no picture
// (a texture read costs most of a pixel on a software rasteriser).
const char* kFadeFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  vec3 through = clamp(_Color.rgb, 0.0, 1.0);
#ifndef FADE_CLEARING
  vec3 from = texture(_MainTex, v_uv).rgb;
  if (_k < 0.5) {
    fragColor = vec4(mix(from, through, _k * 2.0), 1.0);
    return;
  }
#endif
  float a = 2.0 - _k * 2.0;
  fragColor = vec4(through * a, a);
}
)";

// A pixel clears once the progress passes its mask value; _Soft widens the edge.
const char* kMaskFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform float _Soft;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  float m = texture(_MaskTex, v_uv).r;
  float soft = max(_Soft, 0.0001);
  float edge = _k * (1.0 + soft);
  float a = smoothstep(edge - soft, edge, m);
  fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
)";

const char* kBlendFragment = R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  float a = 1.0 - _k;
  fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
)";

// The old page rolls away from the bottom left towards the top right along a
// slanted edge; behind the roll its pale back shows, and the page lying under
// it is shaded near the edge.
const char* kPageCurlFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
uniform float ratio;
in vec2 v_uv;
out vec4 fragColor;
const float kRoll = 0.15;
void main() {
  float aspect = max(ratio, 0.0001);
  vec2 dir = normalize(vec2(1.0, 0.35));
  vec2 q = vec2(v_uv.x * aspect, v_uv.y);
  float along = dot(q, dir);
  float far = dot(vec2(aspect, 1.0), dir);
  float line = mix(-kRoll, far + kRoll, progress);
  if (along < line) {
    float shade = 1.0 - 0.5 * (1.0 - smoothstep(0.0, kRoll, line - along));
    fragColor = vec4(texture(_ToTexture, v_uv).rgb * shade, 1.0);
  } else if (along < line + kRoll && 2.0 * line - along >= 0.0) {
    vec2 m = q + 2.0 * (line - along) * dir;
    vec3 back = texture(_MainTex, vec2(m.x / aspect, m.y)).rgb;
    float lit = 0.75 + 0.25 * (along - line) / kRoll;
    fragColor = vec4(mix(back, vec3(0.92), 0.6) * lit, 1.0);
  } else {
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
  }
}
)";

// A ring spreads from the centre; inside it the new picture shows, rippling
// less and less as the progress ends.
const char* kWaterDropFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
uniform float ratio;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  float aspect = max(ratio, 0.0001);
  vec2 p = (v_uv - 0.5) * vec2(aspect, 1.0);
  float d = length(p);
  float reach = length(vec2(0.5 * aspect, 0.5)) + 0.1;
  float front = progress * reach;
  vec2 dir = d > 0.0 ? p / d : vec2(0.0);
  vec2 ripple = dir * 0.02 * sin((front - d) * 60.0) * (1.0 - progress);
  vec2 toUv = clamp(v_uv + ripple / vec2(aspect, 1.0), 0.0, 1.0);
  vec3 to = texture(_ToTexture, toUv).rgb;
  vec3 from = texture(_MainTex, v_uv).rgb;
  fragColor = vec4(mix(to, from, smoothstep(front - 0.05, front, d)), 1.0);
}
)";

// The old picture zooms in towards its centre while the new one fades in.
const char* kSimpleZoomFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
uniform float ratio;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  vec2 zoomed = 0.5 + (v_uv - 0.5) * (1.0 - 0.7 * progress);
  vec3 from = texture(_MainTex, zoomed).rgb;
  vec3 to = texture(_ToTexture, v_uv).rgb;
  fragColor = vec4(mix(from, to, smoothstep(0.4, 1.0, progress)), 1.0);
}
)";

// The old picture twists around the centre, tighter towards half-way, while
// the new one, twisting back the other way, takes its place.
const char* kSwirlFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
uniform float ratio;
in vec2 v_uv;
out vec4 fragColor;
vec2 Twist(vec2 uv, float amount, float aspect) {
  vec2 p = (uv - 0.5) * vec2(aspect, 1.0);
  float d = length(p);
  float radius = 0.5 * max(aspect, 1.0);
  float a = amount * max(radius - d, 0.0) / radius;
  float c = cos(a), s = sin(a);
  p = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
  return clamp(p / vec2(aspect, 1.0) + 0.5, 0.0, 1.0);
}
void main() {
  float aspect = max(ratio, 0.0001);
  float turn = sin(progress * 3.14159265) * 6.0;
  vec3 from = texture(_MainTex, Twist(v_uv, turn, aspect)).rgb;
  vec3 to = texture(_ToTexture, Twist(v_uv, -turn, aspect)).rgb;
  fragColor = vec4(mix(from, to, smoothstep(0.3, 0.7, progress)), 1.0);
}
)";

// Opaque over the whole quad, whatever the textures hold.
std::optional<platform::OpaqueArea> Everywhere() {
  platform::OpaqueArea area;
  area.needsOpaqueTexel = false;
  return area;
}

platform::ShaderSource Overlay(const char* name, const char* fragment, std::vector<ShaderProperty> properties,
                               bool opaque) {
  platform::ShaderSource s;
  s.name = name;
  s.vertex = kVertex;
  s.fragment = fragment;
  s.properties = std::move(properties);
  s.renderQueue = platform::render_queue::Overlay;
  s.blend = opaque ? platform::BlendState{}
                   : platform::BlendState{platform::BlendFactor::One, platform::BlendFactor::OneMinusSrcAlpha,
                                          platform::BlendOp::Add};
  s.clipSpacePositions = true;
  // Unblended, the two pictures replace whatever lies under the screen.
  if (opaque) s.opaqueArea = [](const platform::Material&, const platform::MaterialPropertyBlock*) { return Everywhere(); };
  return s;
}

bool registered = false;

}  // namespace

void Register() {
  if (registered) return;
  registered = true;
  using platform::Shader;
  platform::ShaderSource fade = Overlay(kFade, kFadeFragment,
                                       {Tex("_MainTex"), {"_Color", ShaderPropertyType::Color, glm::vec4(0, 0, 0, 1), ""},
                                        Num("_k", 0)},
                                       false);
  // Opaque while the picture turns into the colour, whatever either is.
  fade.opaqueArea = [](const platform::Material& m, const platform::MaterialPropertyBlock* block) {
    static const int progress = Shader::PropertyId("_k");
    return m.VectorWith(block, progress).x < 0.5f ? Everywhere() : std::nullopt;
  };
  Shader::Register(std::move(fade));
  Shader::Register(Overlay(kMask, kMaskFragment, {Tex("_MainTex"), Tex("_MaskTex", "white"), Num("_Soft", 0), Num("_k", 0)},
                           false));
  Shader::Register(Overlay(kBlend, kBlendFragment, {Tex("_MainTex"), Num("_k", 0)}, false));
  const std::vector<ShaderProperty> library = {Tex("_MainTex"), Tex("_ToTexture"), Num("progress", 0),
                                               Num("ratio", 1)};
  Shader::Register(Overlay(kPageCurl, kPageCurlFragment, library, true));
  Shader::Register(Overlay(kWaterDrop, kWaterDropFragment, library, true));
  Shader::Register(Overlay(kSimpleZoom, kSimpleZoomFragment, library, true));
  Shader::Register(Overlay(kSwirl, kSwirlFragment, library, true));
}

}  // namespace kestrova::player::transition_shaders
