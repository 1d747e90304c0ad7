/*
 * Starts an animation on another node when this one is shown, looking the target up by id from the
 * scene's root node at that moment.
 */
#include "nodes/animation_node.h"

#include "nodes/node_root.h"
#include "nodes/spine_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

AnimationNodeInstance::AnimationNodeInstance(const scene2dnodes::AnimationNode::Description& d,
                                             TransformNodeInstance* parent)
    : Node(d.id), description(d), root(NodeRoot(parent)) {
  // Since visible starts out false, the call below counts as a change and starts the animation at
  // once if the target already exists.
  if (parent) parent->AddChild(this);
  SetVisible(true);
}

scene2d::Node* AnimationNodeInstance::FindTarget() const { return root ? root->FindNode(description.targetID) : nullptr; }

void AnimationNodeInstance::SetVisible(bool show) {
  if (show == visible) return;
  visible = show;
  if (!show) return;
  // The cast gives null for a missing target or another kind of node, and nothing starts. As
  // visible is already set, only hiding and showing again retries.
  if (auto* target = dynamic_cast<SpineNodeInstance*>(FindTarget())) {
    target->Animate(description.animation.value_or(""), description.track, description.weight, description.speed,
                    description.mix, description.loop);
  }
}

namespace scene2dnodes {

scene2d::Node* AnimationNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                     TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  return new AnimationNodeInstance(*d, parent);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
