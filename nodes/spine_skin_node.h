#pragma once
// Puts a named skin on a skeleton node of the same scene object each time the
// skin node becomes visible.

#include "nodes/node_records.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

namespace scene2dnodes {

class SpineSkinNode : public scene2d::NodeType<SpineSkinNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText spineID;
    NullableText skin;
  };

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(SpineSkinNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.SpineSkinNode+Description", KESTROVA_FIELD(spineID), KESTROVA_FIELD(skin))

}  // namespace scene2dnodes

class SpineSkinNodeInstance : public scene2d::Node {
 public:
  SpineSkinNodeInstance(const scene2dnodes::SpineSkinNode::Description& description, TransformNodeInstance* parent);
  void SetVisible(bool visible) override;

  scene2dnodes::SpineSkinNode::Description description;  // a copy: scene data may be replaced
  TransformNodeInstance* root = nullptr;
  bool visible = false;
};

}  // namespace kestrova::player
