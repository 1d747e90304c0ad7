#pragma once
// An anchor that sits on a bone of an armature node of the same scene object:
// moves and follows aimed at it land where the bone is at the moment of asking.

#include <string>

#include "nodes/node_records.h"
#include "records/record_type.h"
#include "scene2d/anchor_node.h"
#include "scene2d/node_type.h"

namespace kestrova::player {

class DragonbonesNodeInstance;

class DragonbonesAnchorNodeInstance : public AnchorNodeInstance {
 public:
  DragonbonesAnchorNodeInstance(const NullableText& id, TransformNodeInstance* parent, NullableText dragonbonesID,
                                NullableText bone);

  // The armature node's layer; empty without a target.
  std::string GetLayer() const override;
  // The bone's world position; (0, 0) without a target.
  glm::vec2 GetAnchorPosition() const override;
  // Searched from this node's root until found, then held.
  DragonbonesNodeInstance* FindTarget() const;

  NullableText dragonbonesID;
  NullableText bone;

 private:
  mutable DragonbonesNodeInstance* target_ = nullptr;
};

namespace scene2dnodes {

class DragonbonesAnchorNode : public scene2d::NodeType<DragonbonesAnchorNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText dragonbonesID;
    NullableText bone;
    float scale = 1.0f;
  };

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(DragonbonesAnchorNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.DragonbonesAnchorNode+Description", KESTROVA_FIELD(dragonbonesID),
                KESTROVA_FIELD(bone), KESTROVA_FIELD(scale))

}  // namespace scene2dnodes
}  // namespace kestrova::player
