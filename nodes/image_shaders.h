#pragma once
// The shaders the image node types draw with: the blend shader (every image's
// materials), the scroll shader (scrolling images) and the breath shader
// (images a breath node moves by its height map). All take their blend
// state from "_SrcBlend", "_DstBlend", "_BlendOp" and know the blend keywords;
// "SATURATION" mixes the texel towards its grey by "_Saturation".

#include <memory>

#include "platform/gfx/shader.h"

namespace kestrova::player::scene2dnodes {

struct ImageShaders {
  static constexpr const char* kBlend = "Kestrova/Image Blend";
  static constexpr const char* kScroll = "Kestrova/Image Scroll";
  static constexpr const char* kBreath = "Kestrova/Image Breath";
  // Registered on first use (again after the shader registry was reset).
  static std::shared_ptr<platform::Shader> Blend();
  static std::shared_ptr<platform::Shader> Scroll();
  static std::shared_ptr<platform::Shader> Breath();
};

}  // namespace kestrova::player::scene2dnodes
