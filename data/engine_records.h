/*
 * Describes the engine's commands, chapters and easing enum as tables, each giving the C++ type
 * and its stored class name; record tables also give the base, or void for none, and the members
 * to carry. A Chapter lists states, a CommandState lists commands, and the concrete commands lead
 * back to Command through their bases. Base tables stand before the tables that name them, and a
 * derived table does not list its base's members again.
 */
#pragma once
// Record tables of the records the engine defines. The engine cannot see the
// data layer, so their tables live here, in the engine's namespaces.

#include "data/record_type.h"
#include "engine/blocking_command.h"
#include "engine/command.h"
#include "engine/easing.h"
#include "engine/general_commands.h"
#include "engine/ui_commands.h"

namespace kestrova::player {

// The stored name differs from the C++ one: Ease sits directly in this namespace, while the text
// places it inside CommandTimeline with a plus sign.
KESTROVA_ENUM(Ease, "Kestrova.Player.CommandTimeline+Ease",
              KESTROVA_ENUMERATOR(Linear), KESTROVA_ENUMERATOR(InQuad), KESTROVA_ENUMERATOR(OutQuad),
              KESTROVA_ENUMERATOR(InOutQuad), KESTROVA_ENUMERATOR(InCubic), KESTROVA_ENUMERATOR(OutCubic),
              KESTROVA_ENUMERATOR(InOutCubic), KESTROVA_ENUMERATOR(InExpo), KESTROVA_ENUMERATOR(OutExpo),
              KESTROVA_ENUMERATOR(InOutExpo), KESTROVA_ENUMERATOR(InBack), KESTROVA_ENUMERATOR(OutBack),
              KESTROVA_ENUMERATOR(InOutBack), KESTROVA_ENUMERATOR(InSine), KESTROVA_ENUMERATOR(OutSine),
              KESTROVA_ENUMERATOR(InOutSine), KESTROVA_ENUMERATOR(InElastic), KESTROVA_ENUMERATOR(OutElastic),
              KESTROVA_ENUMERATOR(InOutElastic), KESTROVA_ENUMERATOR(InBounce), KESTROVA_ENUMERATOR(OutBounce),
              KESTROVA_ENUMERATOR(InOutBounce), KESTROVA_ENUMERATOR(Spring))

KESTROVA_RECORD(Command, void, "Kestrova.Player.Command",
                KESTROVA_FIELD(id), KESTROVA_FIELD(startTime))

KESTROVA_RECORD(MetaCommand, Command, "Kestrova.Player.MetaCommand")

KESTROVA_RECORD(BlockingCommand, Command, "Kestrova.Player.BlockingCommand")

KESTROVA_RECORD(Chapter::CommandState, void, "Kestrova.Player.Chapter+CommandState",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(commands))

KESTROVA_RECORD(Chapter, void, "Kestrova.Player.Chapter",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(states))

namespace commands {

// A file's type table identifies records by these strings, not by the C++ names. After a change to
// a string, files holding the old one name a class the registry does not know, which leaves it to
// ReadOptions::typeFactory.
KESTROVA_RECORD(Jump, Command, "Kestrova.Player.Commands.Jump", KESTROVA_FIELD(nextID))
KESTROVA_RECORD(Expression, Command, "Kestrova.Player.Commands.Expression", KESTROVA_FIELD(expression))
KESTROVA_RECORD(Condition, Command, "Kestrova.Player.Commands.Condition",
                KESTROVA_FIELD(condition), KESTROVA_FIELD(nextID), KESTROVA_FIELD(elseID))
KESTROVA_RECORD(Content, MetaCommand, "Kestrova.Player.Commands.Content",
                KESTROVA_FIELD(speaker), KESTROVA_FIELD(text))

namespace ui {

// The namespace is ui but the stored names spell it UI. PremiumChoice adds no members to Choice;
// its own stored name is what tells the two apart in a file.
KESTROVA_RECORD(Text, Command, "Kestrova.Player.Commands.UI.Text",
                KESTROVA_FIELD(speaker), KESTROVA_FIELD(text), KESTROVA_FIELD(disableTyping))
KESTROVA_RECORD(WaitInput, BlockingCommand, "Kestrova.Player.Commands.UI.WaitInput", KESTROVA_FIELD(nextID))
// text and purchaseID are properties of the stored record: after the fields.
KESTROVA_RECORD(Choice, BlockingCommand, "Kestrova.Player.Commands.UI.Choice",
                KESTROVA_FIELD(condition), KESTROVA_FIELD(nextID),
                KESTROVA_PROPERTY(text), KESTROVA_PROPERTY(purchaseID))
KESTROVA_RECORD(PremiumChoice, Choice, "Kestrova.Player.Commands.UI.PremiumChoice")

}  // namespace ui
}  // namespace commands
}  // namespace kestrova::player
