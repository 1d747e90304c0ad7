#include "api/msgpack_writer.h"

namespace kestrova::api {

void MsgPackWriter::Sized(uint8_t tag, uint64_t value, int bytes) {
  uint8_t* out = Reserve(1 + static_cast<size_t>(bytes));
  out[0] = tag;
  for (int i = 0; i < bytes; ++i) out[1 + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

void MsgPackWriter::UInt(uint64_t value) {
  if (value <= 0x7f) {
    Byte(static_cast<uint8_t>(value));
  } else if (value <= 0xff) {
    Sized(0xcc, value, 1);
  } else if (value <= 0xffff) {
    Sized(0xcd, value, 2);
  } else if (value <= 0xffffffffu) {
    Sized(0xce, value, 4);
  } else {
    Sized(0xcf, value, 8);
  }
}

void MsgPackWriter::Int(int64_t value) {
  if (value >= 0) {
    UInt(static_cast<uint64_t>(value));
  } else if (value >= -32) {
    Byte(static_cast<uint8_t>(value));
  } else if (value >= -128) {
    Sized(0xd0, static_cast<uint64_t>(value), 1);
  } else if (value >= -32768) {
    Sized(0xd1, static_cast<uint64_t>(value), 2);
  } else if (value >= INT32_MIN) {
    Sized(0xd2, static_cast<uint64_t>(value), 4);
  } else {
    Sized(0xd3, static_cast<uint64_t>(value), 8);
  }
}

void MsgPackWriter::Float(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Sized(0xca, bits, 4);
}

void MsgPackWriter::Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Sized(0xcb, bits, 8);
}

void MsgPackWriter::HeaderWithLength(uint32_t length, uint8_t fixBase, uint32_t fixLimit, uint8_t tag8,
                                     uint8_t tag16, uint8_t tag32) {
  if (length <= fixLimit) {
    Byte(static_cast<uint8_t>(fixBase + length));
  } else if (tag8 != 0 && length <= 0xff) {
    Sized(tag8, length, 1);
  } else if (length <= 0xffff) {
    Sized(tag16, length, 2);
  } else {
    Sized(tag32, length, 4);
  }
}

void MsgPackWriter::String(std::string_view text) {
  HeaderWithLength(static_cast<uint32_t>(text.size()), 0xa0, 31, 0xd9, 0xda, 0xdb);
  Raw(text);
}

void MsgPackWriter::Binary(const uint8_t* data, size_t size) {
  if (size <= 0xff) {
    Sized(0xc4, size, 1);
  } else if (size <= 0xffff) {
    Sized(0xc5, size, 2);
  } else {
    Sized(0xc6, size, 4);
  }
  Raw(data, size);
}

void MsgPackWriter::ArrayHeader(uint32_t count) { HeaderWithLength(count, 0x90, 15, 0, 0xdc, 0xdd); }

void MsgPackWriter::MapHeader(uint32_t count) { HeaderWithLength(count, 0x80, 15, 0, 0xde, 0xdf); }

std::vector<uint8_t> EncodeMsgPackString(std::string_view text) {
  std::vector<uint8_t> bytes;
  MsgPackWriter writer(bytes);
  writer.String(text);
  return bytes;
}

}  // namespace kestrova::api
