/*
 * Converts old one-way object transitions to the current form and fills a registry with the
 * story's record types. Registration is one straight pass that lists base records ahead of those
 * derived from them. A record added to the header also needs its Add line here.
 */
#include "data/story_records.h"

#include "data/record_registry.h"
#include "data/story_data_loader.h"

namespace kestrova::player::commands::scene2d {

// Edits the command in place: a stored FadeOut with outTransition false becomes Fade with true. A
// second call changes nothing, since Fade matches neither branch.
CommandPtr ObjectTransition::LegacyFix() {
  if (type == Type::FadeOut) {
    type = Type::Fade;
    outTransition = true;
  } else if (type == Type::FadeIn) {
    // The flag keeps the value it was read with; only FadeOut sets it.
    type = Type::Fade;
  }
  // Needs a shared_ptr to own the command already; otherwise this throws std::bad_weak_ptr.
  return shared_from_this();
}

}  // namespace kestrova::player::commands::scene2d

namespace kestrova::data {

void RegisterStoryRecords(RecordRegistry& r) {
  using namespace player;
  using namespace player::commands;
  r.Add<Command>();
  r.Add<MetaCommand>();
  r.Add<BlockingCommand>();
  // This is player::Chapter, which LoadChapter returns, not the catalogue entry DramaData::Chapter
  // added below.
  r.Add<Chapter>();
  r.Add<Chapter::CommandState>();

  r.Add<drama::DramaData>();
  r.Add<drama::DramaData::Episode>();
  r.Add<drama::DramaData::Chapter>();
  r.Add<drama::Scene2DData>();
  // The qualifier is needed: with both using directives, a bare scene2d could mean player::scene2d
  // or commands::scene2d.
  r.Add<player::scene2d::LayerDescription>();
  r.Add<player::scene2d::NodeDescription>();

  r.Add<Jump>();
  r.Add<Expression>();
  r.Add<Condition>();
  r.Add<Content>();

  r.Add<ui::Text>();
  r.Add<ui::HideText>();
  r.Add<ui::WaitInput>();
  r.Add<ui::Choice>();
  r.Add<ui::PremiumChoice>();
  r.Add<ui::Popup>();
  r.Add<ui::PopupYesNo>();
  r.Add<ui::ChapterEnd>();
  r.Add<ui::JumpToChapter>();
  r.Add<ui::EpisodeEnd>();

  r.Add<scenetransition::TransitionCommand>();
  r.Add<scenetransition::Fade>();
  r.Add<scenetransition::Blend>();
  r.Add<scenetransition::Mask>();
  r.Add<scenetransition::PageCurl>();
  r.Add<scenetransition::WaterDrop>();
  r.Add<scenetransition::Zoom>();
  r.Add<scenetransition::Shader>();

  r.Add<commands::scene2d::AddObject>();
  r.Add<commands::scene2d::RemoveObject>();
  r.Add<commands::scene2d::MoveObject>();
  r.Add<commands::scene2d::MoveObjectXY>();
  r.Add<commands::scene2d::MoveObjectID>();
  r.Add<commands::scene2d::FollowObject>();
  r.Add<commands::scene2d::AnimateObject>();
  r.Add<commands::scene2d::SetObjectVars>();
  r.Add<commands::scene2d::SetObjectColor>();
  r.Add<commands::scene2d::FlipObject>();
  r.Add<commands::scene2d::PushObjectFront>();
  r.Add<commands::scene2d::ObjectTransition>();
  r.Add<commands::scene2d::SetObjectClickable>();
  r.Add<commands::scene2d::MoveCamera>();
  r.Add<commands::scene2d::MoveCameraXY>();
  r.Add<commands::scene2d::MoveCameraID>();
  r.Add<commands::scene2d::MoveCameraIDS>();
  r.Add<commands::scene2d::CameraFollow>();
  r.Add<commands::scene2d::ShakeCamera>();
  r.Add<commands::scene2d::CameraColor>();
  r.Add<commands::scene2d::Particles>();
  r.Add<commands::scene2d::Video>();

  r.Add<qte::Count>();
  r.Add<qte::Rythm>();
  r.Add<qte::Rythm::Color>();

  r.Add<experimental::TextBoxLeftMargin>();

  r.Add<audio::PlayCommand>();
  r.Add<audio::PlayAmbient>();
  r.Add<audio::StopAmbient>();
  r.Add<audio::PlayBGM>();
  r.Add<audio::StopBGM>();
  r.Add<audio::PlaySFX>();
  r.Add<audio::StopAllSFX>();
  r.Add<audio::PlayVoice>();
  r.Add<audio::StopAllVoices>();

  // Declared in the loader's header, hence that include.
  r.Add<StoryDataLoader::MissingCommand>();
}

}  // namespace kestrova::data
