// Literal encodings the server relies on, byte for byte.

#include <functional>

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "api/msgpack_writer.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

struct HexCase {
  const char* what;
  std::function<std::vector<uint8_t>()> encode;
  std::string hex;
};

template <typename F>
std::vector<uint8_t> Written(F write) {
  std::vector<uint8_t> bytes;
  MsgPackWriter w(bytes);
  write(w);
  return bytes;
}

// The header bytes of a string of n bytes.
std::vector<uint8_t> StringHeader(size_t n, size_t headerBytes) {
  const auto b = EncodeMsgPackString(std::string(n, 'a'));
  return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(headerBytes));
}

std::vector<uint8_t> IntBytes(int64_t v) {
  return Written([&](MsgPackWriter& w) { w.Int(v); });
}

TEST(GoldenBytes, LiteralEncodings) {
  const std::vector<HexCase> cases = {
      {"new UserStatusApi.Request", [] { return EncodeRecord(UserStatusApi::Request{}); },
       "92" "82" "a26964" "a6303530303031" "a6303131303032" "c0" "c0"},
      {"new Api012001.Request", [] { return EncodeRecord(Api012001::Request{}); }, "91" "81" "a26964" "a6303132303031"},
      {"null record", [] { return Written([](MsgPackWriter& w) { RecordCodec<UserStatus>::Instance().Write(w, nullptr); }); }, "c0"},
      {"map record of 0", [] { return EncodeRecord(MetricsApi::Response{}); }, "80"},
      {"LoginApi.EpisodeRef", [] {
         LoginApi::EpisodeRef ref;
         ref.drama_id = 5;
         return EncodeRecord(ref);
       }, "90"},
      {"DramaSearchApi.Response", [] {
         DramaSearchApi::Response r;
         r.hits.emplace();
         return EncodeRecord(r);
       }, "90"},
      {"int 127", [] { return IntBytes(127); }, "7f"},
      {"int 128", [] { return IntBytes(128); }, "cc80"},
      {"int 255", [] { return IntBytes(255); }, "ccff"},
      {"int 256", [] { return IntBytes(256); }, "cd0100"},
      {"int 300", [] { return IntBytes(300); }, "cd012c"},
      {"int 65535", [] { return IntBytes(65535); }, "cdffff"},
      {"int 65536", [] { return IntBytes(65536); }, "ce00010000"},
      {"int max", [] { return IntBytes(INT32_MAX); }, "ce7fffffff"},
      {"int -1", [] { return IntBytes(-1); }, "ff"},
      {"int -32", [] { return IntBytes(-32); }, "e0"},
      {"int -33", [] { return IntBytes(-33); }, "d0df"},
      {"int -128", [] { return IntBytes(-128); }, "d080"},
      {"int -129", [] { return IntBytes(-129); }, "d1ff7f"},
      {"int -200", [] { return IntBytes(-200); }, "d1ff38"},
      {"int -32768", [] { return IntBytes(-32768); }, "d18000"},
      {"int -32769", [] { return IntBytes(-32769); }, "d2ffff7fff"},
      {"int min", [] { return IntBytes(INT32_MIN); }, "d280000000"},
      {"string of 31 bytes", [] { return StringHeader(31, 1); }, "bf"},
      {"string of 32 bytes", [] { return StringHeader(32, 2); }, "d920"},
      {"string of 255 bytes", [] { return StringHeader(255, 2); }, "d9ff"},
      {"string of 256 bytes", [] { return StringHeader(256, 3); }, "da0100"},
      {"string of 65536 bytes", [] { return StringHeader(65536, 5); }, "db00010000"},
      {"array of 15", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(15); }); }, "9f"},
      {"array of 16", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(16); }); }, "dc0010"},
      {"array of 65536", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(65536); }); }, "dd00010000"},
      {"map of 15", [] { return Written([](MsgPackWriter& w) { w.MapHeader(15); }); }, "8f"},
      {"map of 16", [] { return Written([](MsgPackWriter& w) { w.MapHeader(16); }); }, "de0010"},
      {"float 1.5", [] { return Written([](MsgPackWriter& w) { w.Float(1.5f); }); }, "ca3fc00000"},
      {"double 1.5", [] { return Written([](MsgPackWriter& w) { w.Double(1.5); }); }, "cb3ff8000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.encode()), c.hex) << c.what;
}

// The same boundaries through msgpack-cxx's packer, which picks the smallest forms too.
TEST(GoldenBytes, IntegerAndStringFormsMatchMsgpackCxx) {
  for (int64_t v : {0LL, 1LL, 31LL, 127LL, 128LL, 255LL, 256LL, 65535LL, 65536LL, 2147483647LL, -1LL, -31LL, -32LL,
                    -33LL, -127LL, -128LL, -129LL, -32768LL, -32769LL, -2147483648LL}) {
    EXPECT_EQ(Hex(IntBytes(v)), Hex(Pack(I(v)))) << v;
  }
  for (size_t n : {0u, 1u, 31u, 32u, 255u, 256u, 65535u, 65536u}) {
    const std::string text(n, 'x');
    EXPECT_EQ(EncodeMsgPackString(text), Pack(S(text))) << n;
  }
}

}  // namespace
}  // namespace kestrova::api
