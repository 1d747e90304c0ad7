#pragma once
// The start-up login batch: twelve commands in one request, thirteen results
// in one answer.

#include "api/drama_records.h"
#include "api/header_names.h"
#include "api/language_records.h"
#include "api/record.h"
#include "api/report_records.h"
#include "api/shop_records.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct CurrencyAmount {
  static constexpr std::string_view kName = "CurrencyAmount";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("ticket", &CurrencyAmount::ticket), Key("ruby", &CurrencyAmount::ruby)); }
  int32_t ticket = 0;
  int32_t ruby = 0;
  bool operator==(const CurrencyAmount&) const = default;
};

struct AdBanner {
  static constexpr std::string_view kName = "AdBanner";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("url", &AdBanner::url), Key("image", &AdBanner::image),
                           Key("package_name", &AdBanner::package_name), Key("weight", &AdBanner::weight),
                           Key("at", &AdBanner::at));
  }
  String url;
  String image;
  String package_name;
  int32_t weight = 0;
  StringList at = std::vector<String>{};  // placement names; null when the answer lacks "at"
  bool operator==(const AdBanner&) const = default;
};

struct DramaGroup {
  static constexpr std::string_view kName = "DramaGroup";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("name", &DramaGroup::name), Key("type", &DramaGroup::type),
                           Key("banner_list", &DramaGroup::banner_list));
  }
  String name;
  int32_t type = 0;
  List<OrderedMap<int32_t>> banner_list;
  bool operator==(const DramaGroup&) const = default;
};

namespace LoginApi {

inline constexpr HeaderNameList<10> headerNames = {
    HeaderNames::XVersionCheck, HeaderNames::XAppVersion, HeaderNames::XOsType,   HeaderNames::XCountryCode,
    HeaderNames::XDeviceName,   HeaderNames::XReferrer,   HeaderNames::XAppType,  HeaderNames::XPackagename,
    HeaderNames::XAdid,         HeaderNames::XAnalytics};

// Name of the rewarded-video network a video-bonus offer defaults to.
inline constexpr std::string_view kDefaultAdNetwork = "rewarded-video";

#define KESTROVA_LOGIN_PARAMS_1(Type, ApiId)                                                   \
  struct Type {                                                                                \
    static constexpr std::string_view kName = "LoginApi." #Type;                               \
    static constexpr RecordForm kForm = RecordForm::Map;                                       \
    static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Type::id)); }      \
    String id = ApiId;                                                                         \
    bool operator==(const Type&) const = default;                                              \
  };
#define KESTROVA_LOGIN_PARAMS_2(Type, ApiId, Member)                                                        \
  struct Type {                                                                                             \
    static constexpr std::string_view kName = "LoginApi." #Type;                                            \
    static constexpr RecordForm kForm = RecordForm::Map;                                                    \
    static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Type::id), Key(#Member, &Type::Member)); } \
    String id = ApiId;                                                                                      \
    String Member;                                                                                          \
    bool operator==(const Type&) const = default;                                                           \
  };

KESTROVA_LOGIN_PARAMS_2(LoginParams, "010001", account_id)
KESTROVA_LOGIN_PARAMS_2(DramaParams, "020001", package_name)
KESTROVA_LOGIN_PARAMS_1(BannerParams, "010004")
KESTROVA_LOGIN_PARAMS_2(ConstantsParams, "010006", version)
KESTROVA_LOGIN_PARAMS_1(MinigameParams, "013003")
KESTROVA_LOGIN_PARAMS_2(MessageParams, "010005", package_name)
KESTROVA_LOGIN_PARAMS_1(DeeplinkBonusParams, "010007")
KESTROVA_LOGIN_PARAMS_1(CatalogueParams, "020004")

#undef KESTROVA_LOGIN_PARAMS_1
#undef KESTROVA_LOGIN_PARAMS_2

struct Request : AnalyticsCarrier {
  static constexpr std::string_view kName = "LoginApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("login", &Request::login), Index("drama", &Request::drama),
                           Index("banners", &Request::banners), Index("constants", &Request::constants),
                           Index("status", &Request::status), Index("minigame", &Request::minigame),
                           Index("languages", &Request::languages), Index("products", &Request::products),
                           Index("offers", &Request::offers), Index("message", &Request::message),
                           Index("deeplinkBonus", &Request::deeplinkBonus), Index("analytics", &Request::analytics));
  }

  void SetAccountId(String accountId);
  void SetConstantsVersion(String version);
  void AttachAnalytics(std::string payload) override;

  std::optional<LoginParams> login = LoginParams{};
  std::optional<DramaParams> drama = DramaParams{};
  std::optional<BannerParams> banners = BannerParams{};
  std::optional<ConstantsParams> constants = ConstantsParams{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  std::optional<MinigameParams> minigame = MinigameParams{};
  std::optional<LanguageListApi::Params> languages = LanguageListApi::Params{};
  std::optional<ShopApi::ProductParams> products = ShopApi::ProductParams{};
  std::optional<ShopApi::OfferParams> offers = ShopApi::OfferParams{};
  std::optional<MessageParams> message = MessageParams{};
  std::optional<DeeplinkBonusParams> deeplinkBonus = DeeplinkBonusParams{};
  std::optional<AnalyticsApi::Params> analytics;
  bool operator==(const Request&) const = default;
};

struct LoginBonus {
  static constexpr std::string_view kName = "LoginApi.LoginBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("bonus", &LoginBonus::bonus)); }
  std::optional<CurrencyAmount> bonus;
  bool operator==(const LoginBonus&) const = default;
};

struct BannerList {
  static constexpr std::string_view kName = "LoginApi.BannerList";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("dramas", &BannerList::dramas)); }
  List<AdBanner> dramas;
  bool operator==(const BannerList&) const = default;
};

struct Catalogue {
  static constexpr std::string_view kName = "LoginApi.Catalogue";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_group", &Catalogue::drama_group), Key("dmd_list", &Catalogue::dmd_list));
  }
  List<DramaGroup> drama_group;
  List<DramaInfo> dmd_list;
  bool operator==(const Catalogue&) const = default;
};

struct Message {
  static constexpr std::string_view kName = "LoginApi.Message";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("title", &Message::title), Key("message", &Message::message),
                           Key("action_text", &Message::action_text), Key("deeplink", &Message::deeplink),
                           Key("referrer", &Message::referrer));
  }
  String title;
  String message;
  String action_text;
  String deeplink;
  StringMap referrer;
  bool operator==(const Message&) const = default;
};

struct MinigameState {
  static constexpr std::string_view kName = "LoginApi.MinigameState";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("game", &MinigameState::game), Key("badge", &MinigameState::badge),
                           Key("is_available", &MinigameState::is_available),
                           Key("available_at", &MinigameState::available_at));
  }
  String game;
  bool badge = false;
  bool is_available = false;
  int32_t available_at = 0;  // seconds since 1970 UTC; 0 when unknown
  bool operator==(const MinigameState&) const = default;
};

struct DeeplinkBonus {
  static constexpr std::string_view kName = "LoginApi.DeeplinkBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("bonus", &DeeplinkBonus::bonus), Key("deeplink", &DeeplinkBonus::deeplink)); }
  int32_t bonus = 0;
  String deeplink = std::string(kDefaultAdNetwork);
  bool operator==(const DeeplinkBonus&) const = default;
};

// Carries no wire members: always an empty array.
struct EpisodeRef {
  static constexpr std::string_view kName = "LoginApi.EpisodeRef";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::tuple<>(); }
  int32_t drama_id = 0;
  int32_t episode_id = 0;
  int32_t extra = 0;
  bool operator==(const EpisodeRef&) const = default;
};

struct Response : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "LoginApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::tuple_cat(
        std::make_tuple(Key("010001", &Response::loginBonus), Key("010004", &Response::banners),
                        Key("020004", &Response::catalogue), Key("020001", &Response::drama),
                        Key("010005", &Response::message), Key("010006", &Response::constants),
                        Key("013003", &Response::minigame), Key("010007", &Response::deeplinkBonus),
                        Key("070001", &Response::languages), Key("060001", &Response::products),
                        Key("060002", &Response::offers), Key("050001", &Response::status)),
        AnalyticsApi::EventList::Fields());
  }
  std::optional<LoginBonus> loginBonus;
  std::optional<BannerList> banners;
  std::optional<Catalogue> catalogue;
  std::optional<DramaInfo> drama;
  std::optional<Message> message;
  StringMap constants;
  std::optional<MinigameState> minigame;
  std::optional<DeeplinkBonus> deeplinkBonus;
  List<LanguageInfo> languages;
  List<ShopProduct> products;
  List<ExchangeOffer> offers;
  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};

}  // namespace LoginApi

}  // namespace kestrova::api
