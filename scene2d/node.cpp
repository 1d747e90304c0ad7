#include "scene2d/node.h"

#include <typeinfo>

namespace kestrova::player::scene2d {

Node::Node(const NullableText& id) : numericId(ToNumericId(id, true)) {}

std::map<std::string, int32_t>& Node::numericIds() {
  static std::map<std::string, int32_t> ids;
  return ids;
}

int32_t Node::ToNumericId(const NullableText& id, bool create) {
  if (!id || id->empty()) return -1;
  auto& ids = numericIds();
  if (auto it = ids.find(*id); it != ids.end()) return it->second;
  if (!create) return -1;
  const auto number = static_cast<int32_t>(ids.size());
  ids.emplace(*id, number);
  return number;
}

std::map<std::type_index, INodeFactory*>& NodeFactories::table() {
  static std::map<std::type_index, INodeFactory*> factories;
  return factories;
}

void NodeFactories::Register(std::type_index type, INodeFactory* factory) {
  if (!factory) return;
  table().emplace(type, factory);
}

void NodeFactories::Unregister(std::type_index type, INodeFactory* factory) {
  auto it = table().find(type);
  if (it != table().end() && it->second == factory) table().erase(it);
}

INodeFactory* NodeFactories::Find(const NodeDescription* description) {
  if (!description) return nullptr;
  auto it = table().find(std::type_index(typeid(*description)));
  return it == table().end() ? nullptr : it->second;
}

}  // namespace kestrova::player::scene2d
