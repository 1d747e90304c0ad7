// Every reader of documents from outside (story and scene files, saves,
// settings, particle JSON, API answers, manifests and download lists, texture
// headers, zip directories) fed about 16 MB of the shape that costs it most:
// deep nesting, many tiny elements, counts far past the data. Each keeps its
// peak heap within 8 times the input plus 100 MB and ends within a time that
// leaves room for a sanitised build on a busy machine; what it refuses, it
// refuses with a message saying why.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/config_strings.h"
#include "api/msgpack_json.h"
#include "api/record_codec_resolver.h"
#include "api/save_data_json.h"
#include "content/content_manifest.h"
#include "content/dds_decoder.h"
#include "content/download_list.h"
#include "content/ktx_decoder.h"
#include "content/tga_decoder.h"
#include "content/texture_resource.h"
#include "content/webp_decoder.h"
#include "content/zip_resource_provider.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"
#include "data/local_user_settings.h"
#include "data/story_data_loader.h"
#include "data/story_records.h"
#include "particles/bundle_data.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "tests/support/peak_heap.h"

namespace kestrova {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 16,777,216 bytes. The generators below aim near this figure and need not hit it, but the test
// stops on an input under 10 MB, so a change to an element's size has to keep its repeat count in
// step.
constexpr std::size_t kSize = 16u << 20;
// Per reader; a plain build needs a small part of it.
constexpr double kSeconds = 30.0;

// What a reader made of its input: read, or refused with a message.
struct Outcome {
  // Both outcomes are acceptable to the test, which prints them and asserts on heap and time
  // alone.
  bool read = false;
  std::string error;
};
Outcome Read() { return {true, {}}; }
Outcome Refused(std::string why) { return {false, std::move(why)}; }

// `unit` repeated to about kSize bytes, `separator` between.
std::string Repeated(std::string_view unit, std::string_view separator = ",") {
  std::string out;
  out.reserve(kSize + 64);
  // The size is checked before a unit is added, so the text ends at most one separator and unit
  // past kSize, which the 64 spare bytes cover for short units. `unit` must not be empty: `out`
  // would stay empty and the loop would never end.
  while (out.size() < kSize) {
    if (!out.empty()) out += separator;
    out += unit;
  }
  return out;
}

// Distinct short names, separated, to about kSize bytes: "a0":0,"a1":0,...
std::string ManyMembers(std::string_view value) {
  std::string out;
  out.reserve(kSize + 64);
  // The names are the decimal counter itself: "0":0,"1":0 and so on, about 1.49 million members
  // when the value is one character. They are distinct so that a parser has to keep each one, and
  // ReadPrefs relies on "1" being among them.
  for (std::size_t i = 0; out.size() < kSize; ++i) {
    if (!out.empty()) out += ',';
    out += "\"" + std::to_string(i) + "\":";
    out += value;
  }
  return out;
}

// 8,388,608 opening characters and as many closing ones, so brackets balance and the depth alone
// is unusual.
std::string Deep(char open, char close) { return std::string(kSize / 2, open) + std::string(kSize / 2, close); }

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- stored records (the story, scene and save files' format)

void PutI32(Bytes& out, std::uint32_t v) {
  // Low byte first: 1 becomes 01 00 00 00. The stored format, the zip records and the patched
  // texture headers share this order; message packs use the opposite one, see PackedArray.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutLength(Bytes& out, std::uint32_t n) {
  // Seven bits a byte, lowest first, with the top bit saying that more follow: 300 becomes AC 02,
  // and the 1 MB pooled text further down gets 80 80 40. Zero still writes one byte.
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}
constexpr std::uint8_t Code(data::TypeCode c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t kNull = Code(data::TypeCode::Null);

// An unpacked file of the first version: no types, the given pool, then the root.
Bytes StoredFile(const std::vector<std::string>& pool, const Bytes& root) {
  // With an empty pool the header is 13 bytes: four of magic, the version, then two 32-bit counts.
  // `root` is appended as it is, so it must already be an encoded value, type code first.
  Bytes out(data::BinarySerializer::Magic, data::BinarySerializer::Magic + 4);
  out.push_back(1);
  PutI32(out, 0);
  PutI32(out, static_cast<std::uint32_t>(pool.size()));
  for (const std::string& s : pool) {
    PutLength(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  out.insert(out.end(), root.begin(), root.end());
  return out;
}

Bytes ListOf(std::size_t n, const Bytes& element) {
  // A type code and a 32-bit count, then the copies. `element` has to be one complete encoded
  // value, or the count no longer agrees with what follows.
  Bytes out{Code(data::TypeCode::List)};
  PutI32(out, static_cast<std::uint32_t>(n));
  out.reserve(out.size() + n * element.size());
  for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), element.begin(), element.end());
  return out;
}

template <typename T>
Bytes Stored(const T& value) {
  data::WriteOptions options;
  // Thousands of identical small records would shrink to little when packed. Left unpacked, the
  // file keeps the size that the budget is worked out from. A failed write is recorded and gives
  // an empty file, which the test's 10 MB floor then stops.
  options.compression = data::Compression::None;
  auto bytes = data::BinarySerializer::Serialize(value, options);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error());
  return bytes.ok() ? std::move(bytes).value() : Bytes{};
}

// A chapter of many commands that store next to nothing.
Bytes ManyCommands() {
  player::Chapter chapter;
  chapter.id = std::nullopt;
  auto& state = chapter.states.emplace_back();
  state.id = std::nullopt;
  // 2,097,152 commands. Each has to take about 5 bytes in the file for the chapter to reach the
  // test's 10 MB floor, so a smaller stored form needs a larger count here.
  for (std::size_t i = 0; i < kSize / 8; ++i) {
    auto command = std::make_shared<player::commands::ui::HideText>();
    command->id = std::nullopt;
    state.commands.push_back(std::move(command));
  }
  return Stored(chapter);
}

Bytes ManyDescriptions() {
  player::drama::Scene2DData scene;
  // 8,388,608 descriptions, four times the commands above, so under 2 bytes each is enough to pass
  // the 10 MB floor. In memory each one is an object of its own behind a shared pointer, which is
  // where the cost lies.
  for (std::size_t i = 0; i < kSize / 2; ++i) {
    auto description = std::make_shared<player::scene2d::NodeDescription>();
    description->id = std::nullopt;
    scene.descriptions.push_back(std::move(description));
  }
  return Stored(scene);
}

// Short names of random letters: stored files are packed, and these stay about their size.
std::vector<std::string> RandomNames(std::size_t n, std::size_t length) {
  std::vector<std::string> names(n, std::string(length, 'a'));
  // A fixed seed, so each run builds the same names and a peak can be compared with the last one.
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  for (std::string& name : names) {
    for (char& c : name) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The low bits of such a generator repeat with short periods, so the character comes from
      // the upper ones. The 94 values run from '!' to '~'. Names may repeat: three characters
      // allow 830,584 texts, so a pool of 4,194,304 holds many of them several times.
      c = static_cast<char>('!' + (state >> 33) % 94);
    }
  }
  return names;
}

Bytes ManyVariables() {
  data::LocalSaveData save;
  save.data = std::make_shared<player::lisquet::SaveData>();
  auto& vars = save.data->variables.emplace();
  // `emplace` drops a name already present, but eight characters allow about 6 x 10^15 names, so
  // the 2,097,152 drawn here are almost certain to stay distinct. The empty values leave the cost
  // in the map and its keys.
  for (std::string& name : RandomNames(kSize / 8, 8)) vars.emplace(std::move(name), std::string());
  return data::FileStore::Wrap(Stored(save));
}

// A settings file whose string pool holds many tiny texts.
Bytes ManyPooledTexts() { return data::FileStore::Wrap(StoredFile(RandomNames(kSize / 4, 3), Bytes{kNull})); }

Outcome ReadStored(const Bytes& bytes) {
  std::string error;
  data::ReadOptions options;
  // Each report replaces the one before, so the outcome carries the last message.
  options.onError = [&](const std::string& e) { error = e; };
  auto value = data::BinarySerializer::DeserializeUntyped(bytes, options);
  return value ? Read() : Refused(error);
}

// ---- message packs (the API's answers)

Bytes PackedArray(std::uint32_t n, std::uint8_t element) {
  // A 32-bit array header with its count high byte first, then `n` one-byte values: for kSize - 8
  // that is DD 00 FF FF F8. The result is n + 5 bytes long. `element` has to be a complete value
  // by itself, such as nil (C0) or an empty map (80).
  Bytes out{0xdd};
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  out.insert(out.end(), n, element);
  return out;
}

// The answer as text for the log, and as the resource list's answer (a map
// holding one list of records).
Outcome ReadAnswer(const Bytes& bytes) {
  auto json = api::MsgPackToJson(bytes);
  const api::IRecordCodec* codec = api::RecordCodecResolver::FindByName("ResourceListApi.Response");
  EXPECT_NE(codec, nullptr);
  // Both decoders run before either result is looked at, so a refusal by the first does not hide
  // what the second costs. The first result is still held meanwhile, and the peak covers the two
  // together.
  auto typed = codec ? codec->DecodeToJson(bytes) : platform::Result<api::Json>::Fail("no codec");
  if (!json.ok()) return Refused(json.error());
  return typed.ok() ? Read() : Refused("as an answer: " + typed.error());
}

// {"020002": [nil, nil, ...]}: the resource list of records that are all nil.
Bytes ManyNilRecords() {
  // A map of one entry (81) whose key is a six-byte string (A6). With these 8 bytes, the list's
  // 5-byte header and its kSize - 16 nils, the answer is 3 bytes short of kSize.
  Bytes b{0x81, 0xa6, '0', '2', '0', '0', '0', '2'};
  Bytes list = PackedArray(static_cast<std::uint32_t>(kSize - 16), 0xc0);
  b.insert(b.end(), list.begin(), list.end());
  return b;
}

// ---- zip directories

// Central directory entries naming four-letter files, then the end records
// (the 64-bit ones too: the count is past 65535). `claimed`: a count to
// state instead of the real one.
std::string ZipDirectory(std::uint64_t claimed = 0) {
  Bytes out;
  auto put64 = [&](std::uint64_t v) {
    PutI32(out, static_cast<std::uint32_t>(v));
    PutI32(out, static_cast<std::uint32_t>(v >> 32));
  };
  std::uint64_t count = 0;
  // Each entry is 46 fixed bytes and a 4-byte name, so 335,545 entries make up 16,777,250 bytes.
  // No file data or local headers come before them: the directory starts at offset 0, and the
  // archive is fit for listing, not for opening entries.
  for (; out.size() < kSize; ++count) {
    PutI32(out, 0x02014b50);
    PutU16(out, 20);  // made by
    PutU16(out, 20);  // needed
    PutU16(out, 0);   // flags
    PutU16(out, 0);   // stored
    PutI32(out, 0);   // time, date
    PutI32(out, 0);   // crc
    PutI32(out, 0);   // sizes
    PutI32(out, 0);
    PutU16(out, 4);  // name length
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutI32(out, 0);
    PutI32(out, 0);  // local header offset
    // The counter in base 26, lowest digit first: entry 27 is "bbaa". Four letters give 456,976
    // names, more than the entries written, so none repeats. A larger kSize or a shorter name
    // could break that.
    for (std::uint64_t n = count, i = 0; i < 4; ++i, n /= 26) out.push_back(static_cast<std::uint8_t>('a' + n % 26));
  }
  const std::uint64_t size = out.size();
  // Zero stands for the real count, so an archive claiming no entries cannot be asked for.
  const std::uint64_t stated = claimed ? claimed : count;
  const std::uint64_t end64 = out.size();
  PutI32(out, 0x06064b50);
  // The length of the 64-bit end record after this field: 2 + 2 + 4 + 4 + 4 x 8 = 44. The count is
  // written twice, for this disk and for the whole archive, and the directory's size and offset
  // follow.
  put64(44);
  PutU16(out, 45);
  PutU16(out, 45);
  PutI32(out, 0);
  PutI32(out, 0);
  put64(stated);
  put64(stated);
  put64(size);
  put64(0);
  // The locator, which tells a reader where the 64-bit end record begins. As the directory starts
  // at 0, that offset equals the directory's size.
  PutI32(out, 0x07064b50);
  PutI32(out, 0);
  put64(end64);
  PutI32(out, 1);
  PutI32(out, 0x06054b50);
  PutU16(out, 0);
  PutU16(out, 0);
  // All ones in the old count, size and offset fields send the reader to the 64-bit record for the
  // real values.
  PutU16(out, 0xffff);
  PutU16(out, 0xffff);
  PutI32(out, 0xffffffff);
  PutI32(out, 0xffffffff);
  PutU16(out, 0);
  return std::string(out.begin(), out.end());
}

Outcome ReadZip(const std::string& bytes) {
  platform::LogCapture log;
  // The stream holds its own copy of the bytes beside the caller's string, so about 32 MB is
  // already on the measured heap before the zip reader starts.
  std::istringstream in(bytes);
  player::ZipResourceProvider zip(in);
  std::size_t names = 0;
  // Listing is part of the measured work, as the names handed out cost heap beyond what opening
  // the archive takes.
  zip.ListImplementation("", [&](player::ResourceProvider::Names n) { names = n ? n->size() : 0; });
  return zip.IsValid() ? Read() : Refused("not a zip archive");
}

// ---- texture headers: a real small picture whose header claims 512 MB, padded
// to kSize.

Bytes Fixture(const std::string& relative) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Patch32(Bytes& b, std::size_t at, std::uint32_t v) {
  // Low byte first and without a bounds check: `b` must reach at least four bytes past `at`. A
  // width of 16384 becomes 00 40 00 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Patch16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

Bytes Padded(Bytes b) {
  // Patching comes before this step or after it with the same result, since growing leaves the
  // header bytes alone.
  b.resize(kSize, 0x7f);
  return b;
}

Outcome ReadTexture(const player::TextureResult& result) {
  // Three endings: an error with its message, a success without a picture, which counts as
  // declined, and a real picture.
  if (!result.ok()) return Refused(result.error());
  return result.value() ? Read() : Refused("declined");
}

// ---- the table

struct Case {
  const char* name;
  // `make` runs before the clock and the heap measurement start, and `read` runs inside both, so
  // copies made in `read` count against the reader.
  std::function<Bytes()> make;
  std::function<Outcome(const Bytes&)> read;
  // Packed files (saves, settings) are held by their reader unpacked: the
  // budget is the unpacked size's.
  bool packed = false;
};

// A view, not a copy: it adds nothing to the peak, and it is valid only while `b` lives.
std::string_view Text(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

Outcome Status(const platform::Status& s) { return s.ok() ? Read() : Refused(s.error()); }
template <typename T>
Outcome Result(const platform::Result<T>& r) {
  return r.ok() ? Read() : Refused(r.error());
}

Outcome ReadPrefs(const Bytes& bytes) {
  // The process id keeps test processes running side by side out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("kestrova_budget_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.json";
  {
    // The inner block closes the stream, so the bytes have reached the file before Open reads it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  platform::LogCapture log;
  platform::Prefs::Open(file.string());
  // Both prefs inputs hold the key "1", so its presence shows that the document was taken in. It
  // has to be asked before Reset.
  const bool kept = platform::Prefs::HasKey("1");
  platform::Prefs::Reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return kept ? Read() : Refused(log.Contains("unreadable") ? "set aside" : "");
}

std::vector<Case> Cases() {
  using namespace kestrova::data;
  using player::ContentManifest;
  // The table holds functions, not inputs, so a single 16 MB input exists at a time.
  return {
      // Settings and text tables.
      {"text table, deep nesting", [] { return AsBytes(R"({"ApiUrl": )" + Deep('[', ']') + "}"); },
       [](const Bytes& b) { return Status(api::ConfigStrings::LoadJson(Text(b))); }},
      {"text table, many tiny elements", [] { return AsBytes(R"({"ApiUrl": "a", "x": [)" + Repeated("0") + "]}"); },
       [](const Bytes& b) { return Status(api::ConfigStrings::LoadJson(Text(b))); }},
      {"prefs.json, many tiny members", [] { return AsBytes("{" + ManyMembers("0") + "}"); }, ReadPrefs},
      {"prefs.json, deep nesting", [] { return AsBytes(R"({"1": )" + Deep('[', ']') + "}"); }, ReadPrefs},
      {"cfg.dat, many tiny pooled texts", ManyPooledTexts,
       [](const Bytes& b) {
         // The pool comes before the root in the file, so its 4,194,304 texts have to be passed
         // before the null root is reached. A null root gives no settings record even when nothing
         // went wrong, hence the fallback message.
         auto plain = FileStore::Unwrap(b);
         if (!plain) return Refused("not a stored file");
         ReadOptions options;
         std::string error;
         options.onError = [&](const std::string& e) { error = e; };
         auto settings = BinarySerializer::DeserializeRecord<player::lisquet::LocalUserSettings>(*plain, options);
         return settings ? Read() : Refused(error.empty() ? "no settings record" : error);
       },
       true},
      // Saves.
      {"save, many tiny variables", ManyVariables,
       [](const Bytes& b) {
         auto plain = FileStore::Unwrap(b);
         if (!plain) return Refused("not a stored file");
         ReadOptions options;
         std::string error;
         options.onError = [&](const std::string& e) { error = e; };
         auto save = BinarySerializer::DeserializeRecord<LocalSaveData>(*plain, options);
         return save ? Read() : Refused(error);
       },
       true},
      {"save point JSON, deep nesting", [] { return AsBytes(R"({"variables": )" + Deep('[', ']') + "}"); },
       [](const Bytes& b) { return Result(api::SavePointText::Read(Text(b))); }},
      {"saved variables JSON, many tiny members", [] { return AsBytes(R"({"fvar": {)" + ManyMembers("0") + "}}"); },
       [](const Bytes& b) {
         auto vars = LegacyVarsData::FromJson(std::string(Text(b)));
         return vars ? Read() : Refused("not variables");
       }},
      // Story and scene files.
      {"story file, deep nesting",
       [] {
         Bytes root;
         // A list of one costs 5 bytes a level and needs no closing byte, so kSize / 5 gives
         // 3,355,443 levels, ended by a single null.
         for (std::size_t i = 0; i < kSize / 5; ++i) {
           root.push_back(Code(TypeCode::List));
           PutI32(root, 1);
         }
         root.push_back(kNull);
         return StoredFile({}, root);
       },
       ReadStored},
      {"story file, many tiny elements", [] { return StoredFile({}, ListOf(kSize - 32, Bytes{kNull})); },
       ReadStored},
      {"story file, one long pooled text named many times",
       [] {
         // The text takes 1 MB and the 7,864,320 two-byte references fill the other 15 MB. A
         // reader that copied the text for each reference would need about 7.5 TB; sharing one
         // copy keeps it within budget.
         return StoredFile({std::string(1 << 20, 'p')},
                           ListOf(kSize / 2 - (1 << 19), Bytes{Code(TypeCode::PooledString), 0}));
       },
       ReadStored},
      {"story file, a dictionary keyed by lists",
       [] {
         Bytes root{Code(TypeCode::Dictionary)};
         // Each pair is two empty lists of 5 bytes, so 1,677,721 pairs fit. The keys are all alike
         // in content, which makes them a hard case for a keyed container.
         const std::size_t n = kSize / 10;
         PutI32(root, static_cast<std::uint32_t>(n));
         for (std::size_t i = 0; i < n; ++i) {
           root.push_back(Code(TypeCode::List));
           PutI32(root, 0);
           root.push_back(Code(TypeCode::List));
           PutI32(root, 0);
         }
         return StoredFile({}, root);
       },
       ReadStored},
      {"chapter, many tiny commands", ManyCommands,
       [](const Bytes& b) {
         std::string error;
         auto chapter = StoryDataLoader::LoadChapter(b.data(), b.size(), [&](const std::string& e) { error = e; });
         return chapter ? Read() : Refused(error);
       }},
      {"scene file, many tiny descriptions", ManyDescriptions,
       [](const Bytes& b) {
         std::string error;
         auto scene = StoryDataLoader::LoadScene2DData(b.data(), b.size(), [&](const std::string& e) { error = e; });
         return scene ? Read() : Refused(error);
       }},
      // Particle JSON.
      {"particle bundle, deep nesting", [] { return AsBytes(R"({"emitters": )" + Deep('[', ']') + "}"); },
       [](const Bytes& b) { return Result(player::particles::ParseBundleData(Text(b))); }},
      {"particle bundle, many tiny elements", [] { return AsBytes(R"({"emitters": [)" + Repeated("{}") + "]}"); },
       [](const Bytes& b) { return Result(player::particles::ParseBundleData(Text(b))); }},
      {"particle atlas, many tiny frames", [] { return AsBytes(R"({"frames": {)" + ManyMembers("{}") + "}}"); },
       [](const Bytes& b) { return Result(player::particles::ParseAtlasData(Text(b))); }},
      // API answers.
      {"answer, deep nesting", [] { return Bytes(kSize, 0x91); }, ReadAnswer},
      {"answer, many tiny elements", [] { return PackedArray(kSize - 8, 0xc0); }, ReadAnswer},
      {"answer, a list of many nil records", ManyNilRecords, ReadAnswer},
      {"answer, many tiny maps", [] { return PackedArray(kSize - 8, 0x80); }, ReadAnswer},
      {"answer, counts past the data",
       [] {
         Bytes b = PackedArray(0, 0);
         // The array now claims 4,294,967,295 elements. In the filler each DF opens a map whose
         // count is the next four bytes, DFDFDFDF or 3,755,991,007, and whose first key is another
         // such map. Reserving by the stated count would fail at once, and following the nesting
         // goes one level deeper every 5 bytes.
         b[1] = b[2] = b[3] = b[4] = 0xff;
         b.resize(kSize, 0xdf);  // maps claiming 4 G entries each
         return b;
       },
       ReadAnswer},
      // Manifests and download lists.
      {"manifest, deep nesting",
       [] { return AsBytes("<manifest>" + Repeated("<a>", "") + Repeated("</a>", "") + "</manifest>"); },
       [](const Bytes& b) { return ContentManifest::Parse(Text(b)) ? Read() : Refused("not a manifest"); }},
      {"manifest, many tiny elements",
       [] { return AsBytes("<manifest><episodes>" + Repeated("<episode/>", "") + "</episodes></manifest>"); },
       [](const Bytes& b) { return ContentManifest::Parse(Text(b)) ? Read() : Refused("not a manifest"); }},
      {"download list, many tiny entries", [] { return AsBytes("[" + Repeated("{}") + "]"); },
       [](const Bytes& b) { return Result(player::ParseDownloadList(std::string(Text(b)))); }},
      {"download list, deep nesting", [] { return AsBytes(Deep('[', ']')); },
       [](const Bytes& b) { return Result(player::ParseDownloadList(std::string(Text(b)))); }},
      // Texture headers claiming a 512 MB picture over 16 MB of data.
      {"KTX header",
       [] {
         Bytes b = Fixture("fuzz/corpus/ktx_decoder/ktx_rgb_mips.ktx");
         // Width at 36, height at 40. 16384 x 8192 pixels at 4 bytes each is 536,870,912 bytes,
         // the 512 MB claimed.
         Patch32(b, 36, 16384);
         Patch32(b, 40, 8192);
         return Padded(b);
       },
       [](const Bytes& b) { return ReadTexture(player::KtxDecoder::Load(b)); }},
      {"DDS header",
       [] {
         Bytes b = Fixture("fuzz/corpus/dds_decoder/dds_none.dds");
         // This header stores the height before the width, so the two values are swapped against
         // the KTX case.
         Patch32(b, 12, 8192);
         Patch32(b, 16, 16384);
         return Padded(b);
       },
       [](const Bytes& b) { return ReadTexture(player::DdsDecoder::Load(b, 0)); }},
      {"TGA header",
       [] {
         Bytes b = Fixture("fuzz/corpus/tga_decoder/tga_raw24_bottom.tga");
         // The size fields here are 16 bits wide and adjacent, so a 32-bit patch of the width
         // would overwrite the height.
         Patch16(b, 12, 16384);
         Patch16(b, 14, 8192);
         return Padded(b);
       },
       [](const Bytes& b) { return ReadTexture(player::TgaDecoder::Load(b)); }},
      {"BMP header",
       [] {
         Bytes b = Fixture("fuzz/corpus/bmp_reader/bmp_32.bmp");
         Patch32(b, 18, 16384);
         Patch32(b, 22, 8192);
         return Padded(b);
       },
       [](const Bytes& b) { return player::TextureResource::LoadBmp(b) ? Read() : Refused("declined"); }},
      // Found by fuzzing: a lossless size of 16384 x 8192 over a bitstream
      // libwebp refuses at its first byte.
      {"WebP header", [] { return Padded(Fixture("fuzz/corpus/webp_decoder/webp_forged_size_bad_signature.webp")); },
       [](const Bytes& b) { return ReadTexture(player::WebpDecoder::Load(b)); }},
      // Zip directories.
      {"zip, many tiny entries", [] { return AsBytes(ZipDirectory()); },
       [](const Bytes& b) { return ReadZip(std::string(Text(b))); }},
      {"zip, a count past the directory", [] { return AsBytes(ZipDirectory(std::uint64_t{1} << 40)); },
       [](const Bytes& b) { return ReadZip(std::string(Text(b))); }},
  };
}

TEST(DocumentBudget, EveryReaderStaysWithinItsInputsBudget) {
  platform::Log::SetConsoleEnabled(false);
  // Done ahead of the loop, so whatever it allocates is not charged to the first case.
  data::EnsureLocalRecords();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Bytes input = c.make();
    // Guards against a generator that quietly produced too little, which would pass any budget.
    // Being an ASSERT it ends the whole table, while the EXPECTs below let the remaining cases
    // run.
    ASSERT_GE(input.size(), 10u << 20);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t peak = 0;
    Outcome outcome;
    {
      // Starts once the input exists, so the input itself is not counted. The peak is read before
      // the block ends and the measurement goes with it.
      testing::PeakHeap heap;
      outcome = c.read(input);
      peak = heap.peakBytes();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t measured = input.size();
    if (c.packed) {
      // Unpacked again outside the timed and measured part, just to learn the size.
      auto plain = data::FileStore::Unwrap(input);
      ASSERT_TRUE(plain);
      measured = plain->size();
    }
    // For a 16 MB input the limit is 8 x 16 + 100 = 228 MB, well below the 512 MB that the texture
    // headers claim, so a decoder that allocates by the header alone fails here.
    EXPECT_LE(peak, testing::DocumentBudget(measured)) << (peak >> 20) << " MB";
    EXPECT_LT(seconds, kSeconds);
    std::printf("%-50s %6.1f s %6llu MB  %s\n", c.name, seconds, static_cast<unsigned long long>(peak >> 20),
                outcome.read ? "read" : ("refused: " + outcome.error.substr(0, 100)).c_str());
  }
}

}  // namespace
}  // namespace kestrova
