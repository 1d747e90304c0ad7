#pragma once
// The layer tint of the skeleton nodes: every material takes the colour but
// keeps its own alpha, and the saturation keyword is switched on the first
// time the saturation leaves 1, and stays on.

#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/gfx/material.h"

namespace kestrova::player {

void ApplyLayerColor(const std::vector<std::shared_ptr<platform::Material>>& materials, const platform::Color& color,
                     float saturation, bool& saturationEnabled);

}  // namespace kestrova::player
