#pragma once
// ContentSizeFitter: sizes its own rect to what the layout elements on the
// same object ask for (a Text's preferred size, a layout group's children),
// per axis: Unconstrained leaves the size alone, MinSize and PreferredSize
// take the largest min or preferred size among the elements. Runs in the
// canvas's layout pass before the object's other controllers; switch it off
// with SetEnabled(false) to size the rect by hand.

#include "platform/core/behaviour.h"
#include "platform/ui/layout_element.h"

namespace platform {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Behaviour, public LayoutController {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout() override;
  bool controlsOwnSize() const override { return true; }
};

}  // namespace platform
