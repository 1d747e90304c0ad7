/*
 * Collects story lines as their timeline events fire and keeps them as one growing text for the
 * file store. Apply only schedules; the event appends to the pending lines, Prepare moves those to
 * the committed text, and Begin empties what is pending. Prepare therefore has to run before
 * Begin, or the lines of the segment just read are lost.
 */
#include "story_ui/backlog_recorder.h"

#include <fmt/format.h>

#include "data/file_store.h"
#include "engine/engine.h"
#include "engine/ui_commands.h"
#include "story_ui/rich_text_reveal.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player {

std::string BacklogRecorder::KeyFor(const std::string& language, int episodePosition, bool firstEpisode) {
  if (firstEpisode) return language + "/backlog";
  return fmt::format("{0}/backlog{1}", language, episodePosition);
}

void BacklogRecorder::Read(const std::string& key) {
  key_ = key;
  committed_.clear();
  // A missing or empty record leaves the committed text empty.
  if (auto text = data::FileStore::ReadText(key); text && !text->empty()) committed_ = std::move(*text);
}

void BacklogRecorder::Save() { SaveUpTo(GetText()); }

void BacklogRecorder::SaveUpTo(const std::string& upTo) { data::FileStore::SaveText(key_, upTo); }

void BacklogRecorder::Clear() {
  committed_.clear();
  pending_.clear();
}

void BacklogRecorder::Prepare(const std::vector<CommandPtr>&, IResourceRequests&) {
  committed_ += pending_;
  pending_.clear();
}

void BacklogRecorder::Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) { pending_.clear(); }

std::string BacklogRecorder::FormatLine(const std::string& speaker, const std::string& text) const {
  std::string line = speaker.empty() ? text : speaker + ": " + text;
  // Wrapping counts characters, so tags are removed first; unwrapped lines keep theirs.
  if (wrapJapanese && charsPerLine > 0) {
    line = TextWrap::Wrap(RichTextReveal(line).GetPlainText(), charsPerLine);
  }
  return line;
}

bool BacklogRecorder::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  auto text = std::dynamic_pointer_cast<commands::ui::Text>(command);
  if (!text) return false;
  timeline.AddEvent(std::nullopt, text->startTime, [this, text](float) {
    if (Engine::IsCatchingUp()) return;  // read before the resumed command: already in the saved backlog
    // A line shown again at once, without typing, is not recorded twice. The comparison uses the
    // raw text, before variables are filled in.
    if (text->disableTyping && lastText_ == text->text) return;
    lastText_ = text->text;
    // Variables are filled in when the line is reached, so later changes leave the record as it
    // was read.
    pending_ += FormatLine(Engine::SubstituteVariables(text->speaker.value_or("")),
                           Engine::SubstituteVariables(text->text.value_or("")));
    pending_ += '\n';
  });
  return false;
}

}  // namespace kestrova::player
