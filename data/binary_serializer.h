#pragma once
// BinarySerializer: record graphs to and from the "TBSD" binary object format.
//
// A file is a 14-byte header (magic "TBSD", version 2, compression code,
// payload length, CRC-32 of the payload) and a payload: a table of the record
// types used, a pool of the texts that occur twice or more, and one tagged
// root value. Version 1 files (the bare payload after the version byte) are
// read too. Records are written from their registered tables (record_type.h),
// so one description serves writing, reading and tools.
//
// Read errors never throw: the reported ones go to ReadOptions::onError and
// leave a member at its default; format errors (short data, bad counts, a
// record tag naming no type) end the read with no result, also told through
// onError.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/record_registry.h"
#include "records/record_type.h"
#include "records/value.h"
#include "platform/core/result.h"

namespace kestrova::data {

enum class Compression : uint8_t { None = 0, Zlib = 1, Deflate = 2 };

// Tags of values at 248 and above; lower tags are type-table indexes.
enum class TypeCode : uint8_t {
  Int = 248,
  Float = 249,
  String = 250,
  PooledString = 251,
  List = 252,
  Dictionary = 253,
  Reserved = 254,
  Null = 255,
};

struct WriteOptions {
  bool enumsAsStrings = false;
  Compression compression = Compression::Zlib;
  // The app writes version 2 only; tools may write version 1 (no compression).
  uint8_t version = 2;
  const RecordRegistry* registry = nullptr;  // null: RecordRegistry::Global()
};

// Makes a record for a stored class name that the registry does not know;
// an empty instance means "none".
using TypeFactory = std::function<RecordInstance(const std::string& storedName)>;

struct ReadOptions {
  TypeFactory typeFactory;
  std::function<void(const std::string&)> onError;
  const RecordRegistry* registry = nullptr;  // null: RecordRegistry::Global()
};

// One entry of a file's type table.
struct TypeEntry {
  uint32_t index = 0;
  std::string name;
  std::vector<std::string> members;
};

class BinarySerializer {
 public:
  static constexpr uint8_t Magic[4] = {0x54, 0x42, 0x53, 0x44};
  static constexpr uint8_t Version = 2;
  static constexpr size_t kHeaderSize = 14;
  // Hard limits that bound what a file can make the reader allocate or recurse.
  static constexpr int32_t kMaxPayloadBytes = 256 * 1024 * 1024;
  static constexpr int32_t kMaxCount = 16 * 1024 * 1024;
  static constexpr int kMaxDepth = 200;

  template <typename T>
  static platform::Result<std::vector<uint8_t>> Serialize(const T& value, const WriteOptions& options = {}) {
    return Serialize(TypeOf<T>(), &value, options);
  }
  static platform::Result<std::vector<uint8_t>> Serialize(const TypeInfo* type, const void* value,
                                                          const WriteOptions& options);

  // The root read as T (a record pointer, a record, a container, ...), or
  // nothing: a null root, a root of another type, or a read that failed.
  template <typename T>
  static std::optional<T> Deserialize(std::span<const uint8_t> bytes, const ReadOptions& options = {}) {
    T value{};
    if (!DeserializeInto(bytes, TypeOf<T>(), &value, options)) return std::nullopt;
    return value;
  }
  template <typename T>
  static std::shared_ptr<T> DeserializeRecord(std::span<const uint8_t> bytes, const ReadOptions& options = {}) {
    auto root = Deserialize<std::shared_ptr<T>>(bytes, options);
    return root ? *root : nullptr;
  }
  static bool DeserializeInto(std::span<const uint8_t> bytes, const TypeInfo* type, void* value,
                              const ReadOptions& options);

  // The file read with no record types: records become Value::Record. A null
  // root gives a null Value; a failed read gives nothing.
  static std::optional<Value> DeserializeUntyped(std::span<const uint8_t> bytes, const ReadOptions& options = {});

  // True when bytes hold at least 8 bytes and begin with the magic.
  static bool HasMagic(std::span<const uint8_t> bytes);

  // Whole-buffer compression at the default level.
  static std::optional<std::vector<uint8_t>> CompressZlib(std::span<const uint8_t> bytes);
  static std::optional<std::vector<uint8_t>> CompressDeflate(std::span<const uint8_t> bytes);
};

}  // namespace kestrova::data
