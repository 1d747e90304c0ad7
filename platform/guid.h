#pragma once
// GUID v4 text: 36 lower-case characters, 8-4-4-4-12.

#include <string>

namespace platform {

std::string NewGuidString();

}  // namespace platform
