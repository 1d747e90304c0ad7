#pragma once
// The node format every scene node type builds on:
//   Node           base of every live node (depth, visibility, layer colour,
//                  animation, variables, bounds, hit test, layers, update, destroy)
//   INodeFactory   what a node type registers for its description type
//   NodeFactories  the process-wide registry, keyed by the exact run-time type
//   numeric ids    node ids mapped to small integers in order of first use
//
// Descriptions (scene2d::NodeDescription and subclasses) are shared read-only
// data; nodes are owned by their parent node.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/vec2.hpp>

#include "data/story_records.h"
#include "engine/resource_cache.h"
#include "platform/core/color.h"
#include "platform/core/wake_time.h"
#include "platform/gfx/mesh.h"

namespace kestrova::player {
class TransformNodeInstance;
}

namespace kestrova::player::scene2d {

using Variables = std::map<std::string, std::string>;
using DescriptionPtr = std::shared_ptr<NodeDescription>;

class Node {
 public:
  // Registers the id as a numeric node id (create = true).
  explicit Node(const NullableText& id);
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  int32_t numericId;

  virtual void SetDepth(float /*z*/) {}
  virtual void SetVisible(bool /*visible*/) {}
  // Tints the parts of the node on `layer`.
  virtual void SetLayerColor(const std::string& /*layer*/, const platform::Color& /*color*/, float /*saturation*/) {}
  // time -1: start at once; 0..1: progress of a timed animate command.
  virtual void Animate(const std::string& /*animation*/, float /*time*/) {}
  virtual void SetVariables(const Variables& /*variables*/) {}
  // World-space box; false (and empty bounds) when the node has none.
  virtual bool GetBounds(platform::Bounds& bounds) {
    bounds = {};
    return false;
  }
  virtual bool HitTest(glm::vec2 /*world*/) { return false; }
  // The layers the node draws on; none when it draws on no layer.
  virtual std::optional<std::vector<std::string>> GetLayers() { return std::nullopt; }
  virtual void Update(float /*dt*/) { updatesNothing_ = true; }
  // When Update next changes the node by time alone (platform/core/wake_time.h).
  // A node that does not say gets the idle pace, unless its Update is this
  // no-op (known once it ran).
  virtual platform::WakeTime NextWake() const {
    return updatesNothing_ ? platform::WakeTime::Never() : platform::WakeTime::IdlePace();
  }
  // Right before the scene is drawn into a still picture in the middle of a
  // frame: brings up to date what the node otherwise draws only later in the
  // frame (meshes built late, per-frame queued draws), so the picture shows
  // what the screen showed. With redrawQueued set, draws the node queued
  // earlier in the frame are queued again: the capture cannot see them (the
  // node's parts were moved to the capture camera's own render layer).
  virtual void PrepareCapture(bool /*redrawQueued*/) {}
  virtual void Destroy() {}

  // -1 for a null or empty id, and for an unknown id unless create is set.
  static int32_t ToNumericId(const NullableText& id, bool create);
  static std::map<std::string, int32_t>& numericIds();

 private:
  bool updatesNothing_ = false;
};

class INodeFactory {
 public:
  virtual ~INodeFactory() = default;
  // The child descriptions the description stands for under the variables; none for leaves.
  virtual std::optional<std::vector<DescriptionPtr>> ExpandDescription(const NodeDescription& description,
                                                                      const Variables& variables) = 0;
  // Requests every asset Create will look up.
  virtual void Prepare(IResourceRequests& requests, const NodeDescription& description) = 0;
  // The live node under parent (it adds itself to the parent's children), or null for nothing shown.
  virtual Node* Create(IResourceLookup& lookup, const NodeDescription& description,
                       TransformNodeInstance* parent) = 0;
};

// The factory registry: first registration for a type wins; unregistering
// removes the entry only when it holds that very factory.
class NodeFactories {
 public:
  static void Register(std::type_index type, INodeFactory* factory);
  static void Unregister(std::type_index type, INodeFactory* factory);
  // The factory of the description's exact run-time type, or null.
  static INodeFactory* Find(const NodeDescription* description);
  static std::map<std::type_index, INodeFactory*>& table();
};

}  // namespace kestrova::player::scene2d
