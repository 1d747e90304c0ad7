#pragma once
// A small runtime for the armature format of "_ske.json" skeleton files and
// their "_tex.json" texture atlases:
//   DragonBonesData / ArmatureData   parsed skeleton data (bones, slots, skins, animations)
//   TextureAtlasData                 a parsed atlas (regions) with the material drawing its page
//   Armature, Bone, Slot             a live armature posed from the data
//   AnimationState, Animation        named animations played, looped, faded and posed
//   ArmatureDisplay                  the component showing an armature (one child per slot)
//   DragonBonesFactory               named data, armature building, skin replacement
//
// Armature space is the file's: y grows downwards and angles turn clockwise.
// The display flips y, so a point (x, y) of armature space is (x, -y) in the
// display object's local space. The armature advances only when told to.
//
// Supported: image displays of atlas regions; bone translate/rotate/scale
// timelines (linear or stepped), slot display and colour timelines; play
// counts, fades between animations, additive bone offsets. Not read: meshes,
// bounding boxes, IK and path constraints, FFD, z-order and event timelines,
// curve easings (tweens are linear), child armatures, blend modes.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/result.h"
#include "skeletal/skeleton_pose.h"

namespace kestrova::skeletal::dragonbones {

struct TransformData {
  float x = 0, y = 0, skX = 0, skY = 0, scX = 1, scY = 1;  // degrees for the skews
};

struct ColorTransform {
  float aM = 1, rM = 1, gM = 1, bM = 1;  // multipliers
  float aO = 0, rO = 0, gO = 0, bO = 0;  // offsets, 0..255
};

struct BoneData {
  std::string name;
  int parent = -1;
  TransformData transform;
};

struct DisplayData {
  std::string name;
  std::string path;  // region name; the display's name when empty
  std::string type = "image";
  TransformData transform;
  glm::vec2 pivot{0.5f, 0.5f};
};

struct SkinData {
  std::string name;
  std::string dataName;  // the DragonBones data it was parsed under (its atlases)
  std::vector<std::pair<std::string, std::vector<DisplayData>>> slots;  // in file order
  const std::vector<DisplayData>* GetDisplays(const std::string& slot) const;
};

struct SlotData {
  std::string name;
  int parent = 0;
  int displayIndex = 0;
  ColorTransform color;
};

template <typename V>
struct Frame {
  float time = 0;      // seconds from the animation's start
  float duration = 0;  // seconds to the next frame
  bool tween = false;  // interpolated towards the next frame
  V value{};
};

struct BoneTimeline {
  int bone = -1;
  std::vector<Frame<glm::vec2>> translate;
  std::vector<Frame<float>> rotate;  // degrees
  std::vector<Frame<glm::vec2>> scale;
};

struct SlotTimeline {
  int slot = -1;
  std::vector<Frame<int>> display;
  std::vector<Frame<ColorTransform>> color;
};

struct AnimationData {
  std::string name;
  float duration = 0;  // seconds
  int playTimes = 1;   // 0 repeats for ever
  float fadeInTime = 0;
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
};

struct ArmatureData {
  std::string name;
  float frameRate = 24;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<std::shared_ptr<SkinData>> skins;
  std::vector<AnimationData> animations;

  // The skin named "default" (or unnamed), else the first one; null without skins.
  const SkinData* defaultSkin() const;
  const AnimationData* GetAnimation(const std::string& name) const;
  int BoneIndex(const std::string& name) const;
  int SlotIndex(const std::string& name) const;
};

struct DragonBonesData {
  std::string name;
  std::vector<std::shared_ptr<ArmatureData>> armatures;
  std::vector<std::string> armatureNames;
  std::shared_ptr<ArmatureData> GetArmature(const std::string& name) const;
};

struct SubTexture {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;
  bool rotated = false;
};

struct TextureAtlasData {
  std::string name;
  std::string imagePath;
  float width = 0, height = 0;
  float scale = 1;
  std::vector<SubTexture> regions;
  std::shared_ptr<Material> textureObject;  // draws the page
  bool disposeTexture = true;

  const SubTexture* GetRegion(const std::string& name) const;
};

// Reads a skeleton document; errors name what is wrong.
Result<std::shared_ptr<DragonBonesData>> ParseSkeleton(const nlohmann::json& document, const std::string& name,
                                                       float scale);
Result<std::shared_ptr<TextureAtlasData>> ParseAtlas(const nlohmann::json& document, const std::string& name,
                                                     float scale);

class Armature;

class Bone {
 public:
  enum class OffsetMode { None, Additive, Override };
  struct Offset {
    float x = 0, y = 0;  // armature-space axes
    float rotation = 0;  // radians, clockwise
  };

  const BoneData& data() const { return *data_; }
  const std::string& name() const { return data_->name; }
  Bone* parent() const { return parent_; }

  Offset offset;
  OffsetMode offsetMode = OffsetMode::None;

  // Recomputes the global transform from the root down to this bone.
  void UpdateGlobalTransform();
  const Affine2D& globalTransformMatrix() const { return global_; }
  float globalX() const { return global_.tx; }
  float globalY() const { return global_.ty; }
  float globalRotation() const { return global_.Rotation(); }  // radians

 private:
  friend class Armature;
  void Compose();
  const BoneData* data_ = nullptr;
  Bone* parent_ = nullptr;
  TransformData animated_;  // setup plus the animations' values
  Affine2D global_;
};

struct SlotDisplay {
  DisplayData data;
  std::optional<AtlasRegion> region;
};

class Slot {
 public:
  const std::string& name() const { return data_->name; }
  Bone* parent() const { return parent_; }
  int displayIndex() const { return displayIndex_; }
  // -1 shows nothing; an index past the list shows nothing too.
  void SetDisplayIndex(int index) { displayIndex_ = index; dirty_ = true; }
  const std::vector<SlotDisplay>& displays() const { return displays_; }
  void SetDisplays(std::vector<SlotDisplay> displays) { displays_ = std::move(displays); dirty_ = true; }
  const ColorTransform& color() const { return color_; }

 private:
  friend class Armature;
  const SlotData* data_ = nullptr;
  Bone* parent_ = nullptr;
  int displayIndex_ = 0;
  ColorTransform color_;
  std::vector<SlotDisplay> displays_;
  bool dirty_ = true;
};

class AnimationState {
 public:
  const std::string& name() const { return data_->name; }
  int playTimes() const { return playTimes_; }
  float totalTime() const { return data_->duration; }  // one play, seconds
  float currentTime() const;
  void SetCurrentTime(float t);
  bool isCompleted() const;
  float weight() const { return weight_; }

 private:
  friend class Animation;
  friend class Armature;
  const AnimationData* data_ = nullptr;
  int playTimes_ = 1;
  float time_ = 0;  // across plays
  float weight_ = 1;
  float fadeTime_ = 0, fadeProgress_ = 0;
  bool fadingOut_ = false;
};

class Animation {
 public:
  // playTimes -1: the animation's own count; 0: for ever. Null for an unknown name.
  // A state outlives its removal from the armature for whoever still holds it;
  // it then poses nothing.
  std::shared_ptr<AnimationState> Play(const std::string& name, int playTimes = -1);
  // Starts the animation while the running ones fade out over fadeInTime seconds (-1: the animation's own).
  std::shared_ptr<AnimationState> FadeIn(const std::string& name, float fadeInTime = -1, int playTimes = -1);
  void Stop();
  bool HasAnimation(const std::string& name) const;
  const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }
  std::vector<std::string> animationNames() const;

 private:
  friend class Armature;
  void Advance(float dt);
  const ArmatureData* data_ = nullptr;
  std::vector<std::shared_ptr<AnimationState>> states_;
};

class Armature {
 public:
  Armature(std::shared_ptr<const ArmatureData> data, std::vector<std::vector<SlotDisplay>> displays);

  const ArmatureData& armatureData() const { return *data_; }
  const std::string& name() const { return data_->name; }
  Animation& animation() { return animation_; }
  Bone* GetBone(const std::string& name);
  Slot* GetSlot(const std::string& name);
  const std::vector<std::unique_ptr<Bone>>& bones() const { return bones_; }
  const std::vector<std::unique_ptr<Slot>>& slots() const { return slots_; }

  // Advances the animations by dt seconds and poses bones and slots.
  void AdvanceTime(float dt);
  // Some slot has a display drawn with the material.
  bool UsesMaterial(const Material* material) const;
  // The drawn quads of the current pose, one per slot, in armature space.
  std::vector<RegionQuad> DrawQuads() const;
  // Runs after every AdvanceTime (the display redraws).
  std::function<void()> onPosed;

 private:
  void Pose();
  std::shared_ptr<const ArmatureData> data_;
  std::vector<std::unique_ptr<Bone>> bones_;
  std::vector<std::unique_ptr<Slot>> slots_;
  Animation animation_;
};

// Shows an armature: one child object per slot under its own object.
class ArmatureDisplay : public Behaviour {
 public:
  Armature* armature() const { return armature_.get(); }
  // Redraws the slots from the current pose (every AdvanceTime does).
  void Refresh();
  // Destroys the armature and the display object.
  void Dispose();
  bool SlotBounds(Bounds& bounds) const { return drawList_.WorldBounds(bounds); }

 protected:
  // A page texture destroyed under a shown armature (its resource set was
  // unloaded) stops its slots drawing before the frame is drawn.
  void LateUpdate() override { drawList_.HideDestroyedTextures(); }

 private:
  friend class DragonBonesFactory;
  std::shared_ptr<Armature> armature_;
  SlotDrawList drawList_;
};

class DragonBonesFactory {
 public:
  static DragonBonesFactory& shared();

  // Registers the parsed data under name; null (and a log line) when the document is not skeleton data.
  std::shared_ptr<DragonBonesData> ParseDragonBonesData(const nlohmann::json& document, const std::string& name,
                                                        float scale = 1.0f);
  std::shared_ptr<TextureAtlasData> ParseTextureAtlasData(const nlohmann::json& document,
                                                          std::shared_ptr<Material> textureObject,
                                                          const std::string& name, float scale = 1.0f);
  std::shared_ptr<DragonBonesData> GetDragonBonesData(const std::string& name) const;
  const std::vector<std::shared_ptr<TextureAtlasData>>* GetTextureAtlasData(const std::string& name) const;
  // Forgets the registration; built armatures keep what they use.
  void RemoveDragonBonesData(const std::string& name, bool dispose = true);
  void RemoveTextureAtlasData(const std::string& name, bool dispose = true);
  void Clear();

  // A new scene object showing the armature posed at its setup pose; null when unknown.
  ArmatureDisplay* BuildArmatureDisplay(const std::string& armatureName, const std::string& dataName,
                                        const std::string& skinName = "", const std::string& atlasName = "");
  // Gives the armature's slots the skin's displays; slots the skin lacks keep theirs unless
  // overrideSwitch, which empties them. Excluded slots are left alone.
  void ReplaceSkin(Armature& armature, const SkinData& skin, bool overrideSwitch = false,
                   const std::vector<std::string>& exclude = {});

 private:
  std::vector<SlotDisplay> Resolve(const std::vector<DisplayData>& displays, const std::string& atlasName) const;
  std::map<std::string, std::shared_ptr<DragonBonesData>> data_;
  std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>> atlases_;
};

}  // namespace kestrova::skeletal::dragonbones
