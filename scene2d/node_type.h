#pragma once
// The scene component behind one node type: while enabled it is the factory
// for its description type, and before that it registers the description's
// records so scene files can name them. Self names its Description; it
// overrides only the factory steps it needs (leaves expand to nothing and
// request nothing), and hides RegisterRecords to register another set.

#include <optional>
#include <vector>

#include "data/record_registry.h"
#include "platform/core/behaviour.h"
#include "scene2d/node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2d {

template <typename Self>
class NodeType : public platform::Behaviour, public INodeFactory {
 public:
  std::optional<std::vector<DescriptionPtr>> ExpandDescription(const NodeDescription&, const Variables&) override {
    return std::nullopt;
  }
  void Prepare(IResourceRequests&, const NodeDescription&) override {}

  // Adding twice is harmless; the guard only spares the lookups.
  static void RegisterRecords() {
    static const bool registered = [] {
      data::RecordRegistry::Global().Add<typename Self::Description>();
      return true;
    }();
    (void)registered;
  }

  // The description as this type's own, or null for another type's.
  static auto Cast(const NodeDescription& description) {
    return dynamic_cast<const typename Self::Description*>(&description);
  }

 protected:
  void OnEnable() override {
    Self::RegisterRecords();
    Scene2D::RegisterNodeFactory<typename Self::Description>(this);
  }
  void OnDisable() override { Scene2D::UnregisterNodeFactory<typename Self::Description>(this); }
};

}  // namespace kestrova::player::scene2d
