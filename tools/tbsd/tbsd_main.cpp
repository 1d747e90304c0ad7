// tbsd: look into and make binary object files.
//   tbsd dump FILE [--filestore]        prints the file as JSON
//   tbsd pack JSON OUT [--version 1|2] [--compression 0|1|2] [--filestore] [--allow-unknown]
//   tbsd schema [CLASS]                 the members of every record class (or of one), as Markdown
// --filestore: FILE / OUT is one of the app's own files (save, settings, caches),
// the binary object file inside the file store's checksummed deflate layer.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "data/binary_serializer.h"
#include "data/local_records.h"
#include "data/record_registry.h"
#include "nodes/node_records.h"
#include "tools/tbsd/filestore_command.h"
#include "tools/tbsd/record_check.h"
#include "tools/tbsd/record_schema.h"
#include "tools/tbsd/tbsd_json.h"

namespace {

using kestrova::data::BinarySerializer;
using kestrova::records::Value;

// Replaces the contents of `out` with the file's bytes, read in binary mode so that no newline is
// translated. An empty file gives an empty vector and true, which leaves the decoder to judge it.
bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Works in stages: raw bytes, the file-store layer taken off if asked, an untyped value, then
// JSON. Messages go to stderr and only the JSON to stdout, so the output can be redirected into a
// file and given back to `pack`.
int Dump(const std::string& path, bool filestore) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, bytes)) {
    std::cerr << "tbsd: cannot read " << path << "\n";
    return 1;
  }
  // The layer must come off before decoding, since the deserializer is given the plain object file
  // in either case.
  if (filestore) {
    auto plain = kestrova::tools::UnwrapFileStoreFile(bytes);
    if (!plain) {
      std::cerr << "tbsd: " << path << ": " << plain.error() << "\n";
      return 1;
    }
    bytes = std::move(plain.value());
  }
  std::vector<std::string> errors;
  kestrova::data::ReadOptions options;
  // The failure message below comes from this callback. The first error is the one printed, with
  // "unreadable" standing in when the reader reported none.
  options.onError = [&](const std::string& e) { errors.push_back(e); };
  auto root = BinarySerializer::DeserializeUntyped(bytes, options);
  if (!root) {
    std::cerr << "tbsd: " << path << ": " << (errors.empty() ? "unreadable" : errors.front()) << "\n";
    return 1;
  }
  std::cout << kestrova::tools::ToJson(*root);
  return 0;
}

// Parses, checks, orders, serializes and wraps in memory, and touches the disk only once the final
// bytes exist, so bad input leaves OUT as it was. `version` and `compression` must already be
// settled by main(): its -1 for "not given" has no meaning here.
int Pack(const std::string& jsonPath, const std::string& outPath, int version, int compression, bool filestore,
         bool allowUnknown) {
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) {
    std::cerr << "tbsd: cannot read " << jsonPath << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Filled by the parse and then lent to the check by pointer, so findings can be tied to a place
  // in the JSON. It has to live until CheckRecords returns.
  kestrova::tools::JsonPlaces places;
  auto value = kestrova::tools::FromJson(text.str(), &places);
  if (!value) {
    // No space after the colon, because a syntax error already begins with its line and column:
    // `in.json` and `3:7: ...` join to `in.json:3:7: ...`.
    std::cerr << "tbsd: " << jsonPath << ":" << value.error() << "\n";
    return 1;
  }
  // Every class a file of the player can hold: story, scene, save and settings records.
  kestrova::player::scene2dnodes::RegisterNodeRecords(kestrova::data::RecordRegistry::Global());
  // Both registrations have to come before CheckRecords and OrderMembers, which look classes up in
  // this same global registry.
  kestrova::data::EnsureLocalRecords();
  kestrova::tools::CheckOptions check;
  check.file = jsonPath;
  check.places = &places;
  check.allowUnknown = allowUnknown;
  const auto findings = kestrova::tools::CheckRecords(value.value(), kestrova::data::RecordRegistry::Global(), check);
  // All findings are printed before the decision, so one run shows every problem. Findings that
  // are not errors are shown too, but do not stop the packing.
  for (const auto& f : findings) std::cerr << "tbsd: " << f.text << "\n";
  if (kestrova::tools::HasError(findings)) return 1;
  // Members in each known type's own write order, so hand-written JSON packs to the player's bytes.
  kestrova::tools::OrderMembers(value.value(), kestrova::data::RecordRegistry::Global());
  kestrova::data::WriteOptions options;
  // The narrowing casts rely on the option checks in main(), which let through only 1 or 2 for the
  // version and 0 to 2 for the compression.
  options.version = static_cast<uint8_t>(version);
  options.compression = static_cast<kestrova::data::Compression>(compression);
  auto bytes = BinarySerializer::Serialize(value.value(), options);
  if (!bytes) {
    std::cerr << "tbsd: " << bytes.error() << "\n";
    return 1;
  }
  // The store's layer goes around the finished object file, so it is separate from the compression
  // chosen inside that file.
  if (filestore) bytes = kestrova::tools::WrapFileStoreFile(bytes.value());
  // Write beside the target, then rename over it, so a failed write leaves the old file.
  std::error_code ec;
  // A bare name such as `out.bin` has an empty parent path and needs no folder.
  const std::filesystem::path parent = std::filesystem::path(outPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    std::cerr << "tbsd: cannot make the folder " << parent.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // In the same folder as the target, so the rename stays within one file system.
  std::string tmp = outPath + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
    // Flushing brings a delayed write failure out here, where the test below sees it; the
    // destructor would drop it silently. The block then closes the stream before the rename, which
    // Windows needs.
    out.flush();
    if (!out) {
      std::cerr << "tbsd: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  std::filesystem::rename(tmp, outPath, ec);
  if (ec) {
    std::cerr << "tbsd: cannot write " << outPath << ": " << ec.message() << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Exit codes: 0 for success, 1 when a command fails, 2 when the version and compression conflict.
// CLI11_PARSE returns its own code for arguments it rejects and for help.
int main(int argc, char** argv) {
  CLI::App app{"Look into and make binary object files"};
  app.require_subcommand(1);

  std::string file;
  auto* dump = app.add_subcommand("dump", "print a file as JSON");
  dump->add_option("FILE", file, "binary object file")->required();
  bool dumpStore = false;
  dump->add_flag("--filestore", dumpStore, "FILE is a file-store file (save, settings, cache)");

  std::string json, out;
  int version = 2;
  // -1 means "not given". The option check refuses it from the command line, so it cannot be
  // mistaken for a user's choice.
  int compression = -1;
  auto* pack = app.add_subcommand("pack", "write a file from JSON");
  pack->add_option("JSON", json, "JSON input")->required();
  pack->add_option("OUT", out, "file to write")->required();
  pack->add_option("--version", version, "format version (2; version 1 files are never compressed)")
      ->check(CLI::IsMember({1, 2}));
  pack->add_option("--compression", compression,
                   "0 none, 1 zlib, 2 raw deflate (default 1, 2 with --filestore; version 1: 0 only)")
      ->check(CLI::IsMember({0, 1, 2}));
  bool packStore = false;
  pack->add_flag("--filestore", packStore, "write OUT as a file-store file (default compression 2, as the app writes)");
  bool allowUnknown = false;
  pack->add_flag("--allow-unknown", allowUnknown, "pack records of classes no description has, with a warning");

  std::string className;
  auto* schema = app.add_subcommand("schema", "print the members of every record class, or of CLASS, as Markdown");
  schema->add_option("CLASS", className, "a stored class name, or its last part (Text, Choice, ...)");

  CLI11_PARSE(app, argc, argv);
  // One subcommand is required, so getting past the tests for dump and schema means pack was
  // given.
  if (dump->parsed()) return Dump(file, dumpStore);
  if (schema->parsed()) {
    kestrova::player::scene2dnodes::RegisterNodeRecords(kestrova::data::RecordRegistry::Global());
    auto text = kestrova::tools::SchemaText(kestrova::data::RecordRegistry::Global(), className);
    if (!text) {
      std::cerr << "tbsd: " << text.error() << "\n";
      return 1;
    }
    std::cout << text.value();
    return 0;
  }
  // The default depends on other options, so it is worked out after parsing: version 1 gives 0
  // even with --filestore, version 2 gives 2 with --filestore and 1 without.
  if (compression < 0) compression = version == 1 ? 0 : (packStore ? 2 : 1);
  // Only an explicit --compression 1 or 2 gets here with version 1, as the default has just become
  // 0. Stopping now means no input is read and nothing is written.
  if (version == 1 && compression != 0) {
    std::cerr << "tbsd: --compression " << compression
              << " needs --version 2: version 1 files hold no compression (give --compression 0 or leave it out)\n";
    return 2;
  }
  return Pack(json, out, version, compression, packStore, allowUnknown);
}
