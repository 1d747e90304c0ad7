#pragma once
// Every server record type, in the order the resolver registers them.

#include "api/asset_command_records.h"
#include "api/bonus_records.h"
#include "api/catalogue_records.h"
#include "api/chapter_flow_records.h"
#include "api/drama_records.h"
#include "api/language_records.h"
#include "api/login_api.h"
#include "api/progress_records.h"
#include "api/report_records.h"
#include "api/shop_records.h"
#include "api/user_enums.h"
#include "api/user_status_api.h"

namespace kestrova::api {

template <typename... T>
struct TypeList {};

// The records by group, as X-macro lists: X(type) for each, in registration
// order. The groups' codecs are compiled once each, in api/record_codecs_*.cpp.

// envelope and user status
#define KESTROVA_API_RECORDS_STATUS(X) \
  X(UserStatusApi::Params) X(UserStatusApi::Request) X(UserStatusApi::Response) X(UserStatus)
// analytics, metrics and the error report's parameters
#define KESTROVA_API_RECORDS_ANALYTICS(X) \
  X(AnalyticsApi::Params) X(AnalyticsApi::EventList) X(MetricsApi::Request) X(MetricsApi::Response) \
  X(ErrorReportApi::Params)
// error and log reports
#define KESTROVA_API_RECORDS_ERROR_REPORTS(X) \
  X(ErrorReportApi::Request) X(ErrorReportApi::Response) X(LogReportApi::Params) X(LogReportApi::Request) \
  X(LogReportApi::Response)
// asset commands 012001 and 012002
#define KESTROVA_API_RECORDS_ASSET_COMMANDS_1(X) \
  X(Api012001::Params) X(Api012001::Request) X(Api012001::Response) X(Api012002::Params) X(Api012002::Request) \
  X(Api012002::Response)
// asset commands 012003 and 012004
#define KESTROVA_API_RECORDS_ASSET_COMMANDS_2(X) \
  X(Api012003::Params) X(Api012003::Request) X(Api012003::Response) X(Api012004::Params) X(Api012004::Request) \
  X(Api012004::Response)
// login batch: request, answer and the first parameters
#define KESTROVA_API_RECORDS_LOGIN(X) \
  X(LoginApi::Request) X(LoginApi::Response) X(LoginApi::LoginParams) X(LoginApi::DramaParams) \
  X(LoginApi::BannerParams) X(LoginApi::ConstantsParams)
// login batch: the other parameters
#define KESTROVA_API_RECORDS_LOGIN_PARAMS(X) \
  X(LoginApi::MinigameParams) X(LoginApi::MessageParams) X(LoginApi::DeeplinkBonusParams) \
  X(LoginApi::CatalogueParams) X(LoginApi::LoginBonus) X(CurrencyAmount)
// banners, catalogue and messages of the login answer
#define KESTROVA_API_RECORDS_BANNERS(X) \
  X(LoginApi::BannerList) X(AdBanner) X(LoginApi::Catalogue) X(DramaGroup) X(LoginApi::Message) \
  X(LoginApi::MinigameState)
// deep links and dramas of the login answer
#define KESTROVA_API_RECORDS_DRAMA(X) \
  X(LoginApi::DeeplinkBonus) X(LoginApi::EpisodeRef) X(DramaInfo) X(EpisodeInfo) X(ManifestInfo)
// drama information and manifests
#define KESTROVA_API_RECORDS_CATALOGUE(X) \
  X(DramaInfoApi::Params) X(DramaInfoApi::Request) X(DramaInfoApi::Response) X(ManifestApi::Params) \
  X(ManifestApi::Request) X(ManifestApi::Response)
// resource lists
#define KESTROVA_API_RECORDS_RESOURCES(X) \
  X(ResourceListApi::Params) X(ResourceListApi::Request) X(ResourceListApi::Response) X(ResourceInfo)
// search and app links
#define KESTROVA_API_RECORDS_SEARCH(X) \
  X(DramaSearchApi::Params) X(DramaSearchApi::Request) X(DramaSearchApi::Response) X(DramaSearchHit) \
  X(AppUrlApi::Params) X(AppUrlApi::Request) X(AppUrlApi::Response) X(AppUrlApi::UrlResult)
// progress upload
#define KESTROVA_API_RECORDS_SAVE(X) \
  X(SaveProgressApi::Request) X(SaveProgressApi::Response) X(SaveProgressApi::SaveParams) \
  X(SaveProgressApi::NicknameParams) X(SaveProgressApi::VolumeParams) X(GameProgress)
// progress download
#define KESTROVA_API_RECORDS_LOAD(X) \
  X(LoadProgressApi::Request) X(LoadProgressApi::Response) X(Api050008::Params) X(LoadProgressApi::ProgressParams) \
  X(LoadProgressApi::NicknameParams) X(Nickname) X(DailyBonusState)
// chapter ends
#define KESTROVA_API_RECORDS_CHAPTER_END(X) \
  X(EndChapterApi::Request) X(EndChapterApi::Response) X(EndChapterApi::Params) X(EndChapterApi::ChapterBonus) \
  X(BonusAmount)
// episode restarts
#define KESTROVA_API_RECORDS_EPISODE_RESTART(X) \
  X(EpisodeProgressParams) X(RestartEpisodeApi::Request) X(RestartEpisodeApi::Response) \
  X(RestartEpisodeApi::Params)
// chapter starts
#define KESTROVA_API_RECORDS_CHAPTER_START(X) \
  X(ChapterStartApi::Params) X(ChapterStartApi::Request) X(ChapterStartApi::Response) X(Api050008::Request) \
  X(Api050008::Response) X(Api050009::Params) X(Api050009::Request) X(Api050009::Response)
// language lists
#define KESTROVA_API_RECORDS_LANGUAGES(X) \
  X(LanguageListApi::Params) X(LanguageListApi::Request) X(LanguageListApi::Response) X(LanguageInfo)
// translations
#define KESTROVA_API_RECORDS_I18N(X) \
  X(I18nApi::Params) X(I18nApi::Request) X(I18nApi::Response) X(I18nTable) X(I18nEntry)
// language choice
#define KESTROVA_API_RECORDS_SET_LANGUAGE(X) \
  X(SetLanguageApi::Params) X(SetLanguageApi::Request) X(SetLanguageApi::Response)
// bonuses
#define KESTROVA_API_RECORDS_BONUSES(X) \
  X(TicketRefillApi::Params) X(TicketRefillApi::Request) X(TicketRefillApi::Response) X(VideoBonusApi::Params) \
  X(VideoBonusApi::Request) X(VideoBonusApi::Response)
// minigame
#define KESTROVA_API_RECORDS_MINIGAME(X) \
  X(MinigameStartApi::Params) X(MinigameStartApi::Request) X(MinigameStartApi::Response) X(JackpotState) \
  X(MinigameAdBonusApi::Params) X(MinigameAdBonusApi::Request) X(MinigameAdBonusApi::Response) \
  X(MinigameAdBonusApi::Points)
// shop
#define KESTROVA_API_RECORDS_SHOP(X) \
  X(ShopApi::ProductParams) X(ShopApi::OfferParams) X(ShopApi::Request) X(ShopApi::Response) X(ShopProduct) \
  X(ExchangeOffer)
// exchange and items
#define KESTROVA_API_RECORDS_EXCHANGE(X) \
  X(ExchangeApi::Params) X(ExchangeApi::Request) X(ExchangeApi::Response) X(ItemPurchaseApi::BuyParams) \
  X(ItemPurchaseApi::ListParams) X(ItemPurchaseApi::Request) X(ItemPurchaseApi::Response) X(BoughtItem)
#define KESTROVA_API_RECORDS(X) KESTROVA_API_RECORDS_STATUS(X) KESTROVA_API_RECORDS_ANALYTICS(X) \
    KESTROVA_API_RECORDS_ERROR_REPORTS(X) KESTROVA_API_RECORDS_ASSET_COMMANDS_1(X) \
    KESTROVA_API_RECORDS_ASSET_COMMANDS_2(X) KESTROVA_API_RECORDS_LOGIN(X) KESTROVA_API_RECORDS_LOGIN_PARAMS(X) \
    KESTROVA_API_RECORDS_BANNERS(X) KESTROVA_API_RECORDS_DRAMA(X) KESTROVA_API_RECORDS_CATALOGUE(X) \
    KESTROVA_API_RECORDS_RESOURCES(X) KESTROVA_API_RECORDS_SEARCH(X) KESTROVA_API_RECORDS_SAVE(X) \
    KESTROVA_API_RECORDS_LOAD(X) KESTROVA_API_RECORDS_CHAPTER_END(X) KESTROVA_API_RECORDS_EPISODE_RESTART(X) \
    KESTROVA_API_RECORDS_CHAPTER_START(X) KESTROVA_API_RECORDS_LANGUAGES(X) KESTROVA_API_RECORDS_I18N(X) \
    KESTROVA_API_RECORDS_SET_LANGUAGE(X) KESTROVA_API_RECORDS_BONUSES(X) KESTROVA_API_RECORDS_MINIGAME(X) \
    KESTROVA_API_RECORDS_SHOP(X) KESTROVA_API_RECORDS_EXCHANGE(X)

namespace detail {
template <typename First, typename... T>
struct DropFirst {
  using type = TypeList<T...>;
};
}  // namespace detail

#define KESTROVA_API_RECORD_ITEM(T) , T
using AllRecords = detail::DropFirst<void KESTROVA_API_RECORDS(KESTROVA_API_RECORD_ITEM)>::type;
#undef KESTROVA_API_RECORD_ITEM

// Enumerations registered besides the ones records carry.
using ExtraEnums = TypeList<UserEnums::AppType, UserEnums::OsType>;

}  // namespace kestrova::api
