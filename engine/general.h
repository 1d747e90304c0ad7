#pragma once
// The command module for the story-flow commands that need no screen: Jump,
// Condition and Expression. Jump and Condition end their timeline block.
// Their events act only while the engine is live; events fired during a
// fast-forward that is not live do nothing and are not repeated.

#include "engine/module.h"

namespace kestrova::player {

class General : public IModule {
 public:
  void SetEnabled(bool enabled) override;
  void Prepare(const std::vector<CommandPtr>&, IResourceRequests&) override {}
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) override {}
  void UpdateModule(CommandTimeline&, float) override {}
};

}  // namespace kestrova::player
