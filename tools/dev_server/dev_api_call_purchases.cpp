// The group that charges or grants: refills, bonuses, spins, exchanges,
// purchases and the shop's lists.

#include "tools/dev_server/dev_api_call.h"

#include "api/api_ids.h"
#include "api/bonus_records.h"
#include "api/login_api.h"

namespace kestrova::tools {

using namespace kestrova::api;

std::optional<DevAnswer> DevApiCall::Purchases() {
  DevAccount& a = account;
  if (api == ApiIds::TicketRefill) {
    TicketRefillApi::Response r;
    // TimedGrant takes the balance and its time stamp by reference, so it must run before Status()
    // for the answer to show both as the grant left them.
    r.refilled = TimedGrant(a.ticket, kRefillTickets, a.freeTicketTimeStamp, kRefillWaitSeconds, "refills");
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::VideoBonus) {
    VideoBonusApi::Response r;
    // Works like the refill but pays into the points, with its own time stamp, so waiting for one
    // grant does not hold up the other. The amount is the one the login answer announces.
    r.granted = TimedGrant(a.point, kVideoBonusPoints, a.videoBonusTimeStamp, kVideoBonusWaitSeconds, "video_bonuses");
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::MinigameStart) {
    // The ticket is checked before the spin is counted, so a refused spin does not move the cycle
    // of prizes on.
    if (a.ticket < kSpinTicketCost) return Refuse("a spin needs a ticket");
    a.ticket -= kSpinTicketCost;
    // The counter picks the prize: the first spin gives prize 1 and 10 points, the fifth gives 50,
    // the sixth gives 0, and the seventh starts again at 10.
    const int32_t spins = ++a.counts["spins"];
    // A fixed cycle of outcomes: a development server wants repeatable runs.
    const int32_t prize = spins % 6;
    const int32_t points = prize * 10;
    a.point += points;
    // Remembered for the ad bonus request, which pays the same points once more. Each spin
    // overwrites it, so an unclaimed bonus is lost with the next spin.
    a.lastSpinPoints = points;
    Journal({{"api", api}, {"tickets", -kSpinTicketCost}, {"points", points}});
    persist();
    MinigameStartApi::Response r;
    auto& jackpot = r.jackpot.emplace();
    jackpot.point = points;
    jackpot.prize = prize;
    // A spin that won nothing offers no ad, as there would be nothing to pay again.
    jackpot.ad = points > 0 ? 1 : 0;
    jackpot.adnetwork = std::string(LoginApi::kDefaultAdNetwork);
    jackpot.is_available = true;
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::MinigameAdBonus) {
    MinigameAdBonusApi::Response r;
    // The answer and the balance must take the amount before it is cleared. After a 30 point spin
    // this adds another 30, and a second request in a row adds 0.
    r.points.emplace().point = a.lastSpinPoints;
    a.point += a.lastSpinPoints;
    a.lastSpinPoints = 0;
    ++a.counts["ad_bonuses"];
    persist();
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::Exchange) {
    auto req = DecodeRecord<ExchangeApi::Request>(bytes);
    if (!req || !req->params) return Fail("exchange");
    const ExchangeOffer* offer = catalogue.FindOffer(DevInt(req->params->asset_id, -1));
    if (!offer) return Refuse("no exchange offer " + req->params->asset_id.value_or(""));
    // Gives the account field that holds a currency, so one piece of code can move any pair of
    // them. A value outside the three named ones gives null, which is refused below.
    const auto balance = [&a](AssetGroup g) -> int32_t* {
      switch (g) {
        case AssetGroup::Ruby: return &a.ruby;
        case AssetGroup::Ticket: return &a.ticket;
        case AssetGroup::Point: return &a.point;
      }
      return nullptr;
    };
    int32_t* pay = balance(offer->ex_asset_group_id);
    int32_t* get = balance(offer->asset_group_id);
    if (!pay || !get) return Refuse("exchange offer with an unknown currency");
    // Both balances change only after this check. With the offer of 5 tickets for 10 rubies, 12
    // rubies become 2 and the tickets grow by 5, while 9 rubies are refused and nothing moves.
    if (*pay < offer->ex_asset_num) return Refuse("not enough to pay the exchange");
    *pay -= offer->ex_asset_num;
    *get += offer->asset_num;
    ++a.counts["exchanges"];
    Journal({{"api", api}, {"offer", offer->asset_id}});
    persist();
    ExchangeApi::Response r;
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::ItemBuy) {
    auto req = DecodeRecord<ItemPurchaseApi::Request>(bytes);
    if (!req || !req->buy) return Fail("purchase");
    const auto* item = catalogue.FindItem(req->buy->product_key.value_or(""));
    // A missing or unreadable count becomes 0 and is refused below, as are negative counts, which
    // would otherwise pay the account.
    const int32_t count = DevInt(req->buy->product_num, 0);
    if (!item) return Refuse("no story item " + req->buy->product_key.value_or(""));
    if (count < 1) return Refuse("a purchase of " + req->buy->product_num.value_or("") + " items");
    // The products are taken in 64 bits: 100,000,000 items at 30 rubies cost 3,000,000,000, which
    // does not fit in 32 bits.
    const int64_t rubies = int64_t{item->rubyCost} * count;
    const int64_t tickets = int64_t{item->ticketCost} * count;
    if (a.ruby < rubies || a.ticket < tickets) return Refuse("not enough to buy " + item->key);
    // The check above holds both costs to at most a 32-bit balance, so the casts lose nothing.
    a.ruby -= static_cast<int32_t>(rubies);
    a.ticket -= static_cast<int32_t>(tickets);
    a.items[item->key] += count;
    ++a.counts["purchases"];
    Journal({{"api", api}, {"key", item->key}, {"count", count}, {"rubies", rubies}, {"tickets", tickets}});
    persist();
    ItemPurchaseApi::Response r;
    r.status = Status();
    r.items = Items();
    return Body(r);
  }
  if (api == ApiIds::ShopProducts) {
    ShopApi::Response r;
    // These are the same lists the login answer carries, so shop and login agree.
    r.products = std::vector<std::optional<ShopProduct>>(catalogue.products.begin(), catalogue.products.end());
    r.offers = std::vector<std::optional<ExchangeOffer>>(catalogue.offers.begin(), catalogue.offers.end());
    return Body(r);
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
