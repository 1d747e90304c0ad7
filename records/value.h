#pragma once
// A value of the binary object format with no record types behind it: what the
// untyped reader gives and what tools write back. Records keep their stored
// class name and members in stored order.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova::records {

struct Value {
  struct Record {
    std::string type;                // stored class name
    std::vector<std::string> names;  // members in stored order
    std::vector<Value> values;       // one per name
    bool operator==(const Record&) const;
  };
  using List = std::vector<Value>;
  struct Dict {
    std::vector<Value> keys;
    std::vector<Value> values;  // one per key
    bool operator==(const Dict&) const;
  };
  using Data = std::variant<std::nullptr_t, int32_t, float, std::string, List, Dict, Record>;

  Data data;

  Value() : data(nullptr) {}
  Value(std::nullptr_t) : data(nullptr) {}
  Value(int32_t v) : data(v) {}
  Value(float v) : data(v) {}
  Value(std::string v) : data(std::move(v)) {}
  Value(const char* v) : data(std::string(v)) {}
  Value(List v) : data(std::move(v)) {}
  Value(Dict v) : data(std::move(v)) {}
  Value(Record v) : data(std::move(v)) {}

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(data); }
  template <typename T> bool Is() const { return std::holds_alternative<T>(data); }
  template <typename T> const T& As() const { return std::get<T>(data); }
  template <typename T> T& As() { return std::get<T>(data); }

  bool operator==(const Value&) const = default;
};

inline bool Value::Record::operator==(const Record& o) const {
  return type == o.type && names == o.names && values == o.values;
}
inline bool Value::Dict::operator==(const Dict& o) const { return keys == o.keys && values == o.values; }

}  // namespace kestrova::records
