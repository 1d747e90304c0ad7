#pragma once
// Materials: a shader, its ordered keywords and property values by id, a render
// queue and the blend state read from "_SrcBlend", "_DstBlend", "_BlendOp".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/material_property_block.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace platform {

class Material {
 public:
  // A null shader gives the fallback shader and a warning.
  explicit Material(std::shared_ptr<Shader> shader);
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;

  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader);
  // Looks the shader up by name; a missing one gives a fallback material and one warning per name.
  static std::shared_ptr<Material> Create(std::string_view shaderName);
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  std::string name;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  // Keeps the values; properties new to the shader start at its defaults.
  void SetShader(std::shared_ptr<Shader> shader);

  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTexId(), std::move(texture)); }
  Color color() const { return GetColor(ColorId()); }
  void SetColor(const Color& c) { SetColor(ColorId(), c); }

  void SetFloat(int id, float v) { Touch(); values_.Set(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyId(name), v); }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyId(name)); }
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyId(name), v); }
  int GetInt(int id) const;
  int GetInt(std::string_view name) const { return GetInt(Shader::PropertyId(name)); }
  void SetVector(int id, const glm::vec4& v) { Touch(); values_.Set(id, v); }
  void SetVector(std::string_view name, const glm::vec4& v) { SetVector(Shader::PropertyId(name), v); }
  glm::vec4 GetVector(int id) const;
  glm::vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyId(name)); }
  void SetColor(int id, const Color& c) { SetVector(id, glm::vec4(c.r, c.g, c.b, c.a)); }
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyId(name), c); }
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyId(name)); }
  void SetTexture(int id, std::shared_ptr<Texture> t) { Touch(); values_.Set(id, std::move(t)); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyId(name), std::move(t)); }
  std::shared_ptr<Texture> GetTexture(int id) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyId(name)); }
  void SetVectorArray(int id, std::span<const glm::vec4> v) { Touch(); values_.SetVectorArray(id, v); }
  void SetVectorArray(std::string_view name, std::span<const glm::vec4> v) { SetVectorArray(Shader::PropertyId(name), v); }
  void SetMatrix(int id, const glm::mat4& m) { Touch(); values_.Set(id, m); }
  void SetMatrix(std::string_view name, const glm::mat4& m) { SetMatrix(Shader::PropertyId(name), m); }

  bool HasProperty(int id) const { return values_.Has(id) || (shader_ && shader_->FindProperty(id)); }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyId(name)); }
  // Names of the shader's texture properties, in declaration order.
  std::vector<std::string> TexturePropertyNames() const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  // In enable order.
  const std::vector<std::string>& keywords() const { return keywords_; }

  // -1 = the shader's queue.
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : render_queue::Geometry); }
  void SetRenderQueue(int queue) { Touch(); renderQueue_ = queue; }
  BlendState blend() const;
  bool zWrite() const { return shader_ && shader_->source().zWrite; }
  bool zTest() const { return shader_ && shader_->source().zTest; }
  CullMode cull() const { return shader_ ? shader_->source().cull : CullMode::Off; }

  // The value a draw with `block` feeds the shader: the block's, else the material's.
  glm::vec4 VectorWith(const MaterialPropertyBlock* block, int id) const;
  // Where a quad drawn with this material and `block` replaces the pixels
  // under it: the shader's declared opaque area, when the blending puts an
  // opaque fragment over the pixel, no depth test or culling can drop it
  // and, where the area needs an opaque texel, "_Color" is opaque too.
  std::optional<OpaqueArea> OpaqueAreaWith(const MaterialPropertyBlock* block) const;

  const PropertyValues& values() const { return values_; }
  // Same shader, keywords, queue and values: draws with either look the same, so they batch.
  bool SameDrawState(const Material& other) const;
  // Grows on every change.
  uint64_t version() const { return version_; }

  // Drops textures and arrays; the material draws with shader defaults afterwards.
  void Destroy();
  bool destroyed() const { return destroyed_; }

  static int MainTexId();
  static int ColorId();

 private:
  void Touch() { ++version_; }
  void AddDefaults();

  std::shared_ptr<Shader> shader_;
  PropertyValues values_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
  uint64_t version_ = 1;
  bool destroyed_ = false;
};

}  // namespace platform
