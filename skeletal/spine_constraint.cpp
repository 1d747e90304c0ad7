/*
 * Reads IK, transform and path constraints from the skeleton JSON, sorts them with the bones into
 * a list of update steps, and poses bones for one constraint at a time. BuildUpdateOrder looks at
 * the current skin, so its list and the active flags hold until the skin changes. The Apply
 * functions expect their target and the parents of their bones to be posed already, which the
 * order of the steps provides. They leave a bone's applied local values and its world transform in
 * agreement, because later steps read either one.
 */
#include "skeletal/spine_constraint.h"

#include <algorithm>
#include <cmath>

#include "skeletal/json_fields.h"
#include "skeletal/skeleton_spine.h"
#include "skeletal/spine_animation_json.h"
#include "skeletal/spine_attachment.h"

namespace kestrova::skeletal::spine {

using nlohmann::json;
using json_fields::Bool;
using json_fields::Int;
using json_fields::Num;
using json_fields::Text;
using platform::Status;

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// Brings an angle into the range above -180 up to and including 180, so that a mix of a difference
// takes the short way round: 270 becomes -90, and -180 becomes 180. fmod keeps the sign of its
// input, hence the two corrections.
float Wrap(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

float AngleOf(glm::vec2 v) { return std::atan2(v.y, v.x) / kDeg; }
float Det(const Affine2D& m) { return m.a * m.d - m.b * m.c; }
glm::vec2 XAxis(const Affine2D& m) { return {m.a, m.b}; }
glm::vec2 YAxis(const Affine2D& m) { return {m.c, m.d}; }
glm::vec2 Origin(const Affine2D& m) { return {m.tx, m.ty}; }

// Reads the fields every constraint has; `kind` names it in errors.
Status ReadCommon(const json& c, const SkeletonData& data, const char* kind, ConstraintData& out) {
  if (!c.is_object()) return Status::Fail(std::string("a ") + kind + " constraint is not an object");
  out.name = Text(c, "name");
  if (out.name.empty()) return Status::Fail(std::string("a ") + kind + " constraint has no name");
  out.order = Int(c, "order", 0);
  out.skinRequired = Bool(c, "skin", false);
  auto bones = c.find("bones");
  if (bones == c.end() || !bones->is_array() || bones->empty()) {
    return Status::Fail(std::string(kind) + " constraint \"" + out.name + "\" has no bones");
  }
  for (const json& b : *bones) {
    // An entry that is not a string takes the same -1 as an unknown name and fails with the same
    // message.
    const int bone = b.is_string() ? data.FindBone(b.get<std::string>()) : -1;
    if (bone < 0) return Status::Fail(std::string(kind) + " constraint \"" + out.name + "\": a bone is not found");
    out.bones.push_back(bone);
  }
  return Status::Ok();
}

Status ReadTargetBone(const json& c, const SkeletonData& data, ConstraintData& out, int& target) {
  target = data.FindBone(Text(c, "target"));
  if (target < 0) return Status::Fail("constraint \"" + out.name + "\": target bone not found: " + Text(c, "target"));
  // The target is posed before the constraint runs; if the constraint moved it too, it would be
  // chasing its own result.
  if (std::find(out.bones.begin(), out.bones.end(), target) != out.bones.end()) {
    return Status::Fail("constraint \"" + out.name + "\" targets a bone it moves");
  }
  return Status::Ok();
}

}  // namespace

// Bones and slots must be in `data` already, as names are turned into indices here. The first
// error ends the read, and constraints appended before it stay in `data`.
Status ReadConstraints(const json& root, SkeletonData& data, float scale) {
  if (auto list = root.find("ik"); list != root.end()) {
    if (!list->is_array()) return Status::Fail("ik constraints are not a list");
    for (const json& c : *list) {
      IkConstraintData ik;
      Status s = ReadCommon(c, data, "IK", ik);
      if (s.ok()) s = ReadTargetBone(c, data, ik, ik.target);
      if (!s.ok()) return s;
      if (ik.bones.size() > 2) return Status::Fail("IK constraint \"" + ik.name + "\" moves more than two bones");
      // IkTwo turns the first bone and expects the second to follow it as its direct child.
      if (ik.bones.size() == 2 && data.bones[static_cast<size_t>(ik.bones[1])].parent != ik.bones[0]) {
        return Status::Fail("IK constraint \"" + ik.name + "\": the second bone is not a child of the first");
      }
      ik.mix = Num(c, "mix", 1);
      // Softness is a distance, so it takes the import scale; mixes, angles and scale offsets do
      // not.
      ik.softness = Num(c, "softness", 0) * scale;
      ik.bendDirection = Bool(c, "bendPositive", true) ? 1 : -1;
      ik.compress = Bool(c, "compress", false);
      ik.stretch = Bool(c, "stretch", false);
      ik.uniform = Bool(c, "uniform", false);
      data.ik.push_back(std::move(ik));
    }
  }
  if (auto list = root.find("transform"); list != root.end()) {
    if (!list->is_array()) return Status::Fail("transform constraints are not a list");
    for (const json& c : *list) {
      TransformConstraintData t;
      Status s = ReadCommon(c, data, "transform", t);
      if (s.ok()) s = ReadTargetBone(c, data, t, t.target);
      if (!s.ok()) return s;
      t.offsetRotation = Num(c, "rotation", 0);
      t.offsetX = Num(c, "x", 0) * scale;
      t.offsetY = Num(c, "y", 0) * scale;
      t.offsetScaleX = Num(c, "scaleX", 0);
      t.offsetScaleY = Num(c, "scaleY", 0);
      t.offsetShearY = Num(c, "shearY", 0);
      t.mixRotate = Num(c, "mixRotate", 1);
      t.mixX = Num(c, "mixX", 1);
      // A missing y mix follows the x mix: a file with only mixX 0.5 gets 0.5 on both axes. So
      // mixX has to be read first.
      t.mixY = Num(c, "mixY", t.mixX);
      t.mixScaleX = Num(c, "mixScaleX", 1);
      t.mixScaleY = Num(c, "mixScaleY", t.mixScaleX);
      t.mixShearY = Num(c, "mixShearY", 1);
      t.local = Bool(c, "local", false);
      t.relative = Bool(c, "relative", false);
      data.transform.push_back(std::move(t));
    }
  }
  if (auto list = root.find("path"); list != root.end()) {
    if (!list->is_array()) return Status::Fail("path constraints are not a list");
    for (const json& c : *list) {
      PathConstraintData p;
      Status s = ReadCommon(c, data, "path", p);
      if (!s.ok()) return s;
      // The target is a slot rather than a bone, since the path is whatever attachment the slot
      // holds when the constraint is applied.
      p.target = data.FindSlot(Text(c, "target"));
      if (p.target < 0) return Status::Fail("path constraint \"" + p.name + "\": target slot not found");
      const std::string position = c.contains("positionMode") ? Text(c, "positionMode") : "percent";
      const std::string spacing = c.contains("spacingMode") ? Text(c, "spacingMode") : "length";
      const std::string rotate = c.contains("rotateMode") ? Text(c, "rotateMode") : "tangent";
      if (position == "fixed") p.positionMode = PositionMode::Fixed;
      else if (position == "percent") p.positionMode = PositionMode::Percent;
      else return Status::Fail("path constraint \"" + p.name + "\": unknown position mode \"" + position + "\"");
      if (spacing == "length") p.spacingMode = SpacingMode::Length;
      else if (spacing == "fixed") p.spacingMode = SpacingMode::Fixed;
      else if (spacing == "percent") p.spacingMode = SpacingMode::Percent;
      else if (spacing == "proportional") p.spacingMode = SpacingMode::Proportional;
      else return Status::Fail("path constraint \"" + p.name + "\": unknown spacing mode \"" + spacing + "\"");
      if (rotate == "tangent") p.rotateMode = RotateMode::Tangent;
      else if (rotate == "chain") p.rotateMode = RotateMode::Chain;
      else if (rotate == "chainScale") p.rotateMode = RotateMode::ChainScale;
      else return Status::Fail("path constraint \"" + p.name + "\": unknown rotate mode \"" + rotate + "\"");
      p.offsetRotation = Num(c, "rotation", 0);
      // In Fixed mode the position is a distance along the path and is scaled; in Percent mode it
      // is a fraction of the path's length, which scaling would distort.
      p.position = Num(c, "position", 0) * (p.positionMode == PositionMode::Fixed ? scale : 1.0f);
      // The spacing splits the same way: a distance for Length and Fixed, a share of the path for
      // the other two modes.
      const bool lengths = p.spacingMode == SpacingMode::Length || p.spacingMode == SpacingMode::Fixed;
      p.spacing = Num(c, "spacing", 0) * (lengths ? scale : 1.0f);
      p.mixRotate = Num(c, "mixRotate", 1);
      p.mixX = Num(c, "mixX", 1);
      p.mixY = Num(c, "mixY", p.mixX);
      data.path.push_back(std::move(p));
    }
  }
  return Status::Ok();
}

// ---- update order

void BuildUpdateOrder(Skeleton& skeleton, std::vector<UpdateStep>& out) {
  const SkeletonData& data = skeleton.data();
  const Skin* skin = skeleton.skin();
  // Whether the current skin names `name` in its list `list`.
  auto listed = [&](std::vector<std::string> Skin::*list, const std::string& name) {
    if (!skin) return false;
    const std::vector<std::string>& names = skin->*list;
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const size_t n = data.bones.size();
  // Bones of a skin act only while it is on, and so do their children.
  for (size_t i = 0; i < n; ++i) {
    const BoneData& b = data.bones[i];
    bool active = !b.skinRequired || listed(&Skin::bones, b.name);
    // This reads the parent's flag as set earlier in the same loop, so parents must come before
    // their children in data.bones.
    if (b.parent >= 0 && !skeleton.bones[static_cast<size_t>(b.parent)].active) active = false;
    skeleton.bones[i].active = active;
  }
  out.clear();
  // True while the steps listed so far leave the bone posed; settle clears it again for bones that
  // a constraint has disturbed.
  std::vector<bool> sorted(n, false);
  auto sortBone = [&](auto& self, int bone) -> void {
    if (bone < 0 || sorted[static_cast<size_t>(bone)] || !skeleton.bones[static_cast<size_t>(bone)].active) return;
    // The parent goes in first, as a bone's world transform is built on its parent's. The
    // recursion stops at a root or at a bone already sorted.
    self(self, data.bones[static_cast<size_t>(bone)].parent);
    out.push_back({UpdateStep::Kind::Bone, bone});
    sorted[static_cast<size_t>(bone)] = true;
  };
  // The constraint poses its bones; whatever hangs below them is posed again after it.
  auto settle = [&](const std::vector<int>& bones) {
    // The constraint's own bones get no step here, because the Apply functions pose them. With
    // bones 0, 1, 2 in a chain and a constraint on 1, the list runs: bone 0, the constraint, bone
    // 2.
    for (int b : bones) sorted[static_cast<size_t>(b)] = true;
    std::vector<bool> below(n, false);
    for (size_t i = 0; i < n; ++i) {
      const int p = data.bones[i].parent;
      if (p < 0) continue;
      const bool moved = std::find(bones.begin(), bones.end(), p) != bones.end();
      // One pass finds all descendants, again because parents have lower indices than their
      // children.
      if (moved || below[static_cast<size_t>(p)]) below[i] = true;
    }
    for (size_t i = 0; i < n; ++i) {
      // A descendant loses its mark and can be listed a second time. A bone the constraint itself
      // moves keeps the mark even when it hangs below another moved one.
      if (below[i] && std::find(bones.begin(), bones.end(), static_cast<int>(i)) == bones.end()) sorted[i] = false;
    }
  };
  auto bonesActive = [&](const std::vector<int>& bones) {
    return std::all_of(bones.begin(), bones.end(), [&](int b) { return skeleton.bones[static_cast<size_t>(b)].active; });
  };
  struct Item {
    UpdateStep::Kind kind;
    int index, order;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < data.ik.size(); ++i) items.push_back({UpdateStep::Kind::Ik, static_cast<int>(i), data.ik[i].order});
  for (size_t i = 0; i < data.transform.size(); ++i) {
    items.push_back({UpdateStep::Kind::Transform, static_cast<int>(i), data.transform[i].order});
  }
  for (size_t i = 0; i < data.path.size(); ++i) items.push_back({UpdateStep::Kind::Path, static_cast<int>(i), data.path[i].order});
  // A stable sort settles equal orders: IK before transform before path, and file order within a
  // kind.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  for (const Item& item : items) {
    const size_t i = static_cast<size_t>(item.index);
    switch (item.kind) {
      case UpdateStep::Kind::Ik: {
        const IkConstraintData& c = data.ik[i];
        const bool active = bonesActive(c.bones) && skeleton.bones[static_cast<size_t>(c.target)].active &&
                            (!c.skinRequired || listed(&Skin::ik, c.name));
        // The flag is stored even when false, so a constraint switched off by a skin change does
        // not keep its old state.
        skeleton.ik[i].active = active;
        if (!active) break;
        sortBone(sortBone, c.target);
        // Only the first bone's parent is needed, since a second bone is a child of the first and
        // ApplyIk poses both.
        sortBone(sortBone, data.bones[static_cast<size_t>(c.bones[0])].parent);
        out.push_back({item.kind, item.index});
        settle(c.bones);
        break;
      }
      case UpdateStep::Kind::Transform: {
        const TransformConstraintData& c = data.transform[i];
        const bool active = bonesActive(c.bones) && skeleton.bones[static_cast<size_t>(c.target)].active &&
                            (!c.skinRequired || listed(&Skin::transform, c.name));
        skeleton.transform[i].active = active;
        if (!active) break;
        sortBone(sortBone, c.target);
        for (int b : c.bones) sortBone(sortBone, data.bones[static_cast<size_t>(b)].parent);
        out.push_back({item.kind, item.index});
        settle(c.bones);
        break;
      }
      case UpdateStep::Kind::Path: {
        const PathConstraintData& c = data.path[i];
        const int slotBone = data.slots[static_cast<size_t>(c.target)].bone;
        const bool active = bonesActive(c.bones) && skeleton.bones[static_cast<size_t>(slotBone)].active &&
                            (!c.skinRequired || listed(&Skin::path, c.name));
        skeleton.path[i].active = active;
        if (!active) break;
        sortBone(sortBone, slotBone);
        // A weighted path follows bones of its own.
        for (const auto& s : data.skins) {
          for (const auto& [key, attachment] : s->attachments) {
            if (key.first != c.target) continue;
            if (const auto* path = As<PathAttachment>(attachment.get())) {
              // The list holds runs of a count followed by that many bone indices, one after
              // another: 2, 4, 7, 1, 4 sorts bones 4 and 7, then 4 again, which does nothing. The
              // check on k stops at the end of a list cut short.
              for (size_t k = 0; k < path->bones.size();) {
                const int count = path->bones[k++];
                for (int j = 0; j < count && k < path->bones.size(); ++j) sortBone(sortBone, path->bones[k++]);
              }
            }
          }
        }
        for (int b : c.bones) sortBone(sortBone, data.bones[static_cast<size_t>(b)].parent);
        out.push_back({item.kind, item.index});
        settle(c.bones);
        break;
      }
      case UpdateStep::Kind::Bone:
        break;
    }
  }
  // Whatever no constraint asked for, or a constraint has disturbed since, is posed last.
  for (size_t b = 0; b < n; ++b) sortBone(sortBone, static_cast<int>(b));
}

// ---- IK

namespace {

const Affine2D* ParentWorld(const Skeleton& skeleton, int bone) {
  const int p = skeleton.data().bones[static_cast<size_t>(bone)].parent;
  return p >= 0 ? &skeleton.bones[static_cast<size_t>(p)].world : nullptr;
}

// Where `point` lies in the frame in which the bone's own rotation is measured.
glm::vec2 InRotationFrame(const Skeleton& skeleton, int bone, glm::vec2 point) {
  const Affine2D* parent = ParentWorld(skeleton, bone);
  const Inherit inherit = skeleton.data().bones[static_cast<size_t>(bone)].inherit;
  // For these modes the point stays in skeleton space, so the parent's rotation and scale do not
  // enter the angle. The other modes measure it in the parent's space.
  if (!parent || inherit == Inherit::OnlyTranslation || inherit == Inherit::NoRotationOrReflection) return point;
  return parent->Inverse().Apply(point);
}

void IkOne(Skeleton& skeleton, int bone, glm::vec2 target, const IkConstraintData& data, const IkConstraint& c) {
  Skeleton::Bone& b = skeleton.bones[static_cast<size_t>(bone)];
  BoneLocal& a = b.applied;
  const glm::vec2 from = InRotationFrame(skeleton, bone, Origin(b.world));
  // Both points go through the same frame, so its translation cancels and only the direction and
  // distance remain.
  const glm::vec2 d = InRotationFrame(skeleton, bone, target) - from;
  // A target on the bone's origin gives no direction to turn to, so the bone keeps its pose.
  if (std::hypot(d.x, d.y) < 1e-5f) return;
  // The x axis points along rotation plus shear x, so the shear is taken off the wanted angle.
  // From 170 to -170 the difference of -340 wraps to 20, and a mix of 0.5 ends at 180 instead of
  // swinging back through 0.
  a.rotation += Wrap(AngleOf(d) - a.shearX - a.rotation) * c.mix;
  const float length = skeleton.data().bones[static_cast<size_t>(bone)].length * a.scaleX;
  const float dist = std::hypot(d.x, d.y);
  if (std::fabs(length) > 1e-4f && ((c.compress && dist < std::fabs(length)) || (c.stretch && dist > std::fabs(length)))) {
    // A bone of length 100 with its target at 150 and a mix of 0.5 gets a factor of 1.25, half of
    // the way to 1.5. A mix of 1 makes it just reach. The absolute length keeps the factor
    // positive for a negative scaleX.
    const float s = (dist / std::fabs(length) - 1) * c.mix + 1;
    a.scaleX *= s;
    if (data.uniform) a.scaleY *= s;
  }
  skeleton.UpdateBone(bone);
}

// Measures the two links as they stand, solves the triangle they form with the target, and adds
// the mixed angle differences to the applied rotations. Both bones must have a current world
// transform on entry.
void IkTwo(Skeleton& skeleton, int parent, int child, glm::vec2 target, const IkConstraint& c) {
  Skeleton::Bone& p = skeleton.bones[static_cast<size_t>(parent)];
  Skeleton::Bone& ch = skeleton.bones[static_cast<size_t>(child)];
  const float childLength = skeleton.data().bones[static_cast<size_t>(child)].length;
  // Solved in the frame where the parent's rotation turns the chain rigidly.
  auto frame = [&](glm::vec2 v) { return InRotationFrame(skeleton, parent, v); };
  const glm::vec2 p0 = frame(Origin(p.world));
  const glm::vec2 c0 = frame(Origin(ch.world));
  const glm::vec2 tip = frame(ch.world.Apply({childLength, 0}));
  glm::vec2 t = frame(target) - p0;
  const float l1 = std::hypot(c0.x - p0.x, c0.y - p0.y), l2 = std::hypot(tip.x - c0.x, tip.y - c0.y);
  // With the child sitting on the parent's origin, the first link has no direction to turn.
  if (l1 < 1e-5f) {
    skeleton.UpdateBone(child);
    return;
  }
  float d = std::hypot(t.x, t.y);
  // Softness: from `softness` short of full reach the chain eases out, straightening fully only
  // `softness` beyond it.
  const float reach = l1 + l2, soft = c.softness;
  if (soft > 0 && d > 1e-5f) {
    // With a reach of 100 and a softness of 10, easing starts at a distance of 90. At 100, q is
    // -0.5 and the eased distance 97.5; from 110 on, q is 0 and it stays at 100.
    const float over = d - reach + soft;
    if (over > 0) {
      const float q = std::min(1.0f, over / (soft * 2)) - 1;
      const float eased = reach - soft * q * q;
      // The vector shrinks together with d, so the direction to the target is unchanged.
      t *= eased / d;
      d = eased;
    }
  }
  if (c.stretch && d > reach && reach > 1e-5f) {
    p.applied.scaleX *= (d / reach - 1) * c.mix + 1;
  }
  // Law of cosines for the turn from the first link to the second: links of 1 and 1 with the
  // target at 2 give 1, a straight chain, and at the square root of 2 they give 0, a right angle.
  float cosine = l2 > 1e-5f && d > 1e-5f ? (d * d - l1 * l1 - l2 * l2) / (2 * l1 * l2) : 1.0f;
  // A target out of reach, or too near for links of unequal length, takes the value outside -1 to
  // 1, where acos gives NaN. The clamp leaves the chain straight or folded back.
  cosine = std::clamp(cosine, -1.0f, 1.0f);
  // Two mirrored solutions reach the same point; the sign picks the side the joint bends to.
  const float bend = std::acos(cosine) * static_cast<float>(c.bendDirection);
  const float toTarget = d > 1e-5f ? std::atan2(t.y, t.x) : std::atan2(c0.y - p0.y, c0.x - p0.x);
  // The bent second link carries the tip off the first link's line, and the first link turns back
  // by that angle. With equal links, a bend of 90 and the target at 0 degrees, it points to -45
  // and the second link to 45.
  const float first = (toTarget - std::atan2(l2 * std::sin(bend), l1 + l2 * std::cos(bend))) / kDeg;
  // Current angles come from the measured positions, not from the local rotations, so a child that
  // sits off the parent's x axis is still solved correctly, and only differences are added.
  const float parentAngle = AngleOf(c0 - p0);
  const float childRelative = l2 > 1e-5f ? AngleOf(tip - c0) - parentAngle : 0.0f;
  p.applied.rotation += Wrap(first - parentAngle) * c.mix;
  // The child's rotation is measured in the parent's frame, which a mirrored parent turns the other way.
  const float mirror = Det(p.applied.Matrix()) < 0 ? -1.0f : 1.0f;
  ch.applied.rotation += Wrap(bend / kDeg - childRelative) * mirror * c.mix;
  // The parent goes first, because the child's world transform is built on it.
  skeleton.UpdateBone(parent);
  skeleton.UpdateBone(child);
}

}  // namespace

void ApplyIk(Skeleton& skeleton, int index) {
  const IkConstraintData& data = skeleton.data().ik[static_cast<size_t>(index)];
  const IkConstraint& c = skeleton.ik[static_cast<size_t>(index)];
  // These bones have no step of their own ahead of the constraint, so they are posed here from
  // their applied values. This comes before the mix test, so that a mix of 0 still leaves them
  // posed.
  for (int b : data.bones) skeleton.UpdateBone(b);
  if (c.mix == 0) return;
  const glm::vec2 target = Origin(skeleton.bones[static_cast<size_t>(data.target)].world);
  if (data.bones.size() == 1) IkOne(skeleton, data.bones[0], target, data, c);
  else IkTwo(skeleton, data.bones[0], data.bones[1], target, c);
}

// ---- transform

namespace {

// Turns the linear part of `m` by `degrees`.
void Turn(Affine2D& m, float degrees) {
  // Only the linear part is copied back, so the bone turns about its own origin and its position
  // stays.
  const Affine2D r = m.Rotated(degrees * kDeg);
  m.a = r.a;
  m.b = r.b;
  m.c = r.c;
  m.d = r.d;
}

// Scales each world axis along its own direction, so their angles, and with them any shear, stay
// the same unless a factor is negative.
void ScaleAxes(Affine2D& m, float sx, float sy) {
  m.a *= sx;
  m.b *= sx;
  m.c *= sy;
  m.d *= sy;
}

// Points the y axis at `degrees`, keeping its length.
void AimY(Affine2D& m, float degrees) {
  const float len = std::hypot(m.c, m.d);
  m.c = std::cos(degrees * kDeg) * len;
  m.d = std::sin(degrees * kDeg) * len;
}

// Changes the world transform in place, in the order rotation, position, scale, shear, and derives
// the local values at the end. The bone must be posed before the call.
void TransformWorld(Skeleton& skeleton, const TransformConstraintData& data, const TransformConstraint& c, int bone) {
  Skeleton::Bone& b = skeleton.bones[static_cast<size_t>(bone)];
  const Affine2D& t = skeleton.bones[static_cast<size_t>(data.target)].world;
  Affine2D& w = b.world;
  // A mirrored target turns its offsets the other way.
  const float sign = Det(t) < 0 ? -1.0f : 1.0f;
  const float offRotation = data.offsetRotation * sign, offShear = data.offsetShearY * sign;
  // The offset is a point in the target's own space, so it turns and scales with the target.
  const glm::vec2 at = t.Apply({data.offsetX, data.offsetY});
  if (!data.relative) {
    if (c.mixRotate != 0) Turn(w, Wrap(AngleOf(XAxis(t)) - AngleOf(XAxis(w)) + offRotation) * c.mixRotate);
    w.tx += (at.x - w.tx) * c.mixX;
    w.ty += (at.y - w.ty) * c.mixY;
    const float sx = std::hypot(w.a, w.b), sy = std::hypot(w.c, w.d);
    const float tsx = std::hypot(t.a, t.b), tsy = std::hypot(t.c, t.d);
    // The factor is the mixed length over the present one: a length of 2 going to 4 at mix 0.5
    // gives 1.5, so the axis ends at 3. An axis with almost no length is left alone, since the
    // division would blow up.
    ScaleAxes(w, sx > 1e-5f ? (sx + (tsx - sx + data.offsetScaleX) * c.mixScaleX) / sx : 1.0f,
              sy > 1e-5f ? (sy + (tsy - sy + data.offsetScaleY) * c.mixScaleY) / sy : 1.0f);
    if (c.mixShearY != 0) {
      // The lean is the angle from the x axis to the y axis, 90 for a transform without shear or
      // mirroring. It is read after the turn, which moves both axes alike and so does not alter
      // it.
      const float targetLean = AngleOf(YAxis(t)) - AngleOf(XAxis(t));
      const float lean = AngleOf(YAxis(w)) - AngleOf(XAxis(w));
      AimY(w, AngleOf(YAxis(w)) + Wrap(targetLean - lean + offShear) * c.mixShearY);
    }
  } else {
    // In relative mode the target's whole rotation is added on top of the bone's own, so the
    // bone's angle is not subtracted.
    if (c.mixRotate != 0) Turn(w, Wrap(AngleOf(XAxis(t)) + offRotation) * c.mixRotate);
    w.tx += at.x * c.mixX;
    w.ty += at.y * c.mixY;
    // A scale of 1 is neutral: a target axis of length 3 at mix 0.5 multiplies the bone's by 2.
    ScaleAxes(w, (std::hypot(t.a, t.b) - 1 + data.offsetScaleX) * c.mixScaleX + 1,
              (std::hypot(t.c, t.d) - 1 + data.offsetScaleY) * c.mixScaleY + 1);
    if (c.mixShearY != 0) {
      // Taking off the right angle leaves just the target's shear, so an unsheared target adds
      // nothing.
      const float targetLean = AngleOf(YAxis(t)) - AngleOf(XAxis(t)) - 90;
      AimY(w, AngleOf(YAxis(w)) + Wrap(targetLean + offShear) * c.mixShearY);
    }
  }
  // Later steps work from the applied values, such as IkOne or TransformLocal, so they must
  // describe the world transform just made.
  b.applied = BoneLocalFromWorld(w, ParentWorld(skeleton, bone), skeleton.data().bones[static_cast<size_t>(bone)].inherit);
}

// Mixes the applied local values of the target and the bone directly, without regard to how their
// parents differ, and builds the world transform only once at the end.
void TransformLocal(Skeleton& skeleton, const TransformConstraintData& data, const TransformConstraint& c, int bone) {
  BoneLocal& a = skeleton.bones[static_cast<size_t>(bone)].applied;
  const BoneLocal& t = skeleton.bones[static_cast<size_t>(data.target)].applied;
  if (!data.relative) {
    a.rotation += Wrap(t.rotation + data.offsetRotation - a.rotation) * c.mixRotate;
    a.x += (t.x + data.offsetX - a.x) * c.mixX;
    a.y += (t.y + data.offsetY - a.y) * c.mixY;
    a.scaleX += (t.scaleX - a.scaleX + data.offsetScaleX) * c.mixScaleX;
    a.scaleY += (t.scaleY - a.scaleY + data.offsetScaleY) * c.mixScaleY;
    a.shearY += Wrap(t.shearY + data.offsetShearY - a.shearY) * c.mixShearY;
  } else {
    // No wrapping here: a target rotation of 270 at mix 0.5 adds 135, where the world variant sees
    // -90 and turns by -45.
    a.rotation += (t.rotation + data.offsetRotation) * c.mixRotate;
    a.x += (t.x + data.offsetX) * c.mixX;
    a.y += (t.y + data.offsetY) * c.mixY;
    a.scaleX *= (t.scaleX - 1 + data.offsetScaleX) * c.mixScaleX + 1;
    a.scaleY *= (t.scaleY - 1 + data.offsetScaleY) * c.mixScaleY + 1;
    a.shearY += (t.shearY + data.offsetShearY) * c.mixShearY;
  }
  skeleton.UpdateBone(bone);
}

}  // namespace

void ApplyTransform(Skeleton& skeleton, int index) {
  const TransformConstraintData& data = skeleton.data().transform[static_cast<size_t>(index)];
  const TransformConstraint& c = skeleton.transform[static_cast<size_t>(index)];
  for (int b : data.bones) {
    if (data.local) {
      TransformLocal(skeleton, data, c, b);
    } else {
      // TransformWorld starts from the world transform, so it has to be current. Bones run in list
      // order, and one listed after its parent is posed on the parent's new transform.
      skeleton.UpdateBone(b);
      TransformWorld(skeleton, data, c, b);
    }
  }
}

// ---- path

namespace {

glm::vec2 Cubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float s) {
  const float u = 1 - s;
  return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

glm::vec2 CubicTangent(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float s) {
  const float u = 1 - s;
  return 3 * u * u * (p1 - p0) + 6 * u * s * (p2 - p1) + 3 * s * s * (p3 - p2);
}

constexpr int kSegments = 16;  // arc-length samples per curve

// The path's curves in skeleton space, with their sampled arc lengths.
struct PathShape {
  // Borrowed from the constraint's vertex buffer, x and y in turn; the shape is valid only while
  // that buffer is left alone.
  const std::vector<float>* v = nullptr;
  size_t points = 0;
  bool closed = false;
  size_t curves = 0;
  glm::vec2 Point(size_t i) const {
    i %= points;
    return {(*v)[i * 2], (*v)[i * 2 + 1]};
  }
  void Controls(size_t curve, glm::vec2 out[4]) const {
    // The first point is a handle ahead of the first knot, so curve 0 takes points 1 to 4 and
    // curve 1 takes 4 to 7, sharing the knot. On a closed path of 6 points the index wraps, and
    // curve 1 ends at point 1, where curve 0 began.
    for (size_t k = 0; k < 4; ++k) out[k] = Point(curve * 3 + 1 + k);
  }
};

}  // namespace

void ApplyPath(Skeleton& skeleton, int index) {
  const SkeletonData& sd = skeleton.data();
  const PathConstraintData& data = sd.path[static_cast<size_t>(index)];
  PathConstraint& c = skeleton.path[static_cast<size_t>(index)];
  for (int b : data.bones) skeleton.UpdateBone(b);
  // The slot may hold another kind of attachment, or none, at this moment; the bones then keep the
  // plain pose they were just given.
  const auto* path = As<PathAttachment>(skeleton.slots[static_cast<size_t>(data.target)].attachment);
  if (!path || (c.mixRotate == 0 && c.mixX == 0 && c.mixY == 0)) return;
  c.vertices.resize(static_cast<size_t>(path->worldVerticesLength));
  path->ComputeWorldVertices(skeleton, data.target, c.vertices.data());
  PathShape shape;
  shape.v = &c.vertices;
  shape.points = c.vertices.size() / 2;
  shape.closed = path->closed;
  // Six points are the least for an open path, one curve with an unused handle at either end. A
  // closed path manages with three, using its single knot as both start and end.
  if (shape.points < 6 && !(shape.closed && shape.points >= 3)) return;
  shape.curves = shape.closed ? shape.points / 3 : shape.points / 3 - 1;
  if (shape.curves == 0) return;
  // Cumulative arc lengths at every sample.
  c.lengths.resize(shape.curves * kSegments + 1);
  c.lengths[0] = 0;
  for (size_t k = 0; k < shape.curves; ++k) {
    glm::vec2 q[4];
    shape.Controls(k, q);
    glm::vec2 last = q[0];
    for (int s = 1; s <= kSegments; ++s) {
      const glm::vec2 at = Cubic(q[0], q[1], q[2], q[3], static_cast<float>(s) / kSegments);
      const size_t i = k * kSegments + static_cast<size_t>(s);
      c.lengths[i] = c.lengths[i - 1] + std::hypot(at.x - last.x, at.y - last.y);
      last = at;
    }
  }
  const float total = c.lengths.back();
  // A path without length has no usable direction, and wrapping a distance by it would divide by
  // zero.
  if (total <= 1e-5f) return;
  // Point and tangent angle at arc distance `dist`; open paths run on straight past their ends.
  auto sample = [&](float dist, glm::vec2& point) -> float {
    if (shape.closed) {
      dist = std::fmod(dist, total);
      // fmod keeps the sign: -30 on a path of 100 stays -30 and becomes 70 here.
      if (dist < 0) dist += total;
    }
    glm::vec2 q[4];
    if (!shape.closed && (dist < 0 || dist > total)) {
      const bool start = dist < 0;
      shape.Controls(start ? 0 : shape.curves - 1, q);
      const glm::vec2 end = start ? q[0] : q[3];
      glm::vec2 dir = CubicTangent(q[0], q[1], q[2], q[3], start ? 0.0f : 1.0f);
      const float len = std::hypot(dir.x, dir.y);
      // The tangent vanishes when the end handle lies on its knot; the x axis stands in, to avoid
      // dividing by zero.
      dir = len > 1e-6f ? dir / len : glm::vec2(1, 0);
      // Ahead of the start the distance is negative and walks back against the direction; 120 on a
      // path of 100 goes 20 past the end.
      point = end + dir * (start ? dist : dist - total);
      return AngleOf(dir);
    }
    size_t curve = 0;
    float s = 0;
    if (path->constantSpeed) {
      const auto it = std::upper_bound(c.lengths.begin(), c.lengths.end(), dist);
      // Index i is the sample that closes the segment holding `dist`. The lower limit keeps i - 1
      // valid, and the upper one puts a distance equal to the total into the last segment.
      size_t i = static_cast<size_t>(std::clamp<long>(it - c.lengths.begin(), 1, static_cast<long>(c.lengths.size()) - 1));
      const float span = c.lengths[i] - c.lengths[i - 1];
      const float f = span > 0 ? (dist - c.lengths[i - 1]) / span : 0.0f;
      curve = (i - 1) / kSegments;
      // With i = 19 and f = 0.5, the curve is 18 / 16 = 1 and s is (2 + 0.5) / 16, about 0.156.
      s = (static_cast<float>((i - 1) % kSegments) + f) / kSegments;
    } else {
      // Even spacing in each curve's parameter, the curves sharing the length by their own lengths.
      while (curve + 1 < shape.curves && c.lengths[(curve + 1) * kSegments] < dist) ++curve;
      const float a = c.lengths[curve * kSegments], b = c.lengths[(curve + 1) * kSegments];
      s = b > a ? (dist - a) / (b - a) : 0.0f;
    }
    shape.Controls(curve, q);
    point = Cubic(q[0], q[1], q[2], q[3], s);
    return AngleOf(CubicTangent(q[0], q[1], q[2], q[3], s));
  };
  const size_t count = data.bones.size();
  float boneLengths = 0;
  for (int b : data.bones) {
    // Measured along the world x axis, so scale from the bone and its parents counts. The sum is
    // taken before the loop below, which may rescale bones.
    const Affine2D& w = skeleton.bones[static_cast<size_t>(b)].world;
    boneLengths += sd.bones[static_cast<size_t>(b)].length * std::hypot(w.a, w.b);
  }
  float dist = data.positionMode == PositionMode::Percent ? c.position * total : c.position;
  for (size_t k = 0; k < count; ++k) {
    const int bone = data.bones[k];
    Skeleton::Bone& b = skeleton.bones[static_cast<size_t>(bone)];
    Affine2D& w = b.world;
    const float length = sd.bones[static_cast<size_t>(bone)].length * std::hypot(w.a, w.b);
    float space = c.spacing;
    switch (data.spacingMode) {
      case SpacingMode::Length: space = length + c.spacing; break;
      case SpacingMode::Fixed: break;
      case SpacingMode::Percent: space = c.spacing * total; break;
      // Spreads the spacing by bone length: lengths 30 and 10 with spacing 1 on a path of 200 give
      // gaps of 150 and 50.
      case SpacingMode::Proportional: space = boneLengths > 0 ? c.spacing * total * length / boneLengths : 0.0f; break;
    }
    glm::vec2 point;
    float angle = sample(dist, point);
    if (data.rotateMode != RotateMode::Tangent) {
      glm::vec2 ahead;
      // The chain modes aim the bone at the spot where the next one will be placed, not along the
      // curve. If the two spots coincide, the tangent angle stands.
      sample(dist + space, ahead);
      const glm::vec2 toward = ahead - point;
      if (std::hypot(toward.x, toward.y) > 1e-5f) angle = AngleOf(toward);
      if (data.rotateMode == RotateMode::ChainScale && length > 1e-5f) {
        // Stretches only the x axis to span the gap: a length of 40 over a gap of 50 at mix 1
        // gives 1.25. The rotation mix governs this too.
        const float s = (std::hypot(toward.x, toward.y) / length - 1) * c.mixRotate + 1;
        w.a *= s;
        w.b *= s;
      }
    }
    w.tx += (point.x - w.tx) * c.mixX;
    w.ty += (point.y - w.ty) * c.mixY;
    if (c.mixRotate != 0) {
      // On a mirrored bone the offset counts the other way round.
      const float offset = Det(w) < 0 ? -data.offsetRotation : data.offsetRotation;
      Turn(w, Wrap(angle + offset - AngleOf(XAxis(w))) * c.mixRotate);
    }
    // A parent earlier in the list already has its new world transform, so the child's local
    // values are taken against that one.
    b.applied = BoneLocalFromWorld(w, ParentWorld(skeleton, bone), sd.bones[static_cast<size_t>(bone)].inherit);
    dist += space;
  }
}

}  // namespace kestrova::skeletal::spine
