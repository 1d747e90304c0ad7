#pragma once
// The codecs of every server record are compiled once, in the
// api/record_codecs_*.cpp files; a unit that includes this header links to
// them instead of building its own copies, which keeps each unit small.

#include "api/record_codec.h"
#include "api/record_list.h"

namespace kestrova::api {

#define KESTROVA_API_EXTERN_CODEC(T) extern template class RecordCodec<T>;
KESTROVA_API_RECORDS(KESTROVA_API_EXTERN_CODEC)
#undef KESTROVA_API_EXTERN_CODEC

}  // namespace kestrova::api
