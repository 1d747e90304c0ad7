/*
 * Turns a text box margin command into a timeline event that, at the command's start time,
 * rewrites the margin of the scene's box. The module is on the engine's list only between OnEnable
 * and OnDisable.
 */
#include "story_ui/experimental.h"

#include "data/story_records.h"
#include "engine/engine.h"
#include "platform/core/scene_object.h"

namespace kestrova::player {

void Experimental::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

void Experimental::OnEnable() { Engine::RegisterModule(this, false, 0); }

void Experimental::OnDisable() { Engine::UnregisterModule(this); }

void Experimental::SetLeftMargin(platform::UiRect& box, float x) {
  glm::vec2 margin = box.margin();
  // The margin is the offset from the laid-out position: with layout x 40 and a wanted x of 100 it
  // becomes 60.
  margin.x = x - box.layoutPosition().x;
  box.SetMargin(margin);
}

bool Experimental::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  auto margin = std::dynamic_pointer_cast<commands::experimental::TextBoxLeftMargin>(command);
  if (!margin) return false;
  // The event can outlive this component, so it holds a Ref and does nothing once that is null.
  platform::Ref<Experimental> self(this);
  timeline.AddEvent(margin->id, margin->startTime, [self, margin](float) {
    Experimental* module = self.get();
    if (platform::UiRect* box = module ? module->_textBoxRect.get() : nullptr) SetLeftMargin(*box, margin->value);
  });
  return true;
}

}  // namespace kestrova::player
