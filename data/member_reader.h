#pragma once
// MemberReader: the part of the binary serializer's reader that reads a
// record's members, and ReadMembersOf<T>, those reads compiled for record T.
//
// A chapter is thousands of small records of a few types. Read through the
// type's description, every member costs a walk step, a type switch and
// calls; compiled for T, numbers and texts stored in T's own member order are
// a tag check and a copy each. Anything else (another tag, short data, a
// container, a nested record) goes back to the reader's general path for
// that one member, so results and errors are the same either way.
// RecordRegistry::Add<T>() keeps ReadMembersOf<T> for the reader.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/command.h"
#include "records/record_arena.h"
#include "records/record_text.h"
#include "records/record_type.h"

namespace kestrova::data {

class MemberReader {
 public:
  enum class Got { Set, Null, Mismatch };

  bool failed() const { return failed_; }

  // The buffer (of `size` bytes) the payload being read lies in, when it is
  // the read's own: texts then refer into it instead of copying their bytes,
  // and the arena keeps it with the records (the read's limit on what it
  // makes leaves room for the payload besides).
  void OfferPayload(std::unique_ptr<std::byte[]> buffer, size_t size) {
    payloadBuffer_ = std::move(buffer);
    payloadBufferSize_ = size;
  }
  // The offered buffer back, when no text took it; else null.
  std::unique_ptr<std::byte[]> UnusedPayload() { return std::move(payloadBuffer_); }
  size_t PayloadBufferSize() const { return payloadBufferSize_; }

  // Stored member `position` of the record being read into `obj`, read the
  // general way. `read` is what the reader passed to the compiled reads.
  virtual Got ReadMemberAt(const void* read, size_t position, void* obj) = 0;

  // Number members: false when the data does not hold the plain case (the
  // general read then says what it holds).
  [[gnu::always_inline]] bool QuickFloat(float& slot) {
    if (end_ - p_ < 5) return false;
    if (*p_ == kFloatTag) {
      float bits;  // through a local: g++ misreads a copy straight into a member as an overflow
      std::memcpy(&bits, p_ + 1, 4);
      slot = bits;
    } else if (*p_ == kIntTag) {
      slot = static_cast<float>(LoadI32(p_ + 1));
    } else {
      return false;
    }
    p_ += 5;
    return true;
  }
  template <typename I>
  [[gnu::always_inline]] bool QuickInt(I& slot) {
    if (end_ - p_ < 5 || *p_ != kIntTag) return false;
    const int32_t v = LoadI32(p_ + 1);
    if constexpr (std::is_same_v<I, bool>) {
      slot = v > 0;
    } else {
      slot = static_cast<I>(v);
    }
    p_ += 5;
    return true;
  }
  // A plain, pooled or null text into a RecordText member of a record made in
  // the read's arena (the text borrows its bytes). True when read, which
  // includes a read that failed on the memory limit.
  [[gnu::always_inline]] bool QuickRecordText(records::RecordText& slot) { return QuickText(slot, true); }

  // A dictionary of at most kQuickEntries plain or pooled texts, no key
  // twice, into a map of std::string; false (nothing read) for anything else.
  // True when read, which includes a read that failed on the memory limit.
  template <typename Map>
  bool QuickTextMap(Map& map) {
    if (depth_ + 1 >= kMaxDepth || end_ - p_ < 5 || *p_ != kDictionaryTag) return false;
    const int32_t n = LoadI32(p_ + 1);
    if (n < 0 || n > kQuickEntries) return false;
    TextToken tokens[2 * kQuickEntries];
    const uint8_t* q = p_ + 5;
    for (int32_t i = 0; i < 2 * n; ++i) {
      if (!PeekText(q, tokens[i])) return false;
    }
    for (int32_t i = 1; i < n; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        if (tokens[2 * i].text() == tokens[2 * j].text()) return false;
      }
    }
    p_ += 5;
    if (n > 0 && !Spend(static_cast<uint64_t>(n) * (kEntryNodeBytes + 2 * kTextSlotBytes))) return true;
    map.clear();
    map.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      const TextToken& key = tokens[2 * i];
      const TextToken& value = tokens[2 * i + 1];
      // Spent in the order the general read spends; a failure leaves the entry out.
      const uint64_t keyCost = TextBytes(key.size), valueCost = TextBytes(value.size);
      if ((keyCost && !Spend(keyCost)) || (valueCost && !Spend(valueCost))) return true;
      map.append_unchecked(std::piecewise_construct, std::forward_as_tuple(key.data, key.size),
                           std::forward_as_tuple(value.data, value.size));
      p_ = value.next;
    }
    return true;
  }

 protected:
  MemberReader(const uint8_t* p, const uint8_t* end, uint64_t limit) : p_(p), end_(end), limit_(limit) {}
  ~MemberReader() = default;
  MemberReader(const MemberReader&) = delete;
  MemberReader& operator=(const MemberReader&) = delete;

  static constexpr uint8_t kIntTag = 248, kFloatTag = 249, kStringTag = 250, kPooledTag = 251,
                           kDictionaryTag = 253, kNullTag = 255;
  // What the estimate counts for a text slot of a container, and for a dictionary's node.
  static constexpr uint64_t kTextSlotBytes = 40, kEntryNodeBytes = 48;
  static constexpr int32_t kQuickEntries = 4;

 public:
  static constexpr int kMaxDepth = 200;  // BinarySerializer::kMaxDepth

 protected:

  static int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }

  // A format error: ends the read.
  void Fail(std::string message) {
    if (failed_) return;
    failed_ = true;
    failure_ = std::move(message);
    p_ = end_;
  }

  // What the values read so far take in memory, estimated as they are made:
  // a payload whose values would take more than the limit is refused before
  // it is built.
  bool Spend(uint64_t bytes) {
    spent_ += bytes;
    if (spent_ <= limit_ && !failed_) [[likely]] return true;
    return Overspent();
  }
  // Fails the read on the limit (unless it failed already); false.
  virtual bool Overspent() = 0;
  template <records::HasMemberTable T>
  friend std::shared_ptr<void> MakeAndReadOf(MemberReader& r, const void* read, bool deferIds, uint64_t cost);
  // Short texts cost nothing beyond their slot.
  static uint64_t TextBytes(size_t n) { return n > 15 ? n + 1 : 0; }

  // A length prefix at `q` that fits before the end, or false (the general
  // read then reports what is wrong with it).
  [[gnu::always_inline]] bool PeekLength(const uint8_t*& q, uint32_t& length) const {
    if (q != end_ && *q < 0x80) [[likely]] {
      length = *q++;
      return length <= static_cast<size_t>(end_ - q);
    }
    length = 0;
    for (int i = 0; i < 5; ++i) {
      if (q == end_) return false;
      uint8_t b = *q++;
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        return (i < 4 || !(b & 0xF8)) && length <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) &&
               length <= static_cast<size_t>(end_ - q);
      }
    }
    return false;
  }
  size_t PoolIndexWidth() const { return pool_.size() < 256 ? 1 : pool_.size() < 65536 ? 2 : 4; }

  // A plain or pooled text seen ahead of reading it.
  struct TextToken {
    const char* data;
    size_t size;
    const uint8_t* next;  // the byte after it
    std::string_view text() const { return std::string_view(data, size); }
  };
  // The plain or pooled text at `q` (moved past it), or false for anything else.
  bool PeekText(const uint8_t*& q, TextToken& token) const {
    if (q == end_) return false;
    if (*q == kStringTag) {
      ++q;
      uint32_t length;
      if (!PeekLength(q, length)) return false;
      token.data = reinterpret_cast<const char*>(q);
      token.size = length;
      q += length;
    } else if (*q == kPooledTag) {
      const size_t width = PoolIndexWidth();
      if (static_cast<size_t>(end_ - q) <= width) return false;
      uint32_t index = width == 1   ? q[1]
                       : width == 2 ? static_cast<uint32_t>(q[1] | (q[2] << 8))
                                    : static_cast<uint32_t>(LoadI32(q + 1));
      if (index >= pool_.size()) return false;
      token.data = pool_[index].data();
      token.size = pool_[index].size();
      q += 1 + width;
    } else {
      return false;
    }
    token.next = q;
    return true;
  }

  // A plain, pooled or null text into a RecordText slot; false (nothing read)
  // for anything else. borrow: the slot is a direct member of a record made
  // in the arena.
  [[gnu::always_inline]] bool QuickText(records::RecordText& slot, bool borrow) {
    if (p_ == end_) return false;
    const uint8_t tag = *p_;
    if (tag == kStringTag) {
      const uint8_t* q = p_ + 1;
      uint32_t length;
      if (!PeekLength(q, length)) return false;
      // A short text costs nothing to spend (and an unfailed read is within its limit).
      if (const uint64_t cost = TextBytes(length); cost && !Spend(cost)) return true;
      StorePayloadText(&slot, reinterpret_cast<const char*>(q), static_cast<size_t>(length), borrow);
      p_ = q + length;
      return true;
    }
    if (tag == kPooledTag) {
      const size_t width = PoolIndexWidth();
      if (Remaining() <= width) return false;
      uint32_t index = width == 1   ? p_[1]
                       : width == 2 ? static_cast<uint32_t>(p_[1] | (p_[2] << 8))
                                    : static_cast<uint32_t>(LoadI32(p_ + 1));
      if (index >= pool_.size()) return false;
      if (const uint64_t cost = TextBytes(pool_[index].size()); cost && !Spend(cost)) return true;
      StorePooled(&slot, index, borrow);
      p_ += 1 + width;
      return true;
    }
    if (tag == kNullTag) {
      ++p_;
      slot.reset();
      return true;
    }
    return false;
  }

  // The read's arena, opened by the first record or text that needs it.
  [[gnu::always_inline]] records::RecordArena* Arena() {
    if (!arena_) [[unlikely]] OpenArena();
    return arena_.get();
  }
  [[gnu::noinline]] void OpenArena() { arena_.reset(records::RecordArena::Open()); }
  // A RecordText slot set to a copy of the bytes in the read's arena. A
  // direct member of a record made in the arena borrows them (the record
  // holds the arena); any other slot takes a hold of its own.
  [[gnu::always_inline]] void StoreText(void* slot, const char* bytes, size_t n, bool borrow = false) {
    auto& text = *static_cast<records::RecordText*>(slot);
    if (n == 0) {
      text = records::RecordText::Static("");
      return;
    }
    records::RecordArena* arena = Arena();
    SetArenaText(text, arena, std::string_view(arena->CopyBytes(bytes, n), n), borrow);
  }
  // The same for bytes of the payload: with the payload offered, every such
  // text refers into it (the arena keeps it from the first), not a copy.
  [[gnu::always_inline]] void StorePayloadText(void* slot, const char* bytes, size_t n, bool borrow) {
    auto& text = *static_cast<records::RecordText*>(slot);
    if (n == 0) {
      text = records::RecordText::Static("");
      return;
    }
    records::RecordArena* arena = Arena();
    if (!payloadInArena_) [[unlikely]] bytes = KeepPayloadText(arena, bytes, n);
    SetArenaText(text, arena, std::string_view(bytes, n), borrow);
  }
  // Where the first payload text goes: the payload into the arena, or a copy of the bytes.
  [[gnu::noinline]] const char* KeepPayloadText(records::RecordArena* arena, const char* bytes, size_t n) {
    if (!payloadBuffer_) return arena->CopyBytes(bytes, n);
    arena->Keep(std::move(payloadBuffer_), payloadBufferSize_);
    payloadInArena_ = true;
    return bytes;
  }
  // The same for a pooled text: its bytes go to the arena once, for every slot that names it.
  [[gnu::always_inline]] void StorePooled(void* slot, uint32_t index, bool borrow) {
    const std::string& pooled = pool_[index];
    auto& text = *static_cast<records::RecordText*>(slot);
    if (pooled.empty()) {
      text = records::RecordText::Static("");
      return;
    }
    if (pooledInArena_.empty()) pooledInArena_.resize(pool_.size());
    records::RecordArena* arena = Arena();
    const char*& at = pooledInArena_[index];
    if (!at) at = arena->CopyBytes(pooled.data(), pooled.size());
    SetArenaText(text, arena, std::string_view(at, pooled.size()), borrow);
  }
  [[gnu::always_inline]] static void SetArenaText(records::RecordText& text, records::RecordArena* arena, std::string_view bytes,
                           bool borrow) {
    if (borrow) {
      text.SetBorrowed(arena, bytes);
    } else {
      arena->Hold();
      text.SetHeld(arena, bytes);
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  // The buffer holding the payload, while offered and not yet in the arena.
  std::unique_ptr<std::byte[]> payloadBuffer_;
  size_t payloadBufferSize_ = 0;
  bool payloadInArena_ = false;
  bool failed_ = false;
  std::string failure_;
  uint64_t limit_;
  uint64_t spent_ = 0;
  std::vector<std::string> pool_;
  // Where each pooled text's bytes are in the arena, once a RecordText has named it.
  std::vector<const char*> pooledInArena_;
  struct ReleaseArena {
    void operator()(records::RecordArena* a) const { a->Release(); }
  };
  std::unique_ptr<records::RecordArena, ReleaseArena> arena_;
  int depth_ = 0;  // values being read, one inside another
};

// Reads the members of a T made in the read's arena (obj: the T itself),
// stored in T's member order, with room for one more level of values. The
// caller has checked the stored names are T's, in that order.
template <records::HasMemberTable T>
void ReadMembersOf(MemberReader& r, const void* read, void* obj);

using CompiledMemberReads = void (*)(MemberReader& r, const void* read, void* obj);

// A T made in the read's arena (with the ids its constructor makes deferred,
// when deferIds), `cost` spent on it, then read as ReadMembersOf<T> reads it:
// one call for each record of a list after the first. Null when the read fails.
template <records::HasMemberTable T>
std::shared_ptr<void> MakeAndReadOf(MemberReader& r, const void* read, bool deferIds, uint64_t cost);

using CompiledRecordReads = std::shared_ptr<void> (*)(MemberReader& r, const void* read, bool deferIds,
                                                      uint64_t cost);

namespace member_reads {

template <typename M>
[[gnu::always_inline]] inline bool Quick(MemberReader& r, M& slot) {
  if constexpr (std::is_same_v<M, float>) {
    return r.QuickFloat(slot);
  } else if constexpr (std::is_same_v<M, int32_t> || std::is_same_v<M, bool> || std::is_same_v<M, int8_t> ||
                       std::is_same_v<M, uint8_t> || std::is_same_v<M, int16_t> || std::is_same_v<M, uint16_t> ||
                       std::is_same_v<M, char16_t> || std::is_enum_v<M>) {
    return r.QuickInt(slot);
  } else if constexpr (std::is_same_v<M, records::RecordText>) {
    return r.QuickRecordText(slot);
  } else if constexpr (std::is_same_v<M, records::OrderedMap<std::string, std::string>>) {
    return r.QuickTextMap(slot);
  } else {
    (void)r;
    (void)slot;
    return false;
  }
}

template <typename T> inline constexpr auto kMembers = records::MembersOf<T>();
template <typename T> inline constexpr auto kOrder = records::StoredOrderOf<T>();

// The member at stored position J; false when the read has failed (nothing more is read).
template <typename T, size_t J>
[[gnu::always_inline]] inline bool ReadOne(MemberReader& r, const void* read, T* obj) {
  constexpr auto entry = std::get<kOrder<T>[J]>(kMembers<T>);
  using M = typename decltype(entry)::Type;
  // Numbers read quickly cannot fail; texts and maps spend, which can.
  constexpr bool spends = !(std::is_arithmetic_v<M> || std::is_enum_v<M>);
  if (Quick(r, obj->*entry.pointer)) return !spends || !r.failed();
  r.ReadMemberAt(read, J, obj);
  return !r.failed();
}

template <typename T, size_t... J>
[[gnu::always_inline]] inline void ReadEach(MemberReader& r, const void* read, T* t, std::index_sequence<J...>) {
  // Unused for a record with no members.
  (void)r;
  (void)read;
  (void)t;
  (void)(ReadOne<T, J>(r, read, t) && ...);
}

}  // namespace member_reads

template <records::HasMemberTable T>
void ReadMembersOf(MemberReader& r, const void* read, void* obj) {
  member_reads::ReadEach(r, read, static_cast<T*>(obj), std::make_index_sequence<member_reads::kOrder<T>.size()>{});
}

template <records::HasMemberTable T>
std::shared_ptr<void> MakeAndReadOf(MemberReader& r, const void* read, bool deferIds, uint64_t cost) {
  records::RecordArena* arena = r.Arena();
  // One object returned on every path: made in the caller's slot, not moved there.
  std::shared_ptr<void> object;
  auto make = [&] { object = std::allocate_shared<T>(records::ArenaAllocator<T>(arena)); };
  if (deferIds) {
    player::Command::DeferIds defer;
    make();
  } else {
    make();
  }
  T* t = static_cast<T*>(object.get());
  if (r.Spend(cost)) {
    member_reads::ReadEach(r, read, t, std::make_index_sequence<member_reads::kOrder<T>.size()>{});
  } else {
    object.reset();
  }
  return object;
}

// T's member names in stored order, to check the compiled order against the
// record's description.
template <records::HasMemberTable T>
std::vector<std::string_view> StoredNamesOf() {
  return []<size_t... J>(std::index_sequence<J...>) {
    return std::vector<std::string_view>{std::get<member_reads::kOrder<T>[J]>(member_reads::kMembers<T>).name...};
  }(std::make_index_sequence<member_reads::kOrder<T>.size()>{});
}

}  // namespace kestrova::data
