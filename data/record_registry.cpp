/*
 * Maps stored class names and C++ types to record descriptions, with compiled readers kept beside
 * them for the descriptions the name map holds. The maps keep addresses, not copies, so an added
 * description must outlive the registry.
 */
#include "data/record_registry.h"

#include <algorithm>
#include <cassert>

#include "data/story_records.h"

namespace kestrova::data {

RecordRegistry& RecordRegistry::Global() {
  // Never deleted, so destructors of other statics can still look types up.
  static RecordRegistry* registry = [] {
    auto* r = new RecordRegistry();
    RegisterStoryRecords(*r);
    return r;
  }();
  return *registry;
}

void RecordRegistry::Add(const RecordType& type) {
  auto [it, added] = byName_.emplace(type.name, &type);
  assert((added || it->second == &type) && "two record types share one stored name");
  if (added) byType_.emplace(type.type, &type);
}

void RecordRegistry::AddCompiled(const RecordType& type, CompiledReads reads,
                                 std::vector<std::string_view> (*names)()) {
  if (compiled_.count(&type) || Find(type.name) != &type) return;
  const std::vector<std::string_view> order = names();
  bool same = order.size() == type.writeOrder.size();
  // Compiled reads go by position, so the i-th compiled name must be that of the i-th written
  // member. On a difference with asserts off, the type just gets no compiled reads.
  for (size_t i = 0; same && i < order.size(); ++i) same = order[i] == type.members[type.writeOrder[i]].name;
  assert(same && "compiled member order differs from the stored order");
  if (same) compiled_.emplace(&type, reads);
}

const RecordType* RecordRegistry::Find(const std::string& storedName) const {
  auto it = byName_.find(storedName);
  return it == byName_.end() ? nullptr : it->second;
}

const RecordType* RecordRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> RecordRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(byName_.size());
  for (const auto& entry : byName_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrova::data
