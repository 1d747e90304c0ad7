#pragma once
// Record tables of the engine's base records. The engine cannot see the data
// layer, so the tables of its records live here, in the engine's namespace.

#include "data/record_type.h"
#include "engine/command.h"

namespace kestrova::player {

KESTROVA_RECORD(Command, void, "Kestrova.Player.Command",
                KESTROVA_FIELD(id), KESTROVA_FIELD(startTime))

KESTROVA_RECORD(MetaCommand, Command, "Kestrova.Player.MetaCommand")

KESTROVA_RECORD(Chapter::CommandState, void, "Kestrova.Player.Chapter+CommandState",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(commands))

KESTROVA_RECORD(Chapter, void, "Kestrova.Player.Chapter",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(states))

}  // namespace kestrova::player
