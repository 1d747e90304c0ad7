/*
 * Writes record values as indented JSON, reads such JSON back into values, and sorts the members
 * of records into a steady order. ToJson walks the value tree recursively; FromJson runs one
 * Reader over the text, which stops at the first error and, if given a map, notes where each value
 * starts under its path. Both sides share two conventions that must change together: a record is
 * an object with its class in "$type", and a dictionary is an object whose only member "$dict" is
 * an array of pairs. OrderMembers works on the value tree alone, so it has to run before ToJson to
 * affect the text.
 */
#include "tools/tbsd/tbsd_json.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <numeric>

#include <fmt/format.h>

#include "data/record_registry.h"
#include "platform/core/unicode.h"

namespace kestrova::tools {

namespace {

using records::Value;

// Starts a new line as well as indenting it, so callers write the comma before calling this and no
// line break of their own.
void Indent(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

// JSON string with UTF-8 kept; bytes that are not UTF-8 become U+FFFD.
void Quote(std::string& out, const std::string& s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (c < 0x20) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += fmt::format("\\u{:04x}", c);
      }
      ++i;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      // The lead byte gives the length of the sequence; a stray continuation byte (0x80 to 0xBF)
      // gives 0 and fails. The length is compared with the end of the text before the loop below
      // reads on, so a sequence cut off at the end is not read past it.
      size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      bool ok = n > 0 && c < 0xF5 && i + n <= s.size();
      uint32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
      for (size_t k = 1; ok && k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Overlong forms and surrogates are not UTF-8 either.
      ok = ok && !(n == 2 && cp < 0x80) && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
           !(cp >= 0xD800 && cp <= 0xDFFF);
      if (ok) {
        out.append(s, i, n);
        i += n;
      } else {
        // Only one byte is skipped, so the next one is judged afresh as a possible start. A
        // three-byte character cut to E2 82 at the end of the text therefore gives two replacement
        // characters.
        out += "\\ufffd";
        ++i;
      }
    }
  }
  out.push_back('"');
}

// The depth is that of the line the value begins on: items go one level deeper and the closing
// bracket returns to it. The caller has already written the indent or the member name before the
// value.
void Write(std::string& out, const Value& v, int depth) {
  if (v.IsNull()) {
    out += "null";
  } else if (const auto* i = std::get_if<int32_t>(&v.data)) {
    out += std::to_string(*i);
  } else if (const auto* f = std::get_if<float>(&v.data)) {
    out += FloatText(*f);
  } else if (const auto* s = std::get_if<std::string>(&v.data)) {
    Quote(out, *s);
  } else if (const auto* list = std::get_if<Value::List>(&v.data)) {
    if (list->empty()) {
      out += "[]";
      return;
    }
    out.push_back('[');
    for (size_t k = 0; k < list->size(); ++k) {
      if (k) out.push_back(',');
      Indent(out, depth + 1);
      Write(out, (*list)[k], depth + 1);
    }
    Indent(out, depth);
    out.push_back(']');
  } else if (const auto* dict = std::get_if<Value::Dict>(&v.data)) {
    out += "{\"$dict\": [";
    // Keys and values are parallel arrays, so they must have the same length. Each pair stands on
    // one line unless its key or value spans several itself.
    for (size_t k = 0; k < dict->keys.size(); ++k) {
      if (k) out.push_back(',');
      Indent(out, depth + 1);
      out.push_back('[');
      Write(out, dict->keys[k], depth + 1);
      out += ", ";
      Write(out, dict->values[k], depth + 1);
      out.push_back(']');
    }
    // Without entries the closing bracket follows at once, giving {"$dict": []} on one line.
    if (!dict->keys.empty()) Indent(out, depth);
    out += "]}";
  } else if (const auto* rec = std::get_if<Value::Record>(&v.data)) {
    out.push_back('{');
    Indent(out, depth + 1);
    out += "\"$type\": ";
    Quote(out, rec->type);
    for (size_t k = 0; k < rec->names.size(); ++k) {
      // The class name is always written first, so every member can be preceded by a comma without
      // a test for the first one.
      out.push_back(',');
      Indent(out, depth + 1);
      Quote(out, rec->names[k]);
      out += ": ";
      Write(out, rec->values[k], depth + 1);
    }
    Indent(out, depth);
    out.push_back('}');
  }
}

// A JSON reader that keeps where each value starts, so findings can name a
// line and column.
class Reader {
 public:
  // Keeps a reference to the text, which must outlive the reader. The position and the error are
  // never reset, so one reader serves one Read.
  Reader(const std::string& text, JsonPlaces* places) : s_(text), places_(places) {}

  platform::Result<Value> Read() {
    using R = platform::Result<Value>;
    SkipSpace();
    Value v;
    if (!Parse(v, "", 0)) return R::Fail(error_);
    SkipSpace();
    if (i_ < s_.size()) {
      Fail("text after the end of the JSON value");
      return R::Fail(error_);
    }
    return v;
  }

 private:
  JsonPlace Here() const { return {line_, column_}; }
  bool Fail(const std::string& what) { return Fail(Here(), what); }
  // Always returns false, so a parsing step can fail and report in one return. Only the first
  // message is kept: callers may add a broader one on the way out without hiding the precise
  // cause, as String does after a failed Hex4.
  bool Fail(JsonPlace at, const std::string& what) {
    if (error_.empty()) error_ = fmt::format("{}:{}: {}", at.line, at.column, what);
    return false;
  }
  // Gives a zero byte at the end of the text, which a real zero byte in the text also gives. Where
  // the difference matters, the code compares i_ with the size instead.
  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  // Moves one byte and needs one to be there. All movement goes through here, since skipping i_
  // ahead directly would leave the line and column behind.
  void Advance() {
    if (s_[i_] == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(s_[i_]) & 0xC0) != 0x80) {
      ++column_;  // columns count characters, not the bytes of one
    }
    ++i_;
  }
  void SkipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) Advance();
  }
  bool Expect(char c) {
    SkipSpace();
    if (Peek() != c) return Fail(i_ < s_.size() ? fmt::format("expected '{}', found '{}'", c, Peek())
                                                : fmt::format("expected '{}' before the end of the file", c));
    Advance();
    return true;
  }
  // After an item of a list or object: what comes next is wrong.
  std::string Between(const char* close) const {
    if (i_ >= s_.size()) return fmt::format("expected ',' or {} before the end of the file", close);
    return fmt::format("expected ',' or {}, found '{}'", close, Peek());
  }
  // Consumes the word only if all of it matches, so a failed try leaves the position for the next
  // one. What follows is not looked at: in "nullx" the null is read and the caller then trips over
  // the x.
  bool Word(const char* w) {
    const size_t n = std::char_traits<char>::length(w);
    if (s_.compare(i_, n, w) != 0) return false;
    for (size_t k = 0; k < n; ++k) Advance();
    return true;
  }

  bool Parse(Value& out, const std::string& path, int depth) {
    SkipSpace();
    // The root has depth 0 and each list item or member adds one, which bounds the recursion. A
    // dictionary uses three levels for a value: the array, the pair and the value itself.
    if (depth > 200) return Fail("JSON nested too deeply");
    const JsonPlace at = Here();
    if (places_) (*places_)[path] = at;
    const char c = Peek();
    if (c == '{') return Object(out, path, depth);
    if (c == '[') {
      Advance();
      Value::List list;
      SkipSpace();
      if (Peek() == ']') {
        Advance();
        out = Value(std::move(list));
        return true;
      }
      while (true) {
        Value v;
        // The item is appended only after it is parsed, so the list's size is its index: the first
        // is path[0]. After a comma another value is required, so "[1,]" fails at the closing
        // bracket.
        if (!Parse(v, path + "[" + std::to_string(list.size()) + "]", depth + 1)) return false;
        list.push_back(std::move(v));
        SkipSpace();
        if (Peek() == ',') {
          Advance();
          continue;
        }
        if (Peek() != ']') return Fail(Between("']'"));
        Advance();
        break;
      }
      out = Value(std::move(list));
      return true;
    }
    if (c == '"') {
      std::string text;
      if (!String(text)) return false;
      out = Value(std::move(text));
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(out);
    if (Word("null")) {
      out = Value();
      return true;
    }
    // Word has already moved past the text by now, so the place saved at the start is reported.
    if (Word("true") || Word("false")) return Fail(at, "booleans have no stored form: write 1 or 0");
    if (i_ >= s_.size()) return Fail("a value is missing before the end of the file");
    return Fail(fmt::format("unexpected '{}'", c));
  }

  bool Number(Value& out) {
    const JsonPlace at = Here();
    const size_t start = i_;
    bool isFloat = false;
    if (Peek() == '-') Advance();
    if (!(Peek() >= '0' && Peek() <= '9')) return Fail(at, "a number needs digits");
    // A leading 0 ends the whole part, as JSON demands. In "007" the number is 0, and the next 0
    // is then refused by whoever expects a comma or an end.
    if (Peek() == '0') {
      Advance();
    } else {
      while (Peek() >= '0' && Peek() <= '9') Advance();
    }
    if (Peek() == '.') {
      isFloat = true;
      Advance();
      if (!(Peek() >= '0' && Peek() <= '9')) return Fail(at, "a number needs digits after its point");
      while (Peek() >= '0' && Peek() <= '9') Advance();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      isFloat = true;
      Advance();
      if (Peek() == '+' || Peek() == '-') Advance();
      if (!(Peek() >= '0' && Peek() <= '9')) return Fail(at, "a number needs digits in its exponent");
      while (Peek() >= '0' && Peek() <= '9') Advance();
    }
    const std::string text = s_.substr(start, i_ - start);
    // The spelling decides the type, not the value: "2" becomes an integer, while "2.0" and "2e0"
    // become floats.
    if (isFloat) {
      out = Value(static_cast<float>(std::strtod(text.c_str(), nullptr)));
      return true;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // condemn a good number. The limits then narrow the result to 32 bits: 2147483647 passes and
    // 2147483648 fails.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return Fail(at, "integer " + text + " does not fit 32 bits");
    }
    out = Value(static_cast<int32_t>(v));
    return true;
  }

  bool Hex4(uint32_t& cp) {
    cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = Peek();
      int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (d < 0) return Fail("\\u wants four hex digits");
      cp = cp * 16 + static_cast<uint32_t>(d);
      Advance();
    }
    return true;
  }

  bool String(std::string& out) {
    const JsonPlace at = Here();
    Advance();  // the opening quote
    while (true) {
      // The end must be tested before the character, because the zero byte Peek gives there would
      // be reported as a control character.
      if (i_ >= s_.size()) return Fail(at, "a text is not closed");
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        Advance();
        return true;
      }
      if (c < 0x20) return Fail(c == '\n' ? "a text is not closed on its line" : "a control character in a text: write it escaped");
      if (c == '\\') {
        const JsonPlace escape = Here();
        Advance();
        const char e = Peek();
        switch (e) {
          case '"': out.push_back('"'); break;
          case '\\': out.push_back('\\'); break;
          case '/': out.push_back('/'); break;
          case 'b': out.push_back('\b'); break;
          case 'f': out.push_back('\f'); break;
          case 'n': out.push_back('\n'); break;
          case 'r': out.push_back('\r'); break;
          case 't': out.push_back('\t'); break;
          case 'u': {
            Advance();
            uint32_t cp = 0;
            if (!Hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              uint32_t low = 0;
              if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail(escape, "a lone surrogate in a text");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return Fail(escape, "a lone surrogate in a text");
            }
            platform::AppendUtf8(out, static_cast<char32_t>(cp));
            // Hex4 has already moved past the last digit. Falling through to the Advance below
            // would swallow the character after the escape.
            continue;
          }
          default:
            return Fail(escape, fmt::format("unknown escape '\\{}'", e));
        }
        Advance();
        continue;
      }
      // UTF-8 as it is; broken sequences are refused.
      const size_t n = c < 0x80 ? 1 : c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      bool ok = n > 0 && i_ + n <= s_.size();
      for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s_[i_ + k]) & 0xC0) == 0x80;
      if (!ok) return Fail("a text that is not UTF-8");
      for (size_t k = 0; k < n; ++k) {
        out.push_back(s_[i_]);
        Advance();
      }
    }
  }

  // Reads all members before deciding what the object is, so "$type" may stand anywhere among
  // them.
  bool Object(Value& out, const std::string& path, int depth) {
    const JsonPlace at = Here();
    Advance();
    std::vector<std::pair<std::string, JsonPlace>> keys;
    std::vector<Value> values;
    SkipSpace();
    if (Peek() != '}') {
      while (true) {
        SkipSpace();
        const JsonPlace keyAt = Here();
        if (Peek() != '"') return Fail(i_ < s_.size() ? "expected a member name in quotes" : "an object is not closed");
        std::string key;
        if (!String(key)) return false;
        for (const auto& k : keys) {
          if (k.first == key) return Fail(keyAt, fmt::format("member \"{}\" given twice", key));
        }
        if (!Expect(':')) return false;
        Value v;
        // "$dict" adds nothing to the path, so the pairs of a dictionary at "a" are noted as a[0],
        // a[1] and so on. Other members are joined with a dot, except at the root, whose path is
        // empty.
        const std::string sub = key == "$dict" ? path : path + (path.empty() ? "" : ".") + key;
        if (!Parse(v, sub, depth + 1)) return false;
        keys.emplace_back(std::move(key), keyAt);
        values.push_back(std::move(v));
        SkipSpace();
        if (Peek() == ',') {
          Advance();
          continue;
        }
        if (Peek() != '}') return Fail(Between("'}'"));
        Advance();
        break;
      }
    } else {
      Advance();
    }
    // Parsing the "$dict" array noted its bracket under this same path, so the place of the
    // opening brace has to be put back.
    if (places_) (*places_)[path] = at;
    for (size_t k = 0; k < keys.size(); ++k) {
      if (keys[k].first != "$dict") continue;
      if (keys.size() != 1 || !values[k].Is<Value::List>()) return Fail(at, "a \"$dict\" object holds only an array of pairs");
      Value::Dict dict;
      for (Value& p : values[k].As<Value::List>()) {
        if (!p.Is<Value::List>() || p.As<Value::List>().size() != 2) return Fail(at, "a \"$dict\" entry is a [key, value] pair");
        dict.keys.push_back(std::move(p.As<Value::List>()[0]));
        dict.values.push_back(std::move(p.As<Value::List>()[1]));
      }
      // Entries are named path{i}, the value's place being its pair's second item.
      if (places_) {
        for (size_t e = 0; e < dict.values.size(); ++e) {
          // For the dictionary at "a", the place noted under "a[0][1]" is also entered under
          // "a{0}".
          const auto it = places_->find(path + "[" + std::to_string(e) + "][1]");
          if (it != places_->end()) (*places_)[path + "{" + std::to_string(e) + "}"] = it->second;
        }
      }
      out = Value(std::move(dict));
      return true;
    }
    Value::Record rec;
    bool typed = false;
    for (size_t k = 0; k < keys.size(); ++k) {
      if (keys[k].first == "$type") {
        if (!values[k].Is<std::string>()) return Fail(keys[k].second, "\"$type\" is the stored class name, a text");
        // The class name goes into the record's type and not among its members, so Write does not
        // put it out a second time.
        rec.type = values[k].As<std::string>();
        typed = true;
        continue;
      }
      rec.names.push_back(keys[k].first);
      rec.values.push_back(std::move(values[k]));
    }
    // An empty object ends up here too, since it names no class.
    if (!typed) return Fail(at, "an object needs a \"$type\" text or a \"$dict\" array");
    out = Value(std::move(rec));
    return true;
  }

  const std::string& s_;
  JsonPlaces* places_;
  size_t i_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::string error_;
};

}  // namespace

namespace {

using FirstOrders = std::map<std::string, std::vector<std::string>>;

// The members of the first record of each unknown type, in document order.
void CollectFirstOrders(const Value& value, const data::RecordRegistry& registry, FirstOrders& firsts) {
  if (const auto* list = std::get_if<Value::List>(&value.data)) {
    for (const Value& v : *list) CollectFirstOrders(v, registry, firsts);
  } else if (const auto* dict = std::get_if<Value::Dict>(&value.data)) {
    for (size_t i = 0; i < dict->keys.size(); ++i) {
      CollectFirstOrders(dict->keys[i], registry, firsts);
      CollectFirstOrders(dict->values[i], registry, firsts);
    }
  } else if (const auto* rec = std::get_if<Value::Record>(&value.data)) {
    // An entry already present is left alone by emplace, so the first record met sets the order. A
    // record is entered before its children are visited, which makes an outer record count as
    // earlier than one nested in it.
    if (!registry.Find(rec->type)) firsts.emplace(rec->type, rec->names);
    for (const Value& v : rec->values) CollectFirstOrders(v, registry, firsts);
  }
}

// Sorts children before their parent and a dictionary's keys before its values, which is not
// document order. That is why the first orders have to be complete before this starts.
void Order(Value& value, const data::RecordRegistry& registry, const FirstOrders& firsts) {
  if (auto* list = std::get_if<Value::List>(&value.data)) {
    for (Value& v : *list) Order(v, registry, firsts);
  } else if (auto* dict = std::get_if<Value::Dict>(&value.data)) {
    for (Value& v : dict->keys) Order(v, registry, firsts);
    for (Value& v : dict->values) Order(v, registry, firsts);
  } else if (auto* rec = std::get_if<Value::Record>(&value.data)) {
    for (Value& v : rec->values) Order(v, registry, firsts);
    std::vector<std::string> order;
    if (const data::RecordType* type = registry.Find(rec->type)) {
      // writeOrder holds indexes into members, and the names are taken in that sequence.
      for (uint32_t m : type->writeOrder) order.push_back(type->members[m].name);
    } else if (auto it = firsts.find(rec->type); it != firsts.end()) {
      order = it->second;
    }
    auto rank = [&](const std::string& name) {
      // A name that is not in the order gets the order's length as its rank, which puts it behind
      // all known names.
      return static_cast<size_t>(std::find(order.begin(), order.end(), name) - order.begin());
    };
    std::vector<size_t> ranks(rec->names.size()), index(rec->names.size());
    for (size_t i = 0; i < rec->names.size(); ++i) ranks[i] = rank(rec->names[i]);
    std::iota(index.begin(), index.end(), size_t{0});
    // Sorting indexes lets names and values move together afterwards, and the stable sort keeps
    // members of equal rank as they were. With the order a, b, the members c, b, a rank 2, 1, 0
    // and come out as a, b, c.
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
    Value::Record sorted{rec->type, {}, {}};
    for (size_t i : index) {
      sorted.names.push_back(std::move(rec->names[i]));
      sorted.values.push_back(std::move(rec->values[i]));
    }
    *rec = std::move(sorted);
  }
}

}  // namespace

void OrderMembers(Value& value, const data::RecordRegistry& registry) {
  FirstOrders firsts;
  CollectFirstOrders(value, registry, firsts);
  Order(value, registry, firsts);
}

std::string FloatText(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  std::string s = fmt::format("{}", f);
  // A whole float such as 2 prints without a point and would be read back as an integer, so it
  // becomes "2.0". A form with an exponent, such as 1e+20, already reads as a float.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string ToJson(const Value& value) {
  std::string out;
  Write(out, value, 0);
  out.push_back('\n');
  return out;
}

// The map is added to and never cleared, and after a failure it holds the places noted up to that
// point. It may be null if no places are wanted.
platform::Result<Value> FromJson(const std::string& text, JsonPlaces* places) {
  return Reader(text, places).Read();
}

}  // namespace kestrova::tools
