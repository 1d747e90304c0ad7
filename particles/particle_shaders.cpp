/*
 * Holds the GLSL sources of the particle shaders and registers them with the platform by name. The
 * two textured shaders share a fragment stage, properties and blend, and differ in where a vertex
 * gets its data: from per-slot uniform arrays or from the mesh itself. Since the arrays decide
 * where slot-driven vertices land, that shader also carries a function that works out from them
 * the area a draw can touch. RegisterParticleShaders has to run before a shader is looked up.
 */
#include "particles/particle_shaders.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include <glm/common.hpp>

#include "platform/gfx/material.h"
#include "platform/gfx/material_property_block.h"
#include "platform/gfx/shader.h"

namespace kestrova::player::particles {
namespace {

// Slot = vertex z; corner = centre + rotation(angle) * (corner * half extents);
// texel = rectangle corner + uv * rectangle size; colour unpacked from r + 256 g + 65536 b.
const char* kShaderUniformVertex = R"(
layout(std140) uniform ParticleBuffers {
  vec4 _BufferA[170];
  vec4 _BufferB[170];
  vec4 _BufferC[170];
};
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
out float v_blend;
void main() {
  int slot = int(a_position.z + 0.5);
  vec4 a = _BufferA[slot];
  vec4 b = _BufferB[slot];
  vec4 c = _BufferC[slot];
  vec2 corner = a_position.xy * a.xy;
  float cs = cos(c.x);
  float sn = sin(c.x);
  vec2 p = a.zw + vec2(cs * corner.x - sn * corner.y, sn * corner.x + cs * corner.y);
  vec2 texel = b.zw + a_uv * b.xy;
  v_uv = vec2(texel.x * _MainTex_TexelSize.x, 1.0 - texel.y * _MainTex_TexelSize.y);
  float code = c.z;
  vec3 rgb = vec3(mod(code, 256.0), mod(floor(code / 256.0), 256.0), floor(code / 65536.0)) / 255.0;
  v_color = vec4(rgb, c.w) * _Color;
  v_blend = c.y;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(p, 0.0, 1.0));
}
)";

// Position xy = the corner in object space, z = the blend factor; uv in atlas pixels.
const char* kMeshUpdateVertex = R"(
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
out float v_blend;
void main() {
  v_uv = vec2(a_uv.x * _MainTex_TexelSize.x, 1.0 - a_uv.y * _MainTex_TexelSize.y);
  v_color = a_color * _Color;
  v_blend = a_position.z;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position.xy, 0.0, 1.0));
}
)";

// Tint and saturation can push a channel outside 0 to 1 (a _Saturation above 1 extrapolates away
// from the grey), so the clamp comes before the multiply by alpha. The blend factor scales only
// the output alpha: a texel of alpha 0.5 with blend 0 adds half its colour and leaves what lies
// behind at full strength.
const char* kParticleFragment = R"(
uniform sampler2D _MainTex;
#ifdef SATURATION
uniform float _Saturation;
#endif
in vec2 v_uv;
in vec4 v_color;
in float v_blend;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, v_uv) * v_color;
#ifdef SATURATION
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
  c = clamp(c, 0.0, 1.0);
  fragColor = vec4(c.rgb * c.a, c.a * v_blend);
}
)";

const char* kDebugVertex = R"(
uniform float _PointSize;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_PointSize = _PointSize;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position.xy, 0.0, 1.0));
}
)";

const char* kDebugFragment = R"(
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = clamp(v_color, 0.0, 1.0); }
)";

// Six indices a quad, each quad its own slot: a slot's corners lie within its
// half extents' length of its centre, however it turns.
std::optional<platform::VertexReach> ShaderUniformReach(const platform::Material& material,
                                                        const platform::MaterialPropertyBlock* block, int first,
                                                        int count) {
  static const int bufferA = platform::Shader::PropertyId("_BufferA");
  // The draw's own block comes before the material's values. A missing value, or one of another
  // type, gives no reach, as does a negative range.
  const platform::MaterialValue* value = block ? block->Find(bufferA) : nullptr;
  if (!value) value = material.values().Find(bufferA);
  const auto* slots = value ? std::get_if<std::vector<glm::vec4>>(value) : nullptr;
  if (!slots || first < 0 || count < 0) return std::nullopt;
  // Rounds outwards to whole quads: first 6 and count 7 give from 1 and to 3, so slot 2 counts
  // although only one of its indices is drawn.
  const size_t from = static_cast<size_t>(first) / 6, to = (static_cast<size_t>(first) + static_cast<size_t>(count) + 5) / 6;
  // Slots past the array read as zero in the shader: a point at the origin.
  platform::VertexReach reach;
  // Starting with any set keeps the origin in the union; otherwise the first slot's box replaces
  // the default reach.
  bool any = to > slots->size();
  for (size_t slot = from; slot < std::min(to, slots->size()); ++slot) {
    const glm::vec4& a = (*slots)[slot];
    // Corners sit at (±1, ±1) times the half extents, so half extents of 3 and 4 give a radius of
    // 5 at every angle.
    const float radius = std::sqrt(a.x * a.x + a.y * a.y);
    const glm::vec2 lo(a.z - radius, a.w - radius), hi(a.z + radius, a.w + radius);
    reach.min = any ? glm::min(reach.min, lo) : lo;
    reach.max = any ? glm::max(reach.max, hi) : hi;
    any = true;
  }
  // An empty range, such as first 0 with count 0, has no area to report.
  if (!any) return std::nullopt;
  return reach;
}

platform::ShaderProperty Texture(const char* name) {
  return {name, platform::ShaderPropertyType::Texture, glm::vec4(0.0f), "white"};
}
platform::ShaderProperty Colour(const char* name) {
  return {name, platform::ShaderPropertyType::Color, glm::vec4(1.0f), ""};
}
platform::ShaderProperty Number(const char* name, float value) {
  return {name, platform::ShaderPropertyType::Float, glm::vec4(value, 0, 0, 0), ""};
}

bool registered = false;

}  // namespace

void RegisterParticleShaders() {
  // The flag alone is not enough: if the lookup fails, the shaders are registered again. Only this
  // one name is checked, and it stands for all three.
  if (registered && platform::Shader::Find("Player/Particles ShaderUniform")) return;
  registered = true;

  const platform::BlendState premultiplied{platform::BlendFactor::One, platform::BlendFactor::OneMinusSrcAlpha,
                                           platform::BlendOp::Add};
  platform::ShaderSource uniform;
  uniform.name = "Player/Particles ShaderUniform";
  uniform.vertex = kShaderUniformVertex;
  uniform.fragment = kParticleFragment;
  uniform.properties = {Texture("_MainTex"), Colour("_Color"), Number("_Saturation", 1)};
  uniform.blend = premultiplied;
  uniform.vertexReach = ShaderUniformReach;
  platform::Shader::Register(uniform);

  // The copy carries over the fragment stage, properties and blend, so a change to those above
  // reaches both textured shaders.
  platform::ShaderSource mesh = uniform;
  mesh.name = "Player/Particles MeshUpdate";
  mesh.vertex = kMeshUpdateVertex;
  mesh.vertexReach = nullptr;  // its vertices are where the mesh says
  platform::Shader::Register(mesh);

  platform::ShaderSource debug;
  debug.name = "Player/Particles Debug";
  debug.vertex = kDebugVertex;
  debug.fragment = kDebugFragment;
  debug.properties = {Number("_PointSize", 3)};
  platform::Shader::Register(debug);
}

}  // namespace kestrova::player::particles
