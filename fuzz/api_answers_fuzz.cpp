// Server answers: arbitrary bytes decoded as every answer record never crash;
// whatever decodes encodes to bytes that decode to the same record again, and
// any bytes render as JSON text or fail cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "api/msgpack_json.h"
#include "api/record_codec_resolver.h"

namespace api = kestrova::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const api::IRecordCodec*> answers = [] {
    std::vector<const api::IRecordCodec*> out;
    for (const api::IRecordCodec* codec : api::RecordCodecResolver::Records()) {
      if (codec->Name().ends_with(".Response")) out.push_back(codec);
    }
    return out;
  }();
  const std::span<const uint8_t> bytes(data, size);
  for (const api::IRecordCodec* codec : answers) {
    auto json = codec->DecodeToJson(bytes);
    if (!json.ok()) continue;
    auto encoded = codec->EncodeJson(*json);
    if (!encoded.ok()) std::abort();
    auto again = codec->DecodeToJson(*encoded);
    if (!again.ok() || *again != *json) std::abort();
  }
  (void)api::MsgPackToJson(bytes);
  return 0;
}
