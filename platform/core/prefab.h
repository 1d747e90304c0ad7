#pragma once
// Making subtrees from templates.
//
//   Prefab                   a builder that makes a fresh subtree under a parent
//   Instantiate(prefab, p)   runs the builder
//   Instantiate(object, p)   deep copy of an object with its children and components
//   RefRemap                 maps template objects to their copies (RemapReferences)
//
// A copy keeps the template's local values, active flags, layers and names.
// Components are copied with their copy constructor, then each one's
// RemapReferences points Refs into the template tree at the copy. The copy
// wakes (Awake, OnEnable) once it is complete and placed under the parent.

#include <functional>
#include <unordered_map>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace platform {

using Prefab = std::function<SceneObject*(SceneObject* parent)>;

class RefRemap {
 public:
  // Points `ref` at the copy of its target when the target was copied.
  template <typename T>
  void Remap(Ref<T>& ref) const {
    T* target = ref.get();
    if (!target) return;
    auto it = map_.find(static_cast<const Object*>(target));
    if (it != map_.end()) ref = Ref<T>(static_cast<T*>(const_cast<Object*>(it->second)));
  }
  template <typename T>
  T* Find(const T* original) const {
    auto it = map_.find(static_cast<const Object*>(original));
    return it == map_.end() ? nullptr : static_cast<T*>(const_cast<Object*>(it->second));
  }
  void Add(const Object* original, const Object* copy) { map_[original] = copy; }

 private:
  std::unordered_map<const Object*, const Object*> map_;
};

SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

}  // namespace platform
