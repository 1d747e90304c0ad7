#include "nodes/transform_node.h"

#include "nodes/composite_node_records.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

void TransformNode::Description::AddChild(scene2d::DescriptionPtr child) {
  if (!children) children.emplace();
  children->push_back(std::move(child));
}

namespace {

// A live description change moves and scales the group in place, and its
// children in turn; a change of the child list's shape rebuilds the object.
bool UpdateInPlace(scene2d::Node* node, const scene2d::NodeDescription& oldDescription,
                   const scene2d::NodeDescription& newDescription) {
  const auto& o = static_cast<const TransformNode::Description&>(oldDescription);
  const auto& n = static_cast<const TransformNode::Description&>(newDescription);
  if (o.children.has_value() != n.children.has_value()) return false;
  if (n.children && o.children->size() != n.children->size()) return false;
  auto* group = dynamic_cast<TransformNodeInstance*>(node);
  if (group) {
    if (n.x != o.x) group->SetX(n.x);
    if (n.y != o.y) group->SetY(n.y);
    if (n.scale != o.scale) group->SetScale(n.scale);
  }
  if (!n.children) return true;
  for (size_t i = 0; i < n.children->size(); ++i) {
    const auto& fresh = (*n.children)[i];
    scene2d::Node* child = group && fresh ? group->FindChild(fresh->id) : nullptr;
    if (!Scene2D::PartialUpdate(child, (*o.children)[i].get(), fresh.get())) return false;
  }
  return true;
}

}  // namespace

void TransformNode::OnEnable() {
  NodeType::OnEnable();
  Scene2D::RegisterPartialUpdate<Description>(&UpdateInPlace);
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
