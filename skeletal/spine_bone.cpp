#include "skeletal/spine_bone.h"

#include <cmath>

namespace kestrova::skeletal::spine {

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// The linear part of `m`, placed at (x, y).
Affine2D Linear(const Affine2D& m, float x = 0, float y = 0) { return {m.a, m.b, m.c, m.d, x, y}; }

}  // namespace

std::optional<Inherit> ReadInherit(const std::string& name) {
  if (name == "normal") return Inherit::Normal;
  if (name == "onlyTranslation") return Inherit::OnlyTranslation;
  if (name == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
  if (name == "noScale") return Inherit::NoScale;
  if (name == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
  return std::nullopt;
}

Affine2D BoneWorld(const BoneLocal& local, const Affine2D* parent, Inherit inherit) {
  const Affine2D l = local.Matrix();
  if (!parent) return l;
  const Affine2D& p = *parent;
  const glm::vec2 at = p.Apply({local.x, local.y});
  switch (inherit) {
    case Inherit::Normal:
      return p * l;
    case Inherit::OnlyTranslation:
      return Linear(l, at.x, at.y);
    case Inherit::NoRotationOrReflection: {
      // The parent's scale along its own axes, without its turn or mirror.
      const float sx = std::hypot(p.a, p.b);
      const float det = std::fabs(p.a * p.d - p.b * p.c);
      const Affine2D scale = sx > 1e-5f ? Affine2D{sx, 0, 0, det / sx, 0, 0}
                                        : Affine2D{0, 0, 0, std::hypot(p.c, p.d), 0, 0};
      return Linear(scale * Linear(l), at.x, at.y);
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection: {
      // The bone's x axis points where the parent turns its local rotation; the axes stay unit
      // length and square before the bone's own shear and scale.
      const float r = local.rotation * kDeg;
      glm::vec2 u{p.a * std::cos(r) + p.c * std::sin(r), p.b * std::cos(r) + p.d * std::sin(r)};
      const float len = std::hypot(u.x, u.y);
      u = len > 1e-5f ? u / len : glm::vec2(std::cos(r), std::sin(r));
      glm::vec2 v{-u.y, u.x};
      if (inherit == Inherit::NoScale && p.a * p.d - p.b * p.c < 0) v = -v;
      BoneLocal own = local;
      own.rotation = 0;
      const Affine2D frame{u.x, u.y, v.x, v.y, 0, 0};
      return Linear(frame * Linear(own.Matrix()), at.x, at.y);
    }
  }
  return p * l;
}

BoneLocal BoneLocalFromWorld(const Affine2D& world, const Affine2D* parent, Inherit inherit) {
  Affine2D l = world;
  if (parent) {
    const Affine2D inv = parent->Inverse();
    const glm::vec2 at = inv.Apply({world.tx, world.ty});
    l = inherit == Inherit::OnlyTranslation ? Linear(world) : Linear(inv) * Linear(world);
    l.tx = at.x;
    l.ty = at.y;
  }
  BoneLocal out;
  out.x = l.tx;
  out.y = l.ty;
  out.scaleX = std::hypot(l.a, l.b);
  const float det = l.a * l.d - l.b * l.c;
  out.rotation = std::atan2(l.b, l.a) / kDeg;
  if (out.scaleX > 1e-5f) {
    // y axis = scaleY * (-sin(r + shearY), cos(r + shearY)): its component across x is det / scaleX.
    const float dot = l.a * l.c + l.b * l.d;
    out.scaleY = std::copysign(std::hypot(l.c, l.d), det);
    const float across = det / out.scaleX, along = dot / out.scaleX;
    out.shearY = out.scaleY != 0 ? std::atan2(-along / out.scaleY, across / out.scaleY) / kDeg : 0;
  } else {
    out.scaleY = std::hypot(l.c, l.d);
    out.rotation = 0;
    out.shearY = std::atan2(l.d, l.c) / kDeg - 90;
  }
  return out;
}

}  // namespace kestrova::skeletal::spine
