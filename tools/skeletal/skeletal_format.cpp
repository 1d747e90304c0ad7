/*
 * Reads whole files into strings and picks the skeleton reader for a file by the top-level keys of
 * its JSON, not by its name.
 */
#include "tools/skeletal/skeletal_format.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace kestrova::tools::skeletal {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is not an error; bad() reports a failed read.
  return !in.bad();
}

platform::Result<std::unique_ptr<SkeletonFormat>> OpenSkeleton(const std::string& file) {
  using R = platform::Result<std::unique_ptr<SkeletonFormat>>;
  std::string text;
  if (!ReadWholeFile(file, text)) return R::Fail("cannot read " + file);
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return R::Fail(file + " is not a JSON object");
  // Tested first, so a document that also has "bones" still goes to this reader.
  if (doc.contains("armature")) return MakeDragonBonesFormat();
  if (doc.contains("skeleton") || doc.contains("bones")) return MakeSpineFormat();
  return R::Fail(file + " is not a skeleton format this tool reads");
}

}  // namespace kestrova::tools::skeletal
