#pragma once
// A small map that keeps its entries in insertion order, as story dictionaries
// are written in the order their entries were added.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kestrova::records {

template <typename K, typename V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) insert(e);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

  iterator find(const K& key) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const value_type& e) { return e.first == key; });
  }
  const_iterator find(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const value_type& e) { return e.first == key; });
  }
  bool contains(const K& key) const { return find(key) != end(); }
  size_t count(const K& key) const { return contains(key) ? 1 : 0; }

  // Adds the pair unless the key is present; the bool tells whether it was added.
  std::pair<iterator, bool> insert(value_type entry) {
    auto it = find(entry.first);
    if (it != end()) return {it, false};
    entries_.push_back(std::move(entry));
    return {std::prev(entries_.end()), true};
  }
  std::pair<iterator, bool> emplace(K key, V value) {
    return insert(value_type(std::move(key), std::move(value)));
  }

  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  void reserve(size_t n) { entries_.reserve(n); }

  // For a reader filling entries in place: a default entry at the end, which
  // it either keeps (after checking its key is new) or takes back.
  value_type& append_unchecked() { return entries_.emplace_back(); }
  value_type& back() { return entries_.back(); }
  void pop_back() { entries_.pop_back(); }
  bool contains_before_last(const K& key) const {
    return !entries_.empty() && std::find_if(entries_.begin(), std::prev(entries_.end()), [&](const value_type& e) {
                                  return e.first == key;
                                }) != std::prev(entries_.end());
  }

  size_t erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
  }

  bool operator==(const OrderedMap& other) const = default;

 private:
  std::vector<value_type> entries_;
};

}  // namespace kestrova::records
