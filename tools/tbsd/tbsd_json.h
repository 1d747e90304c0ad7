#pragma once
// The JSON form of a binary object file: a record is an object whose "$type"
// holds its stored class name, with its members under their names; lists are
// arrays; dictionaries are {"$dict": [[key, value], ...]}; null is null;
// integers are JSON integers; floats always carry a decimal point or an
// exponent (NaN and infinities are written as NaN, Infinity, -Infinity).

#include <map>
#include <string>

#include "records/value.h"
#include "platform/core/result.h"

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::tools {

// Where a value starts in the JSON text: line and column from 1, columns
// counting characters.
struct JsonPlace {
  int line = 0;
  int column = 0;
};
// Places by path: "" the root, "a.b" member b of member a, "a[2]" a list's
// third item, "a{2}" a dictionary's third value.
using JsonPlaces = std::map<std::string, JsonPlace>;

std::string ToJson(const records::Value& value);
// Syntax errors begin with "LINE:COLUMN: ". With `places`, it receives the
// place of every value read.
platform::Result<records::Value> FromJson(const std::string& text, JsonPlaces* places = nullptr);

// Puts the members of every record whose type the registry knows into the
// type's own write order, as the player writes it, whatever order the JSON
// gave; members the type does not have keep their order after those it has.
// Records of unknown types take the order of the first record of their type.
void OrderMembers(records::Value& value, const data::RecordRegistry& registry);

// The shortest text that reads back as the same float, always with a point or an exponent.
std::string FloatText(float f);

}  // namespace kestrova::tools
