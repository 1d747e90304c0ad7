// Currencies, the jackpot, story items and the shop's lists; banners and links.

#include <charconv>

#include "api/game_service.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"
#include "platform/net/http_request.h"

namespace kestrova::api {

// ---- conversions ------------------------------------------------------------------

GameService::Currency GameService::CurrencyOf(AssetGroup group) {
  // Groups 2, 3 and 4 become currency values 0, 1 and 2. For example, group 3 gives 1, while group
  // 1 (-1) and group 5 (3) fall outside the range and give None.
  const int value = static_cast<int>(group) - 2;
  if (value < 0 || value > 2) return Currency::None;
  return static_cast<Currency>(value);
}

// Prizes 1, 2 and 4 have two symbols each, and pickSecond is called only for those, so prizes 3
// and 5 use up no pick. Any other prize, 0 included, has no symbol.
String GameService::SymbolForPrize(int prize, const std::function<bool()>& pickSecond) {
  const auto either = [&](const char* a, const char* b) { return std::string(pickSecond() ? b : a); };
  switch (prize) {
    case 1: return either("cherry", "heart");
    case 2: return either("lemon", "rabbit");
    case 3: return std::string("tarvane");
    case 4: return either("kun", "chan");
    case 5: return std::string("seven");
    default: return std::nullopt;
  }
}

// A missing list and an empty one stay distinct: the first clears localProducts_, so
// GetLocalProducts fails, while the second is held and handed out as an empty vector. Pointers
// into the old list die here.
void GameService::ReplaceLocalProducts(const List<BoughtItem>& items) {
  if (!items) {
    localProducts_.reset();
    return;
  }
  auto& list = localProducts_.emplace();
  for (const auto& item : *items) {
    if (!item) continue;
    LocalProductEntry e;
    e.key = item->key;
    e.rubyCost = item->ruby_cost;
    e.ticketCost = item->ticket_cost;
    e.owned = item->num;
    e.dramaId = item->drama_id;
    e.episodeId = item->episode_id;
    e.chapterId = item->chapter_id;
    list.push_back(std::move(e));
  }
}

// ---- spends whose outcome is not known yet -------------------------------------------

namespace {
// Turns a number of request time limits into clock ticks. The cast is needed because fractional
// seconds do not convert implicitly to an integer tick count.
GameService::WallClock::duration Limits(double count) {
  return std::chrono::duration_cast<GameService::WallClock::duration>(
      std::chrono::duration<double>(count * ApiTransport::requestTimeoutSeconds));
}

// Both parameters are taken by value, so the coroutine frame owns them; references could dangle
// once the routine suspends. The clock is read anew at each check, so setting it forward ends the
// wait early.
platform::Routine WaitUntilWallTime(GameService::WallClock::time_point at, std::function<void()> then) {
  co_await platform::WaitUntil{[at] { return GameService::WallClock::now() >= at; }};
  then();
}
}  // namespace

// The latest of both doubt deadlines and the deadlines of the spends still unanswered. With doubt
// until 12:00:10 and a spend out until 12:00:40, the result is 12:00:40. It may lie in the past,
// which means nothing is pending.
GameService::WallClock::time_point GameService::SpendsSettleAt() const {
  WallClock::time_point at = std::max(doubtUntil_, progressDoubtUntil_);
  for (const auto& [spend, until] : spendsOut_) at = std::max(at, until);
  return at;
}

void GameService::RestoreSpendsSettleAt(WallClock::time_point at) {
  // A clock set back since must not hold the checks for longer than a spend can take.
  const WallClock::time_point until = std::min(at, WallClock::now() + Limits(2));
  // The time does not say what was out: an upload holds the next one, a spend the checks.
  doubtUntil_ = std::max(doubtUntil_, until);
  // Both deadlines can only move later, so a restored time never shortens a doubt already noted in
  // this run.
  progressDoubtUntil_ = std::max(progressDoubtUntil_, until);
}

// Call this after the deadlines or spendsOut_ have changed, since the listener is handed the time
// computed at that moment.
void GameService::SettleAtChanged() {
  if (onSettleAtChanged_) onSettleAtChanged_(SpendsSettleAt());
}

// Call before the request goes out, and pass the returned number to SpendAnswered or SpendFailure.
// Each spend has its own number, so several can be out together and settle in any order.
int GameService::SpendSent() {
  const int spend = ++spendSerial_;
  // Should the app end before the answer, the next run holds its checks this long.
  spendsOut_[spend] = WallClock::now() + Limits(2);
  SettleAtChanged();
  return spend;
}

// The listener is told only if the spend was still registered, so a repeated call changes nothing.
void GameService::SpendAnswered(int spend) {
  if (spendsOut_.erase(spend)) SettleAtChanged();
}

// Gives two separate results: the return value says whether the server may have applied the spend,
// while the deadlines are extended only for a failed connection without a final answer. An answer
// that does not decode therefore returns true but holds nothing. The client's failure status is
// not tied to a spend number, so call this straight from the failure callback.
bool GameService::SpendGaveUp(int spend, const std::string& error, Landing landing) {
  const ApiStatus status = apiClient_->lastFailureStatus();
  // An answer that does not decode came after the server was done with the
  // request; a failed exchange (limit run out, connection closed) may have
  // left the server still at it.
  const bool mayHaveApplied = status == ApiStatus::ConnectionFailed || status == ApiStatus::InvalidStatus;
  // The HTTP layer's texts for an answer that is no success: the server is
  // done with the request, unless a gateway gave up on a server still at it.
  const bool answered = (error.rfind("HTTP error ", 0) == 0 || error.rfind("HTTP status ", 0) == 0) &&
                        error.find(" 502") == std::string::npos && error.find(" 504") == std::string::npos;
  // The two-limit deadline set on sending gives way to one limit counted from now. With a limit of
  // T, a spend that times out at T is held until 2T as before, while one whose connection breaks
  // at 0.2T is held only until 1.2T.
  spendsOut_.erase(spend);
  if (status == ApiStatus::ConnectionFailed && !answered) {
    const WallClock::time_point until = WallClock::now() + Limits(1);
    // Landing::Spend extends only doubtUntil_ and Landing::Upload only progressDoubtUntil_; any
    // other landing extends both.
    if (landing != Landing::Spend) progressDoubtUntil_ = std::max(progressDoubtUntil_, until);
    // A plain upload is no spend: the checks need not wait for it.
    if (landing != Landing::Upload) doubtUntil_ = std::max(doubtUntil_, until);
  }
  // Reported once, after the spend is removed and the deadlines are moved, so the listener does
  // not see a time in between.
  SettleAtChanged();
  return mayHaveApplied;
}

// Wraps the caller's handler so that the spend is settled before the handler runs. The
// kUnconfirmed prefix tells the handler that the spend may have gone through. The bookkeeping is
// done even without a handler.
GameService::OnFailure GameService::SpendFailure(int spend, OnFailure onFailure, Landing landing) {
  return [this, spend, onFailure, landing](const std::string& error) {
    const bool mayHaveApplied = SpendGaveUp(spend, error, landing);
    if (onFailure) onFailure(mayHaveApplied ? std::string(kUnconfirmed) + error : error);
  };
}

// The weak pointer lets run be skipped if this object is gone by then, which is why callers may
// capture this in it.
void GameService::RunAt(WallClock::time_point at, std::function<void()> run) {
  std::weak_ptr<int> alive = alive_;
  platform::RoutineRunner::Start(WaitUntilWallTime(at, [alive, run] {
    if (alive.lock()) run();
  }));
}

// With no doubt, run is called before this returns, so callers must be ready for that. Otherwise
// it waits and checks again: if doubtUntil_ moves from 12:00:10 to 12:00:40 meanwhile, the wake-up
// at :10 starts a second wait.
void GameService::AfterSpendsSettle(std::function<void()> run) {
  if (!SpendsInDoubt()) {
    run();
    return;
  }
  platform::Log::Info("Waiting for a spend left without an answer to settle on the server");
  // Another spend may be given up on meanwhile: the time is looked at again.
  RunAt(doubtUntil_, [this, run] { AfterSpendsSettle(run); });
}

// A status fetched while the server is still working on a spend could show the balance from before
// it.
void GameService::GetUserStatusAfterSpends(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure) {
  AfterSpendsSettle([this, onFinished, onFailure] { GetUserStatus(onFinished, onFailure); });
}

// Returns converted copies, which stay valid after ReplaceLocalProducts discards the held list.
GameService::LocalProducts GameService::HeldProducts() const {
  if (!localProducts_) return std::nullopt;
  std::vector<LocalProduct> out(localProducts_->begin(), localProducts_->end());
  return out;
}

// ---- bonuses and the jackpot -----------------------------------------------------------

void GameService::RequestTicketRefill(std::function<void(bool, OptionalStatus)> onFinished, OnFailure onFailure) {
  // Not registered with SpendSent, so a failure holds no checks and reaches onFailure without the
  // kUnconfirmed prefix. The video and minigame ad bonuses work the same way.
  apiClient_->RequestTicketRefill(
      [this, onFinished](TicketRefillApi::Response a) { onFinished(a.refilled, ConvertUserStatus(a.status)); },
      onFailure);
}

void GameService::RequestVideoBonus(std::function<void(bool, OptionalStatus)> onFinished, OnFailure onFailure) {
  apiClient_->RequestVideoBonus(
      [this, onFinished](VideoBonusApi::Response a) { onFinished(a.granted, ConvertUserStatus(a.status)); },
      onFailure);
}

void GameService::RequestMinigameStart(std::function<void(MinigameResult, OptionalStatus)> onFinished,
                                       OnFailure onFailure) {
  const int spend = SpendSent();
  apiClient_->RequestMinigameStart(
      [this, spend, onFinished, onFailure](MinigameStartApi::Response a) {
        SpendAnswered(spend);
        // The server has answered, so the spend is no longer out, but without a jackpot the
        // outcome is unknown and is reported as unconfirmed.
        if (!a.jackpot) {
          onFailure(std::string(kUnconfirmed) + "invalid response data");
          return;
        }
        MinigameResult r;
        // Negative points count as none: -5 becomes 0.
        r.points = std::max(0, a.jackpot->point);
        r.symbol = SymbolForPrize(a.jackpot->prize, symbolCoin_);
        r.ad = a.jackpot->ad;
        r.adNetwork = a.jackpot->adnetwork;
        r.available = a.jackpot->is_available;
        r.availableAt = a.jackpot->available_at;
        onFinished(r, ConvertUserStatus(a.status));
      },
      SpendFailure(spend, onFailure));
}

void GameService::RequestMinigameAdBonus(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure) {
  apiClient_->RequestMinigameAdBonus(
      [this, onFinished](MinigameAdBonusApi::Response a) { onFinished(ConvertUserStatus(a.status)); }, onFailure);
}

// ---- story items and exchanges -----------------------------------------------------------

void GameService::GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onFinished, OnFailure onFailure) {
  auto held = HeldProducts();
  if (!held) {
    onFailure("Unable to get local products");
    return;
  }
  onFinished(std::move(*held));
}

void GameService::RequestLocalPurchase(String key, int count,
                                       std::function<void(LocalProducts, OptionalStatus)> onFinished,
                                       OnFailure onFailure) {
  // Requests are refused before SpendSent, so a bad key or unknown product leaves no spend
  // registered.
  if (!key) {
    onFailure("Invalid local product");
    return;
  }
  // Points into localProducts_ and is valid only until that list is replaced, so the callbacks
  // below capture copies instead. Since key is set here, entries without a key cannot match.
  const LocalProductEntry* found = nullptr;
  if (localProducts_) {
    for (const auto& e : *localProducts_) {
      if (e.key == key) {
        found = &e;
        break;
      }
    }
  }
  if (!found) {
    onFailure("Local product not found");
    return;
  }
  const int spend = SpendSent();
  const std::pair<std::string, int> before{*key, found->owned};
  apiClient_->RequestLocalPurchase(
      key, count, found->dramaId, found->episodeId, found->chapterId,
      [this, spend, onFinished](ItemPurchaseApi::Response a) {
        SpendAnswered(spend);
        // The list in this answer replaces the held one, so the doubt about an earlier purchase is
        // dropped too.
        itemInDoubt_.reset();
        ReplaceLocalProducts(a.items);
        onFinished(HeldProducts(), ConvertUserStatus(a.status));
      },
      SpendFailure(spend, [this, before, onFailure](const std::string& error) {
        // RefreshLocalProducts takes a list that shows it bought as the truth at once.
        if (IsUnconfirmed(error)) itemInDoubt_ = before;
        // SpendFailure has already added the prefix that the test above looks for. The doubt is
        // stored first, so a handler that refreshes the products at once finds it in place.
        onFailure(error);
      }));
}

// The id is the decimal position in exchangeOffers_ that GetShopProducts gave out, so it is
// meaningful only for the list held now.
void GameService::RequestExchange(String id, std::function<void(OptionalStatus)> onFinished, OnFailure onFailure) {
  int index = -1;
  if (id) {
    const char* end = id->data() + id->size();
    const auto [ptr, ec] = std::from_chars(id->data(), end, index);
    // The whole text must be a number: "3" gives 3, while "3x" stops short of the end and "" does
    // not parse, so both become -1.
    if (ec != std::errc() || ptr != end) index = -1;
  }
  // The order matters: the list's presence and the range are checked before the element is read. A
  // null offer is refused as well.
  if (index < 0 || !exchangeOffers_ || index >= static_cast<int>(exchangeOffers_->size()) ||
      !(*exchangeOffers_)[static_cast<size_t>(index)]) {
    onFailure("Product with id " + id.value_or("") + " not Found");
    return;
  }
  const ExchangeOffer& offer = *(*exchangeOffers_)[static_cast<size_t>(index)];
  const int spend = SpendSent();
  apiClient_->RequestExchange(
      offer.asset_id, offer.asset_num, offer.ex_asset_group_id, offer.ex_asset_num,
      [this, spend, onFinished](ExchangeApi::Response a) {
        SpendAnswered(spend);
        onFinished(ConvertUserStatus(a.status));
      },
      SpendFailure(spend, onFailure));
}

void GameService::GetShopProducts(
    std::function<void(std::optional<std::vector<ShopItem>>, std::optional<std::vector<ExchangeItem>>)> onFinished,
    OnFailure) {
  // Stays unset if no pack list is held, which differs from a held list with no usable entries.
  // The offers below follow the same rule.
  std::optional<std::vector<ShopItem>> packs;
  if (shopProducts_) {
    auto& list = packs.emplace();
    for (const auto& p : *shopProducts_) {
      if (!p) continue;
      list.push_back({p->store_product_id, CurrencyOf(p->asset_group_id), p->num, p->bonus, p->title, p->desc,
                      p->price, p->hot_deal});
    }
  }
  std::optional<std::vector<ExchangeItem>> offers;
  if (exchangeOffers_) {
    auto& list = offers.emplace();
    for (size_t i = 0; i < exchangeOffers_->size(); ++i) {
      const auto& o = (*exchangeOffers_)[i];
      if (!o) continue;
      // The id is the position in the held list, not in this output. With offers A, null, C the
      // ids are "0" and "2", which RequestExchange looks up unchanged.
      list.push_back({std::to_string(i), CurrencyOf(o->asset_group_id), o->asset_num, CurrencyOf(o->ex_asset_group_id),
                      o->ex_asset_num, o->title, o->desc});
    }
  }
  onFinished(std::move(packs), std::move(offers));
}

// ---- banners and links ------------------------------------------------------------------

GameService::UrlQueryBuilder& GameService::UrlQueryBuilder::Add(const String& key, const String& value) {
  // A missing value drops the whole parameter, while an empty one is still written as "key=".
  if (!key || !value) return *this;
  // A well-formed query whatever the base ends with.
  const char* separator = "&";
  if (text_.find('?') == std::string::npos) {
    separator = "?";
  } else if (!text_.empty() && (text_.back() == '?' || text_.back() == '&')) {
    separator = "";
  }
  // Only the value is escaped, so keys must already be fit for a URL. Adding id=7 turns "x" into
  // "x?id=7", "x?" into "x?id=7" and "x?a=1" into "x?a=1&id=7".
  text_ += separator + *key + "=" + platform::EscapeURL(*value);
  return *this;
}

void GameService::GetAdBanners(std::function<void(std::optional<std::vector<Banner>>)> onFinished, OnFailure) {
  if (!banners_) {
    onFinished(std::nullopt);
    return;
  }
  std::vector<Banner> out;
  for (const auto& b : *banners_) {
    // The app does not advertise itself: banners for its own package are left out.
    if (!b || b->package_name == packageName_) continue;
    Banner banner{b->url, b->image, b->package_name, b->weight, std::nullopt};
    // Without a placement list the field stays unset; a list with only unknown names gives an
    // empty one. For example, "menu" and "foo" yield just Menu, and the banner's own order is
    // kept.
    if (b->at) {
      auto& placements = banner.placements.emplace();
      static const std::pair<const char*, BannerPlacement> kNames[] = {{"launch", BannerPlacement::Launch},
                                                                      {"start", BannerPlacement::Start},
                                                                      {"menu", BannerPlacement::Menu},
                                                                      {"back", BannerPlacement::Back},
                                                                      {"slot", BannerPlacement::Slot}};
      for (const auto& at : *b->at) {
        for (const auto& [text, placement] : kNames) {
          if (at && *at == text) placements.push_back(placement);
        }
      }
    }
    out.push_back(std::move(banner));
  }
  onFinished(std::move(out));
}

void GameService::GetSocialUrls(std::function<void(SocialUrls)> onFinished, OnFailure) {
  // Any value other than Male takes the female app list and the other set of pages.
  const bool male = dramaSex_ == UserEnums::Sex::Male;
  // May be null for an unknown title; the lang parameter is then left out and the main link falls
  // back to Facebook.
  const LanguageInfo* lang = FindLanguageByTitle(language_);
  SocialUrls urls;
  if (i18n_ && i18n_->data) {
    auto it = i18n_->data->find(male ? "APP_LIST_MALE_URL" : "APP_LIST_FEMALE_URL");
    if (it != i18n_->data->end()) {
      UrlQueryBuilder builder(it->second);
      builder.Add(std::string("appname"), packageName_).Add(std::string("userid"), userId_);
      if (lang) builder.Add(std::string("lang"), std::to_string(lang->id));
      urls.appListUrl = builder.ToString();
    }
  }
  const SocialPages::Set& set = male ? socialPages_.male : socialPages_.other;
  urls.facebookUrl = set.facebookUrl;
  urls.facebookAppUrl = "fb://page/" + set.facebookPageId.value_or("");
  urls.instagramUrl = set.instagramUrl;
  urls.twitterUrl = set.twitterUrl;
  // Only the male set gets these two app links. If a user name is missing, Add skips the parameter
  // and the bare app address remains.
  if (male) {
    urls.instagramAppUrl = UrlQueryBuilder("instagram://user").Add(std::string("username"), set.instagramUser).ToString();
    urls.twitterAppUrl = UrlQueryBuilder("twitter:///user").Add(std::string("screen_name"), set.twitterUser).ToString();
  }
  // Language id 6 has the VK page as its main link; for other languages vkUrl stays unset.
  if (lang && lang->id == 6) {
    urls.vkUrl = socialPages_.vkUrl;
    urls.mainUrl = urls.vkUrl;
  } else {
    urls.mainUrl = urls.facebookUrl;
  }
  urls.storeUrl = UrlQueryBuilder(socialPages_.storeDetailsUrl).Add(std::string("id"), packageName_).ToString();
  onFinished(std::move(urls));
}

}  // namespace kestrova::api
