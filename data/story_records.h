/*
 * Declares the plain data a story is read into and ties each C++ type to the name it has in story
 * files. Every struct is followed by a KESTROVA_RECORD line giving its base (void for none), its
 * stored name and its own members, so a new member has to go into both the struct and its table.
 * Commands point at objects, descriptions and other commands by text id, not by pointer, so a
 * record can exist before its target does. The stored names are written out separately from the
 * C++ names, so renaming a type must leave its string alone. Apart from
 * ObjectTransition::LegacyFix, nothing here has behaviour of its own.
 */
#pragma once
// The records a story is made of, with their stored names and defaults:
// the drama catalogue, a chapter's scene data, the base records of the 2D
// scene's descriptions, and every story command.
//
// Texts are nullable: std::optional<std::string> in the catalogue and scene
// descriptions, CommandText (records::RecordText) in commands, whose read
// texts stay in their chapter's arena. Ids that default to a new GUID get one
// when the record is constructed. Each table lists the struct's
// own members in declaration order; inherited ones come from the base.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/command.h"
#include "engine/easing.h"
#include "engine/general_commands.h"
#include "engine/ui_commands.h"
#include "records/ordered_map.h"
#include "data/record_registry.h"

namespace kestrova::data {
class RecordRegistry;
// Adds every record of this header (and the engine's base records).
void RegisterStoryRecords(RecordRegistry& registry);
}  // namespace kestrova::data

namespace kestrova::player {

using NullableText = std::optional<std::string>;
using TextMap = records::OrderedMap<std::string, std::string>;


// ---------------------------------------------------------------------------
// Drama catalogue.
namespace drama {

// Root of the catalogue tree. Episodes and their chapters are held by value, so copying a
// DramaData copies the whole tree, and the ids in the copy equal those in the source.
struct DramaData {
  enum class Orientation : int32_t { Portrait = 0, Landscape = 1 };

  // A catalogue entry that says where a chapter's files are. It is a different type from
  // player::Chapter, and inside DramaData the bare name Chapter means this one.
  struct Chapter {
    // The initializer runs for each default-constructed entry, so two fresh entries differ, while
    // a copy keeps the id of its source. The type still allows null, so a reader of the id has to
    // allow for it.
    NullableText id = Command::NewId();
    NullableText path;
    TextMap modules;  // module class name -> data file; "Scene2D" names the scene data
    // Elements are plain strings, so a null entry has no form of its own here, unlike the nullable
    // path above.
    std::vector<std::string> assets;
  };

  struct Episode {
    NullableText id = Command::NewId();
    NullableText name;
    NullableText thumbnail;
    std::vector<Chapter> chapters;
  };

  NullableText id = Command::NewId();
  NullableText package;
  NullableText lang;
  NullableText defaultPlayerName;
  // Portrait is both the default and the value 0, so a record left at its defaults cannot be told
  // from one that states Portrait.
  Orientation orientation = Orientation::Portrait;
  std::vector<Episode> episodes;
};

// A nested type's stored name is joined to its outer type with a plus, as in
// DramaData+Orientation. The catalogue's tables list their vectors with KESTROVA_ARRAY, whereas
// the scene data and the commands list theirs with KESTROVA_FIELD, so the macro cannot be told
// from the C++ type alone.
KESTROVA_ENUM(DramaData::Orientation, "Kestrova.Player.Drama.DramaData+Orientation",
              KESTROVA_ENUMERATOR(Portrait), KESTROVA_ENUMERATOR(Landscape))
KESTROVA_RECORD(DramaData::Chapter, void, "Kestrova.Player.Drama.DramaData+Chapter",
                KESTROVA_FIELD(id), KESTROVA_FIELD(path), KESTROVA_FIELD(modules), KESTROVA_ARRAY(assets))
KESTROVA_RECORD(DramaData::Episode, void, "Kestrova.Player.Drama.DramaData+Episode",
                KESTROVA_FIELD(id), KESTROVA_FIELD(name), KESTROVA_FIELD(thumbnail), KESTROVA_ARRAY(chapters))
KESTROVA_RECORD(DramaData, void, "Kestrova.Player.Drama.DramaData",
                KESTROVA_FIELD(id), KESTROVA_FIELD(package), KESTROVA_FIELD(lang),
                KESTROVA_FIELD(defaultPlayerName), KESTROVA_FIELD(orientation), KESTROVA_ARRAY(episodes))

}  // namespace drama

// ---------------------------------------------------------------------------
// Base records of the 2D scene's layer and node descriptions. Node types above
// this layer derive their descriptions from NodeDescription and register them.
namespace scene2d {

// Scene2DData holds layers by value, so a type derived from this one would be sliced when put in
// that list. Node descriptions are held by pointer and can be extended.
struct LayerDescription {
  NullableText name;
  float influence = 1.0f;
};
KESTROVA_RECORD(LayerDescription, void, "Kestrova.Player.Scene2D.LayerDescription",
                KESTROVA_FIELD(name), KESTROVA_FIELD(influence))

struct NodeDescription {
  // Makes the type polymorphic, so the real description type can be found through a
  // NodeDescription pointer, and lets a derived description be deleted through its base.
  virtual ~NodeDescription() = default;
  NullableText id = Command::NewId();
};
KESTROVA_RECORD(NodeDescription, void, "Kestrova.Player.Scene2D.NodeDescription", KESTROVA_FIELD(id))

}  // namespace scene2d

namespace drama {

// The scene data file is read into this record. Both sizes start at 0 and are signed, so the type
// itself rules out neither zero nor a negative size.
struct Scene2DData {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<scene2d::LayerDescription> layers;
  // Pointers keep each node's derived type. Copying a Scene2DData copies the layers but shares
  // these nodes, so a change to a node shows in both copies, and the type allows null elements.
  std::vector<std::shared_ptr<scene2d::NodeDescription>> descriptions;
};
KESTROVA_RECORD(Scene2DData, void, "Kestrova.Player.Drama.Scene2DData",
                KESTROVA_FIELD(width), KESTROVA_FIELD(height), KESTROVA_FIELD(layers), KESTROVA_FIELD(descriptions))

}  // namespace drama

// ---------------------------------------------------------------------------
// General commands.
namespace commands {

// Jump, Expression, Condition and Content are the engine's (engine_records.h).

// ---------------------------------------------------------------------------
// Text box and choices.
namespace ui {

// Text, WaitInput, Choice and PremiumChoice are the engine's (engine_records.h).

struct HideText : Command {};
// Has no members of its own, so the stored type name and the inherited Command members are all it
// carries.
KESTROVA_RECORD(HideText, Command, "Kestrova.Player.Commands.UI.HideText")

struct Popup : BlockingCommand {
  // Both texts are null until read, which differs from an empty text.
  CommandText title;
  CommandText text;
};
KESTROVA_RECORD(Popup, BlockingCommand, "Kestrova.Player.Commands.UI.Popup",
                KESTROVA_FIELD(title), KESTROVA_FIELD(text))

struct PopupYesNo : BlockingCommand {
  // Title and text are declared again because this derives from BlockingCommand and not from
  // Popup; a check for Popup does not match it.
  CommandText title;
  CommandText text;
  // One id for each answer. They are separate fields, so either can be null while the other is
  // set.
  CommandText nextYesID;
  CommandText nextNoID;
};
KESTROVA_RECORD(PopupYesNo, BlockingCommand, "Kestrova.Player.Commands.UI.PopupYesNo",
                KESTROVA_FIELD(title), KESTROVA_FIELD(text), KESTROVA_FIELD(nextYesID), KESTROVA_FIELD(nextNoID))

struct ChapterEnd : BlockingCommand {};
KESTROVA_RECORD(ChapterEnd, BlockingCommand, "Kestrova.Player.Commands.UI.ChapterEnd")

struct JumpToChapter : BlockingCommand {
  // Names its target by id, which ChapterEnd and EpisodeEnd have no field for.
  CommandText chapterId;
};
KESTROVA_RECORD(JumpToChapter, BlockingCommand, "Kestrova.Player.Commands.UI.JumpToChapter",
                KESTROVA_FIELD(chapterId))

struct EpisodeEnd : BlockingCommand {};
KESTROVA_RECORD(EpisodeEnd, BlockingCommand, "Kestrova.Player.Commands.UI.EpisodeEnd")

}  // namespace ui

// ---------------------------------------------------------------------------
// Scene transitions.
namespace scenetransition {

// Common base of the scene transitions, and also a record in its own right. The derived tables
// leave out time and easing: a Fade has its own three members, these two, and then those of
// Command.
struct TransitionCommand : Command {
  float time = 0.0f;
  Ease easing = Ease::Linear;
};
KESTROVA_RECORD(TransitionCommand, Command, "Kestrova.Player.Commands.SceneTransition.TransitionCommand",
                KESTROVA_FIELD(time), KESTROVA_FIELD(easing))

struct Fade : TransitionCommand {
  // These start at 0, while the colour members of SetObjectColor and CameraColor start at 1. Don't
  // carry one default over to the other.
  float r = 0.0f, g = 0.0f, b = 0.0f;
};
KESTROVA_RECORD(Fade, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.Fade",
                KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b))

struct Blend : TransitionCommand {};
// Blend, PageCurl, WaterDrop and Zoom have identical members, so the type is the only thing that
// tells them apart. Folding them into one struct would lose which transition was asked for.
KESTROVA_RECORD(Blend, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.Blend")

struct Mask : TransitionCommand {
  // Null until read, so a Mask can exist without a texture name.
  CommandText maskTexture;
  float soft = 0.0f;
};
KESTROVA_RECORD(Mask, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.Mask",
                KESTROVA_FIELD(maskTexture), KESTROVA_FIELD(soft))

struct PageCurl : TransitionCommand {};
KESTROVA_RECORD(PageCurl, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.PageCurl")

struct WaterDrop : TransitionCommand {};
KESTROVA_RECORD(WaterDrop, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.WaterDrop")

struct Zoom : TransitionCommand {};
KESTROVA_RECORD(Zoom, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.Zoom")

struct Shader : TransitionCommand {
  CommandText name;
};
KESTROVA_RECORD(Shader, TransitionCommand, "Kestrova.Player.Commands.SceneTransition.Shader", KESTROVA_FIELD(name))

}  // namespace scenetransition

// ---------------------------------------------------------------------------
// Scene objects and camera.
namespace scene2d {

struct AddObject : Command {
  // The object and its description have separate ids, so an object's id need not equal the id of
  // the description it names.
  CommandText objectID;
  CommandText descriptionID;
  CommandText condition;
};
KESTROVA_RECORD(AddObject, Command, "Kestrova.Player.Commands.Scene2D.AddObject",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(descriptionID), KESTROVA_FIELD(condition))

struct RemoveObject : Command {
  CommandText objectID;
};
KESTROVA_RECORD(RemoveObject, Command, "Kestrova.Player.Commands.Scene2D.RemoveObject", KESTROVA_FIELD(objectID))

struct MoveObject : Command {
  // Holds what the object moves have in common: which object, for how long and with what easing.
  // Where to move comes from the derived records, either as numbers in MoveObjectXY or as another
  // id in MoveObjectID.
  CommandText objectID;
  float time = 0.0f;
  Ease easing = Ease::Linear;
};
KESTROVA_RECORD(MoveObject, Command, "Kestrova.Player.Commands.Scene2D.MoveObject",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(time), KESTROVA_FIELD(easing))

struct MoveObjectXY : MoveObject {
  float x = 0.0f, y = 0.0f;
  // Starts at 1 and not 0, since a scale of 0 would shrink the object to nothing.
  float scale = 1.0f;
};
KESTROVA_RECORD(MoveObjectXY, MoveObject, "Kestrova.Player.Commands.Scene2D.MoveObjectXY",
                KESTROVA_FIELD(x), KESTROVA_FIELD(y), KESTROVA_FIELD(scale))

struct MoveObjectID : MoveObject {
  // This form has no scale member, so unlike MoveObjectXY it cannot ask for a size change.
  CommandText targetID;
  CommandText anchor;
};
KESTROVA_RECORD(MoveObjectID, MoveObject, "Kestrova.Player.Commands.Scene2D.MoveObjectID",
                KESTROVA_FIELD(targetID), KESTROVA_FIELD(anchor))

struct FollowObject : Command {
  // Derives from Command and not from MoveObject: it has a time but no easing, and code that looks
  // for MoveObject will not find it.
  CommandText objectID;
  CommandText targetID;
  CommandText anchor;
  float time = 0.0f;
};
KESTROVA_RECORD(FollowObject, Command, "Kestrova.Player.Commands.Scene2D.FollowObject",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(targetID), KESTROVA_FIELD(anchor), KESTROVA_FIELD(time))

struct AnimateObject : Command {
  CommandText objectID;
  CommandText animation;
  float time = 0.0f;
};
KESTROVA_RECORD(AnimateObject, Command, "Kestrova.Player.Commands.Scene2D.AnimateObject",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(animation), KESTROVA_FIELD(time))

struct SetObjectVars : Command {
  CommandText objectID;
  // Values are text whatever they stand for, so the number 3 is held as "3". A value cannot be
  // null, only empty.
  TextMap variables;
};
KESTROVA_RECORD(SetObjectVars, Command, "Kestrova.Player.Commands.Scene2D.SetObjectVars",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(variables))

struct SetObjectColor : Command {
  CommandText objectID;
  // All four start at 1, so a record that sets only one of them leaves the others at 1 and not at
  // 0.
  float r = 1.0f, g = 1.0f, b = 1.0f, saturation = 1.0f;
  float time = 0.0f;
};
KESTROVA_RECORD(SetObjectColor, Command, "Kestrova.Player.Commands.Scene2D.SetObjectColor",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b),
                KESTROVA_FIELD(saturation), KESTROVA_FIELD(time))

struct FlipObject : Command {
  // There is no direction or on/off member, so the record can say only which object to flip, not
  // which way it should end up facing.
  CommandText objectID;
};
KESTROVA_RECORD(FlipObject, Command, "Kestrova.Player.Commands.Scene2D.FlipObject", KESTROVA_FIELD(objectID))

struct PushObjectFront : Command {
  CommandText objectID;
};
KESTROVA_RECORD(PushObjectFront, Command, "Kestrova.Player.Commands.Scene2D.PushObjectFront",
                KESTROVA_FIELD(objectID))

struct ObjectTransition : Command, LegacyCommand, std::enable_shared_from_this<ObjectTransition> {
  // FadeIn and FadeOut are kept so that old files can still be read; LegacyFix then turns both
  // into Fade. Removing them would leave it nothing to recognise. The values are written out, so
  // they do not depend on the order of the list.
  enum class Type : int32_t {
    FadeIn = 0, FadeOut = 1, Fade = 2, Blur = 3, Flip = 4, PopBottom = 5, PopLeft = 6, PopRight = 7,
    WipeBottom = 8, WipeLeft = 9, WipeRight = 10,
  };

  CommandText objectID;
  float time = 0.0f;
  Type type = Type::Fade;
  // Gives the direction that FadeOut used to carry in its type. LegacyFix sets it but does not
  // clear it, so a stored FadeIn with this already true becomes Fade with true.
  bool outTransition = false;

  // Old files used the one-way kinds: FadeOut is Fade out, FadeIn is Fade.
  CommandPtr LegacyFix() override;
};
// All eleven kinds are listed again here, so a new one has to go into both the enum and this
// table. The record line after it names Command as the only base; LegacyCommand adds behaviour,
// not stored members.
KESTROVA_ENUM(ObjectTransition::Type, "Kestrova.Player.Commands.Scene2D.ObjectTransition+Type",
              KESTROVA_ENUMERATOR(FadeIn), KESTROVA_ENUMERATOR(FadeOut), KESTROVA_ENUMERATOR(Fade),
              KESTROVA_ENUMERATOR(Blur), KESTROVA_ENUMERATOR(Flip), KESTROVA_ENUMERATOR(PopBottom),
              KESTROVA_ENUMERATOR(PopLeft), KESTROVA_ENUMERATOR(PopRight), KESTROVA_ENUMERATOR(WipeBottom),
              KESTROVA_ENUMERATOR(WipeLeft), KESTROVA_ENUMERATOR(WipeRight))
KESTROVA_RECORD(ObjectTransition, Command, "Kestrova.Player.Commands.Scene2D.ObjectTransition",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(time), KESTROVA_FIELD(type), KESTROVA_FIELD(outTransition))

struct SetObjectClickable : Command {
  CommandText objectID;
  // An id in text form, null until read, so a record can name an object without giving a next id.
  CommandText nextID;
};
KESTROVA_RECORD(SetObjectClickable, Command, "Kestrova.Player.Commands.Scene2D.SetObjectClickable",
                KESTROVA_FIELD(objectID), KESTROVA_FIELD(nextID))

struct MoveCamera : Command {
  // The camera's counterpart of MoveObject, without an object id. The two families share no base
  // below Command, so a change to one has to be repeated in the other by hand.
  float time = 0.0f;
  Ease easing = Ease::Linear;
};
KESTROVA_RECORD(MoveCamera, Command, "Kestrova.Player.Commands.Scene2D.MoveCamera",
                KESTROVA_FIELD(time), KESTROVA_FIELD(easing))

struct MoveCameraXY : MoveCamera {
  float x = 0.0f, y = 0.0f;
  float scale = 1.0f;
};
KESTROVA_RECORD(MoveCameraXY, MoveCamera, "Kestrova.Player.Commands.Scene2D.MoveCameraXY",
                KESTROVA_FIELD(x), KESTROVA_FIELD(y), KESTROVA_FIELD(scale))

struct MoveCameraID : MoveCamera {
  // Found by id, as in MoveObjectID. The scale is left to MoveCameraIDS.
  CommandText targetID;
  CommandText anchor;
};
KESTROVA_RECORD(MoveCameraID, MoveCamera, "Kestrova.Player.Commands.Scene2D.MoveCameraID",
                KESTROVA_FIELD(targetID), KESTROVA_FIELD(anchor))

struct MoveCameraIDS : MoveCameraID {
  // Third level of the camera moves: the full record is this scale, then targetID and anchor from
  // MoveCameraID, then time and easing from MoveCamera. A dynamic_cast to MoveCameraID matches
  // this type too, so code that tells them apart by casting must test for this one first.
  float scale = 1.0f;
};
KESTROVA_RECORD(MoveCameraIDS, MoveCameraID, "Kestrova.Player.Commands.Scene2D.MoveCameraIDS", KESTROVA_FIELD(scale))

struct CameraFollow : Command {
  // Has no easing and does not derive from MoveCamera, just as FollowObject stands apart from
  // MoveObject.
  CommandText targetID;
  CommandText anchor;
  float time = 0.0f;
};
KESTROVA_RECORD(CameraFollow, Command, "Kestrova.Player.Commands.Scene2D.CameraFollow",
                KESTROVA_FIELD(targetID), KESTROVA_FIELD(anchor), KESTROVA_FIELD(time))

struct ShakeCamera : Command {
  // Empty by default. A vector cannot tell a list that was left out from one that was stored
  // empty.
  std::vector<std::string> layers;
  float amountX = 0.0f, amountY = 0.0f;
  float time = 0.0f;
};
KESTROVA_RECORD(ShakeCamera, Command, "Kestrova.Player.Commands.Scene2D.ShakeCamera",
                KESTROVA_FIELD(layers), KESTROVA_FIELD(amountX), KESTROVA_FIELD(amountY), KESTROVA_FIELD(time))

struct CameraColor : Command {
  // Has the same colour members and defaults as SetObjectColor, but applies to a list of layers
  // where that one names a single object.
  std::vector<std::string> layers;
  float r = 1.0f, g = 1.0f, b = 1.0f, saturation = 1.0f;
  float time = 0.0f;
};
KESTROVA_RECORD(CameraColor, Command, "Kestrova.Player.Commands.Scene2D.CameraColor",
                KESTROVA_FIELD(layers), KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b),
                KESTROVA_FIELD(saturation), KESTROVA_FIELD(time))

struct Particles : Command {
  CommandText path;
  CommandText atlasPath;
  CommandText emitter;
  // A single nullable name, unlike the layer lists of ShakeCamera and CameraColor.
  CommandText layer;
  float x = 0.0f, y = 0.0f;
  float scale = 1.0f;
  float rotation = 0.0f;
};
KESTROVA_RECORD(Particles, Command, "Kestrova.Player.Commands.Scene2D.Particles",
                KESTROVA_FIELD(path), KESTROVA_FIELD(atlasPath), KESTROVA_FIELD(emitter), KESTROVA_FIELD(layer),
                KESTROVA_FIELD(x), KESTROVA_FIELD(y), KESTROVA_FIELD(scale), KESTROVA_FIELD(rotation))

struct Video : Command {
  CommandText path;
  // Nullable like the path, so a Video can be present with no layer named.
  CommandText layer;
};
KESTROVA_RECORD(Video, Command, "Kestrova.Player.Commands.Scene2D.Video", KESTROVA_FIELD(path), KESTROVA_FIELD(layer))

}  // namespace scene2d

// ---------------------------------------------------------------------------
// Quick-time events.
namespace qte {

struct Count : BlockingCommand {
  // Starts at 0, as does the time, so a default record asks for nothing and allows no time.
  int32_t count = 0;
  float time = 0.0f;
  // Success and failure each have their own id, and either may be null.
  CommandText nextID;
  CommandText failID;
};
KESTROVA_RECORD(Count, BlockingCommand, "Kestrova.Player.Commands.QTE.Count",
                KESTROVA_FIELD(count), KESTROVA_FIELD(time), KESTROVA_FIELD(nextID), KESTROVA_FIELD(failID))

struct Rythm : BlockingCommand {
  // A separate record with no base, stored as Rythm+Color. Rythm embeds three of them by value, so
  // they are always present and cannot be null.
  struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  };

  // All three start at 0, so a default record has neither speed nor size.
  float speed = 0.0f, width = 0.0f, height = 0.0f;
  CommandText bkgImg;
  float markX = 0.0f;
  CommandText markImg;
  // Plain strings that cannot be null. The list has no fixed length, and the three colours below
  // are single values, not one for each frame.
  std::vector<std::string> frames;
  Color frameColor, framePassColor, frameFailColor;
  CommandText nextID;
  CommandText failID;
};
KESTROVA_RECORD(Rythm::Color, void, "Kestrova.Player.Commands.QTE.Rythm+Color",
                KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b), KESTROVA_FIELD(a))
KESTROVA_RECORD(Rythm, BlockingCommand, "Kestrova.Player.Commands.QTE.Rythm",
                KESTROVA_FIELD(speed), KESTROVA_FIELD(width), KESTROVA_FIELD(height), KESTROVA_FIELD(bkgImg),
                KESTROVA_FIELD(markX), KESTROVA_FIELD(markImg), KESTROVA_FIELD(frames), KESTROVA_FIELD(frameColor),
                KESTROVA_FIELD(framePassColor), KESTROVA_FIELD(frameFailColor), KESTROVA_FIELD(nextID),
                KESTROVA_FIELD(failID))

}  // namespace qte

// ---------------------------------------------------------------------------
// Text-box margin.
namespace experimental {

struct TextBoxLeftMargin : Command {
  // Starts at 0, which is also a value a file can state, so the two cannot be told apart.
  float value = 0.0f;
};
KESTROVA_RECORD(TextBoxLeftMargin, Command, "Kestrova.Player.Commands.Experimental.TextBoxLeftMargin",
                KESTROVA_FIELD(value))

}  // namespace experimental

// ---------------------------------------------------------------------------
// Audio.
namespace audio {

// Base of the commands that carry a sound name. The name is nullable and may still be null after a
// read.
struct PlayCommand : Command {
  CommandText name;
};
KESTROVA_RECORD(PlayCommand, Command, "Kestrova.Player.Commands.Audio.PlayCommand", KESTROVA_FIELD(name))

struct PlayAmbient : PlayCommand {
  // Adds only the fade; the name comes from PlayCommand, so this record has both.
  float fadeTime = 0.0f;
};
KESTROVA_RECORD(PlayAmbient, PlayCommand, "Kestrova.Player.Commands.Audio.PlayAmbient", KESTROVA_FIELD(fadeTime))

struct StopAmbient : Command {
  // Derives straight from Command, so it has a fade time but no name and cannot say which ambient
  // sound to stop.
  float fadeTime = 0.0f;
};
KESTROVA_RECORD(StopAmbient, Command, "Kestrova.Player.Commands.Audio.StopAmbient", KESTROVA_FIELD(fadeTime))

struct PlayBGM : PlayCommand {
  float fadeTime = 0.0f;
};
KESTROVA_RECORD(PlayBGM, PlayCommand, "Kestrova.Player.Commands.Audio.PlayBGM", KESTROVA_FIELD(fadeTime))

struct StopBGM : Command {
  // Like StopAmbient, this has no name, and a check for PlayCommand does not match it.
  float fadeTime = 0.0f;
};
KESTROVA_RECORD(StopBGM, Command, "Kestrova.Player.Commands.Audio.StopBGM", KESTROVA_FIELD(fadeTime))

struct PlaySFX : PlayCommand {};
KESTROVA_RECORD(PlaySFX, PlayCommand, "Kestrova.Player.Commands.Audio.PlaySFX")

struct StopAllSFX : PlayCommand {};
// Although it stops sounds, this derives from PlayCommand: it inherits a name, and a dynamic_cast
// to PlayCommand succeeds on it. Code that handles PlayCommand in general must test for this type
// first.
KESTROVA_RECORD(StopAllSFX, PlayCommand, "Kestrova.Player.Commands.Audio.StopAllSFX")

struct PlayVoice : PlayCommand {};
KESTROVA_RECORD(PlayVoice, PlayCommand, "Kestrova.Player.Commands.Audio.PlayVoice")

struct StopAllVoices : PlayCommand {};
// Built like StopAllSFX, so the same order of tests applies. Changing the base to Command would
// take the inherited name out of the record's members.
KESTROVA_RECORD(StopAllVoices, PlayCommand, "Kestrova.Player.Commands.Audio.StopAllVoices")

}  // namespace audio

}  // namespace commands
}  // namespace kestrova::player
