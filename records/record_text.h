#pragma once
// RecordText: a nullable text member of a record. A text made by hand owns
// a heap copy of its bytes; a text the reader makes refers into its read's
// RecordArena. Inside a record the reader made in that arena it only borrows
// the bytes (the record holds the arena); a copy or a move of it holds the
// arena itself (one count each), so a text copied or moved out of its chapter
// never outlives its bytes. Such a text keeps the whole arena alive while it
// lives: code that keeps a text long after its chapter should keep a std::string.
//
// Null is distinct from empty. The bytes are read through view() or *text
// (std::string_view); str() and value_or() make a std::string.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova::records {

class RecordArena;

class RecordText {
 public:
  RecordText() = default;
  RecordText(std::nullopt_t) {}
  RecordText(std::string_view text) { Own(text); }
  RecordText(const char* text) { Own(text); }
  RecordText(const std::string& text) { Own(text); }
  RecordText(const std::optional<std::string>& text) {
    if (text) Own(*text);
  }

  // Bytes that outlive every record (a literal): referred to, not copied.
  static RecordText Static(std::string_view text) {
    RecordText t;
    t.view_ = text.data() ? text : std::string_view("");
    return t;
  }

  // Bytes in `arena`: held (the caller has taken one hold on the arena for
  // this text, given back when it goes), or borrowed by a text that lives
  // in a record made in the arena.
  void SetHeld(RecordArena* arena, std::string_view bytes) {
    Set(bytes, reinterpret_cast<uintptr_t>(arena));
  }
  void SetBorrowed(RecordArena* arena, std::string_view bytes) {
    Set(bytes, reinterpret_cast<uintptr_t>(arena) | kBorrowed);
  }

  RecordText(const RecordText& other) { CopyFrom(other); }
  RecordText(RecordText&& other) noexcept : view_(other.view_), holder_(other.holder_) {
    if (holder_ & kBorrowed) TakeHold();
    other.view_ = std::string_view();
    other.holder_ = kNone;
  }
  RecordText& operator=(const RecordText& other) {
    if (this != &other) {
      Drop();
      CopyFrom(other);
    }
    return *this;
  }
  RecordText& operator=(RecordText&& other) noexcept {
    if (this != &other) {
      Drop();
      view_ = other.view_;
      holder_ = other.holder_;
      if (holder_ & kBorrowed) TakeHold();
      other.view_ = std::string_view();
      other.holder_ = kNone;
    }
    return *this;
  }
  ~RecordText() {
    // A borrowed text has nothing to give back.
    if (holder_ != kNone && !(holder_ & kBorrowed)) Release();
  }

  bool has_value() const { return view_.data() != nullptr; }
  explicit operator bool() const { return has_value(); }
  // The bytes; empty for a null text.
  std::string_view view() const { return view_; }
  std::string_view operator*() const { return view_; }
  const std::string_view* operator->() const { return &view_; }
  std::string str() const { return std::string(view_); }
  std::string value_or(std::string_view otherwise) const {
    return std::string(has_value() ? view_ : otherwise);
  }
  // An owned copy, for code that keeps ids and texts as std::optional<std::string>.
  operator std::optional<std::string>() const {
    return has_value() ? std::optional<std::string>(std::string(view_)) : std::nullopt;
  }

  void reset() { Drop(); }
  template <typename T>
  void emplace(T&& text) {
    *this = RecordText(std::string_view(std::forward<T>(text)));
  }

  // Whether the bytes are an arena's (for tests of the reader).
  bool InAnArena() const { return holder_ > kOwned; }
  // Whether it borrows its bytes from the record holding it (for tests of the reader).
  bool Borrowed() const { return (holder_ & kBorrowed) != 0; }

  friend bool operator==(const RecordText& a, const RecordText& b) {
    return a.has_value() == b.has_value() && a.view_ == b.view_;
  }
  friend bool operator==(const RecordText& a, std::string_view b) { return a.has_value() && a.view_ == b; }
  friend bool operator==(const RecordText& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const RecordText& a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(const RecordText& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const RecordText& a, const std::optional<std::string>& b) {
    return b ? a == std::string_view(*b) : !a.has_value();
  }

 private:
  // holder_: kNone (null or static bytes), kOwned (heap bytes), else the
  // arena, with kBorrowed set when the text takes no hold of its own.
  static constexpr uintptr_t kNone = 0;
  static constexpr uintptr_t kOwned = 1;
  static constexpr uintptr_t kBorrowed = 2;

  void Own(std::string_view text);
  void CopyFrom(const RecordText& other);
  // One more hold on the arena: the text now holds it (it may have borrowed it).
  void TakeHold();
  // Gives back what the text owns or holds; leaves the text as it was.
  void Release();
  void Drop() {
    if (holder_ != kNone) Release();
    view_ = std::string_view();
    holder_ = kNone;
  }
  void Set(std::string_view bytes, uintptr_t holder) {
    Drop();
    view_ = bytes.data() ? bytes : std::string_view("");
    holder_ = holder;
  }

  std::string_view view_;  // data() is null only for a null text
  uintptr_t holder_ = kNone;
};

}  // namespace kestrova::records

template <>
struct std::hash<kestrova::records::RecordText> {
  size_t operator()(const kestrova::records::RecordText& t) const { return std::hash<std::string_view>{}(*t); }
};
