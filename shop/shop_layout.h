#pragma once
// The shop screen and its header on the portrait reference canvas, drawn in
// the dialogs' style. BuildShopHeader makes the strip at the top; BuildShop
// makes the tabs (one toggle group, each toggle bound to its tab handler),
// the entry list, the four entry templates, the two hot-deal panels and the
// earn-points panel, hidden until the menus show it.

#include <memory>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/gfx/sprite.h"
#include "dialogs/dialog_layout.h"
#include "platform/ui/palette.h"
#include "shop/shop_header_ui.h"
#include "shop/shop_ui.h"

namespace kestrova::player::ui {

struct ShopLayout {
  DialogLayout style;
  float headerHeight = 96;
  float headerRightRoom = 96;  // the strip's right end, kept for the menus' bar button
  float tabHeight = 88;
  float hotDealHeight = 200;
  float itemHeight = 110;
  float itemGap = 12;
  float iconSize = 80;
  platform::Color background = platform::palette::kPaper;
  platform::Color item = platform::palette::kCard;
  platform::Color hotDeal = platform::palette::kGoldPale;
  // Empty lists get a drawn ruby and ticket; the earn-points panel shows a drawn coin.
  std::vector<std::shared_ptr<platform::Sprite>> rubyIcons, ticketIcons;

  static const ShopLayout& Default();
};

ShopHeaderUI* BuildShopHeader(platform::SceneObject* parent, const ShopLayout& layout = ShopLayout::Default());
// Where a refill countdown sits in the header: inside the ticket group, beside the count.
Box RefillCountdownBox(const ShopLayout& layout = ShopLayout::Default());
// The header, when given, has its counters follow the tab.
ShopUI* BuildShop(platform::SceneObject* parent, ShopHeaderUI* header, const ShopLayout& layout = ShopLayout::Default());

}  // namespace kestrova::player::ui
