/*
 * Looks up fixed English notes for record classes and their members in two tables, and tells which
 * class names count as internal. Classes are found by their full stored name alone, while a member
 * is tried with its class, then with each base in turn, then by its bare name. A missing note
 * comes back as an empty string and is no failure, so callers can pass names the tables lack. The
 * tables are filled on first use and not changed afterwards, so the lookups depend on no order of
 * calls.
 */
#include "tools/tbsd/record_notes.h"

#include <map>

namespace kestrova::tools {

namespace {

// The key is the full stored name, with '+' before a nested class:
// "Kestrova.Player.Chapter+CommandState" is found, "CommandState" is not. The map is a static
// inside the function, so it is built by the first call and lives until the program ends, and the
// reference stays valid that long. If a key is listed twice, the map keeps the first note and
// drops the second without an error, so search the list before adding a line.
const std::map<std::string, std::string>& Classes() {
  static const std::map<std::string, std::string> notes = {
      {"Kestrova.Player.Chapter", "A chapter: its states, played from the first."},
      {"Kestrova.Player.Chapter+CommandState", "A state: commands played on one timeline from the state's start. The scene is empty when a state starts."},
      {"Kestrova.Player.Command", "What every command has."},
      {"Kestrova.Player.BlockingCommand", "A command the story stops at until the reader acts."},
      {"Kestrova.Player.Commands.Jump", "Goes on at another state or command."},
      {"Kestrova.Player.Commands.Expression", "Sets a story variable."},
      {"Kestrova.Player.Commands.Condition", "Goes on at nextID when its condition holds, else at elseID."},
      {"Kestrova.Player.Commands.Content", "An older form of a text: read as a Text followed by a WaitInput."},
      {"Kestrova.Player.Commands.UI.Text", "Shows a line in the text box, typed out letter by letter."},
      {"Kestrova.Player.Commands.UI.HideText", "Hides the text box."},
      {"Kestrova.Player.Commands.UI.WaitInput", "Waits for a tap, then goes on at nextID."},
      {"Kestrova.Player.Commands.UI.Choice", "One option of a choice. The options that start at the same time are shown together; the story waits until one is taken."},
      {"Kestrova.Player.Commands.UI.PremiumChoice", "An option with a price in rubies: the price is that of its purchase."},
      {"Kestrova.Player.Commands.UI.Popup", "Shows a message the reader closes."},
      {"Kestrova.Player.Commands.UI.PopupYesNo", "Asks a yes-or-no question and goes on at nextYesID or nextNoID."},
      {"Kestrova.Player.Commands.UI.ChapterEnd", "Ends the chapter."},
      {"Kestrova.Player.Commands.UI.EpisodeEnd", "Ends the episode."},
      {"Kestrova.Player.Commands.UI.JumpToChapter", "Ends this chapter and opens another of the drama."},
      {"Kestrova.Player.Drama.DramaData", "The drama file: its episodes and their chapters, in reading order."},
      {"Kestrova.Player.Drama.DramaData+Episode", "One episode of the drama."},
      {"Kestrova.Player.Drama.DramaData+Chapter", "One chapter of an episode: where its files are."},
      {"Kestrova.Player.Drama.Scene2DData", "A chapter's scene file: the canvas, its layers and the descriptions of the objects the chapter adds."},
      {"Kestrova.Player.Scene2D.LayerDescription", "One layer of the scene, back to front in the list."},
      {"Kestrova.Player.Scene2D.NodeDescription", "What every object description has."},
      {"Kestrova.Player.Commands.Scene2D.AddObject", "Adds an object made from a description of the scene file."},
      {"Kestrova.Player.Commands.Scene2D.RemoveObject", "Removes an object from the scene."},
      {"Kestrova.Player.Commands.Scene2D.MoveObjectXY", "Moves an object to a point of the canvas."},
      {"Kestrova.Player.Commands.Scene2D.MoveObjectID", "Moves an object onto another object."},
      {"Kestrova.Player.Commands.Scene2D.MoveCameraXY", "Moves the camera to a point of the canvas."},
      {"Kestrova.Player.Commands.Scene2D.SetObjectClickable", "Makes an object a tap target that goes on at nextID."},
      {"Kestrova.Player.Commands.SceneTransition.Fade", "Fades the screen through a colour."},
      {"Kestrova.Player.Commands.Audio.PlayBGM", "Plays the music, looping."},
      {"Kestrova.Player.Commands.Audio.PlayAmbient", "Plays an ambient sound, looping."},
      {"Kestrova.Player.Commands.Audio.PlaySFX", "Plays a sound effect once."},
      {"Kestrova.Player.Commands.Audio.PlayVoice", "Plays a voice line once."},
      {"Kestrova.Player.Commands.QTE.Count", "A quick-time event: tap often enough in time."},
      {"Kestrova.Player.Commands.Experimental.TextBoxLeftMargin", "Moves the text box's text to the right."},
  };
  return notes;
}

// Two kinds of key share this map. A key such as "Kestrova.Player.Commands.UI.Popup.text" belongs
// to one class and to those derived from it, while a bare key such as "title" serves every class
// that has no closer note. Give a member a bare key only if its words fit wherever that name
// occurs: "text" has none, because it is a message in one class and a question in another. A class
// key must repeat the stored name exactly, or the lookup silently falls through to the bare key.
const std::map<std::string, std::string>& Members() {
  static const std::map<std::string, std::string> notes = {
      {"id", "The record's name: jumps name states and commands by it. Unique in the chapter."},
      {"startTime", "Seconds from the start of the state."},
      {"Kestrova.Player.Chapter.states", "The states, the first played first."},
      {"Kestrova.Player.Chapter+CommandState.commands", "The commands, in any order: they play by their startTime."},
      {"nextID", "The state or command the story goes on at."},
      {"Kestrova.Player.Commands.Condition.elseID", "Where the story goes on when the condition is false."},
      {"Kestrova.Player.Commands.Condition.condition", "The condition (see the grammar)."},
      {"Kestrova.Player.Commands.Expression.expression", "The statement: name = value, name++ or name--."},
      {"Kestrova.Player.Commands.UI.Text.speaker", "The speaker's name shown above the text; empty: none."},
      {"Kestrova.Player.Commands.UI.Text.text", "The text, with rich-text and variable tags."},
      {"Kestrova.Player.Commands.UI.Text.disableTyping", "1: the whole text shows at once."},
      {"Kestrova.Player.Commands.UI.Choice.condition", "Shown only when this condition holds; empty: always."},
      {"Kestrova.Player.Commands.UI.Choice.nextID", "Where the story goes on when the option is taken."},
      {"Kestrova.Player.Commands.UI.Choice.text", "The option's words, with variable tags."},
      {"Kestrova.Player.Commands.UI.Choice.purchaseID", "The purchase that prices the option; null: free."},
      {"nextYesID", "Where the story goes on after yes."},
      {"nextNoID", "Where the story goes on after no."},
      {"title", "The popup's title."},
      {"Kestrova.Player.Commands.UI.Popup.text", "The message."},
      {"Kestrova.Player.Commands.UI.PopupYesNo.text", "The question."},
      {"chapterId", "The chapter of the drama to open."},
      {"objectID", "The object's name in the scene."},
      {"descriptionID", "The id of the scene file's description the object is made from."},
      {"Kestrova.Player.Commands.Scene2D.AddObject.condition", "Added only when this condition holds; empty: always."},
      {"targetID", "The object it goes to or follows."},
      {"time", "Seconds the change takes; 0: at once."},
      {"easing", "How the change speeds up and slows down."},
      {"x", "Canvas x in pixels."},
      {"y", "Canvas y in pixels."},
      {"scale", "Size; 1: as drawn."},
      {"r", "Red, 0 to 1."},
      {"g", "Green, 0 to 1."},
      {"b", "Blue, 0 to 1."},
      {"a", "Opacity, 0 to 1."},
      {"layer", "The name of the scene layer it is drawn in."},
      {"path", "The file in the content folder."},
      {"Kestrova.Player.Commands.Audio.PlayCommand.name", "The sound file in the content folder."},
      {"Kestrova.Player.Commands.QTE.Count.failID", "Where the story goes on when the reader is too slow."},
      {"Kestrova.Player.Commands.QTE.Count.count", "How many taps the reader must make."},
      {"Kestrova.Player.Commands.QTE.Count.time", "Seconds the reader has."},
      {"Kestrova.Player.Commands.Experimental.TextBoxLeftMargin.value", "Extra left margin of the text box in pixels."},
      {"fadeTime", "Seconds the sound fades in or out."},
      {"Kestrova.Player.Drama.DramaData.defaultPlayerName", "The reader's name until they choose one: the start value of the variable player."},
      {"Kestrova.Player.Drama.DramaData.episodes", "The episodes, in reading order."},
      {"Kestrova.Player.Drama.DramaData+Episode.chapters", "The chapters, in reading order."},
      {"Kestrova.Player.Drama.DramaData+Episode.name", "The episode's title in the menus."},
      {"Kestrova.Player.Drama.DramaData+Episode.thumbnail", "The episode's picture in the menus."},
      {"Kestrova.Player.Drama.DramaData+Chapter.path", "The chapter file, in the content folder."},
      {"Kestrova.Player.Drama.DramaData+Chapter.modules", "\"Scene2D\" names the chapter's scene file."},
      {"Kestrova.Player.Drama.DramaData+Chapter.assets", "Further files the chapter needs downloaded first."},
      {"Kestrova.Player.Drama.Scene2DData.width", "The canvas width in pixels."},
      {"Kestrova.Player.Drama.Scene2DData.height", "The canvas height in pixels."},
      {"Kestrova.Player.Drama.Scene2DData.layers", "The layers, back to front."},
      {"Kestrova.Player.Drama.Scene2DData.descriptions", "What AddObject can add, each by its id."},
      {"Kestrova.Player.Scene2D.LayerDescription.influence", "How much the layer moves with the camera; 1: fully."},
  };
  return notes;
}

}  // namespace

std::string ClassNote(const std::string& storedName) {
  // Only the exact name is tried. Unlike MemberNote this does not climb to a base, so a derived
  // class needs an entry of its own or its note is empty.
  auto it = Classes().find(storedName);
  return it == Classes().end() ? std::string() : it->second;
}

std::string MemberNote(const records::RecordType& type, const std::string& member) {
  // The walk starts at the class itself and goes up until a type has no base, so a note on a
  // derived class hides one on its base for the same member. A note written once on a base also
  // serves the classes below it.
  for (const records::RecordType* t = &type; t; t = t->base) {
    // For the member "time" of "Kestrova.Player.Commands.QTE.Count" the first key tried is
    // "Kestrova.Player.Commands.QTE.Count.time", which gives "Seconds the reader has." and ends
    // the search before the shared "time" is looked at.
    if (auto it = Members().find(t->name + "." + member); it != Members().end()) return it->second;
  }
  // The bare name must come last, after the whole chain of bases. Tried earlier, the shared
  // "nextID" would win over the note that "Kestrova.Player.Commands.UI.Choice" has for its own
  // nextID.
  auto it = Members().find(member);
  return it == Members().end() ? std::string() : it->second;
}

bool IsInternalClass(const std::string& storedName) {
  // Saves and settings are the app's own files; a missing command stands in for an unknown class.
  return storedName.rfind("Kestrova.Player.", 0) != 0 || storedName.find("MissingCommand") != std::string::npos ||
         storedName == "Kestrova.Player.Lisquet.SaveData";
}

}  // namespace kestrova::tools
