#include "nodes/animation_node.h"

#include "data/record_registry.h"
#include "nodes/node_root.h"
#include "nodes/spine_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

AnimationNodeInstance::AnimationNodeInstance(const scene2dnodes::AnimationNode::Description& d,
                                             TransformNodeInstance* parent)
    : Node(d.id), description(d), root(NodeRoot(parent)) {
  if (parent) parent->AddChild(this);
  SetVisible(true);
}

scene2d::Node* AnimationNodeInstance::FindTarget() const { return root ? root->FindNode(description.targetID) : nullptr; }

void AnimationNodeInstance::SetVisible(bool show) {
  if (show == visible) return;
  visible = show;
  if (!show) return;
  if (auto* target = dynamic_cast<SpineNodeInstance*>(FindTarget())) {
    target->Animate(description.animation.value_or(""), description.track, description.weight, description.speed,
                    description.mix, description.loop);
  }
}

namespace scene2dnodes {

std::optional<std::vector<scene2d::DescriptionPtr>> AnimationNode::ExpandDescription(const scene2d::NodeDescription&,
                                                                                    const scene2d::Variables&) {
  return std::nullopt;
}

void AnimationNode::Prepare(IResourceRequests&, const scene2d::NodeDescription&) {}

scene2d::Node* AnimationNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                     TransformNodeInstance* parent) {
  const auto* d = dynamic_cast<const Description*>(&description);
  if (!d) return nullptr;
  return new AnimationNodeInstance(*d, parent);
}

void AnimationNode::OnEnable() {
  static const bool registered = [] {
    data::RecordRegistry::Global().Add<Description>();
    return true;
  }();
  (void)registered;
  Scene2D::RegisterNodeFactory<Description>(this);
}

void AnimationNode::OnDisable() { Scene2D::UnregisterNodeFactory<Description>(this); }

}  // namespace scene2dnodes
}  // namespace kestrova::player
