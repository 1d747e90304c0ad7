/*
 * Collects the names of commands a timeline reaches while it plays and sets them beside the names
 * the record registry could make, as JSON. Apply only plants a callback; the name enters the set
 * when the timeline runs it. ToJson reads that set and the ones filled from outside, and works out
 * the registered commands afresh on each call.
 */
#include "app/reach_report.h"

#include <nlohmann/json.hpp>

#include <set>
#include <typeindex>

#include "data/record_registry.h"
#include "data/story_data_loader.h"
#include "data/story_records.h"
#include "engine/blocking_command.h"
#include "engine/command.h"
#include "engine/command_timeline.h"
#include "platform/core/files.h"

namespace kestrova::player {

bool ReachReport::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  if (!command) return false;
  const Command& c = *command;
  const records::RecordType* type = data::RecordRegistry::Global().Find(std::type_index(typeid(c)));
  // A class the registry does not know is noted under the compiler's own type name, so it still
  // appears among the reached.
  const std::string name = type ? type->name : typeid(c).name();
  // The callback keeps a pointer to this report, which must outlive the timeline; the name is
  // copied in.
  timeline.AddEvent(std::nullopt, command->startTime, [this, name](float) { commands.insert(name); });
  return false;  // noted, not handled
}

std::set<std::string> ReachReport::RegisteredCommands() {
  const data::RecordRegistry& registry = data::RecordRegistry::Global();
  auto find = [&](const std::type_info& type) { return registry.Find(std::type_index(type)); };
  const records::RecordType* command = find(typeid(Command));
  const records::RecordType* meta = find(typeid(MetaCommand));
  // The shared bases no module plays bare, and the loader's stand-in for an unknown class.
  const std::set<const records::RecordType*> left = {
      command, find(typeid(BlockingCommand)), find(typeid(commands::scenetransition::TransitionCommand)),
      find(typeid(commands::audio::PlayCommand)), find(typeid(data::StoryDataLoader::MissingCommand))};
  // A type counts as derived from itself, which is why Command has to stand in the set left out. A
  // null `from` matches nothing: were MetaCommand not registered, no record would be dropped for
  // it.
  auto derives = [](const records::RecordType* type, const records::RecordType* from) {
    for (const records::RecordType* up = type; up; up = up->base)
      if (up == from) return true;
    return false;
  };
  std::set<std::string> out;
  for (const std::string& name : registry.Names()) {
    const records::RecordType* type = registry.Find(name);
    if (type && type->make && !left.count(type) && derives(type, command) && !derives(type, meta))
      out.insert(name);
  }
  return out;
}

std::string ReachReport::ToJson() const {
  const nlohmann::json report = {
      {"reached", {{"nodes", nodes}, {"commands", commands}, {"dialogs", dialogs}}},
      {"registered", {{"nodes", registeredNodes}, {"commands", RegisteredCommands()}, {"dialogs", registeredDialogs}}}};
  return report.dump(1) + "\n";
}

platform::Status ReachReport::Write(const std::string& path) const {
  return platform::Files::WriteAtomic(path, ToJson());
}

}  // namespace kestrova::player
