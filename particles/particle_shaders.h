#pragma once
// The particle renderers' shaders: "Player/Particles ShaderUniform",
// "Player/Particles MeshUpdate" and "Player/Particles Debug".
//
// Particle space is the effect's local space, y growing the way the atlas's
// rows do, so a frame's first atlas row lies at its least y. Texel positions
// arrive in atlas pixels (rows counted from the top of the image) and become
// sampling coordinates here. Both textured shaders output premultiplied colour
// under the blend (One, OneMinusSrcAlpha): with blend factor 1 the particle
// covers what lies behind by its alpha, with 0 it adds its light to it.

namespace kestrova::player::particles {

// Registers the three shaders once; the renderers call it before looking them up.
void RegisterParticleShaders();

}  // namespace kestrova::player::particles
