#pragma once
// Plays one chapter file headless through the real engine and story modules
// with a text-only text UI, writing one line per event (see text_only_ui.h
// and the listener lines CHAPTER_END, EPISODE_END, JUMP_TO_CHAPTER <id>,
// QTE <kind> <result> and VAR <name>=<value>).
//
// Without a script it taps whenever the story waits (and presses through
// quick-time events); with one, input comes only from the script. Choices are
// taken from `choose` in order (the first option once it runs out); popups are
// closed, yes/no popups answered yes.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/command.h"

namespace platform {
class World;
}

namespace kestrova::tools {

struct ReaderOptions {
  std::string content;      // folder, "dir:ROOT", "zip:FILE" or "web:LIST" the chapter path is read in
  std::string chapterPath;  // relative to `content`
  std::optional<std::string> script;  // scripted input file (platform format)
  std::vector<int> choose;            // options to take, from 1
  std::vector<std::pair<std::string, std::string>> variables;
  bool autoMode = false;
  std::map<std::string, int> products;  // purchase id -> price in rubies (unbought)
  int maxFrames = 30 * 60 * 10;         // stop as stalled after this many frames
};

// Reads the chapter file the options name; null (reported) when it cannot.
std::shared_ptr<player::Chapter> LoadReaderChapter(platform::World& world, const ReaderOptions& options,
                             const std::function<void(const std::string&)>& error);

// 0 at the chapter's end; 1 when the chapter cannot be read; 2 when it stalls.
int ReadChapter(const ReaderOptions& options, const std::function<void(const std::string&)>& print,
                const std::function<void(const std::string&)>& error);

// Confines a relative path to a folder: no absolute paths, no "..".
std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative);

}  // namespace kestrova::tools
