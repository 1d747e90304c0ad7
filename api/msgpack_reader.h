#pragma once
// Bounds-checked MessagePack reader over a byte range. Every read checks the
// remaining bytes first; the first failure is kept as the error text and every
// later read fails too, so callers test once at the end of a record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::api {

class MsgPackReader {
 public:
  // Containers nested deeper than this are refused, in skipped values as well.
  static constexpr int kMaxDepth = 64;

  explicit MsgPackReader(std::span<const uint8_t> bytes, size_t position = 0)
      : begin_(bytes.data()), pos_(bytes.data() + (position <= bytes.size() ? position : bytes.size())),
        end_(bytes.data() + bytes.size()) {
    if (position > bytes.size()) Fail("read position beyond the end of the body");
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  size_t position() const { return static_cast<size_t>(pos_ - begin_); }
  size_t remaining() const { return static_cast<size_t>(end_ - pos_); }
  bool AtEnd() const { return pos_ == end_; }

  // True (and consumed) when the next value is nil.
  bool ReadNil() {
    if (ok() && pos_ < end_ && *pos_ == 0xc0) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool NextIsNil() const { return ok() && pos_ < end_ && *pos_ == 0xc0; }

  // A 32-bit signed value from any integer form that holds one; the 64-bit
  // forms, nil and values outside the int range are refused.
  bool ReadInt32(int32_t& out);
  // Any integer form that fits a signed 64-bit value.
  bool ReadInt64(int64_t& out);
  bool ReadBool(bool& out);
  bool ReadDouble(double& out);
  bool ReadFloat(float& out);
  // The raw bytes of a string of any header form; the view points into the body.
  bool ReadString(std::string_view& out);
  // Headers of any form. Counts are checked against the bytes left (one byte per
  // element at least, two per map entry) before the caller reserves anything.
  bool ReadArrayHeader(uint32_t& count);
  bool ReadMapHeader(uint32_t& count);
  // Skips one whole value, nested containers included.
  bool Skip();

  // Nesting bookkeeping for decoders of nested records.
  bool Enter() {
    if (++depth_ > kMaxDepth) return Fail("values nested too deeply");
    return true;
  }
  void Leave() { --depth_; }

  bool Fail(std::string_view message);
  bool FailType(std::string_view expected);

  // Memory the decoded values take, told by the decoders before they make
  // them: past 7 times the body plus 100 MB (with the body, 8 times) the read
  // fails, so a body of many tiny elements cannot ask for far more than itself.
  bool Spend(uint64_t bytes) {
    spent_ += bytes;
    const uint64_t limit = 7 * static_cast<uint64_t>(end_ - begin_) + (uint64_t{100} << 20);
    if (spent_ > limit) return Fail("the values would take more than " + std::to_string(limit >> 20) + " MB");
    return true;
  }

 private:
  bool Need(size_t n) {
    if (static_cast<size_t>(end_ - pos_) < n) return Fail("truncated body");
    return true;
  }
  static uint64_t BigEndian(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
  }
  bool ContainerHeader(uint8_t fixBase, uint8_t tag16, uint8_t tag32, uint32_t perElement,
                       std::string_view what, uint32_t& count);
  bool SkipBytes(uint64_t n) {
    if (static_cast<uint64_t>(end_ - pos_) < n) return Fail("truncated body");
    pos_ += n;
    return true;
  }

  const uint8_t* begin_;
  const uint8_t* pos_;
  const uint8_t* end_;
  int depth_ = 0;
  uint64_t spent_ = 0;
  std::string error_;
};

// Short name of the value kind a header byte starts ("string", "map", ...).
std::string_view MsgPackKindName(uint8_t header);

}  // namespace kestrova::api
