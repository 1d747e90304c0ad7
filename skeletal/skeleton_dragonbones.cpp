#include "skeletal/skeleton_dragonbones.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace kestrova::skeletal::dragonbones {

using nlohmann::json;

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

float Num(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}
std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
const json* Array(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? &*it : nullptr;
}

TransformData ReadTransform(const json& owner, float scale) {
  TransformData t;
  auto it = owner.find("transform");
  if (it == owner.end() || !it->is_object()) return t;
  t.x = Num(*it, "x", 0) * scale;
  t.y = Num(*it, "y", 0) * scale;
  t.skX = Num(*it, "skX", 0);
  t.skY = Num(*it, "skY", 0);
  t.scX = Num(*it, "scX", 1);
  t.scY = Num(*it, "scY", 1);
  return t;
}

ColorTransform ReadColor(const json& j) {
  ColorTransform c;
  if (!j.is_object()) return c;
  c.aM = Num(j, "aM", 100) / 100.0f;
  c.rM = Num(j, "rM", 100) / 100.0f;
  c.gM = Num(j, "gM", 100) / 100.0f;
  c.bM = Num(j, "bM", 100) / 100.0f;
  c.aO = Num(j, "aO", 0);
  c.rO = Num(j, "rO", 0);
  c.gO = Num(j, "gO", 0);
  c.bO = Num(j, "bO", 0);
  return c;
}

// Frames of one timeline: each lasts "duration" frames; "tweenEasing" (any number) interpolates.
template <typename V, typename ReadValue>
Status ReadFrames(const json* frames, float frameRate, std::vector<Frame<V>>& out, ReadValue read,
                  const std::string& where) {
  if (!frames) return Status::Ok();
  float at = 0;
  for (const json& f : *frames) {
    if (!f.is_object()) return Status::Fail(fmt::format("{}: a frame is not an object", where));
    Frame<V> frame;
    const float frames = Num(f, "duration", 1);
    if (!(frames >= 0) || !std::isfinite(frames)) return Status::Fail(fmt::format("{}: bad frame duration", where));
    frame.time = at;
    frame.duration = frames / frameRate;
    auto tween = f.find("tweenEasing");
    frame.tween = tween != f.end() && tween->is_number();
    frame.value = read(f);
    at += frame.duration;
    out.push_back(frame);
  }
  return Status::Ok();
}

template <typename V>
const Frame<V>* FrameAt(const std::vector<Frame<V>>& frames, float t, float& progress) {
  if (frames.empty()) return nullptr;
  size_t i = 0;
  while (i + 1 < frames.size() && frames[i + 1].time <= t) ++i;
  const Frame<V>& f = frames[i];
  progress = (f.tween && i + 1 < frames.size() && f.duration > 0) ? std::clamp((t - f.time) / f.duration, 0.0f, 1.0f)
                                                                    : 0.0f;
  return &f;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

template <typename V>
V Sample(const std::vector<Frame<V>>& frames, float t, V fallback) {
  float p = 0;
  const Frame<V>* f = FrameAt(frames, t, p);
  if (!f) return fallback;
  if constexpr (std::is_same_v<V, int>) return f->value;  // display indices switch, never blend
  if (p <= 0) return f->value;
  const V& next = (f + 1)->value;
  if constexpr (std::is_same_v<V, float>) {
    return Lerp(f->value, next, p);
  } else if constexpr (std::is_same_v<V, glm::vec2>) {
    return f->value + (next - f->value) * p;
  } else if constexpr (std::is_same_v<V, ColorTransform>) {
    ColorTransform c;
    c.aM = Lerp(f->value.aM, next.aM, p);
    c.rM = Lerp(f->value.rM, next.rM, p);
    c.gM = Lerp(f->value.gM, next.gM, p);
    c.bM = Lerp(f->value.bM, next.bM, p);
    c.aO = Lerp(f->value.aO, next.aO, p);
    c.rO = Lerp(f->value.rO, next.rO, p);
    c.gO = Lerp(f->value.gO, next.gO, p);
    c.bO = Lerp(f->value.bO, next.bO, p);
    return c;
  } else {
    return f->value;
  }
}

Result<std::shared_ptr<ArmatureData>> ReadArmature(const json& a, float defaultRate, float scale,
                                                   const std::string& dataName) {
  auto arm = std::make_shared<ArmatureData>();
  if (!a.is_object()) return Result<std::shared_ptr<ArmatureData>>::Fail("an armature is not an object");
  arm->name = Text(a, "name");
  if (arm->name.empty()) return Result<std::shared_ptr<ArmatureData>>::Fail("an armature has no name");
  arm->frameRate = Num(a, "frameRate", defaultRate);
  if (!(arm->frameRate > 0)) arm->frameRate = defaultRate > 0 ? defaultRate : 24;
  const std::string where = "armature \"" + arm->name + "\"";
  auto fail = [&](const std::string& what) { return Result<std::shared_ptr<ArmatureData>>::Fail(where + ": " + what); };

  if (const json* bones = Array(a, "bone")) {
    for (const json& b : *bones) {
      if (!b.is_object()) return fail("a bone is not an object");
      BoneData bone;
      bone.name = Text(b, "name");
      if (bone.name.empty()) return fail("a bone has no name");
      if (arm->BoneIndex(bone.name) >= 0) return fail("bone \"" + bone.name + "\" is listed twice");
      const std::string parent = Text(b, "parent");
      if (!parent.empty()) {
        bone.parent = arm->BoneIndex(parent);
        if (bone.parent < 0) return fail("bone \"" + bone.name + "\" has an unknown parent \"" + parent + "\"");
      }
      bone.transform = ReadTransform(b, scale);
      arm->bones.push_back(std::move(bone));
    }
  }
  if (arm->bones.empty()) return fail("no bones");
  if (const json* slots = Array(a, "slot")) {
    for (const json& s : *slots) {
      if (!s.is_object()) return fail("a slot is not an object");
      SlotData slot;
      slot.name = Text(s, "name");
      if (slot.name.empty()) return fail("a slot has no name");
      const std::string parent = Text(s, "parent");
      slot.parent = parent.empty() ? 0 : arm->BoneIndex(parent);
      if (slot.parent < 0) return fail("slot \"" + slot.name + "\" has an unknown bone \"" + parent + "\"");
      slot.displayIndex = static_cast<int>(Num(s, "displayIndex", 0));
      auto color = s.find("color");
      if (color != s.end()) slot.color = ReadColor(*color);
      arm->slots.push_back(std::move(slot));
    }
  }
  if (const json* skins = Array(a, "skin")) {
    for (const json& k : *skins) {
      if (!k.is_object()) return fail("a skin is not an object");
      auto skin = std::make_shared<SkinData>();
      skin->name = Text(k, "name");
      skin->dataName = dataName;
      if (const json* slots = Array(k, "slot")) {
        for (const json& s : *slots) {
          if (!s.is_object()) return fail("a skin slot is not an object");
          std::vector<DisplayData> displays;
          if (const json* list = Array(s, "display")) {
            for (const json& d : *list) {
              if (!d.is_object()) return fail("a display is not an object");
              DisplayData display;
              display.name = Text(d, "name");
              display.path = Text(d, "path");
              const std::string type = Text(d, "type");
              if (!type.empty()) display.type = type;
              display.transform = ReadTransform(d, scale);
              auto pivot = d.find("pivot");
              if (pivot != d.end() && pivot->is_object()) display.pivot = {Num(*pivot, "x", 0.5f), Num(*pivot, "y", 0.5f)};
              displays.push_back(std::move(display));
            }
          }
          skin->slots.emplace_back(Text(s, "name"), std::move(displays));
        }
      }
      arm->skins.push_back(std::move(skin));
    }
  }
  if (const json* animations = Array(a, "animation")) {
    for (const json& an : *animations) {
      if (!an.is_object()) return fail("an animation is not an object");
      AnimationData anim;
      anim.name = Text(an, "name");
      const std::string at = where + " animation \"" + anim.name + "\"";
      anim.duration = Num(an, "duration", 1) / arm->frameRate;
      if (!(anim.duration >= 0) || !std::isfinite(anim.duration)) return fail("animation \"" + anim.name + "\" has a bad duration");
      anim.playTimes = static_cast<int>(Num(an, "playTimes", 1));
      anim.fadeInTime = Num(an, "fadeInTime", 0);
      if (const json* bones = Array(an, "bone")) {
        for (const json& bt : *bones) {
          if (!bt.is_object()) return fail("a bone timeline is not an object");
          BoneTimeline tl;
          tl.bone = arm->BoneIndex(Text(bt, "name"));
          if (tl.bone < 0) continue;  // timelines of missing bones animate nothing
          Status s = ReadFrames<glm::vec2>(Array(bt, "translateFrame"), arm->frameRate, tl.translate,
                                           [&](const json& f) { return glm::vec2(Num(f, "x", 0) * scale, Num(f, "y", 0) * scale); }, at);
          if (s.ok()) s = ReadFrames<float>(Array(bt, "rotateFrame"), arm->frameRate, tl.rotate,
                                             [](const json& f) { return Num(f, "rotate", 0); }, at);
          if (s.ok()) s = ReadFrames<glm::vec2>(Array(bt, "scaleFrame"), arm->frameRate, tl.scale,
                                                 [](const json& f) { return glm::vec2(Num(f, "x", 1), Num(f, "y", 1)); }, at);
          if (!s.ok()) return Result<std::shared_ptr<ArmatureData>>::Fail(s.error());
          anim.bones.push_back(std::move(tl));
        }
      }
      if (const json* slots = Array(an, "slot")) {
        for (const json& st : *slots) {
          if (!st.is_object()) return fail("a slot timeline is not an object");
          SlotTimeline tl;
          tl.slot = arm->SlotIndex(Text(st, "name"));
          if (tl.slot < 0) continue;
          Status s = ReadFrames<int>(Array(st, "displayFrame"), arm->frameRate, tl.display,
                                     [](const json& f) { return static_cast<int>(Num(f, "value", 0)); }, at);
          if (s.ok()) s = ReadFrames<ColorTransform>(Array(st, "colorFrame"), arm->frameRate, tl.color, [](const json& f) {
            auto v = f.find("value");
            return v != f.end() ? ReadColor(*v) : ColorTransform{};
          }, at);
          if (!s.ok()) return Result<std::shared_ptr<ArmatureData>>::Fail(s.error());
          anim.slots.push_back(std::move(tl));
        }
      }
      arm->animations.push_back(std::move(anim));
    }
  }
  return arm;
}

}  // namespace

const std::vector<DisplayData>* SkinData::GetDisplays(const std::string& slot) const {
  for (const auto& [name, displays] : slots) {
    if (name == slot) return &displays;
  }
  return nullptr;
}

const SkinData* ArmatureData::defaultSkin() const {
  for (const auto& s : skins) {
    if (s->name == "default" || s->name.empty()) return s.get();
  }
  return skins.empty() ? nullptr : skins.front().get();
}

const AnimationData* ArmatureData::GetAnimation(const std::string& name) const {
  for (const auto& a : animations) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

int ArmatureData::BoneIndex(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int ArmatureData::SlotIndex(const std::string& name) const {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<ArmatureData> DragonBonesData::GetArmature(const std::string& name) const {
  for (const auto& a : armatures) {
    if (a->name == name) return a;
  }
  return nullptr;
}

const SubTexture* TextureAtlasData::GetRegion(const std::string& name) const {
  for (const auto& r : regions) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

Result<std::shared_ptr<DragonBonesData>> ParseSkeleton(const json& document, const std::string& name, float scale) {
  using R = Result<std::shared_ptr<DragonBonesData>>;
  if (!document.is_object()) return R::Fail("skeleton data is not an object");
  const json* armatures = Array(document, "armature");
  if (!armatures) return R::Fail("skeleton data has no armature list");
  auto data = std::make_shared<DragonBonesData>();
  data->name = name;
  const float rate = Num(document, "frameRate", 24);
  for (const json& a : *armatures) {
    auto arm = ReadArmature(a, rate, scale, name);
    if (!arm.ok()) return R::Fail(arm.error());
    data->armatureNames.push_back(arm.value()->name);
    data->armatures.push_back(std::move(arm.value()));
  }
  return data;
}

Result<std::shared_ptr<TextureAtlasData>> ParseAtlas(const json& document, const std::string& name, float scale) {
  using R = Result<std::shared_ptr<TextureAtlasData>>;
  if (!document.is_object()) return R::Fail("atlas data is not an object");
  auto atlas = std::make_shared<TextureAtlasData>();
  atlas->name = name;
  atlas->imagePath = Text(document, "imagePath");
  atlas->width = Num(document, "width", 0);
  atlas->height = Num(document, "height", 0);
  atlas->scale = scale;
  if (const json* list = Array(document, "SubTexture")) {
    for (const json& r : *list) {
      if (!r.is_object()) return R::Fail("an atlas region is not an object");
      SubTexture sub;
      sub.name = Text(r, "name");
      sub.x = Num(r, "x", 0);
      sub.y = Num(r, "y", 0);
      sub.width = Num(r, "width", 0);
      sub.height = Num(r, "height", 0);
      auto rotated = r.find("rotated");
      sub.rotated = rotated != r.end() && rotated->is_boolean() && rotated->get<bool>();
      if (sub.width < 0 || sub.height < 0) return R::Fail("atlas region \"" + sub.name + "\" has a negative size");
      atlas->regions.push_back(std::move(sub));
    }
  }
  return atlas;
}

void Bone::Compose() {
  TransformData t = animated_;
  if (offsetMode != OffsetMode::None) {
    const float deg = offset.rotation / kDegToRad;
    t.skX += deg;
    t.skY += deg;
  }
  BoneLocal local;
  local.x = t.x;
  local.y = t.y;
  local.rotation = t.skY;
  local.shearX = 0;
  local.shearY = t.skX - t.skY;
  local.scaleX = t.scX;
  local.scaleY = t.scY;
  Affine2D m = local.Matrix();
  global_ = parent_ ? parent_->global_ * m : m;
  if (offsetMode != OffsetMode::None) {
    global_.tx += offset.x;
    global_.ty += offset.y;
  }
}

void Bone::UpdateGlobalTransform() {
  std::vector<Bone*> chain;
  for (Bone* b = this; b; b = b->parent_) chain.push_back(b);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Compose();
}

float AnimationState::currentTime() const {
  const float d = data_->duration;
  if (d <= 0) return 0;
  if (playTimes_ > 0 && time_ >= d * static_cast<float>(playTimes_)) return d;
  return std::fmod(std::max(time_, 0.0f), d);
}

void AnimationState::SetCurrentTime(float t) {
  const float d = data_->duration;
  time_ = std::clamp(t, 0.0f, d);
  if (playTimes_ > 0 && time_ >= d && playTimes_ > 1) time_ = d * static_cast<float>(playTimes_);
}

bool AnimationState::isCompleted() const {
  return playTimes_ > 0 && time_ >= data_->duration * static_cast<float>(playTimes_);
}

std::shared_ptr<AnimationState> Animation::Play(const std::string& name, int playTimes) {
  return FadeIn(name, 0.0f, playTimes);
}

std::shared_ptr<AnimationState> Animation::FadeIn(const std::string& name, float fadeInTime, int playTimes) {
  const AnimationData* anim = data_ ? data_->GetAnimation(name) : nullptr;
  if (!anim) return nullptr;
  if (fadeInTime < 0) fadeInTime = anim->fadeInTime;
  if (fadeInTime <= 0) {
    states_.clear();
  } else {
    for (auto& s : states_) {
      if (s->fadingOut_) continue;
      s->fadingOut_ = true;
      s->fadeTime_ = fadeInTime;
      s->fadeProgress_ = 0;
    }
  }
  auto state = std::make_shared<AnimationState>();
  state->data_ = anim;
  state->playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
  state->fadeTime_ = fadeInTime;
  state->fadeProgress_ = fadeInTime > 0 ? 0.0f : 1.0f;
  state->weight_ = state->fadeProgress_;
  states_.push_back(state);
  return state;
}

void Animation::Stop() { states_.clear(); }

bool Animation::HasAnimation(const std::string& name) const { return data_ && data_->GetAnimation(name); }

std::vector<std::string> Animation::animationNames() const {
  std::vector<std::string> names;
  if (data_) {
    for (const auto& a : data_->animations) names.push_back(a.name);
  }
  return names;
}

void Animation::Advance(float dt) {
  for (auto& s : states_) {
    if (!s->isCompleted()) s->time_ += dt;
    if (s->fadeTime_ > 0) s->fadeProgress_ = std::min(1.0f, s->fadeProgress_ + dt / s->fadeTime_);
    s->weight_ = s->fadingOut_ ? 1.0f - s->fadeProgress_ : s->fadeProgress_;
  }
  states_.erase(std::remove_if(states_.begin(), states_.end(),
                               [](const auto& s) { return s->fadingOut_ && s->fadeProgress_ >= 1.0f; }),
                states_.end());
}

Armature::Armature(std::shared_ptr<const ArmatureData> data, std::vector<std::vector<SlotDisplay>> displays)
    : data_(std::move(data)) {
  for (const BoneData& b : data_->bones) {
    auto bone = std::make_unique<Bone>();
    bone->data_ = &b;
    bone->parent_ = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : nullptr;
    bones_.push_back(std::move(bone));
  }
  for (size_t i = 0; i < data_->slots.size(); ++i) {
    const SlotData& s = data_->slots[i];
    auto slot = std::make_unique<Slot>();
    slot->data_ = &s;
    slot->parent_ = bones_[static_cast<size_t>(s.parent)].get();
    slot->displayIndex_ = s.displayIndex;
    slot->color_ = s.color;
    if (i < displays.size()) slot->displays_ = std::move(displays[i]);
    slots_.push_back(std::move(slot));
  }
  animation_.data_ = data_.get();
  Pose();
}

Bone* Armature::GetBone(const std::string& name) {
  for (auto& b : bones_) {
    if (b->name() == name) return b.get();
  }
  return nullptr;
}

Slot* Armature::GetSlot(const std::string& name) {
  for (auto& s : slots_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

void Armature::AdvanceTime(float dt) {
  animation_.Advance(dt);
  Pose();
  if (onPosed) onPosed();
}

void Armature::Pose() {
  // Bones: setup values plus the weighted animation values.
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i]->animated_ = data_->bones[i].transform;
  for (const auto& state : animation_.states_) {
    const float w = state->weight_;
    if (w <= 0) continue;
    const float t = state->currentTime();
    for (const BoneTimeline& tl : state->data_->bones) {
      TransformData& a = bones_[static_cast<size_t>(tl.bone)]->animated_;
      const glm::vec2 move = Sample(tl.translate, t, glm::vec2(0.0f));
      const float turn = Sample(tl.rotate, t, 0.0f);
      const glm::vec2 scale = Sample(tl.scale, t, glm::vec2(1.0f));
      a.x += move.x * w;
      a.y += move.y * w;
      a.skX += turn * w;
      a.skY += turn * w;
      a.scX *= 1.0f + (scale.x - 1.0f) * w;
      a.scY *= 1.0f + (scale.y - 1.0f) * w;
    }
  }
  for (auto& b : bones_) b->Compose();  // parents come first in the list
  // Slots: the strongest playing state with a timeline for the slot decides.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = *slots_[i];
    const AnimationState* best = nullptr;
    const SlotTimeline* bestTimeline = nullptr;
    for (const auto& state : animation_.states_) {
      for (const SlotTimeline& tl : state->data_->slots) {
        if (tl.slot != static_cast<int>(i)) continue;
        if (!best || state->weight_ >= best->weight_) {
          best = state.get();
          bestTimeline = &tl;
        }
      }
    }
    if (!bestTimeline) continue;
    const float t = best->currentTime();
    if (!bestTimeline->display.empty()) slot.displayIndex_ = Sample(bestTimeline->display, t, slot.displayIndex_);
    if (!bestTimeline->color.empty()) slot.color_ = Sample(bestTimeline->color, t, ColorTransform{});
  }
}

bool Armature::UsesMaterial(const Material* material) const {
  for (const auto& slot : slots_) {
    for (const SlotDisplay& d : slot->displays_) {
      if (d.region && d.region->material.get() == material) return true;
    }
  }
  return false;
}

std::vector<RegionQuad> Armature::DrawQuads() const {
  std::vector<RegionQuad> quads(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = *slots_[i];
    const int index = slot.displayIndex_;
    if (index < 0 || index >= static_cast<int>(slot.displays_.size())) continue;
    const SlotDisplay& display = slot.displays_[static_cast<size_t>(index)];
    if (!display.region) continue;
    const AtlasRegion& region = *display.region;
    const TransformData& t = display.data.transform;
    BoneLocal local;
    local.x = t.x;
    local.y = t.y;
    local.rotation = t.skY;
    local.shearY = t.skX - t.skY;
    local.scaleX = t.scX;
    local.scaleY = t.scY;
    // Armature space is y-down: the region's top edge (page y small) lies at smaller y. The pivot
    // is a fraction from the top-left corner.
    Affine2D m = slot.parent_->globalTransformMatrix() * local.Matrix();
    Affine2D shift;
    shift.tx = (0.5f - display.data.pivot.x) * region.width;
    shift.ty = (0.5f - display.data.pivot.y) * region.height;
    Affine2D yDown;
    yDown.d = -1;  // the quad's "top" corners go to smaller y
    PlaceRegion(quads[i], region, m * shift * yDown, region.width, region.height);
    const ColorTransform& c = slot.color_;
    quads[i].color = Color(std::clamp(c.rM + c.rO / 255.0f, 0.0f, 1.0f), std::clamp(c.gM + c.gO / 255.0f, 0.0f, 1.0f),
                           std::clamp(c.bM + c.bO / 255.0f, 0.0f, 1.0f), std::clamp(c.aM + c.aO / 255.0f, 0.0f, 1.0f));
  }
  return quads;
}

void ArmatureDisplay::Refresh() {
  if (armature_) drawList_.Write(armature_->DrawQuads(), true);
}

void ArmatureDisplay::Dispose() {
  if (armature_) armature_->onPosed = nullptr;
  armature_.reset();
  if (sceneObject()) sceneObject()->Destroy();
}

DragonBonesFactory& DragonBonesFactory::shared() {
  static DragonBonesFactory factory;
  return factory;
}

std::shared_ptr<DragonBonesData> DragonBonesFactory::ParseDragonBonesData(const json& document, const std::string& name,
                                                                          float scale) {
  auto parsed = ParseSkeleton(document, name, scale);
  if (!parsed.ok()) {
    platform::Log::Warning("Skeleton data \"" + name + "\" not read: " + parsed.error());
    return nullptr;
  }
  data_[name] = parsed.value();
  return parsed.value();
}

std::shared_ptr<TextureAtlasData> DragonBonesFactory::ParseTextureAtlasData(const json& document,
                                                                            std::shared_ptr<Material> textureObject,
                                                                            const std::string& name, float scale) {
  auto parsed = ParseAtlas(document, name, scale);
  if (!parsed.ok()) {
    platform::Log::Warning("Atlas data \"" + name + "\" not read: " + parsed.error());
    return nullptr;
  }
  parsed.value()->textureObject = std::move(textureObject);
  atlases_[name].push_back(parsed.value());
  return parsed.value();
}

std::shared_ptr<DragonBonesData> DragonBonesFactory::GetDragonBonesData(const std::string& name) const {
  auto it = data_.find(name);
  return it == data_.end() ? nullptr : it->second;
}

const std::vector<std::shared_ptr<TextureAtlasData>>* DragonBonesFactory::GetTextureAtlasData(
    const std::string& name) const {
  auto it = atlases_.find(name);
  return it == atlases_.end() ? nullptr : &it->second;
}

void DragonBonesFactory::RemoveDragonBonesData(const std::string& name, bool /*dispose*/) { data_.erase(name); }

void DragonBonesFactory::RemoveTextureAtlasData(const std::string& name, bool dispose) {
  auto it = atlases_.find(name);
  if (it == atlases_.end()) return;
  if (dispose) {
    for (auto& a : it->second) {
      if (a->disposeTexture) a->textureObject.reset();
    }
  }
  atlases_.erase(it);
}

void DragonBonesFactory::Clear() {
  data_.clear();
  atlases_.clear();
}

std::vector<SlotDisplay> DragonBonesFactory::Resolve(const std::vector<DisplayData>& displays,
                                                     const std::string& atlasName) const {
  std::vector<SlotDisplay> out;
  const auto* atlases = GetTextureAtlasData(atlasName);
  for (const DisplayData& d : displays) {
    SlotDisplay sd;
    sd.data = d;
    if (atlases && d.type == "image") {
      const std::string& key = d.path.empty() ? d.name : d.path;
      for (const auto& atlas : *atlases) {
        const SubTexture* sub = atlas->GetRegion(key);
        if (!sub || !atlas->textureObject) continue;
        const float w = atlas->width > 0 ? atlas->width : 1, h = atlas->height > 0 ? atlas->height : 1;
        AtlasRegion r;
        r.name = key;
        r.material = atlas->textureObject;
        r.rotated = sub->rotated;
        const float pw = sub->rotated ? sub->height : sub->width, ph = sub->rotated ? sub->width : sub->height;
        // Atlas y runs down the page; texture rows are stored bottom first.
        r.uvMin = {sub->x / w, 1.0f - (sub->y + ph) / h};
        r.uvMax = {(sub->x + pw) / w, 1.0f - sub->y / h};
        r.width = sub->width / atlas->scale;
        r.height = sub->height / atlas->scale;
        sd.region = r;
        break;
      }
    }
    out.push_back(std::move(sd));
  }
  return out;
}

ArmatureDisplay* DragonBonesFactory::BuildArmatureDisplay(const std::string& armatureName, const std::string& dataName,
                                                          const std::string& skinName, const std::string& atlasName) {
  auto data = GetDragonBonesData(dataName);
  if (!data) return nullptr;
  auto arm = data->GetArmature(armatureName);
  if (!arm) return nullptr;
  const SkinData* skin = nullptr;
  for (const auto& s : arm->skins) {
    if (!skinName.empty() && s->name == skinName) skin = s.get();
  }
  if (!skin) skin = arm->defaultSkin();
  const std::string& atlas = atlasName.empty() ? dataName : atlasName;
  std::vector<std::vector<SlotDisplay>> displays;
  std::vector<std::string> slotNames;
  for (const SlotData& s : arm->slots) {
    const auto* list = skin ? skin->GetDisplays(s.name) : nullptr;
    displays.push_back(list ? Resolve(*list, atlas) : std::vector<SlotDisplay>{});
    slotNames.push_back(s.name);
  }
  SceneObject* object = SceneObject::Create(armatureName);
  auto* display = object->AddComponent<ArmatureDisplay>();
  display->armature_ = std::make_shared<Armature>(arm, std::move(displays));
  display->drawList_.Build(object, slotNames);
  display->armature_->onPosed = [display] { display->Refresh(); };
  display->Refresh();
  return display;
}

void DragonBonesFactory::ReplaceSkin(Armature& armature, const SkinData& skin, bool overrideSwitch,
                                     const std::vector<std::string>& exclude) {
  for (const auto& slot : armature.slots()) {
    if (std::find(exclude.begin(), exclude.end(), slot->name()) != exclude.end()) continue;
    const auto* list = skin.GetDisplays(slot->name());
    if (!list) {
      if (overrideSwitch) slot->SetDisplays({});
      continue;
    }
    slot->SetDisplays(Resolve(*list, skin.dataName));
  }
}

}  // namespace kestrova::skeletal::dragonbones
