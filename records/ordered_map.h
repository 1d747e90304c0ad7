#pragma once
// A small map that keeps its entries in the order they were first added: story
// dictionaries are stored in that order and the server's string maps travel
// in it. Small by nature: lookups are linear.
//
// The entries are contiguous. The first one lives in the map itself, so the
// one-entry maps a chapter is full of cost no heap block; a second entry
// moves them all to the heap.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace kestrova::records {

template <typename K, typename V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  OrderedMap() noexcept : data_(Inline()) {}
  // A key given twice keeps its first value.
  OrderedMap(std::initializer_list<value_type> entries) : OrderedMap() {
    for (const auto& e : entries) insert(e);
  }
  OrderedMap(const OrderedMap& other) : OrderedMap() {
    reserve(other.size_);
    for (const value_type& e : other) EmplaceBack(e);
  }
  OrderedMap(OrderedMap&& other) noexcept(kNothrowMove) : OrderedMap() { Take(other); }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      OrderedMap copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&& other) noexcept(kNothrowMove) {
    if (this != &other) {
      FreeAll();
      Take(other);
    }
    return *this;
  }
  ~OrderedMap() { FreeAll(); }

  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    std::destroy(begin(), end());
    size_ = 0;
  }
  void reserve(size_t n) {
    if (n > capacity_) Move(n);
  }

  // Lookups take anything comparable with the key (a string_view for string keys).
  template <typename Q>
  iterator find(const Q& key) {
    return std::find_if(begin(), end(), [&](const value_type& e) { return e.first == key; });
  }
  template <typename Q>
  const_iterator find(const Q& key) const {
    return std::find_if(begin(), end(), [&](const value_type& e) { return e.first == key; });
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
    EmplaceBack(std::move(entry));
    return {std::prev(end()), true};
  }
  std::pair<iterator, bool> emplace(K key, V value) { return insert(value_type(std::move(key), std::move(value))); }
  // Appends only when the key is new; false when it was already there.
  template <typename Q>
  bool Add(const Q& key, V value) {
    if (contains(key)) return false;
    EmplaceBack(K(key), std::move(value));
    return true;
  }
  // Replaces the value in place, or appends a new entry.
  template <typename Q>
  void Set(const Q& key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
    } else {
      EmplaceBack(K(key), std::move(value));
    }
  }

  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    return EmplaceBack(key, V{}).second;
  }

  size_t erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    std::move(it + 1, end(), it);
    pop_back();
    return 1;
  }

  // For a reader filling entries in place: an entry at the end (default, or
  // made from the arguments), which it either keeps (after checking its key
  // is new) or takes back.
  template <typename... A>
  value_type& append_unchecked(A&&... entry) {
    return EmplaceBack(std::forward<A>(entry)...);
  }
  value_type& back() { return data_[size_ - 1]; }
  void pop_back() { std::destroy_at(&data_[--size_]); }
  bool contains_before_last(const K& key) const {
    return size_ != 0 &&
           std::find_if(begin(), std::prev(end()), [&](const value_type& e) { return e.first == key; }) !=
               std::prev(end());
  }

  bool operator==(const OrderedMap& other) const {
    return size_ == other.size_ && std::equal(begin(), end(), other.begin());
  }

 private:
  static constexpr bool kNothrowMove = std::is_nothrow_move_constructible_v<value_type>;

  value_type* Inline() { return &first_.entry; }
  bool OnHeap() const { return data_ != &first_.entry; }

  // A new entry at the end, made before the old ones move (the arguments may
  // refer into them).
  template <typename... A>
  value_type& EmplaceBack(A&&... args) {
    if (size_ < capacity_) {
      value_type* at = ::new (static_cast<void*>(data_ + size_)) value_type(std::forward<A>(args)...);
      ++size_;
      return *at;
    }
    const size_t grown = std::max<size_t>(2 * capacity_, 4);
    value_type* fresh = std::allocator<value_type>().allocate(grown);
    value_type* at;
    try {
      at = ::new (static_cast<void*>(fresh + size_)) value_type(std::forward<A>(args)...);
    } catch (...) {
      std::allocator<value_type>().deallocate(fresh, grown);
      throw;
    }
    MoveInto(fresh, grown);
    ++size_;
    return *at;
  }
  // The entries moved to a heap block of n entries.
  void Move(size_t n) { MoveInto(std::allocator<value_type>().allocate(n), n); }
  void MoveInto(value_type* fresh, size_t n) {
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<value_type>().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = n;
  }
  // Destroys the entries and gives back the heap block; the map is left with
  // no storage but its own slot.
  void FreeAll() {
    std::destroy(begin(), end());
    if (OnHeap()) std::allocator<value_type>().deallocate(data_, capacity_);
    data_ = Inline();
    size_ = 0;
    capacity_ = 1;
  }
  // Takes other's entries (its heap block, or its inline entry moved); other is left empty. This map is empty.
  void Take(OrderedMap& other) {
    if (other.OnHeap()) {
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = other.Inline();
      other.size_ = 0;
      other.capacity_ = 1;
    } else if (other.size_ == 1) {
      ::new (static_cast<void*>(Inline())) value_type(std::move(*other.Inline()));
      size_ = 1;
      other.pop_back();
    }
  }

  value_type* data_;
  size_t size_ = 0;
  size_t capacity_ = 1;
  // The first entry's room, used until a second entry comes.
  union Slot {
    Slot() {}
    ~Slot() {}
    value_type entry;
  } first_;
};

}  // namespace kestrova::records
