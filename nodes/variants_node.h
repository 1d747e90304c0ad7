#pragma once
// The variants node type: a grouping node that shows the one alternative whose
// key equals the current value of a scene object's variable.
//   VariantsNode               the component registering the type's factory
//   VariantsNode::Description  its entry in a scene file

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/ordered_map.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player::scene2dnodes {

class VariantsNode : public scene2d::NodeType<VariantsNode> {
 public:
  struct Description : scene2d::NodeDescription {
    NullableText name;
    std::optional<records::OrderedMap<std::string, scene2d::DescriptionPtr>> values =
        records::OrderedMap<std::string, scene2d::DescriptionPtr>();
  };

  // The chosen alternative alone, or none when the variable is missing, empty or has no entry.
  std::optional<std::vector<scene2d::DescriptionPtr>> ExpandDescription(const scene2d::NodeDescription& description,
                                                                       const scene2d::Variables& variables) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

 protected:
  // Also tells the scene how a live description change updates the node in place.
  void OnEnable() override;
};

KESTROVA_RECORD(VariantsNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.VariantsNode+Description", KESTROVA_FIELD(name), KESTROVA_FIELD(values))

}  // namespace kestrova::player::scene2dnodes
