/*
 * Keeps a material's look in one table of values by property id, filled from the shader's declared
 * defaults and overlaid by what callers set. Construction, SetShader and Destroy all pass through
 * AddDefaults, which fills only the ids still missing. The getters convert between float and
 * vector and answer zero or null rather than fail. Blend state and the opaque area are worked out
 * from that table and the shader at each call, so nothing derived needs refreshing after a change.
 */
#include "platform/gfx/material.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace platform {
namespace {

// Any name other than "black" and "clear", the empty one included, gives white.
std::shared_ptr<Texture> DefaultTexture(const std::string& name) {
  if (name == "black") return Texture2D::Black();
  if (name == "clear") return Texture2D::ClearTexture();
  return Texture2D::White();
}

// The lookup of the fallback can itself come back null, which is why the methods below still test
// shader_.
std::shared_ptr<Shader> OrFallback(std::shared_ptr<Shader> shader) {
  if (shader) return shader;
  Log::Warning("Material made without a shader; drawing with the fallback shader");
  return Shader::Find("Hidden/Fallback");
}

}  // namespace

int Material::MainTexId() {
  // The name is looked up on the first call only; later calls return the stored id.
  static const int id = Shader::PropertyId("_MainTex");
  return id;
}
int Material::ColorId() {
  static const int id = Shader::PropertyId("_Color");
  return id;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(OrFallback(std::move(shader))) {
  name = shader_ ? shader_->name() : "";
  AddDefaults();
}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader) {
  return std::make_shared<Material>(std::move(shader));
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  if (auto shader = Shader::Find(shaderName)) return std::make_shared<Material>(std::move(shader));
  // Lives as long as the process and is shared by all callers, so a name asked for every frame
  // warns once.
  static std::set<std::string, std::less<>> warned;
  if (warned.insert(std::string(shaderName)).second) {
    Log::Warning(fmt::format("Shader \"{}\" not found; using the fallback material", shaderName));
  }
  auto material = std::make_shared<Material>(Shader::Find("Hidden/Fallback"));
  // Replaces the name the constructor took from the fallback shader, so the material still tells
  // which shader was asked for.
  material->name = std::string(shaderName);
  return material;
}

void Material::AddDefaults() {
  if (!shader_) return;
  for (const ShaderProperty& p : shader_->source().properties) {
    int id = Shader::PropertyId(p.name);
    // A held value wins whatever its type. If a new shader declares a Float under an id that holds
    // a texture, the texture stays and GetFloat answers 0.
    if (values_.Has(id)) continue;
    switch (p.type) {
      case ShaderPropertyType::Float:
      // The table has no integer type: an Int is held as a float and GetInt rounds it back. Scalar
      // defaults sit in the x component.
      case ShaderPropertyType::Int: values_.Set(id, p.value.x); break;
      case ShaderPropertyType::Vector:
      case ShaderPropertyType::Color: values_.Set(id, p.value); break;
      case ShaderPropertyType::Texture: values_.Set(id, DefaultTexture(p.texture)); break;
    }
  }
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  // A null shader changes nothing, not even the version; unlike in the constructor, no fallback
  // steps in.
  if (!shader) return;
  shader_ = std::move(shader);
  AddDefaults();
  Touch();
}

float Material::GetFloat(int id) const {
  const MaterialValue* v = values_.Find(id);
  if (!v) return 0.0f;
  if (const float* f = std::get_if<float>(v)) return *f;
  if (const glm::vec4* f = std::get_if<glm::vec4>(v)) return f->x;
  return 0.0f;
}

// Rounds to the nearest integer, halves away from zero: 2.6 gives 3 and -2.5 gives -3, where a
// plain cast would give 2 and -2.
int Material::GetInt(int id) const { return static_cast<int>(std::lround(GetFloat(id))); }

glm::vec4 Material::GetVector(int id) const {
  const MaterialValue* v = values_.Find(id);
  if (!v) return glm::vec4(0.0f);
  if (const glm::vec4* f = std::get_if<glm::vec4>(v)) return *f;
  // A float fills x only, so a colour read from a float of 0.5 is (0.5, 0, 0, 0), with alpha 0.
  if (const float* f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
  return glm::vec4(0.0f);
}

Color Material::GetColor(int id) const {
  glm::vec4 v = GetVector(id);
  return {v.x, v.y, v.z, v.w};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const MaterialValue* v = values_.Find(id);
  if (!v) return nullptr;
  const auto* t = std::get_if<std::shared_ptr<Texture>>(v);
  // Null covers three cases: no value, a value of another type, and a null texture that was set.
  return t ? *t : nullptr;
}

std::vector<std::string> Material::TexturePropertyNames() const {
  std::vector<std::string> names;
  if (!shader_) return names;
  for (const ShaderProperty& p : shader_->source().properties) {
    if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
  }
  return names;
}

void Material::EnableKeyword(std::string_view keyword) {
  // Keeps each keyword at most once; enabling it again leaves both its place and the version
  // alone.
  if (IsKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  Touch();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

BlendState Material::blend() const {
  static const int src = Shader::PropertyId("_SrcBlend");
  static const int dst = Shader::PropertyId("_DstBlend");
  static const int op = Shader::PropertyId("_BlendOp");
  BlendState fallback = shader_ ? shader_->source().blend : BlendState{};
  // -1 marks a property the material does not hold, as opposed to a stored 0; the shader's own
  // blend goes along as the fallback.
  auto read = [&](int id) { return values_.Has(id) ? GetInt(id) : -1; };
  return BlendFromInts(read(src), read(dst), read(op), fallback);
}

glm::vec4 Material::VectorWith(const MaterialPropertyBlock* block, int id) const {
  // A block value that is neither vector nor float, such as a texture, counts as absent and the
  // material's value is used.
  if (const MaterialValue* v = block ? block->Find(id) : nullptr) {
    if (const glm::vec4* f = std::get_if<glm::vec4>(v)) return *f;
    if (const float* f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
  }
  return GetVector(id);
}

std::optional<OpaqueArea> Material::OpaqueAreaWith(const MaterialPropertyBlock* block) const {
  if (!shader_ || !shader_->source().opaqueArea || destroyed_) return std::nullopt;
  if (zTest() || cull() != CullMode::Off) return std::nullopt;
  const BlendState b = blend();
  // Source-over blending: the pixel becomes src * factor + dst * (1 - alpha). At alpha 1 the
  // second term vanishes and both accepted source factors equal 1, so the fragment replaces the
  // pixel.
  const bool over = b.op == BlendOp::Add && b.dst == BlendFactor::OneMinusSrcAlpha &&
                    (b.src == BlendFactor::SrcAlpha || b.src == BlendFactor::One);
  if (b.enabled() && !over) return std::nullopt;
  std::optional<OpaqueArea> area = shader_->source().opaqueArea(*this, block);
  if (!area) return std::nullopt;
  // Unblended, a fragment replaces the pixel whatever its alpha.
  if (!b.enabled()) area->needsOpaqueTexel = false;
  // Reads the tint as this draw sees it, block first: alpha 0.99 fails. The negated test also
  // turns away NaN, which "< 1" would let through. An unblended draw has had its flag cleared and
  // skips this.
  if (area->needsOpaqueTexel && !(VectorWith(block, ColorId()).w >= 1.0f)) return std::nullopt;
  return area;
}

// Textures compare by pointer, so two equal images in separate objects differ. Keywords compare in
// enable order: A then B is not B then A. An explicit queue equal to the shader's matches one left
// at -1; name and version do not count.
bool Material::SameDrawState(const Material& other) const {
  if (this == &other) return true;
  return shader_ == other.shader_ && renderQueue() == other.renderQueue() && keywords_ == other.keywords_ &&
         values_ == other.values_;
}

void Material::Destroy() {
  // Must come before AddDefaults, which skips ids already held and would otherwise keep the old
  // textures. Shader, keywords and queue stay.
  values_.Clear();
  destroyed_ = true;
  AddDefaults();
  Touch();
}

}  // namespace platform
