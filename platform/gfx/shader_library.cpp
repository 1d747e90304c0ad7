// The built-in shaders every scene can count on. Others are registered by the
// modules that draw with them.

#include "platform/gfx/material.h"
#include "platform/gfx/shader.h"

namespace platform {
namespace {

// A texture property keeps its default as a name in the last field and leaves the vector zero; the
// three helpers below do the reverse.
ShaderProperty Tex(const char* name, const char* def = "white") {
  return {name, ShaderPropertyType::Texture, glm::vec4(0.0f), def};
}
ShaderProperty Col(const char* name, glm::vec4 v) { return {name, ShaderPropertyType::Color, v, ""}; }
// The number travels as a float in x, so Int("_DstBlend", 10) is stored as (10, 0, 0, 0).
ShaderProperty Int(const char* name, int v) {
  return {name, ShaderPropertyType::Int, glm::vec4(static_cast<float>(v), 0, 0, 0), ""};
}
ShaderProperty Vec(const char* name, glm::vec4 v) { return {name, ShaderPropertyType::Vector, v, ""}; }

}  // namespace

// The a_ inputs, _MatrixVP and _ObjectToWorld are used but not declared in this text, so whatever
// compiles it has to supply them.
const char* const kSpriteVertexSource = R"(
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color * _Color;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";

namespace {

// MASK multiplies by the alpha of "_MaskTex"; PREMULTIPLY outputs premultiplied colour.
// A plain colour quad (the white texture) is its colour: nothing to sample.
const char* kSpriteFragment = R"(
uniform sampler2D _MainTex;
#ifdef MASK
uniform sampler2D _MaskTex;
#endif
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
#ifdef MAIN_TEXTURE_WHITE
  vec4 c = clamp(v_color, 0.0, 1.0);
#else
  vec4 c = texture(_MainTex, v_uv) * clamp(v_color, 0.0, 1.0);
#endif
#ifdef MASK
  c.a *= texture(_MaskTex, v_uv).a;
#endif
#ifdef PREMULTIPLY
  c.rgb *= c.a;
#endif
  fragColor = c;
}
)";

const char* kColorFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = clamp(v_color, 0.0, 1.0); }
)";

// Positions go out as clip coordinates with no matrix, so a mesh must span -1 to 1 to cover the
// target. A _ScaleOffset of (1, -1, 0, 1) would flip the picture: v 0.25 becomes 0.75.
const char* kBlitVertex = R"(
uniform vec4 _ScaleOffset;
out vec2 v_uv;
void main() {
  v_uv = a_uv * _ScaleOffset.xy + _ScaleOffset.zw;
  gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

const char* kBlitFragment = R"(
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, v_uv); }
)";

const char* kFallbackFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// Set by the first registration and never cleared, so later calls do nothing.
bool registered = false;

}  // namespace

// Three of the shaders start as copies of the sprite source and keep each field they do not
// replace, opaqueArea included. A change to the sprite source therefore reaches them too.
void RegisterBuiltinShaders() {
  if (registered) return;
  registered = true;

  ShaderSource sprite;
  sprite.name = "Sprites/Default";
  sprite.vertex = kSpriteVertexSource;
  sprite.fragment = kSpriteFragment;
  sprite.properties = {Tex("_MainTex"), Tex("_MaskTex"), Col("_Color", glm::vec4(1.0f)), Int("_SrcBlend", 5),
                       Int("_DstBlend", 10), Int("_BlendOp", 0)};
  // Without a mask every fragment is as opaque as its texel times its colour.
  sprite.opaqueArea = [](const Material& m, const MaterialPropertyBlock*) -> std::optional<OpaqueArea> {
    // The mask's alpha is not looked at, so with a mask no claim about opacity is made.
    if (m.IsKeywordEnabled("MASK")) return std::nullopt;
    return OpaqueArea{};
  };
  Shader::Register(sprite);

  ShaderSource unlit = sprite;
  unlit.name = "Unlit/Texture";
  unlit.renderQueue = render_queue::Geometry;
  unlit.properties = {Tex("_MainTex"), Col("_Color", glm::vec4(1.0f))};
  // A fixed blend state goes with leaving out the three blend properties.
  unlit.blend = BlendState{};
  Shader::Register(unlit);

  ShaderSource color = sprite;
  color.name = "Unlit/Color";
  color.fragment = kColorFragment;
  color.properties = {Col("_Color", glm::vec4(1.0f)), Int("_SrcBlend", 5), Int("_DstBlend", 10),
                      Int("_BlendOp", 0)};
  Shader::Register(color);

  // Built from an empty source rather than a copy, so it has no opaqueArea.
  ShaderSource blit;
  blit.name = "Hidden/Blit";
  blit.vertex = kBlitVertex;
  blit.fragment = kBlitFragment;
  blit.properties = {Tex("_MainTex"), Vec("_ScaleOffset", glm::vec4(1, 1, 0, 0))};
  blit.blend = BlendState{};
  blit.renderQueue = render_queue::Overlay;
  Shader::Register(blit);

  ShaderSource fallback = sprite;
  fallback.name = "Hidden/Fallback";
  fallback.fragment = kFallbackFragment;
  // _Color stays because the shared vertex stage reads it, though the fragment ignores the result.
  fallback.properties = {Col("_Color", glm::vec4(1.0f))};
  fallback.blend = BlendState{};
  Shader::Register(fallback);
}

}  // namespace platform
