#pragma once
// Ref<T>: a weak handle to a scene object or component that tells when the
// target has been destroyed (alive() turns false at the end of the frame in
// which Destroy() was called), so callers never touch freed memory.
//
//   Object      base of everything a Ref can point to (holds the life token)
//   Ref<T>      weak handle: alive(), get(), ->, comparison

#include <cassert>
#include <memory>
#include <type_traits>

namespace platform {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  // A copy is a new object with its own life.
  Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->lifeToken() : nullptr) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  bool alive() const { return life_ && life_->alive; }
  explicit operator bool() const { return alive(); }
  T* get() const { return alive() ? ptr_ : nullptr; }
  T* operator->() const {
    assert(alive() && "Ref used after its target was destroyed");
    return ptr_;
  }
  T& operator*() const { return *operator->(); }
  void reset() { *this = Ref(); }

  // Identity of the target, also after it died (a dead Ref still equals a
  // Ref made from the same target, never one made from a newer object).
  template <typename U>
  bool operator==(const Ref<U>& other) const { return life_ == other.life_; }
  bool operator==(const T* other) const { return get() == other; }  // a dead Ref equals nullptr

 private:
  template <typename U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace platform
