// Every registered record with random member values survives encode and
// decode, and its bytes are standard MessagePack to msgpack-cxx.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/api/round_trip_records.h"

namespace kestrova::api {
namespace {

using round_trip::PinnedLines;
using round_trip::RoundTrip;

template <typename... T>
void RoundTripAll(TypeList<T...>, uint32_t seed) {
  (RoundTrip<T>(seed), ...);
}

TEST(RoundTrip, EveryRecordWithRandomMembers) {
  for (uint32_t seed = 1; seed <= 40; ++seed) RoundTripAll(AllRecords{}, seed);
}

TEST(RoundTrip, ConstructedRecordsKeepTheirDefaults) {
  RoundTripAll(AllRecords{}, 0);  // seed 0 still randomises; the plain constructor case:
  LoginApi::Request request;
  EXPECT_TRUE(*DecodeRecord<LoginApi::Request>(EncodeRecord(request)) == request);
  AdBanner banner;
  EXPECT_TRUE(*DecodeRecord<AdBanner>(EncodeRecord(banner)) == banner);
}

// The exact bytes of every registered record, pinned in a fixture: the
// constructed record in full, and records filled from a few seeds by size and
// hash. Any change to a key, a form, the member order or an encoding shows
// here. KESTROVA_WRITE_WIRE_BYTES=<file> writes the fixture afresh instead.
template <typename... T>
std::string PinnedAll(TypeList<T...>) {
  std::ostringstream out;
  (PinnedLines<T>(out), ...);
  return out.str();
}

TEST(RoundTrip, BytesOfEveryRecordArePinned) {
  const std::string now = PinnedAll(AllRecords{});
  if (const char* write = std::getenv("KESTROVA_WRITE_WIRE_BYTES")) {
    std::ofstream(write) << now;
    GTEST_SKIP() << "wrote " << write;
  }
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/api/wire_bytes.txt");
  ASSERT_TRUE(in) << "missing tests/fixtures/api/wire_bytes.txt";
  std::stringstream pinned;
  pinned << in.rdbuf();
  std::istringstream want(pinned.str()), got(now);
  std::string wantLine, gotLine;
  size_t line = 0;
  while (std::getline(want, wantLine)) {
    ++line;
    ASSERT_TRUE(std::getline(got, gotLine)) << "fewer records than pinned, at line " << line;
    EXPECT_EQ(gotLine, wantLine) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, gotLine)) << "more records than pinned: " << gotLine;
}

}  // namespace
}  // namespace kestrova::api
