#pragma once
// The shader that video materials are made from: the main texture times the
// material colour, blended by "_SrcBlend", "_DstBlend" and "_BlendOp". With
// SEPARATE_ALPHA each pixel's colour comes from the picture part of the frame
// and its alpha from the mask part: "_AlphaOffset" holds (x scale, y scale,
// x offset, y offset), the scale taking a rectangle coordinate into the
// picture and the offset leading from there to the mask.

#include <memory>

#include "platform/gfx/shader.h"

namespace kestrova::player::video_shader {

inline constexpr const char* kName = "Kestrova/Video";

// Registered on first use.
std::shared_ptr<platform::Shader> Get();

}  // namespace kestrova::player::video_shader
