#include "app/reach_report.h"

#include <nlohmann/json.hpp>

#include <typeindex>

#include "data/record_registry.h"
#include "engine/command.h"
#include "engine/command_timeline.h"
#include "platform/core/files.h"

namespace kestrova::player {

bool ReachReport::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  if (!command) return false;
  const Command& c = *command;
  const records::RecordType* type = data::RecordRegistry::Global().Find(std::type_index(typeid(c)));
  const std::string name = type ? type->name : typeid(c).name();
  timeline.AddEvent(std::nullopt, command->startTime, [this, name](float) { commands.insert(name); });
  return false;  // noted, not handled
}

std::string ReachReport::ToJson() const {
  const nlohmann::json report = {{"reached", {{"nodes", nodes}, {"commands", commands}, {"dialogs", dialogs}}},
                                 {"registered", {{"nodes", registeredNodes}}}};
  return report.dump(1) + "\n";
}

platform::Status ReachReport::Write(const std::string& path) const {
  return platform::Files::WriteAtomic(path, ToJson());
}

}  // namespace kestrova::player
