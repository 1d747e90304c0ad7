#pragma once
// The legacy tags node: chooses slot displays of an armature node of the same
// scene object from a comma-separated tag list each time it is shown. Keys
// prefix slot names; a slot shows its first display containing one of the
// key's values.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nodes/node_records.h"
#include "records/ordered_map.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class DragonbonesNodeInstance;

namespace scene2dnodes::legacy {

class DragonbonesTagsNode : public scene2d::NodeType<DragonbonesTagsNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText dragonbonesID;
    NullableText tags;
    std::optional<std::vector<std::string>> ignoreSlots;  // a set: order plays no part
  };
  using TagTable = records::OrderedMap<std::string, std::vector<std::string>>;
  // Key "tag" until a piece "key:value" names another; nothing is trimmed.
  static TagTable ParseTags(const std::optional<std::string>& tags);

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(DragonbonesTagsNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.Legacy.DragonbonesTagsNode+Description", KESTROVA_FIELD(dragonbonesID),
                KESTROVA_FIELD(tags), KESTROVA_FIELD(ignoreSlots))

}  // namespace scene2dnodes::legacy

class DragonbonesTagsNodeInstance : public scene2d::Node {
 public:
  DragonbonesTagsNodeInstance(TransformNodeInstance* parent,
                              const scene2dnodes::legacy::DragonbonesTagsNode::Description& description);
  // true applies the tags; false changes nothing.
  void SetVisible(bool visible) override;
  DragonbonesNodeInstance* FindTarget();
  // The first armature node in child order, depth first through transform nodes.
  static DragonbonesNodeInstance* FindAnyDB(TransformNodeInstance* node);

  scene2dnodes::legacy::DragonbonesTagsNode::Description description;  // a copy: scene data may be replaced
  TransformNodeInstance* root = nullptr;

 private:
  DragonbonesNodeInstance* target_ = nullptr;
};

}  // namespace kestrova::player
