#pragma once
// The story-flow records the engine handles itself (the General module and
// the legacy-text expansion), namespace kestrova::player::commands. Plain
// records: members are named by their story-file keys.

#include <optional>
#include <string>

#include "engine/command.h"

namespace kestrova::player::commands {

// Go on at another command (or state) id.
struct Jump : Command {
  std::optional<std::string> nextID;
};

// Change story variables with an assignment statement.
struct Expression : Command {
  std::string expression;
};

// Go on at nextID when the condition holds, else at elseID.
struct Condition : Command {
  std::string condition;
  std::optional<std::string> nextID;
  std::optional<std::string> elseID;
};

// Legacy text: expanded into a Text and a WaitInput before compiling.
struct Content : MetaCommand {
  std::string speaker;
  std::string text;
};

}  // namespace kestrova::player::commands
