#pragma once
// The sequence node type: a flip-book of node descriptions, each shown for its
// delay in seconds, once or in a loop.
//   SequenceNode               the component registering the type's factory
//   SequenceNode::Description  its entry in a scene file, with its Frame records
//   SequenceNodeInstance       the live node: hides each frame node as it
//                              attaches and shows the current one on each update

#include <memory>
#include <optional>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/record_type.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

namespace scene2dnodes {

class SequenceNode : public scene2d::NodeType<SequenceNode> {
 public:
  struct Frame {
    scene2d::DescriptionPtr node;
    float delay = 0.0f;
  };
  using FrameList = std::vector<Frame>;

  struct Description : scene2d::NodeDescription {
    std::optional<FrameList> frames = FrameList();
    bool loop = true;

    void AddFrame(scene2d::DescriptionPtr node, float delay);
  };

  std::optional<std::vector<scene2d::DescriptionPtr>> ExpandDescription(const scene2d::NodeDescription& description,
                                                                       const scene2d::Variables& variables) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(SequenceNode::Frame, void, "Kestrova.Player.Scene2DNodes.SequenceNode+Frame", KESTROVA_FIELD(node),
                KESTROVA_FIELD(delay))
KESTROVA_RECORD(SequenceNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.SequenceNode+Description", KESTROVA_FIELD(frames),
                KESTROVA_FIELD(loop))

}  // namespace scene2dnodes

class SequenceNodeInstance : public TransformNodeInstance {
 public:
  // Keeps its own copy of the frames (the descriptions they name are shared), so
  // replacing the scene's descriptions never leaves the node reading freed data.
  SequenceNodeInstance(const NullableText& id, TransformNodeInstance* parent,
                       scene2dnodes::SequenceNode::FrameList frames, bool loop);

  void SetVisible(bool visible) override;
  void Update(float dt) override;
  void AddChild(scene2d::Node* child) override;

  float time() const { return time_; }
  float duration() const { return duration_; }
  bool loop() const { return loop_; }

 private:
  // The last SetVisible argument; starts true, and a sequence parent hides the node while it attaches.
  bool sequenceActive_ = true;
  scene2dnodes::SequenceNode::FrameList frames_;
  float time_ = 0.0f;
  float duration_ = 0.0f;
  bool loop_ = true;
};

}  // namespace kestrova::player
