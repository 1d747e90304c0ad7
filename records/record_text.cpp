/*
 * Copies and releases a text's bytes according to holder_: heap bytes are duplicated, arena bytes
 * shared through counted holds.
 */
#include "records/record_text.h"

#include <cstring>

#include "records/record_arena.h"

namespace kestrova::records {

void RecordText::Own(std::string_view text) {
  if (text.empty()) {
    view_ = std::string_view("");  // not null, and nothing to own
    holder_ = kNone;
    return;
  }
  char* bytes = new char[text.size()];
  std::memcpy(bytes, text.data(), text.size());
  view_ = std::string_view(bytes, text.size());
  holder_ = kOwned;
}

void RecordText::CopyFrom(const RecordText& other) {
  if (other.holder_ == kOwned) {
    Own(other.view_);
    return;
  }
  view_ = other.view_;
  holder_ = other.holder_;
  // Even a borrowed source gives a copy that holds, since the copy may outlive the record.
  if (holder_ != kNone) TakeHold();
}

void RecordText::TakeHold() {
  // The flag sits in the pointer's low bits, so it must go before the cast.
  holder_ &= ~kBorrowed;
  reinterpret_cast<RecordArena*>(holder_)->AddHold();
}

// Callers rule out kNone first: it would reach Free() through a null arena.
void RecordText::Release() {
  if (holder_ == kOwned) {
    delete[] view_.data();
  } else if (!(holder_ & kBorrowed)) {
    reinterpret_cast<RecordArena*>(holder_)->Free();
  }
}

}  // namespace kestrova::records
