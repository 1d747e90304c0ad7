#pragma once
// Experimental: the story command module that moves the text box sideways
// (TextBoxLeftMargin sets its local x; y and z stay).
// A scene component: registers (replace false, order 0) when enabled.

#include "engine/module.h"
#include "platform/core/behaviour.h"

namespace platform {
class SceneObject;
}

namespace kestrova::player {

class Experimental : public platform::Behaviour, public IModule {
 public:
  platform::SceneObject* _textBoxRect = nullptr;  // set by the scene

  void SetEnabled(bool enabled) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace kestrova::player
