#include "scene2d/anchor_node.h"

#include <cmath>

#include "scene2d/scene2d.h"

namespace kestrova::player {

AnchorNodeInstance::AnchorNodeInstance(const NullableText& id, TransformNodeInstance* parentNode, std::string layerName)
    : TransformNodeInstance(id, parentNode), layer(std::move(layerName)) {}

float AnchorNodeInstance::GetAnchorScale() const {
  auto* anchor = GetAnchor(layer);
  return anchor ? std::fabs(anchor->lossyScale().x) : 1.0f;
}

glm::vec2 AnchorNodeInstance::GetAnchorPosition() const {
  auto* anchor = GetAnchor(layer);
  if (!anchor) return {0.0f, 0.0f};
  const glm::vec3 p = anchor->position();
  return {p.x, p.y};
}

namespace scene2dnodes {

scene2d::Node* AnchorNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                  TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  auto* node = new AnchorNodeInstance(d->id, parent, d->layer.value_or(""));
  if (!node->GetOrAdd(node->layer)) {
    // Nothing to mark: the node never stays in the tree.
    if (parent) {
      parent->RemoveChild(node);
    } else {
      delete node;
    }
    return nullptr;
  }
  node->SetX(d->x);
  node->SetY(d->y);
  node->SetScale(d->scale);
  return node;
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
