#pragma once
// ShopEntry: one product of the shop as the menus hand it to the shop screen,
// each with its own tap action.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::player::ui {

enum class ShopTab : int32_t { Rubies = 0, Tickets = 1, Exchange = 2 };
enum class ShopCurrency : int32_t { Ruby = 0, Ticket = 1 };

struct ShopEntry {
  ShopTab tab = ShopTab::Rubies;
  ShopCurrency currency = ShopCurrency::Ruby;
  std::string price;
  int amount = 0;
  bool featured = false;
  std::function<void()> onSelect;
};
using ShopEntries = std::shared_ptr<const std::vector<ShopEntry>>;

}  // namespace kestrova::player::ui
