// tbsd: look into and make binary object files.
//   tbsd dump FILE [--filestore]        prints the file as JSON
//   tbsd pack JSON OUT [--version 1|2] [--compression 0|1|2] [--filestore]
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
#include "data/record_registry.h"
#include "nodes/node_records.h"
#include "tools/tbsd/filestore_command.h"
#include "tools/tbsd/tbsd_json.h"

namespace {

using kestrova::data::BinarySerializer;
using kestrova::records::Value;

bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Dump(const std::string& path, bool filestore) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, bytes)) {
    std::cerr << "tbsd: cannot read " << path << "\n";
    return 1;
  }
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
  options.onError = [&](const std::string& e) { errors.push_back(e); };
  auto root = BinarySerializer::DeserializeUntyped(bytes, options);
  if (!root) {
    std::cerr << "tbsd: " << path << ": " << (errors.empty() ? "unreadable" : errors.front()) << "\n";
    return 1;
  }
  std::cout << kestrova::tools::ToJson(*root);
  return 0;
}

// Before writing: every instance of a class must carry the same members (the
// format stores one member list per class), and a command class the player
// does not know would be read as a command that does nothing. Findings name
// the record by its place in the JSON and its id.
struct RecordCheck {
  struct First {
    std::string path;
    std::vector<std::string> names;
  };
  std::map<std::string, First> seen;
  std::vector<std::string> errors, warnings;

  static std::string IdOf(const Value::Record& r) {
    for (size_t i = 0; i < r.names.size() && i < r.values.size(); ++i) {
      if (r.names[i] == "id" && r.values[i].Is<std::string>()) return " id \"" + r.values[i].As<std::string>() + "\"";
    }
    return "";
  }
  static std::string Missing(const std::vector<std::string>& from, const std::vector<std::string>& in) {
    std::string out;
    for (const auto& n : from) {
      if (std::find(in.begin(), in.end(), n) == in.end()) out += (out.empty() ? "" : ", ") + n;
    }
    return out;
  }

  void Walk(const Value& v, const std::string& path) {
    if (v.Is<Value::List>()) {
      const auto& list = v.As<Value::List>();
      for (size_t i = 0; i < list.size(); ++i) Walk(list[i], path + "[" + std::to_string(i) + "]");
    } else if (v.Is<Value::Dict>()) {
      const auto& d = v.As<Value::Dict>();
      for (size_t i = 0; i < d.values.size(); ++i) Walk(d.values[i], path + "{" + std::to_string(i) + "}");
    } else if (v.Is<Value::Record>()) {
      const auto& r = v.As<Value::Record>();
      const std::string where = (path.empty() ? std::string("the top record") : path) + " (" + r.type + IdOf(r) + ")";
      if (r.type.rfind("Kestrova.Player.Commands.", 0) == 0 && !kestrova::data::RecordRegistry::Global().Find(r.type)) {
        warnings.push_back(where + ": no command class has this $type; the player reads it as a command that does nothing");
      }
      auto [it, fresh] = seen.emplace(r.type, First{where, r.names});
      if (!fresh && it->second.names != r.names) {
        std::string text = where + ": members differ from the first " + r.type + ", at " + it->second.path;
        const std::string lacks = Missing(it->second.names, r.names), extra = Missing(r.names, it->second.names);
        if (!lacks.empty()) text += "; missing " + lacks;
        if (!extra.empty()) text += "; extra " + extra;
        errors.push_back(text);
      }
      for (size_t i = 0; i < r.values.size(); ++i) {
        Walk(r.values[i], path + (path.empty() ? "" : ".") + (i < r.names.size() ? r.names[i] : std::string("?")));
      }
    }
  }
};

int Pack(const std::string& jsonPath, const std::string& outPath, int version, int compression, bool filestore) {
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) {
    std::cerr << "tbsd: cannot read " << jsonPath << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto value = kestrova::tools::FromJson(text.str());
  if (!value) {
    std::cerr << "tbsd: " << jsonPath << ": " << value.error() << "\n";
    return 1;
  }
  kestrova::player::scene2dnodes::RegisterNodeRecords();
  RecordCheck check;
  check.Walk(value.value(), "");
  for (const auto& w : check.warnings) std::cerr << "tbsd: " << jsonPath << ": warning: " << w << "\n";
  for (const auto& e : check.errors) std::cerr << "tbsd: " << jsonPath << ": " << e << "\n";
  if (!check.errors.empty()) return 1;
  // Members in each known type's own write order, so hand-written JSON packs to the player's bytes.
  kestrova::tools::OrderMembers(value.value(), kestrova::data::RecordRegistry::Global());
  kestrova::data::WriteOptions options;
  options.version = static_cast<uint8_t>(version);
  options.compression = static_cast<kestrova::data::Compression>(compression);
  auto bytes = BinarySerializer::Serialize(value.value(), options);
  if (!bytes) {
    std::cerr << "tbsd: " << bytes.error() << "\n";
    return 1;
  }
  if (filestore) bytes = kestrova::tools::WrapFileStoreFile(bytes.value());
  // Write beside the target, then rename over it, so a failed write leaves the old file.
  std::string tmp = outPath + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
    out.flush();
    if (!out) {
      std::cerr << "tbsd: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, outPath, ec);
  if (ec) {
    std::cerr << "tbsd: cannot write " << outPath << ": " << ec.message() << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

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
  int compression = -1;
  auto* pack = app.add_subcommand("pack", "write a file from JSON");
  pack->add_option("JSON", json, "JSON input")->required();
  pack->add_option("OUT", out, "file to write")->required();
  pack->add_option("--version", version, "format version")->check(CLI::IsMember({1, 2}));
  pack->add_option("--compression", compression, "0 none, 1 zlib, 2 raw deflate (default 1; 0 for version 1)")
      ->check(CLI::IsMember({0, 1, 2}));
  bool packStore = false;
  pack->add_flag("--filestore", packStore, "write OUT as a file-store file (default compression 2, as the app writes)");

  CLI11_PARSE(app, argc, argv);
  if (dump->parsed()) return Dump(file, dumpStore);
  if (compression < 0) compression = version == 1 ? 0 : (packStore ? 2 : 1);
  if (version == 1 && compression != 0) {
    std::cerr << "tbsd: version 1 files hold no compression\n";
    return 2;
  }
  return Pack(json, out, version, compression, packStore);
}
