#pragma once
// The seam between the skeletal tool and one skeleton format:
//   SkeletonFormat      loads a file with its atlases, poses an animation at a time, shows it
//   PosedBone/PosedSlot what a pose prints (armature space, y as the file stores it)
//   OpenSkeleton        picks the format that reads the file
// A format adds a Make function here and a line in OpenSkeleton.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/color.h"
#include "platform/core/result.h"
#include "skeletal/skeleton_pose.h"

namespace platform {
class SceneObject;
}

namespace kestrova::tools::skeletal {

struct PosedBone {
  std::string name;
  kestrova::skeletal::Affine2D world;
};

struct PosedSlot {
  std::string name;
  std::optional<std::string> display;
  platform::Color color = platform::Color::White();
  std::vector<glm::vec2> vertices;
};

class SkeletonFormat {
 public:
  virtual ~SkeletonFormat() = default;
  // Reads the skeleton and its atlases (none: the format's default next to the file).
  // withPages loads the page images, for drawing.
  virtual platform::Status Load(const std::string& file, const std::vector<std::string>& atlases, bool withPages) = 0;
  // Picks the armature to load by name, before Load (default: the file's first); formats with one
  // skeleton per file refuse a name.
  virtual platform::Status ChooseArmature(const std::string& name) {
    return name.empty() ? platform::Status::Ok() : platform::Status::Fail("this format has one skeleton per file");
  }
  virtual platform::Status SetAnimation(const std::string& name) = 0;
  // Poses the animation `time` seconds after its start.
  virtual void Pose(float time, std::vector<PosedBone>& bones, std::vector<PosedSlot>& slots) = 0;
  // The shown skeleton (y up, one unit a pixel); null before Load with pages.
  virtual platform::SceneObject* display() = 0;
};

std::unique_ptr<SkeletonFormat> MakeDragonBonesFormat();
std::unique_ptr<SkeletonFormat> MakeSpineFormat();

// The format of a skeleton document by its content; null and an error when none reads it.
platform::Result<std::unique_ptr<SkeletonFormat>> OpenSkeleton(const std::string& file);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace kestrova::tools::skeletal
