#pragma once
// A module made of two callbacks for one command type T: prepare sees every T
// of a segment, apply runs when a T's event fires, once per id per segment.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/module.h"

namespace kestrova::player {

template <typename T>
class ExtraCommandModule : public IModule {
 public:
  ExtraCommandModule(std::function<void(T&)> prepare, std::function<void(T&)> apply)
      : prepare(std::move(prepare)), apply(std::move(apply)) {}


  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests&) override {
    if (!prepare) return;
    for (const auto& command : commands) {
      if (auto* t = dynamic_cast<T*>(command.get())) prepare(*t);
    }
  }

  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) override {
    auto typed = std::dynamic_pointer_cast<T>(command);
    if (!typed) return false;
    if (!apply) return true;
    // The timeline may outlive this module; the event holds it weakly.
    std::weak_ptr<ExtraCommandModule*> self = self_;
    timeline.AddEvent(typed->id, typed->startTime, [self, typed](float) {
      auto module = self.lock();
      if (!module) return;
      ExtraCommandModule& m = **module;
      const bool hasId = typed->id.has_value() && !typed->id->empty();
      if (hasId && m.appliedIds.count(*typed->id)) return;
      if (m.apply) m.apply(*typed);
      if (hasId) m.appliedIds.emplace(*typed->id);
    });
    return true;
  }

  void Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) override { appliedIds.clear(); }

  std::function<void(T&)> prepare;
  std::function<void(T&)> apply;
  std::set<std::string, std::less<>> appliedIds;

 private:
  std::shared_ptr<ExtraCommandModule*> self_ = std::make_shared<ExtraCommandModule*>(this);
};

}  // namespace kestrova::player
