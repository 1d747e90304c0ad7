#pragma once
// MessagePack to JSON text, as the error report carries a failed request's
// body: maps as objects, arrays, strings, numbers, true/false/null, binary as
// base64 text; no whitespace.

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/result.h"

namespace kestrova::api {

// Every value in the bytes, one after the other (a body normally holds one).
// Undecodable bytes give an error, never partial text.
platform::Result<std::string> MsgPackToJson(std::span<const uint8_t> bytes);

}  // namespace kestrova::api
