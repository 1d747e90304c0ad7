/*
 * Turns the events and animations of a skeleton's JSON into timelines, and plays those timelines
 * onto a Skeleton. Reading resolves each name to an index or a pointer into the SkeletonData, so
 * its bones, slots, skins and constraints must be there first, and ReadEvents has to run before
 * ReadAnimations. Every timeline is filled through ReadFrames, which checks the key times and lays
 * out values and curve handles in the fixed strides that ValueAt and Percent index by. At play
 * time Apply finds the current key and blends local bone values, slots, draw order and constraint
 * values towards it. It leaves world transforms alone, so the skeleton has to be updated
 * afterwards; events are fetched separately with CollectEvents.
 */
#include "skeletal/spine_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "skeletal/json_fields.h"
#include "skeletal/skeleton_spine.h"
#include "skeletal/spine_animation_json.h"
#include "skeletal/spine_attachment.h"
#include "skeletal/spine_attachment_json.h"

namespace kestrova::skeletal::spine {

using nlohmann::json;
using json_fields::Bool;
using json_fields::HexColor;
using json_fields::Int;
using json_fields::Num;
using json_fields::Str;
using platform::Status;

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Add and Multiply are the `pose` functions of Apply's axis timelines: translate and shear keys
// are offsets from the setup value, scale keys are factors of it. A setup scale of 2 with a key of
// 1.5 gives 3.
float Add(float setup, float key) { return setup + key; }
float Multiply(float setup, float key) { return setup * key; }

// Degrees wrapped into (-180, 180].
float Wrap(float degrees) {
  // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction by a
  // full turn is enough: 350 becomes -10, 540 becomes 180, and -180 becomes 180.
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

// Property identities, so that an entry mixing in can tell which of the mixed-out entry's
// properties it keys itself.
enum Property : uint32_t {
  kRotate = 1, kX, kY, kScaleX, kScaleY, kShearX, kShearY, kRgb, kAlpha, kDark, kAttachment, kDeform,
  kDrawOrder, kIk, kTransform, kPathPosition, kPathSpacing, kPathMix
};
// The property sits in the top 8 bits and the target index in the low 24, so kX (2) of bone 5 is
// 0x02000005. Targets must be non-negative and below 2^24, or they would run into the property
// bits.
constexpr uint32_t Id(Property p, int target) { return (static_cast<uint32_t>(p) << 24) | static_cast<uint32_t>(target); }

// Lists what a timeline writes, split as finely as timelines can overlap: a Translate yields both
// axes, so it shares kX with a TranslateX on the same bone, and an Rgba shares kAlpha with an
// Alpha. A kind that writes a new value in Apply needs its property here too, or mixing will not
// see that it is keyed.
void PropertiesOf(const Timeline& tl, std::vector<uint32_t>& out) {
  using K = Timeline::Kind;
  const int t = tl.target;
  switch (tl.kind) {
    case K::Rotate: out.push_back(Id(kRotate, t)); break;
    case K::Translate: out.push_back(Id(kX, t)); out.push_back(Id(kY, t)); break;
    case K::TranslateX: out.push_back(Id(kX, t)); break;
    case K::TranslateY: out.push_back(Id(kY, t)); break;
    case K::Scale: out.push_back(Id(kScaleX, t)); out.push_back(Id(kScaleY, t)); break;
    case K::ScaleX: out.push_back(Id(kScaleX, t)); break;
    case K::ScaleY: out.push_back(Id(kScaleY, t)); break;
    case K::Shear: out.push_back(Id(kShearX, t)); out.push_back(Id(kShearY, t)); break;
    case K::ShearX: out.push_back(Id(kShearX, t)); break;
    case K::ShearY: out.push_back(Id(kShearY, t)); break;
    case K::Rgba: out.push_back(Id(kRgb, t)); out.push_back(Id(kAlpha, t)); break;
    case K::Rgb: out.push_back(Id(kRgb, t)); break;
    case K::Alpha: out.push_back(Id(kAlpha, t)); break;
    case K::Rgba2: out.push_back(Id(kRgb, t)); out.push_back(Id(kAlpha, t)); out.push_back(Id(kDark, t)); break;
    case K::Rgb2: out.push_back(Id(kRgb, t)); out.push_back(Id(kDark, t)); break;
    case K::Attachment: out.push_back(Id(kAttachment, t)); break;
    case K::Deform: out.push_back(Id(kDeform, t)); break;
    // There is one draw order per skeleton, so the target is always 0; Apply asks for its weight
    // with the same 0.
    case K::DrawOrder: out.push_back(Id(kDrawOrder, 0)); break;
    // Events pose nothing, so there is no property to mix.
    case K::Event: break;
    case K::Ik: out.push_back(Id(kIk, t)); break;
    case K::Transform: out.push_back(Id(kTransform, t)); break;
    case K::PathPosition: out.push_back(Id(kPathPosition, t)); break;
    case K::PathSpacing: out.push_back(Id(kPathSpacing, t)); break;
    case K::PathMix: out.push_back(Id(kPathMix, t)); break;
  }
}

}  // namespace

// ---- curves

float BezierValue(float x, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2, float y2) {
  // These two returns also cover an empty span: when x1 equals x2 one of them is taken, so the
  // divisions by x2 - x1 below never see zero and the clamps get ordered bounds.
  if (x <= x1) return y1;
  if (x >= x2) return y2;
  // A handle outside the span could make x(s) turn back, and one x would then have several values
  // of s. Only the x parts are clamped; the y handles may overshoot the end values.
  cx1 = std::clamp(cx1, x1, x2);
  cx2 = std::clamp(cx2, x1, x2);
  // x(s) grows with s once the handles lie within the span: solve x(s) = x by Newton steps
  // kept inside a shrinking bracket (a bisection where a step would leave it), then read y(s).
  auto at = [](float s, float p0, float p1, float p2, float p3) {
    const float u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
  };
  // The tolerance scales with the span, so short and long gaps between keys are solved to the same
  // relative precision. The first guess for s is the linear one.
  const float tolerance = (x2 - x1) * 1e-7f;
  float lo = 0, hi = 1, s = (x - x1) / (x2 - x1);
  for (int i = 0; i < 40; ++i) {
    const float error = at(s, x1, cx1, cx2, x2) - x;
    if (std::abs(error) <= tolerance || hi - lo <= 1e-7f) break;
    // The error's sign tells which side of the root s is on. Since x(s) does not decrease, moving
    // that end of the bracket to s keeps the root between lo and hi.
    if (error < 0) lo = s;
    else hi = s;
    const float u = 1 - s;
    const float slope = 3 * u * u * (cx1 - x1) + 6 * u * s * (cx2 - cx1) + 3 * s * s * (x2 - cx2);
    // A flat slope gives no usable Newton step, so `next` is put below lo to force the bisection.
    // With x handles 0, 0 on a span of 0 to 1, x(s) is s cubed: for x = 0.125 the first guess
    // 0.125 has slope 0.047 and would step to 2.75, so s becomes the midpoint 0.5625 instead.
    const float next = slope > 0 ? s - error / slope : lo - 1;
    s = next > lo && next < hi ? next : (lo + hi) * 0.5f;
  }
  return at(s, y1, cy1, cy2, y2);
}

// Returns -1 before the first key and for an empty timeline, which Apply takes as "leave the pose
// alone". Among keys with equal times the last wins: with times 0, 1, 1, 2 a time of 1 gives frame
// 2. The binary search relies on the ascending times that ReadFrames enforces.
int Timeline::FrameAt(float time) const {
  if (times.empty() || time < times.front()) return -1;
  // The last frame whose time is not after `time`.
  const auto it = std::upper_bound(times.begin(), times.end(), time);
  return static_cast<int>(it - times.begin()) - 1;
}

// Value of channel c at `time`, where i is a frame FrameAt returned and not its -1. Values are
// stored key by key, so with 2 channels, channel 1 of key 2 is values[5].
float Timeline::ValueAt(int i, int c, float time) const {
  const size_t f = static_cast<size_t>(i);
  const size_t ch = static_cast<size_t>(channels);
  const float v1 = values[f * ch + static_cast<size_t>(c)];
  // The last key has no successor to blend with, so its value holds for all later times.
  if (f + 1 >= times.size()) return v1;
  const float v2 = values[(f + 1) * ch + static_cast<size_t>(c)];
  const float t1 = times[f], t2 = times[f + 1];
  switch (curves[f]) {
    case CurveKind::Stepped:
      return v1;
    case CurveKind::Linear:
      // Keys may share a time, so the division is made only when the gap is positive.
      return t2 > t1 ? Lerp(v1, v2, std::clamp((time - t1) / (t2 - t1), 0.0f, 1.0f)) : v1;
    case CurveKind::Bezier: {
      // Each key has four handle numbers per channel, whatever its curve kind. With 2 channels,
      // channel 1 of key 2 starts at (2 * 2 + 1) * 4 = 20.
      const float* b = &bezier[(f * ch + static_cast<size_t>(c)) * 4];
      return BezierValue(time, t1, v1, b[0], b[1], b[2], b[3], t2, v2);
    }
  }
  return v1;
}

// How far `time` has got from key i to the next, for keys whose data is not in `values`, such as
// deform offsets. It is the curve alone, run from 0 to 1 with the first channel's handles; stepped
// keys and the last key give 0, which means key i unblended.
float Timeline::Percent(int i, float time) const {
  const size_t f = static_cast<size_t>(i);
  if (f + 1 >= times.size()) return 0;
  const float t1 = times[f], t2 = times[f + 1];
  switch (curves[f]) {
    case CurveKind::Stepped:
      return 0;
    case CurveKind::Linear:
      return t2 > t1 ? std::clamp((time - t1) / (t2 - t1), 0.0f, 1.0f) : 0.0f;
    case CurveKind::Bezier: {
      const float* b = &bezier[f * static_cast<size_t>(channels) * 4];
      return BezierValue(time, t1, 0, b[0], b[1], b[2], b[3], t2, 1);
    }
  }
  return 0;
}

// ---- applying

bool Animation::Keys(uint32_t property) const {
  // Needs the sorted list from IndexProperties; a timeline added after that call is not found
  // here.
  return std::binary_search(properties_.begin(), properties_.end(), property);
}

void Animation::IndexProperties() {
  properties_.clear();
  for (const Timeline& tl : timelines) PropertiesOf(tl, properties_);
  std::sort(properties_.begin(), properties_.end());
  // Two timelines may write the same property, for example translate and translatex of one bone,
  // so duplicates are dropped after sorting has made them neighbours.
  properties_.erase(std::unique(properties_.begin(), properties_.end()), properties_.end());
}

// Moves each keyed value from what the skeleton holds now towards the key's pose, by the weight of
// its property. Results therefore depend on the order of calls, and a value with no key at or
// before `time` stays as it was. The skeleton must be built from the data this animation was read
// with, since targets are used as plain indices. `time` is used as given, with no looping here.
void Animation::Apply(Skeleton& skeleton, float time, float alpha, const Over* over, size_t overCount) const {
  using K = Timeline::Kind;
  const SkeletonData& data = skeleton.data();
  // The weight is alpha, times the share of each `over` animation that does not key the property.
  // With alpha 1 and one entry of share 0.25, a property that entry keys too is applied at 1, and
  // one it lacks at 0.25.
  auto weight = [&](Property p, int target) {
    float w = alpha;
    for (size_t i = 0; i < overCount; ++i) {
      if (!over[i].animation->Keys(Id(p, target))) w *= over[i].share;
    }
    return w;
  };
  for (const Timeline& tl : timelines) {
    if (tl.kind == K::Event) continue;
    const int i = tl.FrameAt(time);
    if (i < 0) continue;
    auto v = [&](int c) { return tl.ValueAt(i, c, time); };
    const size_t t = static_cast<size_t>(tl.target);
    // Translate, scale and shear timelines key both axes or one of them (`onlyX`, `onlyY`), the
    // keyed axes in channel order; `pose(setup, key)` is where a key puts an axis.
    auto axes = [&](K onlyX, K onlyY, Property px, Property py, float BoneLocal::*x, float BoneLocal::*y, auto pose) {
      BoneLocal& b = skeleton.bones[t].local;
      const BoneLocal& s = data.bones[t].setup;
      // A timeline of both axes is neither onlyX nor onlyY, so both flags are set and y reads
      // channel 1. A timeline of y alone has a single channel, so y then reads channel 0.
      const bool keysX = tl.kind != onlyY, keysY = tl.kind != onlyX;
      if (keysX) b.*x = Lerp(b.*x, pose(s.*x, v(0)), weight(px, tl.target));
      if (keysY) b.*y = Lerp(b.*y, pose(s.*y, v(keysX ? 1 : 0)), weight(py, tl.target));
    };
    auto rgb = [&](Color& c, int first, float w) {
      c.r = Lerp(c.r, v(first), w);
      c.g = Lerp(c.g, v(first + 1), w);
      c.b = Lerp(c.b, v(first + 2), w);
    };
    switch (tl.kind) {
      case K::Rotate: {
        BoneLocal& b = skeleton.bones[t].local;
        // Blends along the shorter way round. From 170 towards a pose of -170 the difference is
        // -340, wrapped to 20, so half weight gives 180 rather than swinging back through 0.
        b.rotation += Wrap(data.bones[t].setup.rotation + v(0) - b.rotation) * weight(kRotate, tl.target);
        break;
      }
      case K::Translate:
      case K::TranslateX:
      case K::TranslateY:
        axes(K::TranslateX, K::TranslateY, kX, kY, &BoneLocal::x, &BoneLocal::y, Add);
        break;
      case K::Scale:
      case K::ScaleX:
      case K::ScaleY:
        axes(K::ScaleX, K::ScaleY, kScaleX, kScaleY, &BoneLocal::scaleX, &BoneLocal::scaleY, Multiply);
        break;
      case K::Shear:
      case K::ShearX:
      case K::ShearY:
        axes(K::ShearX, K::ShearY, kShearX, kShearY, &BoneLocal::shearX, &BoneLocal::shearY, Add);
        break;
      case K::Rgba:
      case K::Rgb:
      case K::Alpha:
      case K::Rgba2:
      case K::Rgb2: {
        Skeleton::Slot& slot = skeleton.slots[t];
        Color& c = slot.color;
        // `next` walks the channels in the order the reader stores them: colour, then alpha, then
        // dark. Dark thus starts at channel 4 for Rgba2 and 3 for Rgb2, and a lone Alpha is
        // channel 0.
        int next = 0;
        if (tl.kind != K::Alpha) {
          rgb(c, 0, weight(kRgb, tl.target));
          next = 3;
        }
        if (tl.kind == K::Rgba || tl.kind == K::Alpha || tl.kind == K::Rgba2) {
          c.a = Lerp(c.a, v(next), weight(kAlpha, tl.target));
          ++next;
        }
        if (tl.kind == K::Rgba2 || tl.kind == K::Rgb2) rgb(slot.dark, next, weight(kDark, tl.target));
        break;
      }
      case K::Attachment: {
        // A switch cannot be blended: the entry with the larger share sets it.
        if (weight(kAttachment, tl.target) < 0.5f) break;
        const auto& name = tl.names[static_cast<size_t>(i)];
        // A key without a name empties the slot.
        skeleton.SetAttachment(tl.target, name ? skeleton.GetAttachment(tl.target, *name) : nullptr);
        break;
      }
      case K::Deform: {
        Skeleton::Slot& slot = skeleton.slots[t];
        const auto* shown = As<VertexAttachment>(slot.attachment);
        // Offsets fit only the vertices they were keyed for, so the timeline acts only while the
        // slot shows an attachment whose deform target is this one. Attachment timelines come
        // earlier in the list, so a switch made at this same time already counts.
        if (!shown || shown->timelineAttachment != tl.attachment) break;
        const float w = weight(kDeform, tl.target);
        const size_t f = static_cast<size_t>(i);
        const std::vector<float>& a = tl.deforms[f];
        const bool last = f + 1 >= tl.frameCount();
        // On the last key b is a itself, which keeps the loop below free of a special case. Both
        // have the same length, because ReadDeform gives every key the target's full count.
        const std::vector<float>& b = last ? a : tl.deforms[f + 1];
        const float p = last ? 0.0f : tl.Percent(i, time);
        // No offsets yet is the setup shape: offsets of 0.
        if (slot.deform.size() != a.size()) slot.deform.assign(a.size(), 0.0f);
        // Two blends: first between the keys by p, then from the current offset by w. With key
        // offsets 0 and 10, p = 0.5 and w = 0.5, a current offset of 1 becomes 3.
        for (size_t k = 0; k < a.size(); ++k) slot.deform[k] = Lerp(slot.deform[k], Lerp(a[k], b[k], p), w);
        break;
      }
      case K::DrawOrder: {
        if (weight(kDrawOrder, 0) < 0.5f) break;
        const std::vector<int>& order = tl.orders[static_cast<size_t>(i)];
        // An empty list stands for the setup order, which is the slot indices counting up. Any
        // other list holds one index per slot, so the copy replaces the whole order.
        if (order.empty()) {
          for (size_t k = 0; k < skeleton.drawOrder.size(); ++k) skeleton.drawOrder[k] = static_cast<int>(k);
        } else {
          std::copy(order.begin(), order.end(), skeleton.drawOrder.begin());
        }
        break;
      }
      case K::Ik: {
        IkConstraint& c = skeleton.ik[t];
        const float w = weight(kIk, tl.target);
        c.mix = Lerp(c.mix, v(0), w);
        c.softness = Lerp(c.softness, v(1), w);
        // Mix and softness blend, but the bend direction and the two flags can only switch, so
        // they follow the 0.5 rule of attachments and draw order.
        if (w >= 0.5f) {
          c.bendDirection = tl.bend[static_cast<size_t>(i)];
          c.compress = tl.compress[static_cast<size_t>(i)] != 0;
          c.stretch = tl.stretch[static_cast<size_t>(i)] != 0;
        }
        break;
      }
      case K::Transform: {
        TransformConstraint& c = skeleton.transform[t];
        const float w = weight(kTransform, tl.target);
        c.mixRotate = Lerp(c.mixRotate, v(0), w);
        c.mixX = Lerp(c.mixX, v(1), w);
        c.mixY = Lerp(c.mixY, v(2), w);
        c.mixScaleX = Lerp(c.mixScaleX, v(3), w);
        c.mixScaleY = Lerp(c.mixScaleY, v(4), w);
        c.mixShearY = Lerp(c.mixShearY, v(5), w);
        break;
      }
      case K::PathPosition:
        skeleton.path[t].position = Lerp(skeleton.path[t].position, v(0), weight(kPathPosition, tl.target));
        break;
      case K::PathSpacing:
        skeleton.path[t].spacing = Lerp(skeleton.path[t].spacing, v(0), weight(kPathSpacing, tl.target));
        break;
      case K::PathMix: {
        PathConstraint& c = skeleton.path[t];
        const float w = weight(kPathMix, tl.target);
        c.mixRotate = Lerp(c.mixRotate, v(0), w);
        c.mixX = Lerp(c.mixX, v(1), w);
        c.mixY = Lerp(c.mixY, v(2), w);
        break;
      }
      case K::Event:
        break;
    }
  }
}

// Appends the events after `lastTime` up to and including `time`, so consecutive ranges deliver
// each key once: going 0 to 0.5 to 1, an event at 0.5 belongs to the first step. An event at time
// 0 needs a `lastTime` below 0. `out` is not cleared, and a range running backwards adds nothing.
void Animation::CollectEvents(float lastTime, float time, std::vector<Event>& out) const {
  for (const Timeline& tl : timelines) {
    if (tl.kind != Timeline::Kind::Event) continue;
    for (const Event& e : tl.events) {
      // Keys are in time order, so nothing after this one can be due.
      if (e.time > time) break;
      if (e.time > lastTime) out.push_back(e);
    }
  }
}

// ---- reading

namespace {

// Reads the frames of `list` into `tl`: time, curve and `channels` values per key from
// `read`, which may fail. Bezier handles come as cx1, cy1, cx2, cy2 per channel.
template <class Read>
Status ReadFrames(const json& list, Timeline& tl, int channels, const std::string& where, Read read) {
  if (!list.is_array()) return Status::Fail(where + " is not a list");
  tl.channels = channels;
  // The buffers hold at most 8 channels, with 4 handles each in `handles`. The widest timeline
  // read here has 7 (rgba2); a wider one needs both enlarged.
  float values[8];
  for (const json& k : list) {
    if (!k.is_object()) return Status::Fail(where + ": a key is not an object");
    const float time = Num(k, "time", 0);
    if (!std::isfinite(time) || time < 0) return Status::Fail(where + ": a key has a bad time");
    // Equal times are accepted, earlier ones refused: FrameAt's search and CollectEvents' early
    // exit depend on this order.
    if (!tl.times.empty() && time < tl.times.back()) return Status::Fail(where + ": keys are out of order");
    // Cleared for each key, so a channel that `read` leaves unset is 0 and not the previous key's
    // value.
    std::fill(std::begin(values), std::end(values), 0.0f);
    // For data that has no channel, `read` appends one entry per key to the timeline's own lists
    // (names, orders, deforms, events), so that those lists share the index of `times`.
    Status s = read(k, values);
    if (!s.ok()) return Status::Fail(where + ": " + s.error());
    tl.times.push_back(time);
    for (int c = 0; c < channels; ++c) {
      if (!std::isfinite(values[c])) return Status::Fail(where + ": a key has a bad value");
      tl.values.push_back(values[c]);
    }
    CurveKind curve = CurveKind::Linear;
    auto it = k.find("curve");
    float handles[32] = {};
    if (it != k.end() && it->is_string() && it->get<std::string>() == "stepped") curve = CurveKind::Stepped;
    if (it != k.end() && it->is_array()) {
      // Too few handles would leave some channels without a curve, so that is an error; numbers
      // beyond those needed are ignored. A missing curve, or a string other than "stepped", stays
      // linear.
      if (it->size() < static_cast<size_t>(channels) * 4) return Status::Fail(where + ": a bezier curve is short");
      for (size_t h = 0; h < static_cast<size_t>(channels) * 4; ++h) {
        const json& n = (*it)[h];
        if (!n.is_number() || !std::isfinite(n.get<float>())) return Status::Fail(where + ": a bad bezier handle");
        handles[h] = n.get<float>();
      }
      curve = CurveKind::Bezier;
    }
    tl.curves.push_back(curve);
    // Linear and stepped keys store zeros as well. Without them the handle offsets computed from
    // the key index in ValueAt and Percent would be wrong after the first such key.
    for (int h = 0; h < channels * 4; ++h) tl.bezier.push_back(handles[h]);
  }
  return Status::Ok();
}

Status ReadColorKey(const json& k, const char* key, bool alpha, float* out) {
  const auto hex = Str(k, key);
  if (!hex) return Status::Fail(std::string("a key has no ") + key);
  const auto c = HexColor(*hex);
  if (!c) return Status::Fail(std::string("a key has a bad ") + key + " \"" + *hex + "\"");
  out[0] = c->r;
  out[1] = c->g;
  out[2] = c->b;
  if (alpha) out[3] = c->a;
  return Status::Ok();
}

void Warn(const std::string& skeleton, const std::string& what) {
  platform::Log::Warning("Skeleton \"" + skeleton + "\": " + what);
}

// An unknown kind returns Ok with `known` false, so the caller can warn and go on, while malformed
// keys of a known kind fail the load. Fields left out fall back to the value that changes nothing:
// 0 for offsets, 1 for scale factors. Only translations are multiplied by `scale`, since angles
// and factors do not grow with the skeleton.
Status ReadBoneTimeline(const std::string& kind, const json& keys, int bone, float scale, const std::string& where,
                        Timeline& tl, bool& known) {
  using K = Timeline::Kind;
  known = true;
  tl.target = bone;
  auto pair = [&](K k, float fallback, float factor) {
    tl.kind = k;
    return ReadFrames(keys, tl, 2, where, [&](const json& key, float* v) {
      v[0] = Num(key, "x", fallback) * factor;
      v[1] = Num(key, "y", fallback) * factor;
      return Status::Ok();
    });
  };
  auto one = [&](K k, float fallback, float factor) {
    tl.kind = k;
    return ReadFrames(keys, tl, 1, where, [&](const json& key, float* v) {
      v[0] = Num(key, "value", fallback) * factor;
      return Status::Ok();
    });
  };
  if (kind == "rotate") {
    tl.kind = K::Rotate;
    return ReadFrames(keys, tl, 1, where, [&](const json& key, float* v) {
      // The value may come under either name; "value" wins when both are present.
      v[0] = Num(key, "value", Num(key, "angle", 0));
      return Status::Ok();
    });
  }
  if (kind == "translate") return pair(K::Translate, 0, scale);
  if (kind == "translatex") return one(K::TranslateX, 0, scale);
  if (kind == "translatey") return one(K::TranslateY, 0, scale);
  if (kind == "scale") return pair(K::Scale, 1, 1);
  if (kind == "scalex") return one(K::ScaleX, 1, 1);
  if (kind == "scaley") return one(K::ScaleY, 1, 1);
  if (kind == "shear") return pair(K::Shear, 0, 1);
  if (kind == "shearx") return one(K::ShearX, 0, 1);
  if (kind == "sheary") return one(K::ShearY, 0, 1);
  known = false;
  return Status::Ok();
}

Status ReadSlotTimeline(const std::string& kind, const json& keys, int slot, const std::string& where, Timeline& tl,
                        bool& known) {
  using K = Timeline::Kind;
  known = true;
  tl.target = slot;
  if (kind == "attachment") {
    tl.kind = K::Attachment;
    Status s = ReadFrames(keys, tl, 0, where, [&](const json& key, float*) {
      // A missing name is kept as an empty optional, which Apply turns into an empty slot.
      tl.names.push_back(Str(key, "name"));
      return Status::Ok();
    });
    // Names cannot be interpolated, so the keys are marked stepped whatever curve the file gives
    // them.
    std::fill(tl.curves.begin(), tl.curves.end(), CurveKind::Stepped);
    return s;
  }
  if (kind == "rgba" || kind == "color") {
    tl.kind = K::Rgba;
    return ReadFrames(keys, tl, 4, where, [](const json& k, float* v) { return ReadColorKey(k, "color", true, v); });
  }
  if (kind == "rgb") {
    tl.kind = K::Rgb;
    return ReadFrames(keys, tl, 3, where, [](const json& k, float* v) { return ReadColorKey(k, "color", false, v); });
  }
  if (kind == "alpha") {
    tl.kind = K::Alpha;
    return ReadFrames(keys, tl, 1, where, [](const json& k, float* v) {
      v[0] = Num(k, "value", 1);
      return Status::Ok();
    });
  }
  if (kind == "rgba2" || kind == "rgb2") {
    const bool alpha = kind == "rgba2";
    tl.kind = alpha ? K::Rgba2 : K::Rgb2;
    // Rgba2 stores the light colour in channels 0 to 3 and the dark one in 4 to 6; rgb2 has no
    // alpha, so dark moves down to 3 to 5. Apply counts channels the same way.
    return ReadFrames(keys, tl, alpha ? 7 : 6, where, [alpha](const json& k, float* v) {
      Status s = ReadColorKey(k, "light", alpha, v);
      if (!s.ok()) return s;
      return ReadColorKey(k, "dark", false, v + (alpha ? 4 : 3));
    });
  }
  known = false;
  return Status::Ok();
}

// How many deform values an attachment takes: one x, y per vertex, or per weight entry.
size_t DeformLength(const VertexAttachment& a) {
  // Weighted vertices hold three numbers per weight entry, of which two are deformed: 12 numbers
  // are 4 entries and take 8 offsets. Unweighted vertices are x, y pairs and take one offset per
  // number.
  return a.weighted() ? a.vertices.size() / 3 * 2 : a.vertices.size();
}

Status ReadDeform(const json& body, SkeletonData& data, float scale, const std::string& animation,
                  std::vector<Timeline>& out) {
  if (!body.is_object()) return Status::Fail("animation \"" + animation + "\": deform is not an object");
  for (const auto& [skinName, slots] : body.items()) {
    const Skin* skin = data.FindSkin(skinName);
    if (!skin) return Status::Fail("animation \"" + animation + "\": deform skin not found: " + skinName);
    if (!slots.is_object()) continue;
    for (const auto& [slotName, attachments] : slots.items()) {
      const int slot = data.FindSlot(slotName);
      if (slot < 0) return Status::Fail("animation \"" + animation + "\": deform slot not found: " + slotName);
      if (!attachments.is_object()) continue;
      for (const auto& [name, keys] : attachments.items()) {
        const std::string where = "animation \"" + animation + "\" deform of \"" + name + "\"";
        const auto* target = As<VertexAttachment>(skin->GetAttachment(slot, name));
        if (!target) return Status::Fail(where + ": no such vertex attachment in skin \"" + skinName + "\"");
        Timeline tl;
        tl.kind = Timeline::Kind::Deform;
        tl.target = slot;
        // A plain pointer into the skin, which owns the attachment, so the skin must outlive the
        // animation. Apply compares it with the shown attachment's deform target.
        tl.attachment = target;
        const size_t length = DeformLength(*target);
        // One curve channel, running from 0 to 1 of the way between two keys' offsets.
        Status s = ReadFrames(keys, tl, 1, where, [&](const json& k, float* v) {
          v[0] = 0;
          // Starts with zeros for the whole attachment, so a key needs to list only the run that
          // moves; one without vertices is the undeformed shape.
          std::vector<float> offsets(length, 0.0f);
          auto vertices = k.find("vertices");
          if (vertices != k.end()) {
            if (!vertices->is_array()) return Status::Fail("vertices are not a list");
            const float start = Num(k, "offset", 0);
            // Written as !(start >= 0) so that NaN is refused too. With length 8, an offset of 4
            // leaves room for 4 numbers, and a fifth is an error.
            if (!(start >= 0) || start + static_cast<float>(vertices->size()) > static_cast<float>(length)) {
              return Status::Fail("vertices run past the attachment's " + std::to_string(length) + " values");
            }
            size_t at = static_cast<size_t>(start);
            for (const json& n : *vertices) {
              if (!n.is_number() || !std::isfinite(n.get<float>())) return Status::Fail("a vertex is not a number");
              offsets[at++] = n.get<float>() * scale;
            }
          }
          tl.deforms.push_back(std::move(offsets));
          return Status::Ok();
        });
        if (!s.ok()) return s;
        out.push_back(std::move(tl));
      }
    }
  }
  return Status::Ok();
}

Status ReadDrawOrder(const json& list, SkeletonData& data, const std::string& animation, Timeline& tl) {
  tl.kind = Timeline::Kind::DrawOrder;
  const size_t count = data.slots.size();
  return ReadFrames(list, tl, 0, "animation \"" + animation + "\" drawOrder", [&](const json& k, float*) {
    std::vector<int> order;
    auto offsets = k.find("offsets");
    if (offsets != k.end() && offsets->is_array() && !offsets->empty()) {
      // Listed slots move by their offset from their setup place; the rest keep their order in the gaps.
      order.assign(count, -1);
      // With slots 0 to 3 and only slot 3 listed at offset -2, slots 0, 1, 2 go to `unchanged` and
      // slot 3 takes place 1. Filling the gaps from the back then gives 0, 3, 1, 2.
      std::vector<int> unchanged;
      size_t original = 0;
      for (const json& o : *offsets) {
        if (!o.is_object()) return Status::Fail("an offset is not an object");
        const int slot = data.FindSlot(Str(o, "slot").value_or(""));
        if (slot < 0) return Status::Fail("offset slot not found: " + Str(o, "slot").value_or(""));
        // `original` has already passed every slot handled so far, so this also refuses a slot
        // listed twice.
        if (static_cast<size_t>(slot) < original) return Status::Fail("offsets are out of slot order");
        while (original != static_cast<size_t>(slot)) unchanged.push_back(static_cast<int>(original++));
        const float shift = Num(o, "offset", 0);
        const float place = static_cast<float>(original) + shift;
        if (!(place >= 0) || place >= static_cast<float>(count) || order[static_cast<size_t>(place)] != -1) {
          return Status::Fail("an offset moves a slot out of the draw order");
        }
        order[static_cast<size_t>(place)] = static_cast<int>(original++);
      }
      while (original < count) unchanged.push_back(static_cast<int>(original++));
      // Runs backwards because `unchanged` is taken from its end; the unlisted slots thus keep
      // their relative order.
      for (size_t i = count; i-- > 0;) {
        if (order[i] == -1) {
          if (unchanged.empty()) return Status::Fail("an offset moves a slot out of the draw order");
          order[i] = unchanged.back();
          unchanged.pop_back();
        }
      }
    }
    // Without offsets the pushed list is empty, which Apply reads as the setup order.
    tl.orders.push_back(std::move(order));
    return Status::Ok();
  });
}

Status ReadEventKeys(const json& list, SkeletonData& data, const std::string& animation, Timeline& tl) {
  tl.kind = Timeline::Kind::Event;
  return ReadFrames(list, tl, 0, "animation \"" + animation + "\" events", [&](const json& k, float*) {
    const std::string name = Str(k, "name").value_or("");
    const EventData* e = data.FindEvent(name);
    if (!e) return Status::Fail("event not found: " + name);
    Event event;
    // The pointer stays good while more events are added, because the data holds each EventData in
    // its own allocation.
    event.data = e;
    event.time = Num(k, "time", 0);
    // Fields the key leaves out take the event's own defaults. Volume and balance are read only
    // for an event with an audio path.
    event.intValue = Int(k, "int", e->intValue);
    event.floatValue = Num(k, "float", e->floatValue);
    event.stringValue = Str(k, "string").value_or(e->stringValue);
    if (!e->audioPath.empty()) {
      event.volume = Num(k, "volume", e->volume);
      event.balance = Num(k, "balance", e->balance);
    }
    tl.events.push_back(std::move(event));
    return Status::Ok();
  });
}

template <class List>
int FindConstraint(const List& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Ik and transform constraints hold their list of keys directly, while a path constraint holds one
// list per kind, so it may yield several timelines. The last branch takes any section other than
// the first two as path, so callers must pass only these three names.
Status ReadConstraintTimelines(const std::string& section, const json& body, SkeletonData& data, float scale,
                               const std::string& animation, std::vector<Timeline>& out) {
  using K = Timeline::Kind;
  if (!body.is_object()) return Status::Fail("animation \"" + animation + "\": " + section + " is not an object");
  for (const auto& [name, keys] : body.items()) {
    const std::string where = "animation \"" + animation + "\" " + section + " constraint \"" + name + "\"";
    Timeline tl;
    if (section == "ik") {
      tl.target = FindConstraint(data.ik, name);
      if (tl.target < 0) return Status::Fail(where + ": no such constraint");
      tl.kind = K::Ik;
      Status s = ReadFrames(keys, tl, 2, where, [&](const json& k, float* v) {
        v[0] = Num(k, "mix", 1);
        v[1] = Num(k, "softness", 0) * scale;
        // Bend and the two flags go to lists beside the channels, one entry per key, because they
        // switch instead of blending.
        tl.bend.push_back(Bool(k, "bendPositive", true) ? 1 : -1);
        tl.compress.push_back(Bool(k, "compress", false));
        tl.stretch.push_back(Bool(k, "stretch", false));
        return Status::Ok();
      });
      if (!s.ok()) return s;
      out.push_back(std::move(tl));
    } else if (section == "transform") {
      tl.target = FindConstraint(data.transform, name);
      if (tl.target < 0) return Status::Fail(where + ": no such constraint");
      tl.kind = K::Transform;
      Status s = ReadFrames(keys, tl, 6, where, [&](const json& k, float* v) {
        v[0] = Num(k, "mixRotate", 1);
        v[1] = Num(k, "mixX", 1);
        // The y mix follows the x mix just read when the key leaves it out: a mixX of 0.5 alone
        // gives 0.5 for both. The order of these lines matters for that; mixScaleY works the same
        // way.
        v[2] = Num(k, "mixY", v[1]);
        v[3] = Num(k, "mixScaleX", 1);
        v[4] = Num(k, "mixScaleY", v[3]);
        v[5] = Num(k, "mixShearY", 1);
        return Status::Ok();
      });
      if (!s.ok()) return s;
      out.push_back(std::move(tl));
    } else {
      const int index = FindConstraint(data.path, name);
      if (index < 0) return Status::Fail(where + ": no such constraint");
      if (!keys.is_object()) return Status::Fail(where + " is not an object");
      const PathConstraintData& c = data.path[static_cast<size_t>(index)];
      for (const auto& [kind, frames] : keys.items()) {
        Timeline p;
        p.target = index;
        Status s = Status::Ok();
        if (kind == "position" || kind == "spacing") {
          const bool position = kind == "position";
          p.kind = position ? K::PathPosition : K::PathSpacing;
          // Whether a number is a length depends on the constraint's mode, so constraints must be
          // read before animations. With scale 0.01 a position of 50 becomes 0.5 in Fixed mode and
          // is kept as written in others.
          const bool lengths = position ? c.positionMode == PositionMode::Fixed
                                        : c.spacingMode == SpacingMode::Length || c.spacingMode == SpacingMode::Fixed;
          s = ReadFrames(frames, p, 1, where + " " + kind, [&](const json& k, float* v) {
            v[0] = Num(k, "value", 0) * (lengths ? scale : 1.0f);
            return Status::Ok();
          });
        } else if (kind == "mix") {
          p.kind = K::PathMix;
          s = ReadFrames(frames, p, 3, where + " mix", [&](const json& k, float* v) {
            v[0] = Num(k, "mixRotate", 1);
            v[1] = Num(k, "mixX", 1);
            v[2] = Num(k, "mixY", v[1]);
            return Status::Ok();
          });
        } else {
          // Unlike bone and slot timelines, an unknown kind here fails the load.
          return Status::Fail(where + ": unknown timeline \"" + kind + "\"");
        }
        if (!s.ok()) return s;
        out.push_back(std::move(p));
      }
    }
  }
  return Status::Ok();
}

// The latest key time anywhere under an animation. Keys are objects in lists; the nesting of
// the deepest timeline sections (skin, slot, attachment, kind) stays well under the cap.
float LastKeyTime(const json& j, int depth) {
  float last = 0;
  if (depth > 8) return last;
  if (j.is_array()) {
    for (const json& e : j) {
      if (!e.is_structured()) continue;
      if (e.is_object()) {
        // A time counts only on an object directly in a list, which is how keys are stored. Bad or
        // negative times are passed over, and an animation without keys gets 0.
        const float t = Num(e, "time", 0);
        if (std::isfinite(t) && t > last) last = t;
      }
      last = std::max(last, LastKeyTime(e, depth + 1));
    }
  } else if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      if (value.is_structured()) last = std::max(last, LastKeyTime(value, depth + 1));
    }
  }
  return last;
}

}  // namespace

// Reads the defaults that event keys fall back on. Fields left out become 0 or an empty string,
// except the volume, which is 1.
Status ReadEvents(const json& events, SkeletonData& data) {
  if (!events.is_object()) return Status::Fail("events are not an object");
  for (const auto& [name, e] : events.items()) {
    if (!e.is_object()) return Status::Fail("event \"" + name + "\" is not an object");
    auto d = std::make_unique<EventData>();
    d->name = name;
    d->intValue = Int(e, "int", 0);
    d->floatValue = Num(e, "float", 0);
    d->stringValue = Str(e, "string").value_or("");
    d->audioPath = Str(e, "audio").value_or("");
    d->volume = Num(e, "volume", 1);
    d->balance = Num(e, "balance", 0);
    data.events.push_back(std::move(d));
  }
  return Status::Ok();
}

// The first error ends reading, and animations finished before it stay in `data`. Unknown sections
// and timeline kinds are only warned about, but a name that resolves to no bone, slot, skin or
// constraint is an error.
Status ReadAnimations(const json& animations, SkeletonData& data, float scale, const std::string& skeletonName) {
  if (!animations.is_object()) return Status::Fail("animations are not an object");
  for (const auto& [name, a] : animations.items()) {
    if (!a.is_object()) return Status::Fail("animation \"" + name + "\" is not an object");
    Animation anim;
    anim.name = name;
    // Timelines apply in this order whatever the file's: attachments switch before deform keys
    // of the attachment switched to.
    static const char* const kSections[] = {"slots", "bones", "ik", "transform", "path", "deform", "attachments",
                                            "drawOrder", "draworder", "events"};
    // Done in a pass of its own because the loop below looks up known names only and would skip
    // the others silently.
    for (auto it = a.begin(); it != a.end(); ++it) {
      const std::string& section = it.key();
      if (std::find_if(std::begin(kSections), std::end(kSections), [&](const char* k) { return section == k; }) ==
          std::end(kSections)) {
        Warn(skeletonName, "animation \"" + name + "\": " + section + " timeline is not played");
      }
    }
    for (const char* sectionName : kSections) {
      auto found = a.find(sectionName);
      if (found == a.end()) continue;
      const std::string section = sectionName;
      const json& body = *found;
      if (section == "bones" || section == "slots") {
        if (!body.is_object()) return Status::Fail("animation \"" + name + "\": " + section + " is not an object");
        const bool bones = section == "bones";
        for (const auto& [targetName, kinds] : body.items()) {
          const int target = bones ? data.FindBone(targetName) : data.FindSlot(targetName);
          if (target < 0) {
            return Status::Fail("animation \"" + name + "\": " + (bones ? "bone" : "slot") + " not found: " + targetName);
          }
          if (!kinds.is_object()) continue;
          for (const auto& [kind, keys] : kinds.items()) {
            const std::string where =
                "animation \"" + name + "\" " + (bones ? "bone" : "slot") + " \"" + targetName + "\" " + kind;
            Timeline tl;
            bool known = false;
            Status s = bones ? ReadBoneTimeline(kind, keys, target, scale, where, tl, known)
                             : ReadSlotTimeline(kind, keys, target, where, tl, known);
            if (!s.ok()) return s;
            if (!known) {
              Warn(skeletonName, "animation \"" + name + "\": " + (bones ? "bone" : "slot") + " \"" + targetName +
                                     "\" " + kind + " timeline is not played");
              continue;
            }
            anim.timelines.push_back(std::move(tl));
          }
        }
      } else if (section == "ik" || section == "transform" || section == "path") {
        Status s = ReadConstraintTimelines(section, body, data, scale, name, anim.timelines);
        if (!s.ok()) return s;
      } else if (section == "deform" || section == "attachments") {
        Status s = ReadDeform(body, data, scale, name, anim.timelines);
        if (!s.ok()) return s;
      } else if (section == "drawOrder" || section == "draworder") {
        Timeline tl;
        Status s = ReadDrawOrder(body, data, name, tl);
        if (!s.ok()) return s;
        anim.timelines.push_back(std::move(tl));
      } else if (section == "events") {
        Timeline tl;
        Status s = ReadEventKeys(body, data, name, tl);
        if (!s.ok()) return s;
        anim.timelines.push_back(std::move(tl));
      }
    }
    // Every timeline counts, played here or not, so loops and scrubbing keep the authored length.
    anim.duration = LastKeyTime(a, 0);
    // Must come after the last timeline is added, since mixing looks properties up in this index
    // and not in the timelines.
    anim.IndexProperties();
    // Growing the vector can move the animations already read, so pointers to them should be taken
    // only once all are loaded.
    data.animations.push_back(std::move(anim));
  }
  return Status::Ok();
}

}  // namespace kestrova::skeletal::spine
