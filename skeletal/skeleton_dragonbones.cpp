/*
 * Poses and draws 2D skeletons, and builds them from parsed skeleton and atlas data. The factory
 * stores data under names, resolves a skin's displays against the atlas pages and hands both to an
 * Armature. Each AdvanceTime moves the animation clocks and fires events, then rebuilds the pose:
 * bones from setup plus weighted timelines, IK on top, then slot displays, colours, deforms and
 * draw order. Draw walks that order and appends vertices, uvs and indices to shared buffers. Bones
 * must be listed parents first, and posing has to come before drawing, since drawing reads the
 * global matrices the pose left behind.
 */
#include "skeletal/skeleton_dragonbones.h"

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace kestrova::skeletal::dragonbones {

using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

// Wraps an angle into -pi up to but not including pi, so a weighted turn takes the short way
// round. For example 3.5 becomes 0.358 after the shift and fmod, then -2.783; fmod keeps the sign
// of its input, hence the extra 2*pi for negative remainders.
float NormalizeRadians(float r) {
  r = std::fmod(r + kPi, 2.0f * kPi);
  if (r < 0) r += 2.0f * kPi;
  return r - kPi;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The frame at time t; when it tweens, `next` is the frame it eases towards and `progress` the eased
// progress, which curves may take below 0 or above 1 (null and 0 when it holds).
template <typename V>
const Frame<V>* FrameAt(const std::vector<Frame<V>>& frames, float t, float& progress, const Frame<V>*& next) {
  progress = 0;
  next = nullptr;
  if (frames.empty()) return nullptr;
  // The frames must be sorted by time. upper_bound finds the first frame later than t, so the one
  // before it is in force; with equal times the last one wins. For frames at 0, 0.5 and 1 with t =
  // 0.7 it lands on index 2, giving i = 1. A t before the first frame uses frame 0.
  auto it = std::upper_bound(frames.begin(), frames.end(), t, [](float v, const Frame<V>& f) { return v < f.time; });
  const size_t i = it == frames.begin() ? 0 : static_cast<size_t>(it - frames.begin()) - 1;
  const Frame<V>& f = frames[i];
  // The last frame has nothing to ease towards and a zero duration would divide by zero, so both
  // hold their value. Otherwise, with a frame at 0.5 lasting 0.5, t = 0.7 gives a raw progress of
  // 0.4 before easing.
  if (f.easing.tweens() && i + 1 < frames.size() && f.duration > 0) {
    progress = f.easing.Apply(std::clamp((t - f.time) / f.duration, 0.0f, 1.0f));
    next = &frames[i + 1];
  }
  return &f;
}

// Works for values that can be added and scaled, such as vectors; rotation, colour and deform
// frames are blended member by member by their callers.
template <typename V>
V Tween(const Frame<V>& f, const Frame<V>* next, float p) {
  return next ? f.value + (next->value - f.value) * p : f.value;
}

ColorTransform LerpColor(const ColorTransform& a, const ColorTransform& b, float p) {
  ColorTransform c;
  c.aM = Lerp(a.aM, b.aM, p);
  c.rM = Lerp(a.rM, b.rM, p);
  c.gM = Lerp(a.gM, b.gM, p);
  c.bM = Lerp(a.bM, b.bM, p);
  c.aO = Lerp(a.aO, b.aO, p);
  c.rO = Lerp(a.rO, b.rO, p);
  c.gO = Lerp(a.gO, b.gO, p);
  c.bO = Lerp(a.bO, b.bO, p);
  return c;
}

// The two skews are the turns of the two axes in degrees. The y axis gives the rotation and the
// difference becomes the shear, so equal skews mean a plain turn: 30 and 30 give rotation 30,
// shear 0.
Affine2D LocalMatrix(const TransformData& t) {
  BoneLocal local;
  local.x = t.x;
  local.y = t.y;
  local.rotation = t.skY;
  local.shearY = t.skX - t.skY;
  local.scaleX = t.scX;
  local.scaleY = t.scY;
  return local.Matrix();
}

// Folds the offset, on a 0 to 255 scale, into a single factor, because a draw item carries one
// colour. A multiplier of 0.5 with an offset of 51 gives 0.7; sums outside 0 to 1 are clamped.
Color Multiplier(const ColorTransform& c) {
  return Color(std::clamp(c.rM + c.rO / 255.0f, 0.0f, 1.0f), std::clamp(c.gM + c.gO / 255.0f, 0.0f, 1.0f),
               std::clamp(c.bM + c.bO / 255.0f, 0.0f, 1.0f), std::clamp(c.aM + c.aO / 255.0f, 0.0f, 1.0f));
}

// An image display's corners in its own space (y down): top left, top right, bottom right, bottom left.
void ImageCorners(const DisplayData& d, const AtlasRegion& r, glm::vec2 out[4]) {
  // The pivot is a fraction of the untrimmed size, so a trimmed picture must still be placed by
  // its full width. With width 100, pivot 0.5, packedX 10 and packedWidth 60, the quad runs from
  // -40 to 20.
  const float left = -d.pivot.x * r.width + (r.trimmed() ? r.packedX : 0.0f);
  const float top = -d.pivot.y * r.height + (r.trimmed() ? r.packedY : 0.0f);
  const float w = r.trimmed() ? r.packedWidth : r.width, h = r.trimmed() ? r.packedHeight : r.height;
  out[0] = {left, top};
  out[1] = {left + w, top};
  out[2] = {left + w, top + h};
  out[3] = {left, top + h};
}

}  // namespace

float Easing::Apply(float p) const {
  switch (kind) {
    case Kind::None:
      return 0;
    case Kind::Linear:
      return p;
    case Kind::QuadIn:
      return (p * p - p) * amount + p;
    case Kind::QuadOut:
      return (1.0f - (1.0f - p) * (1.0f - p) - p) * amount + p;
    case Kind::QuadInOut:
      return (0.5f * (1.0f - std::cos(p * kPi)) - p) * amount + p;
    case Kind::Curve:
      break;
  }
  if (samples.empty()) return p;
  // The table holds the inner points only; the ends 0 and 1 are implied, so n samples make n + 1
  // segments. With 3 samples, p = 0.3 gives at = 1.2 and k = 1, a fifth of the way from samples[0]
  // to samples[1].
  const auto segments = static_cast<float>(samples.size() + 1);
  const float at = p * segments;
  // At p = 1 the index would equal the segment count; capping it at the last segment makes the
  // result come out as exactly the implied end value 1.
  const auto k = std::min(static_cast<size_t>(at), samples.size());
  const float from = k == 0 ? 0.0f : samples[k - 1];
  const float to = k >= samples.size() ? 1.0f : samples[k];
  return from + (to - from) * (at - static_cast<float>(k));
}

// Turns the bezier control points into evenly spaced y values, so that Apply needs no root finding
// while playing. A count of 9 samples x at 0.1, 0.2 up to 0.9. Other kinds, and curves without
// points, end with an empty table, which Apply treats as linear.
void Easing::SampleCurve(int count) {
  samples.clear();
  if (kind != Kind::Curve || curve.empty()) return;
  // Points come in threes (two controls and an end), and the final end may be left out, as it is
  // (1, 1). Hence 2 points make one segment, and 5 or 6 points make two.
  const size_t segments = (curve.size() + 1) / 3;
  for (int i = 0; i < count; ++i) {
    const double x = static_cast<double>(i + 1) / static_cast<double>(count + 1);
    // The bezier segment holding x, then its parameter by bisection to a 1/10000 bracket.
    glm::dvec2 start(0.0);
    size_t s = 0;
    for (; s + 1 < segments; ++s) {
      const glm::vec2 end = curve[s * 3 + 2];
      if (end.x >= x) break;
      start = end;
    }
    const glm::dvec2 c1 = curve[s * 3], c2 = curve[s * 3 + 1];
    const glm::dvec2 end = s * 3 + 2 < curve.size() ? glm::dvec2(curve[s * 3 + 2]) : glm::dvec2(1.0);
    double lo = 0, hi = 1, y = 0;
    // Bisection relies on x growing with t inside the segment. The bracket halves from 1 until it
    // is no wider than 0.0001, which takes 14 rounds, and y keeps the value from the last midpoint
    // tried.
    while (hi - lo > 0.0001) {
      const double t = (lo + hi) * 0.5, u = 1 - t;
      const glm::dvec2 q = start * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + end * (t * t * t);
      y = q.y;
      if (x - q.x > 0) {
        lo = t;
      } else {
        hi = t;
      }
    }
    samples.push_back(static_cast<float>(std::round(y * 10000.0) / 10000.0));
  }
}

// Null means the skin does not mention the slot, which differs from an empty list: ReplaceSkin
// leaves or empties the slot on null, but always applies a list it finds. The pointer stays valid
// as long as slots is not changed.
const std::vector<DisplayData>* SkinData::GetDisplays(const std::string& slot) const {
  for (const auto& [name, displays] : slots) {
    if (name == slot) return &displays;
  }
  return nullptr;
}

// Prefers the first skin that is named "default" or has no name, then falls back to the first in
// the list. The result is null just when there are no skins.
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

// Answers the position in bones, or -1 when no bone has the name; callers must check before using
// it as an index.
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

// Hands out a shared owner, not a plain pointer, so an Armature built from the result keeps its
// data alive after the factory has dropped or replaced the document.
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

namespace {

// Half the side of the square a surface's child bones live in.
constexpr float kSurfaceHalf = 200.0f;

// A surface's own matrix: its origin at the mean of the grid's corners, its axes from the
// midpoints of opposite sides over the child square.
Affine2D SurfaceMatrix(const std::vector<glm::vec2>& v, int columns, int rows) {
  // Vertices are stored row by row with columns + 1 points in a row, so the bottom left corner
  // sits at rows * (columns + 1). The list must hold the complete grid.
  const glm::vec2 tl = v[0], tr = v[static_cast<size_t>(columns)];
  const glm::vec2 bl = v[static_cast<size_t>(rows * (columns + 1))], br = v.back();
  const glm::vec2 o = (tl + tr + bl + br) * 0.25f;
  // Each difference adds up two opposite sides, hence twice the 400-unit side as divisor. An
  // undistorted grid with corners at ±200 gives (800, 0) / 800 = (1, 0), so its matrix is the
  // identity.
  const glm::vec2 x = ((tr + br) - (tl + bl)) / (4 * kSurfaceHalf);
  const glm::vec2 y = ((bl + br) - (tl + tr)) / (4 * kSurfaceHalf);
  return {x.x, x.y, y.x, y.y, o.x, o.y};
}

// The affine map of one grid cell (child-square corners lo, hi; armature-space corners tl, tr,
// bl, br) at p: the cell is split along its top-right to bottom-left diagonal.
Affine2D CellMap(glm::vec2 lo, glm::vec2 hi, glm::vec2 tl, glm::vec2 tr, glm::vec2 bl, glm::vec2 br, glm::vec2 p) {
  const float w = hi.x - lo.x, h = hi.y - lo.y;
  glm::vec2 origin, xAxis, yAxis, corner;
  // The fractions across and down the cell add up to 1 on the diagonal. In a cell from 0 to 100,
  // the point (30, 40) gives 0.7 and uses the top-left triangle, while (80, 40) gives 1.2 and uses
  // the bottom-right one. Both maps agree on the diagonal, so nothing tears there.
  if ((p.x - lo.x) / w + (p.y - lo.y) / h <= 1) {
    origin = tl;
    xAxis = (tr - tl) / w;
    yAxis = (bl - tl) / h;
    corner = lo;
  } else {
    origin = br;
    xAxis = (br - bl) / w;
    yAxis = (br - tr) / h;
    corner = hi;
  }
  // Chooses the translation so that the triangle's known corner lands exactly on its
  // armature-space point.
  const glm::vec2 t = origin - xAxis * corner.x - yAxis * corner.y;
  return {xAxis.x, xAxis.y, yAxis.x, yAxis.y, t.x, t.y};
}

// How far beside the grid its border cells reach, in the child square's units.
constexpr float kSurfaceFar = 1000.0f;

// The map from a surface's child square to armature space at the point p: the affine map of
// the grid triangle holding p. Beside the grid, each border segment has a cell out to
// kSurfaceFar whose outer corners the surface's own matrix places. Points beyond those cells
// and beside the corners take the surface's own matrix.
Affine2D SurfaceCell(const std::vector<glm::vec2>& v, int columns, int rows, const Affine2D& whole, glm::vec2 p) {
  // Written as a negated test so that a NaN coordinate also leaves here, before the casts to int
  // below.
  if (!(std::abs(p.x) <= kSurfaceFar && std::abs(p.y) <= kSurfaceFar)) return whole;
  const float cw = 2 * kSurfaceHalf / static_cast<float>(columns), ch = 2 * kSurfaceHalf / static_cast<float>(rows);
  auto at = [&](int x, int y) { return v[static_cast<size_t>(y * (columns + 1) + x)]; };
  auto far = [&](float x, float y) { return whole.Apply({x, y}); };
  // The ranges are half open, so a point at exactly +200 goes to the border cell. That cell shares
  // the grid's edge, so the position is the same from either side.
  const bool inX = p.x >= -kSurfaceHalf && p.x < kSurfaceHalf, inY = p.y >= -kSurfaceHalf && p.y < kSurfaceHalf;
  // With 4 columns a cell is 100 wide, so p.x = 50 gives column 2 with x from 0 to 100. The cap
  // covers rounding just below the right edge. Outside the x range the value of i is meaningless,
  // and the branches reached then do not use it.
  const int i = std::min(static_cast<int>((p.x + kSurfaceHalf) / cw), columns - 1);
  const int j = std::min(static_cast<int>((p.y + kSurfaceHalf) / ch), rows - 1);
  const float x0 = -kSurfaceHalf + static_cast<float>(i) * cw, y0 = -kSurfaceHalf + static_cast<float>(j) * ch;
  const float x1 = x0 + cw, y1 = y0 + ch;
  if (inX && inY) return CellMap({x0, y0}, {x1, y1}, at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), p);
  const float H = kSurfaceHalf, F = kSurfaceFar;
  // The inner corners come from the grid and the outer ones from the whole-surface matrix, so the
  // bend fades out with distance and joins the grid without a gap.
  if (inY && p.x >= H) return CellMap({H, y0}, {F, y1}, at(columns, j), far(F, y0), at(columns, j + 1), far(F, y1), p);
  if (inY) return CellMap({-F, y0}, {-H, y1}, far(-F, y0), at(0, j), far(-F, y1), at(0, j + 1), p);
  if (inX && p.y >= H) return CellMap({x0, H}, {x1, F}, at(i, rows), at(i + 1, rows), far(x0, F), far(x1, F), p);
  if (inX) return CellMap({x0, -F}, {x1, -H}, far(x0, -F), far(x1, -F), at(i, 0), at(i + 1, 0), p);
  return whole;
}

}  // namespace

// Rebuilds global_ from animated_, the offset and the parent's current global matrix, so the
// parent must have been composed first. It overwrites whatever IK put into global_.
void Bone::Compose() {
  TransformData t = animated_;
  if (offsetMode != OffsetMode::None) {
    // The offset's rotation is in radians and the skews are in degrees. Adding the same angle to
    // both skews turns the bone without shearing it.
    const float deg = offset.rotation / kDegToRad;
    t.skX += deg;
    t.skY += deg;
  }
  const Affine2D local = LocalMatrix(t);
  const BoneData& d = *data_;
  if (d.surface()) {
    // The grid follows its parent (each vertex bent by a parent surface's grid); the bone's own
    // transform is not used.
    const Affine2D to = parent_ ? parent_->global_ : Affine2D{};
    // Set when the parent is a surface too; its vertices were then already placed by its own
    // Compose, and this grid is bent through them.
    const BoneData* outer = parent_ && parent_->data_->surface() ? parent_->data_ : nullptr;
    surface_.resize(d.surfaceVertices.size() / 2);
    for (size_t k = 0; k < surface_.size(); ++k) {
      const glm::vec2 v(d.surfaceVertices[k * 2], d.surfaceVertices[k * 2 + 1]);
      surface_[k] = outer ? SurfaceCell(parent_->surface_, outer->segmentX, outer->segmentY, to, v).Apply(v) : to.Apply(v);
    }
    // Besides the grid, a surface keeps one overall matrix. SurfaceCell uses it for points away
    // from the grid, and it is the parent matrix of a nested surface.
    global_ = SurfaceMatrix(surface_, d.segmentX, d.segmentY);
    return;
  }
  if (parent_ && parent_->data_->surface()) {
    const BoneData& s = *parent_->data_;
    // The bone's own position on the surface picks the grid triangle, and that triangle's map then
    // serves as the parent matrix. The inherit flags play no part on a surface.
    global_ = SurfaceCell(parent_->surface_, s.segmentX, s.segmentY, parent_->global_, {local.tx, local.ty}) * local;
  } else if (!parent_) {
    global_ = local;
  } else if (d.inheritTranslation && d.inheritRotation && d.inheritScale) {
    global_ = parent_->global_ * local;
  } else {
    const Affine2D& p = parent_->global_;
    Affine2D linear = local;
    linear.tx = linear.ty = 0;
    // The direction of the parent's x axis, taken as its turn.
    const float parentTurn = std::atan2(p.b, p.a);
    if (d.inheritScale) {
      Affine2D parentLinear = p;
      parentLinear.tx = parentLinear.ty = 0;
      // The parent's matrix would bring its turn along with its scale, so the bone is turned back
      // by that angle first. This cancels exactly when the parent merely turns and scales evenly.
      global_ = parentLinear * (d.inheritRotation ? linear : linear.Rotated(-parentTurn));
    } else {
      // The parent's turn without its scale.
      global_ = d.inheritRotation ? linear.Rotated(parentTurn) : linear;
    }
    // An inherited position passes through the parent's full matrix, including the rotation or
    // scale that the flags kept out of the axes. Otherwise x and y are taken directly as armature
    // coordinates.
    const glm::vec2 at = d.inheritTranslation ? p.Apply({t.x, t.y}) : glm::vec2(t.x, t.y);
    global_.tx = at.x;
    global_.ty = at.y;
  }
  // Added after the parent's matrix, so the offset's x and y are in armature space, unaffected by
  // how the parent is turned or scaled.
  if (offsetMode != OffsetMode::None) {
    global_.tx += offset.x;
    global_.ty += offset.y;
  }
}

// Collects this bone and its ancestors, then composes them from the topmost down, since each needs
// its parent's new matrix. The walk stops at 64 bones; a deeper chain starts from the matrix its
// next ancestor already has. Bones below this one are not touched.
void Bone::UpdateGlobalTransform() {
  Bone* chain[64];
  int n = 0;
  for (Bone* b = this; b && n < 64; b = b->parent_) chain[n++] = b;
  while (n > 0) chain[--n]->Compose();
}

// The deform offsets belong to the mesh shown before, so they are dropped; the next Pose fills
// them for the new one. displayIndex_ is kept and may now point past the list, which display()
// answers with null.
void Slot::SetDisplays(std::vector<SlotDisplay> displays) {
  displays_ = std::move(displays);
  deform_.clear();
}

// An index outside the list, such as -1, means that the slot shows nothing.
const SlotDisplay* Slot::display() const {
  if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
  return &displays_[static_cast<size_t>(displayIndex_)];
}

// The time within the current play. A finished state answers the full duration, because fmod would
// give 0 and snap back to the first frame: with duration 2 and one play, time 2 gives 2. When
// looping, time 2.5 gives 0.5.
float AnimationState::currentTime() const {
  const float d = data_->duration;
  if (d <= 0) return 0;
  if (playTimes_ > 0 && time_ >= d * static_cast<float>(playTimes_)) return d;
  return std::fmod(std::max(time_, 0.0f), d);
}

// Seeks within a single play. Reaching the end of a state with several plays counts as finishing
// all of them: with duration 2 and 3 plays, t = 2 sets time_ to 6, so the last frame holds and the
// state is completed.
void AnimationState::SetCurrentTime(float t) {
  const float d = data_->duration;
  time_ = std::clamp(t, 0.0f, d);
  if (playTimes_ > 0 && time_ >= d && playTimes_ > 1) time_ = d * static_cast<float>(playTimes_);
}

// A play count of 0 or less loops for ever and is never completed.
bool AnimationState::isCompleted() const {
  return playTimes_ > 0 && time_ >= data_->duration * static_cast<float>(playTimes_);
}

// Passes a fade time of 0, not a negative one, so the switch is immediate even if the animation's
// data asks for a fade.
std::shared_ptr<AnimationState> Animation::Play(const std::string& name, int playTimes) {
  return FadeIn(name, 0.0f, playTimes);
}

// A negative play count takes the one from the data. The state keeps a plain pointer into the
// armature's data, so it must not be used after that data is gone. The callers set the fade and
// weight fields.
std::shared_ptr<AnimationState> Animation::Start(const AnimationData& anim, int playTimes) {
  auto state = std::make_shared<AnimationState>();
  state->data_ = &anim;
  state->playTimes_ = playTimes < 0 ? anim.playTimes : playTimes;
  return state;
}

// Starts an animation while the running ones fade out over the same time. A negative fadeInTime
// takes the data's own value, and 0 drops the other states at once. An unknown name returns null
// and leaves the running states as they are.
std::shared_ptr<AnimationState> Animation::FadeIn(const std::string& name, float fadeInTime, int playTimes) {
  const AnimationData* anim = data_ ? data_->GetAnimation(name) : nullptr;
  if (!anim) return nullptr;
  if (fadeInTime < 0) fadeInTime = anim->fadeInTime;
  if (fadeInTime <= 0) {
    states_.clear();
  } else {
    for (auto& s : states_) {
      // States already on their way out keep their own clock; restarting it on each new fade would
      // keep them alive longer.
      if (s->fadingOut_) continue;
      s->fadingOut_ = true;
      s->fadeTime_ = fadeInTime;
      s->fadeProgress_ = 0;
    }
  }
  auto state = Start(*anim, playTimes);
  state->fadeTime_ = fadeInTime;
  state->fadeProgress_ = fadeInTime > 0 ? 0.0f : 1.0f;
  state->weight_ = state->fadeProgress_;
  // The new state goes to the end of the list, which matters in Pose: of states with equal weight,
  // the later one decides slots and draw order.
  states_.push_back(state);
  return state;
}

// Adds a state at a fixed weight and leaves the others running, so bone timelines of all of them
// add up in Pose.
std::shared_ptr<AnimationState> Animation::Mix(const std::string& name, float weight, int playTimes) {
  const AnimationData* anim = data_ ? data_->GetAnimation(name) : nullptr;
  if (!anim) return nullptr;
  auto state = Start(*anim, playTimes);
  state->fadeProgress_ = 1;
  state->mixWeight = weight;
  state->weight_ = weight;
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

void Animation::Advance(float dt, const std::function<void(const EventData&)>& onEvent) {
  for (size_t k = 0; k < states_.size(); ++k) {
    AnimationState& s = *states_[k];
    const float before = s.time_;
    if (!s.isCompleted()) s.time_ += dt;
    // Stops the clock at the end of the last play, so a step that overshoots does not report
    // events beyond it.
    if (s.playTimes_ > 0) s.time_ = std::min(s.time_, s.data_->duration * static_cast<float>(s.playTimes_));
    if (s.fadeTime_ > 0) s.fadeProgress_ = std::min(1.0f, s.fadeProgress_ + dt / s.fadeTime_);
    // fadeProgress_ runs from 0 to 1 in both directions; fading out reads it backwards. mixWeight
    // scales the result.
    s.weight_ = (s.fadingOut_ ? 1.0f - s.fadeProgress_ : s.fadeProgress_) * s.mixWeight;
    // Events whose time lies in (before, after], across every play passed; fading-out states stay quiet.
    const float d = s.data_->duration;
    if (!onEvent || s.fadingOut_ || s.data_->events.empty() || s.time_ <= before) continue;
    if (d <= 0) continue;
    // A long step over a short animation reports the last few passes only.
    const auto lastPlay = static_cast<long>(std::min(std::floor(s.time_ / d), 1e9f));
    // The window may span several passes. With duration 1 and a step from 0.8 to 2.3, passes 0 to
    // 2 are checked: an event at 0.9 fires for 0.9 and 1.9, one at 0.5 fires for 1.5. The limit
    // allows at most 17 passes in one step.
    const long firstPlay = std::max(static_cast<long>(std::floor(before / d)), lastPlay - 16);
    for (long play = firstPlay; play <= lastPlay; ++play) {
      for (const EventData& e : s.data_->events) {
        const float at = static_cast<float>(play) * d + e.time;
        // The window excludes its start so that no event fires twice in successive steps. That
        // would lose an event at time 0 of the first pass, hence this exception.
        const bool first = before == 0 && at == 0 && play == 0;
        if ((at > before || first) && at <= s.time_) onEvent(e);
      }
    }
  }
  // Removed after the loop, as erasing inside it would shift the indices. Pose runs after this, so
  // a fully faded state no longer takes part.
  std::erase_if(states_, [](const auto& s) { return s->fadingOut_ && s->fadeProgress_ >= 1.0f; });
}

// The bones and slots point into data_, which the shared pointer keeps alive as long as the
// armature. The displays are matched to the slots by position.
Armature::Armature(std::shared_ptr<const ArmatureData> data, std::vector<std::vector<SlotDisplay>> displays)
    : data_(std::move(data)) {
  for (const BoneData& b : data_->bones) {
    auto bone = std::make_unique<Bone>();
    bone->data_ = &b;
    // Indexing bones_ while it is being filled works because a parent comes before its children in
    // the data; any other order would read past the end.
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
    drawOrder_.push_back(static_cast<int>(i));
  }
  animation_.data_ = data_.get();
  // Posed right away, so the armature has valid matrices and can be drawn before the first
  // AdvanceTime.
  Pose();
}

// The armature owns the bone, so the pointer is valid for the armature's lifetime; null when no
// bone has the name.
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

// Clocks first, then the pose, then the child armatures, including those of displays not shown at
// the moment, so they stay in step. onPosed comes last because a listener that redraws needs the
// children's new poses too.
void Armature::AdvanceTime(float dt) {
  animation_.Advance(dt, onEvent);
  Pose();
  for (auto& slot : slots_) {
    for (SlotDisplay& d : slot->displays_) {
      if (d.childArmature) d.childArmature->AdvanceTime(dt);
    }
  }
  if (onPosed) onPosed();
}

// Turns one bone, or a bone and its parent, so that the tip points at the target bone's origin. It
// works on global matrices, so all bones must be composed first, and Recompose must follow for the
// bones below. The weight scales the turn: 0 changes nothing, 1 applies it fully.
void Armature::ApplyIk(const IkData& ik) {
  Bone& bone = *bones_[static_cast<size_t>(ik.bone)];
  const Bone& target = *bones_[static_cast<size_t>(ik.target)];
  const glm::vec2 goal(target.global_.tx, target.global_.ty);
  const float w = ik.weight;
  if (ik.chain == 0 || !bone.parent_) {
    Affine2D& g = bone.global_;
    const float aim = std::atan2(goal.y - g.ty, goal.x - g.tx);
    g = g.Rotated(NormalizeRadians(aim - g.Rotation()) * w);
    return;
  }
  Bone& parent = *bone.parent_;
  Affine2D& pg = parent.global_;
  Affine2D& bg = bone.global_;
  const glm::vec2 root(pg.tx, pg.ty), joint(bg.tx, bg.ty);
  // The upper length is measured between the two bone origins, while the lower one is the data's
  // length times the bone's current x scale. Both therefore include any animated scaling.
  const float upper = glm::length(joint - root);
  const float lower = bone.data_->length * std::sqrt(bg.a * bg.a + bg.b * bg.b);
  const glm::vec2 toGoal = goal - root;
  const float reach = glm::length(toGoal);
  // Where the joint should go: on both circles (about the root and the goal), on the bend's side.
  float jointAngle;
  // No triangle exists when the goal is too far, too near or at the root, so the two bones are
  // laid along one line. With lengths 3 and 2, a reach of 6 stretches them straight; with 1 and 3,
  // a reach of 1 is too near.
  if (reach <= 0 || upper + lower <= reach || reach + lower <= upper || reach + upper <= lower) {
    jointAngle = std::atan2(toGoal.y, toGoal.x);
    // When the goal is too near and the lower bone is the longer one, the joint goes to the side
    // away from the goal, so that the lower bone reaches back over the root.
    if (upper + lower > reach && upper < lower) jointAngle += kPi;
  } else {
    // Law of cosines, as a fraction of the line to the goal. For upper 3, lower 2 and reach 4,
    // along is 21/32, which puts the foot 2.625 from the root; the joint then lies about 1.45 to
    // the side, 2 away from the goal.
    const float along = (upper * upper - lower * lower + reach * reach) / (2.0f * reach * reach);
    const float side = std::sqrt(std::max(0.0f, upper * upper - along * along * reach * reach)) / reach;
    const glm::vec2 foot = root + toGoal * along;
    const glm::vec2 normal(-toGoal.y * side, toGoal.x * side);
    bool mirrored = false;
    if (const Bone* grand = parent.parent_) {
      const Affine2D& m = grand->global_;
      // A negative determinant means that the bones above flip the picture, which would swap the
      // bend's side; the test below swaps it back.
      mirrored = m.a * m.d - m.b * m.c < 0;
    }
    const glm::vec2 to = mirrored != ik.bendPositive ? foot - normal : foot + normal;
    jointAngle = std::atan2(to.y - root.y, to.x - root.x);
  }
  const float rawJoint = std::atan2(joint.y - root.y, joint.x - root.x);
  const float turn = NormalizeRadians(jointAngle - rawJoint) * w;
  pg = pg.Rotated(turn);
  const float placed = rawJoint + turn;
  bg = bg.Rotated(turn);
  // The joint has to move round the root along with the parent's turn, at its old distance, before
  // the lower bone's aim is worked out from the new position.
  bg.tx = root.x + std::cos(placed) * upper;
  bg.ty = root.y + std::sin(placed) * upper;
  const float aim = std::atan2(goal.y - bg.ty, goal.x - bg.tx);
  bg = bg.Rotated(NormalizeRadians(aim - bg.Rotation()) * w);
}

// Bones below the ones an IK constraint moved take their parents' new transforms.
void Armature::Recompose(size_t from) {
  const IkData& ik = data_->iks[from];
  const Bone* end = bones_[static_cast<size_t>(ik.bone)].get();
  // For a two-bone constraint the parent was turned as well, so everything hanging from the parent
  // needs updating, not just what hangs from the end bone.
  const Bone* top = ik.chain == 1 && end->parent_ ? end->parent_ : end;
  auto below = [&](const Bone* b) {
    for (const Bone* p = b->parent_; p; p = p->parent_) {
      if (p == end || p == top) return true;
    }
    return false;
  };
  for (auto& b : bones_) {
    // The constrained bones themselves are skipped, because Compose would rebuild them from their
    // animated values and undo the IK. Walking the list in order keeps parents ahead of their
    // children.
    if (b.get() != end && b.get() != top && below(b.get())) b->Compose();
  }
}

// Rebuilds the pose from the current state times without moving them. The order matters: local
// values, global matrices, IK, then slot displays, since the deform depends on which mesh is
// shown.
void Armature::Pose() {
  // Bones: setup values plus the weighted animation values.
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i]->animated_ = data_->bones[i].transform;
  for (const auto& state : animation_.states_) {
    const float w = state->weight_;
    if (w <= 0) continue;
    const float t = state->currentTime();
    // Timeline values are changes relative to the setup pose, so contributions from several states
    // add up, each scaled by its weight.
    for (const BoneTimeline& tl : state->data_->bones) {
      TransformData& a = bones_[static_cast<size_t>(tl.bone)]->animated_;
      float p = 0;
      const Frame<glm::vec2>* next = nullptr;
      if (const auto* f = FrameAt(tl.translate, t, p, next)) {
        const glm::vec2 v = Tween(*f, next, p);
        a.x += v.x * w;
        a.y += v.y * w;
      }
      const Frame<RotateValue>* nextTurn = nullptr;
      if (const auto* f = FrameAt(tl.rotate, t, p, nextTurn)) {
        const float turn = nextTurn ? Lerp(f->value.rotate, nextTurn->value.rotate, p) : f->value.rotate;
        const float skew = nextTurn ? Lerp(f->value.skew, nextTurn->value.skew, p) : f->value.skew;
        // A turn goes to both axes and the extra skew to x alone, matching LocalMatrix, where
        // equal skews are a pure rotation.
        a.skY += turn * w;
        a.skX += (turn + skew) * w;
      }
      if (const auto* f = FrameAt(tl.scale, t, p, next)) {
        const glm::vec2 v = Tween(*f, next, p);
        // Scale multiplies, so the weight blends the factor towards 1 and not towards 0: a key of
        // 1.5 at weight 0.5 gives 1.25.
        a.scX *= 1.0f + (v.x - 1.0f) * w;
        a.scY *= 1.0f + (v.y - 1.0f) * w;
      }
    }
  }
  for (auto& b : bones_) b->Compose();  // parents come first in the list
  // Constraints run in list order, and each one updates the bones below before the next, so a
  // later target can follow an earlier result.
  for (size_t i = 0; i < data_->iks.size(); ++i) {
    ApplyIk(data_->iks[i]);
    Recompose(i);
  }

  // Slots: the strongest playing state with a timeline for the slot decides.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = *slots_[i];
    const AnimationState* best = nullptr;
    const SlotTimeline* bestTimeline = nullptr;
    for (const auto& state : animation_.states_) {
      for (const SlotTimeline& tl : state->data_->slots) {
        if (tl.slot != static_cast<int>(i)) continue;
        // Displays and colours are not mixed across states. With >= a tie goes to the later state,
        // so in a plain cross-fade the new animation takes over at the halfway point.
        if (!best || state->weight_ >= best->weight_) {
          best = state.get();
          bestTimeline = &tl;
        }
      }
    }
    // When no state has a timeline for the slot, it keeps the display and colour it has now.
    if (bestTimeline) {
      const float t = best->currentTime();
      float p = 0;
      const Frame<int>* nextDisplay = nullptr;
      // An index cannot be blended, so the current frame's value is used and the next frame is
      // ignored.
      if (const auto* f = FrameAt(bestTimeline->display, t, p, nextDisplay)) slot.displayIndex_ = f->value;
      const Frame<ColorTransform>* nextColor = nullptr;
      if (const auto* f = FrameAt(bestTimeline->color, t, p, nextColor)) {
        slot.color_ = nextColor ? LerpColor(f->value, nextColor->value, p) : f->value;
      }
    }
    // Deform of the shown mesh.
    const SlotDisplay* shown = slot.display();
    const AnimationState* deformState = nullptr;
    const DeformTimeline* deform = nullptr;
    if (shown && shown->data.mesh) {
      for (const auto& state : animation_.states_) {
        for (const DeformTimeline& tl : state->data_->deforms) {
          // Matched by display name as well as slot, because the offsets fit that one mesh.
          if (tl.slot != static_cast<int>(i) || tl.display != shown->data.name) continue;
          if (!deformState || state->weight_ >= deformState->weight_) {
            deformState = state.get();
            deform = &tl;
          }
        }
      }
    }
    if (!deform) {
      slot.deform_.clear();
      continue;
    }
    const size_t n = shown->data.mesh->vertices.size();
    slot.deform_.assign(n, 0.0f);
    float p = 0;
    const Frame<std::vector<float>>* next = nullptr;
    const float length = deformState->totalTime();
    // The timeline may run at its own speed and start later, with the offset given as a fraction
    // of the duration. At time 1 with timeScale 2, timeOffset 0.25 and length 4, the local time is
    // 0.5 + 1 = 1.5.
    const float local = std::clamp(deformState->currentTime() / deform->timeScale + deform->timeOffset * length, 0.0f, length);
    if (const auto* f = FrameAt(deform->frames, local, p, next)) {
      const std::vector<float>& a = f->value;
      const std::vector<float>* b = next ? &next->value : nullptr;
      for (size_t k = 0; k < n; ++k) {
        // A frame may list fewer values than the mesh has; the rest count as 0, meaning no
        // movement from the setup vertex.
        const float va = k < a.size() ? a[k] : 0.0f;
        const float vb = b ? (k < b->size() ? (*b)[k] : 0.0f) : va;
        // Scaling by the weight lets the mesh ease back to its setup shape while the state fades.
        slot.deform_[k] = Lerp(va, vb, p) * deformState->weight_;
      }
    }
  }

  // Draw order: the strongest state with a z-order timeline.
  const AnimationState* zState = nullptr;
  for (const auto& state : animation_.states_) {
    if (!state->data_->zOrder.empty() && (!zState || state->weight_ >= zState->weight_)) zState = state.get();
  }
  drawOrder_.resize(slots_.size());
  float p = 0;
  const Frame<std::vector<int>>* zNext = nullptr;
  const Frame<std::vector<int>>* z = zState ? FrameAt(zState->data_->zOrder, zState->currentTime(), p, zNext) : nullptr;
  // A list that does not cover every slot is ignored and the setup order is used, as each slot
  // must appear in the draw order.
  if (z && z->value.size() == slots_.size()) {
    std::copy(z->value.begin(), z->value.end(), drawOrder_.begin());
  } else {
    for (size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = static_cast<int>(i);
  }
}

// Looks through all displays, shown or not, and into child armatures, so a material counts as used
// even while its slot shows something else.
bool Armature::UsesMaterial(const Material* material) const {
  for (const auto& slot : slots_) {
    for (const SlotDisplay& d : slot->displays_) {
      if (d.region && d.region->material.get() == material) return true;
      if (d.childArmature && d.childArmature->UsesMaterial(material)) return true;
    }
  }
  return false;
}

Affine2D Armature::DisplayMatrix(const Slot& slot, const TransformData& transform) const {
  const Affine2D local = LocalMatrix(transform);
  const Bone& bone = *slot.parent_;
  if (!bone.data_->surface()) return bone.global_ * local;
  // On a surface, a display sits in the grid triangle under its own position, as a child bone would.
  const BoneData& s = *bone.data_;
  return SurfaceCell(bone.surface_, s.segmentX, s.segmentY, bone.global_, {local.tx, local.ty}) * local;
}

// Fills out with the shown display's vertices in armature space. The list ends up empty when
// nothing is shown or the display is neither an image with a region nor a mesh, which Draw takes
// as nothing to add.
void Armature::SlotVertices(const Slot& slot, std::vector<glm::vec2>& out) const {
  out.clear();
  const SlotDisplay* shown = slot.display();
  if (!shown) return;
  const DisplayData& d = shown->data;
  const Affine2D m = DisplayMatrix(slot, d.transform);
  if (d.type == DisplayData::Type::Image && shown->region) {
    glm::vec2 corners[4];
    ImageCorners(d, *shown->region, corners);
    for (const glm::vec2& c : corners) out.push_back(m.Apply(c));
    return;
  }
  if (d.type != DisplayData::Type::Mesh || !d.mesh) return;
  const MeshData& mesh = *d.mesh;
  const size_t n = mesh.vertexCount();
  // The offsets are used only while their count fits the mesh; otherwise the setup vertices are
  // drawn.
  const bool deformed = slot.deform_.size() == mesh.vertices.size();
  const Bone& bone = *slot.parent_;
  const BoneData& s = *bone.data_;
  const Affine2D local = LocalMatrix(d.transform);
  out.resize(n);
  for (size_t v = 0; v < n; ++v) {
    const glm::vec2 offset = deformed ? glm::vec2(slot.deform_[v * 2], slot.deform_[v * 2 + 1]) : glm::vec2(0.0f);
    if (!mesh.weighted()) {
      const glm::vec2 p = glm::vec2(mesh.vertices[v * 2], mesh.vertices[v * 2 + 1]) + offset;
      if (s.surface()) {
        // On a surface each vertex is bent by the grid triangle under it.
        const glm::vec2 at = local.Apply(p);
        out[v] = SurfaceCell(bone.surface_, s.segmentX, s.segmentY, bone.global_, at).Apply(at);
      } else {
        out[v] = m.Apply(p);
      }
      continue;
    }
    glm::vec2 sum(0.0f);
    // A weighted vertex is placed by its own bones alone; the slot's bone and the display's
    // transform are not applied. The deform offset is a direction, so it passes through the axes
    // of toBone without the translation.
    for (const MeshData::Influence& in : mesh.weights[v]) {
      const Affine2D& g = bones_[static_cast<size_t>(in.bone)]->global_;
      const glm::vec2 local = in.local + glm::vec2(in.toBone.a * offset.x + in.toBone.c * offset.y,
                                                   in.toBone.b * offset.x + in.toBone.d * offset.y);
      sum += g.Apply(local) * in.weight;
    }
    out[v] = sum;
  }
}

// Appends to the buffers without clearing them, so children and parents can share one set.
// Although const, it overwrites scratch_, so two threads must not draw the same armature at once.
// A child armature uses its own scratch_.
void Armature::Draw(DrawBuffers& out, const Affine2D& to, const Color& tint) const {
  static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int index : drawOrder_) {
    const Slot& slot = *slots_[static_cast<size_t>(index)];
    const SlotDisplay* shown = slot.display();
    if (!shown) continue;
    const Color c = Multiplier(slot.color_);
    const Color color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    if (shown->childArmature) {
      const Affine2D m = to * DisplayMatrix(slot, shown->data.transform);
      // The child receives the slot's matrix and colour multiplied with its parent's, so fading a
      // slot fades everything nested in it.
      shown->childArmature->Draw(out, m, color);
      continue;
    }
    if (!shown->region || !shown->region->material || color.a <= 0) continue;
    SlotVertices(slot, scratch_);
    if (scratch_.empty()) continue;
    const AtlasRegion& region = *shown->region;
    DrawItem item;
    item.material = region.material;
    item.additive = slot.data_->blend == BlendMode::Add;
    item.color = color;
    item.slot = index;
    // The start positions are taken before anything is appended. Indices are stored relative to
    // firstVertex, which is why the same 0 to 3 pattern serves every quad.
    item.firstVertex = static_cast<uint32_t>(out.positions.size());
    item.vertexCount = static_cast<uint32_t>(scratch_.size());
    item.firstIndex = static_cast<uint32_t>(out.indices.size());
    for (const glm::vec2& p : scratch_) out.positions.push_back(to.Apply(p));
    if (shown->data.type == DisplayData::Type::Image) {
      // Same corner order as ImageCorners, so vertex and uv number k belong together.
      static const glm::vec2 kFractions[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const glm::vec2& f : kFractions) out.uvs.push_back(region.PageUv(f));
      out.indices.insert(out.indices.end(), std::begin(kQuad), std::end(kQuad));
    } else {
      const MeshData& mesh = *shown->data.mesh;
      for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        glm::vec2 f(mesh.uvs[v * 2], mesh.uvs[v * 2 + 1]);
        if (region.trimmed()) {
          // Mesh uvs cover the untrimmed picture, but the page holds just the trimmed part. With
          // width 100, packedX 10 and packedWidth 60, u = 0.4 is pixel 40 and becomes 0.5 of the
          // packed part. The lower bound on the divisor avoids dividing by zero.
          f = {(f.x * region.width - region.packedX) / std::max(region.packedWidth, 1e-6f),
               (f.y * region.height - region.packedY) / std::max(region.packedHeight, 1e-6f)};
        }
        out.uvs.push_back(region.PageUv(f));
      }
      out.indices.insert(out.indices.end(), mesh.triangles.begin(), mesh.triangles.end());
    }
    item.indexCount = static_cast<uint32_t>(out.indices.size()) - item.firstIndex;
    out.items.push_back(std::move(item));
  }
}

void ArmatureDisplay::Refresh() {
  if (!armature_) return;
  // Draw appends, so the previous frame's geometry has to go first.
  buffers_.Clear();
  armature_->Draw(buffers_);
  drawList_.WriteBatched(buffers_, true);
}

void ArmatureDisplay::Dispose() {
  // The armature may have other owners and live on; without this its next AdvanceTime would call
  // into the destroyed display.
  if (armature_) armature_->onPosed = nullptr;
  armature_.reset();
  if (sceneObject()) sceneObject()->Destroy();
}

DragonBonesFactory& DragonBonesFactory::shared() {
  static DragonBonesFactory factory;
  return factory;
}

// Stores the data under the name, replacing earlier data of that name. Armatures already built
// keep the old data through their own pointers. If parsing fails, it logs a warning, returns null
// and leaves the stored entry alone.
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

// Adds the page to those already stored under the name, so one skeleton can draw from several
// pages. Parsing the same atlas twice keeps both, and Resolve takes the first match.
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

// Points into the map, so it must not be kept after the name is removed or the factory cleared.
const std::vector<std::shared_ptr<TextureAtlasData>>* DragonBonesFactory::GetTextureAtlasData(
    const std::string& name) const {
  auto it = atlases_.find(name);
  return it == atlases_.end() ? nullptr : &it->second;
}

// Only the factory's reference goes away; armatures built from the data keep what they need.
void DragonBonesFactory::RemoveDragonBonesData(const std::string& name, bool /*dispose*/) { data_.erase(name); }

void DragonBonesFactory::RemoveTextureAtlasData(const std::string& name, bool dispose) {
  auto it = atlases_.find(name);
  if (it == atlases_.end()) return;
  if (dispose) {
    // Letting go of the material here affects holders of the atlas data. Regions already resolved
    // have their own reference and can still be drawn.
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

// Pairs a slot's displays with what they show: a region for images and meshes, a built armature
// for nested ones. The result has one entry per input, resolved or not, because display indices in
// slots and timelines count positions in this list.
std::vector<SlotDisplay> DragonBonesFactory::Resolve(const std::vector<DisplayData>& displays,
                                                     const std::string& dataName, const std::string& atlasName,
                                                     int depth) const {
  std::vector<SlotDisplay> out;
  const auto* atlases = GetTextureAtlasData(atlasName);
  for (const DisplayData& d : displays) {
    SlotDisplay sd;
    sd.data = d;
    // The path, when given, names the picture or armature to use, so several displays can share
    // one under different names.
    const std::string& key = d.path.empty() ? d.name : d.path;
    if (d.type == DisplayData::Type::Armature) {
      // Child armatures come from the same data; a loop of them stops at a fixed depth.
      auto data = GetDragonBonesData(dataName);
      auto child = data ? data->GetArmature(key) : nullptr;
      // The depth limit ends loops, and the running total limits the breadth, since armatures with
      // several children multiply at each level. Past either limit the display stays empty without
      // a warning.
      if (child && depth < 8 && childArmatures_ < ReadLimits::kMaxChildArmatures) {
        ++childArmatures_;
        sd.childArmature = Build(*child, data, "", atlasName, depth + 1);
        if (sd.childArmature && !child->defaultAnimation.empty()) sd.childArmature->animation().Play(child->defaultAnimation);
      } else if (!child) {
        platform::Log::Warning("Skeleton data: child armature \"" + key + "\" not found");
      }
    } else if (atlases && (d.type == DisplayData::Type::Image || d.type == DisplayData::Type::Mesh)) {
      for (const auto& atlas : *atlases) {
        const SubTexture* sub = atlas->GetRegion(key);
        // A page without a material cannot be drawn, so the search goes on to the next page.
        if (!sub || !atlas->textureObject) continue;
        // Missing sizes and scales fall back to 1 so that the divisions below are defined.
        const float w = atlas->width > 0 ? atlas->width : 1, h = atlas->height > 0 ? atlas->height : 1;
        const float s = atlas->scale > 0 ? atlas->scale : 1;
        AtlasRegion r;
        r.name = key;
        r.material = atlas->textureObject;
        r.rotated = sub->rotated;
        // Width and height are the packed rectangle's in the page: a rotated picture is height x width.
        const float pw = sub->width, ph = sub->height;
        // The upright size of the picture: a rotated one has its sides swapped in the page, so a
        // 40 x 100 rectangle is a 100 x 40 picture.
        const float iw = sub->rotated ? sub->height : sub->width, ih = sub->rotated ? sub->width : sub->height;
        // Atlas y runs down the page; texture rows are stored bottom first.
        r.uvMin = {sub->x / w, 1.0f - (sub->y + ph) / h};
        // For a picture 64 high at the top of a page 256 high, v runs from 0.75 to 1.
        r.uvMax = {(sub->x + pw) / w, 1.0f - sub->y / h};
        if (sub->trimmed()) {
          r.width = sub->frameWidth / s;
          r.height = sub->frameHeight / s;
          // The frame offset is stored with the opposite sign: a frameX of -10 means that the
          // packed part starts 10 units into the full picture.
          r.packedX = -sub->frameX / s;
          r.packedY = -sub->frameY / s;
          r.packedWidth = iw / s;
          r.packedHeight = ih / s;
        } else {
          r.width = iw / s;
          r.height = ih / s;
        }
        sd.region = r;
        break;
      }
    }
    out.push_back(std::move(sd));
  }
  return out;
}

// Uses the named skin, or the default one when the name is empty or unknown. An armature without
// skins is still built, with empty slots.
std::shared_ptr<Armature> DragonBonesFactory::Build(const ArmatureData& arm, const std::shared_ptr<DragonBonesData>& data,
                                                    const std::string& skinName, const std::string& atlasName,
                                                    int depth) const {
  const SkinData* skin = nullptr;
  for (const auto& s : arm.skins) {
    if (!skinName.empty() && s->name == skinName) skin = s.get();
  }
  if (!skin) skin = arm.defaultSkin();
  std::vector<std::vector<SlotDisplay>> displays;
  for (const SlotData& s : arm.slots) {
    const auto* list = skin ? skin->GetDisplays(s.name) : nullptr;
    // A slot missing from the skin still gets an empty list, because the Armature constructor
    // pairs lists and slots by index.
    displays.push_back(list ? Resolve(*list, data->name, atlasName, depth) : std::vector<SlotDisplay>{});
  }
  // Looked up again by name because arm is a plain reference, and the Armature needs shared
  // ownership of its data.
  auto shared = data->GetArmature(arm.name);
  return std::make_shared<Armature>(shared, std::move(displays));
}

std::shared_ptr<Armature> DragonBonesFactory::BuildArmature(const std::string& armatureName, const std::string& dataName,
                                                            const std::string& skinName, const std::string& atlasName) {
  auto data = GetDragonBonesData(dataName);
  if (!data) return nullptr;
  auto arm = data->GetArmature(armatureName);
  if (!arm) return nullptr;
  // The limit on child armatures counts per build, so the counter starts again here and then runs
  // through all nested levels.
  childArmatures_ = 0;
  return Build(*arm, data, skinName, atlasName.empty() ? dataName : atlasName, 0);
}

ArmatureDisplay* DragonBonesFactory::BuildArmatureDisplay(const std::string& armatureName, const std::string& dataName,
                                                          const std::string& skinName, const std::string& atlasName) {
  // Built before the scene object is created, so an unknown name returns null and leaves nothing
  // behind in the scene.
  auto armature = BuildArmature(armatureName, dataName, skinName, atlasName);
  if (!armature) return nullptr;
  SceneObject* object = SceneObject::Create(armatureName);
  auto* display = object->AddComponent<ArmatureDisplay>();
  display->armature_ = std::move(armature);
  display->drawList_.BuildBatched(object);
  // The callback holds a plain pointer to the display, which Dispose unhooks before destroying the
  // object.
  display->armature_->onPosed = [display] { display->Refresh(); };
  // The constructor posed the armature before the callback was set, so the first picture has to be
  // drawn by hand.
  display->Refresh();
  return display;
}

// Swaps the displays slot by slot and leaves animations and bones running. Excluded slots stay
// untouched. Slots the new skin does not mention keep their old displays, unless overrideSwitch
// asks for them to be emptied.
void DragonBonesFactory::ReplaceSkin(Armature& armature, const SkinData& skin, bool overrideSwitch,
                                     const std::vector<std::string>& exclude) {
  for (const auto& slot : armature.slots()) {
    if (std::find(exclude.begin(), exclude.end(), slot->name()) != exclude.end()) continue;
    const auto* list = skin.GetDisplays(slot->name());
    if (!list) {
      if (overrideSwitch) slot->SetDisplays({});
      continue;
    }
    childArmatures_ = 0;
    // The skin's dataName serves as both the skeleton and the atlas name, so the atlas must be
    // stored under the same name for the pictures to be found.
    slot->SetDisplays(Resolve(*list, skin.dataName, skin.dataName, 0));
  }
}

}  // namespace kestrova::skeletal::dragonbones
