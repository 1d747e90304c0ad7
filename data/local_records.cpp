/*
 * Registers the app's record types and turns an older kind of server save into a current one.
 * FromJson checks the JSON and fills two optional maps; ToSaveData then merges them into one text
 * map, with InvariantFloatText supplying the text of each number.
 */
#include "data/local_records.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "data/local_user_settings.h"
#include "platform/core/json_budget.h"

namespace kestrova::data {

void RegisterLocalRecords(RecordRegistry& registry) {
  registry.Add<player::lisquet::SaveData>();
  registry.Add<LocalSaveData>();
  registry.Add<UG>();
  registry.Add<I18NData>();
  registry.Add<DramaData>();
  registry.Add<LegacyVarsData>();
  registry.Add<player::GameSettings>();
  registry.Add<player::lisquet::LocalUserSettings>();
}

void EnsureLocalRecords() {
  // The static initialiser runs once per process, so callers can repeat this before every load or
  // save.
  static const bool done = [] {
    RegisterLocalRecords(RecordRegistry::Global());
    return true;
  }();
  (void)done;
}

std::string InvariantFloatText(float value) {
  // fmt would print these as nan and inf, so they are spelled out first. An ordinary 1e20 is
  // formatted as 1e+20 and returned as 1E+20.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string text = fmt::format("{}", value);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::optional<LegacyVarsData> LegacyVarsData::FromJson(const std::string& text) {
  auto read = platform::JsonBudget::ForCopiedTree(text.size()).Parse(text);
  if (!read || !read->is_object()) return std::nullopt;
  nlohmann::json& json = *read;
  LegacyVarsData vars;
  // A missing or null map stays unset and an empty object gives an empty map, but a single
  // non-number refuses the whole text.
  if (auto it = json.find("fvar"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    auto& out = vars.fvar.emplace();
    for (auto& [key, value] : it->items()) {
      if (!value.is_number()) return std::nullopt;
      out[key] = value.get<float>();
    }
  }
  if (auto it = json.find("svar"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    auto& out = vars.svar.emplace();
    for (auto& [key, value] : it->items()) {
      // A null value is dropped by the conversion, so it is not kept either.
      if (value.is_null()) continue;
      if (!value.is_string()) return std::nullopt;
      out[key] = value.get<std::string>();
    }
  }
  return vars;
}

std::shared_ptr<player::lisquet::SaveData> LegacyVarsData::ToSaveData() const {
  auto save = std::make_shared<player::lisquet::SaveData>();
  auto& variables = save->variables.emplace();
  if (svar) {
    for (const auto& [key, value] : *svar) variables.emplace(key, value);
  }
  if (fvar) {
    // emplace keeps an existing key: with "a" as "x" in svar and 2 in fvar, the save holds "x".
    for (const auto& [key, value] : *fvar) variables.emplace(key, InvariantFloatText(value));
  }
  save->variablesInit = variables;
  return save;
}

}  // namespace kestrova::data
