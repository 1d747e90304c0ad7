#pragma once
// Animations of skeleton JSON files (format 4.0):
//   EventData   an event the file declares, with its default values
//   Event       one fired event: its data, time and values
//   Timeline    the keys of one animated property: bone, slot, deform, draw order, events, constraints
//   Animation   named timelines with their duration
//
// Keys between frames are linear, stepped or a cubic bezier whose handles are given in the
// file's own units: time on x, the property's value on y (deform keys: 0..1 of the way).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::skeletal::spine {

class Skeleton;
class SkeletonData;
struct Attachment;

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  std::string audioPath;
  float volume = 1, balance = 0;
};

struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  float volume = 1, balance = 0;
};

enum class CurveKind : uint8_t { Linear, Stepped, Bezier };

struct Timeline {
  enum class Kind : uint8_t {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY,
    Rgba, Rgb, Alpha, Rgba2, Rgb2, Attachment, Deform, DrawOrder, Event, Ik, Transform,
    PathPosition, PathSpacing, PathMix
  };
  Kind kind = Kind::Rotate;
  int target = 0;    // bone, slot or constraint index
  int channels = 1;  // values per frame
  std::vector<float> times;
  std::vector<float> values;  // `channels` per frame
  std::vector<CurveKind> curves;  // per frame: how it goes on to the next
  std::vector<float> bezier;  // per frame and channel: cx1, cy1, cx2, cy2
  // Attachment keys: the attachment name, none to clear the slot.
  std::vector<std::optional<std::string>> names;
  // Deform keys: the attachment they deform and each frame's offsets (full length).
  const Attachment* attachment = nullptr;
  std::vector<std::vector<float>> deforms;
  // Draw order keys: slot indices in drawing order, empty for the setup order.
  std::vector<std::vector<int>> orders;
  std::vector<Event> events;
  // IK keys: bend direction (1 or -1), compress, stretch.
  std::vector<int8_t> bend;
  std::vector<uint8_t> compress, stretch;

  size_t frameCount() const { return times.size(); }
  // The frame at or before `time`, -1 before the first.
  int FrameAt(float time) const;
  // Channel `c` at `time`, given FrameAt(time) = i >= 0.
  float ValueAt(int i, int c, float time) const;
  // How far from frame i to the next `time` lies, 0..1 through the first channel's curve
  // (deform keys, whose handles are fractions of the way).
  float Percent(int i, float time) const;
};

class Animation {
 public:
  std::string name;
  float duration = 0;
  std::vector<Timeline> timelines;

  // An entry mixing in over this one: properties it keys keep this animation's full share,
  // the others keep `share` of it.
  struct Over {
    const Animation* animation;
    float share;
  };
  // Poses `skeleton` at `time`: each property moves from its current value to the animation's
  // by `alpha`, times the shares `over` leaves it (the entries mixing in over this one).
  void Apply(Skeleton& skeleton, float time, float alpha, const Over* over = nullptr, size_t overCount = 0) const;
  // Events with lastTime < time <= t <= time, in order; lastTime < 0 includes time 0.
  void CollectEvents(float lastTime, float time, std::vector<Event>& out) const;
  bool Keys(uint32_t property) const;
  // Built once timelines are read.
  void IndexProperties();

 private:
  std::vector<uint32_t> properties_;  // sorted
};

// The y of a cubic bezier from (x1, y1) to (x2, y2) with handles (cx1, cy1) and (cx2, cy2),
// at x; handles outside the key span are held to it so that x grows with the curve.
float BezierValue(float x, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2, float y2);

}  // namespace kestrova::skeletal::spine
