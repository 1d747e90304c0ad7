#pragma once
// The small records the app keeps for itself in the file store: the local save
// container, the identity backup, the localisation table, the story package,
// and the variables of an older kind of server save.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/record_registry.h"
#include "data/save_data.h"
#include "data/story_records.h"

namespace kestrova::data {

// "<language>/save.data": the save of the logged-in user.
struct LocalSaveData {
  std::optional<std::string> userId;
  std::shared_ptr<player::lisquet::SaveData> data;  // null until a save is set
};

// "ug": copies of the device's "uuid" and "guid" settings.
struct UG {
  std::optional<std::string> u;
  std::optional<std::string> g;
};

// "lang.dat": the localisation table last downloaded.
struct I18NData {
  int32_t languageId = 0;
  std::optional<std::string> version;
  std::optional<std::map<std::string, std::string>> data;  // text key to localised text
};

// "drama.dat": the story package of the last login.
struct DramaData {
  std::optional<std::string> hash;  // hash of the story package manifest
  std::shared_ptr<player::drama::DramaData> drama;
  std::optional<std::map<std::string, std::string>> assets;  // asset name to its place in the package
  std::optional<std::map<std::string, std::map<std::string, std::string>>> choiceMetrics;
};

// Variables of a server save of the older kind, decoded from its JSON text.
struct LegacyVarsData {
  std::optional<std::map<std::string, float>> fvar;
  std::optional<std::map<std::string, std::string>> svar;

  // The JSON text of such a save ({"fvar": {...}, "svar": {...}}); nothing
  // when it is not JSON of that shape.
  static std::optional<LegacyVarsData> FromJson(const std::string& text);
  // A new save holding every text variable, then every number as invariant
  // text, in both its variables and variablesInit.
  std::shared_ptr<player::lisquet::SaveData> ToSaveData() const;
};

KESTROVA_RECORD(LocalSaveData, void, "Data.LocalSaveData", KESTROVA_FIELD(userId), KESTROVA_FIELD(data))
KESTROVA_RECORD(UG, void, "Data.UG", KESTROVA_FIELD(u), KESTROVA_FIELD(g))
KESTROVA_RECORD(I18NData, void, "Data.I18NData", KESTROVA_FIELD(languageId), KESTROVA_FIELD(version),
                KESTROVA_FIELD(data))
KESTROVA_RECORD(DramaData, void, "Data.DramaData", KESTROVA_FIELD(hash), KESTROVA_FIELD(drama),
                KESTROVA_FIELD(assets), KESTROVA_FIELD(choiceMetrics))
KESTROVA_RECORD(LegacyVarsData, void, "Data.LegacyVarsData", KESTROVA_FIELD(fvar), KESTROVA_FIELD(svar))

// Adds the records above (and the settings records) to a registry; the global
// one gets them on first use of the local save or the settings.
void RegisterLocalRecords(RecordRegistry& registry);
void EnsureLocalRecords();

// A float as invariant-culture text: the shortest form that reads back the same.
std::string InvariantFloatText(float value);

}  // namespace kestrova::data
