// Reading skeleton and atlas documents into the runtime's data.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "skeletal/json_fields.h"
#include "skeletal/skeleton_dragonbones.h"

namespace kestrova::skeletal::dragonbones {

using nlohmann::json;
using json_fields::FiniteInt;
using json_fields::FiniteNum;
using json_fields::FlagOrNumber;
using json_fields::Text;

namespace {

// Turns parsed skeleton and atlas JSON into the runtime's armature, animation and texture atlas
// data. ParseSkeleton checks the version and hands each armature to ReadArmature, which reads
// bones, slots, IK, skins and animations in that order because later parts look up earlier ones by
// name or index. Timelines go through ReadFrames, which adds up frame durations into start times
// in seconds. Lengths are multiplied by the caller's scale as they are read. Malformed structure
// ends the read with an error that says where, while features the runtime lacks are logged and
// left out. Two thread-local tallies span one document and are reset at its start.
const json* Array(const json& j, const char* key) {
  // On a value that is not an object, find gives end(), so this returns null instead of throwing.
  // The pointer returned points into the document and lasts only as long as it does.
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? &*it : nullptr;
}
const json* Object(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? &*it : nullptr;
}
// Numbers of an array; false when one is not a finite number.
bool Floats(const json* a, std::vector<float>& out, size_t limit) {
  // Clearing first means an absent list succeeds with an empty result, so callers that need
  // numbers must check the size themselves. When an entry is bad, the numbers before it stay in
  // out.
  out.clear();
  if (!a) return true;
  if (a->size() > limit) return false;
  out.reserve(a->size());
  for (const json& v : *a) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The bound keeps the narrowing to float finite, since a float ends near 3.4e38, and leaves
    // headroom for the scale that callers multiply in afterwards.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
    out.push_back(static_cast<float>(d));
  }
  return true;
}

void Unsupported(const std::string& where, const std::string& what) {
  platform::Log::Warning("Skeleton data: " + where + ": " + what + " is not supported and is left out");
}

// Only x and y are lengths and take the scale; angles and scale factors are the same at any size.
// An owner without a "transform" object gets the default transform.
TransformData ReadTransform(const json& owner, float scale) {
  TransformData t;
  const json* it = Object(owner, "transform");
  if (!it) return t;
  t.x = FiniteNum(*it, "x", 0) * scale;
  t.y = FiniteNum(*it, "y", 0) * scale;
  t.skX = FiniteNum(*it, "skX", 0);
  t.skY = FiniteNum(*it, "skY", 0);
  t.scX = FiniteNum(*it, "scX", 1);
  t.scY = FiniteNum(*it, "scY", 1);
  return t;
}

// Multipliers are percentages in the document and factors here, so an "aM" of 50 becomes 0.5,
// while offsets are taken as they stand. A null or any other non-object gives the default colour,
// so callers may pass on whatever they found.
ColorTransform ReadColor(const json& j) {
  ColorTransform c;
  if (!j.is_object()) return c;
  c.aM = FiniteNum(j, "aM", 100) / 100.0f;
  c.rM = FiniteNum(j, "rM", 100) / 100.0f;
  c.gM = FiniteNum(j, "gM", 100) / 100.0f;
  c.bM = FiniteNum(j, "bM", 100) / 100.0f;
  c.aO = FiniteNum(j, "aO", 0);
  c.rO = FiniteNum(j, "rO", 0);
  c.gO = FiniteNum(j, "gO", 0);
  c.bO = FiniteNum(j, "bO", 0);
  return c;
}

// "tweenEasing": absent or null holds the value; 0 is linear; below 0 eases in,
// up to 1 eases out, above 1 eases in and out. "curve" overrides it.
Easing ReadEasing(const json& f) {
  Easing e;
  std::vector<float> curve;
  // A list that is absent, shorter than two points, odd in length or not numeric falls through to
  // "tweenEasing" below. Only a list that passes here takes precedence over that key.
  if (Floats(Array(f, "curve"), curve, 4096) && curve.size() >= 4 && curve.size() % 2 == 0) {
    e.kind = Easing::Kind::Curve;
    for (size_t i = 0; i + 1 < curve.size(); i += 2) e.curve.emplace_back(curve[i], curve[i + 1]);
    // A curve is control points c1, c2 and then (point, c1, c2) per further segment.
    if (e.curve.size() % 3 == 2) return e;
    // An even list with the wrong number of points becomes a linear tween: 4 numbers make 2 points
    // and 10 make 5, which both fit, but 6 make 3 and end here. The points are dropped so that
    // ReadFrames does not sample them.
    e.curve.clear();
    e.kind = Easing::Kind::Linear;
    return e;
  }
  auto it = f.find("tweenEasing");
  if (it == f.end() || !it->is_number()) return e;
  // The sign and size pick the kind and the remainder is the strength, capped at 1: -0.5 gives
  // QuadIn at 0.5, 0.5 gives QuadOut at 0.5, 1.5 gives QuadInOut at 0.5 and 2.5 gives QuadInOut at
  // 1.
  const float v = FiniteNum(f, "tweenEasing", 0);
  if (v == 0) {
    e.kind = Easing::Kind::Linear;
  } else if (v < 0) {
    e.kind = Easing::Kind::QuadIn;
    e.amount = std::min(-v, 1.0f);
  } else if (v <= 1) {
    e.kind = Easing::Kind::QuadOut;
    e.amount = v;
  } else {
    e.kind = Easing::Kind::QuadInOut;
    e.amount = std::min(v - 1.0f, 1.0f);
  }
  return e;
}

// Curve samples made for the document being read, against ReadLimits::kMaxCurveSamples.
thread_local size_t curveSamples = 0;
// Kinds of typed "timeline" entries met in the document being read; none is played.
thread_local std::set<std::string> typedTimelines;

// Gives a label for the log only. A number missing from the table still gets a distinct label,
// such as "type 99", so unknown kinds are reported apart from each other.
std::string TypedTimelineKind(const json& t) {
  static const std::map<int, const char*> kKinds = {
      {0, "action"}, {1, "z-order"}, {10, "bone"}, {11, "bone translate"}, {12, "bone rotate"},
      {13, "bone scale"}, {20, "slot display"}, {21, "slot colour"}, {22, "slot deform"},
      {23, "slot z-index"}, {24, "slot alpha"}, {30, "IK"}, {40, "animation progress"},
      {41, "animation weight"}, {42, "animation parameter"}, {50, "surface"}, {60, "bone alpha"}};
  auto type = t.find("type");
  if (type == t.end() || !type->is_number()) return "untyped";
  const int kind = FiniteInt(t, "type", -1);
  auto it = kKinds.find(kind);
  return it != kKinds.end() ? it->second : "type " + std::to_string(kind);
}

// Frames of one timeline: each lasts "duration" frames.
template <typename V, typename ReadValue>
Status ReadFrames(const json* frames, float frameRate, std::vector<Frame<V>>& out, ReadValue read,
                  const std::string& where) {
  // An absent list is a success that leaves out empty. The bone and slot readers rely on that
  // emptiness to decide whether to try the 5.0 form.
  if (!frames) return Status::Ok();
  if (frames->size() > ReadLimits::kMaxFrames) return Status::Fail(where + ": too many frames");
  // Start times are never stored in the document; they are the running sum of the durations
  // before. At 24 frames per second, durations of 12, 6 and 0 give start times of 0, 0.5 and 0.75
  // seconds.
  float at = 0;
  for (const json& f : *frames) {
    if (!f.is_object()) return Status::Fail(fmt::format("{}: a frame is not an object", where));
    Frame<V> frame;
    const float n = FiniteNum(f, "duration", 1);
    auto d = f.find("duration");
    // The raw value is checked as well because FiniteNum only yields a number and cannot show that
    // the key held something else. The negated comparison also catches NaN. Zero is allowed, so a
    // key may take no time.
    if (d != f.end() && (!d->is_number() || !(d->get<double>() >= 0))) {
      return Status::Fail(fmt::format("{}: bad frame duration", where));
    }
    frame.time = at;
    // The division needs a rate above zero, which ReadArmature makes sure of before it reads any
    // animation.
    frame.duration = n / frameRate;
    frame.easing = ReadEasing(f);
    if (frame.easing.kind == Easing::Kind::Curve) {
      // One sample more than the tween has frames.
      const int count = static_cast<int>(std::clamp(n, 0.0f, 1000.0f)) + 1;
      // The budget covers the whole document, not one timeline. Taking count from the limit avoids
      // overflow in a sum, but the subtraction is unsigned, so the limit must be at least 1001,
      // the largest count possible here.
      if (curveSamples > ReadLimits::kMaxCurveSamples - static_cast<size_t>(count)) {
        return Status::Fail(where + ": too many curve samples");
      }
      curveSamples += static_cast<size_t>(count);
      // Curves are sampled once, while reading. A tween of 10 frames gets 11 samples, and one of
      // 1000 frames or longer gets 1001.
      frame.easing.SampleCurve(count);
    }
    // The callback reads just the value of the frame, and its error text needs no location because
    // where is put in front of it here.
    Status s = read(f, frame.value);
    if (!s.ok()) return Status::Fail(where + ": " + s.error());
    at += frame.duration;
    out.push_back(std::move(frame));
  }
  return Status::Ok();
}

// Rotation keys become one continuous angle: each tween turns the short way,
// or the way and the number of extra turns its start frame's "clockwise" gives.
void UnwrapRotation(std::vector<Frame<RotateValue>>& frames) {
  // Starts at the second key and rewrites in place, so each step builds on the already unwrapped
  // angle before it and the result may grow past 360. Running it needs the keys in time order, as
  // ReadFrames leaves them.
  for (size_t i = 1; i < frames.size(); ++i) {
    const float prev = frames[i - 1].value.rotate;
    const int turns = std::clamp(frames[i - 1].value.clockwise, -64, 64);
    // fmod keeps the sign of its first argument and stays within 360 either way, so a single
    // correction below is enough. Keys of 170 and -170 differ by -340; with no turns given that
    // becomes 20, and the second key is stored as 190.
    float delta = std::fmod(frames[i].value.rotate - prev, 360.0f);
    if (turns == 0) {
      if (delta > 180) delta -= 360;
      if (delta < -180) delta += 360;
    } else if (turns > 0) {
      if (delta < 0) delta += 360;
      // The first turn is the plain way round in that direction and only the ones after it add
      // 360. From 0 to -90, a "clockwise" of 1 gives a change of 270 and 2 gives 630. Two equal
      // angles with a "clockwise" of 1 do not turn at all.
      delta += 360.0f * static_cast<float>(turns - 1);
    } else {
      if (delta > 0) delta -= 360;
      delta -= 360.0f * static_cast<float>(-turns - 1);
    }
    frames[i].value.rotate = prev + delta;
  }
}

// Bone frames of the 5.0 form into the three timelines of the later form (their events are
// read with the animation's).
Status ReadBoneFrames(const json* frames, float rate, float scale, BoneTimeline& tl, const std::string& where) {
  if (!frames) return Status::Ok();
  // It is static because the lambda below returns a reference to it. Frames without a transform
  // then read as an empty object, and each field takes its default.
  static const json kNone = json::object();
  auto transform = [](const json& f) -> const json& {
    const json* t = Object(f, "transform");
    return t ? *t : kNone;
  };
  // The same list is walked three times, once per timeline, so the three share start times and
  // tweens. A frame with a curve is sampled in each pass and counts three times towards the
  // document's limit.
  Status s = ReadFrames<glm::vec2>(frames, rate, tl.translate, [&](const json& f, glm::vec2& v) {
    const json& t = transform(f);
    v = {FiniteNum(t, "x", 0) * scale, FiniteNum(t, "y", 0) * scale};
    return Status::Ok();
  }, where);
  if (s.ok()) s = ReadFrames<RotateValue>(frames, rate, tl.rotate, [&](const json& f, RotateValue& v) {
    const json& t = transform(f);
    const float skX = FiniteNum(t, "skX", 0), skY = FiniteNum(t, "skY", 0);
    v.rotate = skY;
    // The rotation follows skY, and the skew is what skX adds to it, wrapped to between -180 and
    // 180. With skX at 350 and skY at 10 the difference is 340, stored as a skew of -20.
    v.skew = std::remainder(skX - skY, 360.0f);
    return Status::Ok();
  }, where);
  if (s.ok()) s = ReadFrames<glm::vec2>(frames, rate, tl.scale, [&](const json& f, glm::vec2& v) {
    const json& t = transform(f);
    v = {FiniteNum(t, "scX", 1), FiniteNum(t, "scY", 1)};
    return Status::Ok();
  }, where);
  return s;
}

// Events of a frame list: the animation's own, or a bone's in the 5.0 form (which name the bone).
Status ReadEventFrames(const json* frames, float rate, const std::string& bone, std::vector<EventData>& out) {
  if (!frames) return Status::Ok();
  float t = 0;
  for (const json& f : *frames) {
    if (!f.is_object()) return Status::Fail("an event frame is not an object");
    // Captures t by reference, so an event gets the start time of the frame that holds it. An
    // entry that is neither a string nor an object is still added, with an empty name.
    auto add = [&](EventData::Kind kind, const json& e) {
      EventData ev;
      ev.kind = kind;
      ev.time = t;
      ev.bone = bone;
      if (e.is_string()) {
        ev.name = e.get<std::string>();
      } else if (e.is_object()) {
        ev.name = Text(e, "name");
        // The bone passed in by the caller wins; the event's own "bone" key counts only for the
        // animation's own frame list, which passes an empty name.
        if (ev.bone.empty()) ev.bone = Text(e, "bone");
        ev.slot = Text(e, "slot");
        std::vector<float> values;
        if (Floats(Array(e, "ints"), values, 256)) {
          for (float v : values) ev.ints.push_back(static_cast<int>(v));
        }
        // The result is ignored on purpose of leniency: a bad entry cuts the floats off at that
        // point, whereas a bad entry in "ints" leaves that list empty. Neither makes the read
        // fail.
        Floats(Array(e, "floats"), ev.floats, 256);
        if (const json* strings = Array(e, "strings")) {
          for (const json& v : *strings) {
            if (v.is_string()) ev.strings.push_back(v.get<std::string>());
          }
        }
      }
      out.push_back(std::move(ev));
    };
    if (const json* events = Array(f, "events")) {
      for (const json& e : *events) add(EventData::Kind::Frame, e);
    }
    auto event = f.find("event");
    if (event != f.end() && event->is_string()) add(EventData::Kind::Frame, *event);
    auto sound = f.find("sound");
    if (sound != f.end() && sound->is_string()) add(EventData::Kind::Sound, *sound);
    // Time moves on only after the frame's events are added, so they fall at its start and not at
    // its end.
    t += FiniteNum(f, "duration", 1) / rate;
  }
  return Status::Ok();
}

// Format versions this runtime reads; files without a version are taken as current.
bool VersionReadable(const std::string& version) {
  // Only the leading "5." is compared: "5.5" passes, while "4.0", "50.1" and a bare "5" do not.
  if (version.empty()) return true;
  return version.size() >= 2 && version[0] == '5' && version[1] == '.';
}

using ArmatureResult = Result<std::shared_ptr<ArmatureData>>;

// Needs the armature's bones to be complete, since weights refer to them by index. The mesh is
// built apart and handed to the display at the end, so a failure leaves the display without a
// half-read mesh.
Status ReadMesh(const json& d, DisplayData& display, const ArmatureData& arm, float scale, const std::string& where) {
  auto mesh = std::make_shared<MeshData>();
  std::vector<float> triangles, weights, bonePose, slotPose;
  // The limits follow the layouts: 2 numbers per vertex or uv, 33 per vertex for weights (a count
  // and up to 16 pairs), 7 per bone pose (an index and six matrix entries) and 6 for the slot
  // pose.
  if (!Floats(Array(d, "vertices"), mesh->vertices, ReadLimits::kMaxVertices * 2) ||
      !Floats(Array(d, "uvs"), mesh->uvs, ReadLimits::kMaxVertices * 2) ||
      !Floats(Array(d, "triangles"), triangles, ReadLimits::kMaxVertices * 6) ||
      !Floats(Array(d, "weights"), weights, ReadLimits::kMaxVertices * 33) ||
      !Floats(Array(d, "bonePose"), bonePose, ReadLimits::kMaxBones * 7) ||
      !Floats(Array(d, "slotPose"), slotPose, 6)) {
    return Status::Fail(where + ": a mesh list is not numbers or is too long");
  }
  // The translations in slotPose and bonePose below take the same scale. All three must stay in
  // step, or the bone-space positions worked out from them would be wrong.
  for (float& v : mesh->vertices) v *= scale;
  const size_t n = mesh->vertices.size() / 2;
  if (mesh->vertices.size() % 2 != 0 || mesh->uvs.size() != mesh->vertices.size()) {
    return Status::Fail(where + ": mesh vertices and uvs do not pair up");
  }
  if (triangles.size() % 3 != 0) return Status::Fail(where + ": mesh triangles are not in threes");
  for (float t : triangles) {
    // Indices arrive as floats, so fractions have to be ruled out along with the range. With 4
    // vertices, 0 to 3 pass, while 4, -1 and 1.5 fail. This has to come before the cast to an
    // unsigned type.
    if (!(t >= 0) || t >= static_cast<float>(n) || t != std::floor(t)) {
      return Status::Fail(where + ": a mesh triangle names a vertex it lacks");
    }
    mesh->triangles.push_back(static_cast<uint32_t>(t));
  }
  if (!weights.empty()) {
    // Per vertex: count, then (bone index into bonePose's list, weight) pairs. The vertices are
    // placed at setup by slotPose; each influence keeps the vertex in its bone's setup space.
    Affine2D slot;
    if (slotPose.size() == 6) slot = {slotPose[0], slotPose[1], slotPose[2], slotPose[3], slotPose[4] * scale, slotPose[5] * scale};
    std::map<int, Affine2D> poses;
    // Poses are keyed by bone index, so their order in the list does not matter and a repeated
    // bone keeps its last pose. An incomplete group of fewer than 7 numbers at the end is ignored.
    for (size_t i = 0; i + 7 <= bonePose.size(); i += 7) {
      poses[static_cast<int>(bonePose[i])] = {bonePose[i + 1], bonePose[i + 2], bonePose[i + 3],
                                              bonePose[i + 4], bonePose[i + 5] * scale, bonePose[i + 6] * scale};
    }
    size_t at = 0;
    bool surfaceWeights = false;
    mesh->weights.resize(n);
    for (size_t v = 0; v < n; ++v) {
      if (at >= weights.size()) return Status::Fail(where + ": mesh weights end early");
      const float count = weights[at++];
      // Checks that every pair of this vertex lies within the list before any is read. For the
      // numbers 2, 0, 0.25, 3, 0.75 the vertex takes 0.25 from bone 0 and 0.75 from bone 3, and
      // the next vertex starts at the sixth number.
      if (!(count >= 1) || count > 16 || at + static_cast<size_t>(count) * 2 > weights.size()) {
        return Status::Fail(where + ": bad mesh weight count");
      }
      for (int k = 0; k < static_cast<int>(count); ++k) {
        // The index serves twice, as a position in the armature's bone list and as the key into
        // poses, so it must be known to both.
        const int bone = static_cast<int>(weights[at]);
        const float w = weights[at + 1];
        at += 2;
        if (bone < 0 || bone >= static_cast<int>(arm.bones.size())) return Status::Fail(where + ": a mesh weight names an unknown bone");
        if (arm.bones[static_cast<size_t>(bone)].surface() && !surfaceWeights) {
          // The flag limits the warning to one per mesh, however many weights name a surface bone.
          surfaceWeights = true;
          Unsupported(where, "a mesh weighted to a surface bone (follows the surface's matrix, not its grid)");
        }
        auto pose = poses.find(bone);
        if (pose == poses.end()) return Status::Fail(where + ": a weighted bone has no bone pose");
        MeshData::Influence in;
        in.bone = bone;
        in.weight = w;
        // Read right to left: the slot's setup pose places the vertex, then the inverse of the
        // bone's pose takes it into that bone's space. The product is kept along with the
        // resulting point.
        in.toBone = pose->second.Inverse() * slot;
        in.local = in.toBone.Apply({mesh->vertices[v * 2], mesh->vertices[v * 2 + 1]});
        mesh->weights[v].push_back(in);
      }
    }
  }
  display.mesh = std::move(mesh);
  return Status::Ok();
}

// Builds one armature, or fails as a whole on the first structural error. The order of the
// sections matters: slots, IK, mesh weights and timelines all resolve names or indices against
// lists that must already be filled.
ArmatureResult ReadArmature(const json& a, float defaultRate, float scale, const std::string& dataName) {
  auto arm = std::make_shared<ArmatureData>();
  if (!a.is_object()) return ArmatureResult::Fail("an armature is not an object");
  arm->name = Text(a, "name");
  if (arm->name.empty()) return ArmatureResult::Fail("an armature has no name");
  arm->frameRate = FiniteNum(a, "frameRate", defaultRate);
  // Written as a negation so that NaN is refused too. A rate out of range falls back to the
  // document's, then to 24: an armature rate of 0 in a document at 30 gives 30. Every time in the
  // armature is divided by the result.
  if (!(arm->frameRate > 0 && arm->frameRate <= ReadLimits::kMaxFrameRate)) {
    arm->frameRate = defaultRate > 0 && defaultRate <= ReadLimits::kMaxFrameRate ? defaultRate : 24;
  }
  const std::string where = "armature \"" + arm->name + "\"";
  auto fail = [&](const std::string& what) { return ArmatureResult::Fail(where + ": " + what); };

  if (const json* bones = Array(a, "bone")) {
    if (bones->size() > ReadLimits::kMaxBones) return fail("too many bones");
    for (const json& b : *bones) {
      if (!b.is_object()) return fail("a bone is not an object");
      BoneData bone;
      bone.name = Text(b, "name");
      if (bone.name.empty()) return fail("a bone has no name");
      if (arm->BoneIndex(bone.name) >= 0) return fail("bone \"" + bone.name + "\" is listed twice");
      const std::string parent = Text(b, "parent");
      if (!parent.empty()) {
        // The search sees only bones read so far, so a parent must be listed before its children
        // and a bone cannot be its own parent. Parent indices are therefore lower than the
        // child's, which rules out cycles.
        bone.parent = arm->BoneIndex(parent);
        if (bone.parent < 0) return fail("bone \"" + bone.name + "\" has an unknown parent \"" + parent + "\"");
      }
      if (Text(b, "type") == "surface") {
        bone.segmentX = FiniteInt(b, "segmentX", 0);
        bone.segmentY = FiniteInt(b, "segmentY", 0);
        // A grid has one more point than segments along each side: 2 by 3 segments need 3 x 4 = 12
        // points, or 24 numbers. The bounds on the segments come first, which keeps the product
        // well within an int.
        if (bone.segmentX < 1 || bone.segmentY < 1 || bone.segmentX > 256 || bone.segmentY > 256 ||
            !Floats(Array(b, "vertices"), bone.surfaceVertices, ReadLimits::kMaxVertices * 2) ||
            bone.surfaceVertices.size() != static_cast<size_t>((bone.segmentX + 1) * (bone.segmentY + 1) * 2)) {
          return fail("surface bone \"" + bone.name + "\" has a bad grid");
        }
        for (float& v : bone.surfaceVertices) v *= scale;
      }
      bone.length = FiniteNum(b, "length", 0) * scale;
      bone.transform = ReadTransform(b, scale);
      bone.inheritTranslation = FlagOrNumber(b, "inheritTranslation", true);
      bone.inheritRotation = FlagOrNumber(b, "inheritRotation", true);
      bone.inheritScale = FlagOrNumber(b, "inheritScale", true);
      bone.inheritReflection = FlagOrNumber(b, "inheritReflection", true);
      arm->bones.push_back(std::move(bone));
    }
  }
  // An armature without bones is refused, which also means that bone 0 exists for slots that name
  // no parent.
  if (arm->bones.empty()) return fail("no bones");
  if (const json* slots = Array(a, "slot")) {
    if (slots->size() > ReadLimits::kMaxSlots) return fail("too many slots");
    for (const json& s : *slots) {
      if (!s.is_object()) return fail("a slot is not an object");
      SlotData slot;
      slot.name = Text(s, "name");
      if (slot.name.empty()) return fail("a slot has no name");
      const std::string parent = Text(s, "parent");
      // A slot without a parent hangs on the first bone; a parent that is named but not found
      // gives -1 and fails below.
      slot.parent = parent.empty() ? 0 : arm->BoneIndex(parent);
      if (slot.parent < 0) return fail("slot \"" + slot.name + "\" has an unknown bone \"" + parent + "\"");
      slot.displayIndex = FiniteInt(s, "displayIndex", 0);
      if (const json* color = Object(s, "color")) slot.color = ReadColor(*color);
      const std::string blend = Text(s, "blendMode");
      if (blend == "add") {
        slot.blend = BlendMode::Add;
      } else if (!blend.empty() && blend != "normal") {
        Unsupported(where + " slot \"" + slot.name + "\"", "blend mode \"" + blend + "\" (drawn normal)");
      }
      arm->slots.push_back(std::move(slot));
    }
  }
  if (const json* iks = Array(a, "ik")) {
    for (const json& k : *iks) {
      if (!k.is_object()) return fail("an IK constraint is not an object");
      IkData ik;
      ik.name = Text(k, "name");
      ik.bone = arm->BoneIndex(Text(k, "bone"));
      ik.target = arm->BoneIndex(Text(k, "target"));
      if (ik.bone < 0 || ik.target < 0) return fail("IK \"" + ik.name + "\" names an unknown bone");
      ik.chain = FiniteInt(k, "chain", 0);
      // A chain of 0 bends the bone alone and 1 includes its parent. Other values drop just this
      // constraint with a warning, and the armature is still read.
      if (ik.chain < 0 || ik.chain > 1) {
        Unsupported(where + " IK \"" + ik.name + "\"", "a chain of more than two bones");
        continue;
      }
      // A chain of 1 works on the parent too, so a root bone cannot have one. The index was
      // checked above, before it is used here.
      if (ik.chain == 1 && arm->bones[static_cast<size_t>(ik.bone)].parent < 0) {
        return fail("IK \"" + ik.name + "\" chains a bone without a parent");
      }
      ik.bendPositive = FlagOrNumber(k, "bendPositive", true);
      ik.weight = FiniteNum(k, "weight", 1);
      arm->iks.push_back(std::move(ik));
    }
  }
  if (Array(a, "path")) Unsupported(where, "path constraints");
  if (const json* actions = Array(a, "defaultActions")) {
    for (const json& act : *actions) {
      // The first action with a non-empty "gotoAndPlay" wins, and later ones are ignored.
      if (act.is_object() && arm->defaultAnimation.empty()) arm->defaultAnimation = Text(act, "gotoAndPlay");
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
          const std::string slotName = Text(s, "name");
          if (const json* list = Array(s, "display")) {
            for (const json& d : *list) {
              if (!d.is_object()) return fail("a display is not an object");
              DisplayData display;
              display.name = Text(d, "name");
              display.path = Text(d, "path");
              display.transform = ReadTransform(d, scale);
              if (const json* pivot = Object(d, "pivot")) {
                display.pivot = {FiniteNum(*pivot, "x", 0.5f), FiniteNum(*pivot, "y", 0.5f)};
              }
              const std::string type = Text(d, "type");
              const std::string at = where + " display \"" + display.name + "\"";
              if (type.empty() || type == "image") {
                display.type = DisplayData::Type::Image;
              } else if (type == "mesh") {
                display.type = DisplayData::Type::Mesh;
                if (d.contains("share")) {
                  Unsupported(at, "a linked mesh");
                  display.type = DisplayData::Type::BoundingBox;  // draws nothing
                } else {
                  Status st = ReadMesh(d, display, *arm, scale, at);
                  // The error already names the armature and the display, so it is returned
                  // directly; passing it through fail would put the armature in twice.
                  if (!st.ok()) return ArmatureResult::Fail(st.error());
                }
              } else if (type == "boundingBox") {
                display.type = DisplayData::Type::BoundingBox;
                if (!Floats(Array(d, "vertices"), display.polygon, ReadLimits::kMaxVertices * 2)) {
                  return fail("bounding box \"" + display.name + "\" has bad vertices");
                }
              } else if (type == "armature") {
                display.type = DisplayData::Type::Armature;
              } else {
                Unsupported(at, "display type \"" + type + "\"");
                // The display stays in the list as one that draws nothing. Dropping it would shift
                // the displays after it, and slots pick displays by index.
                display.type = DisplayData::Type::BoundingBox;
              }
              displays.push_back(std::move(display));
            }
          }
          skin->slots.emplace_back(slotName, std::move(displays));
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
      // Durations are counted in frames in the document and in seconds here: 48 frames at 24 per
      // second become 2 seconds.
      anim.duration = FiniteNum(an, "duration", 1) / arm->frameRate;
      if (!(anim.duration >= 0) || !std::isfinite(anim.duration)) return fail("animation \"" + anim.name + "\" has a bad duration");
      anim.playTimes = std::max(0, FiniteInt(an, "playTimes", 1));
      anim.fadeInTime = std::max(0.0f, FiniteNum(an, "fadeInTime", 0));
      const float rate = arm->frameRate;
      if (const json* bones = Array(an, "bone")) {
        for (const json& bt : *bones) {
          if (!bt.is_object()) return fail("a bone timeline is not an object");
          BoneTimeline tl;
          tl.bone = arm->BoneIndex(Text(bt, "name"));
          if (tl.bone < 0) continue;  // timelines of missing bones animate nothing
          Status s = ReadFrames<glm::vec2>(Array(bt, "translateFrame"), rate, tl.translate, [&](const json& f, glm::vec2& v) {
            v = {FiniteNum(f, "x", 0) * scale, FiniteNum(f, "y", 0) * scale};
            return Status::Ok();
          }, at);
          if (s.ok()) s = ReadFrames<RotateValue>(Array(bt, "rotateFrame"), rate, tl.rotate, [](const json& f, RotateValue& v) {
            v.rotate = FiniteNum(f, "rotate", 0);
            v.skew = FiniteNum(f, "skew", 0);
            v.clockwise = FiniteInt(f, "clockwise", 0);
            return Status::Ok();
          }, at);
          if (s.ok()) s = ReadFrames<glm::vec2>(Array(bt, "scaleFrame"), rate, tl.scale, [](const json& f, glm::vec2& v) {
            v = {FiniteNum(f, "x", 1), FiniteNum(f, "y", 1)};
            return Status::Ok();
          }, at);
          // The 5.0 form: one frame list, each frame a whole transform with its own tween.
          if (s.ok() && tl.translate.empty() && tl.rotate.empty() && tl.scale.empty()) {
            s = ReadBoneFrames(Array(bt, "frame"), rate, scale, tl, at);
          }
          if (!s.ok()) return ArmatureResult::Fail(s.error());
          // Runs after either form has filled the timeline, because both can leave jumps between
          // keys, such as 170 to -170.
          UnwrapRotation(tl.rotate);
          anim.bones.push_back(std::move(tl));
        }
      }
      if (const json* slots = Array(an, "slot")) {
        for (const json& st : *slots) {
          if (!st.is_object()) return fail("a slot timeline is not an object");
          SlotTimeline tl;
          tl.slot = arm->SlotIndex(Text(st, "name"));
          if (tl.slot < 0) continue;
          Status s = ReadFrames<int>(Array(st, "displayFrame"), rate, tl.display, [](const json& f, int& v) {
            v = FiniteInt(f, "value", 0);
            return Status::Ok();
          }, at);
          if (s.ok()) s = ReadFrames<ColorTransform>(Array(st, "colorFrame"), rate, tl.color, [](const json& f, ColorTransform& v) {
            auto c = f.find("value");
            v = c != f.end() ? ReadColor(*c) : ColorTransform{};
            return Status::Ok();
          }, at);
          // The 5.0 form: display index and colour together in each frame.
          if (s.ok() && tl.display.empty() && tl.color.empty()) {
            // One list feeds both timelines, so display changes and colours share their start
            // times. A frame without "color" gets the default colour instead of keeping the one
            // before it.
            const json* frames = Array(st, "frame");
            s = ReadFrames<int>(frames, rate, tl.display, [](const json& f, int& v) {
              v = FiniteInt(f, "displayIndex", 0);
              return Status::Ok();
            }, at);
            if (s.ok()) s = ReadFrames<ColorTransform>(frames, rate, tl.color, [](const json& f, ColorTransform& v) {
              auto c = f.find("color");
              v = c != f.end() ? ReadColor(*c) : ColorTransform{};
              return Status::Ok();
            }, at);
          }
          if (!s.ok()) return ArmatureResult::Fail(s.error());
          anim.slots.push_back(std::move(tl));
        }
      }
      if (const json* ffds = Array(an, "ffd")) {
        for (const json& ft : *ffds) {
          if (!ft.is_object()) return fail("a deform timeline is not an object");
          DeformTimeline tl;
          tl.slot = arm->SlotIndex(Text(ft, "slot"));
          tl.display = Text(ft, "name");
          if (tl.slot < 0) continue;
          tl.timeScale = FiniteNum(ft, "scale", 1);
          tl.timeOffset = FiniteNum(ft, "offset", 0);
          if (!(tl.timeScale > 0)) tl.timeScale = 1;
          Status s = ReadFrames<std::vector<float>>(Array(ft, "frame"), rate, tl.frames, [&](const json& f, std::vector<float>& v) {
            std::vector<float> values;
            if (!Floats(Array(f, "vertices"), values, ReadLimits::kMaxVertices * 2)) return Status::Fail("bad deform vertices");
            const int offset = FiniteInt(f, "offset", 0);
            if (offset < 0 || static_cast<size_t>(offset) + values.size() > ReadLimits::kMaxVertices * 2) {
              return Status::Fail("bad deform offset");
            }
            // The offset counts numbers, not points, and the gap before it is filled with zeros.
            // An offset of 4 with values 1, 2 and a scale of 2 gives 0, 0, 0, 0, 2, 4. Nothing is
            // added after the last value, so the list may be shorter than the mesh's vertices.
            v.assign(static_cast<size_t>(offset), 0.0f);
            for (float x : values) v.push_back(x * scale);
            return Status::Ok();
          }, at);
          if (!s.ok()) return ArmatureResult::Fail(s.error());
          anim.deforms.push_back(std::move(tl));
        }
      }
      if (const json* z = Object(an, "zOrder")) {
        const size_t count = arm->slots.size();
        Status s = ReadFrames<std::vector<int>>(Array(*z, "frame"), rate, anim.zOrder, [&](const json& f, std::vector<int>& order) {
          std::vector<float> pairs;
          if (!Floats(Array(f, "zOrder"), pairs, count * 2 + 2) || pairs.size() % 2 != 0) return Status::Fail("bad z-order");
          // A frame without pairs leaves the order empty instead of writing out the unchanged
          // sequence.
          if (pairs.empty()) return Status::Ok();
          // Pairs of (slot index, places moved); the other slots keep their relative order.
          std::vector<int> placed(count, -1), unchanged;
          size_t original = 0;
          // With 4 slots and the pair (0, 2), slot 0 goes to place 2 and slots 1, 2 and 3 fill the
          // free places in turn, which gives 1, 2, 0, 3.
          for (size_t i = 0; i < pairs.size(); i += 2) {
            const int slot = static_cast<int>(pairs[i]), move = static_cast<int>(pairs[i + 1]);
            // Slots must come in strictly rising order, since original has already moved past the
            // lower ones. A repeated or earlier slot fails here and so cannot be placed twice.
            if (slot < 0 || static_cast<size_t>(slot) >= count || static_cast<size_t>(slot) < original) return Status::Fail("bad z-order slot");
            while (original < static_cast<size_t>(slot)) unchanged.push_back(static_cast<int>(original++));
            const long to = static_cast<long>(slot) + move;
            // Two slots may not claim the same place. This keeps the number of free places equal
            // to the number of unchanged slots, so the filling loop below never runs past the end
            // of unchanged.
            if (to < 0 || static_cast<size_t>(to) >= count || placed[static_cast<size_t>(to)] >= 0) return Status::Fail("bad z-order move");
            placed[static_cast<size_t>(to)] = slot;
            ++original;
          }
          while (original < count) unchanged.push_back(static_cast<int>(original++));
          size_t u = 0;
          for (auto& p : placed) {
            if (p < 0) p = unchanged[u++];
          }
          order = std::move(placed);
          return Status::Ok();
        }, at);
        if (!s.ok()) return ArmatureResult::Fail(s.error());
      }
      Status events = ReadEventFrames(Array(an, "frame"), rate, "", anim.events);
      if (const json* bones = Array(an, "bone")) {
        for (const json& bt : *bones) {
          // Bones missing from the armature are skipped here just as their timelines are. After a
          // failure the remaining bones are passed over and the first error is kept for the check
          // below.
          if (events.ok() && arm->BoneIndex(Text(bt, "name")) >= 0) {
            events = ReadEventFrames(Array(bt, "frame"), rate, Text(bt, "name"), anim.events);
          }
        }
      }
      if (!events.ok()) return fail(events.error());
      if (const json* frames = Array(an, "frame")) {
        const bool actions = std::any_of(frames->begin(), frames->end(), [](const json& f) {
          return f.is_object() && (f.contains("action") || f.contains("actions"));
        });
        if (actions) Unsupported(at, "action frames (not run)");
      }
      // The animation's events and those of each bone were appended list after list, so they are
      // not yet in time order. The stable sort keeps that order for equal times, with the
      // animation's own events first.
      std::stable_sort(anim.events.begin(), anim.events.end(),
                       [](const EventData& x, const EventData& y) { return x.time < y.time; });
      if (const json* typed = Array(an, "timeline")) {
        for (const json& t : *typed) {
          // The set gathers kinds across all animations and armatures of the document, and
          // LogTypedTimelines reports each one once at the end.
          if (t.is_object()) typedTimelines.insert(TypedTimelineKind(t));
        }
      }
      if (Array(an, "ik")) Unsupported(at, "IK timelines");
      if (Array(an, "path")) Unsupported(at, "path timelines");
      arm->animations.push_back(std::move(anim));
    }
  }
  return arm;
}

// One line per document for every kind of typed timeline it holds.
void LogTypedTimelines(const std::string& name) {
  if (typedTimelines.empty()) return;
  std::string kinds;
  for (const std::string& k : typedTimelines) kinds += (kinds.empty() ? "" : ", ") + k;
  // Emptied once the text is built, so the same kinds are not reported again for a later document
  // on this thread.
  typedTimelines.clear();
  platform::Log::Warning("Skeleton data \"" + name + "\": typed \"timeline\" lists are not played and are left out (" +
                         kinds + ")");
}

}  // namespace

// Reads a whole skeleton document; one bad armature fails all of it, and no partial data is
// returned.
Result<std::shared_ptr<DragonBonesData>> ParseSkeleton(const json& document, const std::string& name, float scale) {
  using R = Result<std::shared_ptr<DragonBonesData>>;
  if (!document.is_object()) return R::Fail("skeleton data is not an object");
  curveSamples = 0;
  // A read that failed returned before LogTypedTimelines could empty the set, so its leftovers are
  // cleared here. The sample count above is reset for the same reason: each document starts with a
  // full budget.
  typedTimelines.clear();
  const std::string version = Text(document, "version");
  if (!VersionReadable(version)) return R::Fail("format version \"" + version + "\" is not read (5.0 to 5.7 are)");
  const json* armatures = Array(document, "armature");
  if (!armatures) return R::Fail("skeleton data has no armature list");
  auto data = std::make_shared<DragonBonesData>();
  data->name = name;
  data->version = version;
  // The rate is not checked here. ReadArmature tests it when an armature's own rate is unusable
  // and falls back to 24 if this one is out of range as well.
  const float rate = FiniteNum(document, "frameRate", 24);
  for (const json& a : *armatures) {
    auto arm = ReadArmature(a, rate, scale, name);
    if (!arm.ok()) return R::Fail(arm.error());
    // The name has to be taken first, because the next line moves the pointer out of the result.
    // Both lists grow together, so an index means the same armature in each.
    data->armatureNames.push_back(arm.value()->name);
    data->armatures.push_back(std::move(arm.value()));
  }
  LogTypedTimelines(name);
  return data;
}

Result<std::shared_ptr<TextureAtlasData>> ParseAtlas(const json& document, const std::string& name, float scale) {
  using R = Result<std::shared_ptr<TextureAtlasData>>;
  if (!document.is_object()) return R::Fail("atlas data is not an object");
  auto atlas = std::make_shared<TextureAtlasData>();
  atlas->name = name;
  atlas->imagePath = Text(document, "imagePath");
  atlas->width = FiniteNum(document, "width", 0);
  atlas->height = FiniteNum(document, "height", 0);
  // The page was packed at the document's own scale; regions are measured in unscaled pixels.
  const float docScale = FiniteNum(document, "scale", 1);
  // A zero or negative scale in the document counts as 1, which keeps it from wiping out the
  // caller's. A caller scale of 2 with a document scale of 0.5 gives 1.
  atlas->scale = scale * (docScale > 0 ? docScale : 1.0f);
  atlas->premultiplied = FlagOrNumber(document, "premultipliedAlpha", false) || FlagOrNumber(document, "pma", false);
  if (const json* list = Array(document, "SubTexture")) {
    if (list->size() > ReadLimits::kMaxSlots * 16) return R::Fail("too many atlas regions");
    for (const json& r : *list) {
      if (!r.is_object()) return R::Fail("an atlas region is not an object");
      SubTexture sub;
      sub.name = Text(r, "name");
      sub.x = FiniteNum(r, "x", 0);
      sub.y = FiniteNum(r, "y", 0);
      sub.width = FiniteNum(r, "width", 0);
      sub.height = FiniteNum(r, "height", 0);
      sub.rotated = FlagOrNumber(r, "rotated", false);
      sub.frameX = FiniteNum(r, "frameX", 0);
      sub.frameY = FiniteNum(r, "frameY", 0);
      sub.frameWidth = FiniteNum(r, "frameWidth", 0);
      sub.frameHeight = FiniteNum(r, "frameHeight", 0);
      // Only sizes are refused when negative; positions and frame offsets may be below zero.
      if (sub.width < 0 || sub.height < 0 || sub.frameWidth < 0 || sub.frameHeight < 0) {
        return R::Fail("atlas region \"" + sub.name + "\" has a negative size");
      }
      atlas->regions.push_back(std::move(sub));
    }
  }
  return atlas;
}

// Reads the atlases stored inside a skeleton document, each under the same name and scale. A
// document without such a list gives an empty result and not an error, so callers must expect
// none. One bad atlas fails them all.
Result<std::vector<std::shared_ptr<TextureAtlasData>>> ParseEmbeddedAtlases(const json& skeleton,
                                                                          const std::string& name, float scale) {
  using R = Result<std::vector<std::shared_ptr<TextureAtlasData>>>;
  std::vector<std::shared_ptr<TextureAtlasData>> out;
  const json* list = skeleton.is_object() ? Array(skeleton, "textureAtlas") : nullptr;
  if (!list) return out;
  if (list->size() > 256) return R::Fail("too many atlases in the skeleton");
  for (const json& a : *list) {
    auto atlas = ParseAtlas(a, name, scale);
    if (!atlas.ok()) return R::Fail("an atlas in the skeleton: " + atlas.error());
    out.push_back(std::move(atlas.value()));
  }
  return out;
}

}  // namespace kestrova::skeletal::dragonbones
