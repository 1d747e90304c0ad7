// The round-trip steps of one share of the records (round_trip_records.h).
#include "tests/api/round_trip_records.h"

namespace kestrova::api::round_trip {

#define KESTROVA_ROUND_TRIP(T)          \
  template void RoundTrip<T>(uint32_t); \
  template void PinnedLines<T>(std::ostream&);
KESTROVA_API_RECORDS_LOAD(KESTROVA_ROUND_TRIP)
#undef KESTROVA_ROUND_TRIP

}  // namespace kestrova::api::round_trip
