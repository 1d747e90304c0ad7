#pragma once
// The text node type: one piece of text on one layer, at the origin of its
// parent's anchor for that layer, shown either fixed or bound to a key of the
// scene object's variable table.
//   TextNode                the component registering the type's factory
//   TextNode::Description   its entry in a scene file
//   TextNode::TextAlignment the anchor point of the text
//   TextNodeInstance        the live node, owning the text object

#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/image_node_records.h"
#include "records/record_type.h"
#include "platform/core/ref.h"
#include "platform/text/world_text.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {
namespace scene2dnodes {

class TextNode : public scene2d::NodeType<TextNode> {
 public:
  enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

  struct Description : scene2d::NodeDescription {
    NullableText text;
    int32_t fontSize = 16;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    TextAlignment alignment = TextAlignment::Center;
    NullableText layer;
    NullableText variable;
  };

  // The text's size on its scene object relative to the text size set.
  static constexpr float kTextScale = 0.125f;

  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_ENUM(TextNode::TextAlignment, "Kestrova.Player.Scene2DNodes.TextNode+TextAlignment",
              KESTROVA_ENUMERATOR(Left), KESTROVA_ENUMERATOR(Center), KESTROVA_ENUMERATOR(Right))
KESTROVA_RECORD(TextNode::Description, scene2d::NodeDescription, "Kestrova.Player.Scene2DNodes.TextNode+Description",
                KESTROVA_FIELD(text), KESTROVA_FIELD(fontSize), KESTROVA_FIELD(r), KESTROVA_FIELD(g),
                KESTROVA_FIELD(b), KESTROVA_FIELD(a), KESTROVA_FIELD(alignment), KESTROVA_FIELD(layer),
                KESTROVA_FIELD(variable))

}  // namespace scene2dnodes

class TextNodeInstance : public scene2d::Node {
 public:
  // Adds itself to parent's children; owns the text's object.
  TextNodeInstance(TransformNodeInstance* parent, platform::WorldText* textObject,
                   const scene2dnodes::TextNode::Description& description);
  ~TextNodeInstance() override;

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  void SetVariables(const scene2d::Variables& variables) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  // The text's mesh is otherwise rebuilt only late in the frame.
  void PrepareCapture(bool redrawQueued) override;
  void Destroy() override;

  platform::WorldText* textObject() const { return textObject_.get(); }
  const scene2dnodes::TextNode::Description& description() const { return description_; }

 private:
  platform::Ref<platform::WorldText> textObject_;
  scene2dnodes::TextNode::Description description_;
};

}  // namespace kestrova::player
