#pragma once
// DragonbonesNodeInstance: the live node of one armature. It owns the
// armature's display object and its atlas materials; plays and poses the
// armature's animations, tints by layer colour, measures, and hit-tests pixel
// exactly. Slot displays chosen by other nodes wait for the next Update.
// BoneInteractionState: one bone the reader can drag; it springs back when let go.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "records/ordered_map.h"
#include "nodes/dragonbones_node.h"
#include "platform/core/ref.h"
#include "skeletal/skeleton_dragonbones.h"

namespace kestrova::player {

struct BoneInteractionState {
  kestrova::skeletal::dragonbones::Bone* bone = nullptr;
  glm::vec3 velocity{0.0f};  // x, y, rotation (radians) per spring step
  float accumulator = 0;
  std::shared_ptr<const scene2dnodes::DragonbonesNode::Description::Interaction> interaction;
  int pointerId = -1;
  glm::vec2 lastPosition{0.0f};
};

class DragonbonesNodeInstance : public scene2d::Node {
 public:
  using SlotDisplays = records::OrderedMap<std::string, std::vector<std::string>>;

  DragonbonesNodeInstance(TransformNodeInstance* parent, kestrova::skeletal::dragonbones::ArmatureDisplay* armatureComponent,
                          std::vector<std::shared_ptr<platform::Material>> materials,
                          const scene2dnodes::DragonbonesNode::Description& description);

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  void Animate(const std::string& animation, float time) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  std::optional<std::vector<std::string>> GetLayers() override;
  void Update(float dt) override;
  void Destroy() override;

  // Render layer of the armature object and everything below it.
  void SetLayer(int renderLayer);
  // Shown from the next Update; a null display empties the slot.
  void SetSlotDisplay(const std::string& slot, const std::optional<std::string>& display);
  // Slot name -> display names of the armature's own default skin; null without one.
  const SlotDisplays* GetSlotDisplays();
  void ApplySkin(const scene2dnodes::DragonbonesNode::DataPtr& data);
  // The bone's position in world space; (0, 0) for an unknown bone.
  glm::vec2 GetBonePosition(const std::string& bone);

  // Pointer handling of the draggable bones (run by Update).
  void TouchStart(int pointerId, glm::vec2 screen);
  void TouchMove(BoneInteractionState& state, glm::vec2 screen);
  static float NormalizeAngle(float a);

  std::vector<std::shared_ptr<platform::Material>> materials;
  // Materials of applied skins still drawn by some slot; tinted like `materials`.
  std::vector<std::shared_ptr<platform::Material>> skinMaterials;
  platform::Ref<kestrova::skeletal::dragonbones::ArmatureDisplay> armatureComponent;  // null once its object is gone
  // Shared with the armature's animation player: a stop removes it there, not here.
  std::shared_ptr<kestrova::skeletal::dragonbones::AnimationState> animationState;
  NullableText layer;
  std::optional<SlotDisplays> slotDisplays;
  bool saturationEnabled = false;
  bool displaysDirty = false;
  records::OrderedMap<std::string, std::optional<std::string>> pendingDisplays;
  std::optional<std::vector<BoneInteractionState>> interactions;

 private:
  kestrova::skeletal::dragonbones::Armature* armature() const {
    auto* c = armatureComponent.get();
    return c ? c->armature() : nullptr;
  }
  platform::SceneObject* armatureObject() const {
    auto* c = armatureComponent.get();
    return c ? c->sceneObject() : nullptr;
  }
  glm::vec2 LocalPointer(glm::vec2 screen) const;
  void Tint(platform::Material& m) const;
  std::optional<platform::Color> tint_;  // the last layer colour given, for materials made later
  float saturation_ = 1.0f;
  void PointerStage();
  void SpringStage(float dt);
};

}  // namespace kestrova::player
