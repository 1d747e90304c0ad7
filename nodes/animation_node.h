#pragma once
// Starts a named animation on a track of a skeleton node of the same scene
// object each time the animation node becomes visible. Only skeleton nodes of
// the track-based kind respond.

#include "nodes/node_records.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

namespace scene2dnodes {

class AnimationNode : public scene2d::NodeType<AnimationNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText targetID;
    NullableText animation;
    int32_t track = 0;
    float weight = 1;
    float speed = 1;
    float mix = 0;
    bool loop = true;
  };

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(AnimationNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.AnimationNode+Description", KESTROVA_FIELD(targetID), KESTROVA_FIELD(animation),
                KESTROVA_FIELD(track), KESTROVA_FIELD(weight), KESTROVA_FIELD(speed), KESTROVA_FIELD(mix),
                KESTROVA_FIELD(loop))

}  // namespace scene2dnodes

class SpineNodeInstance;

class AnimationNodeInstance : public scene2d::Node {
 public:
  AnimationNodeInstance(const scene2dnodes::AnimationNode::Description& description, TransformNodeInstance* parent);
  void SetVisible(bool visible) override;
  // Searched afresh on every call.
  scene2d::Node* FindTarget() const;

  scene2dnodes::AnimationNode::Description description;  // a copy: scene data may be replaced
  TransformNodeInstance* root = nullptr;
  bool visible = false;
};

}  // namespace kestrova::player
