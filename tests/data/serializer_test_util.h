/*
 * Builds records and dictionaries by hand, packs them into file bytes with BinarySerializer, and
 * gathers what a read reports in a list the test can inspect.
 */
#pragma once
// Helpers shared by the serializer tests: files built from untyped values and
// a read that collects every reported error.

#include <string>
#include <vector>

#include "data/binary_serializer.h"

namespace kestrova::data::testing {

inline Value Rec(std::string type, std::vector<std::pair<std::string, Value>> members) {
  Value::Record r{std::move(type), {}, {}};
  for (auto& [n, v] : members) {
    r.names.push_back(n);
    r.values.push_back(std::move(v));
  }
  return Value(std::move(r));
}

inline Value Dict(std::vector<std::pair<Value, Value>> pairs) {
  Value::Dict d;
  for (auto& [k, v] : pairs) {
    d.keys.push_back(std::move(k));
    d.values.push_back(std::move(v));
  }
  return Value(std::move(d));
}

inline std::vector<uint8_t> Pack(const Value& v, Compression c = Compression::None) {
  WriteOptions o;
  o.compression = c;
  auto r = BinarySerializer::Serialize(v, o);
  // A failed write comes back as an empty vector and its error text is dropped.
  return r.ok() ? r.value() : std::vector<uint8_t>{};
}

struct Errors {
  std::vector<std::string> texts;
  ReadOptions Options(const RecordRegistry* registry = nullptr) {
    ReadOptions o;
    // The callback holds this, so the Errors object has to stay alive and in place while reads use
    // these options.
    o.onError = [this](const std::string& t) { texts.push_back(t); };
    o.registry = registry;
    return o;
  }
};

inline std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  // Digits are taken in pairs from the current position: "0A ff" gives 10 and 255, and a lone last
  // digit is dropped.
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace kestrova::data::testing
