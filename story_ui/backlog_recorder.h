#pragma once
// BacklogRecorder: writes down each line of story text as the reader reaches
// it ("speaker: text", or the text alone), keeping the lines of finished
// segments (committed) apart from those of the segment now playing (pending).
// Both are stored per episode through the file store, so a restart in the
// middle of a segment keeps what was read before it: the lines the engine
// passes over while catching up to the save point are not added again.
// A command module that claims nothing: other modules still handle Text.

#include <optional>
#include <string>

#include "engine/module.h"

namespace kestrova::player {

class BacklogRecorder : public IModule {
 public:
  bool wrapJapanese = false;
  static inline int charsPerLine = 18;

  // Store name of episode `position` (1-based; 0 when not in the story) for a language.
  static std::string KeyFor(const std::string& language, int episodePosition, bool firstEpisode);

  void Read(const std::string& key);
  // Stores every line read so far, or `upTo`: the text as it was when the
  // save point was set, when the write comes later.
  void Save();
  void SaveUpTo(const std::string& upTo);
  void Clear();
  std::string GetText() const { return committed_ + pending_; }

  const std::string& key() const { return key_; }
  const std::string& committed() const { return committed_; }
  const std::string& pending() const { return pending_; }

  // IModule
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;

  // The line one Text command adds (without its line feed).
  std::string FormatLine(const std::string& speaker, const std::string& text) const;

 private:
  std::string committed_;
  std::string pending_;
  std::string key_;
  std::optional<std::string> lastText_;
};

}  // namespace kestrova::player
