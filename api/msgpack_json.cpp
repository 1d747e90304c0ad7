/*
 * Turns MessagePack bytes into JSON text in one recursive pass. Renderer peeks at the lead byte
 * through its own span, picks a branch by kind, and lets MsgPackReader consume the value, so the
 * reader's position is the single cursor and also indexes bytes_. The first failure stays in the
 * reader, unwinds the recursion as false and becomes the error of Run, which drops the text built
 * so far.
 */
#include "api/msgpack_json.h"

#include <cmath>

#include <fmt/format.h>

#include "api/msgpack_reader.h"

namespace kestrova::api {

namespace {

// Appends `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            out += fmt::format("\\u{:04x}", c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // Length and validity of one UTF-8 sequence.
    size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    // Lead bytes 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 would pass
    // U+10FFFF. The length test keeps the loop below inside the text.
    bool valid = length != 0 && c <= 0xf4 && c >= 0xc2 && i + length <= text.size();
    // The mask keeps the payload bits of the lead byte. For c3 a9 the length is 2, the mask 0x1f
    // leaves 3, and the loop makes (3 << 6) | 0x29 = U+00E9.
    uint32_t cp = valid ? (c & (0x7f >> length)) : 0;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xc0) != 0x80) valid = false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    if (valid) {
      // Refuses code points written in more bytes than they need, and the surrogate range, which
      // UTF-8 does not allow.
      valid = !(length == 3 && cp < 0x800) && !(length == 4 && (cp < 0x10000 || cp > 0x10ffff)) &&
              !(cp >= 0xd800 && cp <= 0xdfff);
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Moves on by one byte, not by the claimed length, so a good character after a broken
      // sequence survives: e2 82 41 gives two replacement characters and then A.
      out += "\xef\xbf\xbd";
      ++i;
    }
  }
  out += '"';
}

void AppendBase64(std::string& out, std::span<const uint8_t> data) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out += '"';
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One or two bytes are left over. The byte 4d gives TQ== and the pair 4d 61 gives TWE=; empty
  // data skips both steps and gives "".
  if (i < data.size()) {
    const uint32_t v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  out += '"';
}

void AppendDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";  // JSON has no NaN or infinity
    return;
  }
  // A 32-bit float arrives here already widened, so 0.1f prints as 0.10000000149011612.
  out += fmt::format("{}", value);
}

class Renderer {
 public:
  explicit Renderer(std::span<const uint8_t> bytes) : bytes_(bytes), reader_(bytes) {}

  platform::Result<std::string> Run() {
    // An empty body never enters the loop and gives an empty string, not an error. Values follow
    // each other without a separator.
    while (!reader_.AtEnd()) {
      if (!Value(out_)) return platform::Result<std::string>::Fail(reader_.error());
    }
    // The explicit move is needed because out_ is a member, and it leaves the renderer fit for a
    // single run.
    return std::move(out_);
  }

 private:
  bool Value(std::string& out) {
    if (!reader_.ok()) return false;
    if (reader_.AtEnd()) return reader_.Fail("truncated body");
    const size_t at = reader_.position();
    const uint8_t b = bytes_[at];
    if (b == 0xc0) {
      reader_.ReadNil();
      out += "null";
      return true;
    }
    if (b == 0xc2 || b == 0xc3) {
      bool v = false;
      if (!reader_.ReadBool(v)) return false;
      out += v ? "true" : "false";
      return true;
    }
    // Must come before the kind test, which would call this byte an integer and send it to
    // ReadInt64, where values above INT64_MAX fail. Need(9) has to pass first because the bytes
    // are read directly; Skip then steps over them without a range check. 2^63 comes out as
    // 9223372036854775808.
    if (b == 0xcf) {  // uint 64 beyond the signed range is still a number
      if (!Need(9)) return false;
      uint64_t v = 0;
      for (int i = 1; i <= 8; ++i) v = (v << 8) | bytes_[at + i];
      out += std::to_string(v);
      return reader_.Skip();
    }
    const std::string_view kind = MsgPackKindName(b);
    if (kind == "integer") {
      int64_t v = 0;
      if (!reader_.ReadInt64(v)) return false;
      out += std::to_string(v);
      return true;
    }
    if (kind == "float") {
      double v = 0;
      if (!reader_.ReadDouble(v)) return false;
      AppendDouble(out, v);
      return true;
    }
    if (kind == "string") {
      std::string_view text;
      if (!reader_.ReadString(text)) return false;
      AppendString(out, text);
      return true;
    }
    if (kind == "array") {
      uint32_t count = 0;
      if (!reader_.ReadArrayHeader(count) || !reader_.Enter()) return false;
      out += '[';
      for (uint32_t i = 0; i < count; ++i) {
        if (i) out += ',';
        if (!Value(out)) return false;
      }
      out += ']';
      // Pairs with Enter above. Failed paths return without it, which does no harm because the
      // whole rendering ends there.
      reader_.Leave();
      return true;
    }
    if (kind == "map") {
      uint32_t count = 0;
      if (!reader_.ReadMapHeader(count) || !reader_.Enter()) return false;
      out += '{';
      for (uint32_t i = 0; i < count; ++i) {
        if (i) out += ',';
        if (!Key(out)) return false;
        out += ':';
        if (!Value(out)) return false;
      }
      out += '}';
      reader_.Leave();
      return true;
    }
    if (kind == "binary" || kind == "extension") return Blob(out, b);
    return reader_.Skip();  // reports the reserved byte
  }

  // Object keys must be JSON strings: other key values are written as the
  // string of their JSON text. Inside that text, keys of the same kind stay
  // plain text: escaping again at every level would double the output per level.
  bool Key(std::string& out) {
    if (!reader_.ok()) return false;
    if (reader_.AtEnd()) return reader_.Fail("truncated body");
    // A map key {1: 2} is first rendered as {1:2}, with its inner 1 left bare, and then quoted
    // once as "{1:2}". Keys are not checked for clashes: the integer 1 and the string "1" both
    // come out as "1".
    if (inKey_ || MsgPackKindName(bytes_[reader_.position()]) == "string") return Value(out);
    std::string text;
    inKey_ = true;
    const bool ok = Value(text);
    inKey_ = false;
    if (!ok) return false;
    AppendString(out, text);
    return true;
  }

  bool Need(size_t n) {
    if (reader_.remaining() < n) return reader_.Fail("truncated body");
    return true;
  }

  // Binary as base64 text; an extension as [type, base64 data].
  bool Blob(std::string& out, uint8_t b) {
    const size_t at = reader_.position();
    size_t header = 0;
    uint64_t length = 0;
    bool ext = false;
    if (b >= 0xd4 && b <= 0xd8) {
      ext = true;
      header = 1;
      // Tags d4 to d8 stand for 1, 2, 4, 8 and 16 data bytes: d6 gives 1 << 2 = 4.
      length = size_t{1} << (b - 0xd4);
    } else {
      ext = b >= 0xc7;
      const int bytes = (b == 0xc4 || b == 0xc7) ? 1 : (b == 0xc5 || b == 0xc8) ? 2 : 4;
      if (!Need(1 + static_cast<size_t>(bytes))) return false;
      for (int i = 1; i <= bytes; ++i) length = (length << 8) | bytes_[at + i];
      header = 1 + static_cast<size_t>(bytes);
    }
    const size_t typeBytes = ext ? 1 : 0;
    // Has to run before subspan, which does no bounds check of its own. It also moves the reader,
    // which is why the start was saved in at. For c7 02 05 aa bb the header is 2, the type sits at
    // offset 2, the data starts at 3, and the result is [5,"qrs="].
    if (!reader_.Skip()) return false;  // checks the length against the bytes left
    const auto data = bytes_.subspan(at + header + typeBytes, length);
    if (ext) {
      // The type is signed, so byte ff prints as -1.
      out += fmt::format("[{},", static_cast<int8_t>(bytes_[at + header]));
      AppendBase64(out, data);
      out += ']';
    } else {
      AppendBase64(out, data);
    }
    return true;
  }

  std::span<const uint8_t> bytes_;
  MsgPackReader reader_;
  std::string out_;
  bool inKey_ = false;
};

}  // namespace

platform::Result<std::string> MsgPackToJson(std::span<const uint8_t> bytes) { return Renderer(bytes).Run(); }

}  // namespace kestrova::api
