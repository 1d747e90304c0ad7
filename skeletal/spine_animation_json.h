#pragma once
// Reading animations, events and constraints from skeleton JSON; used inside skeletal/ only.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace kestrova::skeletal::spine {

class SkeletonData;

// The top-level "events" object.
platform::Status ReadEvents(const nlohmann::json& events, SkeletonData& data);
// The "ik", "transform" and "path" lists of the root; bones and slots are read.
platform::Status ReadConstraints(const nlohmann::json& root, SkeletonData& data, float scale);
// The "animations" object, once skins are read; what is not played is logged naming `skeletonName`.
platform::Status ReadAnimations(const nlohmann::json& animations, SkeletonData& data, float scale,
                                const std::string& skeletonName);

}  // namespace kestrova::skeletal::spine
