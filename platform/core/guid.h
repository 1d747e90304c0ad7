#pragma once
// GUID v4 text: 36 lower-case characters, 8-4-4-4-12; or 32 hex digits for secrets.

#include <string>

namespace platform {

std::string NewGuidString();

// A new v4 GUID as 32 lower-case hex digits without hyphens, straight from the
// kernel's random source: for values that must stay secret (device passwords).
std::string NewSecretGuidHex();

}  // namespace platform
