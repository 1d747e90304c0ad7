#pragma once
// The camera alpha node type (legacy): fades image nodes of the same scene
// object as the camera zoom changes, linearly and clamped between two
// reference scales, by writing the alpha of their materials' main colour.
//   CameraAlphaNode               the component registering the type's factory
//   CameraAlphaNode::Description  its entry in a scene file
//   CameraAlphaNodeInstance       the live node

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/record_type.h"
#include "nodes/image_node_instance.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

namespace scene2dnodes::legacy {

class CameraAlphaNode : public scene2d::NodeType<CameraAlphaNode> {
 public:
  struct Description : scene2d::NodeDescription {
    std::optional<std::vector<std::string>> targets;
    float scaleFrom = 0.0f;
    float scaleAlphaFrom = 0.0f;
    float scaleTo = 0.0f;
    float scaleAlphaTo = 0.0f;
  };

  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(CameraAlphaNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.Legacy.CameraAlphaNode+Description", KESTROVA_FIELD(targets),
                KESTROVA_FIELD(scaleFrom), KESTROVA_FIELD(scaleAlphaFrom), KESTROVA_FIELD(scaleTo),
                KESTROVA_FIELD(scaleAlphaTo))

}  // namespace scene2dnodes::legacy

class CameraAlphaNodeInstance : public scene2d::Node {
 public:
  using Description = scene2dnodes::legacy::CameraAlphaNode::Description;

  // Adds itself to parent's children and fades the targets that exist already.
  CameraAlphaNodeInstance(TransformNodeInstance* parent, const Description& description);

  // Both drop the target list and run a frame step at once; nothing is shown or hidden.
  void SetVisible(bool visible) override;
  void SetVariables(const scene2d::Variables& variables) override;
  void Update(float dt) override;

  // The alpha for a camera scale.
  float AlphaAt(float cameraScale) const;
  // The target images, collected again when there is no list or any node tree
  // changed since (so an image the scene dropped is never touched).
  const std::vector<ImageNodeInstance*>& CollectTargets();

 private:
  std::optional<std::vector<ImageNodeInstance*>> targets_;
  uint64_t targetsVersion_ = 0;
  Description description_;  // a copy: the scene may replace its descriptions while the node lives
  TransformNodeInstance* root_ = nullptr;
};

}  // namespace kestrova::player
