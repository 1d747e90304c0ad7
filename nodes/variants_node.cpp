/*
 * Turns a variable's value into the single child description that a group should hold. Create
 * makes only the empty group; ExpandDescription supplies the child that belongs in it, and
 * UpdateInPlace carries live edits to what is already built.
 */
#include "nodes/variants_node.h"

#include "nodes/composite_node_records.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

namespace {

// The same variable and the same keys: each built entry changes in place.
bool UpdateInPlace(scene2d::Node* node, const scene2d::NodeDescription& oldDescription,
                   const scene2d::NodeDescription& newDescription) {
  const auto& o = static_cast<const VariantsNode::Description&>(oldDescription);
  const auto& n = static_cast<const VariantsNode::Description&>(newDescription);
  if (o.name != n.name || o.values.has_value() != n.values.has_value()) return false;
  if (!n.values) return true;
  if (o.values->size() != n.values->size()) return false;
  auto* group = dynamic_cast<TransformNodeInstance*>(node);
  // The sizes are equal by now, so finding each new key among the old ones proves the key sets
  // match, whatever their order.
  for (const auto& [key, fresh] : *n.values) {
    auto old = o.values->find(key);
    if (old == o.values->end()) return false;
    // An alternative that is not built has no node under the group, so child is null, yet its old
    // and new descriptions are still passed on.
    scene2d::Node* child = group && fresh ? group->FindChild(fresh->id) : nullptr;
    if (!Scene2D::PartialUpdate(child, old->second.get(), fresh.get())) return false;
  }
  return true;
}

}  // namespace

void VariantsNode::OnEnable() {
  NodeType::OnEnable();
  Scene2D::RegisterPartialUpdate<Description>(&UpdateInPlace);
}
std::optional<std::vector<scene2d::DescriptionPtr>> VariantsNode::ExpandDescription(
    const scene2d::NodeDescription& description, const scene2d::Variables& variables) {
  const auto* d = Cast(description);
  if (!d || !d->name || !d->values) return std::nullopt;
  auto variable = variables.find(*d->name);
  if (variable == variables.end() || variable->second.empty()) return std::nullopt;
  auto entry = d->values->find(variable->second);
  if (entry == d->values->end()) return std::nullopt;
  // If name is "door" and that variable holds "open", the list has just the entry keyed "open".
  return std::vector<scene2d::DescriptionPtr>{entry->second};
}

scene2d::Node* VariantsNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                    TransformNodeInstance* parent) {
  if (!parent) return nullptr;
  return new TransformNodeInstance(description.id, parent);
}

}  // namespace kestrova::player::scene2dnodes
