// Shop lists handed to the menus, the retry after a failure, and the exchange
// action behind every Exchange-tab entry.

#include <gtest/gtest.h>

#include "app_controller_fixture.h"
#include "platform/core/log.h"

namespace kestrova::player::testing {
namespace {

// `gets` and `amount` are what the reader receives, `pays` and `price` what it costs, so
// Offer("0", Ruby, 5, Point, 50) reads as 5 rubies for 50 points.
GS::ExchangeItem Offer(std::string id, GS::Currency gets, int amount, GS::Currency pays, int price) {
  GS::ExchangeItem offer;
  offer.id = std::move(id);
  offer.currency = gets;
  offer.amount = amount;
  offer.priceCurrency = pays;
  offer.price = price;
  return offer;
}

class ShopTest : public AppControllerTest {
 protected:
  void SetUp() override {
    AppControllerTest::SetUp();
    // Each outcome of an exchange has its own text, so the message alone tells a test which branch
    // ran.
    LocalizedText::SetI18N(
        {{"EXCHANGE_COMPLETE", "Done!"}, {"EXCHANGE_FAILED", "Failed."}, {"EXCHANGE_UNCONFIRMED", "Not confirmed."}});
  }
};

TEST_F(ShopTest, ExchangeOffersBecomeEntriesWithTemplateAndPriceText) {
  // Between them the offers give out each of the three currencies and are paid in points, rubies,
  // tickets and None, the last having no name to print.
  server->offers = std::vector<GS::ExchangeItem>{
      Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50),
      Offer("1", GS::Currency::Point, 100, GS::Currency::Ruby, 3),
      Offer("2", GS::Currency::Ticket, 2, GS::Currency::Ticket, 7),
      Offer("3", GS::Currency::Ruby, 1, GS::Currency::None, 9),
  };
  // Counted rather than flagged, so a callback run twice fails as well as one never run.
  int done = 0;
  controller->InitShop([&] { ++done; });
  EXPECT_EQ(done, 1);
  ASSERT_TRUE(menus->entries);
  ASSERT_EQ(menus->entries->size(), 4u);
  EXPECT_FALSE(menus->retry);
  // One row per offer, in the order the server listed them. The currency here picks the entry's
  // look: an offer of 100 points for 3 rubies takes the Ticket one, since only rubies have their
  // own. The price text is the number, a space and the currency's word, so a None price of 9 keeps
  // its trailing space.
  struct Expect {
    ui::ShopCurrency currency;
    const char* price;
    int amount;
  } expected[] = {
      {ui::ShopCurrency::Ruby, "50 pt", 5},
      {ui::ShopCurrency::Ticket, "3 ruby", 100},
      {ui::ShopCurrency::Ticket, "7 ticket", 2},
      {ui::ShopCurrency::Ruby, "9 ", 1},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& entry = (*menus->entries)[i];
    EXPECT_EQ(entry.tab, ui::ShopTab::Exchange);
    EXPECT_EQ(entry.currency, expected[i].currency);
    EXPECT_EQ(entry.price, expected[i].price);
    EXPECT_EQ(entry.amount, expected[i].amount);
    EXPECT_FALSE(entry.featured);
  }
  (*menus->entries)[2].onSelect();
  // The tap sends the offer's own id, which shows that each entry's action is bound to its own
  // offer.
  EXPECT_EQ(server->exchanges, std::vector<std::string>{"2"});
  EXPECT_TRUE(menus->requiredPoints.empty());  // tickets are the server's to check
}

// Without a store to buy through, packs still show on their tabs with the
// server's display price; a tap explains, and nothing is bought or sent.
TEST_F(ShopTest, StorePacksAreListedWithTheirDisplayPriceAndATapExplains) {
  LocalizedText::SetI18N({{"STORE_NOT_AVAILABLE", "No store here."}});
  // The product id is the same for each pack, so nothing below can tell them apart by it.
  const auto pack = [](GS::Currency currency, int amount, const char* price, bool hot) {
    GS::ShopItem item;
    item.storeProductId = "pack";
    item.currency = currency;
    item.amount = amount;
    item.price = price;
    item.hotDeal = hot;
    return item;
  };
  // One pack per currency: the ruby and ticket packs find a tab, the point pack is dropped, and
  // with the one offer that leaves 3 entries, packs ahead of exchanges.
  server->products = std::vector<GS::ShopItem>{pack(GS::Currency::Ruby, 50, "0.99 EUR", false),
                                               pack(GS::Currency::Ticket, 3, "1.99 EUR", true),
                                               pack(GS::Currency::Point, 9, "9.99 EUR", false)};
  server->offers = std::vector<GS::ExchangeItem>{Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50)};
  // The done callback is optional; null must be accepted.
  controller->InitShop(nullptr);
  ASSERT_TRUE(menus->entries);
  ASSERT_EQ(menus->entries->size(), 3u) << "a pack of points has no tab";
  struct Expect {
    ui::ShopTab tab;
    ui::ShopCurrency currency;
    const char* price;
    int amount;
    bool featured;
  } expected[] = {
      {ui::ShopTab::Rubies, ui::ShopCurrency::Ruby, "0.99 EUR", 50, false},
      {ui::ShopTab::Tickets, ui::ShopCurrency::Ticket, "1.99 EUR", 3, true},
      {ui::ShopTab::Exchange, ui::ShopCurrency::Ruby, "50 pt", 5, false},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& entry = (*menus->entries)[i];
    EXPECT_EQ(entry.tab, expected[i].tab);
    EXPECT_EQ(entry.currency, expected[i].currency);
    EXPECT_EQ(entry.price, expected[i].price);
    EXPECT_EQ(entry.amount, expected[i].amount);
    EXPECT_EQ(entry.featured, expected[i].featured);
  }
  // Filling the shop records events of its own; they are cleared so that the comparison sees only
  // what the tap caused.
  menus->events.clear();
  (*menus->entries)[0].onSelect();
  EXPECT_EQ(menus->events, std::vector<std::string>{"message No store here."});
  EXPECT_TRUE(server->exchanges.empty());
}

TEST_F(ShopTest, MissingListsGiveAnEmptyShopAndTheSequenceGoesOn) {
  int done = 0;
  controller->InitShop([&] { ++done; });
  EXPECT_EQ(done, 1);
  // An empty list is still a list: the menus get entries with nothing in them, unlike a failure,
  // which hands them none and a retry.
  ASSERT_TRUE(menus->entries);
  EXPECT_TRUE(menus->entries->empty());
}

TEST_F(ShopTest, FailureIsLoggedAndTheMenusGetARetryThatBracketsTheBusyIndicator) {
  server->shopError = "drama data is not loaded";
  // Must exist before InitShop runs, or the error line would be logged uncaptured.
  platform::LogCapture log;
  int done = 0;
  controller->InitShop([&] { ++done; });
  // A failed shop still calls done, so whatever waits on it is not held up.
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "drama data is not loaded"));
  EXPECT_TRUE(loading->messages.empty());
  EXPECT_EQ(menus->events, std::vector<std::string>{"no entries"});
  ASSERT_TRUE(menus->retry);

  // The same retry now finds a working server with one offer, hence "entries 1" at the end.
  server->shopError.reset();
  server->offers = std::vector<GS::ExchangeItem>{Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50)};
  int menusDone = 0;
  // Called through a copy, because a successful fill leaves menus->retry empty and could otherwise
  // destroy the function while it is running.
  auto retry = menus->retry;
  retry([&] {
    ++menusDone;
    // Checked inside the callback: the busy indicator must already be down when the menus hear
    // that the retry is over.
    EXPECT_EQ(loading->events.back(), "hud 0");
  });
  EXPECT_EQ(menusDone, 1);
  EXPECT_EQ(loading->events, (std::vector<std::string>{"hud 1", "hud 0"}));
  EXPECT_EQ(menus->events.back(), "entries 1");
}

TEST_F(ShopTest, PointsOfferWithTooFewPointsSendsNothing) {
  menus->enoughAssets = false;
  controller->Exchange(Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50));
  // The menus are asked about the price, 50, not the 5 rubies on offer.
  EXPECT_EQ(menus->requiredPoints, std::vector<int>{50});
  EXPECT_TRUE(server->exchanges.empty());
  // The refusal comes before the busy indicator goes up, so there is nothing to take down again.
  EXPECT_TRUE(loading->events.empty());
}

TEST_F(ShopTest, ExchangeUpdatesBalancesBeforeTheMessageOrReportsFailure) {
  controller->Exchange(Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50));
  ASSERT_EQ(server->exchanges, std::vector<std::string>{"0"});
  // The fake server holds its callbacks until the test calls them, which lets the test choose the
  // answer and its moment.
  Status status;
  status.ruby = 12;
  server->exchangeDone(status);
  EXPECT_EQ(loading->events, (std::vector<std::string>{"hud 1", "hud 0"}));
  // The order matters: the new balance of 12 is on screen before the reader is told the exchange
  // is done.
  EXPECT_EQ(menus->events, (std::vector<std::string>{"status 12", "message Done!"}));

  menus->events.clear();
  controller->Exchange(Offer("99", GS::Currency::Ruby, 5, GS::Currency::Ruby, 1));
  // The server's wording stays out of the dialog, and with no "status" event the balances are left
  // as they were.
  server->exchangeFailed("Product with id 99 not Found");
  EXPECT_EQ(menus->events, std::vector<std::string>{"message Failed."});
}

// An exchange that may have been applied with no answer saying so: the shop
// stays behind the busy indicator until the server's balances can be trusted
// (the exchange cannot land any more), then shows them and says the result is
// not known.
TEST_F(ShopTest, AnUnconfirmedExchangeShowsTheServersBalances) {
  controller->Exchange(Offer("0", GS::Currency::Ruby, 5, GS::Currency::Point, 50));
  // Drops the exchange request itself, so the next check sees only what the failure set off.
  server->calls.clear();
  // The kUnconfirmed prefix on the error text is what separates this case from a plain failure,
  // which would show "Failed." at once.
  server->exchangeFailed(std::string(GS::kUnconfirmed) + "Empty reply from server");
  EXPECT_EQ(server->calls, std::vector<std::string>{"GetUserStatusAfterSpends"});
  EXPECT_TRUE(menus->events.empty()) << "told before the server answered";
  EXPECT_EQ(loading->events.back(), "hud 1") << "the shop offers nothing meanwhile";
  Status status;
  status.ruby = 17;
  // Only this answer ends the wait: the balance of 17 is shown, then the message, and the
  // indicator comes down.
  server->statusDone(status);
  EXPECT_EQ(menus->events, (std::vector<std::string>{"status 17", "message Not confirmed."}));
  EXPECT_EQ(loading->events.back(), "hud 0");
}

}  // namespace
}  // namespace kestrova::player::testing
