#pragma once
// A small runtime for skeleton JSON files (format 4.0) with their text atlases:
//   Atlas                  pages (texture + material) and regions read from atlas text
//   SkeletonData           bones, slots, skins with their attachments, animations
//   Skeleton               a posed instance: bones with world transforms, slots with attachments,
//                          draw order and constraint values
//   SkeletonAnimation      the component: advances the state each frame and draws the slots
//
// Skeleton space is y-up with counter-clockwise degrees, like the scene.
//
// Animations, curves and the animation state: spine_animation*.h; constraints and their update
// order: spine_constraint.h; inherit modes: spine_bone.h; attachments: spine_attachment.h;
// drawing (meshes, clipping, blend modes, dark colours): spine_skeleton_drawer.h.
// Binary skeleton files are not read.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/result.h"
#include "skeletal/skeleton_pose.h"
#include "skeletal/spine_animation.h"
#include "skeletal/spine_animation_state.h"
#include "skeletal/spine_attachment.h"
#include "skeletal/spine_bone.h"
#include "skeletal/spine_constraint.h"
#include "skeletal/spine_skeleton_drawer.h"
#include "platform/gfx/texture.h"

namespace kestrova::skeletal::spine {

// What the readers accept; bigger files and counts are refused with an error.
struct ReadLimits {
  static constexpr size_t kMaxDocumentBytes = size_t{64} << 20;  // a skeleton JSON or atlas text
  static constexpr size_t kMaxBones = 4096;
  static constexpr size_t kMaxSlots = 4096;
  static constexpr size_t kMaxVertices = 65536;  // per attachment
  static constexpr size_t kMaxClippingVertices = 256;  // per clipping polygon
};

class Atlas {
 public:
  struct Page {
    std::string name;  // file name as written in the atlas
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;
    // Copies of `material` for each slot blend mode (normal is `material` itself).
    std::shared_ptr<Material> blended[kBlendModes];
    float width = 0, height = 0;
    bool premultiplied = false;  // "pma": drawn with One, OneMinusSrcAlpha
    bool shaderPremultiplies = false;  // its shader turns straight tints into premultiplied colour
  };

  // Pages find their texture by file name without extension; each page material is a copy of `templateMaterial`.
  static Result<std::shared_ptr<Atlas>> Create(const std::string& text,
                                               const std::vector<std::shared_ptr<Texture2D>>& textures,
                                               const std::shared_ptr<Material>& templateMaterial);

  const Region* FindRegion(const std::string& name) const;
  const std::vector<Page>& pages() const { return pages_; }
  // Every page material, blend mode copies included: what every skeleton of the data draws
  // with, unless it draws with its own copies.
  std::vector<std::shared_ptr<Material>> materials() const;
  // Copies of every page's materials by blend mode, sharing the page textures.
  std::vector<PageMaterials> CopyMaterials() const;

 private:
  std::vector<Page> pages_;
  std::vector<Region> regions_;
};

struct BoneData {
  std::string name;
  int parent = -1;
  BoneLocal setup;
  float length = 0;
  Inherit inherit = Inherit::Normal;
  bool skinRequired = false;  // acts only while a skin listing it is on
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::White();
  std::optional<Color> dark;  // two-colour tint: the colour texels' black turns into
  std::optional<std::string> attachment;  // setup attachment
  BlendMode blend = BlendMode::Normal;
};

struct Skin {
  std::string name;
  std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments;  // (slot, name)
  // Bones and constraints that act only while this skin is on, by name as the file lists them.
  std::vector<std::string> bones, ik, transform, path;
  const Attachment* GetAttachment(int slot, const std::string& name) const;
};

class SkeletonData {
 public:
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<std::shared_ptr<Skin>> skins;
  std::vector<Animation> animations;
  std::vector<std::unique_ptr<EventData>> events;
  std::vector<IkConstraintData> ik;
  std::vector<TransformConstraintData> transform;
  std::vector<PathConstraintData> path;
  std::shared_ptr<Atlas> atlas;

  const Skin* defaultSkin() const;
  const Skin* FindSkin(const std::string& name) const;
  const Animation* FindAnimation(const std::string& name) const;
  int FindBone(const std::string& name) const;
  int FindSlot(const std::string& name) const;
  const EventData* FindEvent(const std::string& name) const;
};

// Reads skeleton JSON text; region attachments take their regions from the atlas. What the
// file holds and this runtime does not draw or play is logged, one warning each, naming `name`.
Result<std::shared_ptr<SkeletonData>> ReadSkeletonJson(const std::string& text, const std::shared_ptr<Atlas>& atlas,
                                                       float scale, const std::string& name = "skeleton");

class Skeleton {
 public:
  struct Bone {
    BoneLocal local;    // as the animations pose it
    BoneLocal applied;  // as constraints leave it; the world transform comes from these
    Affine2D world;
    bool active = true;  // false for a skin's bone while that skin is off
  };
  struct Slot {
    const Attachment* attachment = nullptr;
    Color color = Color::White();
    Color dark = Color::Black();  // drawn only when the slot's data has a dark colour
    // Deform offsets of the attachment's vertex values (for weighted meshes, of each weight
    // entry's x, y), as deform keys store them; empty when none.
    std::vector<float> deform;
  };

  explicit Skeleton(std::shared_ptr<const SkeletonData> data);
  const SkeletonData& data() const { return *data_; }

  // Fails with an argument error when the skeleton has no skin of that name.
  Status SetSkin(const std::string& name);
  const Skin* skin() const { return skin_; }
  // Bones and constraint values.
  void SetBonesToSetupPose();
  // Slot colours, attachments, deform offsets and the draw order.
  void SetSlotsToSetupPose();
  // Poses bones and constraints in their update order.
  void UpdateWorldTransform();
  // One bone's world transform from its applied values and its parent's world transform.
  void UpdateBone(int bone);
  // Shows `attachment` in the slot; deform offsets are kept only for the same deform target.
  void SetAttachment(int slot, const Attachment* attachment);
  // The attachment of that name for the slot in the current skin, else in the default skin.
  const Attachment* GetAttachment(int slot, const std::string& name) const;

  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<int> drawOrder;  // slot indices, back to front; the setup order until a key changes it
  std::vector<IkConstraint> ik;
  std::vector<TransformConstraint> transform;
  std::vector<PathConstraint> path;

 private:
  std::shared_ptr<const SkeletonData> data_;
  const Skin* skin_ = nullptr;
  std::vector<UpdateStep> updateOrder_;
};

class SkeletonAnimation : public Behaviour {
 public:
  // A new scene object showing the skeleton in its setup pose.
  static Result<SkeletonAnimation*> NewSkeletonAnimationObject(const std::shared_ptr<SkeletonData>& data);

  Skeleton& skeleton() { return *skeleton_; }
  AnimationState& state() { return *state_; }
  // Advances the state by dt, applies it and poses the skeleton.
  void AdvanceTime(float dt);
  // Rebuilds the drawn meshes from the current pose.
  void UpdateMesh();
  bool SlotBounds(Bounds& bounds) const { return drawList_.WorldBounds(bounds); }
  // One child per run of slots with equal material, blend and dark colour.
  const SlotDrawList& drawList() const { return drawList_; }
  // The pose as last drawn, in skeleton space.
  const DrawBuffers& drawBuffers() const { return buffers_; }
  // From now on draws with copies of the atlas's page materials sharing their textures, so
  // colour and saturation set on them stay with this skeleton; returns every copy. Skeletons
  // that do not ask draw with the atlas's materials, shared by all skeletons of the data.
  std::vector<std::shared_ptr<Material>> UseOwnMaterials();

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<SkeletonData> data_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  SlotDrawList drawList_;
  SkeletonDrawer drawer_;
  DrawBuffers buffers_;
};

}  // namespace kestrova::skeletal::spine
