/*
 * Keeps the settings as one JSON object in memory, loaded from the file on first access and
 * written back only by Save. Every getter and setter reaches the data through Values, which does
 * the loading, so none of them depends on an earlier call. Values always holds an object, whatever
 * the file contained, and the lookups by key rely on that.
 */
#include "platform/core/prefs.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/json_budget.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace platform {
namespace {

using Json = nlohmann::json;

struct PrefsState {
  std::string path;
  Json values = Json::object();
  bool loaded = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

void SetAside(const std::string& path, const std::string& why) {
  const std::string aside = path + ".corrupt";
  Log::Warning("Prefs: " + path + " is unreadable (" + why + "); starting from defaults, the file is kept as " +
               aside);
  // A failed move is only logged; the caller goes on with empty settings either way.
  if (Status moved = Files::Move(path, aside, true); !moved) Log::Error("Prefs: " + moved.error());
}

Json& Values() {
  PrefsState& s = State();
  if (s.loaded) return s.values;
  // Set before reading, so a failed load is not tried again and cannot wipe values set since.
  s.loaded = true;
  s.values = Json::object();
  if (s.path.empty()) s.path = Join(Application::persistentDataPath(), "prefs.json");
  if (!Files::FileExists(s.path)) return s.values;
  auto text = Files::ReadAllText(s.path);
  // A file that could not be read is left in place; only one whose content was rejected is set
  // aside.
  if (!text) {
    Log::Warning("Prefs: " + text.error() + "; starting from defaults");
    return s.values;
  }
  auto read = JsonBudget{}.Parse(*text);
  if (!read) {
    SetAside(s.path, read.error());
  } else if (Json& parsed = *read; !parsed.is_object()) {
    SetAside(s.path, "not a JSON object");
  } else {
    s.values = std::move(parsed);
  }
  return s.values;
}

// The pointer leads into the live settings, so use it before anything changes them.
const Json* Find(const std::string& key) {
  const Json& v = Values();
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int fallback) {
  const Json* v = Find(key);
  if (!v || !v->is_number_integer()) return fallback;
  const auto n = v->get<int64_t>();
  // A stored 3000000000 is past INT32_MAX and gives the fallback instead of a wrapped number.
  return (n < INT32_MIN || n > INT32_MAX) ? fallback : static_cast<int>(n);
}

void Prefs::SetInt(const std::string& key, int value) { Values()[key] = value; }

float Prefs::GetFloat(const std::string& key, float fallback) {
  const Json* v = Find(key);
  // Integers do not count as floats: a stored 3 gives the fallback, while SetFloat's 3 is saved as
  // 3.0 and reads back.
  if (!v || !v->is_number_float()) return fallback;
  const double d = v->get<double>();
  // A finite double such as 1e300 does not fit a float, and converting it would be undefined.
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : fallback;
}

void Prefs::SetFloat(const std::string& key, float value) { Values()[key] = static_cast<double>(value); }

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  const Json* v = Find(key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) { Values()[key] = value; }

bool Prefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void Prefs::DeleteKey(const std::string& key) { Values().erase(key); }

// The loaded flag stays set, so the old file is not read back in.
void Prefs::DeleteAll() { Values() = Json::object(); }

Status Prefs::Save() {
  // Must come before State().path is used: it loads the file if nothing has yet, and fills in the
  // default path.
  const Json& v = Values();
  // Invalid UTF-8 in a value is written replaced rather than failing the save.
  const std::string text = v.dump(2, ' ', false, Json::error_handler_t::replace);
  const std::string& file = State().path;
  if (const std::string dir = DirectoryName(file); !dir.empty()) {
    if (Status made = Files::CreateDirectories(dir); !made) {
      Log::Error("Prefs: " + made.error());
      return made;
    }
  }
  // The settings hold the account's user name and sealed password.
  Status written = Files::WriteAtomicPrivate(file, text);
  if (!written) Log::Error("Prefs: " + written.error());
  return written;
}

void Prefs::Open(std::string path) {
  // Drops unsaved changes along with the loaded flag, so the next access reads the new file.
  State() = PrefsState{};
  State().path = std::move(path);
}

const std::string& Prefs::path() {
  // Called for its side effect: until the first load, the default path is not filled in.
  Values();
  return State().path;
}

void Prefs::Reset() { State() = PrefsState{}; }

}  // namespace platform
