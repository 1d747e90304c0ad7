#pragma once
// The transform node type: a grouping node placed at (x, y) with a uniform
// scale, whose children are built by the scene's walks from `children`.
//   TransformNode               the component registering the type's factory
//   TransformNode::Description  its entry in a scene file

#include <memory>
#include <optional>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player::scene2dnodes {

class TransformNode : public scene2d::NodeType<TransformNode> {
 public:
  struct Description : scene2d::NodeDescription {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    std::optional<std::vector<scene2d::DescriptionPtr>> children;

    void AddChild(scene2d::DescriptionPtr child);
  };

  std::optional<std::vector<scene2d::DescriptionPtr>> ExpandDescription(const scene2d::NodeDescription& description,
                                                                       const scene2d::Variables& variables) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

 protected:
  // Also tells the scene how a live description change updates the node in place.
  void OnEnable() override;
};

KESTROVA_RECORD(TransformNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.TransformNode+Description", KESTROVA_FIELD(x), KESTROVA_FIELD(y),
                KESTROVA_FIELD(scale), KESTROVA_FIELD(children))

}  // namespace kestrova::player::scene2dnodes
