#pragma once
// The checks a story file gets before it is packed or played: each record's
// class and members against the class's description, the members of one
// class alike across the file, and in a chapter the jumps, conditions,
// expressions and choices. Each finding names the file, the JSON line and
// column (or, with no JSON behind the value, its path such as
// "states[0].commands[1]") and the record's class and id.

#include <string>
#include <vector>

#include "records/value.h"
#include "tools/tbsd/tbsd_json.h"

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::tools {

struct CheckOptions {
  std::string file;                    // named first in every finding
  const JsonPlaces* places = nullptr;  // where the values stand in the JSON; null: findings name paths
  bool allowUnknown = false;           // a class no description has is a warning, not an error
};

struct Finding {
  bool error = true;
  std::string text;  // "FILE:LINE:COLUMN: CLASS id "ID": what", warnings with "warning: " after the place
};

// Checks `root` and fixes what has one meaning: a whole number where a class
// declares a float becomes that float.
std::vector<Finding> CheckRecords(records::Value& root, const data::RecordRegistry& registry,
                                  const CheckOptions& options);

bool HasError(const std::vector<Finding>& findings);

}  // namespace kestrova::tools
