#pragma once
// ShopHeaderUI: the strip at the top of the menus with the ruby and ticket
// balances and the countdown to the next free ticket. It shows what it is
// told and keeps no state; its three visibility flags are independent, so
// the counters come back as they were when the header is shown again.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

// A label counting down to an absolute expiry; the menus' countdown label implements it.
class CountdownLabel : public platform::Behaviour {
 public:
  virtual void SetRemainingSeconds(int seconds) = 0;
};

class ShopHeaderUI : public platform::Behaviour {
 public:
  platform::Ref<TextLabel> _ruby;
  platform::Ref<TextLabel> _ticket;
  platform::Ref<platform::SceneObject> _rubyRect;
  platform::Ref<platform::SceneObject> _ticketRect;
  platform::Ref<CountdownLabel> _counter;

  void SetVisible(bool visible);
  void SetRubyCounterVisible(bool visible);
  void SetTicketCounterVisible(bool visible);
  void SetRubies(int rubies);
  void SetTickets(int tickets);
  void SetRefillCountdown(int seconds);
};

}  // namespace kestrova::player::ui
