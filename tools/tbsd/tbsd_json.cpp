#include "tools/tbsd/tbsd_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/record_registry.h"

namespace kestrova::tools {

namespace {

using records::Value;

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
        out += "\\ufffd";
        ++i;
      }
    }
  }
  out.push_back('"');
}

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
    for (size_t k = 0; k < dict->keys.size(); ++k) {
      if (k) out.push_back(',');
      Indent(out, depth + 1);
      out.push_back('[');
      Write(out, dict->keys[k], depth + 1);
      out += ", ";
      Write(out, dict->values[k], depth + 1);
      out.push_back(']');
    }
    if (!dict->keys.empty()) Indent(out, depth);
    out += "]}";
  } else if (const auto* rec = std::get_if<Value::Record>(&v.data)) {
    out.push_back('{');
    Indent(out, depth + 1);
    out += "\"$type\": ";
    Quote(out, rec->type);
    for (size_t k = 0; k < rec->names.size(); ++k) {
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

using Json = nlohmann::ordered_json;

platform::Result<Value> Convert(const Json& j, int depth) {
  using R = platform::Result<Value>;
  if (depth > 200) return R::Fail("JSON nested too deeply");
  switch (j.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return R::Fail("booleans have no stored form: write 1 or 0");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      if (j.type() == Json::value_t::number_unsigned &&
          j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return R::Fail("integer " + j.dump() + " does not fit 32 bits");
      }
      int64_t v = j.get<int64_t>();
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return R::Fail("integer " + j.dump() + " does not fit 32 bits");
      }
      return Value(static_cast<int32_t>(v));
    }
    case Json::value_t::number_float:
      return Value(static_cast<float>(j.get<double>()));
    case Json::value_t::string:
      return Value(j.get<std::string>());
    case Json::value_t::array: {
      Value::List list;
      for (const Json& e : j) {
        auto v = Convert(e, depth + 1);
        if (!v) return v;
        list.push_back(std::move(v.value()));
      }
      return Value(std::move(list));
    }
    case Json::value_t::object: {
      if (j.contains("$dict")) {
        const Json& pairs = j["$dict"];
        if (j.size() != 1 || !pairs.is_array()) return R::Fail("a \"$dict\" object holds only an array of pairs");
        Value::Dict dict;
        for (const Json& p : pairs) {
          if (!p.is_array() || p.size() != 2) return R::Fail("a \"$dict\" entry is a [key, value] pair");
          auto k = Convert(p[0], depth + 1);
          if (!k) return k;
          auto v = Convert(p[1], depth + 1);
          if (!v) return v;
          dict.keys.push_back(std::move(k.value()));
          dict.values.push_back(std::move(v.value()));
        }
        return Value(std::move(dict));
      }
      if (!j.contains("$type") || !j["$type"].is_string()) {
        return R::Fail("an object needs a \"$type\" text or a \"$dict\" array");
      }
      Value::Record rec{j["$type"].get<std::string>(), {}, {}};
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "$type") continue;
        auto v = Convert(it.value(), depth + 1);
        if (!v) return v;
        rec.names.push_back(it.key());
        rec.values.push_back(std::move(v.value()));
      }
      return Value(std::move(rec));
    }
    default:
      return R::Fail("unsupported JSON value");
  }
}

}  // namespace

void OrderMembers(Value& value, const data::RecordRegistry& registry) {
  if (auto* list = std::get_if<Value::List>(&value.data)) {
    for (Value& v : *list) OrderMembers(v, registry);
  } else if (auto* dict = std::get_if<Value::Dict>(&value.data)) {
    for (Value& v : dict->keys) OrderMembers(v, registry);
    for (Value& v : dict->values) OrderMembers(v, registry);
  } else if (auto* rec = std::get_if<Value::Record>(&value.data)) {
    for (Value& v : rec->values) OrderMembers(v, registry);
    const data::RecordType* type = registry.Find(rec->type);
    if (!type) return;
    auto rank = [&](const std::string& name) {
      for (size_t i = 0; i < type->writeOrder.size(); ++i) {
        if (type->members[type->writeOrder[i]].name == name) return i;
      }
      return type->writeOrder.size();
    };
    std::vector<size_t> ranks(rec->names.size()), order(rec->names.size());
    for (size_t i = 0; i < rec->names.size(); ++i) ranks[i] = rank(rec->names[i]);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
    Value::Record sorted{rec->type, {}, {}};
    for (size_t i : order) {
      sorted.names.push_back(std::move(rec->names[i]));
      sorted.values.push_back(std::move(rec->values[i]));
    }
    *rec = std::move(sorted);
  }
}

std::string FloatText(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  std::string s = fmt::format("{}", f);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string ToJson(const Value& value) {
  std::string out;
  Write(out, value, 0);
  out.push_back('\n');
  return out;
}

platform::Result<Value> FromJson(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return platform::Result<Value>::Fail("not valid JSON");
  return Convert(j, 0);
}

}  // namespace kestrova::tools
