// api_records: look at the game server's records.
//   api_records list                   every record by name
//   api_records encode TYPE [JSON]     a record built from JSON (or newly constructed) as hex
//   api_records decode TYPE FILE       a MessagePack body shown as the record's JSON

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "api/record_codec_resolver.h"

namespace {

using kestrova::api::IRecordCodec;
using kestrova::api::Json;
using kestrova::api::RecordCodecResolver;

bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

const IRecordCodec* Find(const std::string& type) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName(type);
  if (codec == nullptr) std::cerr << "api_records: unknown record type " << type << " (see api_records list)\n";
  return codec;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

int Encode(const std::string& type, const std::string& jsonFile) {
  const IRecordCodec* codec = Find(type);
  if (codec == nullptr) return 2;
  if (jsonFile.empty()) {
    std::cout << Hex(codec->EncodeNew()) << "\n";
    return 0;
  }
  std::vector<uint8_t> text;
  if (!ReadAll(jsonFile, text)) {
    std::cerr << "api_records: cannot read " << jsonFile << "\n";
    return 1;
  }
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) {
    std::cerr << "api_records: " << jsonFile << " is not JSON\n";
    return 1;
  }
  auto bytes = codec->EncodeJson(json);
  if (!bytes.ok()) {
    std::cerr << "api_records: " << bytes.error() << "\n";
    return 1;
  }
  std::cout << Hex(*bytes) << "\n";
  return 0;
}

int Decode(const std::string& type, const std::string& file) {
  const IRecordCodec* codec = Find(type);
  if (codec == nullptr) return 2;
  std::vector<uint8_t> bytes;
  if (!ReadAll(file, bytes)) {
    std::cerr << "api_records: cannot read " << file << "\n";
    return 1;
  }
  auto json = codec->DecodeToJson(bytes);
  if (!json.ok()) {
    std::cerr << "api_records: " << json.error() << "\n";
    return 1;
  }
  std::cout << json->dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Look at the game server's records: list them, encode one from JSON, decode a body"};
  app.require_subcommand(1);
  auto* list = app.add_subcommand("list", "every registered record by name");
  std::string type;
  std::string file;
  auto* encode = app.add_subcommand("encode", "a record built from JSON (absent members keep their defaults), as hex");
  encode->add_option("TYPE", type, "record name, e.g. UserStatusApi.Request")->required();
  encode->add_option("JSON_FILE", file, "map records as objects by wire key, array records as arrays");
  auto* decode = app.add_subcommand("decode", "a MessagePack body shown as the record's JSON");
  decode->add_option("TYPE", type, "record name, e.g. LoginApi.Response")->required();
  decode->add_option("FILE", file, "the body's bytes")->required();
  CLI11_PARSE(app, argc, argv);

  if (list->parsed()) {
    for (const IRecordCodec* codec : RecordCodecResolver::Records()) std::cout << codec->Name() << "\n";
    return 0;
  }
  if (encode->parsed()) return Encode(type, file);
  return Decode(type, file);
}
