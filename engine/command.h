#pragma once
// Base records of everything the story engine plays: commands, and chapters
// made of segments (command states).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/record_text.h"
#include "records/record_type.h"

namespace kestrova::player {

// A nullable text member of a command or chapter. Those read from a story
// file keep their bytes in the chapter's arena (records/record_text.h).
using CommandText = records::RecordText;

struct Command {
  virtual ~Command() = default;

  // Null is distinct from empty: a null id can never be jumped to.
  CommandText id = NewIdText();
  float startTime = 0.0f;  // seconds from the start of the segment

  static std::string NewId();
  // NewId as a text; a deferred one refers to kDeferredId rather than copying it.
  // Inline, as every record of a chapter being read makes one.
  static CommandText NewIdText() {
    if (DeferIds* deferring = DeferIds::current_) {
      ++deferring->calls;
      return CommandText::Static(DeferIds::kDeferredId);
    }
    return NewGuidText();
  }

  // While one of these lives on a thread, NewId hands out kDeferredId and
  // counts the calls instead of making GUIDs: a reader that is about to
  // overwrite the ids gives real ones afterwards to those it did not set.
  struct DeferIds {
    static constexpr const char* kDeferredId = "\x01" "deferred-id" "\x01";
    DeferIds() : previous_(current_) { current_ = this; }
    ~DeferIds() { current_ = previous_; }
    DeferIds(const DeferIds&) = delete;
    DeferIds& operator=(const DeferIds&) = delete;
    int calls = 0;

   private:
    friend struct Command;
    static inline constinit thread_local DeferIds* current_ = nullptr;
    DeferIds* previous_;
  };

 private:
  static CommandText NewGuidText();
};

using CommandPtr = std::shared_ptr<Command>;

// Commands that exist only in story files and are rewritten before compiling.
struct MetaCommand : Command {};

// Records written in an older form of the story format upgrade themselves.
struct LegacyCommand {
  virtual ~LegacyCommand() = default;
  virtual CommandPtr LegacyFix() = 0;
};

struct Chapter {
  struct CommandState {
    CommandText id = Command::NewIdText();
    std::vector<CommandPtr> commands;
  };

  CommandText id = Command::NewIdText();
  std::vector<CommandState> states;
};

// Stored record table.
KESTROVA_RECORD(Command, void, "Kestrova.Player.Command",
                KESTROVA_FIELD(id), KESTROVA_FIELD(startTime))

KESTROVA_RECORD(MetaCommand, Command, "Kestrova.Player.MetaCommand")

KESTROVA_RECORD(Chapter::CommandState, void, "Kestrova.Player.Chapter+CommandState",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(commands))

KESTROVA_RECORD(Chapter, void, "Kestrova.Player.Chapter",
                KESTROVA_FIELD(id), KESTROVA_ARRAY(states))

}  // namespace kestrova::player
