/*
 * Picks slot displays and an animation for an armature node from the current variables. Nothing is
 * applied at construction; each SetVariables call goes through the description again, and in every
 * list the first entry whose conditions pass wins. Conditions::Check joins the single Condition
 * tests, and a missing set of conditions passes, so an entry without one can serve as the fallback
 * at the end of a list.
 */
#include "nodes/dragonbones_variants_node.h"

#include <algorithm>

#include "nodes/dragonbones_node_instance.h"
#include "nodes/node_root.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

using scene2dnodes::DragonbonesVariantsNode;

DragonbonesVariantsNodeInstance::DragonbonesVariantsNodeInstance(TransformNodeInstance* parent,
                                                                 const DragonbonesVariantsNode::Description& d)
    : Node(d.id), description(d), root(NodeRoot(parent)) {
  if (parent) parent->AddChild(this);
}

DragonbonesNodeInstance* DragonbonesVariantsNodeInstance::FindTarget() {
  // A failed lookup is not remembered, so a target that joins the tree later is found by a later
  // call.
  if (!target_ && root) target_ = dynamic_cast<DragonbonesNodeInstance*>(root->FindNode(description.dragonbonesID));
  return target_;
}

void DragonbonesVariantsNodeInstance::SetVariables(const scene2d::Variables& variables) {
  DragonbonesNodeInstance* target = FindTarget();
  if (!target) return;
  if (description.slots) {
    for (const auto& [slot, variants] : *description.slots) {
      // Stays empty when no variant passes, which empties the slot instead of leaving its former
      // display.
      std::optional<std::string> chosen;
      for (const auto& [variant, conditions] : variants) {
        if (!conditions || conditions->Check(variables)) {
          chosen = variant;
          break;
        }
      }
      target->SetSlotDisplay(slot, chosen);
    }
  }
  if (description.animations) {
    for (const auto& [animation, conditions] : *description.animations) {
      // Stops at the first match, so at most one animation is started per call; with no match
      // Animate is not called.
      if (!conditions || conditions->Check(variables)) {
        target->Animate(animation, -1.0f);
        break;
      }
    }
  }
}

namespace scene2dnodes {

bool DragonbonesVariantsNode::Condition::Check(const scene2d::Variables& variables) const {
  bool matches = false;
  if (name) {
    auto it = variables.find(*name);
    matches = it != variables.end() && values &&
              std::find(values->begin(), values->end(), it->second) != values->end();
  }
  // Negation flips the whole result: an unknown variable or a missing value list counts as no
  // match, so a negative condition passes there and a plain one fails.
  return matches != negative;
}

bool DragonbonesVariantsNode::Conditions::Check(const scene2d::Variables& variables) const {
  if (!conditions) return true;
  for (const auto& c : *conditions) {
    // All conditions must hold; null entries are skipped, and an empty list passes.
    if (c && !c->Check(variables)) return false;
  }
  return true;
}

scene2d::Node* DragonbonesVariantsNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                               TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  return new DragonbonesVariantsNodeInstance(parent, *d);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
