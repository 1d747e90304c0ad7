/*
 * Writes one tint and saturation to a list of materials; the caller keeps the flag between calls.
 */
#include "nodes/layer_color.h"

#include <cmath>

namespace kestrova::player {

void ApplyLayerColor(const std::vector<std::shared_ptr<platform::Material>>& materials, const platform::Color& color,
                     float saturation, bool& saturationEnabled) {
  // A saturation of 1.0005 leaves the keyword alone; 0.5 enables it.
  if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) {
    for (const auto& m : materials) m->EnableKeyword("SATURATION");
    saturationEnabled = true;
  }
  for (const auto& m : materials) {
    m->SetColor(platform::Color(color.r, color.g, color.b, m->color().a));
    m->SetFloat("_Saturation", saturation);
  }
}

}  // namespace kestrova::player
