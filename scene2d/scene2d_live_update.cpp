// Replacing the description table while objects are on stage: objects change
// in place where their nodes allow it and are rebuilt otherwise, with the
// story paused until the new assets have loaded.

#include <exception>

#include "data/binary_serializer.h"
#include "engine/engine.h"
#include "platform/core/log.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

using scene2d::NodeDescription;

// Compares the dynamic types first, then the serialized bytes, so a new field counts as soon as
// the serializer writes it. If serialization fails, the result is "not equal", which leads to a
// rebuild rather than a missed change.
bool Scene2D::IsEqual(const NodeDescription& a, const NodeDescription& b) {
  if (typeid(a) != typeid(b)) return false;
  // Not owned: the serializer only reads through these.
  std::shared_ptr<NodeDescription> pa(std::shared_ptr<NodeDescription>{}, const_cast<NodeDescription*>(&a));
  std::shared_ptr<NodeDescription> pb(std::shared_ptr<NodeDescription>{}, const_cast<NodeDescription*>(&b));
  auto ba = data::BinarySerializer::Serialize(pa);
  auto bb = data::BinarySerializer::Serialize(pb);
  if (!ba.ok() || !bb.ok()) return false;
  return ba.value() == bb.value();
}

// Returns true when the existing node matches the new description, either because it was changed
// in place or because nothing differs. False asks the caller for a rebuild. A different ID means
// another node, so it is refused before the types are compared.
bool Scene2D::PartialUpdate(scene2d::Node* node, const NodeDescription* oldDescription,
                            const NodeDescription* newDescription) {
  if (!newDescription) return false;
  const NullableText oldId = oldDescription ? oldDescription->id : std::nullopt;
  if (oldId != newDescription->id) return false;
  if (oldDescription && typeid(*oldDescription) == typeid(*newDescription)) {
    auto updater = partialUpdaters_.find(typeid(*newDescription));
    // A registered updater has the last word for its type; the anchor case and the byte comparison
    // below are then not reached.
    if (updater != partialUpdaters_.end()) return updater->second(node, *oldDescription, *newDescription);
  }
  using AnchorDescription = scene2dnodes::AnchorNode::Description;
  auto* oldAnchor = dynamic_cast<const AnchorDescription*>(oldDescription);
  auto* newAnchor = dynamic_cast<const AnchorDescription*>(newDescription);
  if (oldAnchor && newAnchor) {
    // The layer decides where the node hangs, which the setters below cannot change.
    if (oldAnchor->layer != newAnchor->layer) return false;
    // If the node was not created, there is nothing to adjust and the new description can simply
    // be adopted.
    if (auto* anchor = dynamic_cast<AnchorNodeInstance*>(node)) {
      if (newAnchor->x != oldAnchor->x) anchor->SetX(newAnchor->x);
      if (newAnchor->y != oldAnchor->y) anchor->SetY(newAnchor->y);
      if (newAnchor->scale != oldAnchor->scale) anchor->SetScale(newAnchor->scale);
    }
    return true;
  }
  return IsEqual(*oldDescription, *newDescription);
}

// First tries to change each object in place and collects the others. These are rebuilt in the
// callback of the cache load, with the engine paused if it was live.
void Scene2D::LiveUpdateDescriptions(std::function<void()> onDone) {
  struct Work {
    // By id: the table may change while the new assets load.
    std::vector<std::pair<std::string, scene2d::DescriptionPtr>> rebuild;
    bool wasLive = false;
    std::function<void()> onDone;
  };
  auto work = std::make_shared<Work>();
  work->onDone = std::move(onDone);
  // Shares `work` with this function, so it sees a wasLive set later on. A story that was already
  // paused is not resumed.
  auto finish = [work] {
    if (work->wasLive) Engine::SetPaused(false);
    if (work->onDone) work->onDone();
  };
  try {
    for (auto& [id, object] : objects->entries()) {
      if (!object->description) continue;
      // An object whose description is gone from the new table keeps the old one.
      auto fresh = FindDescription(object->description->id);
      if (!fresh) continue;
      scene2d::Node* node = object->node->FindChild(fresh->id);
      if (PartialUpdate(node, object->description.get(), fresh.get())) {
        object->description = fresh;
      } else {
        work->rebuild.emplace_back(id, fresh);
      }
    }
    if (work->rebuild.empty()) {
      finish();
      return;
    }
    work->wasLive = Engine::IsLive();
    if (work->wasLive) Engine::SetPaused(true);
    // The last lookup is only trusted while the engine still holds it as its resource set.
    std::shared_ptr<ResourceCache> cache;
    if (Engine* engine = Engine::instance()) {
      const auto& held = engine->resources();
      if (held && static_cast<IResourceLookup*>(held.get()) == currentLookup) cache = held;
    }
    if (!cache) {
      finish();
      return;
    }
    // Requests the assets for the states the object can pass through: first without variables,
    // then after each variable command, with the values adding up. Commands pose=a and hat=b give
    // {}, {pose=a} and {pose=a, hat=b}.
    for (auto& [id, fresh] : work->rebuild) {
      SceneObject* object = objects->Find(id);
      scene2d::Variables variables;
      PrepareDescription(cache.get(), nullptr, fresh.get(), variables);
      for (const auto& command : object->varCommands) {
        for (const auto& [k, v] : command->variables) variables[k] = v;
        PrepareDescription(cache.get(), nullptr, fresh.get(), variables);
      }
    }
    std::weak_ptr<bool> alive = alive_;
    // The callback holds its own reference to the cache, so the resource set stays valid until the
    // nodes are created from it.
    cache->Load([this, alive, work, cache, finish] {
      if (alive.expired()) return;
      // The outer try does not cover a callback that runs later. An error skips the objects still
      // left, but finish is reached and the story resumes.
      try {
        for (auto& [id, fresh] : work->rebuild) {
          SceneObject* object = FindObject(id);
          if (!object) continue;
          object->description = fresh;
          // Read before the nodes are destroyed and put back afterwards, so that a hidden object
          // does not appear through the update.
          const bool visible = object->IsVisible();
          object->node->Destroy();
          object->SetVisible(visible);
          // Uses the variables the object has now, not those collected for loading, so it comes
          // back in its current state.
          CreateNodes(*cache, fresh, object->node, object->variables);
          UpdateZORder(object->node, _objectZSpacing);
          ApplyLayerColorsToObject(*object);
        }
      } catch (const std::exception& e) {
        platform::Log::Error(std::string("Scene2D: live update: ") + e.what());
      }
      finish();
    });
  } catch (const std::exception& e) {
    platform::Log::Error(std::string("Scene2D: live update: ") + e.what());
    finish();
  }
}

}  // namespace kestrova::player
