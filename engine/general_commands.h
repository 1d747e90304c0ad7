#pragma once
// The story-flow records the engine handles itself (the General module and
// the legacy-text expansion), namespace kestrova::player::commands. Plain
// records: members are named by their story-file keys.

#include <optional>
#include <string>

#include "engine/command.h"
#include "records/record_type.h"

namespace kestrova::player::commands {

// Go on at another command (or state) id.
struct Jump : Command {
  CommandText nextID;
};

// Change story variables with an assignment statement.
struct Expression : Command {
  CommandText expression;
};

// Go on at nextID when the condition holds, else at elseID.
struct Condition : Command {
  CommandText condition;
  CommandText nextID;
  CommandText elseID;
};

// Legacy text: expanded into a Text and a WaitInput before compiling.
struct Content : MetaCommand {
  CommandText speaker;
  CommandText text;
};

// Stored record table.
KESTROVA_RECORD(Jump, Command, "Kestrova.Player.Commands.Jump", KESTROVA_FIELD(nextID))
KESTROVA_RECORD(Expression, Command, "Kestrova.Player.Commands.Expression", KESTROVA_FIELD(expression))
KESTROVA_RECORD(Condition, Command, "Kestrova.Player.Commands.Condition",
                KESTROVA_FIELD(condition), KESTROVA_FIELD(nextID), KESTROVA_FIELD(elseID))
KESTROVA_RECORD(Content, MetaCommand, "Kestrova.Player.Commands.Content",
                KESTROVA_FIELD(speaker), KESTROVA_FIELD(text))

}  // namespace kestrova::player::commands
