#pragma once
// Field readers for skeleton and atlas documents; used inside skeletal/ only. Each answers its
// fallback when the key is missing or holds another kind of value.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/color.h"

namespace kestrova::skeletal::json_fields {

// A number as the file writes it; readers that need it finite check it themselves.
inline float Num(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// A whole number held to the int range.
inline int Int(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (!(v == v)) return fallback;
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// true or false; any other value is the fallback.
inline bool Bool(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

inline std::optional<std::string> Str(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

// The string, or "" when there is none.
inline std::string Text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Guarded forms for readers that use every value as it comes: a number that is not finite or
// beyond ±1e30 is the fallback, and so is a whole number beyond ±2e9.
inline float FiniteNum(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) && std::fabs(v) < 1e30 ? static_cast<float>(v) : fallback;
}
inline int FiniteInt(const nlohmann::json& j, const char* key, int fallback) {
  const float v = FiniteNum(j, key, static_cast<float>(fallback));
  return v > -2e9f && v < 2e9f ? static_cast<int>(v) : fallback;
}

// A flag that some exporters write as 0 or 1, or as the string "true", "false", "1" or "0".
inline bool FlagOrNumber(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
  }
  return fallback;
}

// "rrggbbaa" (or "rrggbb") hex colours.
inline std::optional<platform::Color> HexColor(const std::string& hex) {
  if (hex.size() != 8 && hex.size() != 6) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned v = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char ch = hex[i * 2 + k];
      v <<= 4;
      if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
      else return std::nullopt;
    }
    c[i] = static_cast<float>(v) / 255.0f;
  }
  return platform::Color(c[0], c[1], c[2], c[3]);
}

}  // namespace kestrova::skeletal::json_fields
