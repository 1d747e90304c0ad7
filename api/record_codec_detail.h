#pragma once
// Template bodies of api/record_codec.h: the names, wire forms and JSON forms
// of member types, and the walk of a record's member table that the codecs
// run. Include api/record_codec.h, not this.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/record_codec.h"

namespace kestrova::api {

template <typename T>
struct Wire;

// ---- names of member types -------------------------------------------------

template <typename M>
struct TypeName;
template <> struct TypeName<int32_t> { static std::string Get() { return "int"; } };
template <> struct TypeName<int64_t> { static std::string Get() { return "long"; } };
template <> struct TypeName<bool> { static std::string Get() { return "bool"; } };
template <> struct TypeName<float> { static std::string Get() { return "float"; } };
template <> struct TypeName<double> { static std::string Get() { return "double"; } };
template <> struct TypeName<std::string> { static std::string Get() { return "string"; } };
template <typename T>
struct TypeName<std::optional<T>> { static std::string Get() { return TypeName<T>::Get(); } };
template <typename E>
struct TypeName<std::vector<E>> { static std::string Get() { return "List<" + TypeName<E>::Get() + ">"; } };
template <typename V>
struct TypeName<OrderedMap<V>> { static std::string Get() { return "Map<string," + TypeName<V>::Get() + ">"; } };
template <Record R>
struct TypeName<R> { static std::string Get() { return std::string(R::kName); } };
template <typename E>
  requires std::is_enum_v<E>
struct TypeName<E> { static std::string Get() { return records::EnumOf<E>().fullName; } };

// ---- wire forms of member types --------------------------------------------

template <>
struct Wire<int32_t> {
  static void Write(MsgPackWriter& w, int32_t v) { w.Int(v); }
  static bool Read(MsgPackReader& r, int32_t& v) { return r.ReadInt32(v); }
};
template <>
struct Wire<int64_t> {
  static void Write(MsgPackWriter& w, int64_t v) { w.Int(v); }
  static bool Read(MsgPackReader& r, int64_t& v) { return r.ReadInt64(v); }
};
template <>
struct Wire<bool> {
  static void Write(MsgPackWriter& w, bool v) { w.Bool(v); }
  static bool Read(MsgPackReader& r, bool& v) { return r.ReadBool(v); }
};
template <>
struct Wire<float> {
  static void Write(MsgPackWriter& w, float v) { w.Float(v); }
  static bool Read(MsgPackReader& r, float& v) { return r.ReadFloat(v); }
};
template <>
struct Wire<double> {
  static void Write(MsgPackWriter& w, double v) { w.Double(v); }
  static bool Read(MsgPackReader& r, double& v) { return r.ReadDouble(v); }
};
template <typename E>
  requires std::is_enum_v<E>
struct Wire<E> {
  static void Write(MsgPackWriter& w, E v) { w.Int(static_cast<int32_t>(v)); }
  static bool Read(MsgPackReader& r, E& v) {
    int32_t raw = 0;
    if (!r.ReadInt32(raw)) return false;
    v = static_cast<E>(raw);
    return true;
  }
};
template <>
struct Wire<std::optional<std::string>> {
  static void Write(MsgPackWriter& w, const std::optional<std::string>& v) {
    if (v) {
      w.String(*v);
    } else {
      w.Nil();
    }
  }
  static bool Read(MsgPackReader& r, std::optional<std::string>& v) {
    if (r.ReadNil()) {
      v.reset();
      return true;
    }
    std::string_view text;
    if (!r.ReadString(text)) return false;
    v.emplace(text);
    return true;
  }
};
template <typename E>
struct Wire<std::optional<std::vector<E>>> {
  static void Write(MsgPackWriter& w, const std::optional<std::vector<E>>& v) {
    if (!v) {
      w.Nil();
      return;
    }
    w.ArrayHeader(static_cast<uint32_t>(v->size()));
    for (const E& e : *v) Wire<E>::Write(w, e);
  }
  static bool Read(MsgPackReader& r, std::optional<std::vector<E>>& v) {
    if (r.ReadNil()) {
      v.reset();
      return true;
    }
    uint32_t count = 0;
    if (!r.ReadArrayHeader(count) || !r.Enter()) return false;
    if (!r.Spend(uint64_t{count} * sizeof(E))) return false;
    auto& list = v.emplace();
    list.resize(count);  // the header's count was checked against the bytes left
    for (E& e : list) {
      if (!Wire<E>::Read(r, e)) return false;
    }
    r.Leave();
    return true;
  }
};
template <typename V>
struct Wire<std::optional<OrderedMap<V>>> {
  static void Write(MsgPackWriter& w, const std::optional<OrderedMap<V>>& v) {
    if (!v) {
      w.Nil();
      return;
    }
    w.MapHeader(static_cast<uint32_t>(v->size()));
    for (const auto& [key, value] : *v) {
      w.String(key);
      Wire<V>::Write(w, value);
    }
  }
  static bool Read(MsgPackReader& r, std::optional<OrderedMap<V>>& v) {
    if (r.ReadNil()) {
      v.reset();
      return true;
    }
    uint32_t count = 0;
    if (!r.ReadMapHeader(count) || !r.Enter()) return false;
    if (!r.Spend(uint64_t{count} * (sizeof(std::string) + sizeof(V) + 32))) return false;
    auto& map = v.emplace();
    map.reserve(count);  // the header's count was checked against the bytes left
    for (uint32_t i = 0; i < count; ++i) {
      auto& [key, value] = map.append_unchecked();
      std::string_view text;
      if (!r.ReadString(text)) return false;  // nil or non-string keys are refused
      key.assign(text);
      if (!Wire<V>::Read(r, value)) return false;
    }
    r.Leave();
    return CheckUnique(r, map);
  }
  // Entries were read in place; a key given twice fails the whole map.
  static bool CheckUnique(MsgPackReader& r, const OrderedMap<V>& map) {
    if (map.size() < 2) return true;
    std::vector<std::string_view> keys;
    keys.reserve(map.size());
    for (const auto& e : map) keys.emplace_back(e.first);
    std::sort(keys.begin(), keys.end());
    const auto repeated = std::adjacent_find(keys.begin(), keys.end());
    if (repeated == keys.end()) return true;
    return r.Fail("map holds the key \"" + std::string(*repeated) + "\" twice");
  }
};
template <Record R>
struct Wire<std::optional<R>> {
  static void Write(MsgPackWriter& w, const std::optional<R>& v) {
    RecordCodec<R>::Instance().Write(w, v ? &*v : nullptr);
  }
  static bool Read(MsgPackReader& r, std::optional<R>& v) { return RecordCodec<R>::Instance().Read(r, v); }
};

// ---- JSON forms, used by the developer tool and the tests -------------------

template <typename M>
struct JsonForm;

namespace json_detail {
inline bool Mismatch(std::string& error, std::string_view expected, const Json& got) {
  error = "expected " + std::string(expected) + ", found " + got.type_name();
  return false;
}
}  // namespace json_detail

template <>
struct JsonForm<int32_t> {
  static Json To(int32_t v) { return v; }
  static bool From(const Json& j, int32_t& v, std::string& error) {
    if (!j.is_number_integer()) return json_detail::Mismatch(error, "an integer", j);
    const auto wide = j.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX))
                                             : j.get<int64_t>();
    if (wide < INT32_MIN || wide > INT32_MAX) {
      error = "integer beyond the 32-bit int range";
      return false;
    }
    v = static_cast<int32_t>(wide);
    return true;
  }
};
template <>
struct JsonForm<bool> {
  static Json To(bool v) { return v; }
  static bool From(const Json& j, bool& v, std::string& error) {
    if (!j.is_boolean()) return json_detail::Mismatch(error, "a bool", j);
    v = j.get<bool>();
    return true;
  }
};
template <typename E>
  requires std::is_enum_v<E>
struct JsonForm<E> {
  static Json To(E v) { return static_cast<int32_t>(v); }
  static bool From(const Json& j, E& v, std::string& error) {
    int32_t raw = 0;
    if (!JsonForm<int32_t>::From(j, raw, error)) return false;
    v = static_cast<E>(raw);
    return true;
  }
};
template <>
struct JsonForm<std::optional<std::string>> {
  static Json To(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
  static bool From(const Json& j, std::optional<std::string>& v, std::string& error) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_string()) return json_detail::Mismatch(error, "a string or null", j);
    v = j.get<std::string>();
    return true;
  }
};
template <typename E>
struct JsonForm<std::optional<std::vector<E>>> {
  static Json To(const std::optional<std::vector<E>>& v) {
    if (!v) return nullptr;
    Json out = Json::array();
    for (const E& e : *v) out.push_back(JsonForm<E>::To(e));
    return out;
  }
  static bool From(const Json& j, std::optional<std::vector<E>>& v, std::string& error) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_array()) return json_detail::Mismatch(error, "an array or null", j);
    auto& list = v.emplace();
    list.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!JsonForm<E>::From(j[i], list[i], error)) {
        error = "[" + std::to_string(i) + "]: " + error;
        return false;
      }
    }
    return true;
  }
};
template <typename V>
struct JsonForm<std::optional<OrderedMap<V>>> {
  static Json To(const std::optional<OrderedMap<V>>& v) {
    if (!v) return nullptr;
    Json out = Json::object();
    for (const auto& [key, value] : *v) out[key] = JsonForm<V>::To(value);
    return out;
  }
  static bool From(const Json& j, std::optional<OrderedMap<V>>& v, std::string& error) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    if (!j.is_object()) return json_detail::Mismatch(error, "an object or null", j);
    auto& map = v.emplace();
    for (const auto& [key, value] : j.items()) {
      V parsed{};
      if (!JsonForm<V>::From(value, parsed, error)) {
        error = "\"" + key + "\": " + error;
        return false;
      }
      map.Set(key, std::move(parsed));
    }
    return true;
  }
};
template <Record R>
struct JsonForm<std::optional<R>> {
  static Json To(const std::optional<R>& v) { return v ? RecordCodec<R>::ToJson(*v) : Json(nullptr); }
  static bool From(const Json& j, std::optional<R>& v, std::string& error) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    return RecordCodec<R>::FromJson(j, v.emplace(), error);
  }
};

// ---- the walk of a record's member table -----------------------------------

namespace detail {

template <typename T>
struct RecordWalk {
  static constexpr auto kFields = records::MembersOf<T>();
  static constexpr size_t N = RecordCodec<T>::N;
  static constexpr bool kIsMap = T::kForm == RecordForm::Map;
  using Reader = bool (*)(MsgPackReader&, T&);

  template <size_t I>
  static constexpr bool Dropped() {
    return kIsMap && std::get<I>(kFields).kind == records::MemberKind::DroppedOnDecode;
  }

  template <size_t... I>
  static void InitKeys(RecordCodec<T>& codec, std::index_sequence<I...>) {
    ((codec.keys_[I] = std::get<I>(kFields).name), ...);
    size_t offset = 0;
    for (size_t i = 0; i < N; ++i) {
      const auto encoded = EncodeMsgPackString(codec.keys_[i]);
      codec.encodedKeys_.insert(codec.encodedKeys_.end(), encoded.begin(), encoded.end());
      codec.keyOffsets_[i] = offset;
      offset += encoded.size();
    }
    codec.keyOffsets_[N] = offset;
  }

  static size_t FindKey(const RecordCodec<T>& codec, std::string_view key, size_t expected) {
    if (expected < N && codec.keys_[expected] == key) return expected;
    for (size_t i = 0; i < N; ++i) {
      if (codec.keys_[i] == key) return i;
    }
    return N;
  }

  template <size_t... I>
  static void WriteFields(const RecordCodec<T>& codec, MsgPackWriter& w, const T& record, std::index_sequence<I...>) {
    (WriteField<I>(codec, w, record), ...);
  }
  template <size_t I>
  static void WriteField(const RecordCodec<T>& codec, MsgPackWriter& w, const T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (kIsMap) {
      w.Raw(codec.encodedKeys_.data() + codec.keyOffsets_[I], codec.keyOffsets_[I + 1] - codec.keyOffsets_[I]);
    }
    Wire<M>::Write(w, record.*(field.pointer));
  }

  template <size_t I>
  static bool ReadField(MsgPackReader& r, T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (Dropped<I>()) {
      M ignored{};
      return Wire<M>::Read(r, ignored);
    } else {
      return Wire<M>::Read(r, record.*(field.pointer));
    }
  }
  template <size_t... I>
  static constexpr std::array<Reader, N> MakeReaders(std::index_sequence<I...>) {
    return {&ReadField<I>...};
  }
  static constexpr std::array<Reader, N> kReaders = MakeReaders(std::make_index_sequence<N>{});

  template <size_t... I>
  static void ResetFields(T& record, std::index_sequence<I...>) {
    (ResetField<I>(record), ...);
  }
  template <size_t I>
  static void ResetField(T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (!Dropped<I>()) record.*(field.pointer) = M{};
  }

  template <size_t... I>
  static void ToJsonFields(Json& out, const T& record, std::index_sequence<I...>) {
    (ToJsonField<I>(out, record), ...);
  }
  template <size_t I>
  static void ToJsonField(Json& out, const T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (kIsMap) {
      out[std::string(field.name)] = JsonForm<M>::To(record.*(field.pointer));
    } else {
      out.push_back(JsonForm<M>::To(record.*(field.pointer)));
    }
  }
  template <size_t... I>
  static bool FromJsonKey(const std::string& key, const Json& value, T& record, std::string& error, bool& known,
                          std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && FromJsonField<I>(key, value, record, error, known)), ...);
    return ok;
  }
  template <size_t I>
  static bool FromJsonField(const std::string& key, const Json& value, T& record, std::string& error, bool& known) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if (known || field.name != key) return true;
    known = true;
    if (!JsonForm<M>::From(value, record.*(field.pointer), error)) {
      error = std::string(T::kName) + " \"" + key + "\": " + error;
      return false;
    }
    return true;
  }
  template <size_t... I>
  static bool FromJsonIndex(const Json& j, T& record, std::string& error, std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && (I >= j.size() || FromJsonElement<I>(j[I], record, error))), ...);
    return ok;
  }
  template <size_t I>
  static bool FromJsonElement(const Json& value, T& record, std::string& error) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if (!JsonForm<M>::From(value, record.*(field.pointer), error)) {
      error = std::string(T::kName) + " [" + std::to_string(I) + "]: " + error;
      return false;
    }
    return true;
  }
};

}  // namespace detail

// ---- RecordCodec ----------------------------------------------------------------

template <typename T>
const RecordCodec<T>& RecordCodec<T>::Instance() {
  static const RecordCodec codec;
  return codec;
}

template <typename T>
RecordCodec<T>::RecordCodec() {
  if constexpr (T::kForm == RecordForm::Map) {
    detail::RecordWalk<T>::InitKeys(*this, std::make_index_sequence<N>{});
  }
}

template <typename T>
size_t RecordCodec<T>::Serialize(std::vector<uint8_t>& buffer, size_t position, const T* record) const {
  MsgPackWriter writer(buffer, position);
  Write(writer, record);
  return writer.written();
}

template <typename T>
platform::Result<Decoded<T>> RecordCodec<T>::Deserialize(std::span<const uint8_t> buffer, size_t position) const {
  MsgPackReader reader(buffer, position);
  Decoded<T> out;
  if (!Read(reader, out.record)) return platform::Result<Decoded<T>>::Fail(ReadError(reader));
  out.bytesRead = reader.position() - position;
  return out;
}

template <typename T>
void RecordCodec<T>::Write(MsgPackWriter& w, const T* record) const {
  using Walk = detail::RecordWalk<T>;
  if (record == nullptr) {
    w.Nil();
    return;
  }
  if constexpr (Walk::kIsMap) {
    w.MapHeader(N);
  } else {
    w.ArrayHeader(N);
  }
  Walk::WriteFields(*this, w, *record, std::make_index_sequence<N>{});
}

template <typename T>
bool RecordCodec<T>::Read(MsgPackReader& r, std::optional<T>& out) const {
  using Walk = detail::RecordWalk<T>;
  if (r.ReadNil()) {
    out.reset();
    return true;
  }
  uint32_t count = 0;
  // A header of the other form fails here ("expected map, found array").
  if (!(Walk::kIsMap ? r.ReadMapHeader(count) : r.ReadArrayHeader(count))) return false;
  if (!r.Enter()) return false;
  T& record = out.emplace();
  Walk::ResetFields(record, std::make_index_sequence<N>{});
  if constexpr (Walk::kIsMap) {
    size_t expected = 0;
    for (uint32_t k = 0; k < count; ++k) {
      std::string_view key;
      if (!r.ReadString(key)) return false;
      const size_t index = Walk::FindKey(*this, key, expected);
      if (index == N) {
        if (!r.Skip()) return false;
        continue;
      }
      expected = index + 1;
      if (!Walk::kReaders[index](r, record)) return false;
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      if (i < N) {
        if (!Walk::kReaders[i](r, record)) return false;
      } else if (!r.Skip()) {
        return false;
      }
    }
  }
  r.Leave();
  return r.ok();
}

template <typename T>
Json RecordCodec<T>::ToJson(const T& record) {
  using Walk = detail::RecordWalk<T>;
  Json out = Walk::kIsMap ? Json::object() : Json::array();
  Walk::ToJsonFields(out, record, std::make_index_sequence<N>{});
  return out;
}

template <typename T>
bool RecordCodec<T>::FromJson(const Json& j, T& record, std::string& error) {
  using Walk = detail::RecordWalk<T>;
  if constexpr (Walk::kIsMap) {
    if (!j.is_object()) return json_detail::Mismatch(error, std::string("an object for ") + std::string(T::kName), j);
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      if (!Walk::FromJsonKey(key, value, record, error, known, std::make_index_sequence<N>{})) return false;
      if (!known) {
        error = std::string(T::kName) + ": unknown key \"" + key + "\"";
        return false;
      }
    }
  } else {
    if (!j.is_array()) return json_detail::Mismatch(error, std::string("an array for ") + std::string(T::kName), j);
    if (j.size() > N) {
      error = std::string(T::kName) + ": more than " + std::to_string(N) + " elements";
      return false;
    }
    if (!Walk::FromJsonIndex(j, record, error, std::make_index_sequence<N>{})) return false;
  }
  return true;
}

template <typename T>
std::string RecordCodec<T>::ReadError(const MsgPackReader& r) {
  // Appended piece by piece: g++ 12 warns (-Warray-bounds) on the chained
  // operator+ form when the header comes precompiled.
  std::string out(T::kName);
  out += ": ";
  out += r.error().empty() ? std::string_view("MessagePack: undecodable") : std::string_view(r.error());
  return out;
}

template <typename T>
size_t RecordCodec<T>::SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const {
  return Serialize(buffer, position, static_cast<const T*>(value));
}

template <typename T>
platform::Result<size_t> RecordCodec<T>::DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                                        void* out) const {
  auto decoded = Deserialize(buffer, position);
  if (!decoded) return platform::Result<size_t>::Fail(decoded.error());
  *static_cast<std::optional<T>*>(out) = std::move(decoded->record);
  return decoded->bytesRead;
}

template <typename T>
platform::Result<std::vector<uint8_t>> RecordCodec<T>::EncodeJson(const Json& json) const {
  std::optional<T> record;
  std::string error;
  if (!JsonForm<std::optional<T>>::From(json, record, error)) {
    return platform::Result<std::vector<uint8_t>>::Fail(std::string(T::kName) + ": " + error);
  }
  std::vector<uint8_t> bytes;
  Serialize(bytes, 0, record ? &*record : nullptr);
  return bytes;
}

template <typename T>
std::vector<uint8_t> RecordCodec<T>::EncodeNew() const {
  const T record;
  std::vector<uint8_t> bytes;
  Serialize(bytes, 0, &record);
  return bytes;
}

template <typename T>
platform::Result<Json> RecordCodec<T>::DecodeToJson(std::span<const uint8_t> body) const {
  auto decoded = Deserialize(body, 0);
  if (!decoded) return platform::Result<Json>::Fail(decoded.error());
  return JsonForm<std::optional<T>>::To(decoded->record);
}

// ---- ValueCodec -----------------------------------------------------------------

template <typename M>
const ValueCodec<M>& ValueCodec<M>::Instance() {
  static const ValueCodec codec;
  return codec;
}

template <typename M>
ValueCodec<M>::ValueCodec() : name_(TypeName<M>::Get()) {}

template <typename M>
size_t ValueCodec<M>::SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const {
  MsgPackWriter w(buffer, position);
  if (value == nullptr) {
    w.Nil();
  } else {
    Wire<Held>::Write(w, Held(*static_cast<const M*>(value)));
  }
  return w.written();
}

template <typename M>
platform::Result<size_t> ValueCodec<M>::DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                                       void* out) const {
  MsgPackReader r(buffer, position);
  auto& target = *static_cast<std::optional<M>*>(out);
  Held value{};
  if (!Wire<Held>::Read(r, value)) return platform::Result<size_t>::Fail(r.error());
  target = std::move(value);
  return r.position() - position;
}

template <typename M>
platform::Result<std::vector<uint8_t>> ValueCodec<M>::EncodeJson(const Json& json) const {
  Held value{};
  std::string error;
  if (!JsonForm<Held>::From(json, value, error)) return platform::Result<std::vector<uint8_t>>::Fail(error);
  std::vector<uint8_t> bytes;
  MsgPackWriter w(bytes);
  Wire<Held>::Write(w, value);
  return bytes;
}

template <typename M>
std::vector<uint8_t> ValueCodec<M>::EncodeNew() const {
  std::vector<uint8_t> bytes;
  MsgPackWriter w(bytes);
  Wire<Held>::Write(w, Held(M{}));
  return bytes;
}

template <typename M>
platform::Result<Json> ValueCodec<M>::DecodeToJson(std::span<const uint8_t> body) const {
  MsgPackReader r(body);
  Held value{};
  if (!Wire<Held>::Read(r, value)) return platform::Result<Json>::Fail(r.error());
  return JsonForm<Held>::To(value);
}

// ---- whole bodies -----------------------------------------------------------------

template <Record T>
std::vector<uint8_t> EncodeRecord(const T& record) {
  std::vector<uint8_t> bytes;
  RecordCodec<T>::Instance().Serialize(bytes, 0, &record);
  return bytes;
}

template <Record T>
platform::Result<T> DecodeRecord(std::span<const uint8_t> body) {
  auto decoded = RecordCodec<T>::Instance().Deserialize(body, 0);
  if (!decoded) return platform::Result<T>::Fail(decoded.error());
  if (!decoded->record) {
    return platform::Result<T>::Fail("MessagePack: nil where " + std::string(T::kName) + " is expected");
  }
  return std::move(*decoded->record);
}

}  // namespace kestrova::api
