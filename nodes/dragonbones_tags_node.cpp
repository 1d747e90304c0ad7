/*
 * Turns a tag list into slot display choices for an armature node whenever the node is told to be
 * visible, starting in the constructor. SetVisible finds the target, parses the tags into a table
 * of keys and values, then tests each slot of the armature's default skin against each key. The
 * choices go through SetSlotDisplay, so they appear with the target's next Update.
 */
#include "nodes/dragonbones_tags_node.h"

#include <algorithm>

#include "nodes/dragonbones_node_instance.h"
#include "nodes/node_root.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

using scene2dnodes::legacy::DragonbonesTagsNode;

DragonbonesTagsNodeInstance::DragonbonesTagsNodeInstance(TransformNodeInstance* parent,
                                                         const DragonbonesTagsNode::Description& d)
    : Node(d.id), description(d), root(NodeRoot(parent)) {
  if (parent) parent->AddChild(this);
  SetVisible(true);
}

DragonbonesNodeInstance* DragonbonesTagsNodeInstance::FindAnyDB(TransformNodeInstance* node) {
  if (!node) return nullptr;
  for (const auto& child : node->Children()) {
    if (!child) continue;
    if (auto* db = dynamic_cast<DragonbonesNodeInstance*>(child.get())) return db;
    if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) {
      if (auto* found = FindAnyDB(group)) return found;
    }
  }
  return nullptr;
}

DragonbonesNodeInstance* DragonbonesTagsNodeInstance::FindTarget() {
  // Only a target found by ID is kept. Without an ID the tree is searched on each call, so the
  // answer follows changes in child order.
  if (target_) return target_;
  if (!description.dragonbonesID) return FindAnyDB(root);
  if (root) target_ = dynamic_cast<DragonbonesNodeInstance*>(root->FindNode(description.dragonbonesID));
  return target_;
}

void DragonbonesTagsNodeInstance::SetVisible(bool visible) {
  if (!visible) return;
  DragonbonesNodeInstance* target = FindTarget();
  if (!target) return;
  const auto table = DragonbonesTagsNode::ParseTags(description.tags);
  const auto* slots = target->GetSlotDisplays();
  if (!slots) return;
  const auto& ignore = description.ignoreSlots;
  for (const auto& [slot, displays] : *slots) {
    if (ignore && std::find(ignore->begin(), ignore->end(), slot) != ignore->end()) continue;
    for (const auto& [key, values] : table) {
      // A prefix test: key "hat" takes in the slots "hat" and "hat_back" but not "old_hat". A slot
      // that no key fits keeps its display.
      if (slot.rfind(key, 0) != 0) continue;
      if (values.empty()) {
        target->SetSlotDisplay(slot, std::nullopt);
        continue;
      }
      std::optional<std::string> chosen;
      // Display order outranks value order: with displays hat_red, hat_blue and values blue, red,
      // the choice is hat_red. When nothing matches, chosen stays empty and the slot is emptied.
      for (const auto& display : displays) {
        for (const auto& value : values) {
          if (display.find(value) != std::string::npos) {
            chosen = display;
            break;
          }
        }
        if (chosen) break;
      }
      target->SetSlotDisplay(slot, chosen);
    }
  }
}

namespace scene2dnodes::legacy {

// For example, "red,hat:blue,green,shoe:" gives tag = red, hat = blue and green, and shoe with no
// values. A null list gives an empty table, so no slot is touched.
DragonbonesTagsNode::TagTable DragonbonesTagsNode::ParseTags(const std::optional<std::string>& tags) {
  TagTable table;
  if (!tags) return table;
  std::string key = "tag";
  size_t start = 0;
  const std::string& text = *tags;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const size_t colon = piece.find(':');
    if (colon == std::string::npos) {
      table[key].push_back(piece);
    } else if (colon != 0) {
      key = piece.substr(0, colon);
      const std::string value = piece.substr(colon + 1);
      // Makes the entry even when no value follows the colon; SetVisible reads such a key as an
      // order to empty its slots.
      auto& list = table[key];
      if (!value.empty()) list.push_back(value);
    }
  }
  return table;
}

scene2d::Node* DragonbonesTagsNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                           TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d) return nullptr;
  return new DragonbonesTagsNodeInstance(parent, *d);
}

}  // namespace scene2dnodes::legacy
}  // namespace kestrova::player
