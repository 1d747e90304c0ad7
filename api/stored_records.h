#pragma once
// Records the game service keeps in the app's file store, read and saved whole.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"

namespace kestrova::api {

template <typename T>
std::optional<T> ReadStored(const char* name) {
  data::EnsureLocalRecords();
  auto bytes = data::FileStore::Read(name);
  if (!bytes) return std::nullopt;
  return data::BinarySerializer::Deserialize<T>(*bytes);
}

template <typename T>
void SaveStored(const char* name, const T& value) {
  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(value, options);
  if (bytes) (void)data::FileStore::Save(name, *bytes);
}

// The stored types, compiled once in api/stored_records.cpp: their serializer
// type tables are large.
using StoredStrings = std::map<std::string, std::string>;
extern template std::optional<StoredStrings> ReadStored<StoredStrings>(const char*);
extern template void SaveStored<StoredStrings>(const char*, const StoredStrings&);
extern template std::optional<std::shared_ptr<data::DramaData>> ReadStored<std::shared_ptr<data::DramaData>>(
    const char*);
extern template void SaveStored<std::shared_ptr<data::DramaData>>(const char*, const std::shared_ptr<data::DramaData>&);
extern template std::optional<std::shared_ptr<data::I18NData>> ReadStored<std::shared_ptr<data::I18NData>>(
    const char*);
extern template void SaveStored<std::shared_ptr<data::I18NData>>(const char*, const std::shared_ptr<data::I18NData>&);

}  // namespace kestrova::api
