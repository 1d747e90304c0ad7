/*
 * Holds the records of the start-up batch and of its answer. Request is an array in which a
 * command is known by its slot, while Response is a map in which a result is known by its command
 * id: "010004" is both the id of BannerParams and the key of banners. The simple Params structs
 * come from two macros; status, languages, shop and analytics reuse the records of their own APIs.
 * Commands sit in optionals that are preset, except analytics, which stays empty until a payload
 * is attached.
 */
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
  // Both amounts start at 0, so a default CurrencyAmount is a valid "nothing"; whether a bonus
  // exists at all is told by the optional around it in LoginBonus.
  int32_t ticket = 0;
  int32_t ruby = 0;
  bool operator==(const CurrencyAmount&) const = default;
};
KESTROVA_MEMBERS(CurrencyAmount, void, KESTROVA_KEY("ticket", ticket), KESTROVA_KEY("ruby", ruby))

struct AdBanner {
  static constexpr std::string_view kName = "AdBanner";
  static constexpr RecordForm kForm = RecordForm::Map;
  String url;
  String image;
  String package_name;
  int32_t weight = 0;
  // A banner built in code starts with an empty list instead of null, so code that reads this
  // field has to cope with both states.
  StringList at = std::vector<String>{};  // placement names; null when the answer lacks "at"
  bool operator==(const AdBanner&) const = default;
};
KESTROVA_MEMBERS(AdBanner, void, KESTROVA_KEY("url", url), KESTROVA_KEY("image", image),
                 KESTROVA_KEY("package_name", package_name), KESTROVA_KEY("weight", weight), KESTROVA_KEY("at", at))

struct DramaGroup {
  static constexpr std::string_view kName = "DramaGroup";
  static constexpr RecordForm kForm = RecordForm::Map;
  String name;
  int32_t type = 0;
  // Each element is an ordered map with 32-bit integer values, not an AdBanner; the AdBanner
  // records travel in BannerList.
  List<OrderedMap<int32_t>> banner_list;
  bool operator==(const DramaGroup&) const = default;
};
KESTROVA_MEMBERS(DramaGroup, void, KESTROVA_KEY("name", name), KESTROVA_KEY("type", type),
                 KESTROVA_KEY("banner_list", banner_list))

namespace LoginApi {

// The order is this list's own and differs from HeaderNames::All: X-appType stands before
// X-packagename here and after it there. Code that walks both lists must not assume equal
// positions.
inline constexpr HeaderNameList<10> headerNames = {
    HeaderNames::XVersionCheck, HeaderNames::XAppVersion, HeaderNames::XOsType,   HeaderNames::XCountryCode,
    HeaderNames::XDeviceName,   HeaderNames::XReferrer,   HeaderNames::XAppType,  HeaderNames::XPackagename,
    HeaderNames::XAdid,         HeaderNames::XAnalytics};

// Name of the rewarded-video network a video-bonus offer defaults to.
inline constexpr std::string_view kDefaultAdNetwork = "rewarded-video";

// Makes a command whose sole wire member is its id. #Type is joined to the prefix at compile time,
// so MinigameParams gets the kName "LoginApi.MinigameParams". Struct and member list come from the
// same expansion, which keeps them in step.
#define KESTROVA_LOGIN_PARAMS_1(Type, ApiId)                                                   \
  struct Type {                                                                                \
    static constexpr std::string_view kName = "LoginApi." #Type;                               \
    static constexpr RecordForm kForm = RecordForm::Map;                                       \
    String id = ApiId;                                                                         \
    bool operator==(const Type&) const = default;                                              \
  };                                                                                           \
  KESTROVA_MEMBERS(Type, void, KESTROVA_API_ID("id", id))
// Adds one String argument to the form above. #Member turns the field name into the wire key, so
// account_id is sent under "account_id", and renaming the field in a call also renames the key the
// server sees.
#define KESTROVA_LOGIN_PARAMS_2(Type, ApiId, Member)                                                        \
  struct Type {                                                                                             \
    static constexpr std::string_view kName = "LoginApi." #Type;                                            \
    static constexpr RecordForm kForm = RecordForm::Map;                                                    \
    String id = ApiId;                                                                                      \
    String Member;                                                                                          \
    bool operator==(const Type&) const = default;                                                           \
  };                                                                                                        \
  KESTROVA_MEMBERS(Type, void, KESTROVA_API_ID("id", id), KESTROVA_KEY(#Member, Member))

// Each id below appears again as a key in the member list of Response. Change an id in one place
// and the result no longer lines up with its command.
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

  void SetAccountId(String accountId);
  void SetConstantsVersion(String version);
  // Overrides a virtual of AnalyticsCarrier, so code that holds just a reference to the base can
  // hand its payload to this request without knowing the login batch. The string is taken by
  // value; a caller that is done with it can move it in.
  void AttachAnalytics(std::string payload) override;

  // Being optional, a command can be emptied without removing its field, and the fields after it
  // keep their place in the member list. Presetting them means a default Request already carries
  // eleven commands with their ids.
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
  // The one command without a preset value: a default Request has no analytics entry to send until
  // one is put here.
  std::optional<AnalyticsApi::Params> analytics;
  bool operator==(const Request&) const = default;
};
// Order is the contract here, since the entries carry no numbers: login is slot 0, status slot 4
// and analytics slot 11. A command inserted in the middle would shift those behind it. The base is
// given as void because AnalyticsCarrier adds no wire members to this list.
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("login", login), KESTROVA_INDEX("drama", drama),
                 KESTROVA_INDEX("banners", banners), KESTROVA_INDEX("constants", constants),
                 KESTROVA_INDEX("status", status), KESTROVA_INDEX("minigame", minigame),
                 KESTROVA_INDEX("languages", languages), KESTROVA_INDEX("products", products),
                 KESTROVA_INDEX("offers", offers), KESTROVA_INDEX("message", message),
                 KESTROVA_INDEX("deeplinkBonus", deeplinkBonus), KESTROVA_INDEX("analytics", analytics))

struct LoginBonus {
  static constexpr std::string_view kName = "LoginApi.LoginBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  // An empty optional means no bonus record, which is not the same as a bonus of 0 tickets and 0
  // rubies. Test it before reading the amounts.
  std::optional<CurrencyAmount> bonus;
  bool operator==(const LoginBonus&) const = default;
};
KESTROVA_MEMBERS(LoginBonus, void, KESTROVA_KEY("bonus", bonus))

struct BannerList {
  static constexpr std::string_view kName = "LoginApi.BannerList";
  static constexpr RecordForm kForm = RecordForm::Map;
  List<AdBanner> dramas;
  bool operator==(const BannerList&) const = default;
};
KESTROVA_MEMBERS(BannerList, void, KESTROVA_KEY("dramas", dramas))

struct Catalogue {
  static constexpr std::string_view kName = "LoginApi.Catalogue";
  static constexpr RecordForm kForm = RecordForm::Map;
  // The groups hold integer maps in their banner_list, while dmd_list beside them holds whole
  // DramaInfo records.
  List<DramaGroup> drama_group;
  List<DramaInfo> dmd_list;
  bool operator==(const Catalogue&) const = default;
};
KESTROVA_MEMBERS(Catalogue, void, KESTROVA_KEY("drama_group", drama_group), KESTROVA_KEY("dmd_list", dmd_list))

struct Message {
  static constexpr std::string_view kName = "LoginApi.Message";
  static constexpr RecordForm kForm = RecordForm::Map;
  String title;
  String message;
  String action_text;
  String deeplink;
  StringMap referrer;
  bool operator==(const Message&) const = default;
};
KESTROVA_MEMBERS(Message, void, KESTROVA_KEY("title", title), KESTROVA_KEY("message", message),
                 KESTROVA_KEY("action_text", action_text), KESTROVA_KEY("deeplink", deeplink),
                 KESTROVA_KEY("referrer", referrer))

struct MinigameState {
  static constexpr std::string_view kName = "LoginApi.MinigameState";
  static constexpr RecordForm kForm = RecordForm::Map;
  String game;
  bool badge = false;
  bool is_available = false;
  // The unit matters for the type: 1700000000 seconds fits in 32 bits, the same moment in
  // milliseconds does not. Test for 0 before showing it as a time.
  int32_t available_at = 0;  // seconds since 1970 UTC; 0 when unknown
  bool operator==(const MinigameState&) const = default;
};
KESTROVA_MEMBERS(MinigameState, void, KESTROVA_KEY("game", game), KESTROVA_KEY("badge", badge),
                 KESTROVA_KEY("is_available", is_available), KESTROVA_KEY("available_at", available_at))

struct DeeplinkBonus {
  static constexpr std::string_view kName = "LoginApi.DeeplinkBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t bonus = 0;
  // A record built in code names "rewarded-video" here rather than starting empty, so the field
  // can hold a network name as well as a link.
  String deeplink = std::string(kDefaultAdNetwork);
  bool operator==(const DeeplinkBonus&) const = default;
};
KESTROVA_MEMBERS(DeeplinkBonus, void, KESTROVA_KEY("bonus", bonus), KESTROVA_KEY("deeplink", deeplink))

// Carries no wire members: always an empty array.
struct EpisodeRef {
  static constexpr std::string_view kName = "LoginApi.EpisodeRef";
  static constexpr RecordForm kForm = RecordForm::Array;
  // These three fields take part in operator== but not in the wire form. A reference with drama_id
  // 7 is written as the same empty array as a default one, so the numbers cannot be recovered from
  // it.
  int32_t drama_id = 0;
  int32_t episode_id = 0;
  int32_t extra = 0;
  bool operator==(const EpisodeRef&) const = default;
};
KESTROVA_MEMBERS(EpisodeRef, void)

struct Response : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "LoginApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  // Single results are optionals, so an absent result can be told from one whose fields merely
  // hold defaults.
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
// Naming EventList as the base, where the other lists pass void, brings in the thirteenth result
// beside the twelve keys given here. Keys are matched as text, so the leading zeros count.
KESTROVA_MEMBERS(Response, AnalyticsApi::EventList, KESTROVA_KEY("010001", loginBonus),
                 KESTROVA_KEY("010004", banners), KESTROVA_KEY("020004", catalogue), KESTROVA_KEY("020001", drama),
                 KESTROVA_KEY("010005", message), KESTROVA_KEY("010006", constants), KESTROVA_KEY("013003", minigame),
                 KESTROVA_KEY("010007", deeplinkBonus), KESTROVA_KEY("070001", languages),
                 KESTROVA_KEY("060001", products), KESTROVA_KEY("060002", offers), KESTROVA_KEY("050001", status))

}  // namespace LoginApi

}  // namespace kestrova::api
