/*
 * Swaps an armature node's skin for one loaded from another skeleton file when the skin node turns
 * from hidden to shown. Prepare requests the data under KeyParts and Create looks it up under the
 * same parts, so both must build the key alike. The instance holds on to that data and hands it to
 * the target's ApplySkin.
 */
#include "nodes/dragonbones_skin_node.h"

#include "nodes/dragonbones_node_instance.h"
#include "nodes/node_root.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

using scene2dnodes::DragonbonesSkinNode;

DragonbonesSkinNodeInstance::DragonbonesSkinNodeInstance(const DragonbonesSkinNode::Description& d,
                                                         scene2dnodes::DragonbonesNode::DataPtr skinData,
                                                         TransformNodeInstance* parent)
    : Node(d.id), description(d), skin(std::move(skinData)), root(NodeRoot(parent)) {
  if (parent) parent->AddChild(this);
  SetVisible(true);
}

void DragonbonesSkinNodeInstance::SetVisible(bool visible) {
  if (visible == shown) return;
  // Set before the lookup: a show that finds no target is not tried again until the node has been
  // hidden and shown once more.
  shown = visible;
  if (!visible || !root) return;
  if (auto* target = dynamic_cast<DragonbonesNodeInstance*>(root->FindNode(description.dragonbonesID))) {
    target->ApplySkin(skin);
  }
}

namespace scene2dnodes {

std::vector<std::string> DragonbonesSkinNode::Description::KeyParts() const {
  std::vector<std::string> parts{path.value_or("")};
  // A missing path still fills the first place, so atlas paths start at the second: no path with
  // atlases a and b gives "", a, b.
  if (atlasPaths) parts.insert(parts.end(), atlasPaths->begin(), atlasPaths->end());
  return parts;
}

void DragonbonesSkinNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  if (const auto* d = Cast(description)) {
    requests.Add<DragonbonesDataResource>(d->KeyParts());
  }
}

scene2d::Node* DragonbonesSkinNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                           TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  auto skin = lookup.Get<DragonbonesNode::DataPtr>(d->KeyParts());
  if (!skin) return nullptr;
  return new DragonbonesSkinNodeInstance(*d, std::move(skin), parent);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
