#pragma once
// ReachReport: what one run of the player reached, to check content against
// the program: the stored type name of each node the scene built, of each
// command whose time came on a played timeline, and the kind of each dialog
// shown, beside the node types the program has registered. Written as JSON:
// {"reached": {"nodes", "commands", "dialogs"}, "registered": {"nodes"}},
// each a sorted list of names.

#include <set>
#include <string>

#include "engine/module.h"
#include "platform/core/result.h"

namespace kestrova::player {

class ReachReport : public IModule {
 public:
  std::set<std::string> nodes, commands, dialogs;
  std::set<std::string> registeredNodes;

  // Schedules, beside each command, a note of its class at the command's time.
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;

  std::string ToJson() const;
  platform::Status Write(const std::string& path) const;
};

}  // namespace kestrova::player
