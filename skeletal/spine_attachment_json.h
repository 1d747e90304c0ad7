#pragma once
// Reading skins and their attachments from skeleton JSON; used inside skeletal/ only.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace kestrova::skeletal::spine {

class Atlas;
class SkeletonData;
struct MeshAttachment;

// A linked mesh read before its parent: it gets the parent's geometry once every skin is read.
struct LinkedMesh {
  MeshAttachment* mesh = nullptr;
  std::string skin, parent;
  int slot = 0;
  bool timelines = true;  // plays the parent's deform keys
};

// One skin: `attachments` maps slot names to attachment entries; `entry`, when given, is the
// 4.0 skin object with its bone and constraint lists. Unsupported kinds are logged, one line each.
platform::Status ReadSkin(SkeletonData& data, const std::string& skinName, const nlohmann::json& attachments,
                          const nlohmann::json* entry, const Atlas* atlas, float scale,
                          const std::string& skeletonName, std::vector<LinkedMesh>& links);

// Gives linked meshes their parent's geometry once every skin is read.
platform::Status LinkMeshes(SkeletonData& data, std::vector<LinkedMesh> links);

}  // namespace kestrova::skeletal::spine
