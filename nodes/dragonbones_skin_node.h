#pragma once
// Dresses an armature node of the same scene object in the default skin of
// another skeleton file (with its atlases) each time the skin node is shown.

#include "nodes/node_records.h"
#include "nodes/dragonbones_node.h"

namespace kestrova::player {

namespace scene2dnodes {

class DragonbonesSkinNode : public scene2d::NodeType<DragonbonesSkinNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText dragonbonesID;
    NullableText path;
    std::optional<std::vector<std::string>> atlasPaths;
    std::vector<std::string> KeyParts() const;
  };

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(DragonbonesSkinNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.DragonbonesSkinNode+Description", KESTROVA_FIELD(dragonbonesID),
                KESTROVA_FIELD(path), KESTROVA_FIELD(atlasPaths))

}  // namespace scene2dnodes

class DragonbonesSkinNodeInstance : public scene2d::Node {
 public:
  DragonbonesSkinNodeInstance(const scene2dnodes::DragonbonesSkinNode::Description& description,
                              scene2dnodes::DragonbonesNode::DataPtr skin, TransformNodeInstance* parent);
  // Showing applies the skin to the target found afresh; hiding changes nothing on it.
  void SetVisible(bool visible) override;

  scene2dnodes::DragonbonesSkinNode::Description description;  // a copy: scene data may be replaced
  scene2dnodes::DragonbonesNode::DataPtr skin;
  TransformNodeInstance* root = nullptr;
  bool shown = false;
};

}  // namespace kestrova::player
