#pragma once
// Plays one chapter file headless through the player's root (its engine and
// story modules, no graphics device) with a text-only text UI, writing one line per event (see text_only_ui.h
// and the listener lines CHAPTER_END, EPISODE_END, JUMP_TO_CHAPTER <id>,
// QTE <kind> <result> and VAR <name>=<value>).
//
// Without a script it taps whenever the story waits (and presses through
// quick-time events); with one, input comes only from the script. Choices are
// taken from `choose` in order (the first option once it runs out); popups are
// closed, yes/no popups answered yes.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_root.h"
#include "engine/command.h"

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

// True for "dir:", "zip:" and "web:" content, read through its provider; a
// plain folder's chapter file is read directly.
bool IsProviderContent(const std::string& content);
// The content's provider; null when it cannot be opened (a bad list reported).
std::shared_ptr<player::ResourceProvider> ReaderProvider(const std::string& content,
                                                         const std::function<void(const std::string&)>& error);
// The player's root playing the options' chapter of local content, with the
// options' prices; null (reported) when the path leaves the content, the
// content does not open or the root cannot be made.
std::unique_ptr<player::AppRoot> ReaderRoot(const ReaderOptions& options, player::AppOptions app,
                                            const std::function<void(const std::string&)>& error);
// Reads the chapter file the options name; null (reported) when it cannot.
std::shared_ptr<player::Chapter> LoadReaderChapter(player::AppRoot& root, const ReaderOptions& options,
                                                   const std::function<void(const std::string&)>& error);

// 0 at the chapter's end; 1 when the chapter cannot be read; 2 when it stalls.
int ReadChapter(const ReaderOptions& options, const std::function<void(const std::string&)>& print,
                const std::function<void(const std::string&)>& error);

// The reader's name a chapter starts with when --var gives none: the drama's
// default player name from drama.tbsd in a plain content folder, else "Reader".
std::string StartPlayerName(const std::string& content);

// Runs every check of tbsd pack on each file without playing: JSON files
// with their lines and columns, packed files by the path of each record.
// Prints the findings through `error`; 0 when none is an error, else 1.
int CheckFiles(const std::vector<std::string>& files, bool allowUnknown,
               const std::function<void(const std::string&)>& error);

// Confines a relative path to a folder: no absolute paths, no "..".
std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative);

}  // namespace kestrova::tools
