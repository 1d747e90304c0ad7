#pragma once
// UiEvent<Args...>: a widget event with two kinds of listeners.
//
// Layout-bound listeners come from the layout file or the bootstrap, as the
// widget was designed; run-time listeners are added by code. RemoveAllListeners
// (also named RemoveRuntimeListeners) drops only the run-time ones, so a screen
// that rebinds its handlers never loses what the layout wired. Invoke calls the
// layout-bound listeners first, then the run-time ones, each in adding order;
// listeners added or removed during Invoke take effect on the next Invoke.
// A copy (a widget copied from a template) carries only the layout-bound
// listeners: run-time ones belong to the code that added them.

#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  UiEvent(const UiEvent& other) : layout_(other.layout_), nextId_(other.nextId_) {}
  UiEvent& operator=(const UiEvent& other) {
    layout_ = other.layout_;
    runtime_.clear();
    nextId_ = other.nextId_;
    return *this;
  }

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) { return Add(runtime_, std::move(listener)); }
  int AddLayoutListener(Listener listener) { return Add(layout_, std::move(listener)); }
  void RemoveListener(int id) {
    Remove(runtime_, id);
    Remove(layout_, id);
  }
  void RemoveAllListeners() { runtime_.clear(); }
  void RemoveRuntimeListeners() { runtime_.clear(); }

  int runtimeListenerCount() const { return static_cast<int>(runtime_.size()); }
  int layoutListenerCount() const { return static_cast<int>(layout_.size()); }

  void Invoke(Args... args) const {
    // Copies, so a listener may change the lists.
    const auto layout = layout_;
    const auto runtime = runtime_;
    for (const auto& e : layout) e.second(args...);
    for (const auto& e : runtime) e.second(args...);
  }

 private:
  using Entries = std::vector<std::pair<int, Listener>>;
  int Add(Entries& list, Listener listener) {
    if (!listener) return 0;
    list.emplace_back(nextId_, std::move(listener));
    return nextId_++;
  }
  static void Remove(Entries& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->first == id) {
        list.erase(it);
        return;
      }
    }
  }
  Entries layout_;
  Entries runtime_;
  int nextId_ = 1;
};

}  // namespace platform
