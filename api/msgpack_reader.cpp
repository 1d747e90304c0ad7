/*
 * Decodes MessagePack values from a byte range, one call per value. A read method checks that no
 * error is set, looks at the lead byte, makes sure the payload is there, and only then moves pos_,
 * so a type mismatch leaves the cursor on the offending value. The first error sticks: later calls
 * return false at once, and a caller may check ok() after a run of reads. Container headers give
 * just a count; the caller reads the elements, or Skip walks over them.
 */
#include "api/msgpack_reader.h"

#include <fmt/format.h>

namespace kestrova::api {

// Covers all 256 byte values; c7 to c9 and d4 to d8 fall through to "extension". The words serve
// both as error text and as the strings Renderer in msgpack_json.cpp compares with, so rewording
// one breaks a branch there.
std::string_view MsgPackKindName(uint8_t b) {
  if (b <= 0x7f || (b >= 0xcc && b <= 0xd3) || b >= 0xe0) return "integer";
  if ((b & 0xf0) == 0x80 || b == 0xde || b == 0xdf) return "map";
  if ((b & 0xf0) == 0x90 || b == 0xdc || b == 0xdd) return "array";
  if ((b & 0xe0) == 0xa0 || (b >= 0xd9 && b <= 0xdb)) return "string";
  switch (b) {
    case 0xc0: return "nil";
    case 0xc2:
    case 0xc3: return "bool";
    case 0xc4:
    case 0xc5:
    case 0xc6: return "binary";
    case 0xca:
    case 0xcb: return "float";
    case 0xc1: return "reserved byte";
    default: return "extension";
  }
}

bool MsgPackReader::Fail(std::string_view message) {
  // Keeps the first message, since later failures are mostly its consequences. Returning false in
  // every case lets callers write return Fail(...).
  if (error_.empty()) error_ = fmt::format("MessagePack: {} at offset {}", message, position());
  return false;
}

bool MsgPackReader::FailType(std::string_view expected) {
  if (!ok()) return false;
  // Needed before the dereference below: at the end of the input there is no byte to name.
  if (pos_ >= end_) return Fail("truncated body");
  return Fail(fmt::format("expected {}, found {}", expected, MsgPackKindName(*pos_)));
}

bool MsgPackReader::ReadInt64(int64_t& out) {
  if (!ok() || !Need(1)) return false;
  const uint8_t b = *pos_;
  if (b <= 0x7f) {
    out = b;
    ++pos_;
    return true;
  }
  if (b >= 0xe0) {
    // The cast restores the sign of the one-byte negatives: ff is -1 and e0 is -32.
    out = static_cast<int8_t>(b);
    ++pos_;
    return true;
  }
  int bytes;
  bool isSigned;
  switch (b) {
    case 0xcc: bytes = 1; isSigned = false; break;
    case 0xcd: bytes = 2; isSigned = false; break;
    case 0xce: bytes = 4; isSigned = false; break;
    case 0xcf: bytes = 8; isSigned = false; break;
    case 0xd0: bytes = 1; isSigned = true; break;
    case 0xd1: bytes = 2; isSigned = true; break;
    case 0xd2: bytes = 4; isSigned = true; break;
    case 0xd3: bytes = 8; isSigned = true; break;
    default: return FailType("integer");
  }
  if (!Need(1 + static_cast<size_t>(bytes))) return false;
  const uint64_t raw = BigEndian(pos_ + 1, bytes);
  if (isSigned) {
    // Extends the sign by pushing the value to the top of 64 bits and shifting it back. For d1 ff
    // fe the shift is 48 and 0xfffe becomes -2.
    const int shift = 64 - 8 * bytes;
    out = static_cast<int64_t>(raw << shift) >> shift;
  } else {
    if (raw > static_cast<uint64_t>(INT64_MAX)) return Fail("integer out of range");
    out = static_cast<int64_t>(raw);
  }
  pos_ += 1 + bytes;
  return true;
}

bool MsgPackReader::ReadInt32(int32_t& out) {
  if (!ok() || !Need(1)) return false;
  const uint8_t b = *pos_;
  if (b <= 0x7f) {
    out = b;
    ++pos_;
    return true;
  }
  if (b >= 0xe0) {
    out = static_cast<int8_t>(b);
    ++pos_;
    return true;
  }
  // Refused by encoding, not by value: even a 5 stored in eight bytes fails here, while ReadInt64
  // takes it.
  if (b == 0xcf || b == 0xd3) return Fail("64-bit integer where a 32-bit int is expected");
  if (b < 0xcc || b > 0xd2) return FailType("int");
  const uint8_t* start = pos_;
  int64_t wide = 0;
  if (!ReadInt64(wide)) return false;
  if (wide > INT32_MAX || wide < INT32_MIN) {
    // ReadInt64 has already moved past the value. For ce ff ff ff ff, 4294967295 is out of range
    // and the reported offset is that of the ce byte.
    pos_ = start;  // point the message at the value
    return Fail("integer beyond the 32-bit int range");
  }
  out = static_cast<int32_t>(wide);
  return true;
}

bool MsgPackReader::ReadBool(bool& out) {
  if (!ok() || !Need(1)) return false;
  if (*pos_ == 0xc2 || *pos_ == 0xc3) {
    out = *pos_ == 0xc3;
    ++pos_;
    return true;
  }
  return FailType("bool");
}

bool MsgPackReader::ReadDouble(double& out) {
  if (!ok() || !Need(1)) return false;
  if (*pos_ == 0xcb) {
    if (!Need(9)) return false;
    const uint64_t bits = BigEndian(pos_ + 1, 8);
    std::memcpy(&out, &bits, 8);
    pos_ += 9;
    return true;
  }
  if (*pos_ == 0xca) {
    float f;
    if (!ReadFloat(f)) return false;
    out = f;
    return true;
  }
  int64_t i;
  // Integers are accepted as floating point, so 05 reads as 5.0; beyond 2^53 the result may be
  // rounded. If ReadInt64 fails, FailType below sees the error already set and keeps its message.
  if (MsgPackKindName(*pos_) == "integer" && ReadInt64(i)) {
    out = static_cast<double>(i);
    return true;
  }
  return FailType("float");
}

bool MsgPackReader::ReadFloat(float& out) {
  if (!ok() || !Need(1)) return false;
  if (*pos_ == 0xca) {
    if (!Need(5)) return false;
    const uint32_t bits = static_cast<uint32_t>(BigEndian(pos_ + 1, 4));
    std::memcpy(&out, &bits, 4);
    pos_ += 5;
    return true;
  }
  // ReadDouble and this method call each other, but each handles its own tag directly, so the
  // calls cannot loop.
  double d;
  if (!ReadDouble(d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool MsgPackReader::ReadString(std::string_view& out) {
  if (!ok() || !Need(1)) return false;
  const uint8_t b = *pos_;
  uint64_t length;
  int header;
  if ((b & 0xe0) == 0xa0) {
    length = b & 0x1f;
    header = 1;
  } else if (b >= 0xd9 && b <= 0xdb) {
    const int bytes = b == 0xd9 ? 1 : b == 0xda ? 2 : 4;
    if (!Need(1 + static_cast<size_t>(bytes))) return false;
    length = BigEndian(pos_ + 1, bytes);
    header = 1 + bytes;
  } else {
    return FailType("string");
  }
  // Need has shown that the header fits, so the subtraction cannot wrap. Comparing in 64 bits
  // keeps a length near 2^32 from overflowing.
  if (static_cast<uint64_t>(end_ - pos_) - header < length) return Fail("truncated body");
  // The view points into the input, so that buffer must outlive it. The bytes are not checked as
  // UTF-8.
  out = std::string_view(reinterpret_cast<const char*>(pos_ + header), length);
  pos_ += header + length;
  return true;
}

bool MsgPackReader::ContainerHeader(uint8_t fixBase, uint8_t tag16, uint8_t tag32, uint32_t perElement,
                                    std::string_view what, uint32_t& count) {
  if (!ok() || !Need(1)) return false;
  const uint8_t b = *pos_;
  size_t header;
  if ((b & 0xf0) == fixBase) {
    count = b & 0x0f;
    header = 1;
  } else if (b == tag16 || b == tag32) {
    const int bytes = b == tag16 ? 2 : 4;
    if (!Need(1 + static_cast<size_t>(bytes))) return false;
    count = static_cast<uint32_t>(BigEndian(pos_ + 1, bytes));
    header = 1 + bytes;
  } else {
    return FailType(what);
  }
  // An array element takes at least 1 byte and a map pair at least 2, so a count that cannot fit
  // is refused before the caller loops over it. A header 82 with 3 bytes behind it needs 4 and
  // fails.
  if ((static_cast<uint64_t>(end_ - pos_) - header) < static_cast<uint64_t>(count) * perElement) {
    return Fail(fmt::format("{} of {} elements longer than the body", what, count));
  }
  pos_ += header;
  return true;
}

bool MsgPackReader::ReadArrayHeader(uint32_t& count) { return ContainerHeader(0x90, 0xdc, 0xdd, 1, "array", count); }

bool MsgPackReader::ReadMapHeader(uint32_t& count) { return ContainerHeader(0x80, 0xde, 0xdf, 2, "map", count); }

bool MsgPackReader::Skip() {
  if (!ok() || !Need(1)) return false;
  const uint8_t b = *pos_;
  if (b <= 0x7f || b >= 0xe0 || b == 0xc0 || b == 0xc2 || b == 0xc3) {
    ++pos_;
    return true;
  }
  if ((b & 0xe0) == 0xa0 || (b >= 0xd9 && b <= 0xdb)) {
    std::string_view ignored;
    return ReadString(ignored);
  }
  const bool isMap = (b & 0xf0) == 0x80 || b == 0xde || b == 0xdf;
  const bool isArray = (b & 0xf0) == 0x90 || b == 0xdc || b == 0xdd;
  if (isMap || isArray) {
    uint32_t count = 0;
    if (!(isMap ? ReadMapHeader(count) : ReadArrayHeader(count))) return false;
    if (!Enter()) return false;
    // A map of n pairs holds 2n values; the 64-bit product keeps a count above 2^31 from wrapping.
    const uint64_t values = isMap ? 2ull * count : count;
    for (uint64_t i = 0; i < values; ++i) {
      if (!Skip()) return false;
    }
    Leave();
    return true;
  }
  switch (b) {
    // The sizes include the lead byte. Nothing is decoded, so a cf value above INT64_MAX passes
    // here although ReadInt64 rejects it.
    case 0xcc: case 0xd0: return SkipBytes(2);
    case 0xcd: case 0xd1: return SkipBytes(3);
    case 0xce: case 0xd2: case 0xca: return SkipBytes(5);
    case 0xcf: case 0xd3: case 0xcb: return SkipBytes(9);
    case 0xd4: return SkipBytes(3);   // fixext 1: type + 1
    case 0xd5: return SkipBytes(4);
    case 0xd6: return SkipBytes(6);
    case 0xd7: return SkipBytes(10);
    case 0xd8: return SkipBytes(18);
    case 0xc4: case 0xc5: case 0xc6: case 0xc7: case 0xc8: case 0xc9: {
      const bool ext = b >= 0xc7;
      const int bytes = (b == 0xc4 || b == 0xc7) ? 1 : (b == 0xc5 || b == 0xc8) ? 2 : 4;
      if (!Need(1 + static_cast<size_t>(bytes))) return false;
      // The length must be read before SkipBytes moves pos_. For c7 02 05 aa bb the first step
      // takes 2 bytes and the second 2 + 1, the extra one being the extension type.
      const uint64_t length = BigEndian(pos_ + 1, bytes);
      if (!SkipBytes(1 + static_cast<uint64_t>(bytes))) return false;
      return SkipBytes(length + (ext ? 1 : 0));
    }
    default: return Fail("reserved byte 0xc1");
  }
}

}  // namespace kestrova::api
