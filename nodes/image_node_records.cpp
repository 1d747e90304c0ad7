/*
 * Hands three description records to the registry passed in; the overload without arguments
 * forwards the global registry, so both ways add the same set.
 */
#include "nodes/image_node_records.h"

#include "data/record_registry.h"
#include "nodes/image_node.h"
#include "nodes/image_scroll_node.h"
#include "nodes/text_node.h"

namespace kestrova::player::scene2dnodes {

void RegisterImageNodeRecords(data::RecordRegistry& registry) {
  registry.Add<ImageNode::Description>();
  registry.Add<ImageScrollNode::Description>();
  registry.Add<TextNode::Description>();
}

void RegisterImageNodeRecords() { RegisterImageNodeRecords(data::RecordRegistry::Global()); }

}  // namespace kestrova::player::scene2dnodes
