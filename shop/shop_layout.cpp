/*
 * Builds the scene trees of the shop header and the shop screen and wires their parts into the
 * fields of ShopHeaderUI and ShopUI. A Box holds a centre and a size in canvas coordinates, with
 * the origin in the middle and y upwards, and children use the same coordinates as their parents.
 * BuildShop works down the screen from under the header, so it and the header functions need the
 * same layout to line up. Labels with fixed wording are given localization keys as text, which the
 * screen replaces later.
 */
#include "shop/shop_layout.h"

#include <string>
#include <vector>

#include "platform/ui/icon_art.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/palette.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

namespace {

// An entry widget: icon on the left, amount in the middle, price on the right.
template <typename Widget>
Widget* Entry(platform::SceneObject* parent, const char* name, const Box& box, const char* currencyKey,
              const ShopLayout& l, platform::Color fill) {
  const DialogLayout& s = l.style;
  platform::SceneObject* object = LayoutChild(parent, name, box, fill);
  s.Round(object, s.buttonRadius);
  auto* widget = object->AddComponent<Widget>();
  // Kept as a key, not as text: SetAmount looks it up through FormatAmount whenever an amount is
  // set.
  widget->_currency = currencyKey;
  const float third = box.width / 3;
  // The price takes a third of the width and ends half a padding inside the right edge. For a box
  // 900 wide centred on 0 with padding 40, the centre is 450 - 150 - 20 = 280 and the label spans
  // 130 to 430.
  widget->_price = LayoutLabel(object, "Price", Box{box.right() - third / 2 - s.padding / 2, box.y, third, box.height},
                               "", s.messageFontSize, s.text, s);
  return widget;
}

// Makes a list template: the shared Entry with an amount in the middle third and an icon at the
// left. UpdateProducts copies it and fills in the copy, so the texts start empty.
ShopItemUI* Item(platform::SceneObject* parent, const char* name, const Box& box, const char* currencyKey,
                 const ShopLayout& l) {
  const DialogLayout& s = l.style;
  auto* item = Entry<ShopItemUI>(parent, name, box, currencyKey, l, l.item);
  item->_info = LayoutLabel(item->sceneObject(), "Info", Box{box.x, box.y, box.width / 3, box.height}, "",
                            s.messageFontSize, s.text, s);
  // Half a padding in from the left edge: with a box 900 wide, padding 40 and an icon of 80, the
  // centre is -450 + 20 + 40 = -390.
  const Box icon{box.left() + s.padding / 2 + l.iconSize / 2, box.y, l.iconSize, l.iconSize};
  platform::SceneObject* iconObject = LayoutChild(item->sceneObject(), "Icon", icon, platform::Color::White());
  item->_icon = iconObject->GetComponent<platform::UiImage>();
  item->_icon->SetPreserveAspect(true);
  // The picture takes no hits of its own, so a tap on it is left to the entry behind.
  item->_icon->raycastTarget = false;
  return item;
}

// Unlike Item it has no icon, so the title can be wider and start further left: in a box 900 wide
// centred on 0 it is centred on -150 and spans -375 to 75.
ShopHotDealUI* HotDeal(platform::SceneObject* parent, const char* name, const Box& box, const char* currencyKey,
                       const ShopLayout& l) {
  const DialogLayout& s = l.style;
  auto* deal = Entry<ShopHotDealUI>(parent, name, box, currencyKey, l, l.hotDeal);
  deal->_title = LayoutLabel(deal->sceneObject(), "Title", Box{box.x - box.width / 6, box.y, box.width / 2, box.height},
                             "", s.captionFontSize, s.text, s);
  return deal;
}

// The picture an icon list starts with when the app gives none: a drawn cut
// gem for rubies, a ticket with notched ends for tickets.
std::shared_ptr<platform::Sprite> DefaultIcon(bool ruby) {
  auto sprite = ruby ? platform::IconArt::Draw(platform::Icon::Gem, 64, platform::palette::kRuby)
                     : platform::IconArt::Draw(platform::Icon::Ticket, 64, platform::palette::kTicket);
  sprite->texture()->name = ruby ? "DefaultRubyIcon" : "DefaultTicketIcon";
  return sprite;
}

// Each icon list holds at least one picture. Filled in place rather than as a
// one-element list in a conditional, which g++ 12 at -O3 misreads as freeing a
// non-heap pointer.
using Icons = std::vector<std::shared_ptr<platform::Sprite>>;
Icons IconsOrDefault(const Icons& icons, bool ruby) {
  if (!icons.empty()) return icons;
  Icons fallback;
  fallback.push_back(DefaultIcon(ruby));
  return fallback;
}

}  // namespace

namespace {

// The two balance groups share the strip left of the bar button's room; the
// ticket group is the wider, its right part the refill countdown's.
struct HeaderGroups {
  float rubyX, rubyWidth, ticketX, ticketWidth;
};
// Splits the strip into the two groups, with half a padding before each. With a canvas 1080 wide,
// padding 40 and 96 kept at the right, left is -520 and usable is 964; ruby gets 366.32 and ticket
// 577.68, so the ticket group ends at 444, exactly where the kept room begins.
HeaderGroups Groups(const ShopLayout& l) {
  const DialogLayout& s = l.style;
  const float left = -s.canvasWidth / 2 + s.padding / 2;
  const float usable = s.canvasWidth - l.headerRightRoom - s.padding / 2;
  const float ruby = usable * 0.38f;
  const float ticket = usable - ruby - s.padding / 2;
  return {left + ruby / 2, ruby, left + ruby + s.padding / 2 + ticket / 2, ticket};
}

}  // namespace

// Its right edge is the ticket group's, 80 being half of the width of 160. BuildShopHeader takes
// the same 160 off the ticket count, so the two numbers must change together or count and
// countdown overlap.
Box RefillCountdownBox(const ShopLayout& l) {
  const DialogLayout& s = l.style;
  const HeaderGroups g = Groups(l);
  // The right part of the ticket group, beside the count.
  return Box{g.ticketX + g.ticketWidth / 2 - 80, s.canvasHeight / 2 - l.headerHeight / 2, 160, l.headerHeight};
}

// Built on first use and shared by the calls that leave out the layout argument.
const ShopLayout& ShopLayout::Default() {
  static const ShopLayout layout;
  return layout;
}

ShopHeaderUI* BuildShopHeader(platform::SceneObject* parent, const ShopLayout& l) {
  const DialogLayout& s = l.style;
  const float y = s.canvasHeight / 2 - l.headerHeight / 2;
  auto* object = LayoutChild(parent, "ShopHeader", Box{0, y, s.canvasWidth, l.headerHeight}, s.button);
  // Handed back inactive; ShopHeaderUI::SetVisible shows it.
  object->SetActive(false);
  auto* header = object->AddComponent<ShopHeaderUI>();
  const HeaderGroups g = Groups(l);
  header->_rubyRect = LayoutChild(object, "Rubies", Box{g.rubyX, y, g.rubyWidth, l.headerHeight});
  header->_ticketRect = LayoutChild(object, "Tickets", Box{g.ticketX, y, g.ticketWidth, l.headerHeight});
  // Each group: the currency's picture at its left, the count just after it.
  const float icon = l.headerHeight * 0.6f;
  const auto counter = [&](platform::SceneObject* group, float groupX, float groupWidth, float countWidth, bool ruby) {
    const float left = groupX - groupWidth / 2;
    platform::SceneObject* iconObject =
        LayoutChild(group, "Icon", Box{left + s.padding / 2 + icon / 2, y, icon, icon}, platform::Color::White());
    auto* image = iconObject->GetComponent<platform::UiImage>();
    // front() needs a list that is not empty, which IconsOrDefault guarantees. The header uses
    // just the first picture; the shop screen keeps the whole list.
    image->SetSprite(IconsOrDefault(ruby ? l.rubyIcons : l.ticketIcons, ruby).front());
    image->SetPreserveAspect(true);
    image->raycastTarget = false;
    const float countLeft = left + s.padding / 2 + icon + s.padding / 4;
    TextLabel* count = LayoutLabel(group, "Count", Box{countLeft + countWidth / 2, y, countWidth, l.headerHeight},
                                   "0", s.captionFontSize, s.buttonText, s);
    // Aligned left so the number stays beside its icon however many digits it has.
    count->SetAlignment(platform::TextAnchor::MiddleLeft);
    return count;
  };
  // The same distance as from a group's left edge to countLeft, so the ruby count ends at its
  // group's right edge. With a header height of 96 and padding 40 it is 30 + 57.6 = 87.6. A change
  // to the spacing inside counter has to be repeated here.
  const float iconRoom = s.padding * 3 / 4 + icon;
  header->_ruby = counter(header->_rubyRect.get(), g.rubyX, g.rubyWidth, g.rubyWidth - iconRoom, true);
  // The ticket count leaves the group's right part to the refill countdown.
  header->_ticket =
      counter(header->_ticketRect.get(), g.ticketX, g.ticketWidth, g.ticketWidth - iconRoom - 160, false);
  return header;
}

ShopUI* BuildShop(platform::SceneObject* parent, ShopHeaderUI* header, const ShopLayout& l) {
  const DialogLayout& s = l.style;
  const float width = s.canvasWidth - 2 * s.padding;
  auto* object = LayoutChild(parent, "Shop", Box{0, 0, s.canvasWidth, s.canvasHeight}, l.background);
  object->SetActive(false);  // wired first, shown by the menus
  auto* shop = object->AddComponent<ShopUI>();
  // May be null; the screen then leaves out the counter updates.
  shop->_shopHeader = header;
  shop->_rubyIcons = IconsOrDefault(l.rubyIcons, true);
  shop->_ticketIcons = IconsOrDefault(l.ticketIcons, false);

  // The upper edge of the next block. Each block is centred half its height below top, then top
  // moves down by that height and a gap, so the order of the code is the order on the screen.
  float top = s.canvasHeight / 2 - l.headerHeight - s.gap;
  shop->_title = LayoutLabel(object, "Title", Box{0, top - s.captionHeight / 2, width, s.captionHeight}, "SHOP_TITLE",
                             s.captionFontSize, s.text, s);
  top -= s.captionHeight + s.gap;

  // Tabs: one exclusive group; switching a toggle on runs its tab handler.
  auto* tabs = LayoutChild(object, "Tabs", Box{0, top - l.tabHeight / 2, width, l.tabHeight});
  auto* group = tabs->AddComponent<platform::ToggleGroup>();
  platform::Ref<ShopUI> self(shop);
  // One row for each tab, with pointers to the ShopUI handler and field it is wired to. The row
  // count also stands in the width sum and the loop bound below.
  struct Tab {
    const char* name;
    const char* key;
    void (ShopUI::*handler)();
    platform::Ref<platform::Toggle> ShopUI::*field;
  } tabList[] = {{"RubiesTab", "SHOP_TAB_RUBIES", &ShopUI::OnTabRubies, &ShopUI::_rubiesTab},
                 {"TicketsTab", "SHOP_TAB_TICKETS", &ShopUI::OnTabTickets, &ShopUI::_ticketsTab},
                 {"ExchangeTab", "SHOP_TAB_EXCHANGE", &ShopUI::OnTabExchange, &ShopUI::_exchangeTab}};
  // Three tabs and two gaps fill the width: with width 1000 and gap 20 each tab is 320 wide,
  // centred on -340, 0 and 340.
  const float tabWidth = (width - 2 * s.buttonGap) / 3;
  for (int i = 0; i < 3; ++i) {
    const Box box{-width / 2 + tabWidth / 2 + static_cast<float>(i) * (tabWidth + s.buttonGap), top - l.tabHeight / 2,
                  tabWidth, l.tabHeight};
    auto* tabObject = LayoutChild(tabs, tabList[i].name, box, l.item);
    s.Round(tabObject, s.buttonRadius);
    auto* mark = LayoutChild(tabObject, "On", box, s.button);
    s.Round(mark, s.buttonRadius);
    // The mark covers the whole tab, so it must not take the taps meant for the toggle.
    mark->GetComponent<platform::UiImage>()->raycastTarget = false;
    platform::Ref<TextLabel> label(LayoutLabel(tabObject, "Text", box, tabList[i].key, s.buttonFontSize, s.text, s));
    auto* toggle = tabObject->AddComponent<platform::Toggle>();
    toggle->graphic = mark->GetComponent<platform::UiImage>();
    // Light on the selected tab's mark, as on a button.
    toggle->onValueChanged.AddLayoutListener([label, on = s.buttonText, off = s.text](bool selected) {
      if (TextLabel* text = label.get()) text->SetColor(selected ? on : off);
    });
    toggle->SetGroup(group);
    const auto handler = tabList[i].handler;
    toggle->onValueChanged.AddLayoutListener([self, handler](bool on) {
      // Listeners are also told when a toggle goes off, so the test of on keeps the tab being left
      // from running its handler.
      if (ShopUI* screen = self.get(); screen && on) (screen->*handler)();
    });
    shop->*(tabList[i].field) = platform::Ref<platform::Toggle>(toggle);
  }
  top -= l.tabHeight + s.gap;

  // The hot deal and the earn-points panel share the slot under the tabs.
  const Box deal{0, top - l.hotDealHeight / 2, width, l.hotDealHeight};
  // These two and the earn-points panel are given the same box, so no more than one should be
  // active at a time; UpdateProducts sees to that.
  shop->_rubyHotDeal = HotDeal(object, "RubyHotDeal", deal, "SHOP_RUBY_AMOUNT", l);
  shop->_ticketHotDeal = HotDeal(object, "TicketHotDeal", deal, "SHOP_TICKET_AMOUNT", l);
  auto* earnObject = LayoutChild(object, "EarnPoints", deal, l.hotDeal);
  s.Round(earnObject, s.buttonRadius);
  // At the panel's left end, clear of a long points count centred in the left half.
  const float coinSize = l.iconSize * 0.8f;
  auto* coin = LayoutChild(earnObject, "Icon", Box{-width / 2 + s.padding / 2 + coinSize / 2, deal.y, coinSize, coinSize},
                           platform::Color::White())
                   ->GetComponent<platform::UiImage>();
  coin->SetSprite(platform::IconArt::Draw(platform::Icon::Coin, 64, platform::palette::kPoints));
  coin->raycastTarget = false;
  auto* earn = earnObject->AddComponent<ShopEarnPointsUI>();
  shop->_earnPoints = earn;
  earn->_points = LayoutLabel(earnObject, "Points", Box{-width / 4, deal.y, width / 2, deal.height}, "0",
                              s.captionFontSize, s.text, s);
  auto* earnButton = LayoutButton(earnObject, "EarnButton",
                                  Box{width / 4, deal.y, width / 2 - s.padding, s.buttonHeight}, "BUTTON_EARN_POINTS", s);
  // Relies on the button's label being a child named "Text"; the result is used without a null
  // test.
  earn->_buttonText = earnButton->FindChild("Text")->GetComponent<TextLabel>();
  for (auto* panel : {shop->_rubyHotDeal->sceneObject(), shop->_ticketHotDeal->sceneObject(), earnObject}) {
    panel->SetActive(false);
  }
  top -= l.hotDealHeight + s.gap;

  // The list: a column from the top of its area.
  const float listHeight = top + s.canvasHeight / 2 - s.padding;
  auto* content = LayoutChild(object, "Content", Box{0, top - listHeight / 2, width, listHeight});
  auto* column = content->AddComponent<platform::VerticalLayoutGroup>();
  column->SetSpacing(l.itemGap);
  column->SetChildAlignment(platform::TextAnchor::UpperCenter);
  // UpdateProducts destroys every child of this object when it rebuilds the list, so nothing
  // permanent may be placed in it.
  shop->_content = content;

  // Only the size matters here, as the column places the copies.
  const Box item{0, 0, width, l.itemHeight};
  shop->_rubyItem = Item(object, "RubyItem", item, "SHOP_RUBY_AMOUNT", l);
  shop->_ticketItem = Item(object, "TicketItem", item, "SHOP_TICKET_AMOUNT", l);
  shop->_rubyExchangeItem = Item(object, "RubyExchangeItem", item, "SHOP_RUBY_AMOUNT", l);
  shop->_ticketExchangeItem = Item(object, "TicketExchangeItem", item, "SHOP_TICKET_AMOUNT", l);
  // Hidden while they still sit on the screen. EnsureTemplateRoot later moves them under an
  // inactive root and turns them on again, so that their copies come out active.
  for (ShopItemUI* templ : {shop->_rubyItem.get(), shop->_ticketItem.get(), shop->_rubyExchangeItem.get(),
                            shop->_ticketExchangeItem.get()}) {
    templ->sceneObject()->SetActive(false);
  }
  return shop;
}

}  // namespace kestrova::player::ui
