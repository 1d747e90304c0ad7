/*
 * Drives a built armature: plays or scrubs its animation, swaps slot displays and skins, tints it,
 * and lets the reader drag bones that spring back. Display changes are only queued; the next
 * Update applies them, then advances a free-running animation, then runs pointer handling and the
 * springs. Both of these write the same bone offsets, and a state's pointerId, negative while the
 * bone is free, decides which one may move it.
 */
#include "nodes/dragonbones_node_instance.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "nodes/layer_color.h"
#include "platform/core/application.h"
#include "platform/gfx/graphics_device.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/screen.h"
#include "platform/gfx/texture.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

namespace db = kestrova::skeletal::dragonbones;
using scene2dnodes::DragonbonesNode;

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kSpringStep = 1.0f / 60.0f;

// The armature's space is y-down; its display object's local space is y-up.
glm::vec2 ToDisplay(glm::vec2 p) { return {p.x, -p.y}; }
}  // namespace

DragonbonesNodeInstance::DragonbonesNodeInstance(TransformNodeInstance* parent, db::ArmatureDisplay* component,
                                                 std::vector<std::shared_ptr<platform::Material>> mats,
                                                 const DragonbonesNode::Description& description)
    : Node(description.id) {
  if (parent) parent->AddChild(this);
  materials = std::move(mats);
  armatureComponent = component;
  layer = description.layer;
  if (description.interaction) {
    interactions.emplace();
    for (const auto& interaction : *description.interaction) {
      // Null entries and bones the armature lacks are left out, so the list can be shorter than
      // the description's, or present but empty. The later stages may therefore rely on both
      // pointers of a state.
      if (!interaction) continue;
      db::Bone* bone = armature() ? armature()->GetBone(interaction->bone.value_or("")) : nullptr;
      if (!bone) continue;
      // Additive, so that drags and springs displace the bone from its animated pose instead of
      // replacing that pose.
      bone->offsetMode = db::Bone::OffsetMode::Additive;
      BoneInteractionState state;
      state.bone = bone;
      state.interaction = interaction;
      interactions->push_back(state);
    }
    // The last interaction of the description is tried first.
    std::reverse(interactions->begin(), interactions->end());
  }
}

void DragonbonesNodeInstance::SetDepth(float z) {
  if (auto* o = armatureObject()) o->SetLocalPosition({o->localPosition().x, o->localPosition().y, z});
}

void DragonbonesNodeInstance::SetVisible(bool visible) {
  if (auto* o = armatureObject()) o->SetActive(visible);
}

void DragonbonesNodeInstance::SetLayerColor(const std::string& layerName, const platform::Color& color,
                                            float saturation) {
  // A node without a layer answers to the empty layer name.
  if (layerName != layer.value_or("") || (!layer && !layerName.empty())) return;
  tint_ = color;
  saturation_ = saturation;
  ApplyLayerColor(materials, color, saturation, saturationEnabled);
  for (auto& m : skinMaterials) Tint(*m);
}

// Skin materials may join after the keyword went on: they take it from the node's state.
void DragonbonesNodeInstance::Tint(platform::Material& m) const {
  if (!tint_) return;
  if (saturationEnabled) m.EnableKeyword("SATURATION");
  // Only the colour comes from the tint; the material keeps its own alpha.
  m.SetColor(platform::Color(tint_->r, tint_->g, tint_->b, m.color().a));
  m.SetFloat("_Saturation", saturation_);
}

// An empty name stops playback and an unknown one is ignored. A negative time plays freely; any
// other time is a fraction of the length, at which the animation is held, because Update advances
// only states whose playTimes is below 1.
void DragonbonesNodeInstance::Animate(const std::string& animation, float time) {
  db::Armature* arm = armature();
  if (!arm) return;
  if (animation.empty()) {
    arm->animation().Stop();
    return;
  }
  if (!arm->animation().HasAnimation(animation)) return;
  if (time < 0) {
    animationState = arm->animation().Play(animation, -1);
    // A zero step puts the new animation's pose in place at once, without waiting for the next
    // frame.
    arm->AdvanceTime(0);
    return;
  }
  // A state of the same name that is already held is reused, so repeated scrubbing does not
  // restart it; a free-running one is replaced by a single play.
  if (!animationState || animationState->name() != animation || animationState->playTimes() < 1) {
    animationState = arm->animation().Play(animation, 1);
  }
  // For a 2 second animation, time 0.25 gives a target of 0.5 seconds. From 1.5 the clock is set
  // back and the pose refreshed with a zero step; from 0.2 the armature is advanced by 0.3.
  const float target = animationState->totalTime() * time;
  if (animationState->currentTime() > target) {
    animationState->SetCurrentTime(target);
    arm->AdvanceTime(0);
  } else {
    arm->AdvanceTime(target - animationState->currentTime());
  }
}

// The bounds are cleared first, so a failed call does not leave old values behind. An inactive
// object has no bounds, which also makes HitTest miss.
bool DragonbonesNodeInstance::GetBounds(platform::Bounds& bounds) {
  bounds = {};
  platform::SceneObject* o = armatureObject();
  if (!o || !o->activeInHierarchy()) return false;
  return armatureComponent.get()->SlotBounds(bounds);
}

// Draws the armature alone into a single pixel placed at the point and reads its alpha, so
// transparent parts inside the bounds do not count as hits. The bounds test comes first because it
// spares most misses the render. The camera is borrowed: each setting changed here is put back
// before the pixel is read.
bool DragonbonesNodeInstance::HitTest(glm::vec2 world) {
  platform::Bounds bounds;
  if (!GetBounds(bounds)) return false;
  const glm::vec3 lo = bounds.min(), hi = bounds.max();
  if (world.x < lo.x || world.x > hi.x || world.y < lo.y || world.y > hi.y) return false;
  // A zero step applies queued display changes, so the pixel shows the slots as they were last
  // requested.
  Update(0.0f);
  platform::Camera* camera = DragonbonesNode::hitTestCamera();
  platform::SceneObject* object = armatureObject();
  if (!camera || !object || !platform::GraphicsDevice::Current()) return false;
  platform::SceneObject* cameraObject = camera->sceneObject();
  const glm::vec3 savedPosition = cameraObject->localPosition();
  const float savedSize = camera->orthographicSize;
  cameraObject->SetPosition({world.x, world.y, cameraObject->position().z});
  // With a pixel height of 1000 and a size of 5 this gives 0.5 / 400 = 0.00125, a view 0.0025
  // units high, so the one pixel covers only a tiny spot around the point. It is worked out before
  // the 1 by 1 target is set, from the camera's usual height.
  camera->orthographicSize = 0.5f / (2.0f * static_cast<float>(camera->pixelHeight()) / savedSize);
  auto target = platform::RenderTexturePool::Get(1, 1, 0);
  auto previousTarget = camera->targetTexture();
  camera->SetTargetTexture(target);
  // Only this armature, on a transparent ground, whatever camera the scene
  // lent: a wall or sky behind it must not read as a hit.
  const uint32_t savedMask = camera->cullingMask;
  const platform::CameraClearFlags savedClear = camera->clearFlags;
  const platform::Color savedGround = camera->backgroundColor;
  camera->cullingMask = 1u << DragonbonesNode::kHitTestLayer;
  camera->clearFlags = platform::CameraClearFlags::SolidColor;
  camera->backgroundColor = platform::Color(0, 0, 0, 0);
  const int savedLayer = object->layer();
  SetLayer(DragonbonesNode::kHitTestLayer);
  camera->Render();
  SetLayer(savedLayer);
  camera->cullingMask = savedMask;
  camera->clearFlags = savedClear;
  camera->backgroundColor = savedGround;
  camera->SetTargetTexture(previousTarget);
  camera->orthographicSize = savedSize;
  cameraObject->SetLocalPosition(savedPosition);
  float alpha = 0;
  {
    platform::RenderTexture* active = platform::RenderTexture::active();
    // Pixels are read from the active render target, so the pooled one is made active for the read
    // and the former one restored. A failed read leaves alpha at 0, a miss.
    platform::RenderTexture::SetActive(target.get());
    auto pixel = platform::Texture2D::Create(1, 1, platform::TextureFormat::RGBA32, false);
    if (pixel->ReadPixels(0, 0, 1, 1, 0, 0).ok()) alpha = pixel->GetPixel(0, 0).a;
    platform::RenderTexture::SetActive(active);
  }
  platform::RenderTexturePool::Release(target);
  return alpha > 0;
}

std::optional<std::vector<std::string>> DragonbonesNodeInstance::GetLayers() {
  if (!layer) return std::nullopt;
  return std::vector<std::string>{*layer};
}

void DragonbonesNodeInstance::Update(float dt) {
  db::Armature* arm = armature();
  if (!arm) return;
  if (displaysDirty) {
    bool any = false;
    const SlotDisplays* table = GetSlotDisplays();
    for (const auto& [slotName, display] : pendingDisplays) {
      db::Slot* slot = arm->GetSlot(slotName);
      if (!slot) continue;
      // The index is the display's position among the slot's names: with "sword" and "axe", "axe"
      // gives 1. A null or unknown display keeps -1, which leaves the slot empty.
      int index = -1;
      if (table && display) {
        auto it = table->find(slotName);
        if (it != table->end()) {
          auto found = std::find(it->second.begin(), it->second.end(), *display);
          if (found != it->second.end()) index = static_cast<int>(found - it->second.begin());
        }
      }
      slot->SetDisplayIndex(index);
      any = true;
    }
    pendingDisplays.clear();
    if (any) {
      for (const auto& slot : arm->slots()) slot->SetDisplayIndex(slot->displayIndex());
      if (!animationState) {
        arm->AdvanceTime(1.0f);
      } else {
        const float t = animationState->currentTime();
        // The clock is moved away from t and then put back, so the armature passes through a real
        // change of time: from 0.4 it goes to 0, while from 0 it is advanced by half the length.
        if (t > 0.01f) {
          animationState->SetCurrentTime(0);
          arm->AdvanceTime(0);
        } else {
          arm->AdvanceTime(animationState->totalTime() * 0.5f);
        }
        animationState->SetCurrentTime(t);
        // A held animation gets no advance further down, so its pose at t is refreshed here; a
        // free-running one is advanced right after this block.
        if (animationState->playTimes() >= 1) arm->AdvanceTime(0);
      }
    }
    displaysDirty = false;
  }
  if (animationState && animationState->playTimes() < 1) arm->AdvanceTime(dt);
  if (interactions) {
    // Pointers come first, so a bone grabbed in this frame is not sprung and one just released
    // starts back without a frame's delay.
    PointerStage();
    SpringStage(dt);
  }
}

void DragonbonesNodeInstance::Destroy() {
  if (auto* o = armatureObject()) o->SetActive(false);
  if (auto* c = armatureComponent.get()) c->Dispose();
  armatureComponent = nullptr;
  animationState = nullptr;
  // The states hold plain pointers to bones of the armature disposed of above, so they must go
  // with it.
  if (interactions) interactions->clear();
  DragonbonesNode::DestroyMaterials(&materials);
  DragonbonesNode::DestroyMaterials(&skinMaterials);
}

void DragonbonesNodeInstance::SetLayer(int renderLayer) {
  if (auto* o = armatureObject()) o->SetLayerRecursive(renderLayer);
}

void DragonbonesNodeInstance::SetSlotDisplay(const std::string& slot, const std::optional<std::string>& display) {
  // Only the last request for a slot before the next Update counts; a null display empties the
  // slot.
  pendingDisplays[slot] = display;
  displaysDirty = true;
}

// Built once from the default skin and then kept. The position of a name is the index Update hands
// to the slot, so the order must stay that of the skin. Without a default skin the result is null,
// and a later call tries again.
const DragonbonesNodeInstance::SlotDisplays* DragonbonesNodeInstance::GetSlotDisplays() {
  if (slotDisplays) return &*slotDisplays;
  db::Armature* arm = armature();
  const db::SkinData* skin = arm ? arm->armatureData().defaultSkin() : nullptr;
  if (!skin) return nullptr;
  SlotDisplays table;
  for (const auto& slot : arm->slots()) {
    const auto* displays = skin->GetDisplays(slot->name());
    if (!displays) continue;
    std::vector<std::string> names;
    for (const auto& d : *displays) names.push_back(d.name);
    table[slot->name()] = std::move(names);
  }
  slotDisplays = std::move(table);
  return &*slotDisplays;
}

// Puts the default skin of the data's first armature onto the running one. The new materials take
// the shader of the node's first material, so a node without materials or without a shader there
// is left unchanged.
void DragonbonesNodeInstance::ApplySkin(const DragonbonesNode::DataPtr& data) {
  if (materials.empty() || !data || !materials.front()->shader()) return;
  // Queued displays are applied first, while the present skin is still in place.
  Update(0.0f);
  static const std::string kTmp = "_tmpSkinID";
  auto& factory = db::DragonBonesFactory::shared();
  auto made = DragonbonesNode::RegisterAtlases(kTmp, materials.front()->shader(), data->atlases);
  if (data->armature) {
    auto parsed = factory.ParseDragonBonesData(*data->armature, kTmp, 1.0f);
    if (parsed && !parsed->armatureNames.empty() && armature()) {
      auto first = parsed->GetArmature(parsed->armatureNames.front());
      if (const db::SkinData* skin = first ? first->defaultSkin() : nullptr) {
        factory.ReplaceSkin(*armature(), *skin, false, {});
        // A zero step refreshes the armature with the new skin before the check below asks which
        // materials are in use.
        armature()->AdvanceTime(0);
      }
    }
  }
  // The skin's materials are tinted like the node's own; those no slot draws any more are let go.
  for (auto& m : made) {
    Tint(*m);
    skinMaterials.push_back(std::move(m));
  }
  db::Armature* arm = armature();
  // This must follow the skin replacement. It drops materials of earlier skins that the new one
  // displaced, and also the new ones if no skin could be applied. Clearing the texture first
  // releases the page even where a material is still referenced elsewhere.
  std::erase_if(skinMaterials, [arm](const std::shared_ptr<platform::Material>& m) {
    if (arm && arm->UsesMaterial(m.get())) return false;
    m->SetMainTexture(nullptr);
    return true;
  });
  factory.RemoveTextureAtlasData(kTmp, false);
  factory.RemoveDragonBonesData(kTmp, false);
}

glm::vec2 DragonbonesNodeInstance::GetBonePosition(const std::string& boneName) {
  db::Armature* arm = armature();
  db::Bone* bone = arm ? arm->GetBone(boneName) : nullptr;
  if (!bone) return {0.0f, 0.0f};
  // A bone at (10, 20) in the armature lies at (10, -20) in the display, and it is that point
  // which is converted to world space.
  const glm::vec2 local = ToDisplay({bone->globalX(), bone->globalY()});
  const glm::vec3 world = armatureObject()->LocalToWorld({local.x, local.y, 0.0f});
  return {world.x, world.y};
}

// Wraps an angle into the range from -pi up to, but not including, pi. fmod keeps the sign of its
// input, hence the two cases: 3pi/2 gives m = pi/2 and returns -pi/2, while -3pi/2 gives m = -pi/2
// and returns pi/2.
float DragonbonesNodeInstance::NormalizeAngle(float a) {
  const float m = std::fmod(a + kPi, 2.0f * kPi);
  return m >= 0 ? m - kPi : m + kPi;
}

glm::vec2 DragonbonesNodeInstance::LocalPointer(glm::vec2 screen) const {
  const glm::vec2 world = Scene2D::ScreenToWorld(screen);
  platform::SceneObject* o = armatureObject();
  if (!o) return world;
  const glm::vec3 local = o->WorldToLocal({world.x, world.y, 0.0f});
  return {local.x, local.y};
}

// Grab zones and turning angles are measured where the reader sees the bone (the
// display's y-up space); offsets live in the armature's y-down space.
void DragonbonesNodeInstance::TouchStart(int pointerId, glm::vec2 screen) {
  if (!interactions) return;
  const glm::vec2 p = LocalPointer(screen);
  for (auto& state : *interactions) {
    if (state.pointerId >= 0) continue;
    if (db::Bone* parent = state.bone->parent()) parent->UpdateGlobalTransform();
    const auto& in = *state.interaction;
    const glm::vec2 g = ToDisplay({state.bone->globalX(), state.bone->globalY()});
    bool taken = false;
    if (in.interactArea) {
      const auto& a = *in.interactArea;
      // The area is centred on its offset from the bone: with the bone at x 100, an offset of 10
      // and a width of 40, it runs from 90 up to, but not including, 130.
      const float left = g.x + a.x - a.w * 0.5f;
      const float bottom = g.y + a.y - a.h * 0.5f;
      taken = p.x >= left && p.x < left + a.w && p.y >= bottom && p.y < bottom + a.h;
    }
    if (!taken && in.interactRadius > 0.01f) {
      const float dx = p.x - g.x, dy = p.y - g.y;
      taken = dx * dx + dy * dy < in.interactRadius * in.interactRadius;
    }
    if (taken) {
      state.pointerId = pointerId;
      state.lastPosition = p;
      return;
    }
  }
}

void DragonbonesNodeInstance::TouchMove(BoneInteractionState& state, glm::vec2 screen) {
  if (state.pointerId < 0) return;
  const glm::vec2 p = LocalPointer(screen);
  db::Bone* parent = state.bone->parent();
  // The parent's rotation is read below, so its global transform must be current.
  if (parent) parent->UpdateGlobalTransform();
  const auto& in = *state.interaction;
  db::Bone::Offset& offset = state.bone->offset;
  if (in.limitX > 0.01f || in.limitY > 0.01f) {
    const float theta = parent ? parent->globalRotation() : 0.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    // The limits apply along the parent's axes: the offset is turned by -theta into (u, v), moved
    // and clamped there, and turned back afterwards.
    float u = c * offset.x + s * offset.y;
    float v = c * offset.y - s * offset.x;
    const float g = in.weight * 0.3f;
    // Past the limit (after a spring overshoot) the pull stops rather than reversing.
    const float fx = in.limitX > 0 ? std::max(0.0f, 1.0f - std::fabs(u / in.limitX)) : 0.0f;
    const float fy = in.limitY > 0 ? std::max(0.0f, 1.0f - std::fabs(v / in.limitY)) : 0.0f;
    u += fx * (p.x - state.lastPosition.x) * g;
    v -= fy * (p.y - state.lastPosition.y) * g;  // y-up pointer, y-down offset
    u = std::clamp(u, -in.limitX, in.limitX);
    v = std::clamp(v, -in.limitY, in.limitY);
    offset.x = c * u - s * v;
    offset.y = s * u + c * v;
  }
  if (in.limitR > 0.01f) {
    const glm::vec2 b = ToDisplay({state.bone->globalX(), state.bone->globalY()});
    // The angle is 0 straight below the bone and grows to pi/2 on its right, counterclockwise on
    // screen. Rotation in the y-down armature runs the other way, so the pointer's turn is
    // subtracted.
    auto angle = [&](glm::vec2 q) { return std::atan2(q.x - b.x, -(q.y - b.y)); };
    const float r = NormalizeAngle(offset.rotation - in.weight * (angle(p) - angle(state.lastPosition)));
    // limitR is in degrees and the offset in radians: 90 becomes pi/2.
    const float limit = in.limitR * kPi / 180.0f;
    offset.rotation = std::clamp(r, -limit, limit);
  }
  state.lastPosition = p;
}

// On phones each finger drives the bone that carries its fingerId; elsewhere the mouse acts as
// pointer 0. It is called only with interactions present, as it reads them unchecked.
void DragonbonesNodeInstance::PointerStage() {
  if (platform::Application::isPhone()) {
    for (const platform::Touch& touch : platform::Input::touches()) {
      if (touch.phase == platform::TouchPhase::Stationary) continue;
      // A new touch goes on to the search below and so reaches TouchMove at its starting point,
      // where the pointer has not moved yet.
      if (touch.phase == platform::TouchPhase::Began) TouchStart(touch.fingerId, touch.position);
      BoneInteractionState* state = nullptr;
      for (auto& s : *interactions) {
        if (s.pointerId == touch.fingerId) {
          state = &s;
          break;
        }
      }
      if (!state) continue;
      if (touch.phase == platform::TouchPhase::Ended || touch.phase == platform::TouchPhase::Canceled) {
        state->pointerId = -1;
      } else {
        TouchMove(*state, touch.position);
      }
    }
    return;
  }
  const glm::vec2 mouse = platform::Input::pointerPosition();
  // A press outside the window grabs nothing, but a drag that leaves the window goes on until the
  // button is released.
  if (platform::Input::PointerWentDown() && mouse.x >= 0 && mouse.y >= 0 &&
      mouse.x < static_cast<float>(platform::Screen::width()) && mouse.y < static_cast<float>(platform::Screen::height())) {
    TouchStart(0, mouse);
  }
  if (platform::Input::PointerWentUp()) {
    for (auto& s : *interactions) s.pointerId = -1;
  }
  // TouchMove returns at once for a free bone, so no filter is needed here.
  for (auto& s : *interactions) TouchMove(s, mouse);
}

void DragonbonesNodeInstance::SpringStage(float dt) {
  for (auto& state : *interactions) {
    if (state.pointerId >= 0) continue;
    // A long pause adds at most one second, about 60 steps, which bounds the loop below.
    state.accumulator += std::min(dt, 1.0f);
    const auto& in = *state.interaction;
    db::Bone::Offset& offset = state.bone->offset;
    // Fixed steps keep the wobble the same at different frame rates. A frame of 0.04 seconds runs
    // two steps of 1/60 and carries about 0.0067 over to the next frame.
    while (state.accumulator > kSpringStep) {
      state.accumulator -= kSpringStep;
      // wobbleFactor damps the speed and wobbleSpeed pulls towards zero. With 0.91 and 0.06, an
      // offset of 10 at rest gets speed -0.6 and becomes 9.4; the next step gives -0.546 - 0.564 =
      // -1.11 and an offset of 8.29.
      state.velocity.x = state.velocity.x * in.wobbleFactor - offset.x * in.wobbleSpeed;
      state.velocity.y = state.velocity.y * in.wobbleFactor - offset.y * in.wobbleSpeed;
      state.velocity.z = state.velocity.z * in.wobbleFactor - offset.rotation * in.wobbleSpeed;
      offset.x += state.velocity.x;
      offset.y += state.velocity.y;
      offset.rotation += state.velocity.z;
    }
  }
}

}  // namespace kestrova::player
