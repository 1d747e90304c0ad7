#pragma once
// SceneObject: a named node of the scene with a transform, a render layer,
// ordered children and components. Objects belong to the current World; the
// World frees them at the end of the frame in which Destroy() was called.
//
//   Create / Destroy             make at the scene top; deferred destroy with subtree
//   SetActive / activeSelf / activeInHierarchy
//   SetParent / parent / childCount / child / FindChild / SetSiblingIndex
//   Transform                    local position, z angle in degrees, scale (x < 0 flips);
//                                world position/angle/scale; LocalToWorld / WorldToLocal
//   layer / SetLayer / SetLayerRecursive   render layer 0-31
//   AddComponent / GetComponent / GetComponents / GetComponentInChildren /
//   GetComponentsInChildren      components (see behaviour.h for the lifecycle)
//
// Keep Ref<SceneObject> rather than raw pointers across frames.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace platform {

class World;

class SceneObject : public Object {
 public:
  // A new active object at the scene top of the current World.
  static SceneObject* Create(std::string name = "");

  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  bool hideInHierarchy = false;

  World& world() const { return *world_; }

  // --- activity
  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  // --- hierarchy
  // keepWorld: keep the world placement (local values change) or keep the local values.
  void SetParent(SceneObject* parent, bool keepWorld);
  SceneObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject* child(int index) const;
  SceneObject* FindChild(std::string_view childName) const;  // first direct child so named
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const SceneObject* ancestor) const;  // true for itself too

  // --- transform
  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
  float localAngle() const { return localAngle_; }  // z rotation, degrees
  void SetLocalAngle(float degrees) { localAngle_ = degrees; }
  glm::vec3 localEulerAngles() const { return {0.0f, 0.0f, localAngle_}; }
  void SetLocalEulerAngles(const glm::vec3& e) { localAngle_ = e.z; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

  glm::vec3 position() const { return LocalToWorld(glm::vec3(0.0f)); }
  void SetPosition(const glm::vec3& world);
  float angle() const;           // world z rotation, degrees
  void SetAngle(float degrees);
  glm::vec3 lossyScale() const;  // product of the scales up the chain

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const;
  glm::vec3 LocalToWorld(const glm::vec3& p) const;
  glm::vec3 WorldToLocal(const glm::vec3& p) const;
  glm::vec3 LocalToWorldVector(const glm::vec3& v) const;

  // --- render layer
  int layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerRecursive(int layer);  // depth first, this object first

  // --- destruction
  void Destroy();
  bool destroying() const { return destroying_; }

  // --- components
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  int componentCount() const { return static_cast<int>(components_.size()); }
  Behaviour* component(int index) const { return components_[static_cast<size_t>(index)]; }

 private:
  friend class World;
  friend SceneObject* Instantiate(const SceneObject&, SceneObject*);
  explicit SceneObject(World& world, std::string name);

  Behaviour* Attach(Behaviour* component, const Behaviour::Kind* kind);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World* world_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<Behaviour*> components_;  // owned
  glm::vec3 localPosition_{0.0f};
  glm::vec3 localScale_{1.0f};
  float localAngle_ = 0.0f;
  int layer_ = 0;
  uint32_t worldIndex_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
};

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Behaviour, T>, "components derive from platform::Behaviour");
  T* made = new T(std::forward<Args>(args)...);
  Attach(made, Behaviour::KindOf<T>());
  return made;
}

template <typename T>
T* SceneObject::GetComponent() const {
  for (Behaviour* c : components_) {
    if (c->destroying()) continue;
    if (T* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (Behaviour* c : components_) {
    if (c->destroying()) continue;
    if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <typename T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (destroying_ || (!includeInactive && !activeInHierarchy_)) return;
  for (Behaviour* c : components_) {
    if (c->destroying()) continue;
    if (T* t = dynamic_cast<T*>(c)) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (SceneObject* child : children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

// Depth first, this object first, children in child order.
template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

}  // namespace platform
