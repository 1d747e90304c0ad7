/*
 * Fills a record registry with the node description types: the image and composite groups through
 * their own functions, the others one by one here. The overload without arguments is the one the
 * node types call from RegisterRecords, and it runs the same list against the global registry.
 */
#include "nodes/node_records.h"

#include "data/record_registry.h"
#include "nodes/animation_node.h"
#include "nodes/composite_node_records.h"
#include "nodes/dragonbones_anchor_node.h"
#include "nodes/dragonbones_node.h"
#include "nodes/dragonbones_skin_node.h"
#include "nodes/dragonbones_tags_node.h"
#include "nodes/dragonbones_variants_node.h"
#include "nodes/image_node_records.h"
#include "nodes/spine_node.h"
#include "nodes/spine_skin_node.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

void RegisterNodeRecords(data::RecordRegistry& registry) {
  RegisterImageNodeRecords(registry);
  RegisterCompositeNodeRecords(registry);
  registry.Add<AnchorNode::Description>();
  registry.Add<AnimationNode::Description>();
  registry.Add<DragonbonesNode::Description::Interaction::Area>();
  registry.Add<DragonbonesNode::Description::Interaction>();
  registry.Add<DragonbonesNode::Description>();
  registry.Add<DragonbonesAnchorNode::Description>();
  registry.Add<DragonbonesSkinNode::Description>();
  registry.Add<legacy::DragonbonesTagsNode::Description>();
  registry.Add<DragonbonesVariantsNode::Condition>();
  registry.Add<DragonbonesVariantsNode::Conditions>();
  registry.Add<DragonbonesVariantsNode::Description>();
  registry.Add<SpineNode::Description>();
  registry.Add<SpineSkinNode::Description>();
}

void RegisterNodeRecords() {
  // The initialiser of a function-local static runs once, even when several threads arrive
  // together, so later calls cost next to nothing. The lambda exists only to give that initialiser
  // a body.
  static const bool registered = [] {
    Scene2D::EnsureRecords();
    RegisterNodeRecords(data::RecordRegistry::Global());
    return true;
  }();
  (void)registered;
}

}  // namespace kestrova::player::scene2dnodes
