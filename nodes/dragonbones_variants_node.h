#pragma once
// Dresses an armature node of the same scene object by the object's variables:
// per slot the first variant whose conditions hold, and the first animation
// whose conditions hold. Candidates are tried in the scene file's order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "records/ordered_map.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class DragonbonesNodeInstance;

namespace scene2dnodes {

class DragonbonesVariantsNode : public scene2d::NodeType<DragonbonesVariantsNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Condition {
    bool negative = false;
    NullableText name;
    std::optional<std::vector<std::string>> values;  // a set: order plays no part
    bool Check(const scene2d::Variables& variables) const;
  };
  struct Conditions {
    std::optional<std::vector<std::shared_ptr<Condition>>> conditions;
    bool Check(const scene2d::Variables& variables) const;
  };
  using VariantMap = records::OrderedMap<std::string, std::shared_ptr<Conditions>>;
  struct Description : scene2d::NodeDescription {
    NullableText dragonbonesID;
    std::optional<records::OrderedMap<std::string, VariantMap>> slots;
    std::optional<VariantMap> animations;
  };

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(DragonbonesVariantsNode::Condition, void, "Kestrova.Player.Scene2DNodes.DragonbonesVariantsNode+Condition",
                KESTROVA_FIELD(negative), KESTROVA_FIELD(name), KESTROVA_FIELD(values))
KESTROVA_RECORD(DragonbonesVariantsNode::Conditions, void,
                "Kestrova.Player.Scene2DNodes.DragonbonesVariantsNode+Conditions", KESTROVA_FIELD(conditions))
KESTROVA_RECORD(DragonbonesVariantsNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.DragonbonesVariantsNode+Description", KESTROVA_FIELD(dragonbonesID),
                KESTROVA_FIELD(slots), KESTROVA_FIELD(animations))

}  // namespace scene2dnodes

class DragonbonesVariantsNodeInstance : public scene2d::Node {
 public:
  DragonbonesVariantsNodeInstance(TransformNodeInstance* parent,
                                  const scene2dnodes::DragonbonesVariantsNode::Description& description);
  void SetVariables(const scene2d::Variables& variables) override;
  DragonbonesNodeInstance* FindTarget();

  scene2dnodes::DragonbonesVariantsNode::Description description;  // a copy: scene data may be replaced
  TransformNodeInstance* root = nullptr;

 private:
  DragonbonesNodeInstance* target_ = nullptr;
};

}  // namespace kestrova::player
