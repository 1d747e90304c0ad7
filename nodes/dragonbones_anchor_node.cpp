/*
 * Answers an anchor's layer and position from an armature node found by id under the same root.
 * The lookup happens on first use, not at construction, so the armature node may be created after
 * the anchor.
 */
#include "nodes/dragonbones_anchor_node.h"

#include "nodes/dragonbones_node_instance.h"
#include "nodes/node_root.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

DragonbonesAnchorNodeInstance::DragonbonesAnchorNodeInstance(const NullableText& id, TransformNodeInstance* parent,
                                                             NullableText dragonbones, NullableText boneName)
    : AnchorNodeInstance(id, parent, std::string()), dragonbonesID(std::move(dragonbones)), bone(std::move(boneName)) {}

DragonbonesNodeInstance* DragonbonesAnchorNodeInstance::FindTarget() const {
  if (target_) return target_;
  auto* self = const_cast<DragonbonesAnchorNodeInstance*>(this);
  TransformNodeInstance* root = NodeRoot(self);
  // An unknown id or a node of another type leaves target_ null, so the next call searches again;
  // only a hit ends the searching.
  target_ = dynamic_cast<DragonbonesNodeInstance*>(root->FindNode(dragonbonesID));
  return target_;
}

std::string DragonbonesAnchorNodeInstance::GetLayer() const {
  auto* target = FindTarget();
  return target ? target->layer.value_or("") : std::string();
}

glm::vec2 DragonbonesAnchorNodeInstance::GetAnchorPosition() const {
  auto* target = FindTarget();
  // A null bone name is looked up as empty text, and a name the armature lacks gives (0, 0) as
  // well.
  return target ? target->GetBonePosition(bone.value_or("")) : glm::vec2(0.0f);
}

namespace scene2dnodes {

scene2d::Node* DragonbonesAnchorNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                             TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  auto* node = new DragonbonesAnchorNodeInstance(d->id, parent, d->dragonbonesID, d->bone);
  node->SetScale(d->scale);
  return node;
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
