#pragma once
// The author's reference of the record classes, made from the descriptions
// the reader and writer use: each class with its base and, in stored order,
// its members' names, types, defaults and what they do, as Markdown.

#include <string>

#include "platform/core/result.h"

namespace kestrova::data {
class RecordRegistry;
}

namespace kestrova::tools {

// Every class of the registry, or the one named (its stored name or the part
// after its last '.' or '+'); fails when no class has that name.
platform::Result<std::string> SchemaText(const data::RecordRegistry& registry, const std::string& className);

}  // namespace kestrova::tools
