#pragma once
// The shaders object transitions draw an object's captured picture with: each
// takes the picture as "_MainTex" and the progress as "_k" (0 hidden, 1 fully
// shown) and draws in the scene like a sprite.

namespace kestrova::player::object_transition_shaders {

inline constexpr const char* kFade = "ObjectTransition/Fade";  // alpha follows the progress
inline constexpr const char* kBlur = "ObjectTransition/Blur";  // sharpens and appears
// Reveals along "_direction" (x, y): (1, 0) from the left, (-1, 0) from the right, (0, 1) from the bottom.
inline constexpr const char* kWipe = "ObjectTransition/Wipe";

// Adds the three to the shader registry; later calls do nothing.
void Register();

}  // namespace kestrova::player::object_transition_shaders
