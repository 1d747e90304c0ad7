#pragma once
// ReachReport: what one run of the player reached, to check content against
// the program: the stored type name of each node the scene built, of each
// command whose time came on a played timeline, and the kind of each dialog
// shown, beside what the program has: the node types registered, the command
// classes the record registry can make and the dialog kinds the layouts built.
// Written as JSON: {"reached": {"nodes", "commands", "dialogs"},
// "registered": {"nodes", "commands", "dialogs"}}, each a sorted list of names.

#include <set>
#include <string>

#include "engine/module.h"
#include "platform/core/result.h"

namespace kestrova::player {

class ReachReport : public IModule {
 public:
  std::set<std::string> nodes, commands, dialogs;
  std::set<std::string> registeredNodes, registeredDialogs;

  // The stored names of the command classes a chapter plays: every record the
  // registry can make that is a Command, but for the shared bases no module
  // plays bare (a blocking command, a scene transition, an audio command),
  // the meta commands rewritten before play and the loader's stand-in for an
  // unknown class.
  static std::set<std::string> RegisteredCommands();

  // Schedules, beside each command, a note of its class at the command's time.
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;

  std::string ToJson() const;
  platform::Status Write(const std::string& path) const;
};

}  // namespace kestrova::player
