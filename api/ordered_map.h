#pragma once
// A map that keeps its entries in the order they were first added, as the
// server's string maps travel. Small by nature: lookups are linear.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::api {

template <typename V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Set(e.first, e.second);
  }

  const V* Find(std::string_view key) const {
    for (const auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  V* Find(std::string_view key) {
    for (auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // Replaces the value in place, or appends a new entry.
  void Set(std::string_view key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(std::string(key), std::move(value));
    }
  }
  // Appends only when the key is new; false when it was already there.
  bool Add(std::string_view key, V value) {
    if (Contains(key)) return false;
    entries_.emplace_back(std::string(key), std::move(value));
    return true;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& mutable_entries() { return entries_; }

  bool operator==(const OrderedMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace kestrova::api
