#include "scene2d/object_transition_shaders.h"

#include "platform/gfx/shader.h"

namespace kestrova::player::object_transition_shaders {

namespace {

using platform::ShaderProperty;
using platform::ShaderPropertyType;

const char* kVertex = R"(
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";

const char* kFadeFragment = R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, v_uv);
  fragColor = vec4(c.rgb, c.a * clamp(_k, 0.0, 1.0));
}
)";

// A box blur whose radius shrinks to nothing as the object appears.
const char* kBlurFragment = R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  float k = clamp(_k, 0.0, 1.0);
  vec2 step = (1.0 - k) * 4.0 / vec2(textureSize(_MainTex, 0));
  vec4 sum = vec4(0.0);
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x) sum += texture(_MainTex, v_uv + vec2(float(x), float(y)) * step);
  vec4 c = sum / 25.0;
  fragColor = vec4(c.rgb, c.a * k);
}
)";

const char* kWipeFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _direction;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
  float along = dot(v_uv - vec2(0.5), _direction.xy) + 0.5;
  float soft = 0.05;
  float shown = 1.0 - smoothstep(_k * (1.0 + soft) - soft, _k * (1.0 + soft), along);
  vec4 c = texture(_MainTex, v_uv);
  fragColor = vec4(c.rgb, c.a * shown);
}
)";

void Add(const char* name, const char* fragment, std::vector<ShaderProperty> extra) {
  platform::ShaderSource s;
  s.name = name;
  s.vertex = kVertex;
  s.fragment = fragment;
  s.properties = {{"_MainTex", ShaderPropertyType::Texture, glm::vec4(0.0f), "white"},
                  {"_k", ShaderPropertyType::Float, glm::vec4(0.0f), ""}};
  for (auto& p : extra) s.properties.push_back(std::move(p));
  platform::Shader::Register(std::move(s));
}

bool registered = false;

}  // namespace

void Register() {
  if (registered) return;
  registered = true;
  Add(kFade, kFadeFragment, {});
  Add(kBlur, kBlurFragment, {});
  Add(kWipe, kWipeFragment, {{"_direction", ShaderPropertyType::Vector, glm::vec4(1, 0, 0, 0), ""}});
}

}  // namespace kestrova::player::object_transition_shaders
