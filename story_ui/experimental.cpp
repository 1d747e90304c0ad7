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

bool Experimental::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  auto margin = std::dynamic_pointer_cast<commands::experimental::TextBoxLeftMargin>(command);
  if (!margin) return false;
  timeline.AddEvent(margin->id, margin->startTime, [this, margin](float) {
    if (!_textBoxRect) return;
    glm::vec3 p = _textBoxRect->localPosition();
    p.x = margin->value;
    _textBoxRect->SetLocalPosition(p);
  });
  return true;
}

}  // namespace kestrova::player
