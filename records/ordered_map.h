#pragma once
// A small map that keeps its entries in the order they were first added: story
// dictionaries are stored in that order and the server's string maps travel
// in it. Small by nature: lookups are linear.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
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
  // A key given twice keeps its first value.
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
  void reserve(size_t n) { entries_.reserve(n); }

  // Lookups take anything comparable with the key (a string_view for string keys).
  template <typename Q>
  iterator find(const Q& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  template <typename Q>
  const_iterator find(const Q& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  template <typename Q>
  bool contains(const Q& key) const {
    return find(key) != end();
  }
  template <typename Q>
  size_t count(const Q& key) const {
    return contains(key) ? 1 : 0;
  }
  // The value of `key`, or null.
  template <typename Q>
  const V* Find(const Q& key) const {
    auto it = find(key);
    return it == end() ? nullptr : &it->second;
  }
  template <typename Q>
  V* Find(const Q& key) {
    auto it = find(key);
    return it == end() ? nullptr : &it->second;
  }
  template <typename Q>
  bool Contains(const Q& key) const {
    return contains(key);
  }

  // Adds the pair unless the key is present; the bool tells whether it was added.
  std::pair<iterator, bool> insert(value_type entry) {
    auto it = find(entry.first);
    if (it != end()) return {it, false};
    entries_.push_back(std::move(entry));
    return {std::prev(entries_.end()), true};
  }
  std::pair<iterator, bool> emplace(K key, V value) { return insert(value_type(std::move(key), std::move(value))); }
  // Appends only when the key is new; false when it was already there.
  template <typename Q>
  bool Add(const Q& key, V value) {
    if (contains(key)) return false;
    entries_.emplace_back(K(key), std::move(value));
    return true;
  }
  // Replaces the value in place, or appends a new entry.
  template <typename Q>
  void Set(const Q& key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(K(key), std::move(value));
    }
  }

  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  size_t erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
  }

  // For a reader filling entries in place: a default entry at the end, which
  // it either keeps (after checking its key is new) or takes back.
  value_type& append_unchecked() { return entries_.emplace_back(); }
  value_type& back() { return entries_.back(); }
  void pop_back() { entries_.pop_back(); }
  bool contains_before_last(const K& key) const {
    return !entries_.empty() &&
           std::find_if(entries_.begin(), std::prev(entries_.end()), [&](const value_type& e) {
             return e.first == key;
           }) != std::prev(entries_.end());
  }

  bool operator==(const OrderedMap& other) const = default;

 private:
  std::vector<value_type> entries_;
};

}  // namespace kestrova::records
