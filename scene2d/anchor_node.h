#pragma once
// The anchor node type: a point with a scale on one layer of an object. It
// draws nothing; object and camera moves and follows aim at it by node id.
//   AnchorNode               the component registering the type's factory
//   AnchorNode::Description  its entry in a scene file
//   AnchorNodeInstance       the live node (base of anchors computed at run time)

#include <string>

#include <glm/vec2.hpp>

#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class AnchorNodeInstance : public TransformNodeInstance {
 public:
  AnchorNodeInstance(const NullableText& id, TransformNodeInstance* parent, std::string layer);

  virtual std::string GetLayer() const { return layer; }
  // |world x scale| of the layer's anchor transform; 1 without one.
  virtual float GetAnchorScale() const;
  // World x, y of the layer's anchor transform; (0, 0) without one.
  virtual glm::vec2 GetAnchorPosition() const;

  std::string layer;
};

namespace scene2dnodes {

class AnchorNode : public scene2d::NodeType<AnchorNode> {
 public:
  struct Description : scene2d::NodeDescription {
    NullableText layer = std::string();
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
  };

  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(AnchorNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.AnchorNode+Description", KESTROVA_FIELD(layer), KESTROVA_FIELD(x),
                KESTROVA_FIELD(y), KESTROVA_FIELD(scale))

}  // namespace scene2dnodes
}  // namespace kestrova::player
