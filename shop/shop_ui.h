#pragma once
// ShopUI: the shop screen with its Rubies, Tickets and Exchange tabs. It is
// handed ready-made ShopEntry records (each with its own tap action) and
// lays out the entries of the selected tab from per-currency templates. On
// Rubies and Tickets a hot-deal panel repeats the tab's last featured entry
// (its first entry when none is featured); Exchange shows the points panel
// instead. The header's counters follow the tab, and the fixed texts found
// at the first enabling are re-localised each time the screen is shown.
//
// ShopItemUI, ShopHotDealUI and ShopEarnPointsUI are the screen's widgets;
// a tap on one calls its onClick.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "dialogs/shop_entry.h"
#include "services/localized_text.h"
#include "shop/shop_header_ui.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

// The amount under its currency label: the key's text with "{0}" replaced.
std::string FormatAmount(const std::string& currencyKey, int amount);

// A widget that calls onClick when tapped.
class ShopClickable : public platform::Behaviour, public platform::IPointerClickHandler {
 public:
  ShopClickable() = default;
  ShopClickable(const ShopClickable& other) : Behaviour(other) {}
  std::function<void()> onClick;
  void OnClick();
  void OnPointerClick(platform::PointerEvent&) override { OnClick(); }
};

class ShopItemUI : public ShopClickable {
 public:
  ShopItemUI() = default;
  ShopItemUI(const ShopItemUI& other);

  platform::Ref<TextLabel> _price;
  platform::Ref<TextLabel> _info;
  std::string _currency;  // key of the amount format
  platform::Ref<platform::UiImage> _icon;

  void SetPrice(const std::string& price);
  void SetAmount(int amount);

 protected:
  void RemapReferences(const platform::RefRemap& remap) override;
};

class ShopHotDealUI : public ShopClickable {
 public:
  platform::Ref<TextLabel> _price;
  platform::Ref<TextLabel> _title;
  std::string _currency;

  void SetAmount(int amount);
};

class ShopEarnPointsUI : public ShopClickable {
 public:
  platform::Ref<TextLabel> _points;
  platform::Ref<TextLabel> _buttonText;

  void SetPoints(int points);

 protected:
  void OnEnable() override;
};

class ShopUI : public platform::Behaviour {
 public:
  platform::Ref<TextLabel> _title;
  platform::Ref<platform::SceneObject> _content;
  platform::Ref<platform::Toggle> _rubiesTab, _ticketsTab, _exchangeTab;
  platform::Ref<ShopItemUI> _rubyItem, _ticketItem;
  platform::Ref<ShopItemUI> _rubyExchangeItem, _ticketExchangeItem;
  platform::Ref<ShopHotDealUI> _rubyHotDeal, _ticketHotDeal;
  platform::Ref<ShopEarnPointsUI> _earnPoints;
  platform::Ref<ShopHeaderUI> _shopHeader;
  std::vector<std::shared_ptr<platform::Sprite>> _rubyIcons, _ticketIcons;

  void SetProducts(ShopEntries list);
  void SelectTab(ShopTab tab);
  void SetVisible(bool visible);
  bool IsVisible() const;
  void SetEarnPoints(int points);
  void SetEarnPointsAction(std::function<void()> action);
  void UpdateProducts(ShopTab tab);

  void OnTabRubies() { UpdateProducts(ShopTab::Rubies); }
  void OnTabTickets() { UpdateProducts(ShopTab::Tickets); }
  void OnTabExchange() { UpdateProducts(ShopTab::Exchange); }

  ShopTab currentTab() const { return currentTab_; }
  platform::SceneObject* templateRoot() const { return templateRoot_.get(); }
  const ShopEntries& entries() const { return entries_; }

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void EnsureTemplateRoot();
  void UpdateHeaderCounters(ShopTab tab);
  void CollectLocalization();
  platform::Toggle* ToggleOf(ShopTab tab) const;

  std::optional<std::vector<std::pair<platform::Ref<TextLabel>, LocalizedText>>> localizedTexts_;
  ShopEntries entries_;
  ShopTab currentTab_ = ShopTab::Rubies;
  platform::Ref<platform::SceneObject> templateRoot_;
};

}  // namespace kestrova::player::ui
