/*
 * Holds the GLSL text of the video shader and hands out the shader registered under kName,
 * building and registering its source when Find has none yet.
 */
#include "nodes/video_shader.h"

namespace kestrova::player::video_shader {

namespace {

const char* kVertex = R"(
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";

// With _AlphaOffset (0.5, 1, 0.5, 0), v_uv (1, 0.5) takes its colour at (0.5, 0.5) and its alpha
// from the red channel at (1, 0.5). _Color.a scales the mask value too.
const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _AlphaOffset;
in vec2 v_uv;
out vec4 fragColor;
void main() {
#ifdef SEPARATE_ALPHA
  vec2 picture = v_uv * _AlphaOffset.xy;
  vec3 rgb = texture(_MainTex, picture).rgb;
  float a = texture(_MainTex, picture + _AlphaOffset.zw).r;
  fragColor = vec4(rgb, a) * _Color;
#else
  fragColor = texture(_MainTex, v_uv) * _Color;
#endif
}
)";

}  // namespace

std::shared_ptr<platform::Shader> Get() {
  if (auto shader = platform::Shader::Find(kName)) return shader;
  platform::ShaderSource source;
  source.name = kName;
  source.vertex = kVertex;
  source.fragment = kFragment;
  // The _AlphaOffset default has scale 1 and offset 0, so picture and mask lookups coincide until
  // a material sets it.
  source.properties = {
      {"_MainTex", platform::ShaderPropertyType::Texture, glm::vec4(0.0f), "white"},
      {"_Color", platform::ShaderPropertyType::Color, glm::vec4(1.0f), ""},
      {"_AlphaOffset", platform::ShaderPropertyType::Vector, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f), ""},
      {"_SrcBlend", platform::ShaderPropertyType::Int, glm::vec4(5, 0, 0, 0), ""},
      {"_DstBlend", platform::ShaderPropertyType::Int, glm::vec4(10, 0, 0, 0), ""},
      {"_BlendOp", platform::ShaderPropertyType::Int, glm::vec4(0.0f), ""},
  };
  return platform::Shader::Register(std::move(source));
}

}  // namespace kestrova::player::video_shader
