#include "api/save_data_json.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_budget.h"

namespace kestrova::api {

namespace {

using Json = nlohmann::ordered_json;

Json Text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json Vars(const SavePointText::Variables& vars) {
  if (!vars) return nullptr;
  Json out = Json::object();
  for (const auto& [name, value] : *vars) out[name] = value;
  return out;
}

bool ReadText(const Json& object, const char* key, std::optional<std::string>& out, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("save point: \"") + key + "\" is not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool ReadVars(const Json& object, const char* key, SavePointText::Variables& out, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_object()) {
    error = std::string("save point: \"") + key + "\" is not an object";
    return false;
  }
  auto& vars = out.emplace();
  for (const auto& [name, value] : it->items()) {
    if (value.is_string()) {
      vars.emplace_back(name, value.get<std::string>());
    } else if (value.is_number() || value.is_boolean()) {
      vars.emplace_back(name, value.dump());
    } else {
      error = std::string("save point: variable \"") + name + "\" is not a text value";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string SavePointText::Write() const {
  Json out = Json::object();
  out["nickName"] = Text(nickName);
  out["episodeId"] = Text(episodeId);
  out["chapterId"] = Text(chapterId);
  out["commandId"] = Text(commandId);
  out["variables"] = Vars(variables);
  out["variablesInit"] = Vars(variablesInit);
  // Keeps UTF-8 as it is; bytes that are not UTF-8 become U+FFFD instead of failing.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

platform::Result<SavePointText> SavePointText::Read(std::string_view text) {
  auto read = platform::JsonBudget::ForCopiedTree(text.size()).ParseAs<Json>(text);
  if (!read) return platform::Result<SavePointText>::Fail("save point: " + read.error());
  const Json& parsed = *read;
  if (!parsed.is_object()) {
    return platform::Result<SavePointText>::Fail("save point: not a JSON object");
  }
  SavePointText out;
  std::string error;
  if (!ReadText(parsed, "nickName", out.nickName, error) || !ReadText(parsed, "episodeId", out.episodeId, error) ||
      !ReadText(parsed, "chapterId", out.chapterId, error) || !ReadText(parsed, "commandId", out.commandId, error) ||
      !ReadVars(parsed, "variables", out.variables, error) ||
      !ReadVars(parsed, "variablesInit", out.variablesInit, error)) {
    return platform::Result<SavePointText>::Fail(error);
  }
  return out;
}

}  // namespace kestrova::api
