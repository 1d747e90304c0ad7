#pragma once
// The dialogs' texts are the UI toolkit's text labels.

#include "platform/ui/text.h"

namespace kestrova::player::ui {

using TextLabel = platform::Text;

}  // namespace kestrova::player::ui
