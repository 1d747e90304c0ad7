// The second part of the walk over the records' members (api/record_codec_registry.h).
#include "api/record_codec_registry.h"

namespace kestrova::api {

void RecordCodecRegistry::WalkLaterRecords() { WalkRecords<kLaterRecords, kRecords>(); }

}  // namespace kestrova::api
