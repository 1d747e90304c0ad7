/*
 * Runs the shop screen: it fills the list and the hot deal for the current tab, keeps the header's
 * counters in step and localizes the labels. SetProducts stores the entries and UpdateProducts
 * rebuilds the list by copying one of four templates for each entry of the tab. The templates are
 * first moved under a hidden root, whose existence also tells SelectTab whether it may act at
 * once. Tab changes go through the toggles, whose listeners run the tab handlers.
 */
#include "shop/shop_ui.h"

#include <algorithm>

#include "platform/core/prefab.h"
#include "dialogs/dialog_base.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player::ui {

std::string FormatAmount(const std::string& currencyKey, int amount) {
  std::string text = LocalizedText(currencyKey).GetText();
  const std::string number = std::to_string(amount);
  // Replaces each "{0}", so "{0} + {0}" with 5 gives "5 + 5". The search goes on after the
  // inserted number, and a text without the mark comes back unchanged.
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + number.size())) {
    text.replace(at, 3, number);
  }
  return text;
}

void ShopClickable::OnClick() {
  auto action = onClick;  // the action may rebuild the list that holds this widget
  if (action) action();
}

// ---- widgets

ShopItemUI::ShopItemUI(const ShopItemUI& other)
    : ShopClickable(other), _price(other._price), _info(other._info), _currency(other._currency), _icon(other._icon) {}

// The copy constructor copies references that still name the template's parts; this points them at
// the copy's own. A new reference field needs a line both there and here, or copies would write to
// the template. _currency is a plain key and needs none.
void ShopItemUI::RemapReferences(const platform::RefRemap& remap) {
  remap.Remap(_price);
  remap.Remap(_info);
  remap.Remap(_icon);
}

void ShopItemUI::SetPrice(const std::string& price) {
  // Spaces become non-breaking, so a price such as "300 pt" is not split over two lines.
  if (TextLabel* label = _price.get()) label->SetText(NoBreakSpaces::Replace(price));
}

void ShopItemUI::SetAmount(int amount) {
  if (TextLabel* label = _info.get()) label->SetText(FormatAmount(_currency, amount));
}

void ShopHotDealUI::SetAmount(int amount) {
  if (TextLabel* label = _title.get()) label->SetText(FormatAmount(_currency, amount));
}

void ShopEarnPointsUI::SetPoints(int points) {
  if (TextLabel* label = _points.get()) label->SetText(std::to_string(points));
}

void ShopEarnPointsUI::OnEnable() {
  if (TextLabel* label = _buttonText.get()) {
    label->SetText(NoBreakSpaces::Replace(LocalizedText(label->text()).GetText()));
  }
}

// ---- the screen

void ShopUI::SetProducts(ShopEntries list) {
  // Stored first, because UpdateProducts reads entries_; a null list just empties the column.
  entries_ = std::move(list);
  UpdateProducts(currentTab_);
}

platform::Toggle* ShopUI::ToggleOf(ShopTab tab) const {
  switch (tab) {
    case ShopTab::Rubies:
      return _rubiesTab.get();
    case ShopTab::Tickets:
      return _ticketsTab.get();
    case ShopTab::Exchange:
      return _exchangeTab.get();
  }
  return nullptr;
}

void ShopUI::SelectTab(ShopTab tab) {
  // Too early to switch: the tab is only remembered, and SetProducts or Start takes it up from
  // currentTab_.
  if (!templateRoot_) {
    currentTab_ = tab;
    return;
  }
  // Through the toggle group: a toggle already on runs no handler.
  if (platform::Toggle* toggle = ToggleOf(tab)) toggle->SetIsOn(true);
  // Repeated here because no handler runs when the toggle was already on or is not wired.
  currentTab_ = tab;
  UpdateHeaderCounters(tab);
}

void ShopUI::SetVisible(bool visible) {
  SetObjectActive(sceneObject(), visible);
  if (!visible || !localizedTexts_) return;
  // Looked up afresh at each showing, so the labels follow the texts in force at that moment.
  for (auto& [label, localized] : *localizedTexts_) {
    if (TextLabel* text = label.get()) text->SetText(localized.GetText());
  }
}

bool ShopUI::IsVisible() const { return sceneObject() && sceneObject()->activeSelf(); }

void ShopUI::SetEarnPoints(int points) {
  if (ShopEarnPointsUI* panel = _earnPoints.get()) panel->SetPoints(points);
}

void ShopUI::SetEarnPointsAction(std::function<void()> action) {
  if (ShopEarnPointsUI* panel = _earnPoints.get()) panel->onClick = std::move(action);
}

void ShopUI::UpdateProducts(ShopTab tab) {
  // Must come before the copying: until then the templates are inactive and so would their copies
  // be.
  EnsureTemplateRoot();
  UpdateHeaderCounters(tab);
  currentTab_ = tab;
  if (platform::SceneObject* content = _content.get()) {
    for (int i = 0; i < content->childCount(); ++i) {
      platform::SceneObject* child = content->child(i);
      child->SetActive(false);  // destruction ends with the frame; hide it now
      child->Destroy();
    }
  }
  if (!entries_) return;
  const ShopEntry* best = nullptr;
  // Rubies and tickets are counted apart, so each currency walks through its own icon list from
  // the start.
  size_t r = 0, k = 0;
  for (const ShopEntry& entry : *entries_) {
    if (entry.tab != tab) continue;
    // The tab's first entry stands until a featured one replaces it, and the last featured one
    // wins: of A, B and C with B and C featured, C is taken; with none featured, A. The chosen
    // entry stays in the list as well.
    if (!best || entry.featured) best = &entry;
    const bool ruby = entry.currency == ShopCurrency::Ruby;
    ShopItemUI* templ = ruby ? (tab == ShopTab::Exchange ? _rubyExchangeItem.get() : _rubyItem.get())
                             : (tab == ShopTab::Exchange ? _ticketExchangeItem.get() : _ticketItem.get());
    platform::SceneObject* content = _content.get();
    if (!templ || !content) continue;
    platform::SceneObject* copy = platform::Instantiate(*templ->sceneObject(), content);
    ShopItemUI* item = copy->GetComponent<ShopItemUI>();
    if (!item) continue;
    item->SetPrice(entry.price);
    item->SetAmount(entry.amount);
    item->onClick = entry.onSelect;
    const auto& icons = ruby ? _rubyIcons : _ticketIcons;
    size_t& position = ruby ? r : k;
    if (platform::UiImage* icon = item->_icon.get(); icon && !icons.empty()) {
      // Entries past the end reuse the last icon: with 3 icons the fifth entry has position 4 and
      // gets index 2. The empty test above keeps size() - 1 from wrapping round.
      icon->SetSprite(icons[std::min(position, icons.size() - 1)]);
    }
    ++position;
  }
  if (tab == ShopTab::Exchange) {
    if (_earnPoints) SetObjectActive(_earnPoints->sceneObject(), true);
    if (_rubyHotDeal) SetObjectActive(_rubyHotDeal->sceneObject(), false);
    if (_ticketHotDeal) SetObjectActive(_ticketHotDeal->sceneObject(), false);
    return;
  }
  if (_earnPoints) SetObjectActive(_earnPoints->sceneObject(), false);
  // Both are hidden first, as the previous tab may have shown the one for the other currency.
  if (_rubyHotDeal) SetObjectActive(_rubyHotDeal->sceneObject(), false);
  if (_ticketHotDeal) SetObjectActive(_ticketHotDeal->sceneObject(), false);
  if (!best) return;
  ShopHotDealUI* panel = best->currency == ShopCurrency::Ruby ? _rubyHotDeal.get() : _ticketHotDeal.get();
  if (!panel) return;
  SetObjectActive(panel->sceneObject(), true);
  // The hot deal shows the price as given, ordinary spaces included.
  if (TextLabel* price = panel->_price.get()) price->SetText(best->price);
  panel->SetAmount(best->amount);
  panel->onClick = best->onSelect;
}

// Runs once. The root is inactive and stands beside the screen, so the templates stay unseen
// although they are switched on themselves; a copy placed under the active list shows at once.
void ShopUI::EnsureTemplateRoot() {
  if (templateRoot_) return;
  auto* root = platform::SceneObject::Create("prototype root");
  root->SetParent(sceneObject() ? sceneObject()->parent() : nullptr, false);
  root->SetActive(false);
  templateRoot_ = platform::Ref<platform::SceneObject>(root);
  for (ShopItemUI* templ : {_rubyItem.get(), _ticketItem.get(), _rubyExchangeItem.get(), _ticketExchangeItem.get()}) {
    if (!templ) continue;
    templ->sceneObject()->SetParent(root, false);
    templ->sceneObject()->SetActive(true);
  }
}

void ShopUI::UpdateHeaderCounters(ShopTab tab) {
  ShopHeaderUI* header = _shopHeader.get();
  if (!header) return;
  switch (tab) {
    case ShopTab::Rubies:
      header->SetRubyCounterVisible(true);
      header->SetTicketCounterVisible(false);
      break;
    case ShopTab::Tickets:
      header->SetRubyCounterVisible(false);
      header->SetTicketCounterVisible(true);
      break;
    // Exchange entries can be of either currency, so both counters are shown.
    case ShopTab::Exchange:
      header->SetRubyCounterVisible(true);
      header->SetTicketCounterVisible(true);
      break;
  }
}

void ShopUI::OnEnable() {
  // Collected once only: after the first localization the labels hold finished text and their keys
  // could no longer be read from them.
  if (!localizedTexts_) CollectLocalization();
}

void ShopUI::CollectLocalization() {
  // Set before the walk, so a screen without any keys also counts as collected.
  localizedTexts_.emplace();
  std::vector<platform::SceneObject*> stack{sceneObject()};
  while (!stack.empty()) {
    platform::SceneObject* object = stack.back();
    stack.pop_back();
    if (!object) continue;
    if (TextLabel* label = object->GetComponent<TextLabel>(); label && LocalizedText::HasKey(label->text())) {
      localizedTexts_->emplace_back(platform::Ref<TextLabel>(label), LocalizedText(label->text()));
    }
    // Children pushed last first, so they come off in child order.
    for (int i = object->childCount() - 1; i >= 0; --i) stack.push_back(object->child(i));
  }
}

void ShopUI::Start() {
  EnsureTemplateRoot();
  // Saved before the toggles run, since their handlers can change the current tab.
  const ShopTab requested = currentTab_;
  // Each toggle is switched on in turn, with rubies last, so the group ends on that tab; a
  // different tab requested earlier is then restored through SelectTab.
  for (platform::Toggle* toggle : {_exchangeTab.get(), _ticketsTab.get(), _rubiesTab.get()}) {
    if (toggle) toggle->SetIsOn(true);
  }
  if (requested != currentTab_) SelectTab(requested);
  Localize(_title);
}

}  // namespace kestrova::player::ui
