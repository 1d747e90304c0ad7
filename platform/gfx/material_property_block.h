#pragma once
// Property values by property id, shared by materials and per-draw property blocks.

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/color.h"
#include "platform/gfx/shader.h"

namespace platform {

class Texture;

using MaterialValue =
    std::variant<float, glm::vec4, std::shared_ptr<Texture>, std::vector<glm::vec4>, glm::mat4>;

class PropertyValues {
 public:
  void Set(int id, MaterialValue value) { values_[id] = std::move(value); }
  // Refills an array already held under this id in place, so a block refilled
  // every frame allocates nothing once warm.
  void SetVectorArray(int id, std::span<const glm::vec4> v) {
    if (auto it = values_.find(id); it != values_.end()) {
      if (auto* held = std::get_if<std::vector<glm::vec4>>(&it->second)) {
        held->assign(v.begin(), v.end());
        return;
      }
    }
    values_[id] = std::vector<glm::vec4>(v.begin(), v.end());
  }
  // Becomes a copy of other, reusing the storage of arrays both hold.
  void AssignFrom(const PropertyValues& other) {
    for (auto it = values_.begin(); it != values_.end();) {
      it = other.values_.count(it->first) ? std::next(it) : values_.erase(it);
    }
    for (const auto& [id, value] : other.values_) {
      if (const auto* array = std::get_if<std::vector<glm::vec4>>(&value)) {
        SetVectorArray(id, *array);
      } else {
        values_[id] = value;
      }
    }
  }
  // Lets go of textures (a kept copy must not hold them alive); arrays stay for reuse.
  void DropTextures() {
    for (auto it = values_.begin(); it != values_.end();) {
      it = std::holds_alternative<std::shared_ptr<Texture>>(it->second) ? values_.erase(it) : std::next(it);
    }
  }
  const MaterialValue* Find(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
  }
  bool Has(int id) const { return values_.count(id) != 0; }
  void Clear() { values_.clear(); }
  bool empty() const { return values_.empty(); }
  const std::map<int, MaterialValue>& all() const { return values_; }
  friend bool operator==(const PropertyValues&, const PropertyValues&) = default;

 private:
  std::map<int, MaterialValue> values_;
};

// Per-draw overrides; values are copied when a draw is queued, so refilling the
// block for the next batch leaves earlier batches as they were.
class MaterialPropertyBlock {
 public:
  void SetFloat(int id, float v) { values_.Set(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyId(name), v); }
  void SetVector(int id, const glm::vec4& v) { values_.Set(id, v); }
  void SetVector(std::string_view name, const glm::vec4& v) { SetVector(Shader::PropertyId(name), v); }
  void SetColor(int id, const Color& c) { values_.Set(id, glm::vec4(c.r, c.g, c.b, c.a)); }
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyId(name), c); }
  void SetTexture(int id, std::shared_ptr<Texture> t) { values_.Set(id, std::move(t)); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyId(name), std::move(t)); }
  void SetVectorArray(int id, std::span<const glm::vec4> v) { values_.SetVectorArray(id, v); }
  void SetVectorArray(std::string_view name, std::span<const glm::vec4> v) { SetVectorArray(Shader::PropertyId(name), v); }
  void SetMatrix(int id, const glm::mat4& m) { values_.Set(id, m); }
  void SetMatrix(std::string_view name, const glm::mat4& m) { SetMatrix(Shader::PropertyId(name), m); }

  const MaterialValue* Find(int id) const { return values_.Find(id); }
  const std::vector<glm::vec4>* GetVectorArray(std::string_view name) const {
    const MaterialValue* v = Find(Shader::PropertyId(name));
    return v ? std::get_if<std::vector<glm::vec4>>(v) : nullptr;
  }
  bool isEmpty() const { return values_.empty(); }
  void Clear() { values_.Clear(); }
  // Becomes a copy of other, reusing this block's array storage.
  void AssignFrom(const MaterialPropertyBlock& other) { values_.AssignFrom(other.values_); }
  void DropTextures() { values_.DropTextures(); }
  const PropertyValues& values() const { return values_; }

 private:
  PropertyValues values_;
};

}  // namespace platform
