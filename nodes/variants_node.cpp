#include "nodes/variants_node.h"

#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

std::optional<std::vector<scene2d::DescriptionPtr>> VariantsNode::ExpandDescription(
    const scene2d::NodeDescription& description, const scene2d::Variables& variables) {
  const auto* d = Cast(description);
  if (!d || !d->name || !d->values) return std::nullopt;
  auto variable = variables.find(*d->name);
  if (variable == variables.end() || variable->second.empty()) return std::nullopt;
  auto entry = d->values->find(variable->second);
  if (entry == d->values->end()) return std::nullopt;
  return std::vector<scene2d::DescriptionPtr>{entry->second};
}

scene2d::Node* VariantsNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                    TransformNodeInstance* parent) {
  if (!parent) return nullptr;
  return new TransformNodeInstance(description.id, parent);
}

}  // namespace kestrova::player::scene2dnodes
