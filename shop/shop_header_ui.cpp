/*
 * Passes balances, countdown and visibility on to the scene parts wired into the header's fields.
 * The balance and countdown setters skip a part that is not wired, so a header with only some of
 * its labels can still be updated.
 */
#include "shop/shop_header_ui.h"

#include <string>

#include "dialogs/dialog_base.h"

namespace kestrova::player::ui {

void ShopHeaderUI::SetVisible(bool visible) { SetObjectActive(sceneObject(), visible); }

void ShopHeaderUI::SetRubyCounterVisible(bool visible) { SetObjectActive(_rubyRect.get(), visible); }

void ShopHeaderUI::SetTicketCounterVisible(bool visible) { SetObjectActive(_ticketRect.get(), visible); }

void ShopHeaderUI::SetRubies(int rubies) {
  if (TextLabel* label = _ruby.get()) label->SetText(std::to_string(rubies));
}

void ShopHeaderUI::SetTickets(int tickets) {
  if (TextLabel* label = _ticket.get()) label->SetText(std::to_string(tickets));
}

void ShopHeaderUI::SetRefillCountdown(int seconds) {
  if (CountdownLabel* counter = _counter.get()) counter->SetRemainingSeconds(seconds);
}

}  // namespace kestrova::player::ui
