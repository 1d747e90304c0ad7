#pragma once
// SkeletalShader: the shader both skeletal runtimes draw with by default.
//
// It outputs premultiplied colour, so one blend state (One, OneMinusSrcAlpha)
// serves straight and premultiplied atlas pages alike: "_Premultiplied" 1 says
// the page's texels already carry their alpha. "SATURATION" mixes the texel
// towards its grey by "_Saturation"; vertex colour times "_Color" tints it.
// "_Additive" 1 drops the output alpha, which under that blend adds the colour.
// "_DarkColor" is a two-colour tint's dark half: texel black turns into it (black: none).

#include <memory>

#include "platform/gfx/shader.h"

namespace kestrova::skeletal {

struct SkeletalShader {
  static constexpr const char* kName = "Kestrova/Skeletal";
  // Registered on first use (again after the shader registry was reset).
  static std::shared_ptr<platform::Shader> Get();
};

}  // namespace kestrova::skeletal
