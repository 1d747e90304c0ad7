#pragma once
// A runtime for the armature format of "_ske.json" skeleton files (format
// versions 5.0 to 5.7) and their "_tex.json" texture atlases:
//   DragonBonesData / ArmatureData   parsed skeleton data (bones, slots, skins, IK, animations)
//   TextureAtlasData                 a parsed atlas (trimmed and rotated regions) with its page material
//   Armature, Bone, Slot             a live armature posed from the data
//   AnimationState, Animation        named animations played, looped, faded, mixed and posed
//   ArmatureDisplay                  the component showing an armature
//   DragonBonesFactory               named data, armature building, skin replacement
//
// Armature space is the file's: y grows downwards and angles turn clockwise.
// The display flips y, so a point (x, y) of armature space is (x, -y) in the
// display object's local space. The armature advances only when told to.
//
// Read: bones with their inherit flags, surface bones (their grid bends their
// child bones, images and the meshes of their slots); slots with display index, colour and
// blend mode (normal, add); image, mesh (weighted or not), bounding-box and
// child-armature displays; one- and two-bone IK; bone, slot, deform and
// z-order timelines, in the 5.0 frame form too; frame and sound events;
// tweenEasing and curve easings (curves may pass below 0 and above 1); flags
// as booleans, 0/1 or "true"/"false"; atlases inside the skeleton.
// Refused with a log line (and left out of the pose): meshes weighted to surface
// bones (not bent by the grid), path constraints and path displays, linked (shared) meshes,
// IK, path and typed "timeline" lists, other blend modes (drawn normal),
// format versions outside 5.x.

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
  float length = 0;
  TransformData transform;
  bool inheritTranslation = true, inheritRotation = true, inheritScale = true, inheritReflection = true;
  // Surface bones: a grid of segmentX x segmentY cells whose vertices (x, y, row by row) lie in
  // the parent's space. Their child bones live in a 400-unit square mapped onto the grid.
  int segmentX = 0, segmentY = 0;
  std::vector<float> surfaceVertices;
  bool surface() const { return segmentX > 0 && segmentY > 0; }
};

enum class BlendMode { Normal, Add };

// Mesh geometry: vertices in the display's own space, uvs 0..1 over the region.
struct MeshData {
  std::vector<float> vertices;  // x, y per vertex
  std::vector<float> uvs;
  std::vector<uint32_t> triangles;
  // Weighted meshes: per vertex, its bones with weights and the vertex in each bone's setup space.
  struct Influence {
    int bone = -1;
    float weight = 0;
    glm::vec2 local{0.0f};
    Affine2D toBone;  // mesh space to the bone's setup space (deform offsets go through its linear part)
  };
  std::vector<std::vector<Influence>> weights;  // empty: every vertex follows the slot's bone
  bool weighted() const { return !weights.empty(); }
  size_t vertexCount() const { return vertices.size() / 2; }
};

struct DisplayData {
  enum class Type { Image, Mesh, BoundingBox, Armature };
  std::string name;
  std::string path;  // region (or child armature) name; the display's name when empty
  Type type = Type::Image;
  TransformData transform;
  glm::vec2 pivot{0.5f, 0.5f};
  std::shared_ptr<const MeshData> mesh;  // meshes
  std::vector<float> polygon;            // bounding boxes: x, y pairs in the display's space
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
  BlendMode blend = BlendMode::Normal;
  ColorTransform color;
};

struct IkData {
  std::string name;
  int bone = -1;    // the chain's end
  int target = -1;
  int chain = 0;    // 0: the bone alone; 1: its parent too
  bool bendPositive = true;
  float weight = 1;
};

// How a frame eases towards the next one.
struct Easing {
  enum class Kind { None, Linear, QuadIn, QuadOut, QuadInOut, Curve };
  Kind kind = Kind::None;
  float amount = 0;              // the quad eases' strength
  std::vector<glm::vec2> curve;  // cubic control points: c1, c2, (point, c1, c2)...; starts at (0,0), ends at (1,1)
  // A curve is played as samples at evenly spaced progress, 1/10000 apart in value, joined by lines.
  std::vector<float> samples;
  void SampleCurve(int count);
  bool tweens() const { return kind != Kind::None; }
  float Apply(float progress) const;
};

template <typename V>
struct Frame {
  float time = 0;      // seconds from the animation's start
  float duration = 0;  // seconds to the next frame
  Easing easing;
  V value{};
};

struct RotateValue {
  float rotate = 0, skew = 0;  // degrees
  int clockwise = 0;           // towards the next frame: 0 the short way, >0 clockwise turns, <0 anticlockwise
};

struct BoneTimeline {
  int bone = -1;
  std::vector<Frame<glm::vec2>> translate;
  std::vector<Frame<RotateValue>> rotate;
  std::vector<Frame<glm::vec2>> scale;
};

struct SlotTimeline {
  int slot = -1;
  std::vector<Frame<int>> display;
  std::vector<Frame<ColorTransform>> color;
};

struct DeformTimeline {
  int slot = -1;
  std::string display;  // the mesh display's name
  std::vector<Frame<std::vector<float>>> frames;  // offsets per vertex (x, y), mesh space
  // The timeline's own clock: animation time / timeScale + timeOffset (a share of the animation's
  // length), held at the animation's ends.
  float timeScale = 1, timeOffset = 0;
};

struct EventData {
  enum class Kind { Frame, Sound };
  Kind kind = Kind::Frame;
  std::string name;
  std::string bone, slot;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<std::string> strings;
  float time = 0;  // seconds into the animation
};

struct AnimationData {
  std::string name;
  float duration = 0;  // seconds
  int playTimes = 1;   // 0 repeats for ever
  float fadeInTime = 0;
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
  std::vector<DeformTimeline> deforms;
  std::vector<Frame<std::vector<int>>> zOrder;  // each frame: draw order as slot indices, empty for the setup order
  std::vector<EventData> events;                // by time
};

struct ArmatureData {
  std::string name;
  float frameRate = 24;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<IkData> iks;
  std::vector<std::shared_ptr<SkinData>> skins;
  std::vector<AnimationData> animations;
  std::string defaultAnimation;  // played by a child armature

  // The skin named "default" (or unnamed), else the first one; null without skins.
  const SkinData* defaultSkin() const;
  const AnimationData* GetAnimation(const std::string& name) const;
  int BoneIndex(const std::string& name) const;
  int SlotIndex(const std::string& name) const;
};

struct DragonBonesData {
  std::string name;
  std::string version;
  std::vector<std::shared_ptr<ArmatureData>> armatures;
  std::vector<std::string> armatureNames;
  std::shared_ptr<ArmatureData> GetArmature(const std::string& name) const;
};

struct SubTexture {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;  // the packed rectangle, page pixels
  bool rotated = false;                       // packed turned 90 degrees: the picture is height x width
  // Trimmed images: where the packed pixels sit in the original image (frameX, frameY are <= 0).
  float frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
  bool trimmed() const { return frameWidth > 0 && frameHeight > 0; }
};

struct TextureAtlasData {
  std::string name;
  std::string imagePath;
  float width = 0, height = 0;
  float scale = 1;
  bool premultiplied = false;
  std::vector<SubTexture> regions;
  std::shared_ptr<Material> textureObject;  // draws the page
  bool disposeTexture = true;

  const SubTexture* GetRegion(const std::string& name) const;
};

// Documents larger than these are refused by the readers (they hold every list in memory).
struct ReadLimits {
  static constexpr size_t kMaxBones = 4096;
  static constexpr size_t kMaxSlots = 4096;
  static constexpr size_t kMaxVertices = 65536;  // per mesh
  static constexpr size_t kMaxFrames = 100000;   // per timeline
  static constexpr size_t kMaxCurveSamples = size_t{1} << 20;  // per document
  static constexpr float kMaxFrameRate = 1000;
  static constexpr size_t kMaxDocumentBytes = size_t{64} << 20;  // the node loader's limit per file
  static constexpr int kMaxChildArmatures = 256;  // per built armature, nested ones included
};

// Reads a skeleton document; errors name what is wrong.
Result<std::shared_ptr<DragonBonesData>> ParseSkeleton(const nlohmann::json& document, const std::string& name,
                                                       float scale);
Result<std::shared_ptr<TextureAtlasData>> ParseAtlas(const nlohmann::json& document, const std::string& name,
                                                     float scale);
// The atlases a skeleton document carries in its "textureAtlas" list (none when it has no list).
Result<std::vector<std::shared_ptr<TextureAtlasData>>> ParseEmbeddedAtlases(const nlohmann::json& skeleton,
                                                                          const std::string& name, float scale);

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

  // Recomputes the global transform from the root down to this bone (IK left out).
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
  std::vector<glm::vec2> surface_;  // surface bones: the grid's vertices in armature space
};

struct SlotDisplay {
  DisplayData data;
  std::optional<AtlasRegion> region;
  std::shared_ptr<Armature> childArmature;  // armature displays
};

class Slot {
 public:
  const std::string& name() const { return data_->name; }
  const SlotData& data() const { return *data_; }
  Bone* parent() const { return parent_; }
  int displayIndex() const { return displayIndex_; }
  // -1 shows nothing; an index past the list shows nothing too.
  void SetDisplayIndex(int index) { displayIndex_ = index; }
  const std::vector<SlotDisplay>& displays() const { return displays_; }
  void SetDisplays(std::vector<SlotDisplay> displays);
  const ColorTransform& color() const { return color_; }
  // The shown display, or null.
  const SlotDisplay* display() const;
  // Deform offsets of the shown mesh (x, y per vertex); empty when none apply.
  const std::vector<float>& deform() const { return deform_; }

 private:
  friend class Armature;
  const SlotData* data_ = nullptr;
  Bone* parent_ = nullptr;
  int displayIndex_ = 0;
  ColorTransform color_;
  std::vector<SlotDisplay> displays_;
  std::vector<float> deform_;
};

class AnimationState {
 public:
  const std::string& name() const { return data_->name; }
  const AnimationData& data() const { return *data_; }
  int playTimes() const { return playTimes_; }
  float totalTime() const { return data_->duration; }  // one play, seconds
  float currentTime() const;
  void SetCurrentTime(float t);
  bool isCompleted() const;
  float weight() const { return weight_; }
  // Mixing: the state's contribution is scaled by this on top of its fade.
  float mixWeight = 1;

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
  // Adds the animation on top of the running ones, weighted (mixing); nothing fades out.
  std::shared_ptr<AnimationState> Mix(const std::string& name, float weight, int playTimes = -1);
  void Stop();
  bool HasAnimation(const std::string& name) const;
  const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }
  std::vector<std::string> animationNames() const;

 private:
  friend class Armature;
  std::shared_ptr<AnimationState> Start(const AnimationData& anim, int playTimes);
  void Advance(float dt, const std::function<void(const EventData&)>& onEvent);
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
  // Slot indices in draw order (z-order timelines change it).
  const std::vector<int>& drawOrder() const { return drawOrder_; }

  // Advances the animations by dt seconds (delivering events passed) and poses bones and slots.
  void AdvanceTime(float dt);
  // Some slot has a display drawn with the material.
  bool UsesMaterial(const Material* material) const;
  // The drawn geometry of the current pose, in draw order, in armature space (`to` places it).
  void Draw(DrawBuffers& out, const Affine2D& to = {}, const Color& tint = Color::White()) const;
  // World vertices of a slot's shown display (4 corners for an image, in quad order); empty when it draws nothing.
  void SlotVertices(const Slot& slot, std::vector<glm::vec2>& out) const;
  // Runs after every AdvanceTime (the display redraws).
  std::function<void()> onPosed;
  // Frame and sound events, as playing passes them.
  std::function<void(const EventData&)> onEvent;

 private:
  void Pose();
  // Where a slot's display with the given transform is placed in armature space.
  Affine2D DisplayMatrix(const Slot& slot, const TransformData& transform) const;
  void ApplyIk(const IkData& ik);
  void Recompose(size_t from);
  std::shared_ptr<const ArmatureData> data_;
  std::vector<std::unique_ptr<Bone>> bones_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<int> drawOrder_;
  Animation animation_;
  mutable std::vector<glm::vec2> scratch_;
};

// Shows an armature: its draw list under its own object, one renderer per run of equal material and blend.
class ArmatureDisplay : public Behaviour {
 public:
  Armature* armature() const { return armature_.get(); }
  // Redraws from the current pose (every AdvanceTime does).
  void Refresh();
  // Destroys the armature and the display object.
  void Dispose();
  bool SlotBounds(Bounds& bounds) const { return drawList_.WorldBounds(bounds); }
  const SlotDrawList& drawList() const { return drawList_; }

 protected:
  // A page texture destroyed under a shown armature (its resource set was
  // unloaded) stops its slots drawing before the frame is drawn.
  void LateUpdate() override { drawList_.HideDestroyedTextures(); }

 private:
  friend class DragonBonesFactory;
  std::shared_ptr<Armature> armature_;
  SlotDrawList drawList_;
  DrawBuffers buffers_;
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
  // Registers data read before under name.
  void AddDragonBonesData(std::shared_ptr<DragonBonesData> data, const std::string& name) { data_[name] = std::move(data); }
  std::shared_ptr<DragonBonesData> GetDragonBonesData(const std::string& name) const;
  const std::vector<std::shared_ptr<TextureAtlasData>>* GetTextureAtlasData(const std::string& name) const;
  // Forgets the registration; built armatures keep what they use.
  void RemoveDragonBonesData(const std::string& name, bool dispose = true);
  void RemoveTextureAtlasData(const std::string& name, bool dispose = true);
  void Clear();

  // A live armature at its setup pose, displays resolved against the atlases; null when unknown.
  std::shared_ptr<Armature> BuildArmature(const std::string& armatureName, const std::string& dataName,
                                          const std::string& skinName = "", const std::string& atlasName = "");
  // A new scene object showing the armature posed at its setup pose; null when unknown.
  ArmatureDisplay* BuildArmatureDisplay(const std::string& armatureName, const std::string& dataName,
                                        const std::string& skinName = "", const std::string& atlasName = "");
  // Gives the armature's slots the skin's displays; slots the skin lacks keep theirs unless
  // overrideSwitch, which empties them. Excluded slots are left alone.
  void ReplaceSkin(Armature& armature, const SkinData& skin, bool overrideSwitch = false,
                   const std::vector<std::string>& exclude = {});

 private:
  std::vector<SlotDisplay> Resolve(const std::vector<DisplayData>& displays, const std::string& dataName,
                                   const std::string& atlasName, int depth) const;
  std::shared_ptr<Armature> Build(const ArmatureData& arm, const std::shared_ptr<DragonBonesData>& data,
                                  const std::string& skinName, const std::string& atlasName, int depth) const;
  std::map<std::string, std::shared_ptr<DragonBonesData>> data_;
  std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>> atlases_;
  mutable int childArmatures_ = 0;  // built in the current build
};

}  // namespace kestrova::skeletal::dragonbones
