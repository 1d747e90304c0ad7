#include "api/record_codec_resolver.h"

#include "api/record_codec_registry.h"

namespace kestrova::api {

RecordCodecRegistry::RecordCodecRegistry() {
  AddRecords(AllRecords{});
  WalkRecords<0, kLaterRecords>();
  WalkLaterRecords();
  RegisterEnums(ExtraEnums{});
}

namespace {

using Entry = RecordCodecRegistry::Entry;

const RecordCodecRegistry& TheRegistry() {
  static const RecordCodecRegistry registry;
  return registry;
}

}  // namespace

const IRecordCodec* RecordCodecResolver::GetCodec(std::type_index type) {
  for (const Entry& e : TheRegistry().entries()) {
    if (e.type == type) return &e.codec();
  }
  return nullptr;
}

const IRecordCodec* RecordCodecResolver::FindByName(std::string_view name) {
  for (const Entry& e : TheRegistry().entries()) {
    const IRecordCodec& codec = e.codec();
    if (codec.Name() == name) return &codec;
  }
  return nullptr;
}

std::vector<const IRecordCodec*> RecordCodecResolver::Records() {
  std::vector<const IRecordCodec*> out;
  for (const Entry& e : TheRegistry().entries()) {
    if (e.isRecord) out.push_back(&e.codec());
  }
  return out;
}

std::vector<const IRecordCodec*> RecordCodecResolver::All() {
  std::vector<const IRecordCodec*> out;
  for (const Entry& e : TheRegistry().entries()) out.push_back(&e.codec());
  return out;
}

}  // namespace kestrova::api
