// The codecs of these records, compiled once here (api/record_codecs.h):
// asset commands 012003 and 012004.
#include "api/record_codecs.h"

namespace kestrova::api {

#define KESTROVA_API_CODEC(T) template class RecordCodec<T>;
KESTROVA_API_RECORDS_ASSET_COMMANDS_2(KESTROVA_API_CODEC)
#undef KESTROVA_API_CODEC

}  // namespace kestrova::api
