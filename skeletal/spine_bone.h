#pragma once
// How a bone of a skeleton JSON file (format 4.0) takes its parent's world transform:
//   Inherit            the file's "transform" modes
//   BoneWorld          a bone's world transform from its local values and its parent's world
//   BoneLocalFromWorld local values that give a bone a world transform (for constraints)

#include <optional>
#include <string>

#include "skeletal/skeleton_pose.h"

namespace kestrova::skeletal::spine {

enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

std::optional<Inherit> ReadInherit(const std::string& name);

// `parent` is null for the root.
Affine2D BoneWorld(const BoneLocal& local, const Affine2D* parent, Inherit inherit);
// Shear x comes out 0: the x axis takes rotation, the y axis's lean goes to shear y.
BoneLocal BoneLocalFromWorld(const Affine2D& world, const Affine2D* parent, Inherit inherit);

}  // namespace kestrova::skeletal::spine
