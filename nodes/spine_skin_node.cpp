/*
 * Applies a skin to a skeleton node, found by id from the root, on the change from hidden to
 * shown. Construction already makes that change, so a new node sets its skin at once.
 */
#include "nodes/spine_skin_node.h"

#include "nodes/node_root.h"
#include "nodes/spine_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

SpineSkinNodeInstance::SpineSkinNodeInstance(const scene2dnodes::SpineSkinNode::Description& d,
                                             TransformNodeInstance* parent)
    : Node(d.id), description(d), root(NodeRoot(parent)) {
  if (parent) parent->AddChild(this);
  SetVisible(true);
}

void SpineSkinNodeInstance::SetVisible(bool show) {
  if (show == visible) return;
  // Stored before the lookup, so a target that is not found is tried again only after the node is
  // hidden and shown.
  visible = show;
  if (!show || !root) return;
  if (auto* target = dynamic_cast<SpineNodeInstance*>(root->FindNode(description.spineID))) {
    target->SetSkin(description.skin.value_or(""));
  }
}

namespace scene2dnodes {

scene2d::Node* SpineSkinNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                     TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  return new SpineSkinNodeInstance(*d, parent);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
