#pragma once
// MessagePack writer that always picks the smallest header form for integers,
// strings, arrays and maps, as the game server's record codecs require.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestrova::api {

class MsgPackWriter {
 public:
  // Writes at `position` inside `buffer`, growing it when needed.
  explicit MsgPackWriter(std::vector<uint8_t>& buffer, size_t position = 0)
      : buffer_(buffer), start_(position), pos_(position) {}

  size_t position() const { return pos_; }
  size_t written() const { return pos_ - start_; }

  void Nil() { Byte(0xc0); }
  void Bool(bool value) { Byte(value ? 0xc3 : 0xc2); }
  void Int(int64_t value);
  void UInt(uint64_t value);
  void Float(float value);
  void Double(double value);
  void String(std::string_view text);
  void Binary(const uint8_t* data, size_t size);
  void ArrayHeader(uint32_t count);
  void MapHeader(uint32_t count);
  // Bytes that already hold complete MessagePack (pre-encoded keys).
  void Raw(const uint8_t* data, size_t size) {
    uint8_t* out = Reserve(size);
    if (size != 0) std::memcpy(out, data, size);
  }
  void Raw(std::string_view bytes) { Raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

 private:
  uint8_t* Reserve(size_t n) {
    if (buffer_.size() < pos_ + n) buffer_.resize(pos_ + n);
    uint8_t* out = buffer_.data() + pos_;
    pos_ += n;
    return out;
  }
  void Byte(uint8_t b) { *Reserve(1) = b; }
  void Sized(uint8_t tag, uint64_t value, int bytes);
  void HeaderWithLength(uint32_t length, uint8_t fixBase, uint32_t fixLimit, uint8_t tag8, uint8_t tag16,
                        uint8_t tag32);

  std::vector<uint8_t>& buffer_;
  size_t start_;
  size_t pos_;
};

// The complete encoding of a text as a MessagePack string (header and bytes).
std::vector<uint8_t> EncodeMsgPackString(std::string_view text);

}  // namespace kestrova::api
