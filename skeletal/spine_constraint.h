#pragma once
// Constraints of skeleton JSON files (format 4.0), as data and as posed values:
//   IkConstraintData / IkConstraint                one or two bones turned to reach a target bone
//   TransformConstraintData / TransformConstraint  bones pulled towards a target bone's transform
//   PathConstraintData / PathConstraint            bones placed and turned along a path attachment
//   UpdateStep                                     one step of a skeleton's world-transform pass
//
// Each constraint runs once its target and the parents of its bones are posed; constraints
// run in the order the file gives them, and a constraint marked as a skin's acts only while
// that skin is on.

#include <string>
#include <vector>

namespace kestrova::skeletal::spine {

class Skeleton;

struct ConstraintData {
  std::string name;
  int order = 0;
  bool skinRequired = false;
  std::vector<int> bones;
};

struct IkConstraintData : ConstraintData {
  int target = 0;  // bone
  float mix = 1, softness = 0;
  int bendDirection = 1;
  bool compress = false, stretch = false, uniform = false;
};

struct TransformConstraintData : ConstraintData {
  int target = 0;  // bone
  float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
  float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
  bool local = false, relative = false;
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent, Proportional };
enum class RotateMode { Tangent, Chain, ChainScale };

struct PathConstraintData : ConstraintData {
  int target = 0;  // slot showing the path
  PositionMode positionMode = PositionMode::Percent;
  SpacingMode spacingMode = SpacingMode::Length;
  RotateMode rotateMode = RotateMode::Tangent;
  float offsetRotation = 0, position = 0, spacing = 0;
  float mixRotate = 1, mixX = 1, mixY = 1;
};

// The values timelines animate, reset with the bones' setup pose.
struct IkConstraint {
  float mix = 1, softness = 0;
  int bendDirection = 1;
  bool compress = false, stretch = false;
  bool active = true;
};

struct TransformConstraint {
  float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
  bool active = true;
};

struct PathConstraint {
  float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
  bool active = true;
  std::vector<float> vertices, lengths;  // the path in skeleton space and its sampled arc lengths, reused
};

struct UpdateStep {
  enum class Kind { Bone, Ik, Transform, Path };
  Kind kind = Kind::Bone;
  int index = 0;
};

// The order of the world-transform pass for the skeleton's skin: bones before what reads
// them, each constraint after its target, bones a constraint moves posed again below it.
void BuildUpdateOrder(Skeleton& skeleton, std::vector<UpdateStep>& out);
void ApplyIk(Skeleton& skeleton, int index);
void ApplyTransform(Skeleton& skeleton, int index);
void ApplyPath(Skeleton& skeleton, int index);

}  // namespace kestrova::skeletal::spine
