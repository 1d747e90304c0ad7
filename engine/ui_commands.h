#pragma once
// The text-box records the engine itself has to make or name: the legacy-text
// expansion makes Text and WaitInput, and setting a chapter names unnamed
// choices. Namespace kestrova::player::commands::ui; plain records named by
// their story-file keys. The text module handles them.

#include <optional>
#include <string>

#include "engine/blocking_command.h"

namespace kestrova::player::commands::ui {

struct Text : Command {
  std::string speaker;
  std::string text;
  bool disableTyping = false;
};

struct WaitInput : BlockingCommand {
  std::optional<std::string> nextID;
};

struct Choice : BlockingCommand {
  std::string condition;
  std::optional<std::string> nextID;
  std::string text;
  std::optional<std::string> purchaseID;
};

struct PremiumChoice : Choice {};

}  // namespace kestrova::player::commands::ui
