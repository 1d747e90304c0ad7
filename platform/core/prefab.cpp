/*
 * Makes new subtrees, either by running a builder function or by deep-copying an existing object.
 * The copy goes in stages: CopyTree makes all objects under an inactive root and lists the
 * components, then these are cloned and attached, then their references are remapped, and last the
 * root gets its parent and active flag.
 */
#include "platform/core/prefab.h"

#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent) {
  // Calling an empty std::function would throw, so this case is logged and returns null.
  if (!prefab) {
    Log::Error("Instantiate: empty prefab");
    return nullptr;
  }
  return prefab(parent);
}

namespace {

// Copies objects and components without waking anything: the copy's root is
// built inactive and switched on at the end.
struct Copier {
  World& world;
  RefRemap remap;
  // Each source component with its copy, which stays null until it is cloned.
  std::vector<std::pair<const Behaviour*, Behaviour*>> components;

  SceneObject* CopyTree(const SceneObject& source, SceneObject* parent) {
    SceneObject* copy = world.CreateObject(source.name);
    remap.Add(&source, copy);
    copy->hideInHierarchy = source.hideInHierarchy;
    copy->SetLocalPosition(source.localPosition());
    copy->SetLocalAngle(source.localAngle());
    copy->SetLocalScale(source.localScale());
    copy->SetLayer(source.layer());
    if (parent) {
      copy->SetActive(source.activeSelf());
      copy->SetParent(parent, false);
    } else {
      // Only the root is forced inactive; children keep their own flags, as the inactive root
      // above them holds them back.
      copy->SetActive(false);
    }
    for (int i = 0; i < source.componentCount(); ++i) {
      const Behaviour* c = source.component(i);
      // Components and children already being destroyed are left out of the copy.
      if (c->destroying()) continue;
      components.push_back({c, nullptr});
    }
    for (int i = 0; i < source.childCount(); ++i) {
      if (!source.child(i)->destroying()) CopyTree(*source.child(i), copy);
    }
    return copy;
  }
};

}  // namespace

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent) {
  World& world = original.world();
  Copier copier{world, {}, {}};
  SceneObject* root = copier.CopyTree(original, nullptr);

  // Components are made after every object exists, so their remapping can see them all.
  std::vector<Behaviour*> made;
  for (auto& [source, copy] : copier.components) {
    SceneObject* owner = copier.remap.Find(source->sceneObject());
    if (!source->kind_) continue;
    copy = source->kind_->clone(*source);
    if (!copy) {
      Log::Error(std::string("Instantiate: component ") + typeid(*source).name() + " cannot be copied");
      continue;
    }
    copier.remap.Add(source, copy);
    owner->Attach(copy, source->kind_);  // the root is inactive: nothing wakes yet
    made.push_back(copy);
  }
  // A separate loop, because a component may refer to one cloned after it; remapping inside the
  // first loop would miss that copy.
  for (Behaviour* c : made) c->RemapReferences(copier.remap);

  if (parent) root->SetParent(parent, false);
  // An inactive original gives an inactive copy, which does not wake here.
  root->SetActive(original.activeSelf());
  return root;
}

}  // namespace platform
