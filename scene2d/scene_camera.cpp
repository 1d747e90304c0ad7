/*
 * Applies the camera's position and zoom to one anchor per scene layer, with an influence per
 * layer that makes it follow more or less strongly, as for parallax. GetOrAdd creates the anchors
 * and hangs them under their layer's root. SetInfluence stores a factor and rebuilds the anchor
 * list that ApplyPosition and ApplyScale go through. A shake is an extra offset on top of the
 * applied position and lasts until the position is applied again.
 */
#include "scene2d/scene_camera.h"

#include <algorithm>

#include "scene2d/scene_layer.h"

namespace kestrova::player {

SceneCamera::SceneCamera(const std::vector<std::unique_ptr<SceneLayer>>* layers)
    : TransformNodeInstance(std::string("Camera"), nullptr), layers_(layers) {}

// Returns null for a name that matches no layer, so no anchor is made without a layer to hang it
// on.
platform::SceneObject* SceneCamera::GetOrAdd(const std::string& layerName) {
  SceneLayer* layer = nullptr;
  if (layers_) {
    for (auto& l : *layers_) {
      if (l && l->Name == layerName) {
        layer = l.get();
        break;
      }
    }
  }
  if (!layer) return nullptr;
  auto* anchor = TransformNodeInstance::GetOrAdd(layerName);
  if (!anchor) return nullptr;
  if (auto* root = layer->root(); root && anchor->parent() != root) {
    anchor->SetParent(root, false);
    anchor->SetLayer(root->layer());
  }
  anchor->name = "camera";
  return anchor;
}

// The base class runs first and the weighted positions then replace its result. With x=200, an
// influence of 0.5 gives 100.
void SceneCamera::ApplyPosition() {
  TransformNodeInstance::ApplyPosition();
  for (auto& e : anchorInfluences) {
    if (auto* o = e.anchor.get()) o->SetLocalPosition({e.influence * position.x, e.influence * position.y, position.z});
  }
}

void SceneCamera::ApplyScale() {
  TransformNodeInstance::ApplyScale();
  for (auto& e : anchorInfluences) {
    if (auto* o = e.anchor.get()) {
      // Clamped for the zoom but not for the position, so a layer can move further than the camera
      // but not zoom beyond it. Scale 2 with influence 0.5 gives 1.5.
      const float c = std::clamp(e.influence, 0.0f, 1.0f);
      const float s = 1.0f + (scale - 1.0f) * c;
      o->SetLocalScale({s, s, 1.0f});
    }
  }
}

void SceneCamera::Destroy() {
  TransformNodeInstance::Destroy();
  anchorInfluences.clear();
}

void SceneCamera::SetInfluence(const std::string& layer, float influence) {
  if (!GetOrAdd(layer)) return;
  if (!influences) influences.emplace();
  (*influences)[layer] = influence;
  // Rebuilt from scratch, so that the list matches the current anchors and has no duplicates.
  anchorInfluences.clear();
  for (auto& [name, anchor] : anchors_) anchorInfluences.push_back({anchor, GetInfluence(name)});
}

// A layer without a stored factor follows the camera fully.
float SceneCamera::GetInfluence(const std::string& layer) const {
  if (!influences || layer.empty()) return 1.0f;
  auto it = influences->find(layer);
  return it == influences->end() ? 1.0f : it->second;
}

void SceneCamera::ShakeLayers(const std::vector<std::string>& layerNames, glm::vec2 offset) {
  // Puts the anchors back to their unshaken place first; otherwise the offsets of successive steps
  // would add up.
  ApplyPosition();
  for (const auto& name : layerNames) {
    auto* anchor = GetAnchor(name);
    if (!anchor) continue;
    const float i = GetInfluence(name);
    anchor->SetLocalPosition(anchor->localPosition() + glm::vec3(offset.x * i, offset.y * i, 0.0f));
  }
}

}  // namespace kestrova::player
