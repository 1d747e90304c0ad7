#pragma once
// Experimental: the story command module that moves the text box sideways.
// TextBoxLeftMargin puts the box's local x at the command's value, y and z
// kept; it does so through the rect's margin, so the next layout pass, a
// canvas fit or a screen resize keeps the box where the story put it.
// A scene component beside the text box: registers (replace false, order 0)
// when enabled.

#include "engine/module.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player {

class Experimental : public platform::Behaviour, public IModule {
 public:
  platform::Ref<platform::UiRect> _textBoxRect;  // set by the scene

  void SetEnabled(bool enabled) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;

  // The local x the box is laid out at from now on.
  static void SetLeftMargin(platform::UiRect& box, float x);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace kestrova::player
