// The shop screen and header as the layout builds them, filled with entries
// as the app controller hands them over: entries per tab with their templates, icons and hot deal,
// the toggle-group tabs and the header counters, the exchange entries, the
// default icons, balance labels and re-localisation on show.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_ui.h"
#include "shop/shop_layout.h"

namespace kestrova::player::ui {
namespace {


// Builds the shop screen and its header in a fixture, hands the screen a shared list of entries
// and checks the widgets that come out. The usual order is SetProducts, then Open, which shows
// both parts and steps the world once; that step runs the screen's start, so the listed items are
// read after it. Items and Describe read the result back from the content object's children. Taps
// are followed through lambdas that append a name to a vector, so their order and their absence
// both show. The texts come from LocalizedText, a static table the fixture fills before building.
const std::string kNbsp = "\u00a0";

// Keeps the values in the order they arrive, so a test can tell one call with 90 from a repeated
// one.
class RecordingCountdown : public CountdownLabel {
 public:
  std::vector<int> seconds;
  void SetRemainingSeconds(int s) override { seconds.push_back(s); }
};

// The name goes on the texture because that is where Describe looks to tell one icon from another.
std::shared_ptr<platform::Sprite> Picture(const char* name) {
  auto texture = platform::Texture2D::Create(4, 4);
  texture->name = name;
  return platform::Sprite::Create(texture, platform::Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100.0f);
}

class ShopScreenTest : public ::testing::Test {
 protected:
  // The text table is shared by the whole process, so it is emptied and refilled before the
  // widgets are built. The world is a member and therefore already exists when the first scene
  // object is created here.
  ShopScreenTest() {
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"SHOP_TITLE", "Shop"},
                            {"SHOP_RUBY_AMOUNT", "{0} rubies"},
                            {"SHOP_TICKET_AMOUNT", "{0} tickets"},
                            {"BUTTON_EARN_POINTS", "Earn points"},
                            {"SHOP_TAB_RUBIES", "Rubies"},
                            {"EXCHANGE_COMPLETE", "Exchanged!"},
                            {"EXCHANGE_FAILED", "Exchange failed"},
                            {"BUTTON_OK", "OK"}});
    menus = platform::SceneObject::Create("Menus");
    ShopLayout layout;
    // Two ruby pictures against one ticket picture: a third ruby entry runs past its list and
    // shows what happens then.
    layout.rubyIcons = {Picture("ruby0"), Picture("ruby1")};
    layout.ticketIcons = {Picture("ticket0")};
    header = BuildShopHeader(menus, layout);
    shop = BuildShop(menus, header, layout);
    auto* modal = platform::SceneObject::Create("MenuModal");
    messages = modal->AddComponent<ModalUI>();
    messages->_messageDialog = BuildMessageDialog(modal);
  }
  // Leaves no strings behind for the next test in the process.
  ~ShopScreenTest() override { LocalizedText::Reset(); }

  void Open() {
    header->SetVisible(true);
    shop->SetVisible(true);
    world.Step();  // the screen starts: templates put away, tabs switched, title localised
  }
  // The tests press tabs without stepping the world, so items of the previous list may still hang
  // under the content object. Leaving out inactive and dying children gives the current list, in
  // child order.
  std::vector<ShopItemUI*> Items() const {
    std::vector<ShopItemUI*> out;
    platform::SceneObject* content = shop->_content.get();
    for (int i = 0; i < content->childCount(); ++i) {
      platform::SceneObject* child = content->child(i);
      if (child->activeSelf() && !child->destroying()) out.push_back(child->GetComponent<ShopItemUI>());
    }
    return out;
  }
  // Gives for example "10 rubies / 1 USD / ruby0"; the item must already have a sprite with a
  // texture.
  static std::string Describe(ShopItemUI* item) {
    return item->_info->text() + " / " + item->_price->text() + " / " + item->_icon->sprite()->texture()->name;
  }
  // Reads the object's own flag, whatever its parents' state.
  bool Shown(const platform::Behaviour* b) const { return b->sceneObject()->activeSelf(); }

  platform::World world;
  platform::SceneObject* menus = nullptr;
  ShopHeaderUI* header = nullptr;
  ShopUI* shop = nullptr;
  ModalUI* messages = nullptr;
};

TEST_F(ShopScreenTest, RubiesTabListsItsEntriesWithIconsByPositionAndTheHotDeal) {
  std::vector<std::string> taps;
  // The name is captured by value since the parameter is gone once the factory lambda returns; the
  // vector outlives the actions and is taken by reference.
  auto tap = [&](const char* what) { return [&taps, what] { taps.push_back(what); }; };
  // The last row has a tab value that matches none of the tabs used here. It is featured too, so
  // it would show up as a hot deal if the tab were not checked.
  auto entries = std::make_shared<std::vector<ShopEntry>>(std::vector<ShopEntry>{
      {ShopTab::Rubies, ShopCurrency::Ruby, "1 USD", 10, false, tap("r10")},
      {ShopTab::Tickets, ShopCurrency::Ticket, "2 USD", 5, true, tap("t5")},
      {ShopTab::Rubies, ShopCurrency::Ticket, "3 USD", 2, false, tap("t2")},
      {ShopTab::Rubies, ShopCurrency::Ruby, "4 USD", 50, true, tap("r50")},
      {ShopTab::Rubies, ShopCurrency::Ruby, "9 USD", 120, false, nullptr},
      {static_cast<ShopTab>(7), ShopCurrency::Ruby, "lost", 1, true, tap("lost")}});
  shop->SetProducts(entries);
  Open();
  EXPECT_EQ(shop->currentTab(), ShopTab::Rubies);
  EXPECT_TRUE(shop->_rubiesTab->isOn());
  EXPECT_EQ(shop->_title->text(), "Shop");
  const auto items = Items();
  // Six entries less the one for Tickets and the one for tab 7.
  ASSERT_EQ(items.size(), 4u);
  // Ruby and ticket icons count their positions apart; the last picture repeats.
  EXPECT_EQ(Describe(items[0]), "10 rubies / 1" + kNbsp + "USD / ruby0");
  EXPECT_EQ(Describe(items[1]), "2 tickets / 3" + kNbsp + "USD / ticket0");
  EXPECT_EQ(Describe(items[2]), "50 rubies / 4" + kNbsp + "USD / ruby1");
  EXPECT_EQ(Describe(items[3]), "120 rubies / 9" + kNbsp + "USD / ruby1");

  // The featured 50 ruby entry becomes the deal and still keeps its place in the list, as
  // items[2].
  ShopHotDealUI* deal = shop->_rubyHotDeal.get();
  EXPECT_TRUE(Shown(deal));
  EXPECT_FALSE(Shown(shop->_ticketHotDeal.get()));
  EXPECT_FALSE(Shown(shop->_earnPoints.get()));
  EXPECT_EQ(deal->_price->text(), "4 USD");  // ordinary spaces in the hot deal
  EXPECT_EQ(deal->_title->text(), "50 rubies");

  deal->OnClick();
  items[1]->OnClick();
  items[3]->OnClick();  // no action: nothing
  EXPECT_EQ(taps, (std::vector<std::string>{"r50", "t2"}));
  // Asked through the hierarchy, so a template hidden by an inactive parent counts as hidden.
  EXPECT_FALSE(shop->_rubyItem->sceneObject()->activeInHierarchy());  // templates never show
  EXPECT_EQ(shop->templateRoot()->name, "prototype root");
}

TEST_F(ShopScreenTest, TabsRebuildThroughTheToggleGroupAndDriveTheHeaderCounters) {
  auto entries = std::make_shared<std::vector<ShopEntry>>(std::vector<ShopEntry>{
      {ShopTab::Tickets, ShopCurrency::Ticket, "a", 1, false, nullptr},
      {ShopTab::Tickets, ShopCurrency::Ticket, "b", 2, false, nullptr},
      {ShopTab::Exchange, ShopCurrency::Ruby, "50 pt", 3, true, nullptr}});
  shop->SelectTab(ShopTab::Tickets);  // before the start: only recorded
  EXPECT_FALSE(shop->templateRoot());
  shop->SetProducts(entries);
  Open();
  EXPECT_EQ(shop->currentTab(), ShopTab::Tickets);
  EXPECT_TRUE(shop->_ticketsTab->isOn());
  EXPECT_FALSE(shop->_rubiesTab->isOn());
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(shop->_ticketHotDeal->_title->text(), "1 tickets");  // none featured: the first

  // The rows run in order on one screen, which starts on Tickets. The last row returns there,
  // which the check after the loop relies on.
  struct Case {
    const char* name;
    platform::Toggle* toggle;
    size_t items;
    bool rubies, tickets, earn;
  } cases[] = {{"exchange", shop->_exchangeTab.get(), 1, true, true, true},
               {"rubies (empty)", shop->_rubiesTab.get(), 0, true, false, false},
               {"tickets", shop->_ticketsTab.get(), 2, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.toggle->Press();
    EXPECT_EQ(Items().size(), c.items);
    EXPECT_EQ(header->_rubyRect->activeSelf(), c.rubies);
    EXPECT_EQ(header->_ticketRect->activeSelf(), c.tickets);
    EXPECT_EQ(Shown(shop->_earnPoints.get()), c.earn);
    // The exchange entry is marked as featured, yet that tab shows no deal; an empty tab has none
    // either.
    if (c.earn || c.items == 0) {
      EXPECT_FALSE(Shown(shop->_rubyHotDeal.get()));
      EXPECT_FALSE(Shown(shop->_ticketHotDeal.get()));
    }
  }
  // Selecting the tab that is already on rebuilds nothing, only the counters.
  const ShopItemUI* first = Items()[0];
  // Hidden by hand, so that its return can only come from the SelectTab call below.
  header->SetTicketCounterVisible(false);
  shop->SelectTab(ShopTab::Tickets);
  EXPECT_EQ(Items()[0], first);
  EXPECT_TRUE(header->_ticketRect->activeSelf());
}

// Exchange offers use the template of what they give (points come with the
// ticket one), show their price as given, and a tap runs the entry's action.
TEST_F(ShopScreenTest, ExchangeEntriesPickTheirTemplateAndRunTheirAction) {
  std::vector<std::string> taps;
  // The first entry belongs to Rubies, so it must not be listed under Exchange nor leave "buy"
  // among the taps. The exchange prices already hold their no-break spaces.
  auto entries = std::make_shared<std::vector<ShopEntry>>(std::vector<ShopEntry>{
      {ShopTab::Rubies, ShopCurrency::Ruby, "0.99 EUR", 12, true, [&] { taps.push_back("buy"); }},
      {ShopTab::Exchange, ShopCurrency::Ruby, "50" + kNbsp + "pt", 5, false, [&] { taps.push_back("ruby"); }},
      {ShopTab::Exchange, ShopCurrency::Ticket, "2" + kNbsp + "ruby", 1, false, [&] { taps.push_back("ticket"); }},
  });
  shop->SetProducts(entries);
  Open();
  shop->SelectTab(ShopTab::Exchange);
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->_price->text(), "50" + kNbsp + "pt");
  EXPECT_EQ(items[1]->_price->text(), "2" + kNbsp + "ruby");
  EXPECT_EQ(items[0]->sceneObject()->name, "RubyExchangeItem");
  EXPECT_EQ(items[1]->sceneObject()->name, "TicketExchangeItem");
  // Tapped last to first, so a mix-up of the two actions would change the recorded order.
  items[1]->OnClick();
  items[0]->OnClick();
  EXPECT_EQ(taps, (std::vector<std::string>{"ticket", "ruby"}));
}

// A null list is accepted: the start runs through, nothing is listed, and the deal and the points
// panel stay hidden.
TEST_F(ShopScreenTest, NoEntriesLeaveThePanelsAlone) {
  shop->SetProducts(nullptr);
  Open();
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(Shown(shop->_rubyHotDeal.get()));
  EXPECT_FALSE(Shown(shop->_earnPoints.get()));
}

// Without icon lists from the app every item still shows a picture.
TEST_F(ShopScreenTest, ItemsHaveADefaultIconWhenTheLayoutGivesNone) {
  ShopLayout plain;
  ShopHeaderUI* plainHeader = BuildShopHeader(menus, plain);
  ShopUI* plainShop = BuildShop(menus, plainHeader, plain);
  // An empty icon list is filled with one default picture while building, before the screen is
  // shown.
  ASSERT_EQ(plainShop->_rubyIcons.size(), 1u);
  ASSERT_EQ(plainShop->_ticketIcons.size(), 1u);
  plainShop->SetProducts(std::make_shared<std::vector<ShopEntry>>(std::vector<ShopEntry>{
      {ShopTab::Tickets, ShopCurrency::Ticket, "1.99 EUR", 3, false, nullptr}}));
  plainHeader->SetVisible(true);
  plainShop->SetVisible(true);
  world.Step();
  plainShop->SelectTab(ShopTab::Tickets);
  platform::SceneObject* content = plainShop->_content.get();
  ShopItemUI* item = nullptr;
  // Same filter as Items(), which reads the fixture's own screen and not this second one.
  for (int i = 0; i < content->childCount(); ++i) {
    if (content->child(i)->activeSelf() && !content->child(i)->destroying()) item = content->child(i)->GetComponent<ShopItemUI>();
  }
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->_icon->sprite());
  EXPECT_EQ(item->_icon->sprite()->texture()->name, "DefaultTicketIcon");
}

TEST_F(ShopScreenTest, HeaderShowsPlainNumbersAndKeepsItsCountersOverHiding) {
  RecordingCountdown* countdown = header->sceneObject()->AddComponent<RecordingCountdown>();
  header->_counter = countdown;
  struct Case {
    // No digit grouping and no clamping: zero, a negative and a value near the top of a 32-bit int
    // (2147483647) come out as plain digits.
    int value;
    const char* shown;
  } cases[] = {{12345, "12345"}, {0, "0"}, {-3, "-3"}, {2000000000, "2000000000"}};
  for (const Case& c : cases) {
    header->SetRubies(c.value);
    header->SetTickets(c.value);
    EXPECT_EQ(header->_ruby->text(), c.shown);
    EXPECT_EQ(header->_ticket->text(), c.shown);
  }
  header->SetVisible(true);
  header->SetTicketCounterVisible(false);
  header->SetVisible(false);
  // Set while the header is hidden; it must still reach the label, and showing the header again
  // must not send it a second time.
  header->SetRefillCountdown(90);
  header->SetVisible(true);
  EXPECT_TRUE(header->_rubyRect->activeSelf());
  EXPECT_FALSE(header->_ticketRect->activeSelf());
  EXPECT_EQ(countdown->seconds, (std::vector<int>{90}));
}

TEST_F(ShopScreenTest, ShowingAgainReTextsTheFixedTextsInTheNewLanguage) {
  shop->SetEarnPoints(-7);
  shop->SetProducts(std::make_shared<std::vector<ShopEntry>>());  // without a list the panels are left alone
  Open();
  shop->SelectTab(ShopTab::Exchange);
  EXPECT_EQ(shop->_earnPoints->_points->text(), "-7");
  // The button text gets no-break spaces although the table holds an ordinary one.
  EXPECT_EQ(shop->_earnPoints->_buttonText->text(), "Earn" + kNbsp + "points");
  shop->SetVisible(false);
  // Replaced while the shop is hidden. No world step follows the second SetVisible, so showing
  // must refresh the texts by itself.
  LocalizedText::SetI18N({{"SHOP_TITLE", "Boutique"}, {"SHOP_TAB_RUBIES", "Rubis"}});
  shop->SetVisible(true);
  EXPECT_EQ(shop->_title->text(), "Boutique");
  EXPECT_EQ(shop->_rubiesTab->sceneObject()->FindChild("Text")->GetComponent<TextLabel>()->text(), "Rubis");
}

}  // namespace
}  // namespace kestrova::player::ui
