/*
 * Plays a list of nodes one at a time. ExpandDescription hands out the frames' descriptions, and
 * Create builds the live node with the list of frames and delays. Each Update moves the clock,
 * hides the children and shows the one whose time span holds the clock, found by the id in its
 * frame.
 */
#include "nodes/sequence_node.h"

#include <cmath>

#include "scene2d/scene2d.h"

namespace kestrova::player {

namespace scene2dnodes {

void SequenceNode::Description::AddFrame(scene2d::DescriptionPtr node, float delay) {
  // The list is optional and may have been cleared.
  if (!frames) frames.emplace();
  frames->push_back(Frame{std::move(node), delay});
}

std::optional<std::vector<scene2d::DescriptionPtr>> SequenceNode::ExpandDescription(
    const scene2d::NodeDescription& description, const scene2d::Variables&) {
  const auto* d = Cast(description);
  if (!d || !d->frames) return std::nullopt;
  std::vector<scene2d::DescriptionPtr> nodes;
  nodes.reserve(d->frames->size());
  for (const Frame& frame : *d->frames) nodes.push_back(frame.node);
  return nodes;
}

scene2d::Node* SequenceNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                    TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  return new SequenceNodeInstance(d->id, parent, d->frames.value_or(FrameList()), d->loop);
}

}  // namespace scene2dnodes

SequenceNodeInstance::SequenceNodeInstance(const NullableText& id, TransformNodeInstance* parentNode,
                                           scene2dnodes::SequenceNode::FrameList frames, bool loop)
    : TransformNodeInstance(id, parentNode), frames_(std::move(frames)), loop_(loop) {
  // A sequence parent's AddChild, run by the base constructor, hid this node
  // before its own part existed; the flag it left is applied again now.
  sequenceActive_ = active_;
  for (const auto& frame : frames_) duration_ += frame.delay;
  SetVisible(sequenceActive_);
}

void SequenceNodeInstance::SetVisible(bool visible) {
  TransformNodeInstance::SetVisible(visible);
  sequenceActive_ = visible;
  // A one-shot run starts over whenever visibility is set, to either value; a loop keeps its
  // place.
  if (!loop_) time_ = 0.0f;
}

void SequenceNodeInstance::AddChild(scene2d::Node* child) {
  TransformNodeInstance::AddChild(child);
  if (child) child->SetVisible(false);
}

void SequenceNodeInstance::Update(float dt) {
  time_ += dt;
  if (loop_) {
    // Too short to divide by, so the clock is held at 0.
    if (duration_ < 0.001f) {
      time_ = 0.0f;
    } else {
      // With a duration of 3, a time of 7.5 becomes 7.5 - 2 * 3 = 1.5. The clamps catch rounding.
      time_ = time_ - std::floor(time_ / duration_) * duration_;
      if (time_ < 0.0f) time_ = 0.0f;
      if (time_ > duration_) time_ = duration_;
    }
  }
  for (const auto& child : Children()) child->SetVisible(false);
  float start = 0.0f;
  for (const auto& frame : frames_) {
    const float end = start + frame.delay;
    // The end is exclusive: with delays 1 and 2, time 1 shows the second frame, and a one-shot
    // shows nothing from 3 on. A delay of 0 never matches.
    if (start <= time_ && time_ < end) {
      // A frame without a node, or whose node was never made, shows nothing for its time.
      if (frame.node) {
        if (auto* child = FindChild(frame.node->id)) child->SetVisible(true);
      }
      return;
    }
    start = end;
  }
}

}  // namespace kestrova::player
