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

using AllRecords = TypeList<
    // envelope and user status
    UserStatusApi::Params, UserStatusApi::Request, UserStatusApi::Response, UserStatus,
    // reports
    AnalyticsApi::Params, AnalyticsApi::EventList, MetricsApi::Request, MetricsApi::Response,
    ErrorReportApi::Params, ErrorReportApi::Request, ErrorReportApi::Response, LogReportApi::Params,
    LogReportApi::Request, LogReportApi::Response,
    // asset commands
    Api012001::Params, Api012001::Request, Api012001::Response, Api012002::Params, Api012002::Request,
    Api012002::Response, Api012003::Params, Api012003::Request, Api012003::Response, Api012004::Params,
    Api012004::Request, Api012004::Response,
    // login batch and drama records
    LoginApi::Request, LoginApi::Response, LoginApi::LoginParams, LoginApi::DramaParams, LoginApi::BannerParams,
    LoginApi::ConstantsParams, LoginApi::MinigameParams, LoginApi::MessageParams, LoginApi::DeeplinkBonusParams,
    LoginApi::CatalogueParams, LoginApi::LoginBonus, CurrencyAmount, LoginApi::BannerList, AdBanner,
    LoginApi::Catalogue, DramaGroup, LoginApi::Message, LoginApi::MinigameState, LoginApi::DeeplinkBonus,
    LoginApi::EpisodeRef, DramaInfo, EpisodeInfo, ManifestInfo,
    // catalogue
    DramaInfoApi::Params, DramaInfoApi::Request, DramaInfoApi::Response, ManifestApi::Params, ManifestApi::Request,
    ManifestApi::Response, ResourceListApi::Params, ResourceListApi::Request, ResourceListApi::Response, ResourceInfo,
    DramaSearchApi::Params, DramaSearchApi::Request, DramaSearchApi::Response, DramaSearchHit, AppUrlApi::Params,
    AppUrlApi::Request, AppUrlApi::Response, AppUrlApi::UrlResult,
    // progress
    SaveProgressApi::Request, SaveProgressApi::Response, SaveProgressApi::SaveParams, SaveProgressApi::NicknameParams,
    SaveProgressApi::VolumeParams, GameProgress, LoadProgressApi::Request, LoadProgressApi::Response,
    Api050008::Params, LoadProgressApi::ProgressParams, LoadProgressApi::NicknameParams, Nickname, DailyBonusState,
    // chapter flow
    EndChapterApi::Request, EndChapterApi::Response, EndChapterApi::Params, EndChapterApi::ChapterBonus, BonusAmount,
    EpisodeProgressParams, RestartEpisodeApi::Request, RestartEpisodeApi::Response, RestartEpisodeApi::Params,
    ChapterStartApi::Params, ChapterStartApi::Request, ChapterStartApi::Response, Api050008::Request,
    Api050008::Response, Api050009::Params, Api050009::Request, Api050009::Response,
    // languages
    LanguageListApi::Params, LanguageListApi::Request, LanguageListApi::Response, LanguageInfo, I18nApi::Params,
    I18nApi::Request, I18nApi::Response, I18nTable, I18nEntry, SetLanguageApi::Params, SetLanguageApi::Request,
    SetLanguageApi::Response,
    // bonuses and minigame
    TicketRefillApi::Params, TicketRefillApi::Request, TicketRefillApi::Response, VideoBonusApi::Params,
    VideoBonusApi::Request, VideoBonusApi::Response, MinigameStartApi::Params, MinigameStartApi::Request,
    MinigameStartApi::Response, JackpotState, MinigameAdBonusApi::Params, MinigameAdBonusApi::Request,
    MinigameAdBonusApi::Response, MinigameAdBonusApi::Points,
    // shop, exchange and items
    ShopApi::ProductParams, ShopApi::OfferParams, ShopApi::Request, ShopApi::Response, ShopProduct, ExchangeOffer,
    ExchangeApi::Params, ExchangeApi::Request, ExchangeApi::Response, ItemPurchaseApi::BuyParams,
    ItemPurchaseApi::ListParams, ItemPurchaseApi::Request, ItemPurchaseApi::Response, BoughtItem>;

// Enumerations registered besides the ones records carry.
using ExtraEnums = TypeList<UserEnums::AppType, UserEnums::OsType>;

}  // namespace kestrova::api
