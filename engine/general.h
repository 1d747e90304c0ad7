#pragma once
// The command module for the story-flow commands that need no screen: Jump,
// Condition and Expression. Jump and Condition end their timeline block.
// Their events act only while the engine is live; events fired during a
// fast-forward that is not live do nothing and are not repeated.

#include "engine/module.h"
#include "platform/core/behaviour.h"

namespace kestrova::player {

// A scene component: registers (replace false, order 0) when enabled,
// unregisters when disabled.
class General : public platform::Behaviour, public IModule {
 public:
  // Shows or hides the module's scene object.
  void SetEnabled(bool enabled) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace kestrova::player
