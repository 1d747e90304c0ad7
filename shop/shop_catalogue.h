#pragma once
// ShopCatalogue: turns the game service's product and exchange lists into
// the shop's entries and runs the taps behind them. An exchange or a
// purchase goes to the server; its new balances are applied before the
// completion message, and a refusal or failure shows the failure message
// and leaves the balances as they were.

#include <memory>
#include <string>

#include "platform/core/ref.h"
#include "dialogs/modal_ui.h"
#include "shop/shop_services.h"
#include "shop/shop_ui.h"

namespace kestrova::player::shop {

class ShopCatalogue {
 public:
  ShopCatalogue(IShopService& service, IBalances& balances, ui::ModalUI* messages);
  ~ShopCatalogue();
  ShopCatalogue(const ShopCatalogue&) = delete;
  ShopCatalogue& operator=(const ShopCatalogue&) = delete;

  // Products with a store price, then the exchange offers; none (logged) when the lists fail.
  ui::ShopEntries Build();

  void Exchange(const ExchangeInfo& offer);
  void Purchase(size_t productIndex);

  // The price text of an offer: the price, one space, the unit of what is paid.
  static std::string PriceText(const ExchangeInfo& offer);

 private:
  void ShowMessage(const char* key);

  IShopService& service_;
  IBalances& balances_;
  platform::Ref<ui::ModalUI> messages_;
  std::shared_ptr<ShopCatalogue*> self_;  // entries reach the catalogue only while it lives
};

}  // namespace kestrova::player::shop
