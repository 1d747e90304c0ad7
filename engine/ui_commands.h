#pragma once
// The text-box records the engine itself has to make or name: the legacy-text
// expansion makes Text and WaitInput, and setting a chapter names unnamed
// choices. Namespace kestrova::player::commands::ui; plain records named by
// their story-file keys. The text module handles them.

#include <optional>
#include <string>

#include "engine/blocking_command.h"
#include "records/record_type.h"

namespace kestrova::player::commands::ui {

// Text members are nullable like every stored string: a stored null stays null.
struct Text : Command {
  CommandText speaker;
  CommandText text;
  bool disableTyping = false;
};

struct WaitInput : BlockingCommand {
  CommandText nextID;
};

struct Choice : BlockingCommand {
  CommandText condition;
  CommandText nextID;
  CommandText text;
  CommandText purchaseID;
};

struct PremiumChoice : Choice {};

// Stored record table.
KESTROVA_RECORD(Text, Command, "Kestrova.Player.Commands.UI.Text",
                KESTROVA_FIELD(speaker), KESTROVA_FIELD(text), KESTROVA_FIELD(disableTyping))
KESTROVA_RECORD(WaitInput, BlockingCommand, "Kestrova.Player.Commands.UI.WaitInput", KESTROVA_FIELD(nextID))
// text and purchaseID are properties of the stored record: after the fields.
KESTROVA_RECORD(Choice, BlockingCommand, "Kestrova.Player.Commands.UI.Choice",
                KESTROVA_FIELD(condition), KESTROVA_FIELD(nextID),
                KESTROVA_PROPERTY(text), KESTROVA_PROPERTY(purchaseID))
KESTROVA_RECORD(PremiumChoice, Choice, "Kestrova.Player.Commands.UI.PremiumChoice")

}  // namespace kestrova::player::commands::ui
