#pragma once
// SaveData: the reader's place in a story (episode, chapter, command to resume
// from) and the story variables at that point.

#include <map>
#include <optional>
#include <string>

#include "data/record_registry.h"

namespace kestrova::player::lisquet {

struct SaveData {
  using Variables = std::map<std::string, std::string>;

  // Null means "no save yet": a save is counted only once a name is set.
  std::optional<std::string> nickName;
  std::optional<std::string> episodeId;
  std::optional<std::string> chapterId;
  std::optional<std::string> commandId;  // null: from the chapter's start
  std::optional<Variables> variables;      // as at the last write, without "player"
  std::optional<Variables> variablesInit;  // as when the current chapter began

  // Same command, chapter, episode and name, ignoring letter case; the
  // variables are not compared. False when other is null.
  bool Compare(const SaveData* other) const;
};

// Ordinal comparison ignoring case, per code point; two nulls are equal.
bool EqualsIgnoreCase(const std::optional<std::string>& a, const std::optional<std::string>& b);

KESTROVA_RECORD(SaveData, void, "Kestrova.Player.Lisquet.SaveData",
                KESTROVA_FIELD(nickName), KESTROVA_FIELD(episodeId), KESTROVA_FIELD(chapterId),
                KESTROVA_FIELD(commandId), KESTROVA_FIELD(variables), KESTROVA_FIELD(variablesInit))

}  // namespace kestrova::player::lisquet
