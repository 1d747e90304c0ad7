#pragma once
// TransformNodeInstance: the live grouping node. It keeps a position (z is the
// depth), a z rotation, a uniform scale with a flip flag, an active flag, one
// engine object ("anchor") per layer it draws on, made on demand under the
// parent's anchor of that layer, and its ordered children, which it owns.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "scene2d/node.h"

namespace kestrova::player {

class TransformNodeInstance : public scene2d::Node {
 public:
  using Anchor = platform::Ref<platform::SceneObject>;

  // Adds itself to parent's children when there is a parent.
  TransformNodeInstance(const NullableText& id, TransformNodeInstance* parent);
  ~TransformNodeInstance() override;

  // Takes ownership of the child.
  virtual void AddChild(scene2d::Node* child);
  // Gives up ownership of a direct child; null when it is not one.
  std::unique_ptr<scene2d::Node> RemoveChild(scene2d::Node* child);

  // The anchor of the layer, made (with the parent's first) when missing; null for an empty name.
  virtual platform::SceneObject* GetOrAdd(const std::string& layerName);
  // The registered anchor, never made.
  platform::SceneObject* GetAnchor(const std::string& layerName) const;

  virtual void ApplyPosition();
  virtual void ApplyScale();
  virtual void ResetTransform();

  void SetPosition(glm::vec2 p);
  glm::vec2 GetPosition() const { return {position.x, position.y}; }
  float GetX() const { return position.x; }
  float GetDepth() const { return position.z; }
  void SetX(float x);
  void SetY(float y);
  void SetScale(float s);
  float GetScale() const { return scale; }
  void SetFlipped(bool flip);
  void SetRotation(float degrees);
  float GetRotation() const { return rotation.z; }

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  void Animate(const std::string& animation, float time) override;
  void SetVariables(const scene2d::Variables& variables) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  std::optional<std::vector<std::string>> GetLayers() override;
  void Update(float dt) override;
  // What its children say; nothing while it is off.
  platform::WakeTime NextWake() const override;
  void PrepareCapture(bool redrawQueued) override;
  void Destroy() override;

  scene2d::Node* FindChild(const NullableText& id) const;
  scene2d::Node* FindNode(const NullableText& id);
  // The ancestor (or this node) directly below the parentless top node; a top node is its own root.
  TransformNodeInstance* Root();
  // Destroys and drops, last to first, children whose numeric id is not kept; recurses into kept groups.
  void RemoveChildrenExcept(const std::set<int32_t>& keep);

  const std::vector<std::unique_ptr<scene2d::Node>>& Children() const { return children_; }
  // Counts every change to any node tree (a child added, dropped or destroyed),
  // so lists of nodes found in a tree know when to look again.
  static uint64_t TreeVersion() { return treeVersion_; }
  const std::vector<std::pair<std::string, Anchor>>& anchors() const { return anchors_; }
  bool active() const { return active_; }

  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 scaleVector{1.0f};
  float scale = 1.0f;
  bool flipped = false;
  TransformNodeInstance* parent = nullptr;

 protected:
  std::vector<std::pair<std::string, Anchor>> anchors_;
  bool active_ = true;

 private:
  scene2d::Node* FindNumeric(int32_t wanted);

  std::vector<std::unique_ptr<scene2d::Node>> children_;
  static inline uint64_t treeVersion_ = 0;
};

}  // namespace kestrova::player
