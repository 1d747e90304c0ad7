#pragma once
// RecordCodec<T>: the one MessagePack codec of a record type, built from its
// member table. Map records copy pre-encoded keys when writing and match
// received keys on their raw bytes when reading; array records address members
// by index. Member types are dispatched at compile time (the "codec chain":
// records, then collections and enums, then primitives); RecordCodecResolver
// finds the same codecs by type at run time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/msgpack_reader.h"
#include "api/msgpack_writer.h"
#include "api/record.h"
#include "platform/core/result.h"

namespace kestrova::api {

using Json = nlohmann::ordered_json;

template <typename T>
struct Decoded {
  std::optional<T> record;  // null when the body held nil
  size_t bytesRead = 0;
};

// What every codec offers without knowing its type at compile time: the
// resolver, the developer tool and the generic tests use it.
class IRecordCodec {
 public:
  virtual ~IRecordCodec() = default;
  virtual std::string_view Name() const = 0;
  virtual std::type_index Type() const = 0;
  virtual bool IsRecord() const = 0;
  // `value` points at the value (a record, list, map or enum), or is null.
  virtual size_t SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const = 0;
  // `out` points at a std::optional of the codec's type; returns the bytes read.
  virtual platform::Result<size_t> DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                                  void* out) const = 0;
  // A value built from JSON (absent members keep the constructor's defaults), encoded.
  virtual platform::Result<std::vector<uint8_t>> EncodeJson(const Json& json) const = 0;
  // A newly constructed value, encoded.
  virtual std::vector<uint8_t> EncodeNew() const = 0;
  // The whole body decoded, shown as JSON (null for nil).
  virtual platform::Result<Json> DecodeToJson(std::span<const uint8_t> body) const = 0;
};

template <typename T>
class RecordCodec;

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
struct TypeName<E> { static std::string Get() { return std::string(EnumInfo<E>::kName); } };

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

// ---- the record codec ---------------------------------------------------------

template <typename T>
class RecordCodec final : public IRecordCodec {
  static constexpr auto kFields = T::Fields();
  static constexpr size_t N = std::tuple_size_v<std::remove_const_t<decltype(kFields)>>;
  static constexpr bool kIsMap = T::kForm == RecordForm::Map;
  static_assert(N <= 15, "record headers are one byte");
  using Reader = bool (*)(MsgPackReader&, T&);

 public:
  static const RecordCodec& Instance() {
    static const RecordCodec codec;
    return codec;
  }

  // Writes the record (or nil for null) at `position`; returns the bytes written.
  size_t Serialize(std::vector<uint8_t>& buffer, size_t position, const T* record) const {
    MsgPackWriter writer(buffer, position);
    Write(writer, record);
    return writer.written();
  }

  platform::Result<Decoded<T>> Deserialize(std::span<const uint8_t> buffer, size_t position) const {
    MsgPackReader reader(buffer, position);
    Decoded<T> out;
    if (!Read(reader, out.record)) return platform::Result<Decoded<T>>::Fail(ReadError(reader));
    out.bytesRead = reader.position() - position;
    return out;
  }

  void Write(MsgPackWriter& w, const T* record) const {
    if (record == nullptr) {
      w.Nil();
      return;
    }
    if constexpr (kIsMap) {
      w.MapHeader(N);
    } else {
      w.ArrayHeader(N);
    }
    WriteFields(w, *record, std::make_index_sequence<N>{});
  }

  bool Read(MsgPackReader& r, std::optional<T>& out) const {
    if (r.ReadNil()) {
      out.reset();
      return true;
    }
    uint32_t count = 0;
    // A header of the other form fails here ("expected map, found array").
    if (!(kIsMap ? r.ReadMapHeader(count) : r.ReadArrayHeader(count))) return false;
    if (!r.Enter()) return false;
    T& record = out.emplace();
    ResetFields(record, std::make_index_sequence<N>{});
    if constexpr (kIsMap) {
      size_t expected = 0;
      for (uint32_t k = 0; k < count; ++k) {
        std::string_view key;
        if (!r.ReadString(key)) return false;
        const size_t index = FindKey(key, expected);
        if (index == N) {
          if (!r.Skip()) return false;
          continue;
        }
        expected = index + 1;
        if (!kReaders[index](r, record)) return false;
      }
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        if (i < N) {
          if (!kReaders[i](r, record)) return false;
        } else if (!r.Skip()) {
          return false;
        }
      }
    }
    r.Leave();
    return r.ok();
  }

  static Json ToJson(const T& record) {
    Json out = kIsMap ? Json::object() : Json::array();
    ToJsonFields(out, record, std::make_index_sequence<N>{});
    return out;
  }

  // Members absent from the JSON keep the values `record` already holds.
  static bool FromJson(const Json& j, T& record, std::string& error) {
    if constexpr (kIsMap) {
      if (!j.is_object()) return json_detail::Mismatch(error, std::string("an object for ") + std::string(T::kName), j);
      for (const auto& [key, value] : j.items()) {
        bool known = false;
        if (!FromJsonKey(key, value, record, error, known, std::make_index_sequence<N>{})) return false;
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
      if (!FromJsonIndex(j, record, error, std::make_index_sequence<N>{})) return false;
    }
    return true;
  }

  // IRecordCodec
  std::string_view Name() const override { return T::kName; }
  std::type_index Type() const override { return typeid(T); }
  bool IsRecord() const override { return true; }
  size_t SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const override {
    return Serialize(buffer, position, static_cast<const T*>(value));
  }
  platform::Result<size_t> DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                          void* out) const override {
    auto decoded = Deserialize(buffer, position);
    if (!decoded) return platform::Result<size_t>::Fail(decoded.error());
    *static_cast<std::optional<T>*>(out) = std::move(decoded->record);
    return decoded->bytesRead;
  }
  platform::Result<std::vector<uint8_t>> EncodeJson(const Json& json) const override {
    std::optional<T> record;
    std::string error;
    if (!JsonForm<std::optional<T>>::From(json, record, error)) {
      return platform::Result<std::vector<uint8_t>>::Fail(std::string(T::kName) + ": " + error);
    }
    std::vector<uint8_t> bytes;
    Serialize(bytes, 0, record ? &*record : nullptr);
    return bytes;
  }
  std::vector<uint8_t> EncodeNew() const override {
    const T record;
    std::vector<uint8_t> bytes;
    Serialize(bytes, 0, &record);
    return bytes;
  }
  platform::Result<Json> DecodeToJson(std::span<const uint8_t> body) const override {
    auto decoded = Deserialize(body, 0);
    if (!decoded) return platform::Result<Json>::Fail(decoded.error());
    return JsonForm<std::optional<T>>::To(decoded->record);
  }

  // "LoginApi.Response: MessagePack: truncated body at offset 812"
  static std::string ReadError(const MsgPackReader& r) {
    return std::string(T::kName) + ": " + (r.error().empty() ? std::string("MessagePack: undecodable") : r.error());
  }

 private:
  RecordCodec() {
    if constexpr (kIsMap) {
      InitKeys(std::make_index_sequence<N>{});
    }
  }

  template <size_t... I>
  void InitKeys(std::index_sequence<I...>) {
    ((keys_[I] = std::get<I>(kFields).key), ...);
    size_t offset = 0;
    for (size_t i = 0; i < N; ++i) {
      const auto encoded = EncodeMsgPackString(keys_[i]);
      encodedKeys_.insert(encodedKeys_.end(), encoded.begin(), encoded.end());
      keyOffsets_[i] = offset;
      offset += encoded.size();
    }
    keyOffsets_[N] = offset;
  }

  size_t FindKey(std::string_view key, size_t expected) const {
    if (expected < N && keys_[expected] == key) return expected;
    for (size_t i = 0; i < N; ++i) {
      if (keys_[i] == key) return i;
    }
    return N;
  }

  template <size_t... I>
  void WriteFields(MsgPackWriter& w, const T& record, std::index_sequence<I...>) const {
    (WriteField<I>(w, record), ...);
  }
  template <size_t I>
  void WriteField(MsgPackWriter& w, const T& record) const {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (kIsMap) w.Raw(encodedKeys_.data() + keyOffsets_[I], keyOffsets_[I + 1] - keyOffsets_[I]);
    Wire<M>::Write(w, record.*(field.member));
  }

  template <size_t I>
  static bool ReadField(MsgPackReader& r, T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (kIsMap && field.dropOnDecode) {
      M ignored{};
      return Wire<M>::Read(r, ignored);
    } else {
      return Wire<M>::Read(r, record.*(field.member));
    }
  }
  template <size_t... I>
  static constexpr std::array<Reader, N> MakeReaders(std::index_sequence<I...>) {
    return {&ReadField<I>...};
  }
  static constexpr std::array<Reader, N> kReaders = MakeReaders(std::make_index_sequence<N>{});

  // Every member starts at its zero value, whatever the constructor set, except
  // the Params "id" whose received value is dropped.
  template <size_t... I>
  static void ResetFields(T& record, std::index_sequence<I...>) {
    (ResetField<I>(record), ...);
  }
  template <size_t I>
  static void ResetField(T& record) {
    constexpr auto field = std::get<I>(kFields);
    using M = typename decltype(field)::Type;
    if constexpr (!(kIsMap && field.dropOnDecode)) record.*(field.member) = M{};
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
      out[std::string(field.key)] = JsonForm<M>::To(record.*(field.member));
    } else {
      out.push_back(JsonForm<M>::To(record.*(field.member)));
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
    if (known || field.key != key) return true;
    known = true;
    if (!JsonForm<M>::From(value, record.*(field.member), error)) {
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
    if (!JsonForm<M>::From(value, record.*(field.member), error)) {
      error = std::string(T::kName) + " [" + std::to_string(I) + "]: " + error;
      return false;
    }
    return true;
  }

  std::array<std::string_view, N> keys_{};
  std::vector<uint8_t> encodedKeys_;
  std::array<size_t, N + 1> keyOffsets_{};
};

// Codec of a collection (list or map, held as std::optional<M> by records) or
// of an enumeration that records use as a member type.
template <typename M>
class ValueCodec final : public IRecordCodec {
  static constexpr bool kIsEnum = std::is_enum_v<M>;
  using Held = std::conditional_t<kIsEnum, M, std::optional<M>>;

 public:
  static const ValueCodec& Instance() {
    static const ValueCodec codec;
    return codec;
  }
  std::string_view Name() const override { return name_; }
  std::type_index Type() const override { return typeid(M); }
  bool IsRecord() const override { return false; }
  size_t SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const override {
    MsgPackWriter w(buffer, position);
    if (value == nullptr) {
      w.Nil();
    } else {
      Wire<Held>::Write(w, Held(*static_cast<const M*>(value)));
    }
    return w.written();
  }
  platform::Result<size_t> DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                          void* out) const override {
    MsgPackReader r(buffer, position);
    auto& target = *static_cast<std::optional<M>*>(out);
    Held value{};
    if (!Wire<Held>::Read(r, value)) return platform::Result<size_t>::Fail(r.error());
    target = std::move(value);
    return r.position() - position;
  }
  platform::Result<std::vector<uint8_t>> EncodeJson(const Json& json) const override {
    Held value{};
    std::string error;
    if (!JsonForm<Held>::From(json, value, error)) return platform::Result<std::vector<uint8_t>>::Fail(error);
    std::vector<uint8_t> bytes;
    MsgPackWriter w(bytes);
    Wire<Held>::Write(w, value);
    return bytes;
  }
  std::vector<uint8_t> EncodeNew() const override {
    std::vector<uint8_t> bytes;
    MsgPackWriter w(bytes);
    Wire<Held>::Write(w, Held(M{}));
    return bytes;
  }
  platform::Result<Json> DecodeToJson(std::span<const uint8_t> body) const override {
    MsgPackReader r(body);
    Held value{};
    if (!Wire<Held>::Read(r, value)) return platform::Result<Json>::Fail(r.error());
    return JsonForm<Held>::To(value);
  }

 private:
  ValueCodec() : name_(TypeName<M>::Get()) {}
  std::string name_;
};

// Whole bodies: a request encoded for sending, an answer decoded from the wire.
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
