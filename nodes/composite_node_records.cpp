/*
 * Adds the description records of the composite node types to a registry, either the one passed in
 * or the process-wide one.
 */
#include "nodes/composite_node_records.h"

#include "data/record_registry.h"
#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/particles_node.h"
#include "nodes/sequence_node.h"
#include "nodes/transform_node.h"
#include "nodes/variants_node.h"
#include "nodes/video_node.h"

namespace kestrova::player::scene2dnodes {

void RegisterCompositeNodeRecords(data::RecordRegistry& registry) {
  registry.Add<TransformNode::Description>();
  registry.Add<VariantsNode::Description>();
  // Frame is a record type in its own right, so it is added separately from the sequence
  // description that follows.
  registry.Add<SequenceNode::Frame>();
  registry.Add<SequenceNode::Description>();
  registry.Add<VideoNode::Description>();
  registry.Add<ParticlesNode::Description>();
  registry.Add<legacy::BreathNode::Description>();
  registry.Add<legacy::CameraAlphaNode::Description>();
}

void RegisterCompositeNodeRecords() { RegisterCompositeNodeRecords(data::RecordRegistry::Global()); }

}  // namespace kestrova::player::scene2dnodes
