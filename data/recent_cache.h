#pragma once
// RecentCache<T>: a small most-recently-used list of values by text key, used
// to keep parsed documents that are likely to be shown again soon.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::data {

template <typename T>
class RecentCache {
 public:
  // capacity below 1: no limit.
  explicit RecentCache(int capacity) : capacity_(capacity) {}

  // The value under the key (moved to the front), or T's empty value.
  T Get(const std::optional<std::string>& key) {
    if (!key) return T{};
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == *key) {
        if (i != 0) {
          auto entry = std::move(entries_[i]);
          entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
          entries_.insert(entries_.begin(), std::move(entry));
        }
        return entries_.front().second;
      }
    }
    return T{};
  }

  // Stores the value at the front; the least recently used fall off the end.
  void Add(const std::optional<std::string>& key, T value) {
    if (!key) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == *key) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    entries_.insert(entries_.begin(), {*key, std::move(value)});
    if (capacity_ >= 1 && entries_.size() > static_cast<size_t>(capacity_)) entries_.erase(entries_.begin() + capacity_, entries_.end());
  }

  void Clear() { entries_.clear(); }

  int capacity() const { return capacity_; }
  const std::vector<std::pair<std::string, T>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, T>> entries_;
  int capacity_;
};

}  // namespace kestrova::data
