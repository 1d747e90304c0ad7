// Arbitrary text as the tags of a tags node: the table holds only pieces of
// the text, never an empty key, and never crashes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nodes/dragonbones_tags_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::scene2dnodes::legacy::DragonbonesTagsNode;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto table = DragonbonesTagsNode::ParseTags(text);
  size_t pieces = 0;
  for (const auto& [key, values] : table) {
    if (key.empty() || key.find(',') != std::string::npos) std::abort();
    for (const std::string& value : values) {
      if (value.empty() || value.find(',') != std::string::npos || text.find(value) == std::string::npos) std::abort();
      ++pieces;
    }
  }
  if (pieces > size) std::abort();
  return 0;
}
