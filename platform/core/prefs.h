#pragma once
// Prefs: the engine's key-value settings, kept in one JSON file
// ("prefs.json" in the persistent data folder unless opened elsewhere).
//
//   GetInt / SetInt, GetFloat / SetFloat, GetString / SetString, HasKey, DeleteKey, DeleteAll
//   Save()          writes to a temporary file, syncs it and renames it over the old one
//   Open(path)      switch to another file (tests); Reset() forgets everything loaded
//
// The file loads on first use. A torn or corrupt file yields empty settings,
// a warning, and the bad file moved aside to "<name>.corrupt" for inspection.
// A value read with the wrong type gives the default.

#include <string>

#include "platform/core/result.h"

namespace platform {

class Prefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static Status Save();

  static void Open(std::string path);
  static const std::string& path();
  static void Reset();
};

}  // namespace platform
