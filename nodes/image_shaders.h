#pragma once
// The shaders the image node types draw with: the blend shader (every image's
// materials) and the scroll shader (scrolling images). Both take their blend
// state from "_SrcBlend", "_DstBlend", "_BlendOp" and know the blend keywords;
// "SATURATION" mixes the texel towards its grey by "_Saturation".

#include <memory>

#include "platform/gfx/shader.h"

namespace kestrova::player::scene2dnodes {

struct ImageShaders {
  static constexpr const char* kBlend = "Kestrova/Image Blend";
  static constexpr const char* kScroll = "Kestrova/Image Scroll";
  // Registered on first use (again after the shader registry was reset).
  static std::shared_ptr<platform::Shader> Blend();
  static std::shared_ptr<platform::Shader> Scroll();
};

}  // namespace kestrova::player::scene2dnodes
