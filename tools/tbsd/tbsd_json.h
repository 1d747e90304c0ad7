#pragma once
// The JSON form of a binary object file: a record is an object whose "$type"
// holds its stored class name, with its members under their names; lists are
// arrays; dictionaries are {"$dict": [[key, value], ...]}; null is null;
// integers are JSON integers; floats always carry a decimal point or an
// exponent (NaN and infinities are written as NaN, Infinity, -Infinity).

#include <string>

#include "records/value.h"
#include "platform/core/result.h"

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::tools {

std::string ToJson(const records::Value& value);
platform::Result<records::Value> FromJson(const std::string& text);

// Puts the members of every record whose type the registry knows into the
// type's own write order, as the player writes it, whatever order the JSON
// gave; members the type does not have keep their order after those it has.
// Records of unknown types keep the order they have.
void OrderMembers(records::Value& value, const data::RecordRegistry& registry);

// The shortest text that reads back as the same float, always with a point or an exponent.
std::string FloatText(float f);

}  // namespace kestrova::tools
