#pragma once
// Rewrites a segment's command list before it is compiled: upgrades old-form
// records in place and expands each legacy text into a Text shown at the
// start of its stretch and a WaitInput at its own time and id.

#include <optional>
#include <string>
#include <vector>

#include "engine/command.h"

namespace kestrova::player {

class CommandFixup {
 public:
  // A new list (the input list is untouched; the records may be upgraded).
  // nextStateId: the id of the following state, for a legacy text at the end.
  static std::vector<CommandPtr> Expand(const std::vector<CommandPtr>& commands,
                                        const std::optional<std::string>& nextStateId);
};

}  // namespace kestrova::player
