// Every registered record with random member values survives encode and
// decode, and its bytes are standard MessagePack to msgpack-cxx.

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "api/record_codec_resolver.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

// Draws values from one seeded generator. The output of std::mt19937 is fixed by the C++ standard,
// and the plain remainders below avoid the library distributions, whose results may differ between
// standard libraries. The order of the draws matters: one draw added, dropped or moved shifts the
// values that follow and so changes the hashes that PinnedLines writes.
class Randomizer {
 public:
  explicit Randomizer(uint32_t seed) : rng_(seed) {}

  int32_t Int() {
    // The values sit on both sides of the limits where MessagePack changes the width of an
    // integer, such as 127 and 128, -32 and -33, or 65535 and 65536.
    static constexpr int32_t kEdges[] = {0, 1, -1, 127, 128, 255, 256, -32, -33, -128, -129, 65535, 65536,
                                         -32768, -32769, INT32_MAX, INT32_MIN};
    if (Chance(2)) return kEdges[Below(std::size(kEdges))];
    return static_cast<int32_t>(rng_());
  }
  std::string Text() {
    // A fixstr header holds up to 31 bytes and a str8 header up to 255, so 32 and 256 force the
    // next larger form.
    static constexpr size_t kLengths[] = {0, 1, 31, 32, 255, 256};
    const size_t length = Chance(3) ? kLengths[Below(std::size(kLengths))] : Below(40);
    // The length is a lower bound. The three-byte character is added whole to keep the text valid
    // UTF-8, so with a length of 31 and 30 bytes written it ends at 33.
    std::string out;
    while (out.size() < length) out += Chance(8) ? "\xe3\x81\x82" : std::string(1, static_cast<char>('a' + Below(26)));
    return out;
  }

  void Fill(int32_t& v) { v = Int(); }
  void Fill(bool& v) { v = Chance(2); }
  template <typename E>
    requires std::is_enum_v<E>
  void Fill(E& v) {
    // The number need not be a named enumerator, so the codecs must carry unknown enum values
    // unchanged.
    v = static_cast<E>(Int());
  }
  void Fill(std::optional<std::string>& v) {
    if (Chance(5)) {
      v.reset();
    } else {
      v = Text();
    }
  }
  template <typename E>
  void Fill(std::optional<std::vector<E>>& v) {
    // The depth limits here and in the record overload end the recursion for records that contain
    // themselves. The chance is drawn first, so it uses up a number even when the depth decides.
    if (Chance(5) || depth_ > 3) {
      v.reset();
      return;
    }
    ++depth_;
    // A fixarray header holds at most 15 elements, so a list of 16 to 19 takes the larger form. A
    // size of 0 gives an empty list, which is not the same as null.
    auto& list = v.emplace(Chance(6) ? 16 + Below(4) : Below(4));
    for (E& e : list) Fill(e);
    --depth_;
  }
  template <typename M>
  void Fill(std::optional<OrderedMap<M>>& v) {
    if (Chance(5)) {
      v.reset();
      return;
    }
    auto& map = v.emplace();
    const size_t count = Chance(6) ? 16 + Below(4) : Below(4);
    for (size_t i = 0; i < count; ++i) {
      M value{};
      Fill(value);
      // Without the index two empty texts would share a key; with it they become "#0" and "#1".
      map.Set(Text() + "#" + std::to_string(i), std::move(value));  // keys unique
    }
  }
  template <Record R>
  void Fill(std::optional<R>& v) {
    if (Chance(5) || depth_ > 4) {
      v.reset();
      return;
    }
    ++depth_;
    FillRecord(v.emplace());
    --depth_;
  }

  // Members without a wire position and Params ids keep the constructor's value.
  template <Record R>
  void FillRecord(R& record) {
    // The fold over the comma operator visits the members in the order MembersOf lists them, and
    // the type of each member picks the Fill overload.
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                if (field.kind != records::MemberKind::DroppedOnDecode) Fill(record.*(field.pointer));
              }(),
              ...);
        },
        records::MembersOf<R>());
  }

 private:
  bool Chance(uint32_t oneIn) { return rng_() % oneIn == 0; }
  // Gives 0 to n - 1, so n must not be zero.
  size_t Below(size_t n) { return rng_() % n; }

  std::mt19937 rng_;
  int depth_ = 0;
};

// Checks one record in three ways: back through DecodeRecord, through msgpack-cxx, and through
// JSON. A failed ASSERT leaves only this call, so the records after it are still tested.
template <Record T>
void RoundTrip(uint32_t seed) {
  Randomizer random(seed);
  T record;
  random.FillRecord(record);
  const auto bytes = EncodeRecord(record);
  auto decoded = DecodeRecord<T>(bytes);
  ASSERT_TRUE(decoded.ok()) << T::kName << " seed " << seed << ": " << decoded.error();
  EXPECT_TRUE(*decoded == record) << T::kName << " seed " << seed;

  // Standard MessagePack: msgpack-cxx reads exactly these bytes as one value.
  std::size_t offset = 0;
  msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset);
  EXPECT_EQ(offset, bytes.size()) << T::kName;

  // The JSON form builds the same record again.
  const IRecordCodec* codec = RecordCodecResolver::GetCodec<T>();
  // The codec is used through the pointer below, so a record without one must stop here.
  ASSERT_NE(codec, nullptr) << T::kName;
  auto json = codec->DecodeToJson(bytes);
  ASSERT_TRUE(json.ok()) << json.error();
  auto again = codec->EncodeJson(*json);
  ASSERT_TRUE(again.ok()) << T::kName << ": " << again.error();
  EXPECT_EQ(test::Hex(*again), test::Hex(bytes)) << T::kName;
}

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
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  // Xor comes before the multiplication, which wraps modulo 2^64 as unsigned arithmetic does.
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

template <Record T>
void PinnedLines(std::ostream& out) {
  out << T::kName << " new " << test::Hex(EncodeRecord(T{})) << "\n";
  // These seeds are part of the fixture's lines; another seed needs the fixture written again.
  for (uint32_t seed : {7u, 19u, 23u}) {
    Randomizer random(seed);
    T record;
    random.FillRecord(record);
    const auto bytes = EncodeRecord(record);
    std::ostringstream hash;
    hash << std::hex << Fnv1a(bytes);
    out << T::kName << " " << seed << " " << bytes.size() << ":" << hash.str() << "\n";
  }
}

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
    // A run that writes the fixture compares nothing, so it reports itself as skipped and not as
    // passed.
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
    // A differing line does not stop the loop, so one run lists all the changed records.
    EXPECT_EQ(gotLine, wantLine) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, gotLine)) << "more records than pinned: " << gotLine;
}

}  // namespace
}  // namespace kestrova::api
