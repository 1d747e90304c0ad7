#pragma once
// Helpers shared by the api tests: hex text of byte strings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::api::test {

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Hex text to bytes; spaces are ignored.
inline std::vector<uint8_t> Bytes(std::string_view hex) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// MessagePack bytes of a text: fixstr header plus bytes, for short literals.
inline std::string StrHex(std::string_view text) {
  std::vector<uint8_t> b{static_cast<uint8_t>(0xa0 + text.size())};
  b.insert(b.end(), text.begin(), text.end());
  return Hex(b);
}

}  // namespace kestrova::api::test

// ---- expected bodies built with msgpack-cxx, the independent writer ----------

#include <msgpack.hpp>

namespace kestrova::api::test {

// A MessagePack value to build expected bytes from. Map entries alternate key, value.
struct V {
  enum Kind { kNil, kInt, kBool, kStr, kArr, kMap } kind = kNil;
  int64_t i = 0;
  bool b = false;
  std::string s;
  std::vector<V> items;
};

inline V Nil() { return V{}; }
inline V I(int64_t v) { V x; x.kind = V::kInt; x.i = v; return x; }
inline V B(bool v) { V x; x.kind = V::kBool; x.b = v; return x; }
inline V S(std::string v) { V x; x.kind = V::kStr; x.s = std::move(v); return x; }
inline V A(std::vector<V> items) { V x; x.kind = V::kArr; x.items = std::move(items); return x; }
// M({"key", value, "key2", value2}): keys are given as strings.
inline V M(std::vector<V> keysAndValues) { V x; x.kind = V::kMap; x.items = std::move(keysAndValues); return x; }

inline void PackInto(msgpack::packer<msgpack::sbuffer>& pk, const V& v) {
  switch (v.kind) {
    case V::kNil: pk.pack_nil(); break;
    case V::kInt: pk.pack(v.i); break;
    case V::kBool: pk.pack(v.b); break;
    case V::kStr:
      pk.pack_str(static_cast<uint32_t>(v.s.size()));
      pk.pack_str_body(v.s.data(), static_cast<uint32_t>(v.s.size()));
      break;
    case V::kArr:
      pk.pack_array(static_cast<uint32_t>(v.items.size()));
      for (const V& e : v.items) PackInto(pk, e);
      break;
    case V::kMap:
      pk.pack_map(static_cast<uint32_t>(v.items.size() / 2));
      for (const V& e : v.items) PackInto(pk, e);
      break;
  }
}

inline std::vector<uint8_t> Pack(const V& v) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(&buffer);
  PackInto(pk, v);
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()),
                              reinterpret_cast<const uint8_t*>(buffer.data()) + buffer.size());
}

// The user-status command as every carrier sends it.
inline V UserStatusCommand() { return M({S("id"), S("050001"), S("011002"), Nil()}); }

}  // namespace kestrova::api::test
