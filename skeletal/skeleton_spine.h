#pragma once
// A small runtime for skeleton JSON files (format 4.0) with their text atlases:
//   Atlas                  pages (texture + material) and regions read from atlas text
//   SkeletonData           bones, slots, skins with their attachments (spine_attachment.h), animations
//   Skeleton               a posed instance: bones with world transforms, slots with attachments
//   AnimationState         numbered tracks of TrackEntry, looping or not, mixed over mixDuration
//   SkeletonAnimation      the component: advances the state each frame and draws the slots
//
// Skeleton space is y-up with counter-clockwise degrees, like the scene.
//
// Supported: region and mesh attachments (weighted, linked) drawn from stripped,
// turned and premultiplied atlas regions, cut by clipping attachments, with slot
// blend modes and dark colours (SkeletonDrawer); bounding box, path and point
// attachments kept as data; bone rotate/translate/scale timelines, slot attachment
// and colour ("rgba"/"color") timelines, stepped or linear keys; skins as 4.0
// arrays or older objects. Animation durations count every timeline of the file.
// Left out, each logged once when read: IK, transform and path constraints and
// their timelines; shear, split (x/y), alpha, rgb, two-colour, deform, draw order
// and event timelines; bezier curves (played linear); inherit modes. Binary
// skeleton files are not read.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/result.h"
#include "skeletal/skeleton_pose.h"
#include "skeletal/spine_attachment.h"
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
  // Every page material, blend mode copies included: layer colour and saturation go to all.
  std::vector<std::shared_ptr<Material>> materials() const;

 private:
  std::vector<Page> pages_;
  std::vector<Region> regions_;
};

struct BoneData {
  std::string name;
  int parent = -1;
  BoneLocal setup;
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

enum class CurveKind { Linear, Stepped };

struct Key {
  float time = 0;
  float v[4] = {0, 0, 0, 0};
  CurveKind curve = CurveKind::Linear;
  std::optional<std::string> name;  // attachment keys
  bool bezier = false;  // its curve to the next key is a bezier, played as linear
};

struct Timeline {
  enum class Kind { Rotate, Translate, Scale, Attachment, Color };
  Kind kind = Kind::Rotate;
  int target = 0;  // bone or slot index
  std::vector<Key> keys;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<Timeline> timelines;
};

class SkeletonData {
 public:
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<std::shared_ptr<Skin>> skins;
  std::vector<Animation> animations;
  std::shared_ptr<Atlas> atlas;

  const Skin* defaultSkin() const;
  const Skin* FindSkin(const std::string& name) const;
  const Animation* FindAnimation(const std::string& name) const;
  int FindBone(const std::string& name) const;
  int FindSlot(const std::string& name) const;
};

// Reads skeleton JSON text; region attachments take their regions from the atlas. What the
// file holds and this runtime does not draw or play is logged, one warning each, naming `name`.
Result<std::shared_ptr<SkeletonData>> ReadSkeletonJson(const std::string& text, const std::shared_ptr<Atlas>& atlas,
                                                       float scale, const std::string& name = "skeleton");

class Skeleton {
 public:
  struct Bone {
    BoneLocal local;
    Affine2D world;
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
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  void UpdateWorldTransform();
  // The attachment of that name for the slot in the current skin, else in the default skin.
  const Attachment* GetAttachment(int slot, const std::string& name) const;

  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<int> drawOrder;  // slot indices, back to front; the setup order until a key changes it

 private:
  std::shared_ptr<const SkeletonData> data_;
  const Skin* skin_ = nullptr;
};

struct TrackEntry {
  const Animation* animation = nullptr;
  int trackIndex = 0;
  bool loop = false;
  float timeScale = 1;
  float mixDuration = 0;
  float trackTime = 0;
  float mixTime = 0;
  std::unique_ptr<TrackEntry> mixingFrom;
  // Time within the animation: wrapped when looping, held at the end otherwise.
  float AnimationTime() const;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
  // The new entry on the track, mixing from what the track played; an error for an unknown animation.
  Result<TrackEntry*> SetAnimation(int track, const std::string& name, bool loop);
  void ClearTracks();
  TrackEntry* GetCurrent(int track) const;
  // Entries of the tracks that hold one, in track order.
  std::vector<TrackEntry*> tracks() const;
  void Update(float dt);
  void Apply(Skeleton& skeleton) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::unique_ptr<TrackEntry>> tracks_;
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
