#pragma once
// The shaders of the full-screen scene transitions. Each draws the overlay quad
// straight onto the screen corners and takes the frozen picture as "_MainTex".
// At progress 0 each shows that picture unchanged, at progress 1 what the live
// scene shows: the fade, mask and blend shaders by turning transparent, the
// library shaders by drawing their second picture "_ToTexture" ("progress" and
// "ratio" = width / height are their inputs).

namespace kestrova::player::transition_shaders {

inline constexpr const char* kFade = "Hidden/SceneTransition/Fade";    // through "_Color", progress "_k"
// Set on the fade's material from half way (progress 0.5), where the picture no longer shows.
inline constexpr const char* kFadeClearing = "FADE_CLEARING";
inline constexpr const char* kMask = "Hidden/SceneTransition/Mask";    // dark parts of "_MaskTex" first, "_Soft" edge
inline constexpr const char* kBlend = "Hidden/SceneTransition/Blend";  // cross-blend, progress "_k"
inline constexpr const char* kPageCurl = "GL-Transitions/InvertedPageCurl";
inline constexpr const char* kWaterDrop = "GL-Transitions/WaterDrop";
inline constexpr const char* kSimpleZoom = "GL-Transitions/SimpleZoom";
// Not played by a command of its own: the Shader transition names it.
inline constexpr const char* kSwirl = "Kestrova/Transition Swirl";

// Adds the seven to the shader registry; later calls do nothing.
void Register();

}  // namespace kestrova::player::transition_shaders
