/*
 * Keeps shaders by name, interns property names as small ints and assembles the GLSL text of a
 * stage. A shader resolves its declared property names to ids once, when it is built, so later
 * lookups compare ints. Registry and name table are process-wide and created on first use.
 */
#include "platform/gfx/shader.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Registry {
  std::unordered_map<std::string, std::shared_ptr<Shader>> shaders;
  bool builtinsDone = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

// The two grow together: names[id] is the text whose entry in ids is id.
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

PropertyNames& propertyNames() {
  static PropertyNames p;
  return p;
}

uint64_t nextUid = 1;

const char* kVertexPrelude = R"(#version 300 es
precision highp float;
precision highp int;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform vec4 _Time;
uniform vec4 _ScreenParams;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
)";

const char* kFragmentPrelude = R"(#version 300 es
precision highp float;
precision highp int;
uniform vec4 _Time;
uniform vec4 _ScreenParams;
)";

}  // namespace

BlendState BlendFromInts(int src, int dst, int op, const BlendState& fallback) {
  BlendState b = fallback;
  // Each code is checked on its own, so 5, 99, 0 takes SrcAlpha and Add but keeps the fallback's
  // dst.
  if (src >= 0 && src <= 10) b.src = static_cast<BlendFactor>(src);
  if (dst >= 0 && dst <= 10) b.dst = static_cast<BlendFactor>(dst);
  if (op >= 0 && op <= 4) b.op = static_cast<BlendOp>(op);
  return b;
}

Shader::Shader(ShaderSource source) : source_(std::move(source)), uid_(nextUid++) {
  // propertyIds_ runs parallel to source_.properties, which FindProperty relies on to return the
  // entry at the same index.
  for (const ShaderProperty& p : source_.properties) propertyIds_.push_back(PropertyId(p.name));
  // A plain text search: the name anywhere in either stage counts, even within a GLSL comment.
  testsWhiteMainTexture_ = source_.fragment.find(kWhiteMainTexture) != std::string::npos ||
                           source_.vertex.find(kWhiteMainTexture) != std::string::npos;
}

const ShaderProperty* Shader::FindProperty(int id) const {
  for (size_t i = 0; i < propertyIds_.size(); ++i) {
    if (propertyIds_[i] == id) return &source_.properties[i];
  }
  return nullptr;
}

std::string Shader::StageSource(bool vertex, const std::vector<std::string>& keywords) const {
  std::string text = vertex ? kVertexPrelude : kFragmentPrelude;
  // The defines follow the prelude because #version has to come first, and precede the body so
  // that its #if tests see them.
  for (const std::string& k : keywords) text += "#define " + k + " 1\n";
  // Restarts the numbering, so the compiler's messages count lines from the start of the shader's
  // own body.
  text += "#line 1\n";
  text += vertex ? source_.vertex : source_.fragment;
  return text;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  RegisterBuiltinShaders();
  auto& shaders = registry().shaders;
  auto it = shaders.find(std::string(name));
  return it == shaders.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(ShaderSource source) {
  auto shader = std::make_shared<Shader>(std::move(source));
  // Replaces an entry of the same name; holders of the old shader keep it alive, and the new one
  // has its own uid.
  registry().shaders[shader->name()] = shader;
  return shader;
}

int Shader::PropertyId(std::string_view name) {
  PropertyNames& p = propertyNames();
  auto it = p.ids.find(std::string(name));
  if (it != p.ids.end()) return it->second;
  // The next free index: the first name interned gets 0, the third gets 2. Names are not removed,
  // so an id stays valid for the life of the process.
  int id = static_cast<int>(p.names.size());
  p.names.emplace_back(name);
  p.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  PropertyNames& p = propertyNames();
  // An unknown or negative id gives an empty string. The reference to a known name points into the
  // vector, so copy the text if new names may be interned while it is held.
  return id >= 0 && static_cast<size_t>(id) < p.names.size() ? p.names[static_cast<size_t>(id)] : none;
}

}  // namespace platform
