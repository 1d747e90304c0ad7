#pragma once
// Commands at which the story waits for the reader (waits, choices, popups,
// chapter and episode ends, chapter jumps, blocking quick-time events). They
// end a stretch of a segment for the legacy-text expansion.

#include "engine/command.h"
#include "records/record_type.h"

namespace kestrova::player {

struct BlockingCommand : Command {};

// Stored record table.
KESTROVA_RECORD(BlockingCommand, Command, "Kestrova.Player.BlockingCommand")

}  // namespace kestrova::player
