// The codecs of these records, compiled once here (api/record_codecs.h):
// error and log reports.
#include "api/record_codecs.h"

namespace kestrova::api {

#define KESTROVA_API_CODEC(T) template class RecordCodec<T>;
KESTROVA_API_RECORDS_ERROR_REPORTS(KESTROVA_API_CODEC)
#undef KESTROVA_API_CODEC

}  // namespace kestrova::api
