/*
 * Turns each legacy text of a segment into two commands: a Text that opens its stretch and a
 * WaitInput where the text stood. A new stretch begins after each blocking command and after each
 * such wait.
 */
#include "engine/command_fixup.h"

#include "engine/blocking_command.h"
#include "engine/general_commands.h"
#include "engine/ui_commands.h"

namespace kestrova::player {

std::vector<CommandPtr> CommandFixup::Expand(const std::vector<CommandPtr>& commands,
                                             const std::optional<std::string>& nextStateId) {
  std::vector<CommandPtr> list = commands;
  size_t stretchStart = 0;
  for (size_t i = 0; i < list.size();) {
    CommandPtr c = list[i];
    if (auto* legacy = dynamic_cast<LegacyCommand*>(c.get())) c = legacy->LegacyFix();
    if (!c) {
      ++i;
      continue;
    }
    if (dynamic_cast<BlockingCommand*>(c.get())) {
      stretchStart = i + 1;
      ++i;
      continue;
    }
    auto* content = dynamic_cast<commands::Content*>(c.get());
    if (!content) {
      ++i;
      continue;
    }
    auto text = std::make_shared<commands::ui::Text>();
    text->speaker = content->speaker;
    text->text = content->text;
    text->disableTyping = false;
    text->startTime = list[stretchStart] ? list[stretchStart]->startTime : 0.0f;
    // For [A, content, D] with stretchStart 0 and i 1 this gives [Text, A, content, D]: the
    // content now sits at i + 1 and its follower at i + 2, which the indexes below rely on.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(stretchStart), text);

    auto wait = std::make_shared<commands::ui::WaitInput>();
    wait->id = content->id;
    wait->startTime = content->startTime;
    if (i + 2 < list.size()) {
      wait->nextID = list[i + 2] ? list[i + 2]->id : std::nullopt;
    } else {
      wait->nextID = nextStateId;
    }
    list[i + 1] = wait;
    stretchStart = i + 2;
    i += 2;
  }
  return list;
}

}  // namespace kestrova::player
