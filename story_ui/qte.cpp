/*
 * Runs one timed press-counting event at a time on the story timeline. Prepare requests the rhythm
 * images, and Apply turns a command into a timeline callback that fills event_, kind_ and the two
 * jump targets when it fires. UpdateModule then feeds frame time and presses to event_ until it is
 * done, and jumps to the target that fits the result. Begin drops a running event together with
 * its targets.
 */
#include "story_ui/qte.h"

#include <fmt/format.h>

#include "content/texture_resource.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"

namespace kestrova::player {

namespace qte = commands::qte;

void QTE::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

void QTE::OnEnable() { Engine::RegisterModule(this, false, -100); }

void QTE::OnDisable() { Engine::UnregisterModule(this); }

void QTE::Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
  for (const auto& command : commands) {
    if (auto* rythm = dynamic_cast<qte::Rythm*>(command.get())) {
      for (const std::string& frame : rythm->frames) requests.Add<TextureResource>(frame);
    }
  }
}

bool QTE::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  if (auto rythm = std::dynamic_pointer_cast<qte::Rythm>(command)) {
    // Looked up now: the segment's set is only reachable while it is applied.
    std::vector<TexturePtr> frames;
    for (const std::string& frame : rythm->frames) {
      frames.push_back(lookup.Get<TexturePtr>(frame));
      // A missing image keeps its slot as null, so image indexes still match the command's frame
      // list.
      if (!frames.back()) platform::Log::Warning(fmt::format("QTE {}: rhythm frame \"{}\" did not load", rythm->id.value_or(""), frame));
    }
    // The callback owns a share of the command and its own list of images, so both last until it
    // fires.
    timeline.AddEvent(rythm->id, rythm->startTime, [this, rythm, frames = std::move(frames)](float) {
      if (Engine::IsCatchingUp()) return;  // an event already played is not run again
      const auto beats = static_cast<int32_t>(rythm->frames.size());
      // Seconds for all frames to scroll by: 4 frames of width 200 at speed 400 take 4 * 200 / 400
      // = 2. The guard keeps a speed of 0 out of the division.
      const float duration = rythm->speed > 0 && rythm->width > 0
                                 ? static_cast<float>(beats) * rythm->width / rythm->speed
                                 : 0.0f;
      auto event = std::make_unique<RythmEvent>(beats, duration);
      event->frames = frames;
      event_ = std::move(event);
      kind_ = "rythm";
      successTarget_ = rythm->nextID;
      failTarget_ = rythm->failID;
    });
    timeline.AddBreak();
    return true;
  }
  if (auto count = std::dynamic_pointer_cast<qte::Count>(command)) {
    timeline.AddEvent(count->id, count->startTime, [this, count](float) {
      if (Engine::IsCatchingUp()) return;  // an event already played is not run again
      event_ = std::make_unique<CountEvent>(count->count, count->time);
      kind_ = "count";
      successTarget_ = count->nextID;
      failTarget_ = count->failID;
    });
    timeline.AddBreak();
    return true;
  }
  return false;
}

void QTE::Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) {
  // kind_ may keep its old value, since it is read only while event_ is set.
  event_.reset();
  successTarget_.reset();
  failTarget_.reset();
}

bool QTE::WasPressed() {
  if (platform::Input::PointerWentDown()) {
    const glm::vec2 p = platform::Input::pointerPosition();
    // The far edges are outside: on a screen 1920 wide, x = 1919 counts and 1920 does not. A press
    // outside still falls through to the Space check.
    if (p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(platform::Screen::width()) &&
        p.y < static_cast<float>(platform::Screen::height())) {
      return true;
    }
  }
  return platform::Input::GetKeyDown(platform::Key::Space);
}

void QTE::UpdateModule(CommandTimeline&, float dt) {
  if (!event_) return;
  // Update counts the press before IsDone is asked, so a press in the frame that uses up the time
  // still counts.
  event_->Update(dt, pressed ? pressed() : WasPressed());
  if (!event_->IsDone()) return;
  const bool success = event_->IsSuccess();
  platform::Log::Info(fmt::format("finished! {0}", success ? "True" : "False"));
  // Target and kind are copied and event_ is cleared before the calls out, so a handler finds no
  // running event and may cause these members to change without affecting this result.
  const std::optional<std::string> target = success ? successTarget_ : failTarget_;
  const std::string kind = kind_;
  event_.reset();
  if (onFinished) onFinished(kind, success);
  if (target) Engine::Jump(target, true);
}

}  // namespace kestrova::player
