#pragma once
// Finds the codec of a server record type, of a collection type that records
// use as a member, or of an enumeration they carry. Codecs are created on first
// use and live for the rest of the run.

#include <string_view>
#include <typeindex>
#include <vector>

#include "api/record_codec.h"

namespace kestrova::api {

class RecordCodecResolver {
 public:
  // None for a type outside the server records (primitives are the writer's own).
  static const IRecordCodec* GetCodec(std::type_index type);
  template <typename T>
  static const IRecordCodec* GetCodec() {
    return GetCodec(std::type_index(typeid(T)));
  }
  // By the record's name ("UserStatusApi.Request") or a collection's ("List<string>").
  static const IRecordCodec* FindByName(std::string_view name);
  // Every registered record (not collections or enums), in registration order.
  static std::vector<const IRecordCodec*> Records();
  // Every registered codec.
  static std::vector<const IRecordCodec*> All();
};

}  // namespace kestrova::api
