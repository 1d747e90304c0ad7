#include "nodes/transform_node.h"

#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

void TransformNode::Description::AddChild(scene2d::DescriptionPtr child) {
  if (!children) children.emplace();
  children->push_back(std::move(child));
}

std::optional<std::vector<scene2d::DescriptionPtr>> TransformNode::ExpandDescription(
    const scene2d::NodeDescription& description, const scene2d::Variables&) {
  const auto* d = Cast(description);
  if (!d) return std::nullopt;
  return d->children;
}

scene2d::Node* TransformNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                     TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  // Only a parent owns nodes: without one the group could not live in the tree.
  if (!d || !parent) return nullptr;
  auto* node = new TransformNodeInstance(d->id, parent);
  node->SetX(d->x);
  node->SetY(d->y);
  node->SetScale(d->scale);
  return node;
}

}  // namespace kestrova::player::scene2dnodes
