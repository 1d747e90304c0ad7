// Decode of a synthetic 200 KB login answer (500 text entries, 100 shop and
// 100 offer records, 50 banners) by the record codecs, against msgpack-cxx
// unpack + convert into the same structs, with map records converted the way
// its MSGPACK_DEFINE_MAP does (keys into a std::map of strings). Prints the
// ratio (goal <= 0.7) and the allocations of decoding a record whose members
// are all ints (goal 0: key matching allocates nothing).

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include <msgpack.hpp>

#include "api/login_api.h"
#include "api/record_codecs.h"

// Measures two ways of turning the same encoded login answer into the same record structs. The
// answer is built once from fixed filler text and kept for the whole run, so both benchmarks read
// identical bytes. One side goes through msgpack-cxx, which needs the convert specializations
// below to fill enums, ordered maps and records; the other calls the record codec directly. After
// both have run, main takes their times from the reporter by benchmark name, prints the quotient,
// and then makes a separate allocation count on a small hand-packed map.
long ApiAllocationCount();  // api_alloc_counter.cpp

namespace api = kestrova::api;

// ---- the baseline: msgpack-cxx adaptors for the record structs -------------

namespace msgpack {
// The specializations have to sit in the versioned namespace that holds the primary convert
// template, or msgpack-cxx would not pick them up.
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
namespace adaptor {

// Enums travel as plain integers. A value that does not fit int32_t makes as() throw, but one that
// matches no enumerator is cast all the same.
template <typename E>
  requires std::is_enum_v<E>
struct convert<E> {
  const msgpack::object& operator()(const msgpack::object& o, E& v) const {
    v = static_cast<E>(o.as<int32_t>());
    return o;
  }
};

template <typename V>
struct convert<api::OrderedMap<V>> {
  // Entries are added in wire order. An entry that Add turns down fails the whole conversion with
  // type_error instead of being passed over.
  const msgpack::object& operator()(const msgpack::object& o, api::OrderedMap<V>& v) const {
    if (o.type != msgpack::type::MAP) throw msgpack::type_error();
    v = {};
    for (uint32_t i = 0; i < o.via.map.size; ++i) {
      const auto& kv = o.via.map.ptr[i];
      if (!v.Add(kv.key.as<std::string>(), kv.val.as<V>())) throw msgpack::type_error();
    }
    return o;
  }
};

// Handles both wire forms, picked at compile time from T::kForm: Map finds members by name, the
// other form by position. Nested records come back here through convert on their own objects.
template <api::Record T>
struct convert<T> {
  const msgpack::object& operator()(const msgpack::object& o, T& v) const {
    v = T{};
    if constexpr (T::kForm == api::RecordForm::Map) {
      if (o.type != msgpack::type::MAP) throw msgpack::type_error();
      // Holds pointers into the unpacked tree, so the object handle must outlive this call. Each
      // key is copied into a string, which is part of the cost being measured.
      std::map<std::string, const msgpack::object*> byKey;
      for (uint32_t i = 0; i < o.via.map.size; ++i) {
        const auto& kv = o.via.map.ptr[i];
        // With a repeated key the later value replaces the earlier one.
        byKey[kv.key.as<std::string>()] = &kv.val;
      }
      // The comma fold runs the lambda once per member descriptor, in the order MembersOf lists
      // them.
      std::apply(
          [&](const auto&... field) {
            (
                [&] {
                  using M = typename std::decay_t<decltype(field)>::Type;
                  auto& member = v.*(field.pointer);
                  // Clears the member first, so a key missing from the map leaves M{} and is not
                  // an error.
                  member = M{};
                  const auto it = byKey.find(std::string(field.name));
                  if (it != byKey.end()) {
                    M value{};
                    it->second->convert(value);
                    // A DroppedOnDecode member is still converted, so a value of the wrong type
                    // throws, but the result is discarded and the member stays at M{}.
                    if (field.kind != kestrova::records::MemberKind::DroppedOnDecode) member = std::move(value);
                  }
                }(),
                ...);
          },
          kestrova::records::MembersOf<T>());
    } else {
      if (o.type != msgpack::type::ARRAY) throw msgpack::type_error();
      size_t index = 0;
      std::apply(
          [&](const auto&... field) {
            (
                [&] {
                  using M = typename std::decay_t<decltype(field)>::Type;
                  auto& member = v.*(field.pointer);
                  member = M{};
                  // A short array leaves the remaining members at M{}: with three members and two
                  // elements, the third stays empty. Elements beyond the last member are ignored.
                  if (index < o.via.array.size) o.via.array.ptr[index].convert(member);
                  ++index;
                }(),
                ...);
          },
          kestrova::records::MembersOf<T>());
    }
    return o;
  }
};

}  // namespace adaptor
}  // MSGPACK_API_VERSION_NAMESPACE
}  // namespace msgpack

namespace {

// Makes repeatable filler of at least the given length; a longer prefix is not cut. Text("lang",
// 0, 10) starts as "lang0_" with 6 characters, then adds 'a' + 42 % 26 = 'q', and so on up to
// "lang0_qxel".
std::string Text(const char* prefix, int i, size_t length) {
  std::string out = std::string(prefix) + std::to_string(i) + "_";
  while (out.size() < length) out += static_cast<char>('a' + (out.size() * 7 + i) % 26);
  return out;
}

// Fills the response struct and encodes it with the project's own encoder, so the layout on the
// wire follows the record definitions. Optional members need emplace before they can be filled.
std::vector<uint8_t> SyntheticLoginAnswer() {
  api::LoginApi::Response r;
  r.status.emplace();
  r.status->identifier = "user-0001";
  r.loginBonus.emplace().bonus.emplace();
  auto& drama = r.drama.emplace();
  drama.drama_id = 3;
  drama.title = Text("title", 0, 40);
  drama.episode_list.emplace();
  for (int i = 0; i < 20; ++i) {
    api::EpisodeInfo e;
    e.episode_id = 100 + i;
    e.title = Text("episode", i, 30);
    e.key = Text("key", i, 12);
    drama.episode_list->push_back(e);
  }
  drama.manifest_list.emplace(1);
  drama.manifest_list->front().emplace().hash = std::string(32, 'f');
  auto& constants = r.constants.emplace();
  // These entries make up most of the body: 500 * (24 + 270) = 147,000 characters. The index
  // inside each key keeps the keys distinct.
  for (int i = 0; i < 500; ++i) constants.Set(Text("CONSTANT_KEY_", i, 24), Text("value ", i, 270));
  r.products.emplace();
  r.offers.emplace();
  for (int i = 0; i < 100; ++i) {
    api::ShopProduct p;
    p.shop_product_id = 1000 + i;
    p.asset_group_id = api::AssetGroup::Ruby;
    p.title = Text("pack", i, 30);
    p.desc = Text("pack description ", i, 80);
    p.store_product_id = Text("com.example.pack", i, 30);
    p.price = "$" + std::to_string(i) + ".99";
    p.num = 100 * i;
    p.bonus = 10 * i;
    r.products->push_back(p);
    api::ExchangeOffer o;
    o.asset_id = 2000 + i;
    o.asset_group_id = api::AssetGroup::Ticket;
    o.asset_num = i;
    o.ex_asset_group_id = api::AssetGroup::Point;
    o.ex_asset_num = 100 * i;
    o.title = Text("offer", i, 30);
    o.desc = Text("offer description ", i, 80);
    r.offers->push_back(o);
  }
  auto& banners = r.banners.emplace().dramas.emplace();
  for (int i = 0; i < 50; ++i) {
    api::AdBanner b;
    b.url = Text("https://example.invalid/app/", i, 60);
    b.image = Text("https://cdn.example.invalid/banner/", i, 70);
    b.package_name = Text("com.other.app", i, 24);
    b.weight = i;
    b.at = std::vector<api::String>{"launch", "menu", "slot"};
    banners.push_back(b);
  }
  r.languages.emplace();
  for (int i = 0; i < 5; ++i) {
    api::LanguageInfo l;
    l.id = i + 1;
    l.title = Text("lang", i, 10);
    r.languages->push_back(l);
  }
  return api::EncodeRecord(r);
}

// Built on the first call, which both benchmarks make before their timed loop, so encoding is not
// part of any measurement.
const std::vector<uint8_t>& Body() {
  static const std::vector<uint8_t> body = SyntheticLoginAnswer();
  return body;
}

void BM_LoginMsgpackCxx(benchmark::State& state) {
  const auto& body = Body();
  for (auto _ : state) {
    // Unpacking builds a tree of objects and convert then walks it, so this side makes two passes.
    // The handle owns the tree and has to stay alive until convert returns.
    msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(body.data()), body.size());
    api::LoginApi::Response response;
    handle.get().convert(response);
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["body_kb"] = static_cast<double>(body.size()) / 1024.0;
}
BENCHMARK(BM_LoginMsgpackCxx)->Unit(benchmark::kMicrosecond);

void BM_LoginRecordCodec(benchmark::State& state) {
  const auto& body = Body();
  for (auto _ : state) {
    auto response = api::DecodeRecord<api::LoginApi::Response>(body);
    if (!response.ok()) state.SkipWithError(response.error().c_str());
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_LoginRecordCodec)->Unit(benchmark::kMicrosecond);

// Allocations while decoding a status map whose keys arrive in another order
// with unknown keys among them: every member is an int, so any allocation
// would come from key matching or skipping.
long KeyMatchingAllocations() {
  // pack_map writes only the header, so its count must equal the number of keys in the list below:
  // nine.
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(&buffer);
  pk.pack_map(9);
  for (const char* key : {"video_bonus_time_stamp", "level", "ruby", "ticket", "point", "lang",
                          "free_ticket_time_stamp", "unknown_nested", "POINT"}) {
    pk.pack(std::string(key));
    // This key gets {"deep": [1, "x"]} as its value, so skipping it means stepping over nested
    // containers and not just one number.
    if (std::string(key) == "unknown_nested") {
      pk.pack_map(1);
      pk.pack(std::string("deep"));
      pk.pack_array(2);
      pk.pack(1);
      pk.pack(std::string("x"));
    } else {
      pk.pack(123456);
    }
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size());
  const auto& codec = api::RecordCodec<api::UserStatus>::Instance();
  (void)codec.Deserialize(bytes, 0);  // the codec itself is made on first use
  // The two readings enclose only the second Deserialize; packing, codec creation and the check of
  // the result stay outside.
  const long before = ApiAllocationCount();
  auto decoded = codec.Deserialize(bytes, 0);
  const long after = ApiAllocationCount();
  // Returns -1 for a failed decode, so that a record that was never filled cannot show up as the
  // wanted 0. The ruby test shows that a key out of order reached its member.
  if (!decoded.ok() || decoded->record->ruby != 123456) return -1;
  return after - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The lookup strings must match the registered function names. Both benchmarks use the same time
  // unit, so their quotient needs no conversion.
  const double baseline = reporter.times["BM_LoginMsgpackCxx"];
  const double ours = reporter.times["BM_LoginRecordCodec"];
  std::printf("login answer: %zu bytes\n", Body().size());
  if (baseline > 0 && ours > 0) {
    std::printf("login decode ratio (record codecs / msgpack-cxx unpack+convert): %.2f (goal <= 0.7)\n",
                ours / baseline);
  }
  std::printf("allocations decoding an all-int record: %ld (goal 0)\n", KeyMatchingAllocations());
  benchmark::Shutdown();
  return 0;
}
