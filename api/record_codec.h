#pragma once
// The MessagePack codecs of the server records, built from each record's
// member table (api/record.h). Map records copy pre-encoded keys when writing
// and match received keys on their raw bytes when reading; array records
// address members by index. Member types are dispatched at compile time
// (records, then collections and enums, then primitives); RecordCodecResolver
// finds the same codecs by type at run time.
//
// Contents:
//   Json               the JSON form of records, for the developer tools and tests
//   Decoded<T>         a record read from a buffer, and the bytes it took
//   IRecordCodec       what every codec offers without its type known at compile time
//   RecordCodec<T>     the codec of record T
//   ValueCodec<M>      the codec of a list, map or enumeration records use as a member
//   EncodeRecord(r)    a whole request body
//   DecodeRecord<T>(b) a whole answer body
//   (record_codec_detail.h: wire and JSON forms of member types, and the bodies)

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <type_traits>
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

namespace detail {
template <typename T>
struct RecordWalk;
}  // namespace detail

template <typename T>
class RecordCodec final : public IRecordCodec {
 public:
  static const RecordCodec& Instance();

  // Writes the record (or nil for null) at `position`; returns the bytes written.
  size_t Serialize(std::vector<uint8_t>& buffer, size_t position, const T* record) const;
  platform::Result<Decoded<T>> Deserialize(std::span<const uint8_t> buffer, size_t position) const;

  void Write(MsgPackWriter& w, const T* record) const;
  // Every member starts at its zero value, whatever the constructor set,
  // except the Params "id" whose received value is dropped.
  bool Read(MsgPackReader& r, std::optional<T>& out) const;

  static Json ToJson(const T& record);
  // Members absent from the JSON keep the values `record` already holds.
  static bool FromJson(const Json& j, T& record, std::string& error);

  // "LoginApi.Response: MessagePack: truncated body at offset 812"
  static std::string ReadError(const MsgPackReader& r);

  // IRecordCodec
  std::string_view Name() const override { return T::kName; }
  std::type_index Type() const override { return typeid(T); }
  bool IsRecord() const override { return true; }
  size_t SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const override;
  platform::Result<size_t> DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                          void* out) const override;
  platform::Result<std::vector<uint8_t>> EncodeJson(const Json& json) const override;
  std::vector<uint8_t> EncodeNew() const override;
  platform::Result<Json> DecodeToJson(std::span<const uint8_t> body) const override;

 private:
  friend struct detail::RecordWalk<T>;
  static constexpr size_t N = std::tuple_size_v<decltype(records::MembersOf<T>())>;
  static_assert(N <= 15, "record headers are one byte");

  RecordCodec();

  std::array<std::string_view, N> keys_{};
  std::vector<uint8_t> encodedKeys_;  // the map keys as MessagePack strings, back to back
  std::array<size_t, N + 1> keyOffsets_{};
};

template <typename M>
class ValueCodec final : public IRecordCodec {
 public:
  static const ValueCodec& Instance();
  std::string_view Name() const override { return name_; }
  std::type_index Type() const override { return typeid(M); }
  bool IsRecord() const override { return false; }
  size_t SerializeAny(std::vector<uint8_t>& buffer, size_t position, const void* value) const override;
  platform::Result<size_t> DeserializeAny(std::span<const uint8_t> buffer, size_t position,
                                          void* out) const override;
  platform::Result<std::vector<uint8_t>> EncodeJson(const Json& json) const override;
  std::vector<uint8_t> EncodeNew() const override;
  platform::Result<Json> DecodeToJson(std::span<const uint8_t> body) const override;

 private:
  // Collections are held by records as std::optional<M>; enumerations bare.
  using Held = std::conditional_t<std::is_enum_v<M>, M, std::optional<M>>;
  ValueCodec();
  std::string name_;
};

template <Record T>
std::vector<uint8_t> EncodeRecord(const T& record);

// Fails on nil as on undecodable bytes.
template <Record T>
platform::Result<T> DecodeRecord(std::span<const uint8_t> body);

}  // namespace kestrova::api

#include "api/record_codec_detail.h"
